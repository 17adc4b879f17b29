// Issuing credit notes end to end: the real library (fixed clock) against the fake providers on
// loopback, a real database; the tax authority's schema, transform and openssl as oracles; crashes
// are real kills of a forked child at each step of the road.
#include "collections/TimbradoDeNotaDeCredito.h"

#include "FakePac.h"
#include "NotaDePrueba.h"
#include "SelvarPrueba.h"
#include "collections/CancelacionDeNotaDeCredito.h"
#include "records/ArchivosGuardados.h"
#include "collections/EnvioDeNotaDeCredito.h"
#include "collections/gui/ImprimirNotaDeCredito.h"
#include "collections/gui/frmNotasDeCreditos.h"
#include "collections/gui/frmVerNotaDeCredito.h"
#include "support/Pantalla.h"
#include "core/gui/Grilla.h"
#include "collections/ImpresionNotaDeCredito.h"
#include "reports/gui/rptNC.h"
#include "core/Ajustes.h"
#include "support/ServidorSmtpPrueba.h"
#include "support/Ventanas.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"
#include "sales/ReglasCFDI.h"
#include "sales/TimbradoDeVenta.h"

#include <QTest>
#include <QJsonArray>
#include <QPointer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <csignal>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

using quenta::prueba::FakePac;

namespace {

// Encodes a path as the file system names it, so it can go into a shell command. It adds no
// quotes; a caller whose path may hold spaces puts them around the result itself.
std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }
// Joins a relative path to the test data folder. The macro and "/" are joined as adjacent
// literals, so QUENTA_TEST_DATA must be a string literal, and `relativo` is given without a
// leading slash.
std::string Sat(const char* relativo) { return std::string(QUENTA_TEST_DATA "/") + relativo; }

// Returns the first attribute of that name in document order, whatever element it belongs to, or
// an empty string when there is none. The space before the name keeps "Total" from matching inside
// "SubTotal" and "Sello" from matching "SelloCFD". XML entities come back as written, not decoded.
QString Atributo(const QString& xml, const char* nombre) {
  const QRegularExpression re(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(nombre)));
  return re.match(xml).captured(1);
}

// The world of every test here: a fake provider on loopback, the settings that lead the real
// library to it, and one invoice to credit. A test issues through Emitir() and then judges the
// row, the file, the invoice's totals and the number of requests the provider counted.
class NotasConPAC : public MundoDeNotas {
protected:
  // The order matters: the base prepares the data folder first, the provider must be listening
  // before its address can be written to the settings, and the invoice comes last. A failed ASSERT
  // here skips the test body, but TearDown still runs.
  void SetUp() override {
    MundoDeNotas::SetUp();
    AsegurarAplicacion();  // the printed note measures its texts with the application's fonts
    RegistrarTimbradoDeNotasDeCredito();
    FakePac::Opciones o;
    // The same account must appear here with a colon and in ajustes_.credenciales with a bar; if
    // the two differ, the provider does not know the caller and no test can stamp.
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;  // the stamps and seals are checked here with the authority's tools
    ecodex_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    ASSERT_TRUE(ecodex_->Activo());
    ajustes_.ecodex = ecodex_->Url();
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234"};
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    // The handle is kept so that TearDown can close it. When the library cannot be opened,
    // dlerror() gives the loader's own reason in the failure text.
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    // The ceiling of every note against this invoice is counted from its 1,160.00. The numbers in
    // the tests follow from it, such as 1,160 - 100 - 60 = 1,000 left after two notes.
    factura_ = Factura(41, "1160");
  }
  // Undoes what is global to the process (step observer, library path, environment variable), so
  // the next test does not inherit it, and ends with the base, which was set up first. The handle
  // is checked for null because SetUp may have stopped before opening it.
  void TearDown() override {
    EstablecerObservadorDePasos({});
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    ecodex_.reset();
    qunsetenv("SELVAR_AJUSTES");
    MundoDeNotas::TearDown();
  }

  // Issues a note against the fixture's invoice. `total` includes the tax: "100" at the default 16
  // % is split into 86.21 and 13.79, since 100 / 1.16 = 86.2069. Refusals come back in
  // `resultado`, with their reason in the recorded dialogs.
  EmisionNotaDeCredito Emitir(const char* total, const char* tasa = "16") {
    return TimbrarNotaDeCredito(Entrada(factura_, total, tasa));
  }

