// A receipt whose stamping ends in doubt, driven through the payment window against fake
// providers that stamp each sealed document once and count what they issue: whatever the
// provider or this machine did, the stamps issued are the receipts stored, no folio is given
// twice, the pending receipt is finished by the window's Timbrar with the stamp the provider gave,
// and a second press of the issue button issues nothing. Crashes are real kills of a forked child.
#include "collections/gui/frmRegistrarCobros.h"

#include "../../support/Ventanas.h"
#include "../PruebaRecibos.h"
#include "collections/BitacoraDeComprobantes.h"
#include "core/gui/Grilla.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using quenta::prueba::FakePac;

namespace {

// What goes wrong: the fake's action for the stamping request of the main provider or of the
// backup (the main one then refuses clearly), a stop of the program, a failed local write.
enum class Muerte { Ninguna, Esperando, TrasLaRespuesta };
struct FallaDeRecibo {
  const char* nombre;
  bool respaldo;          // the backup behaves so; else the main provider
  const char* accion;     // the fake's action ("" none)
  bool lento = false;     // the answer comes after the program stopped waiting
  bool disco = false;     // writing the stamped file fails on this machine
  Muerte muerte = Muerte::Ninguna;
};
void PrintTo(const FallaDeRecibo& f, std::ostream* os) { *os << f.nombre; }
std::string NombreDeFalla(const ::testing::TestParamInfo<FallaDeRecibo>& i) { return i.param.nombre; }

const char* const kRechazoEcodex = R"({"tipo": "fault", "texto": "(302) Sello mal formado"})";
const char* const kPaginaDeError =
    R"({"tipo": "hacer_y_cuerpo", "estado": 500, "cuerpo": "<html><body>Service Unavailable</body></html>"})";
const char* const kIlegible = R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})";

class ReintentoDeRecibo : public PruebaRecibos, public ::testing::WithParamInterface<FallaDeRecibo> {
protected:
  static void TearDownTestSuite() {
    principal_.reset();
    respaldo_.reset();
  }
  bool NecesitaPAC() const override { return false; }

  void SetUp() override {
    PruebaRecibos::SetUp();
    AsegurarAplicacion();
    // Both providers stamp a sealed document once: asked again, they refuse it or give the
    // earlier stamp, as the real services do.
    FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    o.timbradoUnico = true;
    if (!principal_) principal_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    if (!respaldo_) respaldo_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(principal_->Activo() && respaldo_->Activo());
    principal_->Reiniciar();
    respaldo_->Reiniciar();
    ecodex_ = principal_.get();
    ajustes_.ecodex = principal_->Url();
    ajustes_.comercioDigital = respaldo_->Url();
    ajustes_.caBundle = respaldo_->CaBundle();
    // A held request ends when the program gives up, whatever the machine's load.
    EscribirAjustes(GetParam().lento ? quenta::prueba::kSegundosConRetencion : ajustes_.segundosTotal);
    antes_ = principal_->Timbres() + respaldo_->Timbres();
    factura_ = Factura(800, 1160000);  // 116.00, paid in instalments
  }
  void TearDown() override {
    delete v.data();
    respaldo_->Reiniciar();
    PruebaRecibos::TearDown();
  }

  void EscribirAjustes(long segundosTotal) {
    ajustes_.segundosTotal = segundosTotal;
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  }
  int Emitidos() { return principal_->Timbres() + respaldo_->Timbres() - antes_; }
  void Esperar() {
    principal_->Esperar();
    respaldo_->Esperar();
  }

  void Abrir() {
    delete v.data();
    v = new frmRegistrarCobros;
    v->show();
    QApplication::processEvents();
  }
  QPushButton* Btn(const char* n) { return Control<QPushButton>(*v, QString::fromLatin1(n)); }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  // The first row of the search window `boton` opens.
  void Elegir(const char* boton) {
    AlMostrarModal([](QDialog& d) {
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
      Pulsar(d, 0);
    });
    Btn(boton)->click();
  }
  // Customer, invoice and payment form chosen, 50.00 typed: the form as the user fills it.
  void Llenar() {
    Elegir("cmdSelCliente");
    Elegir("cmdSelComprobante");
    Elegir("cmdSelFormaDePago");
    Control<QDateEdit>(*v, QStringLiteral("txtFecha"))->setDate(QDate(2026, 12, 5));
    Caja("txtImporteRecibo")->setText(QStringLiteral("50"));
  }
  // Presses `boton`; the folio the receipt viewer shows when it opens (empty when it does not).
  QString Pulsar_(const char* boton) {
    QString visto;
    QPushButton* b = Btn(boton);
    ConModal([b] { b->click(); },
             [&visto](QDialog& d) { visto = Control<QLineEdit>(d, QStringLiteral("txtRecibo_Folio"))->text(); });
    QApplication::processEvents();
    return visto;
  }
  bool Pendiente() { return v && Control<QLabel>(*v, QStringLiteral("lblPendiente"))->isVisible(); }

