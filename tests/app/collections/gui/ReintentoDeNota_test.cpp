// A credit note whose stamping ends in doubt, driven through the credit-note window against fake
// providers that stamp each sealed document once and count what they issue: the stamps issued are
// the notes stored, no folio twice, the pending note finished by the window's Timbrar with the
// stamp the provider gave, and a second press of the issue button issues nothing. Crashes are
// real kills of a forked child.
#include "collections/gui/frmNotasDeCreditos.h"

#include "../../support/Ventanas.h"
#include "../NotaDePrueba.h"
#include "FakePac.h"
#include "SelvarPrueba.h"
#include "collections/BitacoraDeComprobantes.h"
#include "core/gui/Grilla.h"
#include "issuing/DiarioDeTimbrado.h"
#include "platform/SelvarLib.h"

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
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using quenta::prueba::FakePac;

namespace {

enum class MuerteNota { Ninguna, Esperando, TrasLaRespuesta };
struct FallaDeNota {
  const char* nombre;
  bool respaldo;       // the backup behaves so (the main provider refusing clearly); else the main one
  const char* accion;  // the fake's action for the stamping request ("" none)
  bool lento = false;  // the answer comes after the program stopped waiting (the fake holds it)
  bool disco = false;  // writing the stamped file fails on this machine
  MuerteNota muerte = MuerteNota::Ninguna;
};
void PrintTo(const FallaDeNota& f, std::ostream* os) { *os << f.nombre; }
std::string NombreDeFallaNota(const ::testing::TestParamInfo<FallaDeNota>& i) { return i.param.nombre; }

const char* const kRechazo = R"({"tipo": "fault", "texto": "(302) Sello mal formado"})";
const char* const kError500 =
    R"({"tipo": "hacer_y_cuerpo", "estado": 500, "cuerpo": "<html><body>Service Unavailable</body></html>"})";
const char* const kBasura = R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})";

class ReintentoDeNota : public MundoDeNotas, public ::testing::WithParamInterface<FallaDeNota> {
protected:
  static void TearDownTestSuite() {
    principal_.reset();
    respaldo_.reset();
  }

