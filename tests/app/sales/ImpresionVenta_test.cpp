// Printing a stored sale: the invoice in each of the eight layouts and the sales note as PDF,
// read back with pdftotext; the values of the named controls; the watermark of a cancelled
// document; a dollar sale; the file names; the messages of the print and PDF buttons.
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/ImporteEnLetras.h"
#include "core/Usuarios.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "reports/ArchivoDeDatos.h"
#include "reports/gui/rptFacturas.h"
#include "sales/ImpresionVenta.h"
#include "sales/gui/ImprimirVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ImpresionVenta;

namespace {

// Factura stores this id in the row and in its CadenaPAC, and the layouts must print it unbroken;
// Nota blanks the stored id.
const QString kUUID = QStringLiteral("5E2A1C3B-8D4F-4A6B-9C7D-1E2F3A4B5C6D");

// A base64 text of `n` characters, like a seal.
QString Sello(int n, char semilla) {
  // Bytes are added until their base64 text reaches `n` characters, then the text is cut to
  // length, since base64 grows four characters at a time. For 344 the loop stops at 256 bytes,
  // which encode to exactly 344 characters with padding. `semilla` shifts every byte, so the
  // issuer's and the PAC's seals differ.
  QByteArray b;
  for (int i = 0; b.toBase64().size() < n; ++i) b.append(static_cast<char>((i * 37 + semilla) & 0xFF));
  return QString::fromLatin1(b.toBase64().left(n));
}

// Runs pdftotext with "-" as its output file, so the text comes back on standard output. If the
// tool can't start, the result is an empty text, and the callers' searches for expected strings
// fail on it.
QString TextoPdf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text with every run of blanks made one blank, so wrapped or spaced texts compare.
QString Compacto(QString t) { return t.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); }