  // The note is the stamped credit note NC<folio>: its stored results agree with its file, the
  // stamp and the seal verify with the authority's tools, it is related to the invoice and obeys
  // the arithmetic rules.
  // `recortado`: the file lost its closing CR LF (it keeps it when the program ended right after
  // storing the note).
  void EsNotaTimbrada(qint32 id, int folio, const char* subTotal, const char* iva, const char* total,
                      bool recortado = true) {
    EXPECT_EQ(Nota(id, QStringLiteral("Status")), QStringLiteral("ACTIVO"));
    EXPECT_EQ(Nota(id, QStringLiteral("Serie")), QStringLiteral("NC"));
    EXPECT_EQ(Nota(id, QStringLiteral("Folio")), QString::number(folio));
    const QByteArray enCarpeta = Leer(XmlNota(folio));
    const QByteArray xml = recortado ? enCarpeta : enCarpeta.chopped(2);
    // The comparisons below need the exact document without its line end, so this one is fatal. In
    // a helper a fatal failure returns only from the helper: the calling test goes on with its
    // next line.
    ASSERT_TRUE(xml.endsWith("</cfdi:Comprobante>")) << enCarpeta.right(40).toStdString();
    Conexion c(*GestorBD);
    const QByteArray blob =
        GestorBD->LeerBlob(QStringLiteral("Notas_de_Creditos"), QStringLiteral("Archivo_XML"), id).value_or(QByteArray());
    // The stored copy keeps CR LF and two zero bytes after the document, even when the file in the
    // folder was trimmed. The length 4 must be given, because without it the literal would end at
    // its first zero byte.
    EXPECT_EQ(blob, xml + QByteArray("\r\n\0\0", 4));
    // "BM" is how a BMP file begins. A missing picture becomes an empty array and fails here as a
    // plain mismatch instead of reading an empty optional.
    EXPECT_TRUE(GestorBD->LeerBlob(QStringLiteral("Notas_de_Creditos"), QStringLiteral("ArchivoQrCode"), id)
                    .value_or(QByteArray())
                    .startsWith("BM"));
    // The row is compared with what is read back from the document itself, not with values the
    // test expects beforehand, as the UUID, seals and certificate number come from the stamping.
    const DatosTimbre d = LeerTimbre(xml);
    ASSERT_TRUE(d.presente);
    EXPECT_EQ(Nota(id, QStringLiteral("UUID")), d.uuid);
    EXPECT_EQ(Nota(id, QStringLiteral("Fecha_Timbrado")), d.fecha);
    EXPECT_EQ(Nota(id, QStringLiteral("NumCertificadoSAT")), d.noCertificadoSAT);
    EXPECT_EQ(Nota(id, QStringLiteral("Sello_Pac")), d.selloSAT);
    EXPECT_EQ(Nota(id, QStringLiteral("Sello_Emisor")), d.selloComprobante);
    std::string detalle, cadenaTimbre;
    // Besides verifying the stamp, this hands back the stamp's original string as computed by the
    // check, which is then compared with the one the program stored.
    EXPECT_TRUE(quenta::prueba::TimbreVerifica(xml.toStdString(), Local(Datos()), detalle, &cadenaTimbre)) << detalle;
    EXPECT_EQ(Nota(id, QStringLiteral("Cadena_Pac")).toStdString(), cadenaTimbre);

    // Schema, original string and seal by the authority's tools.
    std::string salida;
    // Validates the file as it lies in the documents folder, not the copy in memory. The exit code
    // 0 means valid; 2>&1 puts the validator's complaints into `salida`, so a failure shows them.
    EXPECT_EQ(quenta::prueba::Ejecutar("xmllint --noout --schema " + Sat("sat/xsd/cfdi33_all.xsd") + " '" +
                                           Local(XmlNota(folio)) + "' 2>&1",
                                       &salida),
              0)
        << salida;
    std::string cadena;
    // Errors are thrown away here rather than merged, because the output is used byte for byte: it
    // is compared with the stored string and is the text the seal is verified against.
    quenta::prueba::Ejecutar("xsltproc " + Sat("sat/xslt/cadenaoriginal_3_3.xslt") + " '" + Local(XmlNota(folio)) +
                                 "' 2>/dev/null",
                             &cadena);
    EXPECT_TRUE(cadena.starts_with("||3.3|NC|" + std::to_string(folio) + "|"));
    EXPECT_EQ(Nota(id, QStringLiteral("Cadena_Emisor")).toStdString(), cadena);
    const QString texto = QString::fromUtf8(xml);
    const QString d_ = Datos();
    QFile(d_ + QStringLiteral("/cert.der")).remove();
    {
      // The three files are written inside a block so that their destructors close and flush them
      // before openssl reads them. Names are fixed and opening with WriteOnly truncates, so a
      // second note checked in the same test replaces the files of the first.
      QFile f(d_ + QStringLiteral("/cert.der"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray::fromBase64(Atributo(texto, "Certificado").toLatin1()));
      QFile s(d_ + QStringLiteral("/sello.bin"));
      ASSERT_TRUE(s.open(QIODevice::WriteOnly));
      s.write(QByteArray::fromBase64(Atributo(texto, "Sello").toLatin1()));
      QFile k(d_ + QStringLiteral("/cadena.txt"));
      ASSERT_TRUE(k.open(QIODevice::WriteOnly));
      k.write(QByteArray::fromStdString(cadena));
    }
    const std::string dd = Local(d_) + "/";
    // Takes the public key out of the certificate embedded in the document and verifies the seal
    // over the original string with it. Joined by &&, a bad certificate or a bad signature gives a
    // non-zero code either way.
    EXPECT_EQ(quenta::prueba::Ejecutar("(openssl x509 -inform DER -in " + dd + "cert.der -noout -pubkey > " + dd +
                                           "pub.pem && openssl dgst -sha256 -verify " + dd + "pub.pem -signature " + dd +
                                           "sello.bin " + dd + "cadena.txt) 2>&1",
                                       &salida),
              0)
        << salida;

    // A credit note related to its invoice by the chosen relation type.
    EXPECT_EQ(Atributo(texto, "TipoDeComprobante"), QStringLiteral("E"));
    EXPECT_EQ(Atributo(texto, "TipoRelacion"), QStringLiteral("01"));
    EXPECT_EQ(Atributo(texto, "UUID").isEmpty(), false);
    // The invoice is looked up through the note's own Id_Venta and not through factura_, so the
    // check also holds for notes issued against other invoices, such as the ones in dollars.
    EXPECT_TRUE(texto.contains(QStringLiteral("<cfdi:CfdiRelacionado UUID=\"") + Venta(Nota(id, QStringLiteral("Id_Venta")).toInt(), QStringLiteral("UUID")) +
                               u'"'));
    // The stored amounts are the document's, and they obey the arithmetic rules.
    const Moneda sub = *Moneda::DesdeTexto(QString::fromLatin1(subTotal)), imp = *Moneda::DesdeTexto(QString::fromLatin1(iva)),
                 tot = *Moneda::DesdeTexto(QString::fromLatin1(total));
    // The columns hold whole ten-thousandths, so "86.21" is expected as 862100. The document's
    // attributes are compared below as amounts instead, so that "60" and "60.00" count as equal.
    EXPECT_EQ(Nota(id, QStringLiteral("SubTotal")), QString::number(sub.Diezmilesimos()));
    EXPECT_EQ(Nota(id, QStringLiteral("IVA")), QString::number(imp.Diezmilesimos()));
    EXPECT_EQ(Nota(id, QStringLiteral("Total")), QString::number(tot.Diezmilesimos()));
    EXPECT_EQ(*Moneda::DesdeTexto(Atributo(texto, "SubTotal")), sub);
    EXPECT_EQ(*Moneda::DesdeTexto(Atributo(texto, "Total")), tot);
    EXPECT_EQ(*Moneda::DesdeTexto(Atributo(texto, "TotalImpuestosTrasladados")), imp);
    // Turns the stored rate into a fraction: 160000 / 1000000 = 0.16 for 16 %.
    const double tasa = Nota(id, QStringLiteral("Alicuota")).toDouble() / 1000000.0;
    // The note is judged as a single line that carries the whole subtotal, with no discount. For a
    // note of 100.00: 86.21 x 0.16 = 13.7936, rounded to 13.79, and 86.21 + 13.79 = 100.00. An
    // empty list means no rule was broken.
    EXPECT_EQ(FallasCFDI33({{QStringLiteral("1"), sub, sub, Moneda(), imp, tasa}}, {sub, Moneda(), imp, tot}),
              QStringList());
  }

  // Counts the notes still waiting for the provider, straight from the database file. The count
  // comes back as text, so it is compared with strings such as "0".
  QString Pendientes() {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Status = 'PENDIENTE'"));
  }

  // The fake provider of the running test. Its Cuenta() is how the tests prove that a refusal
  // happened before anything was sent, or that nothing was stamped twice.
  std::unique_ptr<FakePac> ecodex_;
  // Kept as a member because a test may add a second provider and write the settings file again
  // without losing the first one's address and account.
  quenta::prueba::AjustesPrueba ajustes_;
  void* biblioteca_ = nullptr;
  // The invoice's row Id, used to query Ventas; it is not its folio, which is 41.
  qint32 factura_ = 0;
};

// Follows two successful notes and then two refusals on the same invoice, so every later number
// depends on the earlier ones: folios 42 and 43, credited 100.00 and then 160.00.
TEST_F(NotasConPAC, EmiteTimbraYGuardaTodoEnUnPaso) {
  const EmisionNotaDeCredito r = Emitir("100");
  ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Mostrados().empty()) << "no message announces the success";
  EsNotaTimbrada(r.idNota, 42, "86.21", "13.79", "100");
  EXPECT_EQ(Nota(r.idNota, QStringLiteral("Notas")), QStringLiteral("DESCUENTO"));
  EXPECT_EQ(Nota(r.idNota, QStringLiteral("Uso_Del_CFDI")), QStringLiteral("G02"));
  EXPECT_EQ(Nota(r.idNota, QStringLiteral("Fecha")), QStringLiteral("2026-12-10 00:00:00"));
  EXPECT_EQ(Contador(), QStringLiteral("42"));
  // Total_NC takes the note at once (100.00 is 1000000 ten-thousandths), while Saldo stays at the
  // full 1,160.00: the credited amount is kept apart and subtracted when the room for a new note
  // is worked out.
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1000000"));
  EXPECT_EQ(Venta(factura_, QStringLiteral("Saldo")), QStringLiteral("11600000"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/nota_credito_temp.ini")));
  EXPECT_TRUE(Leer(XmlNota(42)).contains("Moneda=\"MXN\""));

  // A second note at 0 %: base = total; Total_NC is the sum of the active notes.
  const EmisionNotaDeCredito r2 = Emitir("60", "0");
  ASSERT_EQ(r2.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsNotaTimbrada(r2.idNota, 43, "60", "0", "60");
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1600000"));

  // The ceiling is the balance less both notes: 1000.00 passes, a cent more does not.
  dialogos->Limpiar();
  // 1,160.00 - 100.00 - 60.00 leaves 1,000.00, the figure the message must name. One cent more is
  // refused, and no row is left behind.
  EXPECT_EQ(Emitir("1000.01").resultado, ResultadoTimbrado::NoTimbrada);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El importe de la nota de crédito no puede superar los $1,000.00")});
  EXPECT_EQ(CuantasNotas(), QStringLiteral("2"));
  // A total of 0 is refused.
  EXPECT_EQ(Emitir("0").resultado, ResultadoTimbrado::NoTimbrada);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("El total de la nota de crédito debe ser mayor que cero."));
  // Two requests for the two good notes: the excess and the zero total were turned away before the
  // provider was asked.
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 2);
}

// The note takes the invoice's currency and exchange rate. Total 58 at 16 % gives 50 and 8 in
// dollars; the amounts are not converted to pesos.
TEST_F(NotasConPAC, NotaDeFacturaEnDolaresVaEnDolares) {
  const qint32 dolares = Factura(50, "500", "DOLAR", "19.5");
  const EmisionNotaDeCredito r = TimbrarNotaDeCredito(Entrada(dolares, "58", "16"));
  ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsNotaTimbrada(r.idNota, 42, "50", "8", "58");
  const QByteArray xml = Leer(XmlNota(42));
  EXPECT_TRUE(xml.contains("Moneda=\"USD\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("TipoCambio=\"19.5\""));

  // A currency the document cannot carry, or a dollar invoice without a rate: refused, nothing left.
  const qint32 euros = Factura(51, "500", "EUR", "21");
  const qint32 sinCambio = Factura(52, "500", "DOLAR", "0");
  dialogos->Limpiar();
  EXPECT_EQ(TimbrarNotaDeCredito(Entrada(euros, "10")).resultado, ResultadoTimbrado::NoTimbrada);
  EXPECT_EQ(TimbrarNotaDeCredito(Entrada(sinCambio, "10")).resultado, ResultadoTimbrado::NoTimbrada);
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("La moneda de la factura (EUR) no se puede expresar en la nota de crédito."),
                         QStringLiteral("La factura está en dólares y no tiene un tipo de cambio válido; no se puede "
                                        "emitir la nota de crédito en su moneda.")}));
  // Only the first note exists, and the provider had one request: both refusals came before a row
  // was kept or anything was sent.
  EXPECT_EQ(CuantasNotas(), QStringLiteral("1"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
}

// Two clear failures at different stages, sealing and stamping. Each must leave no row, no file
// and the folio free, which the last attempt proves by getting 42.
TEST_F(NotasConPAC, FallasClarasNoDejanNadaYDevuelvenElFolio) {
  // The seal refused (wrong key password).
  {
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    // A wrong password for the signing key makes the sealing fail before any provider is called,
    // hence zero requests below and a counter still at 41.
    ASSERT_TRUE(f.setClave(QStringLiteral("otra")));
    ASSERT_TRUE(f.Grabar());
  }
  EXPECT_EQ(Emitir("100").resultado, ResultadoTimbrado::NoTimbrada);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("Hubo un error AL SELLAR \r\n\r\n")))
      << dialogos->Mostrados()[0].texto.toStdString();
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_EQ(CuantasNotas(), QStringLiteral("0"));
  EXPECT_EQ(Contador(), QStringLiteral("41"));
  EXPECT_FALSE(QFile::exists(XmlNota(42)));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  // Puts the right key password back; without it the rest of the test would fail again at the seal
  // and never reach the providers.
  ASSERT_TRUE(GuardarClaveDePrueba());

  // The stamp refused by both providers: the same, and the sealed file goes.
  FakePac::Opciones o;
  o.credenciales = {"EKU9003173C9:Tabla1234"};
  FakePac respaldo(FakePac::Proveedor::ComercioDigital, o);
  ASSERT_TRUE(respaldo.Activo());
  ajustes_.comercioDigital = respaldo.Url();
  ajustes_.caBundle = respaldo.CaBundle();
  quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  // The final 1 limits the programmed answer to one request, so the last Emitir() of the test
  // meets a provider that stamps again. Both providers have to refuse clearly: with one answer
  // unknown the note would stay pending instead of being removed.
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", 1);
  respaldo.Programar("timbrar", R"({"tipo": "error", "codigo": "301", "errmsg": "Estructura invalida"})", 1);
  dialogos->Limpiar();
  EXPECT_EQ(Emitir("100").resultado, ResultadoTimbrado::NoTimbrada);
  ASSERT_FALSE(dialogos->Mostrados().empty());
  EXPECT_TRUE(dialogos->Mostrados().back().texto.startsWith(QStringLiteral("Hubo un error al TIMBRAR\r\n\r\n")))
      << dialogos->Mostrados().back().texto.toStdString();
  EXPECT_TRUE(dialogos->Mostrados().back().texto.contains(QStringLiteral("Sello mal formado")));
  EXPECT_EQ(CuantasNotas(), QStringLiteral("0"));
  EXPECT_FALSE(QFile::exists(XmlNota(42)));
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("0"));

  // The next attempt takes the same folio.
  const EmisionNotaDeCredito r = Emitir("100");
  ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsNotaTimbrada(r.idNota, 42, "86.21", "13.79", "100");
}

