// The invoice and sales-note layouts: the named-control contract, the bands and heights of each
// layout, the choice by FORMATO_FACTURA, the rows read from the report data file, and where the
// column captions and page numbers print on a long document.
#include "reports/ArchivoDeDatos.h"
#include "reports/gui/VistaPrevia.h"
#include "reports/gui/rptFacturas.h"
#include "reports/gui/rptRecibos.h"
#include "reports/gui/rptRecibosArialTimes.h"
#include "reports/gui/rptTicket.h"
#include "support/EntornoPrueba.h"

#include "core/General.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Reportes;

namespace {

// Controls that must exist in each invoice layout as Etiqueta; kCampos holds those that must be
// Campo with no bound field. Names are looked up as strings, so a control renamed in a layout
// fails here at run time, not when compiling.
const char* const kEtiquetas[] = {"lblNombreComercial", "lblLeyendaComercial", "lblUUID",      "lblSerie_y_Folio",
                                  "lblNombreEmisor",    "lblFRCEmisor",        "lblRegimenFiscalEmisor",
                                  "lblRfcCliente",      "lblUsoDelCFDI",       "lblEnLetras",  "lblSubTotal1",
                                  "lblDescuento",       "lblSubTotalFinal",    "lblIVA",       "Label31",
                                  "lblTotal",           "lblComprobante"};
const char* const kCampos[] = {"lblDomicilioEmisor",   "lblNombreCliente",       "lblDomicilioReceptor",
                               "lblSelloDigitalDelCFDI", "lblSelloDigitalDelSAT", "lblCadenaOrigial",
                               "lblNotas",             "lblLeyendaDetallesCFDI", "lblLugarExpedicion",
                               "lblMetodoDePago",      "lblCondicionesDePago",   "lblFormaDePago",
                               "lblFecha",             "lblTipoRelacion"};
// The order matters: it is the order of the values in a data file row, which Fila follows.
const QStringList kDatos = {"Cantidad", "UM", "ClaveProdServ", "ClaveUnMed", "Descripcion", "PrecioUnitario",
                            "Subtotal", "Descuento", "SubTotalFinal", "iva", "Importe"};
// The same columns as the detail controls name them, from left to right. SubTotal and IVA differ
// from kDatos in their capitals and QStringList compares case, so one list cannot stand for both.
const QStringList kLigados = {"Cantidad", "UM", "ClaveProdServ", "ClaveUnMed", "Descripcion", "PrecioUnitario",
                              "SubTotal", "Descuento", "SubTotalFinal", "IVA", "Importe"};

// The table below fills this by position, so the four heights must stay in this order: for
// CALIBRI1, 3825 for the report header, 250 for the detail, 285 for the page footer and 4395 for
// the report footer, in twips.
struct Caso {
  Reporte (*fabrica)();
  const char* formato;
  const char* fuente;  // the family the issuer's name prints in
  int encabezado, detalle, piePagina, pie;
  // Names separated by spaces. A payment control left out of the list must be in the report footer
  // instead, and an empty string puts all six there.
  const char* enEncabezado;  // payment-data controls in the report header
};

// The last heights all differ, from 4350 to 4905. FormatoFacturaChoosesTheLayoutExactly relies on
// that to tell the layouts apart by this one number, so a new layout that repeated a height could
// be mistaken for another.
const Caso kCasos[] = {
    {rptFactura, "CALIBRI1", "Calibri", 3825, 250, 285, 4395, ""},
    {rptFacturaArial, "ARIAL1", "Arial", 5370, 250, 220, 4635, "lblTipoRelacion"},
    {rptTimesNewRoman1, "TIMESNEWROMAN1", "Times New Roman", 5025, 255, 220, 4545,
     "lblMetodoDePago lblFormaDePago lblCondicionesDePago lblLugarExpedicion lblFecha lblTipoRelacion"},
    {rptCalibri2, "CALIBRI2", "Calibri", 3825, 250, 250, 4800, "lblFecha lblTipoRelacion"},
    {rptFacturaArial2, "ARIAL2", "Arial", 5220, 220, 220, 4560,
     "lblMetodoDePago lblCondicionesDePago lblLugarExpedicion lblFecha lblTipoRelacion"},
    {rptTimesNewRoman2, "TIMESNEWROMAN2", "Times New Roman", 3555, 250, 220, 4905, ""},
    {rptFacturaCambria1, "CAMBRIA1", "Cambria", 4125, 250, 220, 4665, "lblFecha lblTipoRelacion"},
    {rptFacturaCambria2, "CAMBRIA2", "Cambria", 4980, 250, 220, 4350,
     "lblMetodoDePago lblCondicionesDePago lblLugarExpedicion lblFecha lblTipoRelacion"},
};

bool EnBanda(const Banda& b, const QString& nombre) {
  for (const Control& c : b.controles)
    if (c.nombre == nombre) return true;
  return false;
}

// The detail fields left to right.
QStringList Ligados(const Banda& detalle) {
  // Sorts a copy, so the band keeps its own order. Only the left edge counts: two controls
  // starting at the same x would come out in no fixed order.
  QList<Control> c = detalle.controles;
  std::sort(c.begin(), c.end(), [](const Control& a, const Control& b) { return a.rect.x() < b.rect.x(); });
  QStringList r;
  for (const Control& x : c) r << x.campo;
  return r;
}

// Eleven values in the order of kDatos, with amounts that agree: $10.00 less no discount plus
// $1.60 gives $11.60. Only the description varies, as its length is what makes a row taller.
QStringList Fila(const QString& descripcion) {
  return {"1", "PIEZA", "31161500", "H87", descripcion, "$10.00", "$10.00", "$0.00", "$10.00", "$1.60", "$11.60"};
}

class Layouts : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    // The report data file lives in the temporary folder, so the folder is set here, before a test
    // writes any rows.
    CarpetaTemporal = ObtenerCarpetaTemporal();
  }
  // How many controls of that name a generated page holds.
  static int EnPagina(const Documento& d, int pagina, const QString& nombre) {
    int n = 0;
    // The comparison adds 1 or 0. The page index counts from 0 and is not checked, so the caller
    // must know that the page exists.
    for (const Colocado& e : d.paginas[pagina].elementos) n += e.control.nombre == nombre;
    return n;
  }
};