// The fixture prepares an issuer, customer 7 and an empty documents folder, and its helpers store
// sales that the tests then bend by direct SQL. Money columns written that way hold
// ten-thousandths: 195000 is 19.50.
class ImpresionVentaTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    // This path is kept because SqlDirecto and ConsultaDirecta work on the file, and one test
    // overwrites bytes in it.
    ruta = AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    carpeta = Datos() + QStringLiteral("/comprobantes");
    QDir().mkpath(carpeta);
    // From here on these are program-wide settings that the printing code reads. TearDown resets
    // them so that a value changed by one test, such as the layout or the folder, does not reach
    // the next.
    CarpetaComprobantes = carpeta;
    NombreComercial = QStringLiteral("FERRETERÍA EL TORNILLO");
    LeyendaComercial = QStringLiteral("Todo para su obra");
    FormatoFactura = QStringLiteral("CALIBRI1");
    TamanoCarta = 0;
    // This row has to carry id 901, which the issuer row below refers to; its code and name print
    // joined, as "601 - General de Ley Personas Morales".
    SqlDirecto(ruta, QStringLiteral("INSERT INTO RegimenFiscal (Id, Codigo, Regimen) VALUES (901, '601', "
                                    "'General de Ley Personas Morales')"));
    // The blank curp keeps the CURP part out of the issuer's RFC line; the named-controls test
    // fills it in to see that part appear.
    SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET Nombre='ESCUELA KEMPER URGATE SA DE CV', RFC='EKU9003173C9', "
                                    "curp='', Id_RegimenFiscal=901, Calle='Av. Reforma', NumExterior='100', Colonia='Centro', "
                                    "CP='06000', Pais='México'"));
    // Id 7 is the customer that Factura puts on its sales.
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Calle, NumExterior, Colonia, CP) VALUES "
                                    "(7, 'C7', 'CONSTRUCTORA DEL NORTE SA', 'CNO010101AB1', 'Calle 5', '22', 'Obrera', '64000')"));
  }
  void TearDown() override {
    CarpetaComprobantes.clear();
    NombreComercial.clear();
    LeyendaComercial.clear();
    FormatoFactura.clear();
    TamanoCarta = 0;
    EntornoPrueba::TearDown();
  }

  // Builds a line whose amounts agree with each other: "500" x 2 gives a subtotal of 1000, less
  // 100 is 900, plus 144 of VAT is 1044. The texts are dereferenced without a check, so each must
  // be a valid amount.
  static Ventas_Detalles Linea(const char* codigo, const char* articulo, double cantidad, const char* precio,
                               const char* descuento, const char* iva) {
    const Moneda p = *Moneda::DesdeTexto(QString::fromLatin1(precio));
    // The product goes through a double and is cut to whole ten-thousandths. The quantities used
    // here are whole numbers, so nothing is lost: 105000 x 3 = 315000, that is 31.50.
    const Moneda sub = Moneda::DesdeDiezmilesimos(static_cast<qint64>(p.Diezmilesimos() * cantidad));
    const Moneda d = *Moneda::DesdeTexto(QString::fromLatin1(descuento));
    const Moneda i = *Moneda::DesdeTexto(QString::fromLatin1(iva));
    Ventas_Detalles l;
    l.setcodigo(QString::fromLatin1(codigo));
    // The article is read as UTF-8 because descriptions carry accents; the other texts are plain
    // ASCII.
    l.setarticulo(QString::fromUtf8(articulo));
    l.setClaveProdServ(QStringLiteral("31161500"));
    l.setClaveUnidad(QStringLiteral("H87"));
    l.setUnidad(QStringLiteral("PIEZA"));
    l.setCantidad(cantidad);
    l.setprecio(p);
    l.setsubtotal1(sub);
    l.setDescuento(d);
    l.setSubTotalFinal(sub - d);
    l.setIVA(i);
    l.setTotal(sub - d + i);
    return l;
  }

  // A stamped invoice A-123 of three lines, its QR picture in the row; `lineasExtra` more lines
  // make it run over several pages.
  qint32 Factura(const QString& serie = QStringLiteral("A"), int lineasExtra = 0, bool conQR = true) {
    Ventas v;
    v.setId_Cliente(7);
    // The day and month differ so that the printed "10/12/2026" proves the day comes first.
    v.setFecha(QDateTime(QDate(2026, 12, 10), QTime(11, 58)));
    v.setComprobante(QStringLiteral("FACTURA"));
    v.setSerie(serie);
    v.setFolio(123);
    v.setStatus(QStringLiteral("ACTIVO"));
    v.setAlicuota(Moneda::DesdeEntero(16));
    // The header amounts are the sums of the three fixed lines: 1000 + 250 + 31.50 = 1281.50, less
    // 100 = 1181.50, plus 144 + 40 = 184 of VAT gives 1365.50. Extra lines do not change them, so
    // a long invoice keeps the same printed totals.
    v.setsubtotal1(*Moneda::DesdeTexto(QStringLiteral("1281.5")));
    v.setDescuento(Moneda::DesdeEntero(100));
    v.setSubTotalFinal(*Moneda::DesdeTexto(QStringLiteral("1181.5")));
    v.setIVA(Moneda::DesdeEntero(184));
    v.setTotal(*Moneda::DesdeTexto(QStringLiteral("1365.5")));
    v.setNotas(QStringLiteral("Entrega en obra"));
    v.setFormaDePago(QStringLiteral("01 - Efectivo"));
    v.setPagoEn(QStringLiteral("PUE - Pago en una sola exhibición"));
    v.setCondicionesDePago(QStringLiteral("Contado"));
    v.setmoneda(QStringLiteral("MN"));
    v.setcotizacion(Moneda::DesdeEntero(1));
    v.setUso_Del_CFDI(QStringLiteral("G03 - Gastos en general"));
    v.setUUID(kUUID);
    v.setSelloEmisor(Sello(344, 1));
    v.setSelloPAC(Sello(344, 2));
    // The issuer's certificate number, which the layouts must print, stands nowhere else in the
    // test data than in this chain.
    v.setCadenaEmisor(QStringLiteral("||3.3|%1|123|2026-12-10T11:59:00|01|30001000000400002434|1281.50|100.00|MXN|1365.50|I|PUE|06000|")
                          .arg(serie));
    v.setCadenaPAC(QStringLiteral("||1.1|%1|2026-12-10T12:00:00|SPR190613I52|%2|30001000000400002495||").arg(kUUID, Sello(344, 1)));
    v.setHoraTimbrado(QStringLiteral("2026-12-10T12:00:00"));
    v.setCertificadoPac(QStringLiteral("30001000000400002495"));
    // The first line has a quote mark in its description and the only discount; the third is long
    // enough to wrap and has no VAT. The layout test looks for words near the end of the long text
    // to see that wrapping loses nothing.
    std::vector<Ventas_Detalles> lineas{
        Linea("T-100", "Taladro percutor 1/2\"", 2, "500", "100", "144"),
        Linea("B-7", "Broca para concreto 3/8", 1, "250", "0", "40"),
        Linea("S-1", "Servicio de instalación de anclajes químicos en muro de concreto armado, con limpieza del "
                     "barreno, inyección de resina y colocación de varilla roscada de media pulgada", 3, "10.5", "0", "0")};
    for (int i = 0; i < lineasExtra; ++i) lineas.push_back(Linea("X", "Tornillo", 1, "1", "0", "0.16"));
    // EXPECT is used because googletest's ASSERT macros can't stand in a function that returns a
    // value; after a failure the code runs on.
    EXPECT_TRUE(v.GrabarConLineas(lineas));
    if (conQR) {
      QImage qr(116, 116, QImage::Format_RGB32);
      qr.fill(Qt::white);
      QPainter p(&qr);
      // Draws 29 x 29 cells of 4 pixels, which fill the 116-pixel image, with a solid corner
      // block. It only resembles a QR code and is not meant to be scanned.
      for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x)
          if ((x * 7 + y * 13 + x * y) % 3 == 0 || (x < 7 && y < 7)) p.fillRect(x * 4, y * 4, 4, 4, Qt::black);
      p.end();
      const QString bmp = Datos() + QStringLiteral("/qr.bmp");
      EXPECT_TRUE(qr.save(bmp, "BMP"));
      // The picture is added after the sale is saved, so its row already exists.
      EXPECT_TRUE(v.GrabarArchivoQrCode(bmp));
    }
    return v.Id();
  }

  // The sales note NV-45 of the same lines.
  qint32 Nota(const QString& serie = QStringLiteral("NV")) {
    // A note starts as an invoice without a QR picture, then its row is turned into a note with
    // folio 45 and blank stamp fields. Its lines, customer and totals stay those of Factura.
    const qint32 id = Factura(serie, 0, false);
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Comprobante='NOTA DE VENTA', Folio=45, UUID='', SellorEmisor='', "
                                    "SelloPac='', CadenaPac='', FechaTimbrado='' WHERE Id=%1").arg(id));
    return id;
  }

  // Keeps the PDFs for a look when QUENTA_PDF_PRUEBAS names a folder.
  static void Guardar(const QString& pdf, const QString& nombre) {
    const QString destino = qEnvironmentVariable("QUENTA_PDF_PRUEBAS");
    if (destino.isEmpty()) return;
    // QFile::copy refuses to overwrite, so a PDF kept from an earlier run is removed first.
    QFile::remove(destino + u'/' + nombre);
    QFile::copy(pdf, destino + u'/' + nombre);
  }

  // `ruta` is the database file and `carpeta` the folder where the PDFs are written.
  QString ruta, carpeta;
};