// One invoice goes through a lost answer that can be recovered, then one that cannot, then the
// retry that settles it. The notes end as 42 (100.00), 43 (200.00) and 44 (10.00).
TEST_F(NotasConPAC, TimbradaSinRespuestaSeRecuperaSinSegundoTimbre) {
  // Stamped, then the connection dropped: the provider's copy is downloaded by transaction.
  ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})");
  const EmisionNotaDeCredito r = Emitir("100");
  ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 1);
  EsNotaTimbrada(r.idNota, 42, "86.21", "13.79", "100");
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1000000"));

  // No answer at all: the note stays pending with its folio and amount reserved.
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})");
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  dialogos->Limpiar();
  const EmisionNotaDeCredito p = Emitir("200");
  EXPECT_EQ(p.resultado, ResultadoTimbrado::Pendiente);
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Exclamacion);
  EXPECT_EQ(Pendientes(), QStringLiteral("1"));
  EXPECT_TRUE(QFile::exists(XmlNota(43)));
  // The pending note is not in Total_NC, which counts active notes only, yet it does reduce the
  // room for new ones: 1,160 - 100 - 200 = 860.
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1000000"));
  // Its amount counts against the balance; a new call for the invoice (still no answer) issues
  // nothing while it is pending, and says so.
  EXPECT_EQ(NotasDeCredito::SaldoParaNotas(factura_), Moneda::DesdeEntero(860));
  dialogos->Limpiar();
  // 860.01 is also one cent over the room left, but the message speaks of the pending note: that
  // reason is the one given. Nothing is created, so idNota is 0 and the count stays at two.
  const EmisionNotaDeCredito otraVez = Emitir("860.01");
  EXPECT_EQ(otraVez.resultado, ResultadoTimbrado::NoTimbrada);
  EXPECT_EQ(otraVez.idNota, 0);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se generó la nota de crédito por $860.01 porque la nota de crédito NC00000043 "
                                       "de esta factura sigue sin confirmar con el PAC; use Timbrar para verificarla.")});
  EXPECT_EQ(CuantasNotas(), QStringLiteral("2"));

  // The next start: the provider has no copy and the backup's answer is unknown, so it stays
  // pending; its Timbrar sends it again and finishes it, nothing more.
  ecodex_->Reiniciar();
  EXPECT_EQ(RecuperarTimbradosPendientes(false), 1);
  EXPECT_EQ(Pendientes(), QStringLiteral("1"));
  // The retry finishes the same row, with its folio 43 and amount, so the number of notes does not
  // change.
  ASSERT_EQ(ReintentarNotaDeCredito(p.idNota), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(CuantasNotas(), QStringLiteral("2"));
  const EmisionNotaDeCredito otra = Emitir("10");
  ASSERT_EQ(otra.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsNotaTimbrada(p.idNota, 43, "172.41", "27.59", "200");
  EsNotaTimbrada(otra.idNota, 44, "8.62", "1.38", "10");
  // 100 + 200 + 10 = 310.00: the retried note enters the credited total once it is active.
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("3100000"));
  EXPECT_EQ(Contador(), QStringLiteral("44"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

// Either note fits alone, but both together (1,400.00) exceed 1,160.00. Checking the balance and
// reserving the amount must therefore be one step across processes, or both would pass.
TEST_F(NotasConPAC, DosNotasALaVezNoPasanElSaldo) {
  // Two processes issue 700.00 each against a balance of 1,160.00: one note only.
  pid_t hijos[2];
  for (pid_t& h : hijos) {
    // The child leaves through _exit with a code that says whether it stamped. It must not return
    // into the test framework, or the rest of the test and its teardown would run twice.
    h = ::fork();
    ASSERT_GE(h, 0);
    if (h == 0) {
      // Each process has its own connection, as two programs would.
      (void)GestorBD.release();
      // The inherited connection was released, not destroyed, because a SQLite connection must not
      // be used, or even closed, in a forked child. The new one gives the child its own locks.
      GestorBD = std::make_unique<ManejadorBD>(RutaBD);
      const EmisionNotaDeCredito r = Emitir("700");
      ::_exit(r.resultado == ResultadoTimbrado::Timbrada ? 0 : 1);
    }
  }
  int timbradas = 0;
  for (pid_t h : hijos) {
    int estado = 0;
    ASSERT_EQ(::waitpid(h, &estado, 0), h);
    // A child that ended by a signal has no exit code to read, so a crash fails the test here
    // instead of being counted as a refused note.
    ASSERT_TRUE(WIFEXITED(estado)) << estado;
    if (WEXITSTATUS(estado) == 0) ++timbradas;
  }
  EXPECT_EQ(timbradas, 1);
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Status = 'ACTIVO'")),
            QStringLiteral("1"));
  EXPECT_EQ(CuantasNotas(), QStringLiteral("1"));
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("7000000"));
  // One request in total from both children: the loser was stopped by the balance before it asked
  // for a stamp.
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
}

// Takes note `b` through every answer to a cancellation, in order: declined question, refusal, no
// answer, success, and a second try on a cancelled note. Note `a` stays active throughout, so that
// the recomputed total has something to count.
TEST_F(NotasConPAC, CancelacionDeExtremoAExtremo) {
  const EmisionNotaDeCredito a = Emitir("300");
  const EmisionNotaDeCredito b = Emitir("100");
  ASSERT_EQ(a.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(b.resultado, ResultadoTimbrado::Timbrada);
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("4000000"));
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET Notas = 'T' WHERE Id = %1").arg(b.idNota));
  // An earlier error left Total_NC wrong: the cancellation recomputes it from the active notes.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Total_NC = 9990000 WHERE Id = %1").arg(factura_));
  const QString cancela = CarpetaTemporal + QStringLiteral("/cancela_NC.ini");

  // No to the question: nothing happens, no job written.
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::No);
  EXPECT_FALSE(CancelarNotaDeCredito(b.idNota));
  EXPECT_EQ(dialogos->Mostrados().front().titulo, QStringLiteral("Cancelar Nota de Crédito"));
  EXPECT_EQ(dialogos->Mostrados().front().texto, QStringLiteral("¿Confirma cancelar la nota de crédito actual?"));
  EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 0);

  // Refused by the provider, even with the words an older rule looked for: nothing changes.
  ecodex_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "No Cancelado PAC Respaldo"})", 1);
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  // Counts the calls to the callback that makes the PDF again. It must stay at 0 through all
  // failed attempts and reach 1 only with the cancellation.
  int pdfs = 0;
  EXPECT_FALSE(CancelarNotaDeCredito(b.idNota, [&](qint32) { ++pdfs; }));
  const auto& m = dialogos->Mostrados().back();
  EXPECT_EQ(m.titulo, QStringLiteral("Error al tratar de Cancelar CFDI"));
  EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Hubo un error "))) << m.texto.toStdString();
  EXPECT_TRUE(m.texto.endsWith(QStringLiteral("\r\nNO Se CANCELÓ el CFDI")));
  EXPECT_EQ(Nota(b.idNota, QStringLiteral("Status")), QStringLiteral("ACTIVO"));
  EXPECT_EQ(Nota(b.idNota, QStringLiteral("Notas")), QStringLiteral("T"));
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("9990000"));
  EXPECT_FALSE(QFile::exists(cancela));
  EXPECT_EQ(pdfs, 0);

  // Sent and left without an answer, the cancellation or the other one that follows a refusal:
  // the box says it may have been made and how to confirm it, and nothing changes.
  const std::pair<const char*, const char*> sinRespuesta[] = {
      {R"({"tipo": "nada"})", nullptr}, {R"({"tipo": "estatus", "texto": "No Cancelado"})", R"({"tipo": "nada"})"}};
  // In the first case the first request gets no answer; in the second it is refused and the
  // request that follows gets none. Both leave the provider's state unknown, so the text must
  // differ from a plain refusal and the row must not change.
  for (const auto& [multiple, otros] : sinRespuesta) {
    SCOPED_TRACE(otros ? "CancelaOtros sin respuesta" : "CancelaMultiple sin respuesta");
    ecodex_->Programar("CancelaMultiple", multiple, 1);
    if (otros) ecodex_->Programar("CancelaOtros", otros, 1);
    dialogos->Limpiar();
    dialogos->Responder(Mensajes::Respuesta::Si);
    EXPECT_FALSE(CancelarNotaDeCredito(b.idNota, [&](qint32) { ++pdfs; }));
    const QString texto = dialogos->Mostrados().back().texto;
    EXPECT_TRUE(texto.contains(QStringLiteral("; no se sabe si cancelo el CFDI"))) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral(
        "\r\nNO SE CONFIRMÓ la cancelación del CFDI: el PAC pudo haberla hecho. Vuelva a cancelarlo para "
        "confirmarla; si ya estaba cancelado, el PAC lo confirma y se registra.")))
        << texto.toStdString();
    EXPECT_EQ(Nota(b.idNota, QStringLiteral("Status")), QStringLiteral("ACTIVO"));
    EXPECT_EQ(Nota(b.idNota, QStringLiteral("Notas")), QStringLiteral("T"));
    EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("9990000"));
    EXPECT_EQ(pdfs, 0);
  }

  // Cancelled: status, trail and the recomputed Total_NC; the PDF made again; the job gone.
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  // The callback adds one only when it is given this note's Id, so a PDF made for another note
  // would leave the count at 0.
  EXPECT_TRUE(CancelarNotaDeCredito(b.idNota, [&](qint32 id) { pdfs += id == b.idNota; }));
  EXPECT_EQ(Nota(b.idNota, QStringLiteral("Status")), QStringLiteral("CANCELADO"));
  // The trail is appended to the text already there (the 'T' set above), and its date and time
  // come from the fixed clock.
  EXPECT_EQ(Nota(b.idNota, QStringLiteral("Notas")), QStringLiteral("T - CANCELADO EL 10/12/2026 A LAS 12:00:00"));
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("3000000"));
  EXPECT_EQ(pdfs, 1);
  EXPECT_FALSE(QFile::exists(cancela));
  EXPECT_EQ(dialogos->Mostrados().size(), 1u) << "no message confirms the cancellation";
  // The job file named the note's UUID: the provider cancelled exactly it.
  EXPECT_NE(ecodex_->Cuerpo(-1).find(Nota(b.idNota, QStringLiteral("UUID")).toStdString()), std::string::npos);

  // Only an active note can be cancelled.
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  EXPECT_FALSE(CancelarNotaDeCredito(b.idNota));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Solo se puede cancelar una nota de crédito activa.")});
  // One refusal, two attempts without an answer and one success make four. The declined question
  // and the note that was no longer active sent nothing.
  EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 4);
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("3000000"));
  // Its amount is free again for a new note; the invoice's Total_NC then counts the active
  // notes only: 300.00 + 860.00.
  EXPECT_EQ(Emitir("860").resultado, ResultadoTimbrado::Timbrada);
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("11600000"));
}