// Runs the same checks on each row of kCasos: controls and their types, band heights, margins and
// width, captions over their columns, and the band of the payment data. SCOPED_TRACE adds the
// format to a failure message. A failed ASSERT ends the whole test, leaving the later layouts
// unchecked.
TEST_F(Layouts, EveryInvoiceLayoutKeepsTheNamedControlContractAndItsBands) {
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.formato);
    Reporte r = caso.fabrica();
    for (const char* n : kEtiquetas) {
      const Control* c = r.Buscar(QString::fromLatin1(n));
      ASSERT_TRUE(c) << n;
      EXPECT_EQ(c->tipo, Tipo::Etiqueta) << n;
    }
    for (const char* n : kCampos) {
      const Control* c = r.Buscar(QString::fromLatin1(n));
      ASSERT_TRUE(c) << n;
      EXPECT_EQ(c->tipo, Tipo::Campo) << n;
      EXPECT_TRUE(c->campo.isEmpty()) << n << " is set by code, not bound";
    }
    for (const char* n : {"imgLogo", "imgCBB"}) {
      ASSERT_TRUE(r.Buscar(QString::fromLatin1(n))) << n;
      EXPECT_EQ(r.Buscar(QString::fromLatin1(n))->tipo, Tipo::Imagen) << n;
    }
    // The factory's address picks out the one layout with a larger image: 1984 twips, about 35 mm,
    // against 1842, about 32.5 mm.
    EXPECT_EQ(r.Buscar(QStringLiteral("imgCBB"))->rect.size(),
              caso.fabrica == rptFacturaArial2 ? QSize(1984, 1984) : QSize(1842, 1842));
    EXPECT_EQ(r.campos, kDatos);
    EXPECT_EQ(Ligados(r.detalle), kLigados);
    EXPECT_EQ(r.encabezadoReporte.alto, caso.encabezado);
    EXPECT_EQ(r.detalle.alto, caso.detalle);
    EXPECT_EQ(r.piePagina.alto, caso.piePagina);
    EXPECT_EQ(r.pieReporte.alto, caso.pie);
    EXPECT_EQ(r.encabezadoPagina.alto, 0);
    EXPECT_TRUE(r.encabezadoPagina.controles.isEmpty());
    EXPECT_EQ(QMargins(r.margenIzquierdo, r.margenSuperior, r.margenDerecho, r.margenInferior), QMargins(150, 200, 50, 600));
    EXPECT_GE(r.anchoImpresion, 11325);
    EXPECT_LE(r.anchoImpresion, 11655);
    // Letter is 12240 twips wide: the widest print area allowed above, 11655, plus the left margin
    // of 150 ends at 11805, short of the 12190 where the right margin begins.
    EXPECT_LE(r.margenIzquierdo + r.anchoImpresion, AnchoCarta - r.margenDerecho);
    EXPECT_EQ(r.Buscar(QStringLiteral("lblNombreEmisor"))->fuente, QString::fromLatin1(caso.fuente));
    // The column captions print in the report header, each over its column.
    for (const Control& d : r.detalle.controles) {
      // A caption is paired with its column by name: Cantidad looks for lblColCantidad. The two
      // sit in different bands, so only equal x and width keep them aligned, and moving a column
      // means moving both.
      const Control* t = r.Buscar(QStringLiteral("lblCol") + d.nombre);
      ASSERT_TRUE(t) << d.nombre.toStdString();
      EXPECT_TRUE(EnBanda(r.encabezadoReporte, t->nombre));
      EXPECT_EQ(t->rect.x(), d.rect.x());
      EXPECT_EQ(t->rect.width(), d.rect.width());
    }
    // Payment data in the header or the footer, as the layout keeps them.
    const QStringList arriba = QString::fromLatin1(caso.enEncabezado).split(u' ', Qt::SkipEmptyParts);
    for (const char* n : {"lblMetodoDePago", "lblFormaDePago", "lblCondicionesDePago", "lblLugarExpedicion", "lblFecha",
                          "lblTipoRelacion"}) {
      const QString nombre = QString::fromLatin1(n);
      // Each name must be in one of the two bands and absent from the other. For CALIBRI2,
      // lblFecha and lblTipoRelacion belong in the header and the other four in the report footer.
      EXPECT_EQ(EnBanda(r.encabezadoReporte, nombre), arriba.contains(nombre)) << n;
      EXPECT_EQ(EnBanda(r.pieReporte, nombre), !arriba.contains(nombre)) << n;
    }
    // The box the sale fills with the kind of document ("Comp. de Ingreso Tipo I") says so.
    ASSERT_TRUE(r.Buscar(QStringLiteral("lblTit_TipoRelacion")));
    EXPECT_EQ(r.Buscar(QStringLiteral("lblTit_TipoRelacion"))->texto.toUpper(), QStringLiteral("TIPO DE COMPROBANTE"));
    bool numero = false, total = false;
    for (const Control& c : r.piePagina.controles) {
      numero |= c.tipo == Tipo::NumeroDePagina;
      total |= c.tipo == Tipo::TotalDePaginas;
    }
    EXPECT_TRUE(numero && total) << "Página n de m";
  }
  EXPECT_EQ(rptFactura().Buscar(QStringLiteral("lblComprobante"))->texto, QStringLiteral("FACTURA ELECTRONICA CFDI 3.3"));
  EXPECT_EQ(rptFacturaArial2().Buscar(QStringLiteral("lblComprobante"))->texto, QStringLiteral("FACTURA CFDI 3.3"));
}