  void SetUp() override {
    // Each test its own folios: the fakes remember every document they stamped.
    F = 41 + 1000 * ++siguiente_;
    MundoDeNotas::SetUp();
    AsegurarAplicacion();
    RegistrarTimbradoDeNotasDeCredito();
    FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    o.timbradoUnico = true;
    if (!principal_) principal_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    if (!respaldo_) respaldo_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(principal_->Activo() && respaldo_->Activo());
    principal_->Reiniciar();
    respaldo_->Reiniciar();
    ajustes_.ecodex = principal_->Url();
    ajustes_.comercioDigital = respaldo_->Url();
    ajustes_.caBundle = respaldo_->CaBundle();
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234"};
    // A held request ends when the program gives up, whatever the machine's load.
    EscribirAjustes(GetParam().lento ? quenta::prueba::kSegundosConRetencion
                                     : quenta::prueba::kSegundosConRespuesta);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET UltimoFolioNotaCredito = %1 WHERE Id = 1").arg(F));
    factura_ = Factura(F, "1160");
    antes_ = principal_->Timbres() + respaldo_->Timbres();
  }
  void TearDown() override {
    delete v.data();
    EstablecerObservadorDePasos({});
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    principal_->Reiniciar();
    respaldo_->Reiniciar();
    qunsetenv("SELVAR_AJUSTES");
    MundoDeNotas::TearDown();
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
    v = new frmNotasDeCreditos;
    v->show();
    QApplication::processEvents();
  }
  QPushButton* Btn(const char* n) { return Control<QPushButton>(*v, QString::fromLatin1(n)); }
  void Elegir(const char* boton) {
    AlMostrarModal([](QDialog& d) {
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
      Pulsar(d, 0);
    });
    Btn(boton)->click();
  }
  // The form as the user fills it: a note of 58.00 with 16% VAT.
  void Llenar() {
    for (const char* b : {"cmdSelCliente", "cmdSelComprobante", "btSelTipoRelacion", "btSelFormaDePago"}) Elegir(b);
    Control<QLineEdit>(*v, QStringLiteral("txtNC_Alicuota"))->setText(QStringLiteral("16"));
    Control<QLineEdit>(*v, QStringLiteral("txtNC_Total"))->setText(QStringLiteral("58"));
  }
  // Presses `boton`; the folio the note's view shows when it opens (empty when it does not).
  QString Pulsar_(const char* boton) {
    QString visto;
    QPushButton* b = Btn(boton);
    ConModal([b] { b->click(); }, [&visto](QDialog& d) {
      visto = Control<QLineEdit>(d, QStringLiteral("txtNC_Folio"))->text();
      Control<QPushButton>(d, QStringLiteral("cmdSalir"))->click();
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return visto;
  }
  bool Pendiente() { return v && Control<QLabel>(*v, QStringLiteral("lblPendiente"))->isVisible(); }
  QString Folio8(int folio) { return QString::number(folio).rightJustified(8, u'0'); }

  static inline std::unique_ptr<FakePac> principal_, respaldo_;
  static inline int siguiente_ = 0;
  QPointer<frmNotasDeCreditos> v;
  quenta::prueba::AjustesPrueba ajustes_;
  void* biblioteca_ = nullptr;
  qint32 factura_ = 0;
  int antes_ = 0;
  int F = 41;  // the credit-note counter at the start of the test
};

TEST_P(ReintentoDeNota, LosTimbresEmitidosSonLasNotasGuardadas) {
  const FallaDeNota& c = GetParam();
  FakePac& pac = c.respaldo ? *respaldo_ : *principal_;
  const char* operacion = c.respaldo ? "timbrar" : "TimbraXML";
  if (c.respaldo) principal_->Programar("TimbraXML", kRechazo);
  if (*c.accion) pac.Programar(operacion, c.accion, 1);

  if (c.muerte != MuerteNota::Ninguna) {
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      if (c.muerte == MuerteNota::TrasLaRespuesta)
        EstablecerObservadorDePasos([](PasoTimbrado p) {
          if (p == PasoTimbrado::Timbrado) ::raise(SIGKILL);
        });
      TimbrarNotaDeCredito(Entrada(factura_, "58"));
      ::_exit(3);
    }
    if (c.muerte == MuerteNota::Esperando) {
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
      ::signal(SIGXFSZ, SIG_IGN);
      EstablecerObservadorDePasos([&](PasoTimbrado p) {
        if (p == PasoTimbrado::Llamada) {
          struct rlimit lleno = limite;
          lleno.rlim_cur = static_cast<rlim_t>(QFileInfo(XmlNota(F + 1)).size());
          ::setrlimit(RLIMIT_FSIZE, &lleno);
        } else if (p == PasoTimbrado::Timbrado) {
          ::setrlimit(RLIMIT_FSIZE, &limite);
        }
      });
    }
    const QString visto = Pulsar_("btNotaCredito");
    ::setrlimit(RLIMIT_FSIZE, &limite);
    EstablecerObservadorDePasos({});
    Esperar();
    if (!visto.isEmpty()) EXPECT_EQ(visto, Folio8(F + 1));
    else ASSERT_TRUE(Pendiente()) << dialogos->Textos().join(u'\n').toStdString();
  }
  // The retry gets the usual time-out back.
  if (c.lento) EscribirAjustes(quenta::prueba::kSegundosConRespuesta);

  const qint32 id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM Notas_de_Creditos")).toInt();
  ASSERT_GT(id, 0);
  // Which road the case took, for the report of the run.
  RecordProperty("pendiente", Pendiente() ? "si" : "no");
  if (Pendiente()) {
    EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblPendiente"))->text(),
              QStringLiteral("TIMBRADO PENDIENTE: NOTA DE CRÉDITO NC%1 POR $58.00 SIN CONFIRMAR CON EL PAC (use "
                             "Timbrar para verificarla)")
                  .arg(Folio8(F + 1)));
    EXPECT_FALSE(Btn("btNotaCredito")->isEnabled());
    EXPECT_TRUE(Btn("cmdTimbrarPendiente")->isVisible());
    // The note's boxes show the pending note, its figures fixed.
    auto* total = Control<QLineEdit>(*v, QStringLiteral("txtNC_Total"));
    auto* tasa = Control<QLineEdit>(*v, QStringLiteral("txtNC_Alicuota"));
    EXPECT_EQ(tasa->text() + u'|' + total->text() + u'|' + Control<QLineEdit>(*v, QStringLiteral("txtNC_SubTotal"))->text(),
              QStringLiteral("16.00|58.00|$50.00"));
    EXPECT_TRUE(total->isReadOnly() && tasa->isReadOnly());
    bool enArbol = false;
    for (const auto& n : BitacoraDeComprobantes::Documentos(0))
      if (n.tipo == BitacoraDeComprobantes::Tipo::NotaDeCredito && n.id == id)
        enArbol = BitacoraDeComprobantes::Texto(n) == QStringLiteral(" NOTA DE CRÉDITO %1 (TIMBRADO PENDIENTE)").arg(F + 1);
    EXPECT_TRUE(enArbol);
    // The issue button pressed again issues nothing.
    // (A window it might open is closed, so a fault here fails the test instead of holding it.)
    QPushButton* emitir = Btn("btNotaCredito");
    ConModal([emitir] { emitir->click(); }, [](QDialog&) {});
    EXPECT_EQ(CuantasNotas(), QStringLiteral("1"));
    // One press finishes it, the provider answering again.
    const QString visto = Pulsar_("cmdTimbrarPendiente");
    Esperar();
    EXPECT_EQ(visto, Folio8(F + 1)) << dialogos->Textos().join(u'\n').toStdString();
  }
  if (c.disco) {
    EXPECT_GE(principal_->Cuenta("ObtenerComprobante"), 1) << "the stamp came by the download";
  }