// Reads a PDF's text keeping its layout. The tool's errors are dropped, so an unreadable file
// gives an empty string and the caller's search for a text fails.
QString TextoDelPdf(const QString& pdf) {
  std::string salida;
  quenta::prueba::Ejecutar("pdftotext -layout '" + Local(pdf) + "' - 2>/dev/null", &salida);
  return QString::fromStdString(salida);
}

// Fits the report to the callback that the mailing and copying functions take: from a note's Id to
// the path of its PDF. The last argument true keeps it from announcing the file that was made;
// other problems are still told.
QString EscritorPdf(qint32 id) { return ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(id, true, true).ruta; }

// The view's cancellation asks the provider only for a note still active once the question is
// answered: one another computer cancelled while the question was open is refused with its one
// reason, nothing sent; with nothing changed the same press cancels.
TEST_F(NotasConPAC, LaCancelacionRevisaLaNotaTrasLaPregunta) {
  AsegurarAplicacion();
  const EmisionNotaDeCredito a = Emitir("300");
  const EmisionNotaDeCredito b = Emitir("100");
  ASSERT_EQ(a.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(b.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  const QString pregunta = QStringLiteral("¿Confirma cancelar la nota de crédito actual?");
  struct Caso {
    const char* nombre;
    qint32 nota;
    bool ajena;  // cancelled on another computer while the question is open
    QStringList avisos;
    const char* status, *notas, *totalNC;
    int cancelaciones;
  };
  // The cases depend on their order: after the first, only the note of 100.00 is active, and the
  // second then brings the total to 0. In the first, 'OTRA' must survive, which shows that the
  // view did not add its own trail.
  const Caso casos[] = {
      // The other computer leaves the invoice's credited total at the active note's 100.00.
      {"cancelada en otra computadora", a.idNota, true,
       {pregunta, QStringLiteral("Solo se puede cancelar una nota de crédito activa.")}, "CANCELADO", "OTRA", "1000000", 0},
      {"sin cambios", b.idNota, false, {pregunta}, "CANCELADO", "T - CANCELADO EL 10/12/2026 A LAS 12:00:00", "0", 1},
  };
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET Notas = 'T'"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    frmVerNotaDeCredito vista;
    vista.setId_NotaCredito(c.nota);
    vista.show();
    QApplication::processEvents();
    // Runs while the question is on screen and before it is answered, which is the moment the
    // other computer's change has to fall in. It captures the loop's variables by reference, so it
    // is cleared right after the click.
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.texto != pregunta) return;
      if (c.ajena)
        SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET Status = 'CANCELADO', Notas = 'OTRA' WHERE Id = %1;"
                                          "UPDATE Ventas SET Total_NC = 1000000 WHERE Id = %2;")
                               .arg(c.nota)
                               .arg(factura_));
      dialogos->Responder(Mensajes::Respuesta::Si);
    };
    // The provider's count adds up over the whole test, so each case is judged by the difference.
    const int antes = ecodex_->Cuenta("CancelaMultiple");
    dialogos->Limpiar();
    Control<QPushButton>(vista, QStringLiteral("cmdCancelarComprobante"))->click();
    dialogos->alMostrar = {};
    EXPECT_EQ(dialogos->Textos().join(u'\n').toStdString(), c.avisos.join(u'\n').toStdString());
    EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple") - antes, c.cancelaciones);
    EXPECT_EQ(Nota(c.nota, QStringLiteral("Status")) + u'|' + Nota(c.nota, QStringLiteral("Notas")) + u'|' +
                  Venta(factura_, QStringLiteral("Total_NC")),
              QString::fromLatin1(c.status) + u'|' + QString::fromLatin1(c.notas) + u'|' + QString::fromLatin1(c.totalNC));
  }
}