TEST_F(ImpresionVentaTest, TheInvoicePrintsInEveryLayoutWithItsStampAmountsAndPageNumbers) {
  const qint32 id = Factura();
  // Each layout's PDF under its own name, then all read back at once.
  std::vector<std::pair<QString, std::unique_ptr<QProcess>>> lecturas;
  // The layout is chosen through the global setting, so it has to be set before each
  // EscribirPDFVenta.
  for (const QString& formato : Reportes::FormatosDeFactura()) {
    FormatoFactura = formato;
    const PdfDeVenta pdf = EscribirPDFVenta(id, carpeta);
    ASSERT_EQ(pdf.ruta, carpeta + QStringLiteral("/FACTURAA00000123.pdf")) << formato.toStdString() << pdf.error.toStdString();
    EXPECT_FALSE(pdf.sinQR);
    EXPECT_FALSE(QFile::exists(Reportes::RutaArchivoDeDatos())) << "the layout deletes the data file";
    const QString copia = carpeta + u'/' + formato + QStringLiteral(".pdf");
    // Each layout writes the same file name, so the PDF is moved aside before the next pass
    // replaces it.
    ASSERT_TRUE(QFile::rename(pdf.ruta, copia));
    Guardar(copia, formato + QStringLiteral(".pdf"));
    // The readers are started here and awaited in the second loop, so they run side by side. They
    // sit behind unique_ptr because a QProcess can't be copied or moved.
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), copia, QStringLiteral("-")});
    lecturas.emplace_back(formato, std::move(p));
  }
  for (auto& [formato, p] : lecturas) {
    SCOPED_TRACE(formato.toStdString());
    // waitForFinished returns false for a process that has already ended, which can happen while
    // an earlier one is awaited; the state check accepts that case.
    ASSERT_TRUE(p->waitForFinished(60000) || p->state() == QProcess::NotRunning) << p->error() << " " << p->state();
    const QString texto = QString::fromUtf8(p->readAllStandardOutput());
    // The -layout option pads columns with blanks and wraps long texts, so the search runs on the
    // compacted text while failures show the original.
    const QString plano = Compacto(texto);
    for (const QString& esperado :
         {kUUID, QStringLiteral("A - 00000123"), QStringLiteral("FERRETERÍA EL TORNILLO"),
          QStringLiteral("RFC : EKU9003173C9"), QStringLiteral("Régimen Fiscal: 601 - General de Ley Personas Morales"),
          QStringLiteral("Cliente: CONSTRUCTORA DEL NORTE SA"), QStringLiteral("RFC: CNO010101AB1"),
          QStringLiteral("Uso del CFDI: G03 - Gastos en general"), QStringLiteral("UN MIL TRESCIENTOS SESENTA Y CINCO PESOS"),
          QStringLiteral("$1,281.50"), QStringLiteral("$100.00"), QStringLiteral("$1,181.50"), QStringLiteral("$184.00"),
          QStringLiteral("$1,365.50"), QStringLiteral("IVA 16% :"), QStringLiteral("Entrega en obra"),
          QStringLiteral("Taladro percutor"), QStringLiteral("colocación de varilla roscada"),
          QStringLiteral("Certificado de Emisor No. 30001000000400002434"), QStringLiteral("timbrado el 2026-12-10T12:00:00"),
          QStringLiteral("con Certificado SAT No. 30001000000400002495"), QStringLiteral("PUE - Pago en una sola exhibición"),
          QStringLiteral("01 - Efectivo"), QStringLiteral("Contado"), QStringLiteral("06000"), QStringLiteral("10/12/2026"),
          QStringLiteral("Comp. de Ingreso Tipo I"), QStringLiteral("Este documento es una representación impresa de un CFDI")})
      EXPECT_TRUE(plano.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // The three lines fit on one page; the pattern allows for any or no blanks between the parts
    // of the page number.
    EXPECT_TRUE(plano.contains(QRegularExpression(QStringLiteral("Página\\s*1\\s*de\\s*1")))) << texto.toStdString();
  }
}

