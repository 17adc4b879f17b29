// The job files of cancellations, download and acknowledgement: their exact bytes, their mode,
// and the password-carrying files gone once the caller is done.
#include "../support/EntornoPrueba.h"

#include "collections/EmisionDeRecibo.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Principal.h"
#include "issuing/DiarioDeTimbrado.h"
#include "records/IntentosDeTimbrado.h"
#include "issuing/SaldoTimbres.h"
#include "issuing/TrabajosCFDI.h"
#include "masterdata/Empresa.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <functional>

namespace {

// Checks the INI job files written for cancellations, downloads and acknowledgements, and the job
// texts for stamping and for the balance. The fixture stores one issuer, one sale, one receipt and
// one credit note; each test passes their ids to a writer and compares the resulting text or path
// with what it expects. Cancellation writers return a guard that deletes its file when destroyed,
// so those files have to be read while the guard is alive. The other writers return a plain path
// whose file stays. The issuer's RFC and the test mode are database values that tests change
// between jobs.
QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  // The marker keeps a file that cannot be opened apart from an empty one, and it shows up in the
  // message of a failed comparison.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

class TrabajosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AbrirBaseDePrueba();
    // Used only as text in the destination paths of the jobs; the tests create nothing in this
    // folder.
    CarpetaComprobantes = QStringLiteral("/docs/comprobantes");
    // Row 1 of Folios supplies the certificate, key and password that the cancellation jobs repeat
    // word for word.
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    f.setArchivo_Cer(QStringLiteral("/csd/emisor.cer"));
    f.setArchivo_Key(QStringLiteral("/csd/emisor.key"));
    ASSERT_TRUE(f.setClave(QStringLiteral("12345678a")));
    ASSERT_TRUE(f.Grabar());
    Rfc(QStringLiteral("EKU9003173C9"));
    // The blanks around the series and the UUID are deliberate: the expected files hold A00000123
    // and the bare UUID, so each writer has to trim them. The receipt's UUID below has its blank
    // at the end and the credit note's at the start.
    venta_ = Venta(QStringLiteral(" A "), 123, QStringLiteral(" 5FB2822E-396D-4725-8521-CDC4BDD20CCF "));
    Recibos r;
    r.setId_Factura(venta_);
    r.setUUID(QStringLiteral("7C1F0E2A-9B3D-4E5F-8A6B-1C2D3E4F5A6B "));
    ASSERT_TRUE(r.Grabar());
    recibo_ = r.Id();
    Notas_de_Creditos n;
    n.setId_Venta(venta_);
    n.setUUID(QStringLiteral(" 6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D"));
    ASSERT_TRUE(n.Grabar());
    nota_ = n.Id();
  }
  void TearDown() override {
    // The folder is a global that outlives the fixture, so it is emptied here to keep this path
    // from reaching the next test.
    CarpetaComprobantes.clear();
    EntornoPrueba::TearDown();
  }
  // A failed ASSERT in here ends only this helper and not its caller, though the test is still
  // marked as failed.
  static void Rfc(const QString& rfc) {
    Empresa e;
    ASSERT_TRUE(e.Cargar(1));
    e.setRFC(rfc);
    ASSERT_TRUE(e.Grabar());
  }
  static qint32 Venta(const QString& serie, qint32 folio, const QString& uuid) {
    Ventas v;
    v.setSerie(serie);
    v.setFolio(folio);
    v.setUUID(uuid);
    EXPECT_TRUE(v.Grabar());
    return v.Id();
  }
  qint32 venta_ = 0, recibo_ = 0, nota_ = 0;
};

// The service and RFC lines come in whole because their spacing differs between files: the
// invoice's job writes "RFC = " and the other two write "RFC=". The remaining lines are common to
// the three cancellations.
QByteArray Cancelacion(const char* servicio, const char* rfc, const char* uuid) {
  return QByteArray("[Parametros]\r\nPAC = ECODEX\r\n\r\n[ECODEX]\r\n") + servicio + "\r\n" + rfc +
         "\r\nCertificado=/csd/emisor.cer\r\nLlavePrivada=/csd/emisor.key\r\nClaveLlave=12345678a\r\nUUID=" + uuid +
         "\r\n";
}