// Checks the printed note on two levels: the text extracted from the PDF, and the report's own
// fields where the text cannot tell which caption a value belongs to.
TEST_F(NotasConPAC, LaNotaImpresaLlevaSusDatos) {
  const EmisionNotaDeCredito pesos = Emitir("100");
  ASSERT_EQ(pesos.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  const qint32 facturaDolares = Factura(50, "500", "DOLAR", "19.5");
  // At 8 % a total of 54 gives 50.00 and 4.00, so neither amount could come from the usual 16 %.
  const EmisionNotaDeCredito dolares = TimbrarNotaDeCredito(Entrada(facturaDolares, "54", "8"));
  ASSERT_EQ(dolares.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();

  struct Caso {
    qint32 id;
    int folio;
    qint32 factura;
    QStringList contiene;
  } const casos[] = {
      {pesos.idNota, 42, factura_,
       {QStringLiteral("NOTA DE CRÉDITO CFDI"), QStringLiteral("NC - 00000042"),
        QStringLiteral("Moneda: MXN - Peso Mexicano"), QStringLiteral("Tasa IVA 16.000000%"), QStringLiteral("$86.21"),
        QStringLiteral("$13.79"), QStringLiteral("$100.00"), QStringLiteral("CIEN PESOS"), QStringLiteral("M.N."),
        QStringLiteral("Serie y Folio: A - 00000041"), QStringLiteral("Receptor: COMERCIAL DEL NORTE"),
        QStringLiteral("Tipo de Relación: 01 - "), QStringLiteral("Uso CFDI: G02"),
        QStringLiteral("Lugar de Emisión: CP 26015"), QStringLiteral("Saldo: $1,160.00")}},
      {dolares.idNota, 43, facturaDolares,
       {QStringLiteral("Moneda: USD - Dólar americano, Tipo de Cambio: 19.5000"), QStringLiteral("Tasa IVA 8.000000%"),
        QStringLiteral("$50.00"), QStringLiteral("$4.00"), QStringLiteral("$54.00"), QStringLiteral("CINCUENTA Y CUATRO DOLARES"),
        QStringLiteral("U$D"), QStringLiteral("Serie y Folio: A - 00000050")}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.folio);
    dialogos->Limpiar();
    const ImpresionNotaDeCredito::PdfDeNota pdf = ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(c.id, true, false);
    // The folio is padded with zeros to eight digits: 42 gives NOTA_DE_CREDITO_NC00000042.pdf.
    const QString ruta = CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC%1.pdf").arg(c.folio, 8, 10, QChar(u'0'));
    ASSERT_EQ(pdf.ruta, ruta) << pdf.error.toStdString();
    EXPECT_FALSE(pdf.sinQR);
    EXPECT_EQ(dialogos->Textos(), QStringList{ruta + QStringLiteral(" generado")});
    // pdftotext -layout fills the gaps between columns with spaces; simplified() reduces them and
    // the line breaks to single spaces, so phrases are found however they were laid out.
    const QString texto = TextoDelPdf(ruta).simplified();
    for (const QString& t : c.contiene) EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    // Both UUIDs, and each certificate number under its own caption.
    EXPECT_TRUE(texto.contains(Nota(c.id, QStringLiteral("UUID"))));
    EXPECT_TRUE(texto.contains(QStringLiteral("UUID: ") + Venta(c.factura, QStringLiteral("UUID"))));
    const QString sat = Nota(c.id, QStringLiteral("NumCertificadoSAT"));
    // Needed before the search below, because every text contains the empty string and a missing
    // number would pass unnoticed.
    ASSERT_FALSE(sat.isEmpty());
    EXPECT_TRUE(texto.contains(sat));
    EXPECT_TRUE(texto.contains(QStringLiteral("30001000000500003416")));
    {
      // Fills the report without printing it and looks fields up by name. Both certificate numbers
      // are somewhere in the PDF's text, so only this shows that they are not swapped between
      // their captions.
      ImpresionNotaDeCredito::NotaImpresa n;
      ASSERT_TRUE(ImpresionNotaDeCredito::Cargar(c.id, n));
      Reportes::Reporte r = rptNC();
      ImpresionNotaDeCredito::Llenar(r, n);
      EXPECT_EQ(r.Buscar(QStringLiteral("lblTitCertificadoSAT"))->texto, QStringLiteral("Nº Certificado SAT"));
      EXPECT_EQ(r.Buscar(QStringLiteral("lblSerie_del_certificado_CSD"))->texto, sat);
      EXPECT_EQ(r.Buscar(QStringLiteral("lblTitCertificadoEmisor"))->texto, QStringLiteral("Nº Certificado Emisor"));
      EXPECT_EQ(r.Buscar(QStringLiteral("lbl_CSD_Emisor"))->texto, QStringLiteral("30001000000500003416"));
    }
    // The QR picture went through the private folder and is gone.
    EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/qrcode_temporal.bmp")));
    // Makes pictures of the pages for a person to look at; the result is not judged. They stay in
    // the test's folder unless the variable at the end of the test names a place to copy them to.
    quenta::prueba::Ejecutar("pdftoppm -png -r 60 '" + Local(ruta) + "' '" + Local(Datos()) + "/nota" +
                             std::to_string(c.folio) + "'");
  }

  // Active: no watermark; cancelled: on pages 1, 3, 5, 7 and 9.
  Reportes::Documento doc;
  ASSERT_TRUE(ImpresionNotaDeCredito::GenerarNota(pesos.idNota, doc));
  EXPECT_TRUE(doc.marca.imagen.isNull());
  EXPECT_EQ(doc.paginas.size(), 1);
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET Status = 'CANCELADO' WHERE Id = %1").arg(pesos.idNota));
  ASSERT_TRUE(ImpresionNotaDeCredito::GenerarNota(pesos.idNota, doc));
  EXPECT_FALSE(doc.marca.imagen.isNull());
  EXPECT_EQ(doc.marca.paginas, QStringLiteral("1,3,5,7,9"));
  ASSERT_FALSE(ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(pesos.idNota, true, true).ruta.isEmpty());
  quenta::prueba::Ejecutar("pdftoppm -png -r 60 '" + Local(CarpetaComprobantes) + "/NOTA_DE_CREDITO_NC00000042.pdf' '" +
                           Local(Datos()) + "/cancelada'");

  // Without its QR picture: told twice, printed all the same.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET ArchivoQrCode = NULL WHERE Id = %1").arg(dolares.idNota));
  dialogos->Limpiar();
  // A missing picture is reported by sinQR and the two messages, but it does not stop the
  // printing: the path is still returned.
  const auto sinQR = ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(dolares.idNota, true, true);
  EXPECT_TRUE(sinQR.sinQR);
  EXPECT_FALSE(sinQR.ruta.isEmpty());
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("Hubo un error al cargar la imágen QR Code para la representacion impresa de su CFDI"),
                         QStringLiteral("Intente recuperar el QR Code")}));
  if (qEnvironmentVariableIsSet("QUENTA_GUARDAR_PNG"))
    quenta::prueba::Ejecutar("cp " + Local(Datos()) + "/*.png " + qgetenv("QUENTA_GUARDAR_PNG").toStdString());
}