  PagoDeRecibo Pago() const {
    PagoDeRecibo p;
    p.idFactura = factura_;
    p.fecha = QDate(2026, 12, 5);
    p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
    p.importe = Moneda::DesdeEntero(50);
    return p;
  }

  static inline std::unique_ptr<FakePac> principal_, respaldo_;
  QPointer<frmRegistrarCobros> v;
  qint32 factura_ = 0;
  int antes_ = 0;
};

TEST_P(ReintentoDeRecibo, LosTimbresEmitidosSonLosRecibosGuardados) {
  const FallaDeRecibo& c = GetParam();
  FakePac& pac = c.respaldo ? *respaldo_ : *principal_;
  const char* operacion = c.respaldo ? "timbrar" : "TimbraXML";
  if (c.respaldo) principal_->Programar("TimbraXML", kRechazoEcodex);
  if (*c.accion) pac.Programar(operacion, c.accion, 1);

  if (c.muerte != Muerte::Ninguna) {
    // The program stops for good while it waits for the provider, or right after its answer.
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      if (c.muerte == Muerte::TrasLaRespuesta)
        EstablecerObservadorDePasos([](PasoTimbrado p) {
          if (p == PasoTimbrado::Timbrado) ::raise(SIGKILL);
        });
      EmitirRecibo(Pago());
      ::_exit(3);
    }
    if (c.muerte == Muerte::Esperando) {
      // The fake holds the request until the program is gone; bounded only against a fault.
      for (int i = 0; i < 1200 && pac.Cuenta(operacion) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_EQ(pac.Cuenta(operacion), 1) << "the request reached the provider";
      ::kill(hijo, SIGKILL);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
    Esperar();
    // A new window on the invoice shows the receipt the stopped program left.
    Abrir();
    Elegir("cmdSelCliente");
    Elegir("cmdSelComprobante");
    ASSERT_TRUE(Pendiente());
  } else {
    Abrir();
    Llenar();
    struct rlimit limite {};
    ::getrlimit(RLIMIT_FSIZE, &limite);
    if (c.disco) {
      // A full disk while the library writes the stamped file: files may not grow past the
      // sealed one's size until the library has answered.
      ::signal(SIGXFSZ, SIG_IGN);
      EstablecerObservadorDePasos([&](PasoTimbrado p) {
        if (p == PasoTimbrado::Llamada) {
          struct rlimit lleno = limite;
          lleno.rlim_cur = static_cast<rlim_t>(QFileInfo(Xml(F + 1)).size());
          ::setrlimit(RLIMIT_FSIZE, &lleno);
        } else if (p == PasoTimbrado::Timbrado) {
          ::setrlimit(RLIMIT_FSIZE, &limite);
        }
      });
    }
    const QString visto = Pulsar_("cmdGenerarRecibo");
    ::setrlimit(RLIMIT_FSIZE, &limite);
    EstablecerObservadorDePasos({});
    Esperar();
    if (!visto.isEmpty()) EXPECT_EQ(visto, QString::number(F + 1));
    else ASSERT_TRUE(Pendiente()) << dialogos->Textos().join(u'\n').toStdString();
  }
  // The retry gets the usual time-out back.
  if (c.lento) EscribirAjustes(quenta::prueba::kSegundosConRespuesta);

  const qint32 id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM Recibos")).toInt();
  ASSERT_GT(id, 0);
  // Which road the case took, for the report of the run.
  RecordProperty("pendiente", Pendiente() ? "si" : "no");
  if (Pendiente()) {
    // The window says what is pending and offers only the action that finishes it.
    EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblPendiente"))->text(),
              QStringLiteral("TIMBRADO PENDIENTE: RECIBO DE PAGO P%1 POR $50.00 SIN CONFIRMAR CON EL PAC (use Timbrar "
                             "para verificarlo)")
                  .arg(F + 1, 8, 10, QChar(u'0')));
    EXPECT_FALSE(Btn("cmdGenerarRecibo")->isEnabled());
    EXPECT_TRUE(Btn("cmdTimbrarPendiente")->isVisible());
    // The receipt's boxes show the pending receipt, its amount fixed: 116.00 owed before it,
    // 66.00 after it.
    EXPECT_EQ(Caja("txtFolioRecibo")->text() + u'|' + Caja("txtSaldoRecibo")->text() + u'|' +
                  Caja("txtImporteRecibo")->text() + u'|' + Caja("txtSaldoInsolutoRecibo")->text(),
              QString::number(F + 1) + QStringLiteral("|$116.00|$50.00|$66.00"));
    EXPECT_TRUE(Caja("txtImporteRecibo")->isReadOnly());
    // The customers' documents tree says so too.
    bool enArbol = false;
    for (const auto& n : BitacoraDeComprobantes::Documentos(0))
      if (n.tipo == BitacoraDeComprobantes::Tipo::Recibo && n.id == id)
        enArbol = BitacoraDeComprobantes::Texto(n) == QStringLiteral(" RECIBO DE PAGO %1 (TIMBRADO PENDIENTE)").arg(F + 1);
    EXPECT_TRUE(enArbol);
    // The issue button pressed again (as the pending message invites) issues nothing; nor does
    // the issue road itself, called for the invoice with a new payment: it finishes the pending
    // receipt instead.
    // (A window it might open is closed, so a fault here fails the test instead of holding it.)
    QPushButton* emitir = Btn("cmdGenerarRecibo");
    ConModal([emitir] { emitir->click(); }, [](QDialog&) {});
    EXPECT_EQ(Recibos_(), QStringLiteral("1"));
    // One press finishes it, the provider answering again.
    const QString visto = Pulsar_("cmdTimbrarPendiente");
    Esperar();
    EXPECT_EQ(visto, QString::number(F + 1)) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_TRUE(v.isNull() || !v->isVisible()) << "the window closes once the receipt is stamped";
  }
  if (c.disco) {
    EXPECT_GE(principal_->Cuenta("ObtenerComprobante"), 1) << "the stamp came by the download";
  }

  // One stamp issued, one receipt stored with it, its folio once, the invoice moved once.
  EXPECT_EQ(Emitidos(), 1);
  EXPECT_EQ(Recibos_(), QStringLiteral("1"));
  EXPECT_EQ(Recibo(id, "Folio"), QString::number(F + 1));
  EXPECT_EQ(Contador(), QString::number(F + 1));
  const QByteArray xml = BytesDe(Xml(F + 1));
  const DatosTimbre d = LeerTimbre(xml);
  ASSERT_TRUE(d.presente);
  EXPECT_EQ(Recibo(id, "UUID"), d.uuid);
  std::string detalle;
  EXPECT_TRUE(quenta::prueba::TimbreVerifica(xml.toStdString(), Datos().toStdString(), detalle)) << detalle;
  EXPECT_EQ(Venta(factura_, "Pagado") + u'|' + Venta(factura_, "Saldo"), QStringLiteral("500000|660000"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN "
                                                   "('PREPARADO', 'ENVIADO')")),
            QStringLiteral("0"));

  // A press after all that, from a form filled again, is a new payment: the next folio.
  Abrir();
  Llenar();
  EXPECT_FALSE(Pendiente());
  EXPECT_EQ(Pulsar_("cmdGenerarRecibo"), QString::number(F + 2))
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Emitidos(), 2);
  EXPECT_EQ(Venta(factura_, "Pagado"), QStringLiteral("1000000"));
}