TEST_F(ImpresionVentaTest, TheSalesNotePrintsWithoutStampAndSaysItIsNoFiscalDocument) {
  const qint32 id = Nota();
  const PdfDeVenta pdf = EscribirPDFVenta(id, carpeta);
  // A note's file name sets its series between underscores, unlike an invoice's.
  ASSERT_EQ(pdf.ruta, carpeta + QStringLiteral("/NOTA DE VENTA_NV_00000045.pdf")) << pdf.error.toStdString();
  Guardar(pdf.ruta, QStringLiteral("NOTA.pdf"));
  const QString texto = TextoPdf(pdf.ruta);
  const QString plano = Compacto(texto);
  for (const QString& esperado :
       {QStringLiteral("NOTA DE VENTA NV - 00000045"), QStringLiteral("Fecha: 10/12/2026"),
        QStringLiteral("Forma de Pago: 01 - Efectivo"), QStringLiteral("Método de Pago: PUE - Pago en una sola exhibición"),
        QStringLiteral("UN MIL TRESCIENTOS SESENTA Y CINCO PESOS"), QStringLiteral("$1,365.50"),
        QStringLiteral("DOCUMENTO NO VALIDO COMO COMPROBANTE FISCAL"), QStringLiteral("Cliente: CONSTRUCTORA DEL NORTE SA")})
    EXPECT_TRUE(plano.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
  EXPECT_FALSE(plano.contains(QStringLiteral("Página"))) << "the sales note has no page numbers";
}

// A cancelled document carries its watermark: pink pixels in the middle of the first page that
// the active one lacks.
TEST_F(ImpresionVentaTest, ACancelledInvoiceAndNoteCarryTheWatermark) {
  // Counts pixels that are strongly red but clearly less green and blue: (255, 150, 150) counts,
  // while white, black and a grey such as (210, 190, 190) do not.
  auto rosa = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        n += c.red() > 200 && c.green() < 200 && c.blue() < 200 && c.red() - c.green() > 40;
      }
    return n;
  };
  // A page painted as the PDF and the preview paint it, at 20 dpi.
  auto pagina = [](const Reportes::Documento& d, int i) {
    // At 20 dpi, 170 x 220 pixels are 8.5 x 11 inches, a letter page.
    QImage img(170, 220, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Report coordinates run at 1440 to the inch, so a page 12240 units wide comes out 170 pixels
    // wide.
    p.scale(20.0 / 1440, 20.0 / 1440);
    Reportes::Reporte::PintarPagina(p, d, i);
    return img;
  };
  const qint32 factura = Factura(QStringLiteral("A"), 70);  // two pages
  const qint32 nota = Nota(QString());
  for (qint32 id : {factura, nota}) {
    Reportes::Documento activo, cancelado;
    ASSERT_TRUE(GenerarVenta(id, activo));
    // The trailing blank is deliberate: the watermark has to appear for a padded status too.
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status='CANCELADO ' WHERE Id=%1").arg(id));
    ASSERT_TRUE(GenerarVenta(id, cancelado));
    // Comparing with the same page of the active sale cancels out any pink of the layout itself;
    // the margin of 50 pixels asks for a visible difference.
    EXPECT_GT(rosa(pagina(cancelado, 0)), rosa(pagina(activo, 0)) + 50) << "the watermark shows on page 1";
    if (id == factura) {
      ASSERT_EQ(cancelado.paginas.size(), 2);
      EXPECT_EQ(rosa(pagina(cancelado, 1)), rosa(pagina(activo, 1))) << "and not on page 2";
    }
  }
  // The invoice's PDF carries it.
  const PdfDeVenta pdf = EscribirPDFVenta(factura, carpeta);
  ASSERT_FALSE(pdf.ruta.isEmpty()) << pdf.error.toStdString();
  Guardar(pdf.ruta, QStringLiteral("CANCELADA.pdf"));
  // Without an output name pdftoppm writes the image to standard output. It draws just the first
  // page at 20 dpi, the scale of `pagina`, so the same pixel count applies.
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-f"), QStringLiteral("1"),
                                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf.ruta});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_GT(rosa(QImage::fromData(p.readAllStandardOutput(), "PNG")), 50);

  // The watermark's pages.
  VentaImpresa v;
  // The row is still cancelled from the loop above, so this load must produce the watermark.
  ASSERT_TRUE(Cargar(factura, v));
  Reportes::Reporte r = rptFactura();
  LlenarFactura(r, v);
  EXPECT_EQ(r.marcaDeAgua.paginas, QStringLiteral("1,3,5,7,9"));
  EXPECT_FALSE(r.marcaDeAgua.imagen.isNull());
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status='ACTIVO' WHERE Id=%1").arg(factura));
  ASSERT_TRUE(Cargar(factura, v));
  Reportes::Reporte activo = rptFactura();
  // An image is planted first, so finding none afterwards proves that LlenarFactura removes it and
  // not that the layout began without one.
  activo.marcaDeAgua.imagen = QImage(8, 8, QImage::Format_RGB32);
  LlenarFactura(activo, v);
  EXPECT_TRUE(activo.marcaDeAgua.imagen.isNull()) << "an active sale clears the watermark";
}