TEST_F(Layouts, FormatoFacturaChoosesTheLayoutExactly) {
  for (const Caso& caso : kCasos)
    EXPECT_EQ(LayoutDeFactura(QString::fromLatin1(caso.formato)).pieReporte.alto, caso.pie) << caso.formato;
  // A match needs the same capitals and no extra blank: calibri2, an empty text, ARIAL2 with a
  // trailing space and an unknown name all fall back to rptFactura, known by its report footer of
  // 4395.
  for (const QString& otro : {QStringLiteral("calibri2"), QString(), QStringLiteral("ARIAL2 "), QStringLiteral("X")})
    EXPECT_EQ(LayoutDeFactura(otro).pieReporte.alto, 4395) << otro.toStdString() << " prints with rptFactura";
}

TEST_F(Layouts, TheSalesNoteKeepsItsContractAndRepeatsItsCaptions) {
  Reporte r = rptNotaDeVenta();
  // The client's name, the form and method of payment and the date are Etiqueta here but Campo in
  // the invoice layouts, so the note cannot share kEtiquetas and kCampos.
  for (const char* n : {"lblComprobante", "lblNombreComercial", "lblLeyendaComercial", "lblNombreEmisor", "lblFRCEmisor",
                        "lblNombreCliente", "lblRfcCliente", "lblEnLetras", "lblSubTotal1", "lblDescuento",
                        "lblSubTotalFinal", "lblIVA", "Label31", "lblTotal", "lblFormaDePago", "lblMetodoDePago",
                        "lblFecha"}) {
    ASSERT_TRUE(r.Buscar(QString::fromLatin1(n))) << n;
    EXPECT_EQ(r.Buscar(QString::fromLatin1(n))->tipo, Tipo::Etiqueta) << n;
  }
  for (const char* n : {"lblDomicilioEmisor", "lblNotas"}) EXPECT_EQ(r.Buscar(QString::fromLatin1(n))->tipo, Tipo::Campo) << n;
  EXPECT_EQ(r.Buscar(QStringLiteral("imgLogo"))->tipo, Tipo::Imagen);
  for (const char* n : {"lblUUID", "imgCBB", "lblSelloDigitalDelCFDI", "lblUsoDelCFDI", "lblLugarExpedicion"})
    EXPECT_FALSE(r.Buscar(QString::fromLatin1(n))) << n;
  EXPECT_EQ(r.campos, kDatos);
  EXPECT_EQ(Ligados(r.detalle), kLigados);
  EXPECT_EQ(QMargins(r.margenIzquierdo, r.margenSuperior, r.margenDerecho, r.margenInferior), QMargins(150, 300, 150, 600));
  EXPECT_EQ(r.encabezadoReporte.alto, 2535);
  // A page header with some height is what lets the captions print on each page of the note; the
  // invoice layouts have it at 0 and keep their captions in the report header, printed once.
  EXPECT_EQ(r.encabezadoPagina.alto, 250);
  EXPECT_EQ(r.pieReporte.alto, 2130);
  EXPECT_EQ(r.piePagina.alto, 0);
  EXPECT_TRUE(r.piePagina.controles.isEmpty()) << "no page numbers";

  // Sixty rows: captions on every page of the note, on the first page only of an invoice,
  // whose every page carries its page numbers.
  QList<QStringList> filas;
  // Enough rows to need a second page: rptFactura takes 60 x 250 = 15000 twips of detail and 3825
  // of report header, more than the 15840 of a Letter sheet.
  for (int i = 0; i < 60; ++i) filas << Fila(QStringLiteral("Artículo %1").arg(i));
  ASSERT_TRUE(GrabarArchivoDeDatos(filas));
  const Documento nota = r.Generar();
  ASSERT_GT(nota.paginas.size(), 1);
  for (int p = 0; p < nota.paginas.size(); ++p) EXPECT_EQ(EnPagina(nota, p, QStringLiteral("lblColCantidad")), 1) << p;
  // Written again because generating the note consumed the file; without this line the invoice
  // would find no rows to read.
  ASSERT_TRUE(GrabarArchivoDeDatos(filas));
  const Documento factura = rptFactura().Generar();
  ASSERT_GT(factura.paginas.size(), 1);
  EXPECT_EQ(EnPagina(factura, 0, QStringLiteral("lblColCantidad")), 1);
  for (int p = 1; p < factura.paginas.size(); ++p) {
    EXPECT_EQ(EnPagina(factura, p, QStringLiteral("lblColCantidad")), 0) << p;
    EXPECT_EQ(EnPagina(factura, p, QStringLiteral("fldPagina")), 1) << p;
  }
}

