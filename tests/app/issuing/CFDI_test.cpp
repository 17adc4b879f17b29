// The job texts built from stored documents, the job files, and their round trip through the
// real library: each document valid against the tax authority's schemas, its original string
// equal to the authority's transform, its seal verified by openssl.
#include "../support/EntornoPrueba.h"

#include "../../lib/crypto/Oraculo.h"
#include "../../support/SelvarPrueba.h"

#include "core/Config.h"
#include "core/General.h"
#include "issuing/CFDI.h"
#include "issuing/FormasNumericas.h"
#include "platform/SelvarLib.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <clocale>
#include <sys/stat.h>

namespace F = FormasNumericas;

namespace {

// Amounts are given as text so that a value such as 2.115, which a double cannot hold exactly,
// reaches Moneda as written. The literal must be a well-formed number, since value() is taken
// straight from the parse result.
Moneda M(const char* texto) { return Moneda::DesdeTexto(QString::fromLatin1(texto)).value(); }

// A file that cannot be opened gives the marker text and not an empty array, so a comparison with
// an expected empty file fails when the file is gone: the marker has 13 bytes, the empty file 0.
QByteArray LeerBytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

// ASSERT_TRUE needs a function that returns void, and its failure ends this helper but not the
// test that called it. The file is closed on return, so the code under test reads the complete
// bytes.
void EscribirBytes(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A job text from its lines, each ended by CR LF.
QString Lineas(const QStringList& lineas) { return lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// --- Number forms -------------------------------------------------------------------------

struct CasoForma {
  // The name of the case, shown when it fails; the text the form produced; and the text expected,
  // in UTF-8.
  const char* forma;
  QString obtenido;
  const char* esperado;
};

TEST(FormasNumericas, TheFormsOfTheJobTextsWhateverTheLocale) {
  // A locale with "," as decimal separator must change nothing.
  const QLocale previa;
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale is changed.
  const std::string localePrevio = std::setlocale(LC_ALL, nullptr);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // The forms run while this array is being filled, with the German locale in force. Importe
  // rounds at the given decimals and drops trailing zeros, but writes a zero result as "00": 0.004
  // at two decimals rounds to 0 and gives "00". DosDecimales keeps both decimals (3 gives "3.00").
  // TasaDePorcentaje divides by 100 and keeps six (10.6667 gives "0.106667"). Cantidad keeps at
  // most six, and rounding may carry into the whole part: 9.9999995 gives "10".
  const CasoForma casos[] = {
      {"importe 1160.5", F::Importe(M("1160.5"), 2), "1160.5"},
      {"importe 1160", F::Importe(M("1160"), 2), "1160"},
      {"importe 0.5", F::Importe(M("0.5"), 2), "0.5"},
      {"importe 0.25", F::Importe(M("0.25"), 2), "0.25"},
      {"importe 0", F::Importe(M("0"), 2), "00"},
      // Half-way values round away from zero at the configured decimals, whatever their size
      // or sign: 2.125 lies exactly between 2.12 and 2.13.
      {"importe 2.125", F::Importe(M("2.125"), 2), "2.13"},
      {"importe 0.125", F::Importe(M("0.125"), 2), "0.13"},
      {"importe -2.125", F::Importe(M("-2.125"), 2), "-2.13"},
      {"importe -0.125", F::Importe(M("-0.125"), 2), "-0.13"},
      {"importe 2.115", F::Importe(M("2.115"), 2), "2.12"},
      {"importe 0.0005 at 3", F::Importe(M("0.0005"), 3), "0.001"},
      {"importe 12.3455 at 3", F::Importe(M("12.3455"), 3), "12.346"},
      {"importe 2.5 at 0", F::Importe(M("2.5"), 0), "3"},
      {"importe 0.5 at 0", F::Importe(M("0.5"), 0), "1"},
      {"importe 0.005", F::Importe(M("0.005"), 2), "0.01"},
      {"importe 0.004", F::Importe(M("0.004"), 2), "00"},
      {"importe 4 decimals", F::Importe(M("129.3104"), 4), "129.3104"},
      {"importe 0 decimals", F::Importe(M("1160.5"), 0), "1161"},
      {"importe no grouping", F::Importe(M("1234567.891"), 2), "1234567.89"},
      {"sin redondeo", F::ImporteSinRedondeo(M("1234.5678")), "1234.5678"},
      {"sin redondeo 0.5", F::ImporteSinRedondeo(M("0.5")), "0.5"},
      {"cantidad as held 2.345", F::Cantidad(2.345), "2.345"},
      {"cantidad six decimals", F::Cantidad(0.123456), "0.123456"},
      {"cantidad whole", F::Cantidad(3.0), "3"},
      {"cantidad 100", F::Cantidad(100.0), "100"},
      {"cantidad 0.5", F::Cantidad(0.5), "0.5"},
      {"cantidad 1.005 as typed", F::Cantidad(1.005), "1.005"},
      {"cantidad beyond six", F::Cantidad(1.0000005), "1.000001"},
      {"cantidad 9.9999995", F::Cantidad(9.9999995), "10"},
      {"dos decimales 3", F::DosDecimales(M("3")), "3.00"},
      {"dos decimales 0.5", F::DosDecimales(M("0.5")), "0.50"},
      {"dos decimales 2.125", F::DosDecimales(M("2.125")), "2.13"},
      {"dos decimales 1500", F::DosDecimales(M("1500")), "1500.00"},
      {"tasa 16", F::TasaDePorcentaje(M("16")), "0.160000"},
      {"tasa 8", F::TasaDePorcentaje(M("8")), "0.080000"},
      {"tasa 10.6667", F::TasaDePorcentaje(M("10.6667")), "0.106667"},
      {"tasa 0", F::TasaDePorcentaje(M("0")), "0.000000"},
      {"valor moneda 19.5", F::ValorMoneda(M("19.5")), "19.5"},
      {"valor moneda 0.75", F::ValorMoneda(M("0.75")), "0.75"},
      {"valor moneda 86.2069", F::ValorMoneda(M("86.2069")), "86.2069"},
      {"folio 123", F::Folio(123), "123"},
      {"folio ocho digitos", F::FolioOchoDigitos(123), "00000123"},
      {"folio texto", F::FolioOchoDigitos(QStringLiteral("15")), "00000015"},
      {"fecha", F::FechaHora(QDateTime(QDate(2019, 8, 17), QTime(0, 0))), "2019-08-17T00:00:00"},
      {"fecha tarde", F::FechaHora(QDateTime(QDate(2026, 12, 9), QTime(17, 5, 9))), "2026-12-09T17:05:09"},
      {"catalogo", CodigoDeCatalogo(QStringLiteral("PUE - Pago en una sola exhibición")), "PUE"},
      {"catalogo varios", CodigoDeCatalogo(QStringLiteral("01,03 - EFECTIVO - CHEQUE -")), "01,03"},
      {"catalogo sin guion", CodigoDeCatalogo(QStringLiteral("Pago en una sola exhibición")), ""},
      {"catalogo guion primero", CodigoDeCatalogo(QStringLiteral("-PUE")), ""},
  };
  // Both locales are restored before the comparisons, since these work on texts already made.
  // Later tests in the same process would otherwise run under German number rules.
  std::setlocale(LC_ALL, localePrevio.c_str());
  QLocale::setDefault(previa);
  for (const CasoForma& c : casos) EXPECT_EQ(c.obtenido, QString::fromUtf8(c.esperado)) << c.forma;
}

// --- Job texts from a seeded database -------------------------------------------------------

const QString kCer = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000500003416.cer");
// The key that belongs to kCer. SetUp stores both paths in Folios, and the job texts must repeat
// them in their Certificado and LlavePrivada lines.
const QString kKey = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000500003416.key");
// The name mixes letters outside ASCII with &, quotes and angle brackets, so the round trip also
// exercises UTF-8 and XML escaping. It has no apostrophe, because SetUp puts it inside an SQL
// literal delimited by apostrophes.
const QString kNombreEmisor = QStringLiteral("Ñandú & Cía \"La <Estrella>\" S.A. de C.V.");
const QString kNombreCliente = QStringLiteral("José Pérez Ávila & Hijos");
// Both the peso and the dollar invoice carry this UUID. It comes back as the related document in
// the receipt and the credit note.
const QString kUuidFactura = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
// The UUID of the receipt that gets cancelled; its substitute must name it in CfdiRelacionado1.
const QString kUuidRecibo = QStringLiteral("7C1F0E2A-9B3D-4E5F-8A6B-1C2D3E4F5A6B");

// Builds one sale line and derives its last two amounts from the arguments. For the discounted
// printer, 300 - 50 gives a SubTotalFinal of 250, and adding the VAT of 40 gives a Total of 290.
// The caller must keep the header amounts in step with its lines, because nothing here adds them
// up.
Ventas_Detalles Linea(const char* codigo, const char* descripcion, double cantidad, const char* precio,
                      const char* subtotal, const char* descuento, const char* iva) {
  Ventas_Detalles l;
  l.setcodigo(QString::fromUtf8(codigo));
  l.setClaveProdServ(QStringLiteral("43211503"));
  // The blank after H87 and the one before Pieza are deliberate test data: the job texts are
  // expected to carry both values trimmed.
  l.setClaveUnidad(QStringLiteral("H87 "));
  l.setUnidad(QStringLiteral(" Pieza"));
  l.setarticulo(QString::fromUtf8(descripcion));
  l.setCantidad(cantidad);
  l.setprecio(M(precio));
  l.setsubtotal1(M(subtotal));
  l.setDescuento(M(descuento));
  l.setSubTotalFinal(M(subtotal) - M(descuento));
  l.setIVA(M(iva));
  l.setTotal(M(subtotal) - M(descuento) + M(iva));
  return l;
}

// Gives each test a fresh seeded database plus the folders and settings the job builders read from
// globals. The helper methods store documents and return their row ids, and a test passes these
// ids to the ArmarIni functions. Receipts and credit notes need an invoice id first, so the
// invoice must be stored before them.
class CFDITest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    comprobantes = Datos() + QStringLiteral("/comprobantes");
    ASSERT_TRUE(QDir().mkpath(comprobantes));
    CarpetaComprobantes = comprobantes;
    // A global that some tests raise to 4 and that TearDown leaves as it is, so it has to be set
    // again here for the next test to start from two decimals.
    CantidadDecimales = 2;
    // What the expected texts rest on: an empty SucCP makes the place of issue fall back to CP
    // 06000; the default VAT of 16 differs from the dollar sale's 8; client 7 and payment form 30
    // are the ids used by the helpers. The four values go in through one arg call, which replaces
    // the markers in a single pass, so a percent sign inside a value would not be taken for a
    // marker.
    SqlDirecto(ruta, QStringLiteral(
        "UPDATE Empresa SET Nombre = '%1', RFC = 'EKU9003173C9', CP = '06000', SucCP = '', "
        "Id_RegimenFiscal = (SELECT Id FROM RegimenFiscal WHERE Codigo = '601') WHERE Id = 1;"
        "UPDATE Folios SET Archivo_Cer = '%2', Archivo_Key = '%3' WHERE Id = 1;"
        "UPDATE Config SET Valor = '16' WHERE Clave = 'IVA_DEFAULT';"
        "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (7, 'C7', '%4', 'XAXX010101000');"
        "DELETE FROM FormasDePago;"
        "INSERT INTO FormasDePago (Id, Codigo, FormaDePago) VALUES (30, '03', 'Transferencia');")
        .arg(kNombreEmisor, kCer, kKey, kNombreCliente));
  }
  // The folder globals outlive the fixture, so they are emptied before the base class takes its
  // turn; a later test cannot then write into this test's folders by mistake.
  void TearDown() override {
    CarpetaComprobantes.clear();
    CarpetaTemporal.clear();
    EntornoPrueba::TearDown();
  }

  // An invoice in pesos: a taxed line, a discounted line and an exempt line.
  qint32 FacturaEnPesos() {
    // The header is the sum of the three lines below: subtotal 1000 + 300 + 100 = 1400, discount
    // 50, net 1350, VAT 160 + 40 + 0 = 200, total 1550. Change a line and the header together, or
    // the document no longer adds up.
    Ventas v;
    v.setId_Cliente(7);
    v.setFecha(QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    v.setComprobante(QStringLiteral("FACTURA"));
    v.setStatus(QStringLiteral("ACTIVO"));
    v.setFormaDePago(QStringLiteral("03 - Transferencia electrónica de fondos"));
    v.setPagoEn(QStringLiteral("PUE - Pago en una sola exhibición"));
    v.setUso_Del_CFDI(QStringLiteral("G03 - Gastos en general"));
    // The outer blanks must be gone in the job text, which expects CondicionesDePago=Contado.
    v.setCondicionesDePago(QStringLiteral(" Contado "));
    v.setmoneda(QStringLiteral("MN"));
    v.setcotizacion(M("1"));
    v.setsubtotal1(M("1400"));
    v.setDescuento(M("50"));
    v.setSubTotalFinal(M("1350"));
    v.setIVA(M("200"));
    v.setTotal(M("1550"));
    v.setAlicuota(M("16"));
    std::vector<Ventas_Detalles> lineas{
        Linea("LAP-01", "Computadora portátil", 2, "500", "1000", "0", "160"),
        Linea("IMP-02", "Impresora", 1, "300", "300", "50", "40"),
        Linea("LIB-03", "Libro \"Ñu\"", 1, "100", "100", "0", "0")};
    // The sale is first stored together with its lines; series, folio and UUID then go in with a
    // second save of the same row. The job builder reads the database by id, so both saves must be
    // done before the id is returned.
    EXPECT_TRUE(v.GrabarConLineas(lineas));
    v.setSerie(QStringLiteral("A"));
    v.setFolio(123);
    v.setUUID(kUuidFactura);
    EXPECT_TRUE(v.Grabar());
    return v.Id();
  }

  // An invoice in dollars at 8 % VAT, while the configured default is 16 %.
  qint32 FacturaEnDolares() {
    // The amounts keep four decimals: 1.5 × 86.2069 = 129.31035, held as 129.3104; 8 % of that is
    // 10.3448; the total is 139.6552. With such values, a place that rounds to two decimals can be
    // told from one that keeps four.
    Ventas v;
    v.setId_Cliente(7);
    v.setComprobante(QStringLiteral("FACTURA"));
    v.setStatus(QStringLiteral("ACTIVO"));
    v.setFormaDePago(QStringLiteral("99 - Por definir"));
    v.setPagoEn(QStringLiteral("PPD - Pago en parcialidades o diferido"));
    v.setUso_Del_CFDI(QStringLiteral("G03 - Gastos en general"));
    // The sale stores the word DOLAR, while the job text must say USD.
    v.setmoneda(QStringLiteral("DOLAR"));
    v.setcotizacion(M("19.5"));
    v.setsubtotal1(M("129.3104"));
    v.setSubTotalFinal(M("129.3104"));
    v.setIVA(M("10.3448"));
    v.setTotal(M("139.6552"));
    v.setAlicuota(M("8"));
    v.setNumCtaPago(QStringLiteral(" 1234 "));
    std::vector<Ventas_Detalles> lineas{Linea("SRV-1", "Servicio", 1.5, "86.2069", "129.3104", "0", "10.3448")};
    // A unit key of the shipped catalogue that the first 2017 catalogue schema lacked.
    lineas[0].setClaveUnidad(QStringLiteral("XBX"));
    EXPECT_TRUE(v.GrabarConLineas(lineas));
    v.setSerie(QStringLiteral("B"));
    v.setFolio(7);
    v.setUUID(kUuidFactura);
    EXPECT_TRUE(v.Grabar());
    return v.Id();
  }

  // Records a first partial payment of 100 against the dollar invoice. The previous balance is the
  // invoice total at two decimals, 139.6552 to 139.66, and 139.66 - 100 leaves 39.66. The date set
  // here is the payment's and ends up in FechaPago, not in the document's own Fecha. Unlike a
  // sale's folio, a receipt's is text.
  qint32 ReciboEnDolares(qint32 idFactura) {
    Recibos r;
    r.setId_Factura(idFactura);
    r.setFecha(QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
    r.setComprobante(QStringLiteral("RECIBO"));
    r.setSerie(QStringLiteral("R"));
    r.setFolio(QStringLiteral("15"));
    r.setStatus(QStringLiteral("ACTIVO"));
    r.setmoneda(QStringLiteral("USD"));
    r.setcotizacion(M("19.5"));
    r.setFormaDePago(QStringLiteral("03 - TRANSFERENCIA"));
    r.setNumOperacion(QStringLiteral("OP-0099"));
    r.setRfcEmisorCtaOrd(QStringLiteral("BSM970519DU8"));
    r.setCtaOrdenante(QStringLiteral("1234567890"));
    r.setRfcEmisorCtaBen(QStringLiteral("BBA830831LJ2"));
    r.setCtaBeneficiario(QStringLiteral("0987654321"));
    r.setNumParcialidad(1);
    r.setImpSaldoAnt(M("139.66"));
    r.setImpPagado(M("100"));
    r.setImpSaldoInsoluto(M("39.66"));
    r.setUUID(kUuidRecibo);
    EXPECT_TRUE(r.Grabar());
    return r.Id();
  }

  // The substitute as the receipt-cancellation window stores it: pesos, rate 1, today.
  qint32 Sustituto(qint32 idFactura) {
    // Series and folio are the same as in ReciboEnDolares, so the two receipts can be told apart
    // by row id but not by number; that is why the substitute needs a file name of its own. It
    // pays the full 139.66 and leaves a balance of 0.
    Recibos r;
    r.setId_Factura(idFactura);
    r.setFecha(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
    r.setSerie(QStringLiteral("R"));
    r.setFolio(QStringLiteral("15"));
    r.setStatus(QStringLiteral("ACTIVO"));
    r.setmoneda(QStringLiteral("MXN"));
    r.setcotizacion(M("1"));
    r.setFormaDePago(QStringLiteral("01 - Efectivo"));
    r.setNumParcialidad(1);
    r.setImpSaldoAnt(M("139.66"));
    r.setImpPagado(M("139.66"));
    r.setImpSaldoInsoluto(M("0"));
    r.setTipoRelacion(QStringLiteral("04"));
    EXPECT_TRUE(r.Grabar());
    return r.Id();
  }

  qint32 NotaDeCredito(qint32 idFactura) {
    // 16 % of 86.2069 is 13.7931, and the two add up to exactly 100. The blanks around NC are
    // there to be trimmed, in the series line as well as in the file name.
    Notas_de_Creditos n;
    n.setId_Venta(idFactura);
    n.setFecha(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    n.setSerie(QStringLiteral(" NC "));
    n.setFolio(5);
    n.setSubTotal(M("86.2069"));
    n.setIVA(M("13.7931"));
    n.setTotal(M("100"));
    n.setAlicuota(M("16"));
    n.setStatus(QStringLiteral("ACTIVO"));
    // Row 30 is the payment form seeded in SetUp with code 03, which the job text must show as
    // FormaPago=03.
    n.setId_FormaDePago(30);
    // The relation type is looked up by its code, so the test does not depend on the row id the
    // catalogue gives it.
    n.setId_Tipo_Relacion(ConsultaDirecta(ruta, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt());
    EXPECT_TRUE(n.Grabar());
    return n.Id();
  }

  // Path of the test database, kept so that tests can read and change rows by direct SQL, past the
  // record classes.
  QString ruta;
  QString comprobantes;
};

TEST_F(CFDITest, InvoiceJobTextLineByLine) {
  const qint32 id = FacturaEnPesos();
  // The whole text is compared, so order, letter case and blank lines count, including the two
  // blank lines before [Impuestos]. Folio 123 is padded to eight digits in the file name but stays
  // plain in its own line. A concept has a Descuento line when it has a discount, and its tax base
  // is the net amount: 300 - 50 = 250. The exempt concept still declares a tax line, with rate
  // 0.000000 and amount 0, while the summary at the end shows the 16 % rate with the full 200.
  const QString esperado = Lineas({
      QStringLiteral("[Parametros]"), QStringLiteral("Certificado=") + kCer, QStringLiteral("LlavePrivada=") + kKey,
      QStringLiteral("XMLDestino=") + comprobantes + QStringLiteral("/Factura_A00000123.xml"), QString(), QStringLiteral("PAC=ECODEX"),
      QStringLiteral("[ECODEX]"), QStringLiteral("Servicio=Produccion"), QStringLiteral("TransaccionID=123"), QString(),
      QStringLiteral("[comprobante]"), QStringLiteral("Version=3.3"), QStringLiteral("serie=A"),
      QStringLiteral("folio=123"), QStringLiteral("FormaPago=03"), QStringLiteral("CondicionesDePago=Contado"),
      QStringLiteral("Subtotal=1400"), QStringLiteral("Descuento=50"), QStringLiteral("TipoCambio=1"),
      QStringLiteral("Moneda=MXN"), QStringLiteral("total=1550"), QStringLiteral("TipoDeComprobante=I"),
      QStringLiteral("MetodoPago=PUE"), QStringLiteral("LugarExpedicion=06000"), QString(),
      QStringLiteral("[Emisor]"), QStringLiteral("RFC=EKU9003173C9"), QStringLiteral("Nombre=") + kNombreEmisor,
      QStringLiteral("RegimenFiscal=601"), QString(),
      QStringLiteral("[Receptor]"), QStringLiteral("RFC=XAXX010101000"), QStringLiteral("Nombre=") + kNombreCliente,
      QStringLiteral("UsoCFDI=G03"), QString(),
      QStringLiteral("[Concepto1]"), QStringLiteral("ClaveProdServ=43211503"), QStringLiteral("NoIdentificacion=LAP-01"),
      QStringLiteral("Cantidad=2"), QStringLiteral("ClaveUnidad=H87"), QStringLiteral("Unidad=Pieza"),
      QStringLiteral("Descripcion=Computadora portátil"), QStringLiteral("ValorUnitario=500"),
      QStringLiteral("Importe=1000"), QString(), QStringLiteral("TrasladoBase1=1000"),
      QStringLiteral("TrasladoImpuesto1=002"), QStringLiteral("TrasladoTipoFactor1=Tasa"),
      QStringLiteral("TrasladoTasaOCuota1=0.160000"), QStringLiteral("TrasladoImporte1=160"), QString(),
      QStringLiteral("[Concepto2]"), QStringLiteral("ClaveProdServ=43211503"), QStringLiteral("NoIdentificacion=IMP-02"),
      QStringLiteral("Cantidad=1"), QStringLiteral("ClaveUnidad=H87"), QStringLiteral("Unidad=Pieza"),
      QStringLiteral("Descripcion=Impresora"), QStringLiteral("ValorUnitario=300"), QStringLiteral("Importe=300"),
      QStringLiteral("Descuento=50"), QString(), QStringLiteral("TrasladoBase1=250"),
      QStringLiteral("TrasladoImpuesto1=002"), QStringLiteral("TrasladoTipoFactor1=Tasa"),
      QStringLiteral("TrasladoTasaOCuota1=0.160000"), QStringLiteral("TrasladoImporte1=40"), QString(),
      QStringLiteral("[Concepto3]"), QStringLiteral("ClaveProdServ=43211503"), QStringLiteral("NoIdentificacion=LIB-03"),
      QStringLiteral("Cantidad=1"), QStringLiteral("ClaveUnidad=H87"), QStringLiteral("Unidad=Pieza"),
      QStringLiteral("Descripcion=Libro \"Ñu\""), QStringLiteral("ValorUnitario=100"), QStringLiteral("Importe=100"),
      QString(), QStringLiteral("TrasladoBase1=100"), QStringLiteral("TrasladoImpuesto1=002"),
      QStringLiteral("TrasladoTipoFactor1=Tasa"), QStringLiteral("TrasladoTasaOCuota1=0.000000"),
      QStringLiteral("TrasladoImporte1=0"), QString(), QString(),
      QStringLiteral("[Impuestos]"), QStringLiteral("TotalImpuestosTrasladados=200"),
      QStringLiteral("TrasladoImpuesto1=002"), QStringLiteral("TrasladoTipoFactor1=Tasa"),
      QStringLiteral("TrasladoTasaOCuota1=0.160000"), QStringLiteral("TrasladoImporte1=200")});
  EXPECT_EQ(ArmarIniFactura(id), esperado);
}

// The dollar invoice: the rate and currency lines, the account line, four decimals, and the
// sale's own VAT rate (8 %) where the configured default says 16 %.
TEST_F(CFDITest, InvoiceInDollarsTakesTheSalesOwnRate) {
  // Four decimals reach the concepts but not the header. Importe stays 129.3104 and its tax
  // 10.3448, while Subtotal, total and the tax summary are expected as 129.31, 139.66 and 10.34.
  CantidadDecimales = 4;
  const QString texto = ArmarIniFactura(FacturaEnDolares());
  // Each fragment spans neighbouring lines with their CR LF, so it proves their order and that
  // nothing stands between them, not just that the values occur somewhere.
  for (const char* esperado :
       {"\r\nSubtotal=129.31\r\nTipoCambio=19.5\r\nMoneda=USD\r\ntotal=139.66\r\nNumCtaPago=1234\r\n\r\n"
        "TipoDeComprobante=I\r\nMetodoPago=PPD\r\n",
        "\r\nCantidad=1.5\r\n", "\r\nValorUnitario=86.2069\r\nImporte=129.3104\r\n\r\nTrasladoBase1=129.3104\r\n",
        "\r\nTrasladoTasaOCuota1=0.080000\r\nTrasladoImporte1=10.3448\r\n\r\n\r\n[Impuestos]\r\n"
        "TotalImpuestosTrasladados=10.34\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
        "TrasladoTasaOCuota1=0.080000\r\nTrasladoImporte1=10.34\r\n",
        "FormaPago=99\r\n"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
  // 0.160000 is what the configured default of 16 % would give; finding it anywhere would mean
  // that some line ignored the sale's 8 %.
  EXPECT_FALSE(texto.contains(QStringLiteral("0.160000")));
  // This sale has no discount, so neither the header nor its concept may have a Descuento line.
  EXPECT_FALSE(texto.contains(QStringLiteral("Descuento=")));
  EXPECT_TRUE(texto.endsWith(QStringLiteral("TrasladoImporte1=10.34\r\n")));
}

// Whole-number exchange rates are stored and written back exactly, in the sale (TipoCambio)
// and in the receipt (TipoCambioP): 10 stays 10, never 1 or 10.0000.
TEST_F(CFDITest, WholeNumberExchangeRatesAreKeptExactly) {
  // One rate with its expected form in each place it passes through. The sale's column holds a
  // scaled whole number, 17.4569 × 10000 = 174569, and the receipt's column holds plain text, so
  // the two need separate expectations.
  const struct {
    const char* cotizacion;
    const char* venta;  // Ventas.Cotizacion in ten-thousandths
    const char* recibo; // Recibos.Cotizacion as text
    const char* escrito;
  } casos[] = {
      {"10", "100000", "10", "10"},
      {"20", "200000", "20", "20"},
      {"100", "1000000", "100", "100"},
      {"1000", "10000000", "1000", "1000"},
      {"19.5", "195000", "19.5", "19.5"},
      {"17.4569", "174569", "17.4569", "17.4569"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cotizacion);
    // Every round stores a new invoice, and below a new receipt for it, so a rate left over from
    // the previous round cannot make a check pass.
    const qint32 factura = FacturaEnDolares();
    {
      Ventas v;
      ASSERT_TRUE(v.Cargar(factura));
      v.setcotizacion(M(c.cotizacion));
      ASSERT_TRUE(v.Grabar());
    }
    // The column is read by direct SQL as well as through the record class. If saving and loading
    // were wrong in opposite ways, the loaded value would still look right, and the raw 100000 for
    // a rate of 10 would show the error.
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Cotizacion FROM Ventas WHERE Id = %1").arg(factura)),
              QString::fromLatin1(c.venta));
    // A second object loads the row, so the value compared comes from the database and not from
    // the object that was just given it.
    Ventas leida;
    ASSERT_TRUE(leida.Cargar(factura));
    EXPECT_EQ(leida.cotizacion(), M(c.cotizacion));
    // The CR LF right after the rate closes the match: a text with TipoCambio=100 or
    // TipoCambio=10.0000 does not satisfy the case for 10.
    EXPECT_TRUE(ArmarIniFactura(factura).contains(QStringLiteral("\r\nTipoCambio=%1\r\nMoneda=USD\r\n")
                                                      .arg(QString::fromLatin1(c.escrito))));

    const qint32 recibo = ReciboEnDolares(factura);
    {
      Recibos r;
      ASSERT_TRUE(r.Cargar(recibo));
      r.setcotizacion(M(c.cotizacion));
      ASSERT_TRUE(r.Grabar());
    }
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Cotizacion FROM Recibos WHERE Id = %1").arg(recibo)),
              QString::fromLatin1(c.recibo));
    // In the receipt the rate line must come directly after MonedaP=USD; the fragment checks that
    // place along with the value.
    EXPECT_TRUE(ArmarIniRecibo(recibo).contains(QStringLiteral("\r\nMonedaP=USD\r\nTipoCambioP=%1\r\n")
                                                    .arg(QString::fromLatin1(c.escrito))));
  }
}

// A concept carries the quantity and unit price as the sale holds them (2.345 kg at 35.76, not
// 2.35), and Importe = 83.8572 rounded, which lies within the limits those decimals give:
// 2.3445 × 35.755 = 83.8276 ≤ 83.86 ≤ 2.3455 × 35.765 = 83.8868.
TEST_F(CFDITest, AConceptCarriesTheQuantityAndPriceAsSold) {
  Ventas v;
  v.setId_Cliente(7);
  v.setComprobante(QStringLiteral("FACTURA"));
  v.setStatus(QStringLiteral("ACTIVO"));
  v.setFormaDePago(QStringLiteral("01 - Efectivo"));
  v.setPagoEn(QStringLiteral("PUE - Pago en una sola exhibición"));
  v.setUso_Del_CFDI(QStringLiteral("G03 - Gastos en general"));
  v.setmoneda(QStringLiteral("MN"));
  v.setcotizacion(M("1"));
  // The header follows from the two lines: 83.86 + 0.66 = 84.52, VAT 13.42 + 0.11 = 13.53, total
  // 98.05.
  v.setsubtotal1(M("84.52"));
  v.setSubTotalFinal(M("84.52"));
  v.setIVA(M("13.53"));
  v.setTotal(M("98.05"));
  v.setAlicuota(M("16"));
  // The second line covers a quantity below one and a price with four decimals: 0.125 × 5.2525 =
  // 0.6565625, so Importe is 0.66. Although CantidadDecimales is 2 here, the price must still
  // appear as 5.2525.
  std::vector<Ventas_Detalles> lineas{Linea("QSO-1", "Queso", 2.345, "35.76", "83.86", "0", "13.42"),
                                      Linea("CHL-2", "Chile", 0.125, "5.2525", "0.66", "0", "0.11")};
  ASSERT_TRUE(v.GrabarConLineas(lineas));
  const QString texto = ArmarIniFactura(v.Id());
  for (const char* esperado :
       {"\r\nCantidad=2.345\r\n", "\r\nValorUnitario=35.76\r\nImporte=83.86\r\n",
        "\r\nCantidad=0.125\r\n", "\r\nValorUnitario=5.2525\r\nImporte=0.66\r\n"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

// Header variants of the invoice job, each against what its job file must carry.
TEST_F(CFDITest, InvoiceHeaderVariants) {
  const qint32 id = FacturaEnPesos();
  // A change made by SQL, a fragment the text must then contain, and one it must not contain; a
  // null noEsta means there is nothing to exclude. The amounts in the SQL are in ten-thousandths,
  // so 5000 stands for 0.5, 7500 for 0.75 and -10000 for -1. The second case excludes
  // "Descuento=0" and not every Descuento line, because the printer's concept still has its
  // discount of 50.
  struct Caso {
    const char* nombre;
    QString sql;
    const char* esta;
    const char* noEsta;
  } casos[] = {
      {"subtotal 0.5, discount 0.5", QStringLiteral("UPDATE Ventas SET SubTotal1 = 5000, Descuento = 5000"),
       "\r\nSubtotal=0.5\r\nDescuento=0.5\r\n", nullptr},
      {"subtotal 0, no discount", QStringLiteral("UPDATE Ventas SET SubTotal1 = 0, Descuento = 0"),
       "\r\nSubtotal=00\r\nTipoCambio=1\r\n", "\r\nDescuento=0"},
      {"account of blanks", QStringLiteral("UPDATE Ventas SET NumCtaPago = '   '"), "\r\nNumCtaPago=\r\n\r\n", nullptr},
      {"no account", QStringLiteral("UPDATE Ventas SET NumCtaPago = ''"), "\r\ntotal=1550\r\nTipoDeComprobante=I\r\n",
       "NumCtaPago"},
      {"payment method without a dash", QStringLiteral("UPDATE Ventas SET PagoEn = 'Pago en una sola exhibición'"),
       "\r\nMetodoPago=\r\n", nullptr},
      {"no VAT", QStringLiteral("UPDATE Ventas SET Iva = 0"),
       "[Impuestos]\r\nTotalImpuestosTrasladados=0\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
       "TrasladoTasaOCuota1=0.000000\r\nTrasladoImporte1=0\r\n",
       nullptr},
      {"negative VAT", QStringLiteral("UPDATE Ventas SET Iva = -10000"), "\r\n[Impuestos]\r\n",
       "TotalImpuestosTrasladados"},
      {"other currency text is dollars", QStringLiteral("UPDATE Ventas SET moneda = 'mn', cotizacion = 7500"),
       "\r\nTipoCambio=0.75\r\nMoneda=USD\r\n", nullptr},
      {"a line break in a stored name stays on its line",
       QStringLiteral("UPDATE Clientes SET Cliente = 'Uno' || char(13) || char(10) || '[Parametros]' WHERE Id = 7"),
       "\r\nNombre=Uno [Parametros]\r\n", nullptr},
  };
  for (const Caso& c : casos) {
    // The changes pile up on one invoice, since nothing is undone between cases: the subtotal set
    // to 0 by the second case is still 0 in the last. A new case must allow for what the earlier
    // ones left behind, and changing their order can change the results.
    SqlDirecto(ruta, c.sql);
    const QString texto = ArmarIniFactura(id);
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c.esta))) << c.nombre << "\n" << texto.toStdString();
    // Account text made of blanks still produces an empty NumCtaPago line and the blank line after
    // it, whereas an empty account produces no line at all. That absence is one of the things
    // checked here.
    if (c.noEsta) {
      EXPECT_FALSE(texto.contains(QString::fromUtf8(c.noEsta))) << c.nombre;
    }
  }
  // The file name takes the series trimmed; the series line keeps it as stored.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Serie = ' A '"));
  const QString texto = ArmarIniFactura(id);
  EXPECT_TRUE(texto.contains(QStringLiteral("\r\nXMLDestino=") + comprobantes + QStringLiteral("/Factura_A00000123.xml\r\n")));
  EXPECT_TRUE(texto.contains(QStringLiteral("\r\nserie= A \r\nfolio=123\r\n")));
}

TEST_F(CFDITest, ReceiptJobTextLineByLine) {
  // The receipt is built on the dollar invoice, whose row supplies the DocumentoRelacionado1
  // series, folio, currency and payment method.
  const qint32 idRecibo = ReciboEnDolares(FacturaEnDolares());
  // The document itself is worth nothing: its subtotal and total are 0 and its currency is XXX,
  // and the money appears under [RecepcionDePagos1]. Amounts there keep two decimals, so 100 is
  // written 100.00. Fecha and FechaPago differ, the second being the date stored with the payment.
  // TransaccionID is the folio, 15. A blank line follows the PAC line, which the invoice text does
  // not have.
  const QString esperado = Lineas({
      QStringLiteral("[Parametros]"), QStringLiteral("Certificado=") + kCer, QStringLiteral("LlavePrivada=") + kKey,
      QStringLiteral("XMLDestino=") + comprobantes + QStringLiteral("/RECIBO_R00000015.xml"), QString(), QStringLiteral("PAC=ECODEX"), QString(),
      QStringLiteral("[ECODEX]"), QStringLiteral("Servicio=Produccion"), QStringLiteral("TransaccionID=15"), QString(),
      QStringLiteral("[comprobante]"), QStringLiteral("Version=3.3"), QStringLiteral("serie=R"),
      QStringLiteral("Folio=15"), QStringLiteral("Fecha=2026-12-10T12:00:00"), QStringLiteral("Subtotal=0"),
      QStringLiteral("moneda=XXX"), QStringLiteral("total=0"), QStringLiteral("TipoDeComprobante=P"),
      QStringLiteral("LugarExpedicion=06000"), QString(),
      QStringLiteral("[Emisor]"), QStringLiteral("RFC=EKU9003173C9"), QStringLiteral("Nombre=") + kNombreEmisor,
      QStringLiteral("RegimenFiscal=601"), QString(),
      QStringLiteral("[Receptor]"), QStringLiteral("RFC=XAXX010101000"), QStringLiteral("Nombre=") + kNombreCliente,
      QStringLiteral("UsoCFDI=P01"), QString(),
      QStringLiteral("[Concepto1]"), QStringLiteral("ClaveProdServ=84111506"), QStringLiteral("Cantidad=1"),
      QStringLiteral("ClaveUnidad=ACT"), QStringLiteral("Descripcion=Pago"), QStringLiteral("ValorUnitario=0"),
      QStringLiteral("Importe=0"), QString(),
      QStringLiteral("[RecepcionDePagos1]"), QStringLiteral("FechaPago=2026-12-01T10:30:00"),
      QStringLiteral("FormaDePagoP=03"), QStringLiteral("MonedaP=USD"), QStringLiteral("TipoCambioP=19.5"),
      QStringLiteral("Monto=100.00"), QStringLiteral("NumOperacion=OP-0099"), QString(),
      QStringLiteral("RfcEmisorCtaOrd=BSM970519DU8"), QStringLiteral("CtaOrdenante=1234567890"),
      QStringLiteral("RfcEmisorCtaBen=BBA830831LJ2"), QStringLiteral("CtaBeneficiario=0987654321"), QString(),
      QStringLiteral("DocumentoRelacionado1IdDocumento=") + kUuidFactura, QStringLiteral("DocumentoRelacionado1Serie=B"),
      QStringLiteral("DocumentoRelacionado1Folio=7"), QStringLiteral("DocumentoRelacionado1MonedaDR=USD"),
      QStringLiteral("DocumentoRelacionado1MetodoDePagoDR=PPD"), QStringLiteral("DocumentoRelacionado1NumParcialidad=1"),
      QStringLiteral("DocumentoRelacionado1ImpSaldoAnt=139.66"), QStringLiteral("DocumentoRelacionado1ImpPagado=100.00"),
      QStringLiteral("DocumentoRelacionado1ImpSaldoInsoluto=39.66")});
  EXPECT_EQ(ArmarIniRecibo(idRecibo), esperado);

  // A receipt in pesos against an invoice in pesos has no rate line.
  SqlDirecto(ruta, QStringLiteral("UPDATE Recibos SET moneda = 'MXN', cotizacion = '1'; UPDATE Ventas SET moneda = 'MN'"));
  // MonedaP=MXN must be followed at once by Monto, which shows that no TipoCambioP line was
  // written between them.
  const QString pesos = ArmarIniRecibo(idRecibo);
  EXPECT_TRUE(pesos.contains(QStringLiteral("\r\nMonedaP=MXN\r\nMonto=100.00\r\n")));
  EXPECT_TRUE(pesos.contains(QStringLiteral("\r\nDocumentoRelacionado1MonedaDR=MXN\r\n")));
}

// The substitute keeps the cancelled payment's date, currency and rate, is related to it, and
// names its own XML file.
TEST_F(CFDITest, SubstituteReceiptKeepsThePaymentAndItsOwnFile) {
  const qint32 idFactura = FacturaEnDolares();
  const qint32 cancelado = ReciboEnDolares(idFactura);
  const qint32 nuevo = Sustituto(idFactura);
  // The new receipt's id goes first and the cancelled one's second. Both are 32-bit row ids, so
  // the compiler would accept them swapped.
  const QString texto = ArmarIniReciboSustituto(nuevo, cancelado);
  // The row id after _S sets this name apart from that of the cancelled receipt, which has the
  // same series and folio.
  const QString propio = comprobantes + QStringLiteral("/RECIBO_R00000015_S%1.xml").arg(nuevo);
  EXPECT_EQ(RutaXMLReciboSustituto(QStringLiteral("R"), QStringLiteral("15"), nuevo), propio);
  EXPECT_TRUE(texto.contains(QStringLiteral("\r\nXMLDestino=") + propio + QStringLiteral("\r\n")));
  // The plain name may not occur anywhere in the text. If the job named it as its destination,
  // sealing the substitute would write over the XML of the cancelled receipt.
  EXPECT_FALSE(texto.contains(QStringLiteral("RECIBO_R00000015.xml")));
  // The relation sits between LugarExpedicion and the blank line that ends the section, and it
  // points to the cancelled receipt's UUID, not to the invoice's.
  EXPECT_TRUE(texto.contains(QStringLiteral("\r\nTipoDeComprobante=P\r\nLugarExpedicion=06000\r\nTipoRelacion=04\r\n"
                                            "CfdiRelacionado1=") + kUuidRecibo + QStringLiteral("\r\n\r\n[Emisor]\r\n")));
  // A second LugarExpedicion would mean that the relation lines were added along with a copy of
  // the line they follow.
  EXPECT_EQ(texto.count(QStringLiteral("LugarExpedicion=")), 1);
  // The block mixes two rows. Date, USD and 19.5 come from the cancelled receipt, while payment
  // form 01 and the amount of 139.66 come from the new one. No operation number was stored for the
  // substitute, yet its line remains, empty.
  EXPECT_TRUE(texto.contains(QStringLiteral("\r\n[RecepcionDePagos1]\r\nFechaPago=2026-12-01T10:30:00\r\n"
                                            "FormaDePagoP=01\r\nMonedaP=USD\r\nTipoCambioP=19.5\r\nMonto=139.66\r\n"
                                            "NumOperacion=\r\n\r\n")))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("\r\nDocumentoRelacionado1MonedaDR=USD\r\n")));
  EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\nDocumentoRelacionado1ImpSaldoInsoluto=0.00\r\n")));
  // Apart from these lines the substitute is the receipt text of its own row.
  QString comoRecibo = ArmarIniRecibo(nuevo);
  // The plain receipt text of the new row is turned into the expected one by replacing the lines
  // that may differ. A replacement that finds nothing leaves the text as it was, so the comparison
  // at the end also fails if one of these lines is missing or written differently.
  comoRecibo.replace(QStringLiteral("RECIBO_R00000015.xml"), QStringLiteral("RECIBO_R00000015_S%1.xml").arg(nuevo));
  comoRecibo.replace(QStringLiteral("LugarExpedicion=06000\r\n"),
                     QStringLiteral("LugarExpedicion=06000\r\nTipoRelacion=04\r\nCfdiRelacionado1=") + kUuidRecibo + QStringLiteral("\r\n"));
  // The full FechaPago= prefix matters: the document's own Fecha line may hold the same date and
  // time, and it has to stay as it is.
  comoRecibo.replace(QStringLiteral("FechaPago=2026-12-10T12:00:00\r\n"), QStringLiteral("FechaPago=2026-12-01T10:30:00\r\n"));
  // The new row is in pesos and so has no rate line of its own; the replacement has to bring in
  // both the currency and the rate.
  comoRecibo.replace(QStringLiteral("MonedaP=MXN\r\n"), QStringLiteral("MonedaP=USD\r\nTipoCambioP=19.5\r\n"));
  EXPECT_EQ(texto, comoRecibo);
}

TEST_F(CFDITest, CreditNoteJobTextLineByLine) {
  const qint32 idNota = NotaDeCredito(FacturaEnPesos());
  // A branch postal code takes precedence over the company's: with SucCP set, LugarExpedicion must
  // be 64000 and not 06000. Emptying it further down brings 06000 back.
  SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET SucCP = '64000' WHERE Id = 1"));
  // The credit note has a wording of its own, such as "PAC = ECODEX" with blanks, [Comprobante]
  // and SubTotal, and the comparison holds it to the letter. Its amounts keep four decimals
  // although CantidadDecimales is 2, so 86.2069 is not cut to 86.21. TransaccionID is the row id,
  // not folio 5. The related document is the invoice's UUID.
  const QString esperado = Lineas({
      QStringLiteral("[Parametros]"), QStringLiteral("Certificado=") + kCer, QStringLiteral("LlavePrivada=") + kKey,
      QStringLiteral("XMLDestino=") + comprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC00000005.xml"), QStringLiteral("PAC = ECODEX"), QString(),
      QStringLiteral("[ECODEX]"), QStringLiteral("Servicio=Produccion"), QStringLiteral("TransaccionID=%1").arg(idNota),
      QString(),
      QStringLiteral("[Comprobante]"), QStringLiteral("Version=3.3"), QStringLiteral("serie=NC"),
      QStringLiteral("Folio=5"), QStringLiteral("FormaPago=03"), QStringLiteral("CondicionesDePago="),
      QStringLiteral("SubTotal=86.2069"), QStringLiteral("TipoCambio=1"), QStringLiteral("moneda=MXN"),
      QStringLiteral("Total=100"), QStringLiteral("TipoDeComprobante=E"), QStringLiteral("MetodoPago=PUE"),
      QStringLiteral("LugarExpedicion=64000"), QStringLiteral("TipoRelacion=01"), QStringLiteral("CfdiRelacionado1=") + kUuidFactura,
      QString(),
      QStringLiteral("[Emisor]"), QStringLiteral("RFC=EKU9003173C9"), QStringLiteral("Nombre=") + kNombreEmisor,
      QStringLiteral("RegimenFiscal=601"), QString(),
      QStringLiteral("[Receptor]"), QStringLiteral("RFC=XAXX010101000"), QStringLiteral("Nombre=") + kNombreCliente,
      QStringLiteral("UsoCFDI=G02"), QString(),
      QStringLiteral("[Concepto1]"), QStringLiteral("ClaveProdServ=84111506"), QStringLiteral("NoIdentificacion=1"),
      QStringLiteral("Cantidad=1"), QStringLiteral("ClaveUnidad=ACT"), QStringLiteral("Unidad=NO APLICA"),
      QStringLiteral("Descripcion=DESCUENTO - Servicios de facturación"), QStringLiteral("ValorUnitario=86.2069"),
      QStringLiteral("Importe=86.2069"), QStringLiteral("TrasladoBase1=86.2069"), QStringLiteral("TrasladoImpuesto1=002"),
      QStringLiteral("TrasladoTipoFactor1=Tasa"), QStringLiteral("TrasladoTasaOCuota1=0.160000"),
      QStringLiteral("TrasladoImporte1=13.7931"), QString(),
      QStringLiteral("[Impuestos]"), QStringLiteral("TotalImpuestosTrasladados=13.7931"),
      QStringLiteral("TrasladoImpuesto1=002"), QStringLiteral("TrasladoTipoFactor1=Tasa"),
      QStringLiteral("TrasladoTasaOCuota1=0.160000"), QStringLiteral("TrasladoImporte1=13.7931")});
  EXPECT_EQ(ArmarIniNotaDeCredito(idNota), esperado);

  // The generic test RFC names the test service; a note at 0 % declares 0 %.
  SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET RFC = 'LAN7008173R5', SucCP = '' WHERE Id = 1;"
                                  "UPDATE Notas_de_Creditos SET Alicuota = 0, IVA = 0"));
  const QString prueba = ArmarIniNotaDeCredito(idNota);
  EXPECT_TRUE(prueba.contains(QStringLiteral("\r\n[ECODEX]\r\nServicio=Prueba\r\n")));
  EXPECT_TRUE(prueba.contains(QStringLiteral("\r\nLugarExpedicion=06000\r\n")));
  // With the rate stored as 0, the text must end in a tax line at 0.000000 and not fall back to
  // the configured 16 %.
  EXPECT_TRUE(prueba.endsWith(QStringLiteral("TrasladoTasaOCuota1=0.000000\r\nTrasladoImporte1=0\r\n")));
}

// --- Job files ---------------------------------------------------------------------------

TEST_F(CFDITest, JobFilesAreWrittenWholeAndPrivate) {
  const QString archivo = RutaArchivoIni(QStringLiteral("fact_temp.ini"));
  ASSERT_EQ(archivo, CarpetaTemporal + QStringLiteral("/fact_temp.ini"));
  // The older file is far longer than the new text, so a write that did not shorten it would leave
  // a tail of x behind.
  EscribirBytes(archivo, QByteArray(5000, 'x'));
  // The older file is readable by others on purpose: the restricted mode must hold when a file is
  // replaced, not just when it is created.
  ASSERT_TRUE(QFile::setPermissions(archivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  const QString texto = QStringLiteral("[Parametros]\r\nNombre=Ñandú\r\n");
  QString error;
  ASSERT_TRUE(GrabarArchivoIni(texto, QStringLiteral("fact_temp.ini"), &error)) << error.toStdString();
  EXPECT_EQ(LeerBytes(archivo), texto.toUtf8()) << "exactly the text: no tail of the older file, nothing added";
  struct stat st{};
  ASSERT_EQ(::stat(QFile::encodeName(archivo).constData(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A job name must be a bare file name. An empty name, the parent folder, and a name with a
  // folder in it before or after going up are refused with a message, so a job cannot land outside
  // the temporary folder.
  for (const char* malo : {"", "..", "../fact_temp.ini", "sub/fact_temp.ini"}) {
    EXPECT_FALSE(GrabarArchivoIni(texto, QString::fromLatin1(malo), &error)) << malo;
    EXPECT_FALSE(error.isEmpty());
  }

  {
    // The object owns its file: the constructor writes it and the destructor removes it at the
    // closing brace. A caller therefore has to keep the object alive for as long as the library
    // needs to read the job.
    ArchivoIniTemporal job(QStringLiteral("[Ecodex]\r\nClaveLlave=12345678a\r\n"), QStringLiteral("cancela.ini"));
    ASSERT_TRUE(job.Escrito()) << job.Error().toStdString();
    EXPECT_EQ(job.Ruta(), CarpetaTemporal + QStringLiteral("/cancela.ini"));
    EXPECT_TRUE(QFile::exists(job.Ruta()));
  }
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/cancela.ini"))) << "the key password leaves with the job";
  // The error argument may be left out, as it is here.
  ASSERT_TRUE(GrabarArchivoIni(texto, QStringLiteral("saldo.ini")));
  EXPECT_TRUE(BorrarArchivoIni(QStringLiteral("saldo.ini")));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/saldo.ini")));
}

TEST_F(CFDITest, OnlyTheEndAfterTheDocumentIsCut) {
  const QString archivo = Datos() + QStringLiteral("/doc.xml");
  // 996 letters and the 4 bytes of the closing tag make a document of exactly 1000 bytes.
  const QByteArray doc = QByteArray(996, 'a') + "</x>";
  // The bytes before the cut and those expected after it. Cases with zero bytes state a length of
  // 2, since a QByteArray made from a plain literal would stop at the first zero.
  struct Caso {
    const char* nombre;
    QByteArray antes;
    QByteArray despues;
  } casos[] = {
      {"stamped document ending in CR LF", doc + "\r\n", doc},
      {"stored row's two zero bytes", doc + QByteArray("\0\0", 2), doc},
      {"zero bytes after a CR LF: only the zeros", doc + "\r\n" + QByteArray("\0\0", 2), doc + "\r\n"},
      {"a document without an end", doc, doc},
      {"a document ending in LF only", doc + "\n", doc + "\n"},
      {"one byte", QByteArray("\n"), QByteArray("\n")},
      {"empty", QByteArray(), QByteArray()},
  };
  for (const Caso& c : casos) {
    EscribirBytes(archivo, c.antes);
    QString error;
    // Finding nothing to cut is a success too. At most one two-byte ending goes per call: CR LF
    // followed by two zeros loses the zeros and keeps the CR LF, and a lone LF stays.
    EXPECT_TRUE(QuitarFinDeArchivo(archivo, &error)) << c.nombre << error.toStdString();
    EXPECT_EQ(LeerBytes(archivo), c.despues) << c.nombre;
  }
  // The last case leaves an empty file, and this confirms that it still exists: for a missing file
  // the marker of LeerBytes would give 13 and not 0.
  EXPECT_EQ(LeerBytes(archivo).size(), 0);
  EscribirBytes(archivo, QByteArray(998, 'b') + "\r\n");
  EXPECT_TRUE(QuitarFinDeArchivo(archivo));
  EXPECT_EQ(LeerBytes(archivo).size(), 998) << "a file of 1000 bytes keeps its first 998";
  // A missing file counts as done: the call reports success and must not create the file.
  const QString falta = Datos() + QStringLiteral("/no-existe.xml");
  EXPECT_TRUE(QuitarFinDeArchivo(falta));
  EXPECT_FALSE(QFile::exists(falta));
}

// --- Round trip through the real library ---------------------------------------------------

class CFDIBibliotecaTest : public CFDITest {
protected:
  void SetUp() override {
    // The database and folders come first, then the library. If it cannot be opened, the assertion
    // shows the loader's own message and stops before Selvar is pointed at the test library's
    // path.
    CFDITest::SetUp();
    biblioteca = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca, nullptr) << ::dlerror();
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
  }
  void TearDown() override {
    // The steps of SetUp are undone in reverse: Selvar lets go of the path before the handle is
    // closed. TearDown also runs when an assertion in SetUp has failed, so the handle may be null
    // here.
    Selvar::EstablecerBiblioteca(QString());
    if (biblioteca) ::dlclose(biblioteca);
    CFDITest::TearDown();
  }

  struct Sellado {
    QString xml;     // where the job saved the document
    QString cadena;  // the original string the library returned
  };

  // Writes the job and seals it as its caller does (GeneraCFDExt for invoices and credit notes,
  // GeneraCFD and CadenaOriginal for receipts).
  Sellado Sellar(const QString& texto, const QString& nombre, bool ext) {
    // Failures in here are reported with EXPECT and not ASSERT, because ASSERT cannot be used in a
    // function that returns a value. A job that failed thus still gives back a Sellado, and the
    // checks that follow fail on it as well.
    Sellado s;
    EXPECT_TRUE(GrabarArchivoIni(texto, nombre));
    const QString job = RutaArchivoIni(nombre);
    if (ext) {
      // GeneraCFDExt hands back its errors and the original string in this object. The other
      // branch asks for them with separate calls that name no job, so it has to do so right after
      // GeneraCFD, before another document is sealed.
      Selvar::TextosExt t;
      EXPECT_EQ(Selvar::GeneraCFDExt(job, QStringLiteral("12345678a"), t), 0)
          << t.error.toStdString() << t.errorExt.toStdString();
      s.cadena = t.cadenaOriginal;
    } else {
      EXPECT_EQ(Selvar::GeneraCFD(job, QStringLiteral("12345678a")), 0)
          << Selvar::GetError().toStdString() << Selvar::GetErrorExt().toStdString();
      s.cadena = Selvar::CadenaOriginal();
    }
    // The destination is read from the job text itself: 11 is the length of "XMLDestino=", and the
    // path runs from there to the next CR.
    const qsizetype i = texto.indexOf(QStringLiteral("XMLDestino=")) + 11;
    s.xml = texto.mid(i, texto.indexOf(u'\r', i) - i);
    return s;
  }

  // Turns a path into the encoding of the file system, as needed for the text of a shell command.
  static std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }

  // The original strings by the tax authority's transform, and whether openssl verifies each
  // document's seal over its string with the certificate the document carries (all documents
  // carry the issuer's one certificate, so its key is taken out once).
  void ComprobarSellos(const std::vector<const Sellado*>& documentos) {
    const std::string d = Local(Datos()) + "/";
    QByteArray certificado;
    std::string comando;
    for (size_t k = 0; k < documentos.size(); ++k) {
      const Sellado& s = *documentos[k];
      SCOPED_TRACE(s.xml.toStdString());
      // xsltproc applies the transform to the saved XML and prints the original string. Its error
      // output is discarded, so the check of the "||3.3|" prefix is what catches a run that failed
      // and printed nothing; two empty strings would otherwise count as equal.
      const std::string esperada = oraculo::Ejecutar(
          "xsltproc " + oraculo::Datos("sat/xslt/cadenaoriginal_3_3.xslt") + " '" + Local(s.xml) + "' 2>/dev/null");
      EXPECT_TRUE(esperada.starts_with("||3.3|"));
      EXPECT_EQ(s.cadena.toStdString(), esperada);
      const QString doc = QString::fromUtf8(LeerBytes(s.xml));
      // Takes the first attribute of that name and decodes its Base64. The blank before the name
      // keeps Certificado from matching inside NoCertificado.
      auto atributo = [&](const char* nombre) {
        const QRegularExpression re(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(nombre)));
        return QByteArray::fromBase64(re.match(doc).captured(1).toLatin1());
      };
      // The first document supplies the certificate and the later ones are compared with it. The
      // single public key taken out below is valid for them all because of this check.
      if (k == 0) certificado = atributo("Certificado");
      EXPECT_EQ(atributo("Certificado"), certificado);
      const std::string n = std::to_string(k);
      EscribirBytes(Datos() + QStringLiteral("/sello%1.bin").arg(k), atributo("Sello"));
      oraculo::Escribir(d + "cadena" + n + ".txt", esperada);
      // Every verification is chained with && behind the extraction of the key, so one shell run
      // does them all and stops at the first that fails. The command text therefore begins with "
      // && " and cannot run alone.
      comando += " && openssl dgst -sha256 -verify " + d + "pub.pem -signature " + d + "sello" + n + ".bin " + d +
                 "cadena" + n + ".txt";
    }
    // The certificate must be on disk before the command runs, because its first step reads
    // cert.der and writes the pub.pem that the verifications use.
    EscribirBytes(Datos() + QStringLiteral("/cert.der"), certificado);
    std::string salida;
    EXPECT_EQ(oraculo::Correr("(openssl x509 -inform DER -in " + d + "cert.der -noout -pubkey > " + d + "pub.pem" +
                                  comando + ") 2>&1",
                              salida),
              0);
    // openssl prints one "Verified OK" line per good seal, so five documents must give five such
    // lines. Comparing the whole output also shows any warning or error, since both streams are
    // merged.
    std::string esperado;
    for (size_t k = 0; k < documentos.size(); ++k) esperado += "Verified OK\n";
    EXPECT_EQ(salida, esperado);
  }

  // The handle of the opened library, held from SetUp until TearDown closes it; null if it could
  // not be opened.
  void* biblioteca = nullptr;
};

// Every kind of document from a seeded database, through the job file and the real library:
// valid against the schemas (one xmllint run for all), the authority's original string, a
// verified seal.
TEST_F(CFDIBibliotecaTest, EveryDocumentIsValidAndSealed) {
  const qint32 pesos = FacturaEnPesos();
  // The two invoices use the same job file name one after the other. This works because Sellar has
  // finished with the first job before the second is written, and the XML files have names of
  // their own.
  const Sellado facturaPesos = Sellar(ArmarIniFactura(pesos), QStringLiteral("fact_temp.ini"), true);
  // The setting is read while the job text is built, so it has to change before ArmarIniFactura is
  // called for the dollar invoice. It goes back to 2 for the documents that follow.
  CantidadDecimales = 4;
  const qint32 dolares = FacturaEnDolares();
  const Sellado facturaDolares = Sellar(ArmarIniFactura(dolares), QStringLiteral("fact_temp.ini"), true);
  CantidadDecimales = 2;
  const qint32 cancelado = ReciboEnDolares(dolares);
  const Sellado recibo = Sellar(ArmarIniRecibo(cancelado), QStringLiteral("recibo.ini"), false);
  // The receipt's bytes are kept before the substitute is sealed, for the check further down that
  // sealing left this file alone.
  const QByteArray reciboOriginal = LeerBytes(recibo.xml);
  const Sellado sustituto =
      Sellar(ArmarIniReciboSustituto(Sustituto(dolares), cancelado), QStringLiteral("recibo.ini"), false);
  const Sellado nota =
      Sellar(ArmarIniNotaDeCredito(NotaDeCredito(pesos)), QStringLiteral("nota_credito_temp.ini"), true);

  // Pointers to the results above, which live until the end of the test. Both checks that follow
  // go through this list, so a new kind of document has to be added here to be covered.
  const std::vector<const Sellado*> todos{&facturaPesos, &facturaDolares, &recibo, &sustituto, &nota};
  ComprobarSellos(todos);
  std::string archivos, salida;
  for (const Sellado* s : todos) archivos += " '" + Local(s->xml) + "'";
  // xmllint returns 0 when all the files it was given are valid. On failure the captured output
  // names the file and the rule it broke.
  EXPECT_EQ(oraculo::Correr("xmllint --noout --schema " + oraculo::Datos("sat/xsd/cfdi33_all.xsd") + archivos + " 2>&1",
                            salida),
            0)
      << salida;

  // What each document carries of its job.
  struct Contiene {
    // A reference to one of the results above, whose XML file is read again for each text looked
    // for.
    const Sellado& doc;
    const char* texto;
  } contenidos[] = {
      {facturaPesos, "Moneda=\"MXN\""},
      {facturaPesos, "TasaOCuota=\"0.000000\""},
      {facturaDolares, "Moneda=\"USD\""},
      {facturaDolares, "TipoCambio=\"19.5\""},
      {facturaDolares, "ClaveUnidad=\"XBX\""},
      {facturaDolares, "TasaOCuota=\"0.080000\""},
      {recibo, "MonedaP=\"USD\""},
      {recibo, "TipoCambioP=\"19.5\""},
      {sustituto, "TipoRelacion=\"04\""},
      {sustituto, "7C1F0E2A-9B3D-4E5F-8A6B-1C2D3E4F5A6B"},
      {sustituto, "FechaPago=\"2026-12-01T10:30:00\""},
      {sustituto, "MonedaP=\"USD\""},
      {nota, "TipoDeComprobante=\"E\""},
      {nota, "TipoRelacion=\"01\""},
  };
  for (const Contiene& c : contenidos)
    EXPECT_TRUE(LeerBytes(c.doc.xml).contains(c.texto)) << c.doc.xml.toStdString() << ": " << c.texto;

  // The substitute has its own file; the cancelled receipt's stays as it was.
  EXPECT_NE(sustituto.xml, recibo.xml);
  EXPECT_EQ(LeerBytes(recibo.xml), reciboOriginal);

  // After the stamp the file's closing CR LF goes, and not a byte of the document.
  const QByteArray sellado = LeerBytes(facturaDolares.xml);
  // Asserted first, so that the two bytes dropped by chopped(2) are known to be the closing CR LF
  // and not part of the tag.
  ASSERT_TRUE(sellado.endsWith("</cfdi:Comprobante>\r\n"));
  ASSERT_TRUE(QuitarFinDeArchivo(facturaDolares.xml));
  EXPECT_EQ(LeerBytes(facturaDolares.xml), sellado.chopped(2));
  // The file now ends in the closing tag, with neither CR LF nor zero bytes, so repeating the call
  // must change nothing.
  ASSERT_TRUE(QuitarFinDeArchivo(facturaDolares.xml));
  EXPECT_EQ(LeerBytes(facturaDolares.xml), sellado.chopped(2)) << "a second cut takes nothing";
}

} // namespace