TEST_F(ImpresionVentaTest, NamedControlsFollowSeriesCurpLetterSizeAndDollars) {
  SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET curp='GODE561231GR8'"));
  const qint32 id = Factura(QStringLiteral("  "));
  // These figures are a rate of 19.50 and a total of 1,000.00. The VAT is left at 184, so it shows
  // that other amounts also take the dollar prefix.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET moneda='DOLAR', cotizacion=195000, Total=10000000, Notas='Pago anticipado' "
                                  "WHERE Id=%1").arg(id));
  // SetUp leaves this at 0; the value set here is meant to show in the footer's imprimirAlFinal,
  // checked on the invoice and on the note.
  TamanoCarta = -1;
  VentaImpresa v;
  ASSERT_TRUE(Cargar(id, v));
  Reportes::Reporte r = rptFacturaCambria2();
  EXPECT_TRUE(LlenarFactura(r, v));
  // Buscar's result is dereferenced directly, so each name must exist in this layout.
  auto texto = [&](const char* nombre) { return r.Buscar(QString::fromLatin1(nombre))->texto; };
  EXPECT_EQ(texto("lblSerie_y_Folio"), QStringLiteral("00000123")) << "a blank series prints the folio alone";
  EXPECT_EQ(texto("lblFRCEmisor"), QStringLiteral("RFC : EKU9003173C9 CURP: GODE561231GR8"));
  EXPECT_TRUE(r.pieReporte.imprimirAlFinal);
  EXPECT_EQ(texto("lblTotal"), QStringLiteral("U$D 1,000.00"));
  EXPECT_EQ(texto("lblIVA"), QStringLiteral("U$D 184.00"));
  EXPECT_TRUE(texto("lblEnLetras").startsWith(QStringLiteral("UN MIL DOLARES"))) << texto("lblEnLetras").toStdString();
  EXPECT_TRUE(texto("lblEnLetras").endsWith(QStringLiteral("U$D"))) << texto("lblEnLetras").toStdString();
  // The sale's own note comes first, followed by the rate, the peso total, 1,000.00 x 19.50 =
  // 19,500.00, and that total in words.
  EXPECT_EQ(texto("lblNotas"), QStringLiteral("Pago anticipado\r\nCotización Dólar: $19.50\r\nTotal en Moneda Nacional: "
                                              "$19,500.00\r\n(") +
                                   ImporteEnLetras(Moneda::DesdeEntero(19500)) + u')');
  // The expectation above builds the words with ImporteEnLetras itself; this literal checks them
  // independently.
  EXPECT_TRUE(texto("lblNotas").contains(QStringLiteral("(DIECINUEVE MIL QUINIENTOS PESOS")));
  EXPECT_EQ(texto("Label31"), QStringLiteral("IVA 16% :"));
  EXPECT_TRUE(r.Buscar(QStringLiteral("imgLogo"))->imagen.isNull()) << "no logo file, no logo";

  // The issuer's logo file, when there is one.
  QImage logo(60, 30, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  const QString rutaLogo = Datos() + QStringLiteral("/logo.png");
  ASSERT_TRUE(logo.save(rutaLogo));
  SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET logo='%1'").arg(rutaLogo));
  Reportes::Reporte conLogo = rptFactura();
  // `v` was loaded before the logo path was stored and is not reloaded, so the logo has to be
  // looked up while the report is filled.
  LlenarFactura(conLogo, v);
  EXPECT_EQ(conLogo.Buscar(QStringLiteral("imgLogo"))->imagen.size(), QSize(60, 30));

  // The sales note: the same adaptation, its caption without a series.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Comprobante='NOTA DE VENTA', Folio=45 WHERE Id=%1").arg(id));
  // `v` still holds the invoice's type and folio, so the changed row is loaded again.
  ASSERT_TRUE(Cargar(id, v));
  Reportes::Reporte n = rptNotaDeVenta();
  LlenarNotaDeVenta(n, v);
  EXPECT_EQ(n.Buscar(QStringLiteral("lblComprobante"))->texto, QStringLiteral("NOTA DE VENTA 00000045"));
  EXPECT_EQ(n.Buscar(QStringLiteral("lblTotal"))->texto, QStringLiteral("U$D 1,000.00"));
  EXPECT_TRUE(n.pieReporte.imprimirAlFinal);
  EXPECT_EQ(n.Buscar(QStringLiteral("lblDomicilioEmisor"))->texto.left(11), QStringLiteral("Av. Reforma"))
      << "the note's issuer address has no prefix";
}