TEST_F(Layouts, RowsComeFromTheDataFileWhichIsGoneAfterwards) {
  // An empty file: header and footer, no row.
  ASSERT_TRUE(GrabarArchivoDeDatos({}));
  ASSERT_TRUE(QFile::exists(RutaArchivoDeDatos()));
  Documento d = rptFactura().Generar();
  EXPECT_EQ(EnPagina(d, 0, QStringLiteral("Descripcion")), 0);
  EXPECT_EQ(EnPagina(d, 0, QStringLiteral("lblTotal")), 1);
  EXPECT_FALSE(QFile::exists(RutaArchivoDeDatos()));

  // Extra fields are ignored; a description of three lines makes every cell of its row as tall,
  // and the next row starts below it.
  QStringList larga = Fila(QStringLiteral("Una descripción muy larga que ocupa varias líneas en la columna del concepto, "
                                          "tantas que la celda crece hacia abajo y arrastra a las demás celdas"));
  // This row now has 13 values for 11 fields; the two left over must not shift the columns, so
  // Importe still prints $11.60.
  larga << QStringLiteral("sobrante") << QStringLiteral("otro");
  ASSERT_TRUE(GrabarArchivoDeDatos({larga, Fila(QStringLiteral("Corta"))}));
  QFile f(RutaArchivoDeDatos());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().endsWith("$11.60\r\n")) << "every line ends with CR LF";
  // Closed before the report reads and deletes the file, since some systems refuse to delete a
  // file that is open.
  f.close();
  d = rptFacturaArial2().Generar();
  QList<QRect> primera, segunda;
  QString importe;
  // Controls with a bound field belong to the detail rows. Each row gives 11 of them, so the first
  // 11 are the long row and the rest the short one; this relies on the page listing its elements
  // row by row.
  for (const Colocado& e : d.paginas[0].elementos) {
    if (e.control.campo.isEmpty()) continue;
    if (e.control.nombre == QStringLiteral("Importe") && importe.isEmpty()) importe = e.control.texto;
    (primera.size() < 11 ? primera : segunda) << e.rect;
  }
  ASSERT_EQ(primera.size(), 11);
  ASSERT_EQ(segunda.size(), 11);
  EXPECT_EQ(importe, QStringLiteral("$11.60"));
  // Index 4 is the description, fifth in the column order. Three lines of at least 200 twips make
  // 600, well over the 220 this layout gives its detail band.
  EXPECT_GE(primera[4].height(), 3 * 200) << "the description wraps";
  for (const QRect& c : primera) EXPECT_EQ(c.height(), primera[4].height());
  EXPECT_GE(segunda[0].top(), primera[0].bottom());
  EXPECT_FALSE(QFile::exists(RutaArchivoDeDatos()));
}