// The fixture's three UUIDs without their blanks, as they have to appear in the files.
const char* const kUuidVenta = "5FB2822E-396D-4725-8521-CDC4BDD20CCF";
const char* const kUuidRecibo = "7C1F0E2A-9B3D-4E5F-8A6B-1C2D3E4F5A6B";
const char* const kUuidNota = "6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

TEST_F(TrabajosTest, EveryFileByteForByte) {
  struct Caso {
    const char* rfcEmpresa;
    const char* archivo;
    // The check is passed in as a callback instead of the path being returned: once a cancellation
    // guard is gone, there is no file left to read.
    std::function<void(std::function<void(const QString&)>)> construir;  // hands the written path on
    QByteArray bytes;
  };
  // The password-carrying files exist only while their guard lives: they are looked at then.
  const auto acuse = [this](auto ver) { ver(GrabarIniRecuperarAcuse(venta_)); };
  const auto recupera = [this](auto ver) { ver(GrabarIniRecuperarCFDI(venta_)); };
  // The guard is a temporary that lives to the end of the full expression, so its file still
  // exists throughout the call to ver.
  const auto factura = [this](auto ver) { ver(GrabarIniCancelaFactura(venta_).Ruta()); };
  const auto recibo = [this](auto ver) { ver(GrabarIniCancelaRecibo(recibo_).Ruta()); };
  const auto nota = [this](auto ver) { ver(GrabarIniCancelaNotaDeCredito(nota_).Ruta()); };
  // The spacing and line ends belong to the expected result. The acknowledgement ends right after
  // its UUID, while the download and the cancellations close that line with CRLF. With a padded
  // RFC, the download and the credit note's cancellation write it trimmed, and the other three
  // keep its blanks.
  const Caso casos[] = {
      {"EKU9003173C9", "RecuperarAcuseCancelacion.ini", acuse,
       QByteArray("[Parametros]\r\nXMLDestino=/docs/comprobantes/AcuseDeCancelacion_Factura_A00000123.xml\r\n"
                  "PAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Produccion\r\nRFC = EKU9003173C9\r\nTransaccionID=0\r\n"
                  "UUID=") + kUuidVenta},
      {"EKU9003173C9", "Recupera.ini", recupera,
       QByteArray("[Parametros]\r\nXMLDestino=/docs/comprobantes/Recuperacion_Factura_A00000123.xml\r\n"
                  "PAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Produccion\r\nRFC=EKU9003173C9\r\nTransaccionID=0\r\n"
                  "UUID=") + kUuidVenta + "\r\n"},
      {"EKU9003173C9", "cancela.ini", factura, Cancelacion("Servicio=Produccion", "RFC = EKU9003173C9", kUuidVenta)},
      {"EKU9003173C9", "cancelaRecibo.ini", recibo, Cancelacion("Servicio=Produccion", "RFC=EKU9003173C9", kUuidRecibo)},
      {"EKU9003173C9", "cancela_NC.ini", nota, Cancelacion("Servicio=Produccion", "RFC=EKU9003173C9", kUuidNota)},
      // An RFC stored with blanks: trimmed only where the file says so.
      {" EKU9003173C9 ", "RecuperarAcuseCancelacion.ini", acuse,
       QByteArray("[Parametros]\r\nXMLDestino=/docs/comprobantes/AcuseDeCancelacion_Factura_A00000123.xml\r\n"
                  "PAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Produccion\r\nRFC =  EKU9003173C9 \r\nTransaccionID=0\r\n"
                  "UUID=") + kUuidVenta},
      {" EKU9003173C9 ", "Recupera.ini", recupera,
       QByteArray("[Parametros]\r\nXMLDestino=/docs/comprobantes/Recuperacion_Factura_A00000123.xml\r\n"
                  "PAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Produccion\r\nRFC=EKU9003173C9\r\nTransaccionID=0\r\n"
                  "UUID=") + kUuidVenta + "\r\n"},
      {" EKU9003173C9 ", "cancela.ini", factura, Cancelacion("Servicio=Produccion", "RFC =  EKU9003173C9 ", kUuidVenta)},
      {" EKU9003173C9 ", "cancelaRecibo.ini", recibo, Cancelacion("Servicio=Produccion", "RFC= EKU9003173C9 ", kUuidRecibo)},
      {" EKU9003173C9 ", "cancela_NC.ini", nota, Cancelacion("Servicio=Produccion", "RFC=EKU9003173C9", kUuidNota)},
      // The published test taxpayer: only the credit note's cancellation goes to the test service.
      {"LAN7008173R5", "cancela_NC.ini", nota, Cancelacion("Servicio=Prueba", "RFC=LAN7008173R5", kUuidNota)},
      {"LAN7008173R5", "cancela.ini", factura, Cancelacion("Servicio=Produccion", "RFC = LAN7008173R5", kUuidVenta)},
      {"LAN7008173R5", "cancelaRecibo.ini", recibo, Cancelacion("Servicio=Produccion", "RFC=LAN7008173R5", kUuidRecibo)},
      {" LAN7008173R5", "cancela_NC.ini", nota, Cancelacion("Servicio=Produccion", "RFC=LAN7008173R5", kUuidNota)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.archivo) + " with RFC '" + c.rfcEmpresa + "'");
    // Each case sets the RFC again, since the value stored by the previous one is still in the
    // database.
    Rfc(QString::fromLatin1(c.rfcEmpresa));
    const QString ruta = ObtenerCarpetaTemporal() + u'/' + QString::fromLatin1(c.archivo);
    // An older, longer file of the same name is replaced, not appended to.
    {
      // The inner block closes this file, and so flushes it, before the writer replaces it.
      QFile viejo(ruta);
      ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
      // 4000 bytes is longer than any expected file, so leftover content would show as a tail of
      // x.
      viejo.write(QByteArray(4000, 'x'));
    }
    // Read access for others is granted on purpose: the exact mode check below then fails if the
    // new file inherits the old one's permissions.
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Without this flag, a writer that never called back would skip every check and the case would
    // pass.
    bool visto = false;
    c.construir([&](const QString& escrito) {
      visto = true;
      // Inside the lambda a failed ASSERT leaves only the lambda; the loop goes on to the next
      // case.
      ASSERT_EQ(escrito, ruta);
      EXPECT_EQ(Leer(ruta), c.bytes);
      EXPECT_EQ(std::filesystem::status(QFile::encodeName(ruta).toStdString()).permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    });
    EXPECT_TRUE(visto);
    // This looks at the table's own expected bytes, not at the written file, and so guards against
    // a slip in the cases above.
    EXPECT_EQ(c.bytes.count("\r\n\r\n"), 1) << "one empty line, before [ECODEX]";
  }
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// An issuer in test mode: every job the program writes asks for the providers' test services and
// differs from the production job in that one value only.
TEST_F(TrabajosTest, TestModeAsksEveryJobForTheTestService) {
  // Registration has to come first: the lookup by kind finds only registered classes, and the
  // receipt's download job is reached through that class.
  RegistrarTimbradoDeRecibos();
  const ClaseDeTimbrado* pagos = ClaseDeTimbradoRegistrada(QStringLiteral("PAGO"));
  ASSERT_NE(pagos, nullptr);
  const IntentosDeTimbrado intento;
  struct Caso {
    const char* nombre;
    // A function and not a stored text, because the same job has to be built again after each
    // change of the mode.
    std::function<QByteArray()> texto;
  };
  // In the three cancellations the guard is a temporary of the return expression, so Leer has read
  // the bytes before the file is deleted.
  const Caso casos[] = {
      {"invoice", [this] { return ArmarIniFactura(venta_).toUtf8(); }},
      {"payment receipt", [this] { return ArmarIniRecibo(recibo_).toUtf8(); }},
      {"credit note", [this] { return ArmarIniNotaDeCredito(nota_).toUtf8(); }},
      {"acknowledgement", [this] { return Leer(GrabarIniRecuperarAcuse(venta_)); }},
      {"invoice download", [this] { return Leer(GrabarIniRecuperarCFDI(venta_)); }},
      {"credit note download",
       [this] { return Leer(GrabarIniRecuperarNotaDeCredito(nota_, QStringLiteral("/docs/nc.xml"))); }},
      {"receipt download", [&] { return Leer(pagos->JobDeDescarga(intento)); }},
      {"invoice cancellation", [this] { return Leer(GrabarIniCancelaFactura(venta_).Ruta()); }},
      {"receipt cancellation", [this] { return Leer(GrabarIniCancelaRecibo(recibo_).Ruta()); }},
      {"credit note cancellation", [this] { return Leer(GrabarIniCancelaNotaDeCredito(nota_).Ruta()); }},
      {"balance", [] { return TextoIniSaldo().toUtf8(); }},
  };
  // It updates the row and does not insert one, so the row must already exist; the check that
  // follows proves that it does, with the value 0.
  const auto Modo = [&](const char* valor) {
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Config SET Valor = '%1' WHERE Clave = 'TIMBRADO_DE_PRUEBA'")
                           .arg(QString::fromLatin1(valor)));
  };
  ASSERT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Valor FROM Config WHERE Clave = 'TIMBRADO_DE_PRUEBA'")),
            QStringLiteral("0"))
      << "a new issuer works in production";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The previous case ends with the mode at 1, so production has to be set again before its text
    // is taken as the reference.
    Modo("0");
    const QByteArray produccion = c.texto();
    // Exactly one match is needed: with none, the replacement below would change nothing and the
    // comparison would prove nothing about the mode.
    ASSERT_EQ(produccion.count("Servicio=Produccion\r\n"), 1) << produccion.toStdString();
    for (const char* encendido : {"-1", "1"}) {
      Modo(encendido);
      // The replacement works in place, so it is made on a copy; the reference is needed again for
      // the second value.
      EXPECT_EQ(c.texto(), QByteArray(produccion).replace("Servicio=Produccion\r\n", "Servicio=Prueba\r\n"));
    }
  }
  // Any other value, or no row at all, is production.
  for (const char* apagado : {"", "0", "SI"}) {
    Modo(apagado);
    EXPECT_FALSE(TimbradoDePrueba()) << apagado;
  }
  // This comes last because Modo cannot bring back a deleted row.
  SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Config WHERE Clave = 'TIMBRADO_DE_PRUEBA'"));
  EXPECT_FALSE(TimbradoDePrueba());
  EXPECT_TRUE(Leer(GrabarIniRecuperarCFDI(venta_)).contains("\r\nServicio=Produccion\r\n"));
}

