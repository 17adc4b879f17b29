// The job files of cancellation, download, acknowledgement and balance as the program writes
// them, handed to the tests' build of the library through the program's own binding, against the
// fake providers on loopback: the library takes every key it needs from them.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "FakePac.h"
#include "SelvarPrueba.h"
#include "core/Config.h"
#include "issuing/SaldoTimbres.h"
#include "issuing/Timbre.h"
#include "issuing/TrabajosCFDI.h"
#include "admin/gui/frmConfiguracionFolios.h"
#include "masterdata/Empresa.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUuid>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace quenta::prueba;

namespace {

// The trailing slash matters: file names are appended to this folder as they are.
const QString kCSD = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/");

// A file that cannot be opened reads as empty, the same as an empty one, so a missing file makes
// the callers' `contains` checks fail instead of stopping the test.
QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Qt writes the UUID in lower case and, by default, in braces; this leaves 36 characters in upper
// case, hyphens included.
QString UuidNuevo() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Where the library keeps the acknowledgements it saved itself: beside the running program.
QString AcuseLocal(const QString& uuid) {
  // `readlink` adds no terminating zero, so the buffer starts zeroed and its last byte is kept out
  // of the size passed.
  char exe[4096] = {0};
  if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return {};
  QString carpeta = QString::fromLocal8Bit(exe);
  // The cut keeps the last slash: a program at /a/b/prueba gives /a/b/AcuseCancelacion_<uuid>.xml.
  return carpeta.left(carpeta.lastIndexOf(u'/') + 1) + QStringLiteral("AcuseCancelacion_") + uuid + QStringLiteral(".xml");
}

// The two fake providers are started once and serve every test of the suite, while the database,
// the settings file, the company and the folio row are prepared anew before each test. State left
// in the fakes therefore passes from one test to the next unless a test resets them.
class TrabajosConSelvar : public EntornoPrueba {
protected:
  static void SetUpTestSuite() {
    FakePac::Opciones o;
    // The fakes take user and password joined by a colon; the settings file written in SetUp joins
    // the same pair with a bar. Both must name the same account.
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    ecodex_ = new FakePac(FakePac::Proveedor::Ecodex, o);
    respaldo_ = new FakePac(FakePac::Proveedor::ComercioDigital, o);
  }
  static void TearDownTestSuite() {
    delete ecodex_;
    delete respaldo_;
  }

  void SetUp() override {
    EntornoPrueba::SetUp();
    // Checked first because the settings below are built from the addresses of the running fakes.
    ASSERT_TRUE(ecodex_->Activo() && respaldo_->Activo());
    AbrirBaseDePrueba();
    AjustesPrueba a;
    a.ecodex = ecodex_->Url();
    a.comercioDigital = respaldo_->Url();
    a.caBundle = respaldo_->CaBundle();
    a.credenciales = {"EKU9003173C9|Tabla1234"};
    // Written before the library is opened, with the addresses of this run's fakes and the
    // backup's CA bundle.
    EscribirAjustesPrueba(QFile::encodeName(Datos() + QStringLiteral("/Selvar.ini")).toStdString(), a);
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    // On failure `dlerror` gives the loader's reason in the test's output.
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));

    CarpetaComprobantes = Datos() + QStringLiteral("/comprobantes");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
    Empresa e;
    ASSERT_TRUE(e.Cargar(1));
    // The same RFC as in the fakes' credentials; the cancellation test finds it again in the
    // request that reaches the backup provider.
    e.setRFC(QStringLiteral("EKU9003173C9"));
    ASSERT_TRUE(e.Grabar());
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    // The certificate, the key and the password go into folio row 1, from which the program's job
    // files are expected to take them.
    f.setArchivo_Cer(kCSD + QStringLiteral("30001000000500003416.cer"));
    f.setArchivo_Key(kCSD + QStringLiteral("30001000000500003416.key"));
    ASSERT_TRUE(f.setClave(QStringLiteral("12345678a")));
    ASSERT_TRUE(f.Grabar());
  }
  void TearDown() override {
    // These files lie beside the test program and not under Datos(), so they are removed by name,
    // one for each UUID noted in uuids_. Removing one that was never written does no harm.
    for (const QString& uuid : uuids_) QFile::remove(AcuseLocal(uuid));
    Selvar::EstablecerBiblioteca({});
    // SetUp may stop at an assertion before the library is open, and TearDown still runs, hence
    // the null check.
    if (biblioteca_) ::dlclose(biblioteca_);
    CarpetaComprobantes.clear();
    qunsetenv("SELVAR_AJUSTES");
    EntornoPrueba::TearDown();
  }

  qint32 Venta(const QString& uuid) {
    // Noted before anything can fail, so that TearDown also removes the acknowledgement of a sale
    // that was only half prepared.
    uuids_ << uuid;
    Ventas v;
    v.setSerie(QStringLiteral("A"));
    v.setFolio(1);
    v.setUUID(uuid);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // an Id cannot do.
    EXPECT_TRUE(v.Grabar());
    return v.Id();
  }

  static FakePac* ecodex_;
  static FakePac* respaldo_;
  void* biblioteca_ = nullptr;
  QStringList uuids_;
};