// The data file gone when the layout reads it (another copy of the program on the same temporary
// folder deleted it, say) is a failed read, not an invoice without lines: the PDF is not written,
// and an earlier PDF of that name stays as it was, with nothing left beside it.
TEST_F(Layouts, AMissingDataFileWritesNoPdfAndKeepsTheEarlierOne) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  const QString pdf = carpeta.filePath(QStringLiteral("FACTURAA00000001.pdf"));
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PDF anterior");
  }
  // Written and then removed, so the file is surely absent. Writing an empty list instead would be
  // a different case, an invoice without lines, which generates normally.
  ASSERT_TRUE(GrabarArchivoDeDatos({Fila(QStringLiteral("Tornillo"))}));
  ASSERT_TRUE(QFile::remove(RutaArchivoDeDatos()));
  Reporte r = rptFactura();
  QString error;
  EXPECT_FALSE(r.ExportarPdf(pdf, &error));
  EXPECT_TRUE(error.contains(RutaArchivoDeDatos())) << error.toStdString();
  EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("FACTURAA00000001.pdf")});
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("PDF anterior"));

  // With the file there, the same layout writes it over the earlier one.
  ASSERT_TRUE(GrabarArchivoDeDatos({Fila(QStringLiteral("Tornillo"))}));
  Reporte otra = rptFactura();
  EXPECT_TRUE(otra.ExportarPdf(pdf, &error)) << error.toStdString();
  // The handle opened before the export is closed and the file opened again, so the check reads
  // what is now under that name. A PDF begins with %PDF-.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
  EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("FACTURAA00000001.pdf")});
}