// The number in the name is the trimmed series followed by the folio, filled with zeros to eight
// digits: A and 123 give A00000123. A folio of nine digits is written whole, and a blank series
// adds nothing.
TEST_F(TrabajosTest, DocumentNumbersInTheDestinationPaths) {
  struct Caso {
    const char* serie;
    qint32 folio;
    const char* nombre;
  } const casos[] = {
      {"A", 123, "Recuperacion_Factura_A00000123.xml"},
      {"", 123, "Recuperacion_Factura_00000123.xml"},
      {"  ", 7, "Recuperacion_Factura_00000007.xml"},
      {"FAC", 123456789, "Recuperacion_Factura_FAC123456789.xml"},
  };
  for (const Caso& c : casos) {
    const qint32 id = Venta(QString::fromLatin1(c.serie), c.folio, QStringLiteral("U"));
    const QString esperado = QStringLiteral("/docs/comprobantes/") + QString::fromLatin1(c.nombre);
    EXPECT_EQ(RutaRecuperacion(id), esperado);
    // The line end is part of the text searched for, so a longer path that merely begins with the
    // expected one does not match.
    EXPECT_TRUE(Leer(GrabarIniRecuperarCFDI(id)).contains(("XMLDestino=" + esperado + "\r\n").toUtf8())) << c.nombre;
    // The acknowledgement's path differs from the download's only in its prefix, so it is derived
    // from a copy of the same expected text.
    EXPECT_EQ(RutaAcuseCancelacion(id),
              QString(esperado).replace(QStringLiteral("Recuperacion_"), QStringLiteral("AcuseDeCancelacion_")));
  }
}