INSTANTIATE_TEST_SUITE_P(
    Proveedores, ReintentoDeRecibo,
    ::testing::Values(FallaDeRecibo{"PrincipalTimbraYDaErrorHTTP", false, kPaginaDeError},
                      FallaDeRecibo{"PrincipalTimbraYDaBasura", false, kIlegible},
                      FallaDeRecibo{"PrincipalTimbraYCorta", false, R"({"tipo": "cortar"})"},
                      FallaDeRecibo{"PrincipalDiceYaTimbrado", false, R"({"tipo": "ya_timbrado"})"},
                      FallaDeRecibo{"PrincipalTardaDemasiado", false, quenta::prueba::kRetenerHastaQueCierre, true},
                      FallaDeRecibo{"DiscoLlenoAlGuardarLaRespuesta", false, "", false, true},
                      FallaDeRecibo{"RespaldoTimbraYDaErrorHTTP", true, kPaginaDeError},
                      FallaDeRecibo{"RespaldoTimbraYDaBasura", true, kIlegible},
                      FallaDeRecibo{"RespaldoTimbraYCorta", true, R"({"tipo": "cortar"})"},
                      FallaDeRecibo{"RespaldoDiceYaTimbrado", true, R"({"tipo": "ya_timbrado"})"},
                      FallaDeRecibo{"RespaldoTardaDemasiado", true, quenta::prueba::kRetenerHastaQueCierre, true},
                      FallaDeRecibo{"MuerteEsperandoAlPAC", false, quenta::prueba::kRetenerHastaQueCierre, false, false,
                                    Muerte::Esperando},
                      FallaDeRecibo{"MuerteTrasLaRespuesta", false, "", false, false, Muerte::TrasLaRespuesta}),
    NombreDeFalla);

} // namespace