TEST_F(Layouts, LongTextsPushWhatFollowsThemDown) {
  ASSERT_TRUE(GrabarArchivoDeDatos({}));
  Reporte r = rptFactura();
  QString notas;
  for (int i = 0; i < 12; ++i) notas += QStringLiteral("Nota número %1 de la factura.\r\n").arg(i);
  r.PonerTexto(QStringLiteral("lblNotas"), notas);
  const Documento d = r.Generar();
  QRect rNotas, rTitulo, rPago;
  for (const Colocado& e : d.paginas.last().elementos) {
    if (e.control.nombre == QStringLiteral("lblNotas")) rNotas = e.rect;
    if (e.control.nombre == QStringLiteral("lblTitSelloDigitalDelCFDI")) rTitulo = e.rect;
    if (e.control.nombre == QStringLiteral("lblMetodoDePago")) rPago = e.rect;
  }
  // A control that is not found leaves an empty QRect: without lblNotas the height is 0 and the
  // test stops here, and without either of the others a top of 0 fails against notes more than
  // 2400 twips high.
  ASSERT_GT(rNotas.height(), 12 * 200);
  EXPECT_GE(rPago.top(), rNotas.bottom()) << "the payment data under the notes move down";
  EXPECT_GE(rTitulo.top(), rNotas.bottom()) << "so does the stamp block";
}