TEST_F(TrabajosTest, PasswordFilesLiveOnlyAsLongAsTheirGuard) {
  // Declared outside the blocks so that the path can still be checked after its guard has been
  // destroyed.
  QString ruta;
  {
    const ArchivoIniTemporal t = GrabarIniCancelaFactura(venta_);
    ASSERT_TRUE(t.Escrito());
    ruta = t.Ruta();
    EXPECT_TRUE(QFile::exists(ruta));
  }
  EXPECT_FALSE(QFile::exists(ruta));
  {
    const ArchivoIniTemporal t = GrabarIniCancelaRecibo(recibo_);
    ruta = t.Ruta();
  }
  EXPECT_FALSE(QFile::exists(ruta));

  // The download jobs carry no password and stay for the next job of their kind.
  ruta = GrabarIniRecuperarCFDI(venta_);
  EXPECT_TRUE(QFile::exists(ruta));
}

// Line breaks stored in the RFC or the UUID must not start new lines in a job, where they would be
// read as further keys or sections. Each break becomes one blank, whether CRLF or a lone LF, so
// the UUID here ends up as "U-1 [Parametros] XMLDestino=/otro.xml" on a single line.
TEST_F(TrabajosTest, AStoredLineBreakOpensNoLine) {
  Rfc(QStringLiteral("EKU9003173C9\r\nServicio=Prueba"));
  const qint32 venta = Venta(QStringLiteral("A"), 1, QStringLiteral("U-1\r\n[Parametros]\nXMLDestino=/otro.xml"));
  std::vector<QByteArray> archivos{Leer(GrabarIniRecuperarAcuse(venta)), Leer(GrabarIniRecuperarCFDI(venta)),
                                   Leer(GrabarIniCancelaFactura(venta).Ruta())};
  for (const QByteArray& texto : archivos) {
    // Line starts only: the values stay, on their own line.
    const QByteArray lineas = "\n" + texto;
    // The line feed put before the text lets the section on the very first line match too.
    EXPECT_EQ(lineas.count("\n[Parametros]"), 1) << texto.toStdString();
    // The stored RFC contains "Servicio=Prueba"; only the job's own service line may stand at a
    // line start.
    EXPECT_EQ(lineas.count("\nServicio="), 1) << texto.toStdString();
    EXPECT_FALSE(lineas.contains("\nXMLDestino=/otro.xml")) << texto.toStdString();
    // Equal counts mean that no lone LF from the UUID was left among the CRLF line ends.
    EXPECT_EQ(texto.count('\r'), texto.count('\n'));
  }
  // The first text is the acknowledgement, which has no line end after its UUID, so the value can
  // be compared at the very end.
  EXPECT_TRUE(archivos[0].endsWith("UUID=U-1 [Parametros] XMLDestino=/otro.xml"));
}

TEST_F(TrabajosTest, AFileThatCannotBeWrittenIsReported) {
  // A folder where the file should go: nothing can replace it.
  for (const char* nombre : {"cancela_NC.ini", "Recupera.ini"}) {
    const QString ruta = ObtenerCarpetaTemporal() + u'/' + QString::fromLatin1(nombre);
    // The subfolder keeps the folder from being empty, so it can be neither overwritten as a file
    // nor removed as an empty folder.
    ASSERT_TRUE(QDir().mkpath(ruta + QStringLiteral("/ocupado")));
  }
  const ArchivoIniTemporal t = GrabarIniCancelaNotaDeCredito(nota_);
  // The two kinds of writer report failure differently: the guard carries its own state and
  // message, while the download returns an empty path and fills the string passed to it.
  EXPECT_FALSE(t.Escrito());
  EXPECT_FALSE(t.Error().isEmpty());
  QString error;
  EXPECT_EQ(GrabarIniRecuperarCFDI(venta_, &error), QString());
  EXPECT_FALSE(error.isEmpty());
}

} // namespace