// Adds a local mail server and one note already stamped (folio 42, 100.00) to the world above. The
// server is shared by the tests of the suite, so messages are counted from a mark taken in SetUp.
class EntregaDeNotas : public NotasConPAC {
protected:
  static void SetUpTestSuite() { servidor = std::make_unique<ServidorSmtpPrueba>(QStringLiteral("clave-smtp")); }
  static void TearDownTestSuite() { servidor.reset(); }
  void SetUp() override {
    NotasConPAC::SetUp();
    ASSERT_TRUE(servidor->Activo());
    Ajustes::Leer(QStringLiteral("Correo/Servidor"));
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Servidor"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Correo/Puerto"), servidor->puertoTls);
    ini.setValue(QStringLiteral("Correo/Cuenta"), QStringLiteral("envios@emisor.mx"));
    ini.setValue(QStringLiteral("Correo/Clave"), QStringLiteral("clave-smtp"));
    // The server's own certificate is given as the trusted one, so the encrypted connection is
    // verified as usual without a public authority.
    ini.setValue(QStringLiteral("Correo/CABundle"), servidor->Certificado());
    ini.setValue(QStringLiteral("Correo/SegundosConexion"), 30);
    ini.setValue(QStringLiteral("Correo/SegundosTotal"), 60);
    // Writes the values to disk at once, so that code reading the settings file through another
    // object finds them.
    ini.sync();
    // Messages of earlier tests remain on the shared server; Nuevos() subtracts this mark.
    antes = servidor->Recibidos();
    const EmisionNotaDeCredito r = Emitir("100");
    ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
    nota_ = r.idNota;
    dialogos->Limpiar();
  }
  int Nuevos() const { return servidor->Recibidos() - antes; }
  QString Pdf() const { return CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC00000042.pdf"); }

  static inline std::unique_ptr<ServidorSmtpPrueba> servidor;
  int antes = 0;
  qint32 nota_ = 0;
};

TEST_F(EntregaDeNotas, ElCorreoLlevaElXmlYUnPdfNuevo) {
  const QByteArray xml = Leer(XmlNota(42));
  using EnvioDeNotaDeCredito::Envio;
  // The blank subject is not sent as it is: the default one, with the note's folio and the
  // issuer's name, takes its place, as the header checked below shows.
  EXPECT_EQ(EnvioDeNotaDeCredito::EnviarNotaPorCorreo(nota_, QStringLiteral("compras@cliente.mx"), QStringLiteral(" "),
                                                      &EscritorPdf),
            Envio::Enviado);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Mail enviado")});
  ASSERT_EQ(Nuevos(), 1);
  const int n = servidor->Recibidos();
  const QJsonObject sobre = servidor->Sobre(n);
  EXPECT_EQ(sobre[u"encabezados"].toObject()[u"Subject"].toString(),
            QStringLiteral("NOTA DE CRÉDITO CFDI NC00000042 de ESCUELA KEMPER URGATE"));
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("cuerpo.bin")),
            QStringLiteral("Adjunto archivos PDF y XML correspondiente a la NOTA DE CRÉDITO NC00000042  -  NOTA DE CRÉDITO "
                           "emitida por ESCUELA KEMPER URGATE TEL: 55 1234 5678 ventas@emisor.mx\r\nNO RESPONDER A ESTE "
                           "CORREO. NO SERA LEIDO. Esta cuenta de correo solo se utiliza para la entrega de comprobantes "
                           "digitales de Korvex CFDI.")
                .toUtf8());
  const QJsonArray partes = sobre[u"partes"].toArray();
  // The body and two attachments. The names are checked from part 1 on because part 0 is the body.
  ASSERT_EQ(partes.size(), 3);
  EXPECT_EQ(partes[1][u"nombre"].toString(), QStringLiteral("NOTA_DE_CREDITO_NC00000042.xml"));
  EXPECT_EQ(partes[2][u"nombre"].toString(), QStringLiteral("NOTA_DE_CREDITO_NC00000042.pdf"));
  // The mailed XML must be the folder's file byte for byte, as any change would break its seal.
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("adjunto-1.bin")), xml);
  const QByteArray pdf = servidor->Archivo(n, QStringLiteral("adjunto-2.bin"));
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_EQ(pdf, Leer(Pdf()));
  EXPECT_EQ(Leer(XmlNota(42)), xml);

  // A PDF that cannot be written: told, nothing mailed, the XML as it was.
  QFile::remove(Pdf());
  // A folder in the place of the PDF makes the writing fail whatever the user's permissions are.
  // It is removed afterwards so that the next attempts can write the PDF again.
  ASSERT_TRUE(QDir().mkpath(Pdf()));
  dialogos->Limpiar();
  EXPECT_EQ(EnvioDeNotaDeCredito::EnviarNotaPorCorreo(nota_, QStringLiteral("compras@cliente.mx"), {}, &EscritorPdf),
            Envio::Detenido);
  EXPECT_EQ(Nuevos(), 1);
  ASSERT_FALSE(dialogos->Mostrados().empty());
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Critico);
  EXPECT_EQ(Leer(XmlNota(42)), xml);
  ASSERT_TRUE(QDir(Pdf()).removeRecursively());

  // No recipient; a server that refuses: told, reported as not sent.
  dialogos->Limpiar();
  EXPECT_EQ(EnvioDeNotaDeCredito::EnviarNotaPorCorreo(nota_, QStringLiteral("  "), {}, &EscritorPdf),
            Envio::SinDestinatario);
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("El cliente no tiene mail registrado"));
  {
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Puerto"), servidor->puertoRechazo);
  }
  // The port set just above belongs to a server that refuses, so the PDF is made and only the
  // delivery fails: the result is NoEnviado, not Detenido.
  EXPECT_EQ(EnvioDeNotaDeCredito::EnviarNotaPorCorreo(nota_, QStringLiteral("compras@cliente.mx"), {}, &EscritorPdf),
            Envio::NoEnviado);
  EXPECT_NE(dialogos->Textos().back(), QStringLiteral("Mail enviado"));
  EXPECT_EQ(Nuevos(), 1);
}