// The ticket and the receipt layouts that no window creates yet: their paper, bands and rows, in
// the preview the program shows.
TEST_F(Layouts, TheTicketAndTheReceiptLayoutsPreview) {
  ASSERT_TRUE(GrabarArchivoDeDatos({{"TORNILLO", "3", "$8.70"}, {"TUERCA", "1", "$1.16"}}));
  Reporte t = rptTicket();
  EXPECT_EQ(t.campos, QStringList({"articulo", "cantidad", "total"}));
  EXPECT_EQ(QSize(t.AnchoPapel(), t.AltoPapel()), QSize(3600, 16840));
  Documento d = t.Generar();
  ASSERT_EQ(d.paginas.size(), 1);
  QStringList textos;
  for (const Colocado& e : d.paginas[0].elementos) {
    if (!e.control.campo.isEmpty()) textos << e.control.texto;
    EXPECT_EQ(FamiliaInstalada(e.control.fuente), QStringLiteral("Liberation Mono"));
  }
  EXPECT_EQ(textos, QStringList({"TORNILLO", "3", "$8.70", "TUERCA", "1", "$1.16"}));
  EXPECT_FALSE(QFile::exists(RutaArchivoDeDatos()));
  // 3600 x 16840 twips are 180 x 842 points (20 twips to the point).
  EXPECT_EQ(TamanoDePagina(d).sizePoints(), QSize(180, 842));
  // Creates the dialog without showing it and reads the paper size of its printer, in points; the
  // unique_ptr deletes the dialog on return. A Letter page gives 612 x 792.
  auto previa = [](Documento doc) {
    std::unique_ptr<QPrintPreviewDialog> v(CrearVistaPrevia(std::move(doc), QStringLiteral("Vista previa"), nullptr, true));
    return v->printer()->pageLayout().pageSize().sizePoints();
  };
  EXPECT_EQ(previa(d), QSize(180, 842));
  // Setting QUENTA_CAPTURAS to a folder saves the PDF there to be looked at; when it is unset or
  // empty nothing is written and the checks are the same.
  if (const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    Reporte::EscribirPdf(d, carpeta + QStringLiteral("/rptTicket.pdf"));

  const struct {
    const char* nombre;
    Reporte (*fabrica)();
  } recibos[] = {{"rptRecibo1_Arial", rptRecibo1_Arial},
                 {"rptRecibo2_Arial", rptRecibo2_Arial},
                 {"rptRecibo1_Times", rptRecibo1_Times},
                 {"rptRecibo2_Times", rptRecibo2_Times}};
  for (const auto& c : recibos) {
    SCOPED_TRACE(c.nombre);
    // These layouts have bands with a height but no controls, and with no fields they need no data
    // file; Generar must still give one page, on Letter paper.
    Reporte r = c.fabrica();
    EXPECT_EQ(r.encabezadoPagina.alto, 360);
    EXPECT_EQ(r.detalle.alto, 2880);
    EXPECT_EQ(r.piePagina.alto, 360);
    for (const Banda* b : {&r.encabezadoReporte, &r.encabezadoPagina, &r.detalle, &r.piePagina, &r.pieReporte})
      EXPECT_TRUE(b->controles.isEmpty());
    EXPECT_TRUE(r.campos.isEmpty()) << "no data file";
    const Documento recibo = r.Generar();
    EXPECT_EQ(recibo.paginas.size(), 1);
    EXPECT_EQ(previa(recibo), QPageSize(QPageSize::Letter).sizePoints());
  }

  // The receipt's second arrangement: one report header of 20 controls, no data file; what its
  // caller sets is printed beside the captions, on one Letter page.
  Reporte r2 = rptRecibo2_Calibri();
  EXPECT_EQ(r2.encabezadoReporte.controles.size(), 20);
  for (const Banda* b : {&r2.encabezadoPagina, &r2.detalle, &r2.piePagina, &r2.pieReporte})
    EXPECT_TRUE(b->controles.isEmpty());
  EXPECT_TRUE(r2.campos.isEmpty()) << "no data file";
  // Each pair is a control name and the text to set in it. The first loop requires PonerTexto to
  // accept the name, the last one that the text reached the page.
  const std::pair<const char*, const char*> valores[] = {
      {"lblNombreComercial", "FERRETERIA EL CLAVO"}, {"lblSerieRecibo", "P"},       {"lblFolioRecibo", "00000007"},
      {"lblUUIDrecibo", "7C1F0E2A-9B3D-4E5F-8A6B-000000000007"}, {"lblFechaPagoRecibo", "09/12/2026"},
      {"lblReceptor", "ESCUELA KEMPER URGATE"}, {"lblRFCReceptor", "EKU9003173C9"}, {"lblImporteAbonado", "$400.00"},
      {"lblConcepto", "Abono"}};
  for (const auto& [nombre, texto] : valores) EXPECT_TRUE(r2.PonerTexto(QString::fromLatin1(nombre), QString::fromLatin1(texto))) << nombre;
  const Documento d2 = r2.Generar();
  ASSERT_EQ(d2.paginas.size(), 1);
  EXPECT_EQ(previa(d2), QPageSize(QPageSize::Letter).sizePoints());
  QStringList impresos;
  for (const Colocado& e : d2.paginas[0].elementos) impresos << e.control.texto;
  // The whole text of a control must match, not a part of it: RFC has to be a caption on its own,
  // and a longer text containing it would not do.
  for (const char* t : {"COMPLEMENTO PAGO", "SERIE", "FOLIO", "UUID", "FECHA DE PAGO", "RECEPTOR", "RFC", "IMPORTE PAGADO",
                        "CONCEPTO"})
    EXPECT_TRUE(impresos.contains(QString::fromUtf8(t))) << t;
  for (const auto& [nombre, texto] : valores) EXPECT_TRUE(impresos.contains(QString::fromLatin1(texto))) << nombre;
  if (const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    Reporte::EscribirPdf(d2, carpeta + QStringLiteral("/rptRecibo2_Calibri.pdf"));
}

} // namespace
