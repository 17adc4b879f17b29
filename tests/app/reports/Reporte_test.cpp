// The report layer on small layouts: wrapping and growing, page breaks with the page-number group
// read back from the PDF, pictures hidden and shown, the report footer at the bottom, 10,000 rows.
#include "core/General.h"
#include "reports/EscritorPdf.h"
#include "reports/Reporte.h"
#include "support/EntornoPrueba.h"
#include "support/TemporalDePrueba.h"

#include <QDir>
#include <QFontInfo>
#include <QRawFont>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>
#include <limits>

using namespace Reportes;

namespace {

class ReporteTest : public ::testing::Test {
protected:
  void SetUp() override {
    AsegurarAplicacion();
    ASSERT_TRUE(dir.isValid());
  }
  QString Ruta(const QString& nombre) const { return dir.filePath(nombre); }

  // The text of one page of a PDF as pdftotext lays it out.
  static QString TextoDePagina(const QString& pdf, int pagina) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pagina),
                                          QStringLiteral("-l"), QString::number(pagina), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  // qpdf's structure check of a PDF: its exit code and what it printed.
  static std::pair<int, QString> RevisionQpdf(const QString& pdf) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_TRUE(qpdf.waitForFinished(60000));
    return {qpdf.exitCode(), QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError())};
  }
  static int PaginasDelPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(p.waitForFinished(60000));
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
  // Page `pagina` of a PDF as a picture at `dpi` (pdftoppm).
  QImage PngDePagina(const QString& pdf, int pagina, int dpi) {
    const QString base = Ruta(QStringLiteral("pagina"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QString::number(pagina), QStringLiteral("-l"), QString::number(pagina),
                                         QStringLiteral("-singlefile"), pdf, base});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QImage(base + QStringLiteral(".png"));
  }

  // A listing in the shape the report screens use: title, column captions over bound fields,
  // the page-number group in the page footer.
  static Reporte Listado() {
    Reporte r;
    r.margenIzquierdo = 150;
    r.margenDerecho = 100;
    r.margenSuperior = 300;
    r.margenInferior = 600;
    r.anchoImpresion = 11910;
    r.encabezadoReporte.alto = 765;
    r.encabezadoReporte.controles << Etiqueta(QStringLiteral("lblNombre"), {142, 142, 11764, 425}, QStringLiteral("Nombre"));
    r.encabezadoReporte.controles.last().puntos = 12;
    r.encabezadoReporte.controles.last().negrita = true;
    r.encabezadoReporte.controles.last().alineacion = Alineacion::Centro;
    r.encabezadoPagina.alto = 250;
    r.encabezadoPagina.controles << Etiqueta(QStringLiteral("lblCodigo"), {142, 0, 850, 250}, QStringLiteral("Código"))
                                 << Etiqueta(QStringLiteral("lblConcepto"), {992, 0, 2500, 250}, QStringLiteral("Concepto"));
    r.detalle.alto = 250;
    r.detalle.controles << Campo(QStringLiteral("codigo"), {142, 0, 850, 250}, QStringLiteral("CODIGO"))
                        << Campo(QStringLiteral("concepto"), {992, 0, 2500, 250}, QStringLiteral("Concepto"));
    for (Control& c : r.detalle.controles) c.puntos = 8;
    r.piePagina.alto = 400;
    r.piePagina.controles << Etiqueta(QStringLiteral("lblPagina"), {9354, 120, 709, 250}, QStringLiteral("Página "))
                          << CampoDePagina(QStringLiteral("fldPagina"), {10063, 120, 567, 250}, Tipo::NumeroDePagina)
                          << Etiqueta(QStringLiteral("lblDe"), {10630, 120, 283, 250}, QStringLiteral("de"))
                          << CampoDePagina(QStringLiteral("fldPaginas"), {10913, 120, 426, 250}, Tipo::TotalDePaginas);
    r.campos = {QStringLiteral("codigo"), QStringLiteral("concepto")};
    return r;
  }

  static QList<QStringList> Filas(int n) {
    QList<QStringList> f;
    for (int i = 1; i <= n; ++i) f.append({QStringLiteral("C%1").arg(i), QStringLiteral("Artículo número %1").arg(i)});
    return f;
  }

  // The placed controls of a page with that name, top to bottom.
  static QList<Colocado> De(const Pagina& p, const QString& nombre) {
    QList<Colocado> r;
    for (const Colocado& e : p.elementos)
      if (e.control.nombre == nombre) r.append(e);
    return r;
  }

  QTemporaryDir dir;
};