// A dollar sale printed from the sale window: the rate as stored (more places than the shown two)
// and the peso total of the printed total at that rate, 168.78 x 17.2345 = 2,908.83891 -> $2,908.84
// (at 17.23 it would read 2,908.08), in the invoice's PDF, its preview and the sales note's PDF.
TEST_F(ImpresionVentaTest, ADollarSalePrintsTheStoredRateAndThePesoTotalAtThatRate) {
  // With two decimals set here, a rate shown by that setting would read 17.23, which is what
  // `revisar` guards against.
  CantidadDecimales = 2;
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  const qint32 id = Factura();
  // The header becomes 145.50 + 23.28 = 168.78 at a rate of 17.2345; the stored lines keep their
  // own amounts.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET moneda='DOLAR', cotizacion=172345, SubTotal1=1455000, Descuento=0, "
                                  "SubTotalFinal=1455000, Iva=232800, Total=1687800, Notas='' WHERE Id=%1")
                       .arg(id));
  auto revisar = [](const QString& pdf) {
    const QString texto = TextoPdf(pdf);
    const QString plano = Compacto(texto);
    for (const QString& esperado :
         {QStringLiteral("U$D 168.78"), QStringLiteral("Cotización Dólar: $17.2345"),
          QStringLiteral("Total en Moneda Nacional: $2,908.84"),
          QStringLiteral("(DOS MIL NOVECIENTOS OCHO PESOS 84/100")})
      EXPECT_TRUE(plano.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // The blank matters: "17.2345" itself contains "17.23", so only a rate cut to two places,
    // followed by a blank once compacted, is caught.
    EXPECT_FALSE(plano.contains(QStringLiteral("17.23 "))) << texto.toStdString();
    EXPECT_FALSE(plano.contains(QStringLiteral("2,908.08"))) << texto.toStdString();
  };
  // Visibility is tested because a dialog that was closed can still be listed among the top-level
  // widgets.
  auto cerrarVistas = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QPrintPreviewDialog*>(w) && w->isVisible()) w->close();
  };

  auto* v = new frmABM_Ventas;
  // The sale is set before the window is shown, and the check on IdVentaActual makes sure the
  // buttons act on this sale.
  v->setId_Factura(id);
  v->show();
  QApplication::setActiveWindow(v);
  QApplication::processEvents();
  ASSERT_EQ(v->IdVentaActual(), id);
  // "Pdf"
  Pulsar(*v, 12);
  const QString pdf = carpeta + QStringLiteral("/FACTURAA00000123.pdf");
  ASSERT_TRUE(QFile::exists(pdf));
  Guardar(pdf, QStringLiteral("DOLARES.pdf"));
  revisar(pdf);
  // "Imprimir": the preview's pages as its print sends them to a printer.
  Pulsar(*v, 11);
  // ImprimirVenta isn't called directly here, so the preview is found among the visible top-level
  // widgets.
  QPrintPreviewDialog* vista = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible()) vista = d;
  ASSERT_TRUE(vista) << "Imprimir shows no preview";
  const QString impreso = Datos() + QStringLiteral("/impreso.pdf");
  // The preview's printer is pointed at a PDF file before painting is requested, so no real
  // printer is needed and the output can be read back as text.
  vista->printer()->setOutputFormat(QPrinter::PdfFormat);
  vista->printer()->setOutputFileName(impreso);
  emit vista->paintRequested(vista->printer());
  revisar(impreso);
  cerrarVistas();
  delete v;

  // The sales note of a dollar sale says the same.
  const qint32 nota = Nota();
  // The note is a new sale with Factura's peso amounts, so it needs the same dollar figures
  // written to its own row.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET moneda='DOLAR', cotizacion=172345, SubTotal1=1455000, Descuento=0, "
                                  "SubTotalFinal=1455000, Iva=232800, Total=1687800, Notas='' WHERE Id=%1")
                       .arg(nota));
  const PdfDeVenta pdfNota = EscribirPDFVenta(nota, carpeta);
  ASSERT_FALSE(pdfNota.ruta.isEmpty()) << pdfNota.error.toStdString();
  revisar(pdfNota.ruta);
}