FakePac* TrabajosConSelvar::ecodex_ = nullptr;
FakePac* TrabajosConSelvar::respaldo_ = nullptr;

TEST_F(TrabajosConSelvar, StampThenDownloadAgain) {
  // A sealed invoice stamped through the library: the stamp fields come out of its original string.
  const QString xml = CarpetaComprobantes + QStringLiteral("/Factura_A00000001.xml");
  // The library stamps the file in place, so it works on a copy and the sample stays as it was.
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUENTA_TEST_DATA "/samples/cfdi33_ingreso_descuentos_signed.xml"), xml));
  // XMLDestino names the copy; the checks below read the stamp back from that same path.
  ASSERT_TRUE(GrabarArchivoIni(QStringLiteral("[Parametros]\r\nXMLDestino=") + xml +
                                   QStringLiteral("\r\nPAC=ECODEX\r\n[Ecodex]\r\nServicio=Produccion\r\nTransaccionID=4711\r\n"),
                               QStringLiteral("fact_temp.ini")));
  Selvar::TextosExt textos;
  ASSERT_EQ(Selvar::TimbrarCFDExt(RutaArchivoIni(QStringLiteral("fact_temp.ini")), textos), 0)
      << textos.errorExt.toStdString();
  const QString uuid = ExtraerUUID(textos.cadenaOriginal);
  // 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(uuid.size(), 36) << textos.cadenaOriginal.toStdString();
  // The values taken from the original string must be those written into the XML, which shows that
  // the extraction picks the right fields.
  EXPECT_TRUE(Leer(xml).contains(("UUID=\"" + uuid + "\"").toUtf8()));
  EXPECT_TRUE(Leer(xml).contains(("FechaTimbrado=\"" + ExtraerFechaTimbrado(textos.cadenaOriginal) + "\"").toUtf8()));
  EXPECT_EQ(ExtraerNumCertificadoSAT(textos.cadenaOriginal), QStringLiteral("30001000000300023708"));

  // The download job is built from the sale's Id alone, so the UUID has to be stored in a row
  // first.
  const qint32 venta = Venta(uuid);
  ASSERT_EQ(Selvar::RecuperarCFD(GrabarIniRecuperarCFDI(venta)), 0) << Selvar::GetErrorExt().toStdString();
  EXPECT_TRUE(Leer(RutaRecuperacion(venta)).contains(("UUID=\"" + uuid + "\"").toUtf8()));
}

// Each process starts its own fakes, so the cases that need them are few and grouped.
TEST_F(TrabajosConSelvar, EveryCancellationAndTheInvoicesAcknowledgement) {
  const qint32 venta = Venta(UuidNuevo());
  QString ruta;
  {
    // The job file lives as long as this object. The block ends its life on purpose, and the path
    // kept in `ruta` lets the test look for the file afterwards.
    const ArchivoIniTemporal cancela = GrabarIniCancelaFactura(venta);
    ruta = cancela.Ruta();
    Selvar::TextosExt textos;
    ASSERT_EQ(Selvar::CancelarCFDExt(cancela.Ruta(), textos), 0) << textos.errorExt.toStdString();
    // The extended text carries the providers' answers on success too: the main one's line first,
    // then the backup's acknowledgement. Only the beginning is compared, as the rest holds the
    // acknowledgement itself.
    EXPECT_TRUE(textos.errorExt.startsWith(QStringLiteral("Ecodex: Cancelado\r\nPAC de Respaldo: <Acuse")))
        << textos.errorExt.toStdString();
    // The backup provider signed with the certificate, key and password the file named.
    EXPECT_EQ(respaldo_->Ruta(-1), "/cancela/cancelar.aspx?rfc=EKU9003173C9&pwd=Tabla1234");
  }
  EXPECT_FALSE(QFile::exists(ruta)) << "the password leaves with the job";

  ASSERT_EQ(Selvar::RecuperaAcuseCancelacion(GrabarIniRecuperarAcuse(venta)), 0) << Selvar::GetErrorExt().toStdString();
  EXPECT_TRUE(Leer(RutaAcuseCancelacion(venta)).contains(("<EstatusUUID>201</EstatusUUID>")));

  Recibos r;
  r.setId_Factura(venta);
  r.setUUID(UuidNuevo());
  ASSERT_TRUE(r.Grabar());
  Notas_de_Creditos n;
  n.setId_Venta(venta);
  n.setUUID(UuidNuevo());
  ASSERT_TRUE(n.Grabar());
  // These two UUIDs did not pass through Venta(), so they are noted here for TearDown.
  uuids_ << r.UUID() << n.UUID();
  // Functions and not finished jobs: each job file is built in its own turn of the loop and is
  // gone before the next one is built.
  const std::pair<std::function<ArchivoIniTemporal()>, QString> trabajos[] = {
      {[&] { return GrabarIniCancelaRecibo(r.Id()); }, r.UUID()},
      {[&] { return GrabarIniCancelaNotaDeCredito(n.Id()); }, n.UUID()}};
  for (const auto& [construir, uuid] : trabajos) {
    // Held in a variable so that the file still exists while the library reads it.
    const ArchivoIniTemporal trabajo = construir();
    EXPECT_EQ(Selvar::CancelarCFD(trabajo.Ruta()), 0) << Selvar::GetErrorExt().toStdString();
    EXPECT_TRUE(Leer(AcuseLocal(uuid)).contains(("<UUID>" + uuid + "</UUID>").toUtf8())) << uuid.toStdString();
  }
}