// The two files are treated differently on purpose of the test's data: both exist at the
// destination with older contents, and after the copy the PDF keeps them while the XML holds the
// stamped document.
TEST_F(EntregaDeNotas, LaCopiaNoPisaElPdfYReemplazaElXml) {
  const QString destino = Datos() + QStringLiteral("/memoria");
  ASSERT_TRUE(QDir().mkpath(destino));
  const QString copiaPdf = destino + QStringLiteral("/NOTA_DE_CREDITO_NC00000042.pdf");
  const QString copiaXml = destino + QStringLiteral("/NOTA_DE_CREDITO_NC00000042.xml");
  {
    QFile f(copiaPdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PDF anterior");
    QFile x(copiaXml);
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write("XML anterior");
  }
  // No PDF in the documents folder yet: made silently, then copied (the older copy kept).
  EXPECT_FALSE(QFile::exists(Pdf()));
  EXPECT_TRUE(EnvioDeNotaDeCredito::CopiarNota(nota_, destino, &EscritorPdf));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Copia terminada")});
  EXPECT_TRUE(QFile::exists(Pdf()));
  EXPECT_EQ(Leer(copiaPdf), QByteArray("PDF anterior"));
  EXPECT_EQ(Leer(copiaXml), Leer(XmlNota(42)));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/temp_nota_credito.xml")));

  // Into a fresh folder: both files.
  const QString otro = Datos() + QStringLiteral("/otro");
  ASSERT_TRUE(QDir().mkpath(otro));
  EXPECT_TRUE(EnvioDeNotaDeCredito::CopiarNota(nota_, otro, &EscritorPdf));
  EXPECT_EQ(Leer(otro + QStringLiteral("/NOTA_DE_CREDITO_NC00000042.pdf")), Leer(Pdf()));
  // A folder that does not exist: no success reported, nothing lost in the documents folder.
  dialogos->Limpiar();
  // The destination does not exist, so the copy fails; the originals must still be in the
  // documents folder afterwards.
  EXPECT_FALSE(EnvioDeNotaDeCredito::CopiarNota(nota_, Datos() + QStringLiteral("/no/existe"), &EscritorPdf));
  EXPECT_FALSE(dialogos->Textos().contains(QStringLiteral("Copia terminada")));
  EXPECT_TRUE(QFile::exists(Pdf()));
  EXPECT_TRUE(QFile::exists(XmlNota(42)));
  dialogos->Limpiar();
  EXPECT_FALSE(EnvioDeNotaDeCredito::CopiarNota(nota_, QStringLiteral(" "), &EscritorPdf));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe seleccionar la unidad de destino")});
}

// On a 1024x768 screen the view fits and its boxes of long texts (UUIDs, payment forms and
// methods, the relation, the CFDI use, the issuer and the customer) show them whole.
TEST_F(EntregaDeNotas, LaVistaCabeYMuestraLosTextosLargosEnteros) {
  AsegurarAplicacion();
  // A long name with an accented capital, so that the receiver's box is measured with a demanding
  // text and not with the short one of the fixture.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'COMERCIALIZADORA DE ARTÍCULOS ESCOLARES DEL NORTE SA DE CV'"));
  frmVerNotaDeCredito vista;
  vista.setId_NotaCredito(nota_);
  vista.show();
  QApplication::processEvents();
  ComprobarQueCabe(vista);
  for (const char* c : {"txtReceptor_Nombre", "txtNC_UUID", "txtNC_MetodoDePago", "txtNC_FormaPago", "txtNC_TipoRelacion",
                        "txtId_Empresa", "txtFactura_UUID", "txtFactura_FormaDePago", "txtFactura_MetodoPago",
                        "txtFactura_UsoDelCFDI"})
    ComprobarTextoEntero(Control<QLineEdit>(vista, QString::fromLatin1(c)));
  CapturarVentana(vista, QStringLiteral("frmVerNotaDeCredito"));
}

TEST_F(EntregaDeNotas, LaVistaMuestraLaNotaYLaCancela) {
  AsegurarAplicacion();
  // The new folio has two digits and differs from the one issued, so the zero padding and the file
  // names are seen to come from the row. The XML is renamed with it because its file name carries
  // the folio.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET Folio = 15 WHERE Id = %1").arg(nota_));
  QFile::rename(XmlNota(42), XmlNota(15));
  frmVerNotaDeCredito vista;
  vista.setId_NotaCredito(nota_);
  vista.show();
  const auto caja = [&](const char* n) { return Control<QLineEdit>(vista, QString::fromLatin1(n))->text(); };
  EXPECT_EQ(caja("txtNC_Folio"), QStringLiteral("00000015"));
  EXPECT_EQ(caja("txtNC_Serie"), QStringLiteral("NC"));
  EXPECT_EQ(caja("txtNC_Monto"), QStringLiteral("$100.00"));
  EXPECT_EQ(caja("txtNC_Moneda"), QStringLiteral("MXN"));
  EXPECT_EQ(caja("txtNC_ComprobanteTipo"), QStringLiteral("E - EGRESO"));
  EXPECT_EQ(caja("txtNC_Status"), QStringLiteral("ACTIVO"));
  EXPECT_EQ(caja("txtNC_UUID"), Nota(nota_, QStringLiteral("UUID")));
  EXPECT_EQ(caja("txtNC_NumSerieCSD_Emisor"), QStringLiteral("30001000000500003416"));
  EXPECT_EQ(caja("txtFactura_Folio"), QStringLiteral("41"));
  // The box shows the folio 41, while its "tag" property carries the invoice's row Id.
  EXPECT_EQ(Control<QLineEdit>(vista, QStringLiteral("txtFactura_Folio"))->property("tag").toString(),
            QString::number(factura_));
  EXPECT_EQ(caja("txtMailTo"), QStringLiteral("compras@cliente.mx"));
  EXPECT_EQ(caja("txtMailAsunto"), QStringLiteral("Nota de Crédito NC 00000015 - ESCUELA KEMPER URGATE"));
  EXPECT_FALSE(Control<QLabel>(vista, QStringLiteral("picQrCodeCFDI"))->pixmap().isNull());
  EXPECT_FALSE(Control<QLabel>(vista, QStringLiteral("picCancelado"))->isVisible());

  // Cancelled from the view: reloaded with the mark, the PDF redone with the watermark.
  dialogos->Responder(Mensajes::Respuesta::Si);
  Control<QPushButton>(vista, QStringLiteral("cmdCancelarComprobante"))->click();
  EXPECT_EQ(caja("txtNC_Status"), QStringLiteral("CANCELADO"));
  EXPECT_TRUE(Control<QLabel>(vista, QStringLiteral("picCancelado"))->isVisible());
  EXPECT_FALSE(Control<QPushButton>(vista, QStringLiteral("cmdCancelarComprobante"))->isEnabled());
  EXPECT_TRUE(QFile::exists(CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC00000015.pdf")));
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("0"));

  // "Restaurar QR Code" on a note without its picture stores a new one and shows it.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Notas_de_Creditos SET ArchivoQrCode = NULL WHERE Id = %1").arg(nota_));
  // The picture was removed behind the view's back, so it is loaded again before the check that
  // the box is empty; only then does the button have something to restore.
  vista.CargarNotaDeCredito();
  EXPECT_TRUE(Control<QLabel>(vista, QStringLiteral("picQrCodeCFDI"))->pixmap().isNull());
  Control<QPushButton>(vista, QStringLiteral("cmdRestaurarQRCode"))->click();
  EXPECT_FALSE(Control<QLabel>(vista, QStringLiteral("picQrCodeCFDI"))->pixmap().isNull());
}

// The customer's name and RFC edited after the note was stamped: the view shows the receiver the
// note was stamped with, and "Restaurar QR Code" makes a picture (read back by zbarimg) that names it.
TEST_F(EntregaDeNotas, ElQRRestauradoYLaVistaDicenElReceptorTimbrado) {
  AsegurarAplicacion();
  QByteArray xml;
  {
    Conexion c(*GestorBD);
    xml = GestorBD->LeerBlob(QStringLiteral("Notas_de_Creditos"), QStringLiteral("Archivo_XML"), nota_).value_or(QByteArray());
  }
  // The stamped document's own words, read here by pattern.
  const auto atributo = [&xml](const char* elemento, const char* nombre) {
    const QString etiqueta =
        QRegularExpression(QStringLiteral("<cfdi:%1 [^>]*>").arg(QLatin1String(elemento))).match(QString::fromUtf8(xml)).captured(0);
    return QRegularExpression(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(nombre))).match(etiqueta).captured(1);
  };
  const QString rfc = atributo("Receptor", "Rfc"), nombre = atributo("Receptor", "Nombre");
  ASSERT_FALSE(rfc.isEmpty());
  ASSERT_FALSE(nombre.isEmpty());
  const QString total = QString::number(atributo("Comprobante", "Total").toDouble(), 'f', 2);
  // Makes sure the edit below really changes the RFC; if both were equal, the test could not tell
  // the stamped receiver from the current one.
  ASSERT_NE(rfc, QStringLiteral("BBA830831LJ2"));
  // The stored copy ends in CR LF and two zero bytes; chopping two removes the zeros before the
  // stamp is read.
  const DatosTimbre d = LeerTimbre(xml.chopped(2));
  ASSERT_TRUE(d.presente);
  // The text the code must hold: the stamp's UUID, the issuer's and the receiver's RFC, the total
  // with two decimals and the last eight characters of the issuer's seal, all taken from the
  // stamped document.
  const QString esperado = QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?&id=") + d.uuid +
                           QStringLiteral("&re=") + d.rfcEmisor + QStringLiteral("&rr=") + rfc +
                           QStringLiteral("&tt=") + total + QStringLiteral("&fe=") + d.selloComprobante.right(8);
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET RFC = 'BBA830831LJ2', Cliente = 'OTRO NOMBRE'; UPDATE "
                                    "Notas_de_Creditos SET ArchivoQrCode = NULL WHERE Id = %1")
                         .arg(nota_));
  frmVerNotaDeCredito vista;
  vista.setId_NotaCredito(nota_);
  vista.show();
  const auto caja = [&](const char* n) { return Control<QLineEdit>(vista, QString::fromLatin1(n))->text(); };
  EXPECT_EQ(caja("txtReceptor_RFC") + u'|' + caja("txtReceptor_Nombre"), rfc + u'|' + nombre);
  Control<QPushButton>(vista, QStringLiteral("cmdRestaurarQRCode"))->click();
  QByteArray bmp;
  {
    Conexion c(*GestorBD);
    bmp = GestorBD->LeerBlob(QStringLiteral("Notas_de_Creditos"), QStringLiteral("ArchivoQrCode"), nota_).value_or(QByteArray());
  }
  const QString ruta = Datos() + QStringLiteral("/qr_restaurado.bmp");
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The stored ending is removed before the picture is written, and the file is closed next so
  // that the other program reads it complete.
  f.write(ArchivosGuardados::SinFinDeArchivo(bmp));
  f.close();
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ruta});
  ASSERT_TRUE(zbar.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), esperado);
}