// VAT kept to four places gives totals the print rounds: a total of 168.8148 prints "U$D 168.81",
// and the peso total is the printed total at the rate, 168.81 x 17.2345 = 2,909.355945 -> $2,909.36
// (the stored total would give 168.8148 x 17.2345 = 2,909.4387 -> $2,909.44), on the invoice's PDF
// and the sales note's.
TEST_F(ImpresionVentaTest, ThePesoTotalIsThePrintedTotalAtTheRate) {
  CantidadDecimales = 2;
  // The figures are 145.53 + 23.2848 = 168.8148, a total whose last two places are lost in print.
  const QString dolares = QStringLiteral("UPDATE Ventas SET moneda='DOLAR', cotizacion=172345, SubTotal1=1455300, "
                                         "Descuento=0, SubTotalFinal=1455300, Iva=232848, Total=1688148, Notas='' "
                                         "WHERE Id=%1");
  const qint32 factura = Factura(), nota = Nota();
  SqlDirecto(ruta, dolares.arg(factura));
  SqlDirecto(ruta, dolares.arg(nota));
  // The invoice goes through the silent button path. The note is written directly, because
  // GuardarPDFVenta would also show a message and a preview for a note.
  const QString pdfs[] = {GuardarPDFVenta(factura, {}, true).ruta, EscribirPDFVenta(nota, carpeta).ruta};
  for (const QString& pdf : pdfs) {
    ASSERT_FALSE(pdf.isEmpty());
    const QString texto = TextoPdf(pdf);
    const QString plano = Compacto(texto);
    for (const QString& esperado :
         {QStringLiteral("U$D 168.81"), QStringLiteral("Total en Moneda Nacional: $2,909.36"),
          QStringLiteral("(DOS MIL NOVECIENTOS NUEVE PESOS 36/100")})
      EXPECT_TRUE(plano.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(plano.contains(QStringLiteral("2,909.44"))) << texto.toStdString();
  }
}

TEST_F(ImpresionVentaTest, PdfNamesOfInvoicesAndNotes) {
  // Blanks around the folder and the series are trimmed, and the folio is padded to eight digits.
  EXPECT_EQ(NombrePdfFactura(QStringLiteral("/c "), QStringLiteral(" A "), 123), QStringLiteral("/c/FACTURAA00000123.pdf"));
  EXPECT_EQ(NombrePdfFactura(QStringLiteral("/c"), QString(), 123), QStringLiteral("/c/FACTURA00000123.pdf"));
  EXPECT_EQ(NombrePdfNotaDeVenta(QStringLiteral("/c"), QStringLiteral("NV"), 7), QStringLiteral("/c/NOTA DE VENTA_NV_00000007.pdf"));
  // A blank series takes its underscores with it.
  EXPECT_EQ(NombrePdfNotaDeVenta(QStringLiteral("/c"), QStringLiteral(" "), 123), QStringLiteral("/c/NOTA DE VENTA00000123.pdf"));
  // Eight digits are a minimum: a nine-digit folio prints whole.
  EXPECT_EQ(FolioImpreso(123456789), QStringLiteral("123456789"));
}

// A sale whose lines sit on a damaged page: neither its PDF nor its preview is made without
// them. Each road tells the fault in one box (no "generado"), and no PDF is left in the folder.
TEST_F(ImpresionVentaTest, ASaleWhoseLinesCannotBeReadIsNeitherWrittenNorShown) {
  // 603 lines spread over several leaf pages, so one can be ruined while lines before it remain
  // readable.
  const qint32 factura = Factura(QStringLiteral("A"), 600);
  // The leaf page holding the sale's 300th line, its start overwritten.
  const QStringList hojas = ConsultaDirecta(ruta, QStringLiteral(
      "SELECT group_concat(pageno || ':' || ncell) FROM (SELECT pageno, ncell FROM dbstat WHERE "
      "name = 'Ventas_Detalles' AND pagetype = 'leaf' ORDER BY path)")).split(u',');
  // `antes` counts the lines on the leaves already passed, in tree order. With 120 per page, the
  // third page would be chosen, since 240 < 300 <= 360.
  qint64 pagina = 0;
  int antes = 0;
  for (const QString& h : hojas) {
    const int celdas = h.section(u':', 1).toInt();
    if (antes < 300 && antes + celdas >= 300) pagina = h.section(u':', 0, 0).toLongLong();
    antes += celdas;
  }
  // The count must match the 3 + 600 lines of the sale, which shows that the page list was read
  // whole and holds no other sale's lines.
  ASSERT_EQ(antes, 603);
  // Zero would mean that no page was found, and page 1 holds the database header, whose loss would
  // break more than these lines.
  ASSERT_GT(pagina, 1);
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page n begins at (n - 1) x page size.
    ASSERT_TRUE(f.seek((pagina - 1) * ConsultaDirecta(ruta, QStringLiteral("PRAGMA page_size")).toLongLong()));
    // The first 64 bytes cover the page's header, so SQLite can't read the page as a table leaf.
    // The file closes at the end of this block, which flushes the bytes before the sale is read.
    f.write(QByteArray(64, '\xff'));
  }
  // 11 is SQLite's result code for a corrupt database, with its standard message.
  const QString danada = QStringLiteral("Error Nº 11\ndatabase disk image is malformed\nOriginado en SQLite");

  const PdfDeVenta pdf = GuardarPDFVenta(factura);
  EXPECT_TRUE(pdf.ruta.isEmpty());
  EXPECT_EQ(pdf.error, danada);
  EXPECT_EQ(dialogos->Textos(), QStringList{danada});
  // Hidden files are listed too, so a half-written file under a hidden name would also be noticed.
  EXPECT_TRUE(QDir(carpeta).entryList(QDir::Files | QDir::Hidden).isEmpty());

  // The record is emptied so that the preview's single box is counted by itself.
  dialogos->Limpiar();
  EXPECT_EQ(ImprimirVenta(factura), nullptr);
  EXPECT_EQ(dialogos->Textos(), QStringList{danada});
}