  // One stamp issued, one note stored with it under its folio, the invoice credited once.
  EXPECT_EQ(Emitidos(), 1);
  EXPECT_EQ(CuantasNotas(), QStringLiteral("1"));
  EXPECT_EQ(Nota(id, QStringLiteral("Status")) + u'|' + Nota(id, QStringLiteral("Folio")),
            QStringLiteral("ACTIVO|%1").arg(F + 1));
  EXPECT_EQ(Contador(), QString::number(F + 1));
  const QByteArray xml = Leer(XmlNota(F + 1));
  const DatosTimbre d = LeerTimbre(xml);
  ASSERT_TRUE(d.presente);
  EXPECT_EQ(Nota(id, QStringLiteral("UUID")), d.uuid);
  std::string detalle;
  EXPECT_TRUE(quenta::prueba::TimbreVerifica(xml.toStdString(), Datos().toStdString(), detalle)) << detalle;
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("580000"));

  // From a form filled again, a new note: the next folio.
  Abrir();
  Llenar();
  EXPECT_FALSE(Pendiente());
  EXPECT_EQ(Pulsar_("btNotaCredito"), Folio8(F + 2)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Emitidos(), 2);
  EXPECT_EQ(Venta(factura_, QStringLiteral("Total_NC")), QStringLiteral("1160000"));
}

INSTANTIATE_TEST_SUITE_P(
    Proveedores, ReintentoDeNota,
    ::testing::Values(FallaDeNota{"PrincipalTimbraYDaErrorHTTP", false, kError500},
                      FallaDeNota{"PrincipalTimbraYDaBasura", false, kBasura},
                      FallaDeNota{"PrincipalTimbraYCorta", false, R"({"tipo": "cortar"})"},
                      FallaDeNota{"PrincipalDiceYaTimbrado", false, R"({"tipo": "ya_timbrado"})"},
                      FallaDeNota{"PrincipalTardaDemasiado", false, quenta::prueba::kRetenerHastaQueCierre, true},
                      FallaDeNota{"DiscoLlenoAlGuardarLaRespuesta", false, "", false, true},
                      FallaDeNota{"RespaldoTimbraYDaErrorHTTP", true, kError500},
                      FallaDeNota{"RespaldoTimbraYDaBasura", true, kBasura},
                      FallaDeNota{"RespaldoTimbraYCorta", true, R"({"tipo": "cortar"})"},
                      FallaDeNota{"RespaldoDiceYaTimbrado", true, R"({"tipo": "ya_timbrado"})"},
                      FallaDeNota{"RespaldoTardaDemasiado", true, quenta::prueba::kRetenerHastaQueCierre, true},
                      FallaDeNota{"MuerteEsperandoAlPAC", false, quenta::prueba::kRetenerHastaQueCierre, false, false,
                                  MuerteNota::Esperando},
                      FallaDeNota{"MuerteTrasLaRespuesta", false, "", false, false, MuerteNota::TrasLaRespuesta}),
    NombreDeFallaNota);

} // namespace