TEST_F(EntregaDeNotas, LaVistaAbiertaMuestraLaCancelacionHechaEnOtraParte) {
  AsegurarAplicacion();
  frmVerNotaDeCredito vista;
  vista.setId_NotaCredito(nota_);
  vista.show();
  const auto caja = [&](const char* n) { return Control<QLineEdit>(vista, QString::fromLatin1(n)); };
  ASSERT_EQ(caja("txtNC_Status")->text(), QStringLiteral("ACTIVO"));
  // Typed by the user and not yet sent: the refresh caused by the cancellation must renew the
  // note's data without overwriting these two boxes.
  caja("txtMailTo")->setText(QStringLiteral("pagos@cliente.mx"));
  caja("txtMailAsunto")->setText(QStringLiteral("Su nota"));

  // Cancelled elsewhere in the program, not from this view.
  dialogos->Responder(Mensajes::Respuesta::Si);
  ASSERT_TRUE(CancelarNotaDeCredito(nota_)) << dialogos->Textos().join(u'\n').toStdString();
  // The notice reaches the view through the event loop: turned until it shows it (bounded).
  QTest::qWaitFor([&] { return caja("txtNC_Status")->text() == QStringLiteral("CANCELADO"); }, 10000);
  EXPECT_EQ(caja("txtNC_Status")->text(), QStringLiteral("CANCELADO"));
  EXPECT_TRUE(Control<QLabel>(vista, QStringLiteral("picCancelado"))->isVisible());
  EXPECT_FALSE(Control<QPushButton>(vista, QStringLiteral("cmdCancelarComprobante"))->isEnabled());
  EXPECT_EQ(caja("txtMailTo")->text() + u'|' + caja("txtMailAsunto")->text(), QStringLiteral("pagos@cliente.mx|Su nota"));
}

TEST_F(NotasConPAC, DesdeLaVentanaHastaLaVista) {
  // The whole road as the user takes it: choices, amounts, "Generar Nota de Crédito"; the issue
  // window closes without a message and the view opens modally on the new note.
  auto* ventana = new frmNotasDeCreditos;
  // The window deletes itself when it closes, so it must live on the heap. The QPointer becomes
  // null at that moment, which is how the test learns that it closed.
  ventana->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<frmNotasDeCreditos> viva(ventana);
  ventana->show();
  // Presses a selection button and picks the first row of the list it opens. The handler is set
  // before the click because the click does not return until the modal list is closed.
  const auto elegir = [&](const char* boton) {
    AlMostrarModal([](QDialog& d) {
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
      Pulsar(d, 0);
    });
    Control<QPushButton>(*ventana, QString::fromLatin1(boton))->click();
  };
  for (const char* b : {"cmdSelCliente", "cmdSelComprobante", "btSelTipoRelacion", "btSelFormaDePago"}) elegir(b);
  Control<QLineEdit>(*ventana, QStringLiteral("txtNC_Alicuota"))->setText(QStringLiteral("16"));
  Control<QLineEdit>(*ventana, QStringLiteral("txtNC_Total"))->setText(QStringLiteral("116"));
  QString folioEnLaVista, statusEnLaVista;
  // The view is modal and gone once the click returns, so its texts are copied out while it is
  // open, and the handler closes it; otherwise the test would hang there.
  AlMostrarModal([&](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("frmVerNotaDeCredito"));
    folioEnLaVista = Control<QLineEdit>(d, QStringLiteral("txtNC_Folio"))->text();
    statusEnLaVista = Control<QLineEdit>(d, QStringLiteral("txtNC_Status"))->text();
    Control<QPushButton>(d, QStringLiteral("cmdSalir"))->click();
  });
  Control<QPushButton>(*ventana, QStringLiteral("btNotaCredito"))->click();
  // The deletion on close is only posted as an event; it has to be delivered here before the
  // pointer can be expected to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(viva.isNull()) << "the issue window closes after the stamp";
  EXPECT_EQ(folioEnLaVista, QStringLiteral("00000042"));
  EXPECT_EQ(statusEnLaVista, QStringLiteral("ACTIVO"));
  EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'\n').toStdString();
  // The window returns no Id, so the newest row is taken. Total 116 at 16 % is exactly 100 and 16.
  EsNotaTimbrada(ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Notas_de_Creditos")).toInt(), 42, "100",
                 "16", "116");
  // Does nothing when the window is already gone; if it failed to close, this frees it so that it
  // does not outlive the test.
  delete viva.data();
}

// A crash at each step of the road, then the next start: no stamp lost, no folio given twice.
std::string NombreDePaso(const ::testing::TestParamInfo<PasoTimbrado>& info) {
  // Indexed by the step's numeric value, so the names must follow the order of PasoTimbrado. They
  // become part of the test names, which allow only letters and digits here and must not repeat.
  static const char* const kNombres[] = {"Preparado", "Generado", "Enviado", "Llamada", "Timbrado", "Guardado"};
  return kNombres[static_cast<int>(info.param)];
}

class MuerteDeNota : public NotasConPAC, public ::testing::WithParamInterface<PasoTimbrado> {};

// A child issues the note and is killed at the given step; the parent then acts as the next start.
// What is expected depends on whether the provider had stamped, might have been asked, or was not
// reached.
TEST_P(MuerteDeNota, ElSiguienteInicioLaResuelve) {
  const PasoTimbrado paso = GetParam();
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // The observer is set in the child only, so the parent's recovery is not killed too. SIGKILL
    // cannot be caught: no destructor or rollback runs, and the files and database stay as a real
    // crash leaves them.
    EstablecerObservadorDePasos([paso](PasoTimbrado p) {
      if (p == paso) ::raise(SIGKILL);
    });
    Emitir("100");
    ::_exit(3);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  // A child that never met the step ends with code 3 instead of by the signal, and fails here: the
  // step would not have been tested.
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;

  // Read before the recovery, which may rewrite the file; the UUID in this copy is compared later
  // to show that the same stamp was kept.
  const QByteArray enCarpeta = Leer(XmlNota(42));
  const int pendientes = RecuperarTimbradosPendientes(false);
  const qint32 id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM Notas_de_Creditos")).toInt();
  // Relies on the order of the steps: from Timbrado on, the stamp exists and the note must be
  // finished without asking for another.
  if (paso >= PasoTimbrado::Timbrado) {
    // Stamped: finished from the file the provider's answer left.
    EXPECT_EQ(pendientes, 0);
    EsNotaTimbrada(id, 42, "86.21", "13.79", "100", paso != PasoTimbrado::Guardado);
    EXPECT_EQ(LeerTimbre(Leer(XmlNota(42))).uuid, LeerTimbre(enCarpeta).uuid);
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1) << "one stamp only";
    EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1000000"));
    EXPECT_EQ(Contador(), QStringLiteral("42"));
  } else if (paso == PasoTimbrado::Enviado) {
    // Sealed and about to be sent: the provider has nothing, the backup's answer is unknown, so
    // the note stays pending with its folio; its Timbrar finishes it, issuing nothing else, and
    // only the next call issues a new note.
    EXPECT_EQ(pendientes, 1);
    EXPECT_EQ(Nota(id, QStringLiteral("Status")), QStringLiteral("PENDIENTE"));
    EXPECT_EQ(Nota(id, QStringLiteral("Folio")), QStringLiteral("42"));
    ASSERT_EQ(ReintentarNotaDeCredito(id), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(CuantasNotas(), QStringLiteral("1"));
    const EmisionNotaDeCredito r = Emitir("50");
    ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
    EsNotaTimbrada(id, 42, "86.21", "13.79", "100");
    EsNotaTimbrada(r.idNota, 43, "43.10", "6.90", "50");
    // One request for the retry and one for the new note; the killed attempt died before sending
    // its own.
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 2);
    EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1500000"));
  } else {
    // Nothing reached the provider: no note, the folio free.
    EXPECT_EQ(pendientes, 0);
    EXPECT_EQ(CuantasNotas(), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(XmlNota(42)));
    EXPECT_EQ(Contador(), QStringLiteral("41"));
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
    // Nothing was kept from the killed attempt, so the same amount is issued again and takes the
    // same folio 42.
    const EmisionNotaDeCredito r = Emitir("100");
    ASSERT_EQ(r.resultado, ResultadoTimbrado::Timbrada);
    EsNotaTimbrada(r.idNota, 42, "86.21", "13.79", "100");
  }
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Status = 'PENDIENTE'")),
            QStringLiteral("0"));
}

// Runs the crash test once for each step listed. A step added here needs its name in kNombres and
// must fit one of the test's three outcomes: stamped, pending or nothing sent.
INSTANTIATE_TEST_SUITE_P(Pasos, MuerteDeNota,
                         ::testing::Values(PasoTimbrado::Preparado, PasoTimbrado::Generado,
                                           PasoTimbrado::Enviado, PasoTimbrado::Timbrado,
                                           PasoTimbrado::Guardado),
                         NombreDePaso);

}  // namespace