TEST_F(ImpresionVentaTest, ButtonsTellWhatTheyDid) {
  const qint32 factura = Factura();
  // Pdf: the message names the file; silent: no message; an existing file is replaced.
  PdfDeVenta pdf = GuardarPDFVenta(factura);
  ASSERT_EQ(pdf.ruta, carpeta + QStringLiteral("/FACTURAA00000123.pdf"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, pdf.ruta + QStringLiteral(" generado"));
  // The third argument asks for silence: the file is written again over the first, and the number
  // of messages stays at one.
  pdf = GuardarPDFVenta(factura, {}, true);
  EXPECT_FALSE(pdf.ruta.isEmpty());
  EXPECT_EQ(dialogos->Mostrados().size(), 1u);

  // An invoice without its QR picture: told, printed on; the window's step runs first.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET ArchivoQrCode=NULL WHERE Id=%1").arg(factura));
  bool pestana = false;
  pdf = GuardarPDFVenta(factura, {}, true, nullptr, [&] {
    pestana = true;
    // Still one message at this point, so the window's step runs before the missing picture is
    // reported.
    EXPECT_EQ(dialogos->Mostrados().size(), 1u);
  });
  EXPECT_TRUE(pestana);
  EXPECT_TRUE(pdf.sinQR);
  // Silence covers the success message but not this one, so the count rises to two.
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[1].texto,
            QStringLiteral("Hubo un error al cargar la imágen QR Code para la representacion impresa de su CFDI"));

  // Preview: Escape closes an invoice's.
  QPrintPreviewDialog* vista = ImprimirVenta(factura);
  ASSERT_TRUE(vista);
  // The QPointer turns null if the dialog deletes itself, so the checks below never touch a dead
  // object.
  QPointer<QPrintPreviewDialog> guardia(vista);
  QTest::keyClick(vista, Qt::Key_Escape);
  QApplication::processEvents();
  // processEvents does not reliably carry out deferred deletions, so they are sent explicitly.
  // Either outcome is accepted, deleted or merely hidden, and deleting a null pointer afterwards
  // does nothing.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guardia.isNull() || !guardia->isVisible());
  delete guardia.data();

  // A sales note's PDF always tells and then shows its preview, where Escape does nothing.
  const qint32 nota = Nota();
  // Counting from here keeps the earlier messages out of the check.
  const size_t n = dialogos->Mostrados().size();
  // The same silent flag as for the invoice, but for a note it suppresses neither the message nor
  // the preview.
  pdf = GuardarPDFVenta(nota, {}, true);
  EXPECT_TRUE(pdf.ruta.endsWith(QStringLiteral("/NOTA DE VENTA_NV_00000045.pdf")));
  ASSERT_EQ(dialogos->Mostrados().size(), n + 1);
  EXPECT_EQ(dialogos->Mostrados()[n].texto, pdf.ruta + QStringLiteral(" generado"));
  QPrintPreviewDialog* previa = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible()) previa = d;
  ASSERT_TRUE(previa);
  // The same key that closed the invoice's preview must leave this one open, so the test closes it
  // itself.
  QTest::keyClick(previa, Qt::Key_Escape);
  EXPECT_TRUE(previa->isVisible());
  previa->close();

  // No documents folder: the invoice stops with the configuration message, the note goes on.
  CarpetaComprobantes = Datos() + QStringLiteral("/no-existe");
  // Both roads stop for an invoice: no preview is returned, and the PDF result has an empty path.
  EXPECT_EQ(ImprimirVenta(factura), nullptr);
  pdf = GuardarPDFVenta(factura);
  EXPECT_TRUE(pdf.ruta.isEmpty());
  ASSERT_GE(dialogos->Mostrados().size(), 2u);
  const auto& ultimo = dialogos->Mostrados().back();
  EXPECT_EQ(ultimo.titulo, QStringLiteral("Error de configuración"));
  // The folder follows "timbrados" with no blank between them, and the comparison covers just the
  // start of the message.
  EXPECT_TRUE(ultimo.texto.startsWith(QStringLiteral("No se encontró la carpeta para almacenar los archivos PDFs timbrados") +
                                      CarpetaComprobantes + QStringLiteral(".\nConfigure")));
  QPrintPreviewDialog* vistaNota = ImprimirVenta(nota);
  ASSERT_TRUE(vistaNota);
  vistaNota->close();
}

} // namespace