TEST_F(ReporteTest, LasFamiliasDeLosDisenosTienenSustitutaInstalada) {
  for (const auto& [nombre, esperada] : QList<std::pair<QString, QString>>{
           {QStringLiteral("Calibri"), QStringLiteral("Carlito")},
           {QStringLiteral("Cambria"), QStringLiteral("Caladea")},
           {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
           {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
           {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")}}) {
    EXPECT_EQ(FamiliaInstalada(nombre), esperada);
    EXPECT_EQ(QFontInfo(QFont(FamiliaInstalada(nombre))).family(), esperada) << nombre.toStdString();
  }
}

TEST_F(ReporteTest, UnCampoQueEnvuelveCreceYLaFilaTomaLaCeldaMasAlta) {
  Reporte r = Listado();
  r.PonerFilas({{QStringLiteral("A1"), QStringLiteral("una descripción larga que no cabe en un renglón de la columna y que "
                                                       "envuelve en varios renglones hasta terminar")},
                {QStringLiteral("A2"), QStringLiteral("primera línea\r\nsegunda línea\nter")},
                {QStringLiteral("A3"), QStringLiteral("corta")}});
  r.antesDeImprimirDetalle = [](Banda& b) {
    int maxH = 0;
    for (const Control& c : b.controles) maxH = std::max(maxH, c.rect.height());
    for (Control& c : b.controles) c.rect.setHeight(maxH);
  };
  const Documento d = r.Generar();
  ASSERT_EQ(d.paginas.size(), 1);
  const auto codigos = De(d.paginas[0], QStringLiteral("codigo"));
  const auto conceptos = De(d.paginas[0], QStringLiteral("concepto"));
  ASSERT_EQ(codigos.size(), 3);
  ASSERT_EQ(conceptos.size(), 3);
  EXPECT_GT(conceptos[0].rect.height(), 2 * 250);  // three lines or more at 8 pt
  EXPECT_GE(conceptos[1].rect.height(), 3 * 160);  // the line breaks are kept: three lines
  EXPECT_EQ(conceptos[2].rect.height(), 250);      // fits: the designed height
  for (int i = 0; i < 3; ++i) EXPECT_EQ(codigos[i].rect.height(), conceptos[i].rect.height()) << i;
  EXPECT_EQ(conceptos[1].rect.top(), conceptos[0].rect.top() + conceptos[0].rect.height());
  EXPECT_EQ(conceptos[2].rect.top(), conceptos[1].rect.top() + conceptos[1].rect.height());

  const QString pdf = Ruta(QStringLiteral("crece.pdf"));
  ASSERT_TRUE(r.EscribirPdf(d, pdf));
  const QString texto = TextoDePagina(pdf, 1);
  EXPECT_TRUE(texto.contains(QStringLiteral("envuelve en varios renglones hasta"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("segunda línea")));
}

// A plain detail (no code sees its band) is put on its pages straight from the row: the same
// pieces, texts and places as through a copy of the band, which a band seen by code still takes.
TEST_F(ReporteTest, UnDetalleSinCodigoQueLoVeaQuedaComoElDeLaBanda) {
  auto armar = [](bool conCodigo) {
    Reporte r = Listado();
    // A hidden field, a line, a label and a field bound to nothing the rows have, beside the two.
    Control oculto = Campo(QStringLiteral("oculto"), {3600, 0, 900, 250}, QStringLiteral("codigo"));
    oculto.visible = false;
    r.detalle.controles << oculto << Linea(QStringLiteral("raya"), {142, 249}, {3492, 249})
                        << Etiqueta(QStringLiteral("fija"), {4600, 0, 900, 250}, QStringLiteral("fija"))
                        << Campo(QStringLiteral("suelto"), {5600, 0, 900, 250}, QStringLiteral("NoEsta"));
    QList<QStringList> filas = Filas(120);
    filas[3][1] = QStringLiteral("una descripción larga que no cabe en un renglón de la columna y que envuelve en varios "
                                 "renglones hasta terminar");
    filas[70][1] = QStringLiteral("primera línea\nsegunda línea");
    filas[71] = {QStringLiteral("solo el código")};  // a row shorter than the fields
    r.PonerFilas(filas);
    if (conCodigo) r.antesDeImprimirDetalle = [](Banda&) {};
    return r.Generar();
  };
  const Documento directo = armar(false), banda = armar(true);
  ASSERT_EQ(directo.paginas.size(), banda.paginas.size());
  ASSERT_GE(directo.paginas.size(), 3);
  for (qsizetype p = 0; p < directo.paginas.size(); ++p) {
    const auto& a = directo.paginas[p].elementos;
    const auto& b = banda.paginas[p].elementos;
    ASSERT_EQ(a.size(), b.size()) << p;
    for (qsizetype i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].control.nombre, b[i].control.nombre) << p << ' ' << i;
      EXPECT_EQ(a[i].control.texto, b[i].control.texto) << p << ' ' << i;
      EXPECT_EQ(a[i].rect, b[i].rect) << p << ' ' << i;
      EXPECT_EQ(a[i].control.rect, b[i].control.rect) << p << ' ' << i;
    }
  }
  // By the rule: rows one under another, each as tall as its tallest field; the hidden field is
  // not placed, the label keeps its text, a field the rows lack is empty.
  QList<Colocado> codigos, conceptos, fijas, sueltos;
  for (const Pagina& p : directo.paginas) {
    codigos << De(p, QStringLiteral("codigo"));
    conceptos << De(p, QStringLiteral("concepto"));
    fijas << De(p, QStringLiteral("fija"));
    sueltos << De(p, QStringLiteral("suelto"));
    EXPECT_TRUE(De(p, QStringLiteral("oculto")).isEmpty());
  }
  ASSERT_EQ(codigos.size(), 120);
  ASSERT_EQ(conceptos.size(), 120);
  EXPECT_EQ(codigos[0].control.texto, QStringLiteral("C1"));
  EXPECT_EQ(conceptos[119].control.texto, QStringLiteral("Artículo número 120"));
  EXPECT_EQ(codigos[71].control.texto, QStringLiteral("solo el código"));
  EXPECT_TRUE(conceptos[71].control.texto.isEmpty());
  EXPECT_GT(conceptos[3].rect.height(), 2 * 250);
  EXPECT_EQ(conceptos[4].rect.top(), conceptos[3].rect.top() + conceptos[3].rect.height());
  EXPECT_EQ(conceptos[5].rect.height(), 250);
  for (const Colocado& f : fijas) EXPECT_EQ(f.control.texto, QStringLiteral("fija"));
  for (const Colocado& s : sueltos) EXPECT_TRUE(s.control.texto.isEmpty());
  EXPECT_EQ(fijas.size(), 120);
}

TEST_F(ReporteTest, CampoEnlazadoSinDistinguirMayusculasTransformaYFinal) {
  Reporte r = Listado();
  r.campos = {QStringLiteral("Codigo"), QStringLiteral("CONCEPTO")};
  r.PonerFilas({{QStringLiteral("X"), QStringLiteral("FACTURA A-1 y factura"), QStringLiteral("sobra")}});
  r.transformarFila = [](QStringList& f) { f[1].replace(QStringLiteral("FACTURA"), QStringLiteral("Fact.")); };
  int finales = 0;
  r.alTerminar = [&] { ++finales; };
  ASSERT_TRUE(r.PonerTexto(QStringLiteral("LBLNOMBRE"), QStringLiteral("Mi Empresa")));
  EXPECT_FALSE(r.PonerTexto(QStringLiteral("noExiste"), QStringLiteral("x")));
  const Documento d = r.Generar();
  EXPECT_EQ(finales, 1);
  EXPECT_EQ(De(d.paginas[0], QStringLiteral("codigo")).value(0).control.texto, QStringLiteral("X"));
  EXPECT_EQ(De(d.paginas[0], QStringLiteral("concepto")).value(0).control.texto, QStringLiteral("Fact. A-1 y factura"));
  EXPECT_EQ(De(d.paginas[0], QStringLiteral("lblNombre")).value(0).control.texto, QStringLiteral("Mi Empresa"));
}

TEST_F(ReporteTest, SinFilasImprimeEncabezadosYPies) {
  Reporte r = Listado();
  r.PonerFilas({});
  const Documento d = r.Generar();
  ASSERT_EQ(d.paginas.size(), 1);
  EXPECT_TRUE(De(d.paginas[0], QStringLiteral("codigo")).isEmpty());
  EXPECT_EQ(De(d.paginas[0], QStringLiteral("lblNombre")).size(), 1);
  EXPECT_EQ(De(d.paginas[0], QStringLiteral("fldPaginas")).size(), 1);
}

TEST_F(ReporteTest, SaltosDePaginaConPaginaNDeMEnCadaPagina) {
  Reporte r = Listado();
  r.PonerFilas(Filas(150));
  const Documento d = r.Generar();
  const int paginas = d.paginas.size();
  ASSERT_GE(paginas, 3);
  const int yPie = r.AltoPapel() - r.margenInferior - 400;
  int filas = 0;
  for (int i = 0; i < paginas; ++i) {
    const auto detalle = De(d.paginas[i], QStringLiteral("codigo"));
    filas += detalle.size();
    EXPECT_EQ(De(d.paginas[i], QStringLiteral("lblCodigo")).size(), 1) << "captions on page " << i + 1;
    EXPECT_EQ(De(d.paginas[i], QStringLiteral("lblNombre")).size(), i == 0 ? 1 : 0);
    for (const Colocado& e : detalle) EXPECT_LE(e.rect.top() + e.rect.height(), yPie);
  }
  EXPECT_EQ(filas, 150);

  const QString pdf = Ruta(QStringLiteral("paginas.pdf"));
  QString error;
  ASSERT_TRUE(r.EscribirPdf(d, pdf, &error)) << error.toStdString();
  ASSERT_EQ(PaginasDelPdf(pdf), paginas);
  for (int i = 1; i <= paginas; ++i) {
    const QString texto = TextoDePagina(pdf, i);
    const QRegularExpression pie(QStringLiteral("Página\\s+%1\\s+de\\s+%2\\s*$").arg(i).arg(paginas),
                                 QRegularExpression::MultilineOption);
    EXPECT_TRUE(pie.match(texto).hasMatch()) << "page " << i << ":\n" << texto.toStdString();
  }
  const QString ultima = TextoDePagina(pdf, paginas);
  EXPECT_TRUE(ultima.contains(QStringLiteral("Artículo número 150"))) << ultima.toStdString();
}

TEST_F(ReporteTest, ImagenOcultaYMostrada) {
  QImage rojo(40, 40, QImage::Format_RGB32);
  rojo.fill(Qt::red);
  const QString png = Ruta(QStringLiteral("logo.png"));
  ASSERT_TRUE(rojo.save(png));
  for (const bool visible : {true, false}) {
    Reporte r = Listado();
    r.encabezadoReporte.controles << Imagen(QStringLiteral("imgLogo"), {0, 0, 1440, 1440});
    r.encabezadoReporte.alto = 1500;
    ASSERT_TRUE(r.PonerImagen(QStringLiteral("imgLogo"), png));
    ASSERT_TRUE(r.PonerVisible(QStringLiteral("imgLogo"), visible));
    r.PonerFilas(Filas(2));
    const QString pdf = Ruta(QStringLiteral("imagen.pdf"));
    ASSERT_TRUE(r.ExportarPdf(pdf));
    // At 72 dpi a twip is 1/20 of a pixel: the picture's middle lies at (150+720)/20, (300+720)/20.
    const QImage pagina = PngDePagina(pdf, 1, 72);
    ASSERT_FALSE(pagina.isNull());
    const QColor c = pagina.pixelColor((150 + 720) / 20, (300 + 720) / 20);
    EXPECT_EQ(c.red() > 240 && c.green() < 20 && c.blue() < 20, visible) << c.name().toStdString();
  }
  // An empty path gives an empty picture: nothing is painted.
  Reporte r = Listado();
  r.encabezadoReporte.controles << Imagen(QStringLiteral("imgLogo"), {0, 0, 1440, 1440});
  ASSERT_TRUE(r.PonerImagen(QStringLiteral("imgLogo"), png));
  ASSERT_TRUE(r.PonerImagen(QStringLiteral("imgLogo"), QStringLiteral(" ")));
  EXPECT_TRUE(r.Buscar(QStringLiteral("imgLogo"))->imagen.isNull());
}

TEST_F(ReporteTest, MarcaDeAguaSoloEnLasPaginasDeLaLista) {
  QImage rojo(96, 96, QImage::Format_RGB32);
  rojo.fill(Qt::red);
  Reporte r = Listado();
  r.marcaDeAgua = {rojo, QStringLiteral("1,3")};
  r.PonerFilas(Filas(150));
  const QString pdf = Ruta(QStringLiteral("marca.pdf"));
  ASSERT_TRUE(r.ExportarPdf(pdf));
  ASSERT_EQ(PaginasDelPdf(pdf), 3);
  for (int pagina = 1; pagina <= 3; ++pagina) {
    const QImage png = PngDePagina(pdf, pagina, 72);
    ASSERT_FALSE(png.isNull());
    const QColor c = png.pixelColor(png.width() / 2, png.height() / 2);
    EXPECT_EQ(c.red() > 240 && c.green() < 20, pagina != 2) << pagina;
  }
}

// A page's stream is still being compressed when the next page draws a picture for the first
// time: the picture's object and both pages' objects all land where the file's table says, and
// each page shows what it drew.
TEST_F(ReporteTest, UnaImagenNuevaEnUnaPaginaPosteriorDejaCadaObjetoDondeLoDiceLaTabla) {
  QImage rojo(96, 96, QImage::Format_RGB32);
  rojo.fill(Qt::red);
  Reporte r = Listado();
  r.marcaDeAgua = {rojo, QStringLiteral("2,3")};
  r.PonerFilas(Filas(150));
  const QString pdf = Ruta(QStringLiteral("posterior.pdf"));
  QString error;
  ASSERT_TRUE(r.ExportarPdf(pdf, &error)) << error.toStdString();
  const auto [salida, revision] = RevisionQpdf(pdf);
  EXPECT_EQ(salida, 0) << revision.toStdString();
  EXPECT_TRUE(revision.contains(QStringLiteral("No syntax or stream encoding errors found"))) << revision.toStdString();
  EXPECT_FALSE(revision.contains(QStringLiteral("WARNING"))) << revision.toStdString();
  ASSERT_EQ(PaginasDelPdf(pdf), 3);
  for (int pagina = 1; pagina <= 3; ++pagina) {
    const QImage png = PngDePagina(pdf, pagina, 72);
    ASSERT_FALSE(png.isNull());
    const QColor c = png.pixelColor(png.width() / 2, png.height() / 2);
    EXPECT_EQ(c.red() > 240 && c.green() < 20, pagina != 1) << pagina;
    const QRegularExpression pie(QStringLiteral("Página\\s+%1\\s+de\\s+3\\s*$").arg(pagina), QRegularExpression::MultilineOption);
    EXPECT_TRUE(pie.match(TextoDePagina(pdf, pagina)).hasMatch()) << "page " << pagina;
  }
  EXPECT_TRUE(TextoDePagina(pdf, 3).contains(QStringLiteral("Artículo número 150")));
}

TEST_F(ReporteTest, PieDeReporteAlFinalDeLaUltimaPagina) {
  for (const int filas : {3, 58}) {
    Reporte r = Listado();
    r.pieReporte.alto = 1000;
    r.pieReporte.controles << Etiqueta(QStringLiteral("lblTotal"), {142, 0, 2000, 250}, QStringLiteral("Total"));
    r.pieReporte.imprimirAlFinal = true;
    r.PonerFilas(Filas(filas));
    const Documento d = r.Generar();
    const auto total = De(d.paginas.last(), QStringLiteral("lblTotal"));
    ASSERT_EQ(total.size(), 1) << filas;
    const int yPie = r.AltoPapel() - r.margenInferior - 400;
    EXPECT_EQ(total[0].rect.top(), yPie - 1000) << filas;
    const auto ultimas = De(d.paginas.last(), QStringLiteral("codigo"));
    if (!ultimas.isEmpty()) {
      EXPECT_LE(ultimas.last().rect.bottom(), total[0].rect.top());
    }

    r.pieReporte.imprimirAlFinal = false;
    r.PonerFilas(Filas(filas));
    const Documento d2 = r.Generar();
    const auto ultima = De(d2.paginas.last(), QStringLiteral("codigo"));
    ASSERT_FALSE(ultima.isEmpty());
    EXPECT_EQ(De(d2.paginas.last(), QStringLiteral("lblTotal")).value(0).rect.top(),
              ultima.last().rect.top() + ultima.last().rect.height());
  }
}

TEST_F(ReporteTest, LineasSimpleYDobleYBordes) {
  Reporte r = Listado();
  r.encabezadoReporte.controles << Linea(QStringLiteral("linTitulo"), {50, 700}, {11339, 700}, Trazo::Doble, QColor(0xFF8000));
  Control& nombre = r.encabezadoReporte.controles[0];
  nombre.borde.inferior = Trazo::Doble;
  nombre.borde.color = QColor(0x808080);
  r.PonerFilas(Filas(1));
  const QString pdf = Ruta(QStringLiteral("lineas.pdf"));
  ASSERT_TRUE(r.ExportarPdf(pdf));
  const QImage pagina = PngDePagina(pdf, 1, 144);  // a twip is 1/10 pixel
  ASSERT_FALSE(pagina.isNull());
  auto orange = [&](int y) { return pagina.pixelColor((150 + 5000) / 10, (300 + 700 + y) / 10); };
  // Two strokes 30 twips apart, with white between them.
  EXPECT_EQ(orange(-15).red(), 255);
  EXPECT_LT(orange(-15).blue(), 100);
  EXPECT_LT(orange(15).blue(), 100);
  EXPECT_GT(orange(0).blue(), 100);
}

TEST_F(ReporteTest, UnArchivoQueNoSePuedeEscribirEsUnFallo) {
  Reporte r = Listado();
  r.PonerFilas(Filas(1));
  QString error;
  EXPECT_FALSE(r.ExportarPdf(Ruta(QStringLiteral("no/existe/x.pdf")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReporteTest, DiezMilFilas) {
  Reporte r = Listado();
  r.orientacion = QPageLayout::Landscape;
  r.PonerFilas(Filas(10000));
  const Documento d = r.Generar();
  int filas = 0;
  for (const Pagina& p : d.paginas) filas += De(p, QStringLiteral("codigo")).size();
  EXPECT_EQ(filas, 10000);
  const QString pdf = Ruta(QStringLiteral("diezmil.pdf"));
  ASSERT_TRUE(r.EscribirPdf(d, pdf));
  const int paginas = d.paginas.size();
  ASSERT_EQ(PaginasDelPdf(pdf), paginas);
  const QString ultima = TextoDePagina(pdf, paginas);
  EXPECT_TRUE(ultima.contains(QStringLiteral("Artículo número 10000")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Página\\s+%1\\s+de\\s+%1").arg(paginas)).match(ultima).hasMatch());
}

// A page's text, lines, fill, picture and page count written as the rows are laid out: the file
// passes qpdf's structure check, its font is an embedded subset with a Unicode map, and the text
// reads back, characters beyond Latin-1 included.
TEST_F(ReporteTest, PdfEscritoAlPaginarValidoConFuenteIncrustadaYTextoLegible) {
  QImage logo(40, 40, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 255, 128));
  const QString png = Ruta(QStringLiteral("logo.png"));
  ASSERT_TRUE(logo.save(png));
  auto armar = [&] {
    Reporte r = Listado();
    r.encabezadoReporte.controles << Imagen(QStringLiteral("imgLogo"), {0, 0, 700, 700});
    EXPECT_TRUE(r.PonerImagen(QStringLiteral("imgLogo"), png));
    r.encabezadoReporte.controles << Linea(QStringLiteral("linTitulo"), {50, 700}, {11339, 700}, Trazo::Doble);
    r.encabezadoPagina.controles[0].colorFondo = QColor(0xC0C0C0);
    QList<QStringList> filas = Filas(150);
    filas[0][1] = QStringLiteral("Precio en € — neto");
    filas[1][1] = QStringLiteral("una descripción larga que no cabe en un renglón de la columna y envuelve");
    r.PonerFilas(filas);
    return r;
  };
  // The pages the same rows take when laid out whole, as the preview does.
  const int paginas = static_cast<int>(armar().Generar().paginas.size());
  ASSERT_GE(paginas, 3);
  Reporte r = armar();
  const QString pdf = Ruta(QStringLiteral("escrito.pdf"));
  QString error;
  ASSERT_TRUE(r.ExportarPdf(pdf, &error)) << error.toStdString();

  const auto [salida, revision] = RevisionQpdf(pdf);
  EXPECT_EQ(salida, 0) << revision.toStdString();
  EXPECT_TRUE(revision.contains(QStringLiteral("No syntax or stream encoding errors found"))) << revision.toStdString();

  QProcess fuentes;
  fuentes.start(QStringLiteral("pdffonts"), {pdf});
  ASSERT_TRUE(fuentes.waitForFinished(60000));
  const QString lista = QString::fromUtf8(fuentes.readAllStandardOutput());
  // name, type "CID TrueType", encoding Identity-H, embedded, subset, Unicode map.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+Carlito\\S*\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"),
                                 QRegularExpression::MultilineOption)
                  .match(lista)
                  .hasMatch())
      << lista.toStdString();

  ASSERT_EQ(PaginasDelPdf(pdf), paginas);
  const QString primera = TextoDePagina(pdf, 1);
  EXPECT_TRUE(primera.contains(QStringLiteral("Precio en € — neto"))) << primera.toStdString();
  EXPECT_TRUE(primera.contains(QStringLiteral("una descripción larga"))) << primera.toStdString();
  EXPECT_TRUE(primera.contains(QStringLiteral("Artículo número 3"))) << primera.toStdString();
  for (int i = 1; i <= paginas; ++i) {
    const QRegularExpression pie(QStringLiteral("Página\\s+%1\\s+de\\s+%2\\s*$").arg(i).arg(paginas),
                                 QRegularExpression::MultilineOption);
    EXPECT_TRUE(pie.match(TextoDePagina(pdf, i)).hasMatch()) << "page " << i;
  }
  // The picture, half-transparent blue over white, and the grey caption fill.
  const QImage pagina = PngDePagina(pdf, 1, 72);
  ASSERT_FALSE(pagina.isNull());
  const QColor azul = pagina.pixelColor((150 + 350) / 20, (300 + 350) / 20);
  EXPECT_NEAR(azul.red(), 127, 3);
  EXPECT_EQ(azul.blue(), 255);
  const QColor gris = pagina.pixelColor((150 + 142 + 800) / 20, (300 + 765 + 20) / 20);
  EXPECT_NEAR(gris.red(), 0xC0, 3);
}

// Pages written straight to the writer, each with its number as text ("Hoja 12").
bool EscribirHojas(EscritorPdf& w, int paginas, const std::function<void(int)>& trasCadaUna = {}) {
  QFont letra(FamiliaInstalada(QStringLiteral("Calibri")));
  letra.setPixelSize(200);
  const QRawFont raw = QRawFont::fromFont(letra);
  const int f = w.Fuente(raw);
  if (f < 0) return false;
  for (int p = 1; p <= paginas; ++p) {
    w.NuevaPagina(QSizeF(AnchoCarta, AltoCarta));
    const QString texto = QStringLiteral("Hoja %1").arg(p);
    const QList<quint32> g = raw.glyphIndexesForString(texto);
    if (g.size() != texto.size()) return false;
    w.Glifos(f, raw.pixelSize(), Qt::black, QPointF(1440, 1440), g.constData(), static_cast<int>(g.size()), nullptr,
             texto.constData());
    w.TerminarPagina();
    if (trasCadaUna) trasCadaUna(p);
  }
  return true;
}

// Years of sales are tens of thousands of pages: what the writer keeps of each object and page
// (where it begins in the file, the page list) does not grow the process, and the file made from
// what it kept passes qpdf's check with every page in its place. The temporary file goes with it.
TEST_F(ReporteTest, MilesDePaginasNoCrecenLaMemoriaYQuedanEnSuLugar) {
  const TemporalDePrueba carpeta(Ruta(QStringLiteral("tmp")));
  const QString temporal = ObtenerCarpetaTemporal();
  ASSERT_FALSE(temporal.isEmpty());
  const QString pdf = Ruta(QStringLiteral("hojas.pdf"));
  // Bytes handed out by malloc: its arenas' and its own mappings'.
  auto enUso = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>(m.uordblks + m.hblkhd);
  };
  constexpr int kPaginas = 20000;
  // The least of the hundred pages up to each point: the writer's compressing thread holds zlib's
  // state (some 260 KB) while it works on a page, and may be at it when a page is counted.
  qint64 aLas5000 = std::numeric_limits<qint64>::max(), aLas20000 = std::numeric_limits<qint64>::max();
  {
    EscritorPdf w;
    ASSERT_TRUE(w.Abrir(pdf, QStringLiteral("Quenta")));
    ASSERT_TRUE(EscribirHojas(w, kPaginas, [&](int p) {
      if (p > 4900 && p <= 5000) aLas5000 = std::min(aLas5000, enUso());
      if (p > kPaginas - 100) aLas20000 = std::min(aLas20000, enUso());
    }));
    // 30,000 objects and 15,000 pages more: kept in memory they took some 300 KB more, and as
    // much again in spare room.
    EXPECT_LT(aLas20000 - aLas5000, 128 * 1024) << aLas5000 << " -> " << aLas20000;
    QString error;
    ASSERT_TRUE(w.Cerrar(&error)) << error.toStdString();
  }
  EXPECT_TRUE(QDir(temporal).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());

  const auto [salida, revision] = RevisionQpdf(pdf);
  EXPECT_EQ(salida, 0) << revision.toStdString();
  EXPECT_TRUE(revision.contains(QStringLiteral("No syntax or stream encoding errors found"))) << revision.toStdString();
  ASSERT_EQ(PaginasDelPdf(pdf), kPaginas);
  for (int p : {1, 8192, 8193, kPaginas})
    EXPECT_EQ(TextoDePagina(pdf, p).trimmed(), QStringLiteral("Hoja %1").arg(p)) << "page " << p;
}

// Without a temporary folder to keep them in (a file stands where it should be), a long document
// is not written as if whole: the writer says so, naming the file in the way.
TEST_F(ReporteTest, SinCarpetaTemporalElPdfLargoNoSeDaPorEscrito) {
  const QString estorbo = Ruta(QStringLiteral("archivo"));
  const TemporalDePrueba carpeta(estorbo, TemporalDePrueba::Como::ArchivoEnMedio);
  ASSERT_TRUE(carpeta.Hecho());
  EscritorPdf w;
  ASSERT_TRUE(w.Abrir(Ruta(QStringLiteral("largo.pdf")), QStringLiteral("Quenta")));
  ASSERT_TRUE(EscribirHojas(w, 5000));
  QString error;
  EXPECT_FALSE(w.Cerrar(&error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("No se pudo escribir en la carpeta temporal: "))) << error.toStdString();
  EXPECT_TRUE(error.contains(estorbo)) << error.toStdString();
}

} // namespace

// A page's numbers to the hundredth: the nearest of the exact binary value, a tie (a value whose
// hundredths end exactly in 5) to the even digit, trailing zeros and point dropped.
TEST(CifraDePagina, RedondeaAlCentesimoComoElValorExacto) {
  const struct {
    double v;
    const char* texto;
  } casos[] = {
      {0, "0"},           {0.004, "0"},         {-0.004, "0"},       {0.005, "0.01"},  // 0.005 is 0.00500000000000000010...
      {1.5, "1.5"},       {-12.5, "-12.5"},     {100, "100"},        {14400, "14400"},
      {-0.01, "-0.01"},   {0.1 + 0.2, "0.3"},   {1.05, "1.05"},      {7.999, "8"},
      {0.125, "0.12"},    {0.375, "0.38"},      {-0.125, "-0.12"},   {2.675, "2.67"},  // 2.675 is 2.67499999...
      {1234.565, "1234.57"},                    // 1234.56500000000005457...
      {11.906666666666666, "11.91"},            {595.2756, "595.28"}, {-3.004999, "-3"},
      {1e12 + 0.25, "1000000000000.25"},
  };
  for (const auto& c : casos) EXPECT_EQ(Cifra(c.v), QByteArray(c.texto)) << c.v;
}