TEST_F(TrabajosConSelvar, BalanceButtonShowsTheBalanceOrWhatFailed) {
  AsegurarAplicacion();
  frmConfiguracionFolios w;
  auto* boton = Control<QPushButton>(w, QStringLiteral("Command1"));
  EXPECT_EQ(boton->text(), QStringLiteral("Consultar timbres Disponibles"));
  EXPECT_EQ(boton->toolTip(), QStringLiteral("Consultar al PAC folios disponibles"));
  const QString saldoIni = RutaArchivoIni(QStringLiteral("saldo.ini"));
  // The balance the fake providers hold, read from what the library wrote.
  auto enArchivo = [&](const char* clave) {
    // The key must follow a line break and be followed at once by "=", so Timbres_Disponibles does
    // not match the line of Timbres_Disponibles_(PAC_de_Respaldo). The escape is needed for the
    // parentheses in that second key.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\r\n%1=([0-9]+)(?:\r\n|$)").arg(QRegularExpression::escape(QLatin1String(clave))))
            .match(QString::fromUtf8(Leer(saldoIni)));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(none)");
  };
  const char* kNada = R"({"tipo": "nada"})";
  const struct {
    const char* caso;
    const char* ecodex;   // the main provider's answer to the account query; null: its own
    const char* respaldo; // the backup's answer to the balance query
    bool saldo;
    const char* texto;    // the failure sentence, or what the balance shows
  } casos[] = {
      {"both answer", nullptr, nullptr, true, nullptr},
      {"only the backup answers", kNada, nullptr, true, nullptr},
      {"neither answers", kNada, kNada, false,
       "No se pudo consultar el saldo de timbres porque no hubo conexión con los proveedores de timbrado; revise la "
       "conexión a Internet."},
      {"the main provider refuses", R"({"tipo": "fault", "texto": "Cuenta suspendida", "lang": "es-MX"})", kNada,
       false, "El proveedor de timbrado no dio el saldo de timbres: Cuenta suspendida."},
  };
  for (const auto& c : casos) {
    // The fakes are shared, so each case resets them before it programs its own answers.
    ecodex_->Reiniciar();
    respaldo_->Reiniciar();
    if (c.ecodex) ecodex_->Programar("EstatusCuenta", c.ecodex);
    if (c.respaldo) respaldo_->Programar("saldo", c.respaldo);
    dialogos->Limpiar();
    boton->click();
    ASSERT_EQ(dialogos->Mostrados().size(), 1u) << c.caso;
    const auto d = dialogos->Mostrados()[0];
    EXPECT_EQ(d.icono, Mensajes::Icono::Informacion) << c.caso;
    EXPECT_EQ(d.titulo, TituloSistema) << c.caso;
    // Never the job file nor the library's own texts.
    for (const char* ajeno : {"[", "Datos=", "Bitacora", "_", "Error de Conexion", "URL"})
      EXPECT_FALSE(d.texto.contains(QLatin1String(ajeno))) << c.caso << ": " << d.texto.toStdString();
    if (!c.saldo) {
      EXPECT_EQ(d.texto, QString::fromUtf8(c.texto)) << c.caso;
      continue;
    }
    QStringList esperado;
    // The main provider's four lines are expected only when it gives its own answer. Used stamps
    // are what is missing from the 100 assigned: 97 available would show 3 used.
    if (!c.ecodex) {
      const QString disponibles = enArchivo("Timbres_Disponibles");
      esperado << QStringLiteral("Timbres disponibles: ") + disponibles << QStringLiteral("Timbres asignados: 100")
               << QStringLiteral("Timbres usados: %1").arg(100 - disponibles.toInt())
               << QStringLiteral("Vigencia: del 2026-01-01 al 2027-12-31");
    }
    esperado << QStringLiteral("Timbres disponibles con el proveedor de respaldo: ") +
                    enArchivo("Timbres_Disponibles_(PAC_de_Respaldo)");
    EXPECT_EQ(d.texto, esperado.join(u'\n')) << c.caso;
  }
  // The job file stays as the library left it, and the next query starts from a new one.
  const QString archivo = QString::fromUtf8(Leer(saldoIni));
  // Four queries have gone through the same path; jobs appended to one another would give a count
  // of 4.
  EXPECT_EQ(archivo.count(QStringLiteral("[Saldo]")), 1);
  EXPECT_EQ(archivo.count(QStringLiteral("Bitacora=")), 1);
  EXPECT_TRUE(archivo.contains(QStringLiteral("[ECODEX]\r\nServicio=Produccion\r\nRFC = EKU9003173C9\r\n")));
}

} // namespace
