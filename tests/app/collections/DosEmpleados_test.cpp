// Two clerks on one issuer database, as two real processes (forked children, each with its own
// connection) against the fake provider on loopback: whoever leaves a message box open holds
// nothing another clerk needs, and a clerk who is refused or must wait is told promptly.
#include "../support/Ventanas.h"
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"
#include "support/Pantalla.h"
#include "admin/gui/Arranque.h"
#include "admin/gui/frmConfiguracionFolios.h"
#include "collections/ConsultasRecibo.h"
#include "core/CambiosDeDocumentos.h"
#include "support/IntercaladoSqlite.h"
#include "support/SentenciasSqlite.h"
#include "core/ArchivosINI.h"
#include "core/Reloj.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "collections/gui/frmNotasDeCreditos.h"
#include "collections/gui/frmRegistrarCobros.h"
#include "core/gui/Grilla.h"
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "records/Folios.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A clerk in a process of its own. Every message box it shows stays open (the process waits)
// until the test lets it go, and so does the step of the stamping road it is told to stop at;
// what it shows reaches the test as lines ("PASO" for the step).
class Empleado {
public:
  Empleado() = default;
  Empleado(const Empleado&) = delete;
  Empleado& operator=(const Empleado&) = delete;
  ~Empleado() {
    SoltarTodo();
    if (pid_ > 0 && Esperar(30) < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    Cerrar(aviso_[0]);
  }

  // Starts the clerk on `trabajo` (its exit status is what trabajo returns), stopping at `alto`.
  void Iniciar(MensajesGuion& dialogos, std::optional<PasoTimbrado> alto, const std::function<int()>& trabajo) {
    ASSERT_EQ(::pipe(aviso_), 0);
    ASSERT_EQ(::pipe(seguir_), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ != 0) {
      ::close(aviso_[1]);
      ::close(seguir_[0]);
      Abiertos().push_back(aviso_[0]);
      Abiertos().push_back(seguir_[1]);
      return;
    }
    // The other clerks' ends stay with the test: each one sees the end of its own pipe.
    for (int fd : Abiertos()) ::close(fd);
    ::close(aviso_[0]);
    ::close(seguir_[1]);
    // The test's own windows belong to the other clerk: nothing of them is painted here (the
    // painting threads were not copied by the fork).
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    // Its own connection, as another program has.
    (void)GestorBD.release();
    GestorBD = std::make_unique<ManejadorBD>(RutaBD);
    const int avisar = aviso_[1], esperar = seguir_[0];
    auto detenerse = [avisar, esperar](const QString& linea) {
      const QByteArray l = linea.simplified().toUtf8() + '\n';
      if (::write(avisar, l.constData(), static_cast<size_t>(l.size())) != l.size()) ::_exit(90);
      char c;
      (void)::read(esperar, &c, 1);  // a byte, or the end: the test let it go
    };
    dialogos.alMostrar = [detenerse](const MensajesGuion::Dialogo& d) { detenerse(d.texto); };
    if (alto)
      EstablecerObservadorDePasos([detenerse, paso = *alto](PasoTimbrado p) {
        if (p == paso) detenerse(QStringLiteral("PASO"));
      });
    ::_exit(trabajo());
  }

  // The next line, waiting at most `segundos`; nothing when none came.
  std::optional<QString> Linea(int segundos) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      const qsizetype fin = leido_.indexOf('\n');
      if (fin >= 0) {
        const QString l = QString::fromUtf8(leido_.left(fin));
        leido_.remove(0, fin + 1);
        return l;
      }
      const qint64 resta = segundos * 1000LL - t.elapsed();
      if (resta <= 0) return std::nullopt;
      pollfd p{aviso_[0], POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(resta)) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(aviso_[0], buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      leido_.append(buf, n);
    }
  }
  // Lets the step or the box it waits at go.
  void Seguir() {
    const char c = 1;
    if (seguir_[1] >= 0) (void)::write(seguir_[1], &c, 1);
  }
  // From now on nothing it shows waits.
  void SoltarTodo() { Cerrar(seguir_[1]); }
  // Ends the clerk's program at once, as a crash or a power cut does: what it left stays as it was.
  void Matar() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Its exit status, waiting at most `segundos`; -1 when it is still running.
  int Esperar(int segundos) {
    for (int i = 0; i < segundos * 10; ++i) {
      int estado = 0;
      if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 100 + WTERMSIG(estado);
      }
      ::usleep(100000);
    }
    return -1;
  }

private:
  static std::vector<int>& Abiertos() {
    static std::vector<int> fds;
    return fds;
  }
  static void Cerrar(int& fd) {
    if (fd < 0) return;
    std::erase(Abiertos(), fd);
    ::close(fd);
    fd = -1;
  }

  pid_t pid_ = -1;
  int aviso_[2] = {-1, -1}, seguir_[2] = {-1, -1};
  QByteArray leido_;
};

enum class Documento { Recibo, Nota };

// The first box after a stamping (the receipt's own follows it).
// A stamped receipt gets one message, its own.
const QString kTimbrado = QStringLiteral("Recibo de pago timbrado con éxito.");

class DosEmpleados : public PruebaRecibos {
protected:
  void SetUp() override {
    PruebaRecibos::SetUp();
    if (HasFatalFailure()) return;
    RegistrarTimbradoDeNotasDeCredito();
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET SerieNotaCredito = 'NC', UltimoFolioNotaCredito = %1 WHERE Id = 1;")
                           .arg(F));
    relacion_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt();
    forma_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM FormasDePago WHERE Codigo = '03'")).toInt();
    ASSERT_GT(relacion_, 0);
    ASSERT_GT(forma_, 0);
  }

  PagoDeRecibo Pago(qint32 factura, const char* importe) {
    return PagoSencillo(factura, importe);
  }

  // The work of a clerk: 0 when its document was stamped, 1 otherwise.
  std::function<int()> Emitir(Documento d, qint32 factura, const char* importe) {
    if (d == Documento::Recibo)
      return [=, this] { return EmitirRecibo(Pago(factura, importe)) == ResultadoRecibo::Timbrado ? 0 : 1; };
    return [e = Nota(factura, importe)] { return TimbrarNotaDeCredito(e).resultado == ResultadoTimbrado::Timbrada ? 0 : 1; };
  }
  // A credit note of `importe` (VAT included, 16%) on the invoice.
  EntradaNotaDeCredito Nota(qint32 factura, const char* importe) const {
    EntradaNotaDeCredito e;
    e.idVenta = factura;
    e.idTipoRelacion = relacion_;
    e.idFormaDePago = forma_;
    e.alicuota = Moneda::DesdeEntero(16);
    e.total = *Moneda::DesdeTexto(QString::fromLatin1(importe));
    return e;
  }

  void TearDown() override {
    EstablecerAperturaDeCertificados({});
    // The start watches the file from then on.
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    frmMain::Descargar();
    PruebaRecibos::TearDown();
  }

  QString Cuenta(const char* sql) { return ConsultaDirecta(RutaBD, QString::fromLatin1(sql)); }
  // A saved sales note of the test's customer, one line: 100.00 + 16% VAT.
  qint32 NotaDeVenta() {
    SqlDirecto(RutaBD, pendiente::SqlDeNotaDeVenta());
    return Cuenta("SELECT MAX(Id) FROM Ventas").toInt();
  }
  // The list of databases names only the shared one, as on the other clerk's computer.
  void ListaConLaBase() {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((RutaBD + QStringLiteral("\r\n")).toUtf8());
  }
  // Whether another program could take the receipts' lock now.
  static bool ReciboLibre() {
    const int fd = ::open(QFile::encodeName(RutaBD + QStringLiteral("-recibos.lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool libre = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return libre;
  }
  static bool VentanaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<frmMain*>(w) && w->isVisible()) return true;
    return false;
  }

  qint32 relacion_ = 0, forma_ = 0;
};

// What the clerk who comes second is told, while the first one's document is under way.
struct Carrera {
  const char* nombre;
  Documento primero, segundo;
  const char* aviso;
};

class PagoYNotaALaVez : public DosEmpleados, public ::testing::WithParamInterface<Carrera> {};

// Both clerks ask 700.00 of an invoice of 1,160.00. The first one stops after its document took
// its folio (its amount counts from then on); the second is refused at once and leaves the box
// open; the first then finishes while that box is still open, and is told so.
TEST_P(PagoYNotaALaVez, UnoLoObtieneYElOtroSeEnteraSinDetenerlo) {
  const Carrera c = GetParam();
  const qint32 f = Factura(701, 11600000);
  Empleado primero, segundo;
  primero.Iniciar(*dialogos, PasoTimbrado::Preparado, Emitir(c.primero, f, "700"));
  ASSERT_EQ(primero.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("PASO"));

  // Only a second receipt waits for the other clerk's receipt, a bounded time of the program's
  // clock: here a clock that steps a second at each reading. Every other clerk's clock stands
  // still, so one that waited would never be told.
  auto trabajo = Emitir(c.segundo, f, "700");
  if (c.primero == Documento::Recibo && c.segundo == Documento::Recibo)
    trabajo = [trabajo] {
      FijarReloj([t = kAhoraDePrueba]() mutable { return t = t.addSecs(1); });
      return trabajo();
    };
  segundo.Iniciar(*dialogos, std::nullopt, trabajo);
  const std::optional<QString> aviso = segundo.Linea(kSegundosHastaUnCuelgue);
  ASSERT_TRUE(aviso.has_value()) << "the second clerk was never told";
  EXPECT_TRUE(aviso->contains(QString::fromUtf8(c.aviso))) << aviso->toStdString();
  // Told while the first clerk still holds its document (and the receipts' lock, for a receipt).
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado = 'PREPARADO' AND Dueno <> ''"),
            QStringLiteral("1"));
  EXPECT_EQ(ReciboLibre(), c.primero == Documento::Nota);

  // The second clerk's box stays open while the first one goes on to the end (a stamped note
  // announces nothing; a receipt does).
  primero.Seguir();
  const std::optional<QString> final =
      c.primero == Documento::Recibo ? primero.Linea(kSegundosHastaUnCuelgue) : std::optional<QString>();
  primero.SoltarTodo();
  EXPECT_EQ(primero.Esperar(kSegundosHastaUnCuelgue), 0) << final.value_or(QStringLiteral("(nothing)")).toStdString();
  segundo.SoltarTodo();
  EXPECT_EQ(segundo.Esperar(kSegundosHastaUnCuelgue), 1);
  if (c.primero == Documento::Recibo) {
    EXPECT_EQ(final.value_or(QString()), kTimbrado);
    EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Total_NC"), QStringLiteral("7000000|0"));
  } else {
    EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Total_NC"), QStringLiteral("0|7000000"));
  }
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Recibos") + u'|' + Cuenta("SELECT COUNT(*) FROM Notas_de_Creditos"),
            QString::fromLatin1(c.primero == Documento::Recibo ? "1|0" : "0|1"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PagoYNotaALaVez,
    ::testing::Values(Carrera{"ReciboYNota", Documento::Recibo, Documento::Nota, "no puede superar"},
                      Carrera{"NotaYNota", Documento::Nota, Documento::Nota, "no puede superar"},
                      Carrera{"NotaYRecibo", Documento::Nota, Documento::Recibo, "no puede ser mayor al saldo"},
                      Carrera{"ReciboYRecibo", Documento::Recibo, Documento::Recibo, "Otro usuario está emitiendo"}),
    [](const ::testing::TestParamInfo<Carrera>& i) { return std::string(i.param.nombre); });

// A clerk who leaves the box after its stamped receipt open holds no lock: another clerk pays
// the same invoice meanwhile.
TEST_F(DosEmpleados, UnMensajeAbiertoNoDetieneAlOtroEmpleado) {
  const qint32 f = Factura(702, 11600000);
  Empleado primero, segundo;
  primero.Iniciar(*dialogos, std::nullopt, Emitir(Documento::Recibo, f, "700"));
  ASSERT_EQ(primero.Linea(kSegundosHastaUnCuelgue).value_or(QString()), kTimbrado);

  segundo.Iniciar(*dialogos, std::nullopt, Emitir(Documento::Recibo, f, "400"));
  EXPECT_EQ(segundo.Linea(kSegundosHastaUnCuelgue).value_or(QString()), kTimbrado);
  primero.SoltarTodo();
  segundo.SoltarTodo();
  EXPECT_EQ(primero.Esperar(kSegundosHastaUnCuelgue), 0);
  EXPECT_EQ(segundo.Esperar(kSegundosHastaUnCuelgue), 0);
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("11000000|600000"));
}

// A start-up settlement racing a clerk whose provider has just answered: the attempt's state and
// owner, compared in the settlement's write transaction, say it is that clerk's, so the settlement
// leaves it alone and the clerk stores its own stamp once.
TEST_F(DosEmpleados, LaRecuperacionNoTomaElIntentoDeOtroProceso) {
  const qint32 f = Factura(705, 11600000);
  const int antes = ecodex_->Timbres();
  Empleado primero;
  primero.Iniciar(*dialogos, PasoTimbrado::Timbrado, Emitir(Documento::Recibo, f, "300"));
  ASSERT_EQ(primero.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("PASO"));
  EXPECT_EQ(RecuperarTimbradosPendientes(false), 1);
  EXPECT_EQ(Cuenta("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = 'PAGO'"), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Cuenta("SELECT COALESCE(UUID, '') FROM Recibos"), QString());
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 0);
  primero.Seguir();
  primero.SoltarTodo();
  EXPECT_EQ(primero.Esperar(kSegundosHastaUnCuelgue), 0);
  EXPECT_EQ(Cuenta("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = 'PAGO'"), QStringLiteral("TIMBRADO"));
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("3000000"));
}

// A clerk issues a receipt against a slow provider, holding the receipts' lock; another clerk
// starts the program on the same database meanwhile. Its main window shows while the first clerk
// still holds the lock, the pending receipt is left to its owner, who finishes it once. The
// program's clock stands still here, so a wait for the lock would never end by itself: the first
// clerk lets go only once the start shows the busy pointer of such a wait, and a start that
// waited then takes the lock.
TEST_F(DosEmpleados, ElInicioNoEsperaAlQueEstaEmitiendo) {
  AsegurarAplicacion();
  const qint32 f = Factura(706, 11600000);
  Empleado primero;
  primero.Iniciar(*dialogos, PasoTimbrado::Preparado, Emitir(Documento::Recibo, f, "300"));
  ASSERT_EQ(primero.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("PASO"));
  ListaConLaBase();
  QElapsedTimer reloj;
  bool soltado = false;
  QTimer vigia;
  vigia.setInterval(50);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    const QCursor* puntero = QGuiApplication::overrideCursor();
    const bool esperando = puntero && puntero->shape() == Qt::WaitCursor;
    if (soltado || (!esperando && reloj.elapsed() < kSegundosHastaUnCuelgue * 1000LL)) return;
    soltado = true;
    primero.Seguir();
    primero.SoltarTodo();
  });
  reloj.start();
  vigia.start();
  RegistrarArranque();
  ASSERT_TRUE(Arrancar());
  vigia.stop();
  EXPECT_TRUE(VentanaPrincipal());
  CapturarVentana(frmMain::Instancia(), QStringLiteral("inicio_con_otro_emitiendo"));
  EXPECT_FALSE(soltado) << "the start waited for the other clerk to let go";
  EXPECT_FALSE(ReciboLibre());
  // Nothing of the first clerk's receipt was touched, nor was anything said.
  EXPECT_EQ(Cuenta("SELECT Estado || '|' || (Dueno <> '') FROM IntentosDeTimbrado"), QStringLiteral("PREPARADO|1"));
  EXPECT_EQ(Recibos_(), QStringLiteral("1"));
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();

  primero.Seguir();
  primero.SoltarTodo();
  EXPECT_EQ(primero.Linea(kSegundosHastaUnCuelgue).value_or(QString()), kTimbrado);
  EXPECT_EQ(primero.Esperar(kSegundosHastaUnCuelgue), 0);
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("3000000"));
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Recibos WHERE COALESCE(UUID, '') <> ''"), QStringLiteral("1"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
}

// The database lies on a network share and a program on another computer is stamping a receipt
// (its attempt names that computer). A start here leaves that receipt to it: nothing is asked of
// a provider, nothing said, the attempt keeps its state and owner, the receipt its row.
TEST_F(DosEmpleados, ElInicioDejaElReciboDeOtraComputadora) {
  AsegurarAplicacion();
  const qint32 f = Factura(707, 11600000);
  const qint32 lejano = ReciboDeOtraComputadora(f, 2000000, F + 1);
  ListaConLaBase();
  RegistrarArranque();
  ASSERT_TRUE(Arrancar());
  EXPECT_TRUE(VentanaPrincipal());
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();
  auto Intento = [&] {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado || '|' || Dueno FROM IntentosDeTimbrado WHERE "
                                                  "Id_Documento = %1").arg(lejano));
  };
  EXPECT_EQ(Intento(), QStringLiteral("ENVIADO|") + kDuenoLejano);
  EXPECT_EQ(Recibo(lejano, "status") + u'|' + Recibo(lejano, "COALESCE(UUID, '')"), QStringLiteral("ACTIVO|"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML") + ecodex_->Cuenta("ObtenerComprobante"), 0);
  // Nor does a later settlement of this program touch it.
  EXPECT_EQ(RecuperarTimbradosPendientes(true), 1);
  EXPECT_EQ(RecuperarRecibosPendientes(true), 1);
  EXPECT_EQ(Intento(), QStringLiteral("ENVIADO|") + kDuenoLejano);
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("0"));
}

// A plain box raised while the database is being written is shown once the write is over: the
// box never holds the database.
TEST_F(DosEmpleados, NingunMensajeSeMuestraConLaBaseTomada) {
  const qint32 f = Factura(703, 11600000);
  std::vector<bool> enTransaccion;
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo&) {
    enTransaccion.push_back(GestorBD->EnTransaccion() || !ReciboLibre());
  };
  // Refused in the amount's check, in the note's folio transaction, and stamped.
  EXPECT_EQ(EmitirRecibo(Pago(f, "2000")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(Emitir(Documento::Nota, f, "2000")(), 1);
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::Timbrado);
  // One message for the stamped receipt, its own.
  ASSERT_EQ(dialogos->Textos().size(), 3u) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos()[1].contains(QStringLiteral("no puede superar")));
  EXPECT_EQ(enTransaccion, std::vector<bool>(3, false));
  // A question still needs its answer at once, transaction or not.
  {
    Transaccion t(*GestorBD);
    MsgInformacion(QStringLiteral("después"), TituloSistema);
    EXPECT_FALSE(MsgPregunta(QStringLiteral("¿ahora?"), TituloSistema));
    EXPECT_EQ(dialogos->Textos().size(), 4u);
  }
  EXPECT_EQ(dialogos->Textos().mid(3), (QStringList{QStringLiteral("¿ahora?"), QStringLiteral("después")}));
}

// Plain boxes raised while the receipts' lock is held wait for it, whatever inner holds end
// meanwhile (write transactions, a nested hold), and then show in the order they were raised, the
// lock already free for the other clerks.
TEST_F(DosEmpleados, LosMensajesEsperanAQueSeSuelteElCandadoDeRecibos) {
  std::vector<bool> libre;
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo&) { libre.push_back(ReciboLibre()); };
  {
    recibos_detalle::EnCurso enCurso;
    ASSERT_TRUE(enCurso.Tomado());
    ASSERT_FALSE(ReciboLibre());
    {
      Transaccion t(*GestorBD);
      MsgInformacion(QStringLiteral("uno"), TituloSistema);
      {
        RetenerMensajes retener;
        MsgExclamacion(QStringLiteral("dos"), TituloSistema);
      }
      EXPECT_TRUE(t.Confirmar());
    }
    MsgCritico(QStringLiteral("tres"), TituloSistema);
    {
      Transaccion t(*GestorBD);
      MsgInformacion(QStringLiteral("cuatro"), TituloSistema);
    }
    EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'|').toStdString();
  }
  EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"),
                                             QStringLiteral("cuatro")}));
  EXPECT_EQ(libre, std::vector<bool>(4, true));
}

// A clerk with a data folder of its own (another account, or the database taken to another
// computer) cannot read the key's password the first clerk saved: it is told why, "Certificados y
// Folios" opens, and after entering it once there it stamps; the first clerk still stamps, never
// asked again. A password the first clerk then changes is asked once more on the other account.
TEST_F(DosEmpleados, OtraCarpetaDeDatosTimbraTrasEscribirLaClaveUnaVez) {
  AsegurarAplicacion();
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  EstablecerAperturaDeCertificados(AbrirCertificadosYFolios);  // as the program's start does
  const qint32 f = Factura(704, 11600000);
  const QByteArray primera = qgetenv("QUENTA_HOME");
  QTemporaryDir otra;
  ASSERT_TRUE(otra.isValid());
  auto Ventana = [] {
    QCoreApplication::processEvents();  // it opens at the next turn of the event loop
    for (QMdiSubWindow* s : frmMain::Instancia().Area()->subWindowList())
      if (s->widget() && s->widget()->objectName() == QStringLiteral("frmConfiguracionFolios")) return s->widget();
    return static_cast<QWidget*>(nullptr);
  };

  qputenv("QUENTA_HOME", otra.path().toUtf8());
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(dialogos->Textos(), QStringList{TextoClaveDeOtraCuenta()});
  EXPECT_EQ(Recibos_(), QStringLiteral("0"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  QWidget* v = Ventana();
  ASSERT_NE(v, nullptr);
  auto* clave = v->findChild<QLineEdit*>(QStringLiteral("txtClave"));
  ASSERT_NE(clave, nullptr);
  EXPECT_EQ(clave->text(), QString());
  clave->setText(QStringLiteral("12345678a"));
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  v->findChild<QPushButton*>(QStringLiteral("cmdAceptar"))->click();
  EXPECT_EQ(dialogos->Textos().size(), 1u) << dialogos->Textos().join(u'|').toStdString();
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();

  qputenv("QUENTA_HOME", primera);
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "200")), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_FALSE(dialogos->Textos().contains(TextoClaveDeOtraCuenta()));
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("3000000"));

  // The first clerk changes the password (a new key): the other account's copy is gone with it.
  Folios fo;
  ASSERT_TRUE(fo.Cargar(1));
  ASSERT_TRUE(fo.setClave(QStringLiteral("nueva")));
  ASSERT_TRUE(fo.Grabar());
  EXPECT_EQ(fo.Clave(), QStringLiteral("nueva"));
  qputenv("QUENTA_HOME", otra.path().toUtf8());
  ASSERT_TRUE(fo.Cargar(1));
  EXPECT_TRUE(fo.ClaveDeOtraCuenta());
  qputenv("QUENTA_HOME", primera);
}

// A clerk on another account who lacks the setup right that "Certificados y Folios" asks for is
// told who can enter the password there, in one box, and no window opens only to refuse them; one
// with the right is sent there as before.
TEST_F(DosEmpleados, LaClaveDeOtraCuentaDiceQuienPuedeEscribirla) {
  AsegurarAplicacion();
  EstablecerAperturaDeCertificados(AbrirCertificadosYFolios);  // as the program's start does
  const qint32 f = Factura(705, 11600000);
  const QByteArray primera = qgetenv("QUENTA_HOME");
  QTemporaryDir otra;
  ASSERT_TRUE(otra.isValid());
  auto Ventana = [] {
    QCoreApplication::processEvents();  // it opens at the next turn of the event loop
    for (QMdiSubWindow* s : frmMain::Instancia().Area()->subWindowList())
      if (s->widget() && s->widget()->objectName() == QStringLiteral("frmConfiguracionFolios")) return s;
    return static_cast<QMdiSubWindow*>(nullptr);
  };
  const QString motivo = QStringLiteral("La contraseña de la llave privada se guardó en otra cuenta de usuario o en otra "
                                        "computadora y no se puede leer en esta. ");
  const struct {
    const char* nombre;
    int setup;  // Usuarios.Admin_Setup of the clerk
    QString texto;
    bool abre;
  } casos[] = {
      {"con permiso de setup", -1,
       motivo + QStringLiteral("Escríbala una vez en \"Certificados y Folios\": quedará guardada también para esta cuenta, "
                               "sin cambiar la de los demás usuarios."),
       true},
      {"sin permiso de setup", 0,
       motivo + QStringLiteral("Su usuario no tiene el permiso de setup (\"Setup del Sistema, folios y certificados\"), que "
                               "pide \"Certificados y Folios\": un usuario que lo tenga debe entrar al programa en esta "
                               "cuenta de esta computadora y escribirla una vez allí: quedará guardada también para esta "
                               "cuenta, sin cambiar la de los demás usuarios."),
       false},
      // Certificate and key in another account's private store too: chosen with the password.
      {"archivos sin permiso de setup", 0,
       QStringLiteral("El certificado, la llave privada y su contraseña se guardaron en otra cuenta de usuario o en otra "
                      "computadora y no se pueden leer en esta. Su usuario no tiene el permiso de setup (\"Setup del "
                      "Sistema, folios y certificados\"), que pide \"Certificados y Folios\": un usuario que lo tenga "
                      "debe entrar al programa en esta cuenta de esta computadora y elegir el certificado y la llave y "
                      "escribir la contraseña una vez allí: quedarán guardados también para esta cuenta, sin cambiar los "
                      "de los demás usuarios."),
       false},
  };
  qputenv("QUENTA_HOME", otra.path().toUtf8());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (QByteArray(c.nombre).startsWith("archivos")) {
      const QString lejos = QStringLiteral("/home/otra-cuenta/.local/share/quenta/certificados/30001000000500003416");
      SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET Archivo_Cer = '%1.cer', Archivo_Key = '%1.key' WHERE Id = 1").arg(lejos));
    }
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Usuarios SET Admin_Setup = %1 WHERE Id = 1").arg(c.setup));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    dialogos->Limpiar();
    EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
    QMdiSubWindow* v = Ventana();
    EXPECT_EQ(dialogos->Textos().join(u'\n').toStdString(), c.texto.toStdString());
    EXPECT_EQ(v != nullptr, c.abre);
    EXPECT_EQ(Recibos_(), QStringLiteral("0"));
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
    if (v) {
      v->close();
      QCoreApplication::processEvents();
    }
  }
  qputenv("QUENTA_HOME", primera);
}

// The certificate and key the first clerk saved lie in its private store, which another data folder
// cannot read (another account, or the database taken to another computer): the other clerk is told
// why, with the password, in one message, the window opens, and after choosing the files and typing
// the password once there it stamps with its own copies. The row keeps the first clerk's files: the
// first clerk still stamps, never asked.
TEST_F(DosEmpleados, OtraCarpetaSinLosArchivosTimbraTrasElegirlosUnaVez) {
  AsegurarAplicacion();
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  EstablecerAperturaDeCertificados(AbrirCertificadosYFolios);  // as the program's start does
  const qint32 f = Factura(705, 11600000);
  const QByteArray primera = qgetenv("QUENTA_HOME");
  QTemporaryDir otra;
  ASSERT_TRUE(otra.isValid());
  const QString nombre = QStringLiteral("30001000000500003416");
  // The clerks' own files (the row starts on the repository's).
  QTemporaryDir propios;
  ASSERT_TRUE(propios.isValid());
  const QString csd = propios.path() + u'/';
  for (const char* ext : {".cer", ".key"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENTA_TEST_DATA "/sat/csd/") + nombre + QLatin1String(ext),
                            csd + nombre + QLatin1String(ext)));
  const QString almacenPrimero = QString::fromUtf8(primera) + QStringLiteral("/certificados");
  const QString almacenOtro = otra.path() + QStringLiteral("/certificados");
  auto Ventana = [] {
    QCoreApplication::processEvents();  // it opens at the next turn of the event loop
    for (QMdiSubWindow* s : frmMain::Instancia().Area()->subWindowList())
      if (s->widget() && s->widget()->objectName() == QStringLiteral("frmConfiguracionFolios")) return s->widget();
    return static_cast<QWidget*>(nullptr);
  };
  auto Cerrar = [] {
    frmMain::Instancia().Area()->closeAllSubWindows();
    QCoreApplication::processEvents();
  };
  // Chooses the test certificate and key in the window, types `clave` and saves; the messages shown.
  auto Elegir = [&](QWidget* v, const QString& clave) {
    dialogos->Limpiar();
    dialogos->ResponderTexto(csd + nombre + QStringLiteral(".cer"));
    v->findChild<QPushButton*>(QStringLiteral("cmdSelArchivoCER"))->click();
    dialogos->ResponderTexto(csd + nombre + QStringLiteral(".key"));
    v->findChild<QPushButton*>(QStringLiteral("cmdSelArchivoKEY"))->click();
    v->findChild<QLineEdit*>(QStringLiteral("txtClave"))->setText(clave);
    dialogos->Responder(Mensajes::Respuesta::Si);
    v->findChild<QPushButton*>(QStringLiteral("cmdAceptar"))->click();
    QStringList mensajes;
    for (const MensajesGuion::Dialogo& d : dialogos->Mostrados())
      if (d.tipo == MensajesGuion::Tipo::Mensaje) mensajes << d.texto;
    return mensajes;
  };
  const QString filaCer = almacenPrimero + u'/' + nombre + QStringLiteral(".cer");
  const QString filaKey = almacenPrimero + u'/' + nombre + QStringLiteral(".key");
  auto Fila = [] {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT Archivo_Cer || '|' || Archivo_Key FROM Folios")).toStdString();
  };

  const int antes = ecodex_->Timbres();
  // The first clerk saves the certificate: copied into its private store, the row names the copies.
  Cerrar();
  AbrirCertificadosYFolios();
  QWidget* v = Ventana();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Elegir(v, QStringLiteral("12345678a")).size(), 1);
  ASSERT_EQ(Fila(), (filaCer + u'|' + filaKey).toStdString());
  Cerrar();

  // Another computer: the first store is not there.
  ASSERT_TRUE(QDir().rename(almacenPrimero, almacenPrimero + QStringLiteral("-lejos")));
  qputenv("QUENTA_HOME", otra.path().toUtf8());
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(dialogos->Textos(), QStringList{TextoArchivosDeOtraCuenta(true)});
  EXPECT_EQ(Recibos_(), QStringLiteral("0"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  v = Ventana();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->findChild<QLineEdit*>(QStringLiteral("txtClave"))->text(), QString());
  const QStringList mensajes = Elegir(v, QStringLiteral("12345678a"));
  EXPECT_EQ(mensajes.size(), 1) << mensajes.join(u'|').toStdString();
  EXPECT_EQ(Fila(), (filaCer + u'|' + filaKey).toStdString()) << "the first clerk's files stay in the row";
  EXPECT_TRUE(QFileInfo(almacenOtro + u'/' + nombre + QStringLiteral(".key")).isReadable());
  Cerrar();
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Ventana(), nullptr);

  // Back on the first clerk's folder, the other one's store out of reach: it stamps, never asked.
  ASSERT_TRUE(QDir().rename(almacenPrimero + QStringLiteral("-lejos"), almacenPrimero));
  ASSERT_TRUE(QDir().rename(almacenOtro, almacenOtro + QStringLiteral("-lejos")));
  qputenv("QUENTA_HOME", primera);
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "200")), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_FALSE(dialogos->Textos().contains(TextoArchivosDeOtraCuenta(false)));
  EXPECT_FALSE(dialogos->Textos().contains(TextoArchivosDeOtraCuenta(true)));
  EXPECT_EQ(Ventana(), nullptr);
  EXPECT_EQ(ecodex_->Timbres() - antes, 2);
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("3000000"));

  // The other folder without any copy it can read, its password still there: only the files are asked for.
  ASSERT_TRUE(QDir().rename(almacenPrimero, almacenPrimero + QStringLiteral("-lejos")));
  qputenv("QUENTA_HOME", otra.path().toUtf8());
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(dialogos->Textos(), QStringList{TextoArchivosDeOtraCuenta(false)});
  EXPECT_NE(Ventana(), nullptr);
  EXPECT_EQ(ecodex_->Timbres() - antes, 2);
  Cerrar();

  // Its copies back but its key file new: only the password is typed again, in a window that shows
  // this folder's own copies; the row still keeps the first clerk's files.
  ASSERT_TRUE(QDir().rename(almacenOtro + QStringLiteral("-lejos"), almacenOtro));
  ASSERT_TRUE(QFile::remove(otra.path() + QStringLiteral("/Selvar.key")));
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(dialogos->Textos(), QStringList{TextoClaveDeOtraCuenta()});
  v = Ventana();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->findChild<QLineEdit*>(QStringLiteral("txtArchivo_Cer"))->text(),
            almacenOtro + u'/' + nombre + QStringLiteral(".cer"));
  v->findChild<QLineEdit*>(QStringLiteral("txtClave"))->setText(QStringLiteral("12345678a"));
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  v->findChild<QPushButton*>(QStringLiteral("cmdAceptar"))->click();
  EXPECT_EQ(dialogos->Textos().size(), 1u) << dialogos->Textos().join(u'|').toStdString();
  EXPECT_EQ(Fila(), (filaCer + u'|' + filaKey).toStdString());
  Cerrar();
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(ecodex_->Timbres() - antes, 3);
  qputenv("QUENTA_HOME", primera);
  ASSERT_TRUE(QDir().rename(almacenPrimero + QStringLiteral("-lejos"), almacenPrimero));
}

// ---------------------------------------------------------------- a pending document met

// A clerk at this process's window, the payment or the credit-note window, on the test's invoice.
class VentanaDeEmpleado {
public:
  explicit VentanaDeEmpleado(Documento d) : d_(d) {
    AsegurarAplicacion();
    if (d == Documento::Recibo) v_ = new frmRegistrarCobros;
    else v_ = new frmNotasDeCreditos;
    v_->show();
    QApplication::processEvents();
  }
  ~VentanaDeEmpleado() { delete v_.data(); }

  // The form filled as the user does it: customer, invoice, payment form (and relation), amount.
  void Llenar(const char* importe) {
    const bool recibo = d_ == Documento::Recibo;
    for (const char* b : recibo ? std::vector<const char*>{"cmdSelCliente", "cmdSelComprobante", "cmdSelFormaDePago"}
                                : std::vector<const char*>{"cmdSelCliente", "cmdSelComprobante", "btSelTipoRelacion",
                                                           "btSelFormaDePago"}) {
      AlMostrarModal([](QDialog& dlg) {
        Control<Grilla>(dlg, QStringLiteral("VSBuscar"))->setFilaActual(1);
        Pulsar(dlg, 0);
      });
      Btn(b)->click();
    }
    if (recibo) {
      Control<QDateEdit>(*v_, QStringLiteral("txtFecha"))->setDate(QDate(2026, 12, 9));
      Control<QLineEdit>(*v_, QStringLiteral("txtImporteRecibo"))->setText(QString::fromLatin1(importe));
    } else {
      Control<QLineEdit>(*v_, QStringLiteral("txtNC_Alicuota"))->setText(QStringLiteral("16"));
      Control<QLineEdit>(*v_, QStringLiteral("txtNC_Total"))->setText(QString::fromLatin1(importe));
    }
  }
  // Presses the issue button ("Generar …") or the pending line's "Timbrar"; the folio and amount
  // the document's view shows when one opens ("" when none does).
  QString Pulsar_(bool timbrarPendiente) {
    const bool recibo = d_ == Documento::Recibo;
    QPushButton* b = Btn(timbrarPendiente ? "cmdTimbrarPendiente" : recibo ? "cmdGenerarRecibo" : "btNotaCredito");
    QString visto;
    ConModal([b] { b->click(); }, [&](QDialog& dlg) {
      visto = Texto(dlg, recibo ? "txtRecibo_Folio" : "txtNC_Folio") + u'|' +
              Texto(dlg, recibo ? "txtRecibo_Monto" : "txtNC_Monto");
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return visto;
  }
  bool Abierta() const { return v_ && v_->isVisible(); }
  QString Caja(const char* n) const { return Texto(*v_, n); }
  bool ConPendiente() const { return Abierta() && Control<QLabel>(*v_, QStringLiteral("lblPendiente"))->isVisible(); }

private:
  QPushButton* Btn(const char* n) { return Control<QPushButton>(*v_, QString::fromLatin1(n)); }
  static QString Texto(const QWidget& w, const char* n) { return Control<QLineEdit>(w, QString::fromLatin1(n))->text(); }

  Documento d_;
  QPointer<QWidget> v_;
};

class DocumentoDeOtro : public DosEmpleados {
protected:
  // The provider stamps the next document but its answer is lost, and no download finds it until
  // Volver(): the document stays pending.
  void PerderLaRespuesta() {
    ecodex_->Programar("TimbraXML",
                       R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})", 1);
    ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  }
  // The provider answers again.
  void Volver() {
    ecodex_->Esperar();
    ecodex_->Reiniciar();
  }
  // The document `folio` as its kind names it.
  static QString Nombre(Documento d, int folio) {
    return (d == Documento::Recibo ? QStringLiteral("del recibo de pago P") : QStringLiteral("de la nota de crédito NC")) +
           QString::number(folio).rightJustified(8, u'0');
  }
  static QString Folio(Documento d, int folio) {
    return d == Documento::Recibo ? QString::number(folio) : QString::number(folio).rightJustified(8, u'0');
  }
  // Documents stored stamped, and the invoice's paid or credited total.
  QString Guardados(Documento d) {
    return Cuenta(d == Documento::Recibo ? "SELECT COUNT(*) FROM Recibos WHERE COALESCE(UUID, '') <> ''"
                                         : "SELECT COUNT(*) FROM Notas_de_Creditos WHERE COALESCE(UUID, '') <> ''");
  }
  QString Movido(Documento d, qint32 f) { return Venta(f, d == Documento::Recibo ? "Pagado" : "Total_NC"); }
  // Every stamp the provider issued is stored once, with its UUID.
  void CadaTimbreGuardado(Documento d, int antes) {
    EXPECT_EQ(QString::number(ecodex_->Timbres() - antes), Guardados(d));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN ('PREPARADO', 'ENVIADO')"),
              QStringLiteral("0"));
  }
  // Clerk A, a program of its own, leaves its document of 30.00 on the invoice pending and ends.
  void OtroLoDejaPendiente(Documento d, qint32 f) {
    PerderLaRespuesta();
    Empleado a;
    a.Iniciar(*dialogos, std::nullopt, Emitir(d, f, "30"));
    a.SoltarTodo();
    ASSERT_EQ(a.Esperar(kSegundosHastaUnCuelgue), 1);
  }
};

// Clerk B filled the form of the invoice (116.00) before clerk A's document of 30.00 was left
// pending by another program; B's press settles A's document on the way. B's own is issued when
// the invoice is still as B's window shows it (A's document was not stamped); else B is told
// plainly that it was not issued and why, the window shows the balance as it is now, and B's next
// press issues B's own from it when that balance allows it. The words name each document for what
// happened to it.
struct Encuentro {
  const char* nombre;
  Documento d;
  const char* importe;      // B's amount
  bool vuelve;              // the provider answers again before B's press
  const char* mensajeB;     // what B is told of its own document ("" when it is stamped)
  const char* movido;       // the invoice's paid or credited total at the end
  const char* segunda = "";  // the amount B's next press issues ("" when none is made)
};
void PrintTo(const Encuentro& e, std::ostream* os) { *os << e.nombre; }

class ElFormularioLlenoEncuentraElPendiente : public DocumentoDeOtro, public ::testing::WithParamInterface<Encuentro> {};

TEST_P(ElFormularioLlenoEncuentraElPendiente, ElPropioSeEmiteOSeDiceQueNo) {
  const Encuentro& e = GetParam();
  const qint32 f = Factura(720, 1160000);
  const int antes = ecodex_->Timbres();
  VentanaDeEmpleado b(e.d);
  b.Llenar(e.importe);
  ASSERT_NO_FATAL_FAILURE(OtroLoDejaPendiente(e.d, f));
  ASSERT_EQ(Guardados(e.d), QStringLiteral("0"));
  if (e.vuelve) Volver();
  const bool recibo = e.d == Documento::Recibo;
  // Filled before A's document: the folio and instalment A's has just taken.
  if (recibo) EXPECT_EQ(b.Caja("txtFolioRecibo") + u'|' + b.Caja("txtNumParcialidad"), Folio(e.d, F + 1) + QStringLiteral("|1"));

  dialogos->Limpiar();
  const QString visto = b.Pulsar_(false);
  QStringList esperado;
  if (e.vuelve)
    esperado << QStringLiteral("Quedó registrado el timbrado ") + Nombre(e.d, F + 1) +
                    QStringLiteral(", hecho en un intento anterior.");
  if (*e.mensajeB) {
    QString texto = QString::fromUtf8(e.mensajeB);
    if (texto.contains(QStringLiteral("%1"))) texto = texto.arg(Folio(e.d, F + 1).rightJustified(8, u'0'));
    esperado << texto;
    EXPECT_EQ(visto, QString());
    EXPECT_TRUE(b.Abierta());
    // Not issued: the form shows what its next press would issue, after A's receipt.
    if (recibo && e.vuelve)
      EXPECT_EQ(b.Caja("txtFolioRecibo") + u'|' + b.Caja("txtNumParcialidad"), Folio(e.d, F + 2) + QStringLiteral("|2"));
  } else {
    if (e.d == Documento::Recibo) esperado << kTimbrado;
    // B's own document, the next folio, B's amount.
    EXPECT_EQ(visto, Folio(e.d, F + 2) + QStringLiteral("|$40.00"));
  }
  EXPECT_EQ(dialogos->Textos(), esperado);
  if (*e.segunda) {
    dialogos->Limpiar();
    EXPECT_EQ(b.Pulsar_(false), Folio(e.d, F + 2) + u'|' + QString::fromLatin1(e.segunda));
    EXPECT_EQ(dialogos->Textos(), e.d == Documento::Recibo ? QStringList{kTimbrado} : QStringList{});
  }

  if (!e.vuelve) {
    // B's window now shows A's document as pending; once the provider answers, one press finishes it.
    ASSERT_TRUE(b.ConPendiente());
    Volver();
    dialogos->Limpiar();
    EXPECT_EQ(b.Pulsar_(true), Folio(e.d, F + 1) + QStringLiteral("|$30.00"));
    EXPECT_EQ(dialogos->Textos(), e.d == Documento::Recibo ? QStringList{kTimbrado} : QStringList{});
  }
  EXPECT_EQ(Movido(e.d, f), QString::fromLatin1(e.movido));
  CadaTimbreGuardado(e.d, antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ElFormularioLlenoEncuentraElPendiente,
    ::testing::Values(
        Encuentro{"ReciboTrasElPagoDelOtro", Documento::Recibo, "40", true,
                  "Otro usuario registró un pago de la factura A00000720 mientras usted la tenía abierta. No se timbró "
                  "el recibo de pago; revise el saldo que se muestra y genere el recibo de nuevo si es correcto.",
                  "700000", "$40.00"},
        Encuentro{"NotaTrasLaNotaDelOtro", Documento::Nota, "40", true,
                  "Otro usuario modificó la factura A00000720 mientras usted la tenía abierta. No se timbró la nota de "
                  "crédito; revise el saldo que se muestra y genere la nota de nuevo si es correcto.",
                  "700000", "$40.00"},
        Encuentro{"ReciboSinSaldo", Documento::Recibo, "90", true,
                  "Otro usuario registró un pago de la factura A00000720 mientras usted la tenía abierta. No se timbró "
                  "el recibo de pago; revise el saldo que se muestra y genere el recibo de nuevo si es correcto.",
                  "300000"},
        Encuentro{"NotaSigueSinConfirmar", Documento::Nota, "40", false,
                  "No se generó la nota de crédito por $40.00 porque la nota de crédito NC%1 de esta factura sigue "
                  "sin confirmar con el PAC; use Timbrar para verificarla.",
                  "300000"}),
    [](const ::testing::TestParamInfo<Encuentro>& i) { return std::string(i.param.nombre); });

// Clerk A's note of 30.00 on the invoice (116.00) was left pending by a program that ended; the
// provider holds its stamp. B's press of a note of 90.00 settles A's note first, then finds that
// the invoice now admits 86.00 in credit notes and says so in its own words: B's note is not issued.
// (The note window checks the balance before the press; this is the press's check once it has
// settled the other note, reached when the balance changed after the window looked.)
TEST_F(DocumentoDeOtro, LaNotaQueYaNoCabeLoDiceTrasSaldarLaDelOtro) {
  const qint32 f = Factura(725, 1160000);
  const int antes = ecodex_->Timbres();
  ASSERT_NO_FATAL_FAILURE(OtroLoDejaPendiente(Documento::Nota, f));
  Volver();
  dialogos->Limpiar();
  EXPECT_EQ(Emitir(Documento::Nota, f, "90")(), 1);
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("Quedó registrado el timbrado ") + Nombre(Documento::Nota, F + 1) +
                             QStringLiteral(", hecho en un intento anterior."),
                         QStringLiteral("No se generó la nota de crédito por $90.00 porque lo que la factura admite en "
                                        "notas de crédito es ahora $86.00.")}));
  EXPECT_EQ(Movido(Documento::Nota, f), QStringLiteral("300000"));
  CadaTimbreGuardado(Documento::Nota, antes);
}

// Clerk A's window shows its own document of 30.00 pending; another program settles it (clerk B's
// press of a payment or note of 40.00, or merely B's start). A's "Timbrar" then shows that
// document, the form closes with it, and nothing is issued twice.
struct Ajeno {
  const char* nombre;
  Documento d;
  bool arranque;  // settled by B's start; else by B's press
};
void PrintTo(const Ajeno& a, std::ostream* os) { *os << a.nombre; }

class SaldadoPorOtro : public DocumentoDeOtro, public ::testing::WithParamInterface<Ajeno> {};

TEST_P(SaldadoPorOtro, TimbrarMuestraElDocumentoSaldado) {
  const Ajeno& c = GetParam();
  const qint32 f = Factura(730, 1160000);
  const int antes = ecodex_->Timbres();
  VentanaDeEmpleado a(c.d);
  a.Llenar("30");
  PerderLaRespuesta();
  EXPECT_EQ(a.Pulsar_(false), QString());
  ASSERT_TRUE(a.ConPendiente()) << dialogos->Textos().join(u'\n').toStdString();
  Volver();

  Empleado b;
  if (c.arranque)
    b.Iniciar(*dialogos, std::nullopt, [] {
      RecuperarTimbradosPendientes(true);
      RecuperarRecibosPendientes(true);
      return 0;
    });
  else
    b.Iniciar(*dialogos, std::nullopt, Emitir(c.d, f, "40"));
  ASSERT_EQ(b.Linea(kSegundosHastaUnCuelgue).value_or(QString()),
            QStringLiteral("Quedó registrado el timbrado ") + Nombre(c.d, F + 1) +
                QStringLiteral(", hecho en un intento anterior."));
  b.SoltarTodo();
  ASSERT_EQ(b.Esperar(kSegundosHastaUnCuelgue), 0);

  dialogos->Limpiar();
  EXPECT_EQ(a.Pulsar_(true), Folio(c.d, F + 1) + QStringLiteral("|$30.00"));
  EXPECT_EQ(dialogos->Textos(), QStringList{});
  EXPECT_FALSE(a.Abierta()) << "the filled form closes with the document shown";
  EXPECT_EQ(Movido(c.d, f), QString::fromLatin1(c.arranque ? "300000" : "700000"));
  CadaTimbreGuardado(c.d, antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, SaldadoPorOtro,
                         ::testing::Values(Ajeno{"NotaPorOtraEmision", Documento::Nota, false},
                                           Ajeno{"NotaPorOtroArranque", Documento::Nota, true},
                                           Ajeno{"ReciboPorOtroArranque", Documento::Recibo, true}),
                         [](const ::testing::TestParamInfo<Ajeno>& i) { return std::string(i.param.nombre); });

// A credit note of 30.00 whose program ended before it was sent (nothing reached a provider)
// shows pending in clerk A's window, "use Timbrar". Another program discards it (clerk B's start,
// or B's press of a note of 40.00 on the same invoice, which then issues B's own). A's "Timbrar"
// then says, in one box, that the note was not stamped and was discarded; the window no longer
// shows it pending, and nothing was stamped for it.
struct Descartado {
  const char* nombre;
  bool arranque;        // discarded by B's start; else by B's press
  const char* movido;   // the invoice's credited total at the end
  int timbres;          // stamps the provider issued
};
void PrintTo(const Descartado& d, std::ostream* os) { *os << d.nombre; }

class DescartadoPorOtro : public DocumentoDeOtro, public ::testing::WithParamInterface<Descartado> {};

TEST_P(DescartadoPorOtro, TimbrarDiceQueSeDescarto) {
  const Descartado& c = GetParam();
  const qint32 f = Factura(735, 1160000);
  const int antes = ecodex_->Timbres();
  {
    Empleado muerto;
    muerto.Iniciar(*dialogos, PasoTimbrado::Preparado, Emitir(Documento::Nota, f, "30"));
    ASSERT_EQ(muerto.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("PASO"));
    muerto.Matar();
  }
  ASSERT_EQ(Cuenta("SELECT Estado FROM IntentosDeTimbrado"), QStringLiteral("PREPARADO"));
  VentanaDeEmpleado a(Documento::Nota);
  a.Llenar("30");
  ASSERT_TRUE(a.ConPendiente());

  Empleado b;
  if (c.arranque)
    b.Iniciar(*dialogos, std::nullopt, [] {
      RecuperarTimbradosPendientes(true);
      RecuperarRecibosPendientes(true);
      return 0;
    });
  else
    b.Iniciar(*dialogos, std::nullopt, Emitir(Documento::Nota, f, "40"));
  b.SoltarTodo();
  ASSERT_EQ(b.Esperar(kSegundosHastaUnCuelgue), 0);
  ASSERT_EQ(Cuenta("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Total = 300000"), QStringLiteral("0"));

  dialogos->Limpiar();
  EXPECT_EQ(a.Pulsar_(true), QString());
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El PAC no timbró la nota de crédito que estaba pendiente; se descartó y su "
                                       "folio quedó libre. Revise los datos y genere la nota de nuevo.")});
  EXPECT_TRUE(a.Abierta());
  EXPECT_FALSE(a.ConPendiente());
  EXPECT_EQ(Movido(Documento::Nota, f), QString::fromLatin1(c.movido));
  EXPECT_EQ(ecodex_->Timbres() - antes, c.timbres);
  CadaTimbreGuardado(Documento::Nota, antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, DescartadoPorOtro,
                         ::testing::Values(Descartado{"NotaPorOtroArranque", true, "0", 0},
                                           Descartado{"NotaPorOtraEmision", false, "400000", 1}),
                         [](const ::testing::TestParamInfo<Descartado>& i) { return std::string(i.param.nombre); });

// One press, one outcome, one message, for a document the provider never answered (nothing was
// stamped): a retry that still gets no answer says so in one box; once the provider answers, one
// retry stamps it and says only that.
class UnaPulsacion : public DocumentoDeOtro, public ::testing::WithParamInterface<Documento> {
protected:
  // The window's "Timbrar" on the pending document `id`: stamped, pending or given back.
  QString Reintentar(Documento d, qint32 id) {
    if (d == Documento::Recibo) {
      switch (TimbrarReciboPendiente(id)) {
      case ResultadoRecibo::Timbrado: return QStringLiteral("timbrado");
      case ResultadoRecibo::Pendiente: return QStringLiteral("pendiente");
      default: return QStringLiteral("otro");
      }
    }
    switch (ReintentarNotaDeCredito(id)) {
    case ResultadoTimbrado::Timbrada: return QStringLiteral("timbrado");
    case ResultadoTimbrado::Pendiente: return QStringLiteral("pendiente");
    default: return QStringLiteral("otro");
    }
  }
};

TEST_P(UnaPulsacion, UnResultadoUnMensaje) {
  const Documento d = GetParam();
  const qint32 f = Factura(740, 1160000);
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})");
  EXPECT_EQ(Emitir(d, f, "30")(), 1);
  const qint32 id =
      Cuenta(d == Documento::Recibo ? "SELECT MAX(Id) FROM Recibos" : "SELECT MAX(Id) FROM Notas_de_Creditos").toInt();
  ASSERT_GT(id, 0);
  ecodex_->Esperar();

  dialogos->Limpiar();
  EXPECT_EQ(Reintentar(d, id), QStringLiteral("pendiente"));
  ASSERT_EQ(dialogos->Textos().size(), 1u) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos()[0].contains(QStringLiteral("No se pudo confirmar con el PAC el timbrado ") +
                                             Nombre(d, F + 1)))
      << dialogos->Textos()[0].toStdString();

  Volver();
  dialogos->Limpiar();
  EXPECT_EQ(Reintentar(d, id), QStringLiteral("timbrado"));
  EXPECT_EQ(dialogos->Textos(), d == Documento::Recibo ? QStringList{kTimbrado} : QStringList{});
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(Movido(d, f), QStringLiteral("300000"));
  CadaTimbreGuardado(d, antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, UnaPulsacion, ::testing::Values(Documento::Recibo, Documento::Nota),
                         [](const ::testing::TestParamInfo<Documento>& i) {
                           return std::string(i.param == Documento::Recibo ? "Recibo" : "Nota");
                         });

// ---------------------------------------------------------------- a send after an uncertain one

// A document of each kind whose first send the provider stamped but whose answer was lost, no
// download finding it. A later road that meets it (its own press, another document's press, the
// start as the program runs it) while nothing reaches a provider leaves it exactly as it was:
// pending, its row and folio kept, nothing stamped again, and no box says it was not issued. Once
// the provider answers, the next press stores the stamp it gave the first time, and nothing else.
enum class Camino { PropiaPresion, OtraPresion, Inicio };
enum class Falla { SinConexion, PlazoAntesDeEnviar, ErrorLocal };

struct Reenvio {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
  Falla falla;
};
void PrintTo(const Reenvio& r, std::ostream* os) { *os << r.nombre; }

class ConUnEnvioIncierto : public DocumentoDeOtro {
protected:
  void SetUp() override {
    DocumentoDeOtro::SetUp();
    if (HasFatalFailure()) return;
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET UltimoFolioFactura = %1 WHERE Id = 1;").arg(F));
    RegistrarTimbradoDeVentas();
  }
  static const char* TipoDeIntento(TipoDoc t) { return pendiente::TipoDeIntento(t); }
  static QString Serie(TipoDoc t) { return pendiente::Serie(t); }
  // The document as its kind names it in a sentence.
  QString Nombre(TipoDoc t) const {
    const QString folio = Serie(t) + QString::number(F + 1).rightJustified(8, u'0');
    return t == TipoDoc::Factura ? QStringLiteral("de la factura ") + folio
           : t == TipoDoc::Nota  ? QStringLiteral("de la nota de crédito ") + folio
                              : QStringLiteral("del recibo de pago ") + folio;
  }
  // The document as its kind names it alone: "el recibo de pago P…".
  QString Documento_(TipoDoc t) const {
    const QString n = Nombre(t);
    return n.startsWith(QStringLiteral("del ")) ? QStringLiteral("el ") + n.mid(4) : n.mid(3);
  }
  // Issues the document on invoice `f` (the sale `venta` for an invoice); its row's Id.
  qint32 Emitir(TipoDoc t, qint32 f, qint32 venta) {
    switch (t) {
    case TipoDoc::Factura:
      dialogos->Responder(Mensajes::Respuesta::Si);
      EXPECT_EQ(TimbrarVenta(venta), ResultadoTimbrado::Pendiente);
      return venta;
    case TipoDoc::Nota: {
      const EmisionNotaDeCredito e = TimbrarNotaDeCredito(Nota(f, "30"));
      EXPECT_EQ(e.resultado, ResultadoTimbrado::Pendiente);
      return e.idNota;
    }
    case TipoDoc::Recibo: {
      qint32 id = 0;
      EXPECT_EQ(EmitirRecibo(Pago(f, "30"), &id), ResultadoRecibo::Pendiente);
      return id;
    }
    }
    return 0;
  }
  QString Presionar(TipoDoc t, qint32 id) { return pendiente::Presionar(*dialogos, t, id); }
  static QString Fila(TipoDoc t, qint32 id) { return ConsultaDirecta(RutaBD, pendiente::SqlDeFila(t, id)); }
  static QString Intento(TipoDoc t, qint32 id) { return ConsultaDirecta(RutaBD, pendiente::SqlDeIntento(t, id)); }
  static qint32 Siguiente(TipoDoc t) { return pendiente::Siguiente(t); }
  QStringList Cajas() const { return pendiente::Cajas(*dialogos); }
  void Ajustes() { quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_); }
};

class NadaLlegaAlPAC : public ConUnEnvioIncierto, public ::testing::WithParamInterface<Reenvio> {};

TEST_P(NadaLlegaAlPAC, ElPendienteSigueIgualYLuegoGuardaElPrimerTimbre) {
  const Reenvio& c = GetParam();
  const qint32 f = Factura(F - 1, 1160000);  // below the test's own invoice folios
  const qint32 venta = c.tipo == TipoDoc::Factura ? NotaDeVenta() : 0;
  const int antes = ecodex_->Timbres();
  PerderLaRespuesta();
  const qint32 id = Emitir(c.tipo, f, venta);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  ASSERT_EQ(ecodex_->Timbres() - antes, 1);
  ASSERT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  const QString fila = Fila(c.tipo, id);
  ASSERT_TRUE(fila.endsWith(u'|')) << fila.toStdString();
  ASSERT_EQ(Siguiente(c.tipo), F + 2);

  // Nothing reaches a provider from now on.
  switch (c.falla) {
  case Falla::SinConexion:
    ajustes_.ecodex = quenta::prueba::UrlSinServidor("http");
    Ajustes();
    break;
  case Falla::PlazoAntesDeEnviar:
    // The session request is held until the program gives up: the document is never sent.
    ecodex_->Reiniciar();
    ecodex_->Programar("ObtenerToken", quenta::prueba::kRetenerHastaQueCierre);
    ajustes_.segundosTotal = 2;
    Ajustes();
    break;
  case Falla::ErrorLocal:
    Selvar::EstablecerBiblioteca(QStringLiteral("/nonexistent/libselvar.so"));
    break;
  }
  dialogos->Limpiar();
  qint32 otraVenta = 0;
  switch (c.camino) {
  case Camino::PropiaPresion:
    EXPECT_EQ(Presionar(c.tipo, id), QStringLiteral("pendiente"));
    break;
  case Camino::OtraPresion:
    if (c.tipo == TipoDoc::Factura) {
      otraVenta = NotaDeVenta();
      dialogos->Responder(Mensajes::Respuesta::Si);
      EXPECT_NE(TimbrarVenta(otraVenta), ResultadoTimbrado::Timbrada);
    } else {
      EXPECT_EQ(DocumentoDeOtro::Emitir(c.tipo == TipoDoc::Nota ? Documento::Nota : Documento::Recibo, f, "40")(), 1);
    }
    break;
  case Camino::Inicio:
    RecuperarTimbradosPendientes(true);
    RecuperarRecibosPendientes(true);
    break;
  }
  QStringList cajas = Cajas();
  // One box, about this document or the one pressed, and none says this one was not issued; about
  // this one, it ends with Ecodex's answer to the download.
  EXPECT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
  const bool propia = c.camino != Camino::OtraPresion;
  for (QString& t : cajas) {
    if (propia) {
      EXPECT_TRUE(t.contains(pendiente::kRespuestaDeEcodex)) << t.toStdString();
    }
    t = pendiente::SinRespuestaDeEcodex(t);
  }
  const QString sinConfirmar = QStringLiteral("El timbrado ") + Nombre(c.tipo) +
                               QStringLiteral(" sigue sin confirmar con el PAC; se verificará al volver a timbrarlo o "
                                              "al iniciar el sistema, y su folio queda reservado.");
  const QString pendiente = QStringLiteral("No se pudo confirmar con el PAC el timbrado ") + Nombre(c.tipo) +
                            QStringLiteral(". El folio queda reservado para este documento; se verificará al volver a "
                                           "timbrarlo o al iniciar el sistema.");
  const bool reenviado = c.camino == Camino::PropiaPresion || (c.camino == Camino::Inicio && c.tipo == TipoDoc::Recibo);
  if (reenviado && c.falla != Falla::PlazoAntesDeEnviar) {
    EXPECT_EQ(cajas, QStringList{sinConfirmar});
  } else if (reenviado) {
    ASSERT_EQ(cajas.size(), 1);
    EXPECT_TRUE(cajas[0].endsWith(QStringLiteral("\r\n\r\n") + pendiente)) << cajas[0].toStdString();
  } else if (c.camino == Camino::Inicio) {
    EXPECT_EQ(cajas, QStringList{pendiente});
  } else if (c.tipo == TipoDoc::Factura) {
    // The other sale's own outcome, which names only that sale.
    for (const QString& t : cajas) EXPECT_FALSE(t.contains(Documento_(c.tipo))) << t.toStdString();
  } else {
    EXPECT_EQ(cajas, QStringList{QStringLiteral("No se generó %1 por $40.00 porque %2 de esta factura sigue sin "
                                                "confirmar con el PAC; use Timbrar para %3.")
                                     .arg(c.tipo == TipoDoc::Nota ? QStringLiteral("la nota de crédito") : QStringLiteral("el recibo de pago"),
                                          Documento_(c.tipo),
                                          c.tipo == TipoDoc::Nota ? QStringLiteral("verificarla") : QStringLiteral("verificarlo"))});
  }
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_EQ(Siguiente(c.tipo), F + 2);
  ecodex_->Esperar();
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);

  // The provider answers again: the next press stores the first stamp, and nothing else.
  ajustes_.ecodex = ecodex_->Url();
  ajustes_.segundosTotal = quenta::prueba::kSegundosConRespuesta;
  Ajustes();
  Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
  Volver();
  dialogos->Limpiar();
  EXPECT_EQ(Presionar(c.tipo, id), QStringLiteral("timbrado")) << Cajas().join(u'\n').toStdString();
  EXPECT_LE(Cajas().size(), 1) << Cajas().join(u'\n').toStdString();
  for (const QString& t : Cajas()) EXPECT_FALSE(t.contains(QStringLiteral("rror"))) << t.toStdString();
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("TIMBRADO"));
  const QString ahora = Fila(c.tipo, id);
  EXPECT_EQ(ahora.section(u'|', 1, 2), fila.section(u'|', 1, 2));
  EXPECT_FALSE(ahora.section(u'|', 3).isEmpty());
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN ('PREPARADO', 'ENVIADO')"), QStringLiteral("0"));
  if (otraVenta) EXPECT_EQ(Venta(otraVenta, "COALESCE(UUID, '')"), QString());
}

std::vector<Reenvio> Reenvios() {
  static const std::vector<std::string> nombres = [] {
    std::vector<std::string> n;
    for (const char* t : {"Factura", "Nota", "Recibo"})
      for (const char* c : {"PropiaPresion", "OtraPresion", "Inicio"})
        for (const char* f : {"SinConexion", "PlazoAntesDeEnviar", "ErrorLocal"}) n.push_back(std::string(t) + c + f);
    return n;
  }();
  std::vector<Reenvio> v;
  size_t i = 0;
  for (TipoDoc t : {TipoDoc::Factura, TipoDoc::Nota, TipoDoc::Recibo})
    for (Camino c : {Camino::PropiaPresion, Camino::OtraPresion, Camino::Inicio})
      for (Falla f : {Falla::SinConexion, Falla::PlazoAntesDeEnviar, Falla::ErrorLocal}) {
        // A time-out before the send is the same road whoever meets it: only the documents' own
        // presses and the start wait for it.
        if (f == Falla::PlazoAntesDeEnviar && c == Camino::OtraPresion) {
          ++i;
          continue;
        }
        v.push_back(Reenvio{nombres[i++].c_str(), t, c, f});
      }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Casos, NadaLlegaAlPAC, ::testing::ValuesIn(Reenvios()),
                         [](const ::testing::TestParamInfo<Reenvio>& i) { return std::string(i.param.nombre); });

// The same document, its first send left uncertain at one provider, while the other provider is
// reachable and stamps whatever reaches it: the first one unreachable, or answering a refusal that
// rules nothing out. On every road that meets the document (its own press, another document's
// press, the start) the other provider never receives it: it would stamp it anew, a second legal
// document under the same series and folio. The document stays pending with its row and folio;
// once the first provider answers, the next press stores the stamp it gave the first time. Each
// provider keeps its own record: neither hands back the other's stamp.
struct Resguardo {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
  bool ecodexIncierto;  // the first send's answer lost at Ecodex; else at Comercio Digital
  bool rechaza;         // the first provider refuses later sends; else it can't be reached
};
void PrintTo(const Resguardo& r, std::ostream* os) { *os << r.nombre; }

// Both providers on loopback, each with its own record of what it stamped.
class ConRespaldoUnico : public ConUnEnvioIncierto {
protected:
  static void TearDownTestSuite() {
    respaldo_.reset();
    ConUnEnvioIncierto::TearDownTestSuite();
  }
  void SetUp() override {
    ConUnEnvioIncierto::SetUp();
    if (HasFatalFailure()) return;
    if (!respaldo_) {
      // Asked a document it stamped before, it answers with that stamp, as the real service does.
      quenta::prueba::FakePac::Opciones o;
      o.credenciales = {"EKU9003173C9:Tabla1234"};
      o.verificarSello = false;
      o.timbradoUnico = true;
      respaldo_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::ComercioDigital, o);
    }
    ASSERT_TRUE(respaldo_->Activo());
    respaldo_->Reiniciar();
    ajustes_.comercioDigital = respaldo_->Url();
    ajustes_.caBundle = respaldo_->CaBundle();
    Ajustes();
  }
  // Stamping requests `pac` received that carry the sealed document whose seal is `sello`.
  static int Envios(quenta::prueba::FakePac& pac, const char* operacion, const QString& sello) {
    int n = 0;
    for (const QJsonValue& s : QJsonDocument::fromJson(QByteArray::fromStdString(pac.Solicitudes())).array()) {
      const QJsonObject o = s.toObject();
      if (o.value(QLatin1String("operacion")).toString() == QLatin1String(operacion) &&
          o.value(QLatin1String("cuerpo")).toString().contains(sello))
        ++n;
    }
    return n;
  }
  QString SelloDe(TipoDoc t, qint32 id) {
    const QString archivo = ConsultaDirecta(RutaBD, QStringLiteral("SELECT ArchivoXML FROM IntentosDeTimbrado WHERE "
                                                                   "Tipo = '%1' AND Id_Documento = %2 ORDER BY Id DESC LIMIT 1")
                                                        .arg(QLatin1String(TipoDeIntento(t)))
                                                        .arg(id));
    return LeerTimbre(BytesDe(archivo)).selloComprobante;
  }

  static inline std::unique_ptr<quenta::prueba::FakePac> respaldo_;
};

class ElOtroPACNoLoRecibe : public ConRespaldoUnico, public ::testing::WithParamInterface<Resguardo> {};

TEST_P(ElOtroPACNoLoRecibe, ElPendienteSigueIgualYLuegoGuardaElPrimerTimbre) {
  const Resguardo& c = GetParam();
  quenta::prueba::FakePac& ecodex = *ecodex_;
  quenta::prueba::FakePac& cd = *respaldo_;
  quenta::prueba::FakePac& primero = c.ecodexIncierto ? ecodex : cd;
  quenta::prueba::FakePac& otro = c.ecodexIncierto ? cd : ecodex;
  const char* opOtro = c.ecodexIncierto ? "timbrar" : "TimbraXML";
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == TipoDoc::Factura ? NotaDeVenta() : 0;
  const int antesPrimero = primero.Timbres(), antesOtro = otro.Timbres();
  if (c.ecodexIncierto) {
    PerderLaRespuesta();
  } else {
    // Ecodex refuses for the moment; the backup stamps and its answer is lost.
    ecodex.Programar("TimbraXML", R"({"tipo": "fault", "texto": "No existen Folios disponibles para el contribuyente"})", 1);
    ecodex.Programar("ObtenerComprobante", R"({"tipo": "nada"})");
    cd.Programar("timbrar", R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})", 1);
  }
  const qint32 id = Emitir(c.tipo, f, venta);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ecodex.Esperar();
  cd.Esperar();
  ASSERT_EQ(primero.Timbres() - antesPrimero, 1);
  ASSERT_EQ(otro.Timbres() - antesOtro, 0);
  ASSERT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  const QString fila = Fila(c.tipo, id);
  ASSERT_TRUE(fila.endsWith(u'|')) << fila.toStdString();
  const QString sello = SelloDe(c.tipo, id);
  ASSERT_FALSE(sello.isEmpty());
  // Ecodex's refusal of the first send, when the backup then took it.
  const int enviosOtro = Envios(otro, opOtro, sello);
  ASSERT_EQ(enviosOtro, c.ecodexIncierto ? 0 : 1);

  // The first provider can't be reached, or refuses; the other one stamps what it is sent.
  const char* refusal = "(401) Fecha fuera de rango para timbrado";
  if (c.ecodexIncierto && c.rechaza)
    ecodex.Programar("TimbraXML", R"({"tipo": "fault", "texto": ")" + std::string(refusal) + "\"}");
  else if (c.ecodexIncierto)
    ajustes_.ecodex = quenta::prueba::UrlSinServidor("http");
  else if (c.rechaza)
    cd.Programar("timbrar", R"({"tipo": "error", "codigo": "401", "errmsg": ")" + std::string(refusal) + "\"}");
  else
    ajustes_.comercioDigital = quenta::prueba::UrlSinServidor("https");
  Ajustes();
  dialogos->Limpiar();
  qint32 otraVenta = 0;
  switch (c.camino) {
  case Camino::PropiaPresion:
    EXPECT_EQ(Presionar(c.tipo, id), QStringLiteral("pendiente"));
    break;
  case Camino::OtraPresion:
    if (c.tipo == TipoDoc::Factura) {
      // Another sale, a document of its own, is stamped by whichever provider takes it.
      otraVenta = NotaDeVenta();
      dialogos->Responder(Mensajes::Respuesta::Si);
      EXPECT_EQ(TimbrarVenta(otraVenta), ResultadoTimbrado::Timbrada) << Cajas().join(u'\n').toStdString();
    } else {
      EXPECT_EQ(DocumentoDeOtro::Emitir(c.tipo == TipoDoc::Nota ? Documento::Nota : Documento::Recibo, f, "40")(), 1);
    }
    break;
  case Camino::Inicio:
    RecuperarTimbradosPendientes(true);
    RecuperarRecibosPendientes(true);
    break;
  }
  ecodex.Esperar();
  cd.Esperar();
  EXPECT_EQ(Envios(otro, opOtro, sello), enviosOtro) << "the other provider received the pending document";
  EXPECT_EQ(otro.Timbres() - antesOtro, otraVenta ? 1 : 0);
  EXPECT_EQ(primero.Timbres() - antesPrimero, 1);

  QStringList cajas = Cajas();
  // A box about this document ends with Ecodex's answer to the download.
  for (QString& t : cajas) {
    if (c.camino != Camino::OtraPresion) {
      EXPECT_TRUE(t.contains(pendiente::kRespuestaDeEcodex)) << t.toStdString();
    }
    t = pendiente::SinRespuestaDeEcodex(t);
  }
  const QString sinConfirmar = QStringLiteral("El timbrado ") + Nombre(c.tipo) +
                               QStringLiteral(" sigue sin confirmar con el PAC; se verificará al volver a timbrarlo o "
                                              "al iniciar el sistema, y su folio queda reservado.");
  const QString pendiente = QStringLiteral("No se pudo confirmar con el PAC el timbrado ") + Nombre(c.tipo) +
                            QStringLiteral(". El folio queda reservado para este documento; se verificará al volver a "
                                           "timbrarlo o al iniciar el sistema.");
  const bool reenviado = c.camino == Camino::PropiaPresion || (c.camino == Camino::Inicio && c.tipo == TipoDoc::Recibo);
  if (reenviado && c.rechaza) {
    // The provider's refusal, then what became of the document.
    ASSERT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
    EXPECT_TRUE(cajas[0].contains(QString::fromLatin1(refusal))) << cajas[0].toStdString();
    EXPECT_TRUE(cajas[0].endsWith(QStringLiteral("\r\n\r\n") + sinConfirmar)) << cajas[0].toStdString();
  } else if (reenviado) {
    EXPECT_EQ(cajas, QStringList{sinConfirmar});
  } else if (c.camino == Camino::Inicio) {
    EXPECT_EQ(cajas, QStringList{pendiente});
  } else if (c.tipo == TipoDoc::Factura) {
    EXPECT_EQ(cajas, QStringList{QStringLiteral("El comprobante se ha timbrado correctamente")});
  } else {
    EXPECT_EQ(cajas, QStringList{QStringLiteral("No se generó %1 por $40.00 porque %2 de esta factura sigue sin "
                                                "confirmar con el PAC; use Timbrar para %3.")
                                     .arg(c.tipo == TipoDoc::Nota ? QStringLiteral("la nota de crédito") : QStringLiteral("el recibo de pago"),
                                          Documento_(c.tipo),
                                          c.tipo == TipoDoc::Nota ? QStringLiteral("verificarla") : QStringLiteral("verificarlo"))});
  }
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_EQ(Siguiente(c.tipo), otraVenta ? F + 3 : F + 2);

  // The first provider answers again: the next press stores the stamp it gave the first time.
  ajustes_.ecodex = ecodex.Url();
  ajustes_.comercioDigital = cd.Url();
  Ajustes();
  if (c.ecodexIncierto) Volver();
  else cd.Reiniciar();
  dialogos->Limpiar();
  EXPECT_EQ(Presionar(c.tipo, id), QStringLiteral("timbrado")) << Cajas().join(u'\n').toStdString();
  for (const QString& t : Cajas()) EXPECT_FALSE(t.contains(QStringLiteral("rror"))) << t.toStdString();
  ecodex.Esperar();
  cd.Esperar();
  EXPECT_EQ(primero.Timbres() - antesPrimero, 1);
  EXPECT_EQ(otro.Timbres() - antesOtro, otraVenta ? 1 : 0);
  EXPECT_EQ(Envios(otro, opOtro, sello), enviosOtro);
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("TIMBRADO"));
  const QString ahora = Fila(c.tipo, id);
  EXPECT_EQ(ahora.section(u'|', 1, 2), fila.section(u'|', 1, 2));
  const QString uuid = ahora.section(u'|', 3);
  EXPECT_FALSE(uuid.isEmpty());
  // The document's file holds the stamp stored.
  const QString archivo = ConsultaDirecta(RutaBD, QStringLiteral("SELECT ArchivoXML FROM IntentosDeTimbrado WHERE "
                                                                 "Tipo = '%1' AND Id_Documento = %2 ORDER BY Id DESC LIMIT 1")
                                                      .arg(QLatin1String(TipoDeIntento(c.tipo)))
                                                      .arg(id));
  EXPECT_EQ(LeerTimbre(BytesDe(archivo)).uuid.toUpper(), uuid.toUpper());
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN ('PREPARADO', 'ENVIADO')"), QStringLiteral("0"));
}

std::vector<Resguardo> Resguardos() {
  static std::vector<std::string> nombres;
  std::vector<Resguardo> v;
  if (nombres.empty()) {
    for (const char* d : {"EcodexIncierto", "RespaldoIncierto"})
      for (const char* r : {"SinConexion", "Rechaza"})
        for (const char* t : {"Factura", "Nota", "Recibo"})
          for (const char* c : {"PropiaPresion", "OtraPresion", "Inicio"}) nombres.push_back(std::string(d) + r + t + c);
  }
  size_t i = 0;
  for (bool ecodex : {true, false})
    for (bool rechaza : {false, true})
      for (TipoDoc t : {TipoDoc::Factura, TipoDoc::Nota, TipoDoc::Recibo})
        for (Camino c : {Camino::PropiaPresion, Camino::OtraPresion, Camino::Inicio})
          v.push_back(Resguardo{nombres[i++].c_str(), t, c, ecodex, rechaza});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Casos, ElOtroPACNoLoRecibe, ::testing::ValuesIn(Resguardos()),
                         [](const ::testing::TestParamInfo<Resguardo>& i) { return std::string(i.param.nombre); });

// What earlier sends left open decides where the same sealed document may go, and whether a
// refusal may give it back.
class ReglasDelDiario : public ConRespaldoUnico {
protected:
  // The document's issue as a clerk's program does it, in a process of its own.
  std::function<int()> Trabajo(TipoDoc t, qint32 f, qint32 venta) {
    return [=, this] {
      switch (t) {
      case TipoDoc::Factura:
        dialogos->Responder(Mensajes::Respuesta::Si);
        return static_cast<int>(TimbrarVenta(venta));
      case TipoDoc::Nota: return static_cast<int>(TimbrarNotaDeCredito(Nota(f, "30")).resultado);
      case TipoDoc::Recibo: return static_cast<int>(EmitirRecibo(Pago(f, "30")));
      }
      return 0;
    };
  }
  QString Id(TipoDoc t) {
    return Cuenta(t == TipoDoc::Factura ? "SELECT MAX(Id_Documento) FROM IntentosDeTimbrado WHERE Tipo = 'FACTURA'"
                  : t == TipoDoc::Nota  ? "SELECT MAX(Id) FROM Notas_de_Creditos"
                                        : "SELECT MAX(Id) FROM Recibos");
  }
  QString SinConfirmar(TipoDoc t) const {
    return QStringLiteral("El timbrado ") + Nombre(t) +
           QStringLiteral(" sigue sin confirmar con el PAC; se verificará al volver a timbrarlo o al iniciar el "
                          "sistema, y su folio queda reservado.");
  }
  // The one box of a press that sent nothing: the document pending, and what Ecodex answered the
  // download that settled nothing.
  void SoloSinConfirmar(TipoDoc t) const {
    const QStringList cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
    EXPECT_TRUE(cajas[0].startsWith(SinConfirmar(t) + QStringLiteral("\r\n\r\nRespuesta de Ecodex al buscar el comprobante: ")))
        << cajas[0].toStdString();
  }
};

// The program ended while its call waited on Ecodex, which then stamped: the journal never learnt
// what the call did, so either provider may hold a stamp (Ecodex's, or the backup's had Ecodex
// refused). Asked again, either could stamp it anew while the other holds the first: nothing is
// sent, the download alone settles it, and once Ecodex answers its stamp is stored.
class UnaLlamadaSinFin : public ReglasDelDiario, public ::testing::WithParamInterface<TipoDoc> {};

TEST_P(UnaLlamadaSinFin, NingunPACRecibeElDocumentoYLaDescargaLoSalda) {
  const TipoDoc t = GetParam();
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = t == TipoDoc::Factura ? NotaDeVenta() : 0;
  const int antesE = ecodex_->Timbres(), antesC = respaldo_->Timbres();
  ecodex_->Programar("TimbraXML", quenta::prueba::kRetenerHastaQueCierre, 1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  {
    Empleado a;
    a.Iniciar(*dialogos, std::nullopt, Trabajo(t, f, venta));
    a.SoltarTodo();
    QElapsedTimer espera;
    espera.start();
    while (ecodex_->Cuenta("TimbraXML") < 1 && espera.elapsed() < kSegundosHastaUnCuelgue * 1000) ::usleep(20000);
    ASSERT_EQ(ecodex_->Cuenta("TimbraXML"), 1) << "the request never reached the provider";
    a.Matar();
  }
  ecodex_->Esperar();
  ASSERT_EQ(ecodex_->Timbres() - antesE, 1);
  const qint32 id = (t == TipoDoc::Factura ? venta : Id(t).toInt());
  ASSERT_EQ(Intento(t, id), QStringLiteral("ENVIADO"));
  const QString fila = Fila(t, id);
  const QString sello = SelloDe(t, id);
  ASSERT_FALSE(sello.isEmpty());

  dialogos->Limpiar();
  EXPECT_EQ(Presionar(t, id), QStringLiteral("pendiente"));
  SoloSinConfirmar(t);
  ecodex_->Esperar();
  EXPECT_EQ(Envios(*ecodex_, "TimbraXML", sello), 1);
  EXPECT_EQ(Envios(*respaldo_, "timbrar", sello), 0);
  EXPECT_EQ(Intento(t, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(t, id), fila);
  EXPECT_EQ(Siguiente(t), F + 2);

  Volver();
  dialogos->Limpiar();
  EXPECT_EQ(Presionar(t, id), QStringLiteral("timbrado")) << Cajas().join(u'\n').toStdString();
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(ecodex_->Timbres() - antesE, 1);
  EXPECT_EQ(respaldo_->Timbres() - antesC, 0);
  EXPECT_EQ(Intento(t, id), QStringLiteral("TIMBRADO"));
  EXPECT_FALSE(Fila(t, id).section(u'|', 3).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, UnaLlamadaSinFin, ::testing::Values(TipoDoc::Factura, TipoDoc::Nota, TipoDoc::Recibo),
                         [](const ::testing::TestParamInfo<TipoDoc>& i) {
                           return std::string(i.param == TipoDoc::Factura ? "Factura"
                                              : i.param == TipoDoc::Nota  ? "Nota"
                                                                          : "Recibo");
                         });

// Ecodex's answer to the first send was lost. A second send ended in a failure the library does
// not tag with a provider (the sealed file, its seal as stored, not loadable as a CFDI 3.3 then):
// either provider may now hold a stamp, the backup's half kept open whatever its text reads as. A
// third send meeting Ecodex's refusal of the document rules out Ecodex alone, so it is not even
// made: the note stays pending.
TEST_F(ReglasDelDiario, UnaFallaSinProveedorDejaAbiertoAlRespaldo) {
  const qint32 f = Factura(F - 1, 1160000);
  PerderLaRespuesta();
  const qint32 id = Emitir(TipoDoc::Nota, f, 0);
  ASSERT_GT(id, 0);
  const QString archivo = ConsultaDirecta(RutaBD, QStringLiteral("SELECT ArchivoXML FROM IntentosDeTimbrado WHERE "
                                                                 "Tipo = 'NOTA_CREDITO' AND Id_Documento = %1").arg(id));
  const QByteArray sellado = BytesDe(archivo);
  ASSERT_FALSE(sellado.isEmpty());
  const QString sello = LeerTimbre(sellado).selloComprobante;
  {
    // Anything else at the file's path is refused before any send: the same document, of a version
    // the library does not load.
    QByteArray otraVersion = sellado;
    ASSERT_TRUE(otraVersion.contains(" Version=\"3.3\""));
    otraVersion.replace(" Version=\"3.3\"", " Version=\"3.2\"");
    QFile a(archivo);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
    a.write(otraVersion);
  }
  EXPECT_EQ(Presionar(TipoDoc::Nota, id), QStringLiteral("pendiente"));
  ASSERT_EQ(Intento(TipoDoc::Nota, id), QStringLiteral("ENVIADO"));
  {
    QFile a(archivo);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
    a.write(sellado);
  }
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado o invalido"})");
  dialogos->Limpiar();
  EXPECT_EQ(Presionar(TipoDoc::Nota, id), QStringLiteral("pendiente"));
  SoloSinConfirmar(TipoDoc::Nota);
  EXPECT_EQ(Intento(TipoDoc::Nota, id), QStringLiteral("ENVIADO"))
      << Cuenta("SELECT Detalle FROM IntentosDeTimbrado ORDER BY Id DESC LIMIT 1").toStdString();
  EXPECT_EQ(Siguiente(TipoDoc::Nota), F + 2);
  EXPECT_EQ(Envios(*ecodex_, "TimbraXML", sello), 1);
  EXPECT_EQ(Envios(*respaldo_, "timbrar", sello), 0);
}

// A note whose program ended with nothing stored after the send was marked (a row of an earlier
// version, whose call may have run to the backup): sent again as a first send, Ecodex refuses the
// document and the backup refuses too. Ecodex is ruled out; the backup, which answers a document
// it stamped with that stamp and refuses for reasons of the moment, is not: the note stays pending.
TEST_F(ReglasDelDiario, UnDetalleVacioDejaAbiertoAlRespaldo) {
  const qint32 f = Factura(F - 1, 1160000);
  {
    Empleado a;
    a.Iniciar(*dialogos, PasoTimbrado::Enviado, Trabajo(TipoDoc::Nota, f, 0));
    ASSERT_EQ(a.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("PASO"));
    a.Matar();
  }
  const qint32 id = Id(TipoDoc::Nota).toInt();
  ASSERT_EQ(Intento(TipoDoc::Nota, id), QStringLiteral("ENVIADO"));
  ASSERT_EQ(Cuenta("SELECT COALESCE(Detalle, '') FROM IntentosDeTimbrado ORDER BY Id DESC LIMIT 1"), QString());
  const QString sello = SelloDe(TipoDoc::Nota, id);
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado o invalido"})");
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  respaldo_->Programar("timbrar", R"({"tipo": "error", "codigo": "301", "errmsg": "Estructura invalida"})");
  dialogos->Limpiar();
  EXPECT_EQ(Presionar(TipoDoc::Nota, id), QStringLiteral("pendiente"));
  const QStringList cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("(302) Sello mal formado o invalido"))) << cajas[0].toStdString();
  // Then what the download met, which settled nothing.
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("\r\n\r\n") + SinConfirmar(TipoDoc::Nota) +
                                QStringLiteral("\r\n\r\nRespuesta de Ecodex al buscar el comprobante: Error de Conexion: ")))
      << cajas[0].toStdString();
  EXPECT_EQ(Intento(TipoDoc::Nota, id), QStringLiteral("ENVIADO"))
      << Cuenta("SELECT Detalle FROM IntentosDeTimbrado ORDER BY Id DESC LIMIT 1").toStdString();
  EXPECT_EQ(Siguiente(TipoDoc::Nota), F + 2);
  EXPECT_TRUE(Fila(TipoDoc::Nota, id).endsWith(u'|'));
  EXPECT_EQ(Envios(*ecodex_, "TimbraXML", sello), 1);
  EXPECT_EQ(Envios(*respaldo_, "timbrar", sello), 1);
}

// After a first send whose answer was lost and that stamped nothing, the press that sends the same
// sealed document again gives it back only when the provider refuses that document for what it
// holds (its structure, its seal): the same refusal met the first send. A refusal of the moment
// (the time window, no stamps left) says nothing of the first send, and the document stays pending.
struct Palabra {
  const char* nombre;
  TipoDoc tipo;
  const char* falla;  // Ecodex's answer to the second send
  bool libera;
};
void PrintTo(const Palabra& r, std::ostream* os) { *os << r.nombre; }

class LaPalabraDelPAC : public ConUnEnvioIncierto, public ::testing::WithParamInterface<Palabra> {};

TEST_P(LaPalabraDelPAC, SoloUnRechazoDelDocumentoLoDevuelve) {
  const Palabra& c = GetParam();
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == TipoDoc::Factura ? NotaDeVenta() : 0;
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})", 1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  const qint32 id = Emitir(c.tipo, f, venta);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));

  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": )" + quenta::prueba::JsonTexto(c.falla) + "}", 1);
  dialogos->Limpiar();
  EXPECT_EQ(Presionar(c.tipo, id), c.libera ? QStringLiteral("otro") : QStringLiteral("pendiente"));
  const QStringList cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
  EXPECT_TRUE(cajas[0].contains(QString::fromUtf8(c.falla))) << cajas[0].toStdString();
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 2);
  EXPECT_EQ(ecodex_->Timbres() - antes, 0);
  EXPECT_EQ(Intento(c.tipo, id), QString::fromLatin1(c.libera ? "DESHECHO" : "ENVIADO"))
      << Cuenta("SELECT Detalle FROM IntentosDeTimbrado ORDER BY Id DESC LIMIT 1").toStdString();
  EXPECT_EQ(Siguiente(c.tipo), c.libera ? F + 1 : F + 2);
  if (c.libera) {
    EXPECT_FALSE(cajas[0].contains(QStringLiteral("sigue sin confirmar"))) << cajas[0].toStdString();
    // The row gives back what it took: the sale is a sales note again, the others go.
    if (c.tipo == TipoDoc::Factura) EXPECT_TRUE(Fila(c.tipo, id).startsWith(QStringLiteral("NOTA DE VENTA|"))) << Fila(c.tipo, id).toStdString();
    else EXPECT_EQ(Fila(c.tipo, id), QStringLiteral("<sin filas>"));
  } else {
    EXPECT_TRUE(pendiente::SinRespuestaDeEcodex(cajas[0])
                    .endsWith(QStringLiteral("sigue sin confirmar con el PAC; se verificará al volver a timbrarlo o "
                                             "al iniciar el sistema, y su folio queda reservado.")))
        << cajas[0].toStdString();
    EXPECT_TRUE(cajas[0].contains(pendiente::kRespuestaDeEcodex)) << cajas[0].toStdString();
    EXPECT_TRUE(Fila(c.tipo, id).endsWith(u'|'));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LaPalabraDelPAC,
    ::testing::Values(Palabra{"FacturaSelloMalFormado", TipoDoc::Factura, "(302) Sello mal formado o invalido", true},
                      Palabra{"NotaXmlMalFormado", TipoDoc::Nota, "(301) XML mal formado", true},
                      Palabra{"ReciboSelloNoCorresponde", TipoDoc::Recibo, "(303) Sello no corresponde a emisor", true},
                      Palabra{"ReciboFueraDeRango", TipoDoc::Recibo, "(401) Fecha y hora de generacion fuera de rango", false},
                      Palabra{"FacturaSinFolios", TipoDoc::Factura, "No existen Folios disponibles para el contribuyente", false},
                      Palabra{"NotaCertificadoRevocado", TipoDoc::Nota, "(304) Certificado revocado o caduco", false}),
    [](const ::testing::TestParamInfo<Palabra>& i) { return std::string(i.param.nombre); });

// A credit note left pending (its stamp made, the answer lost) is settled by the start through the
// provider's download, and what is stored agrees with the attempt: another document served under
// its transaction number is never stored as it, a file at the attempt's path holding another
// document's stamp is refused as it is (nothing downloaded or stored while it is there), and the
// download names the attempt's sealed file so that the library stores only that document with its
// stamp.
enum class Estorbo { Ninguno, OtraTransaccionSinArchivo, ArchivoConOtroTimbre };
struct Descargado {
  const char* nombre;
  Estorbo estorbo;
};
void PrintTo(const Descargado& d, std::ostream* os) { *os << d.nombre; }

class LaDescargaDelPendiente : public ConUnEnvioIncierto, public ::testing::WithParamInterface<Descargado> {
protected:
  QString DelIntento(const char* columna, const char* tipo, qint32 id) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM IntentosDeTimbrado WHERE Tipo = '%2' AND "
                                                  "Id_Documento = %3 ORDER BY Id DESC LIMIT 1")
                                       .arg(QLatin1String(columna), QLatin1String(tipo))
                                       .arg(id));
  }
  static QString UUIDDelArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? LeerTimbre(f.readAll()).uuid : QString();
  }
};

TEST_P(LaDescargaDelPendiente, LoGuardadoEsElDocumentoDelIntento) {
  const Descargado& c = GetParam();
  const qint32 f = Factura(F - 1, 1160000);
  // Another document, stamped and stored: a receipt of 20.00 on the same invoice.
  ASSERT_EQ(DocumentoDeOtro::Emitir(Documento::Recibo, f, "20")(), 0) << dialogos->Textos().join(u'\n').toStdString();
  const qint32 recibo = Cuenta("SELECT MAX(Id) FROM Recibos").toInt();
  const QString archivoRecibo = DelIntento("ArchivoXML", "PAGO", recibo);
  const QString uuidRecibo = UUIDDelArchivo(archivoRecibo);
  ASSERT_FALSE(uuidRecibo.isEmpty()) << archivoRecibo.toStdString();
  const int antes = ecodex_->Timbres();
  PerderLaRespuesta();
  const qint32 id = Emitir(TipoDoc::Nota, f, 0);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(Intento(TipoDoc::Nota, id), QStringLiteral("ENVIADO"));
  const QString archivo = DelIntento("ArchivoXML", "NOTA_CREDITO", id);
  ASSERT_TRUE(QFile::exists(archivo));
  ASSERT_TRUE(UUIDDelArchivo(archivo).isEmpty());

  switch (c.estorbo) {
  case Estorbo::Ninguno:
    break;
  case Estorbo::OtraTransaccionSinArchivo:
    // The provider files the receipt under the number the attempt now carries, and the attempt's
    // sealed file is gone, the journal's copy of it too (a row of an earlier version), so the
    // download cannot name it.
    SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET TransaccionID = '%1', XMLSellado = NULL WHERE Tipo = "
                                      "'NOTA_CREDITO' AND Id_Documento = %2;")
                           .arg(DelIntento("TransaccionID", "PAGO", recibo))
                           .arg(id));
    ASSERT_TRUE(QFile::remove(archivo));
    break;
  case Estorbo::ArchivoConOtroTimbre:
    ASSERT_TRUE(QFile::remove(archivo));
    ASSERT_TRUE(QFile::copy(archivoRecibo, archivo));
    break;
  }
  // What the library logs from here on is this settle's.
  QFile::remove(CarpetaTemporal + QStringLiteral("/bitacora de proceso.txt"));
  Volver();
  dialogos->Limpiar();
  RecuperarTimbradosPendientes(true);
  if (c.estorbo == Estorbo::ArchivoConOtroTimbre) {
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 0);
  } else {
    EXPECT_GE(ecodex_->Cuenta("ObtenerComprobante"), 1);
  }
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  const QString uuid = Fila(TipoDoc::Nota, id).section(u'|', 3);
  // The XML printed and mailed is the document recorded.
  if (!uuid.isEmpty()) EXPECT_EQ(UUIDDelArchivo(archivo).toStdString(), uuid.toStdString());
  EXPECT_NE(uuid.toUpper().toStdString(), uuidRecibo.toUpper().toStdString());
  if (c.estorbo == Estorbo::Ninguno) {
    EXPECT_EQ(Intento(TipoDoc::Nota, id).toStdString(), "TIMBRADO");
    EXPECT_FALSE(uuid.isEmpty());
    const QString quedo = QStringLiteral("Quedó registrado el timbrado ") + Nombre(TipoDoc::Nota) +
                          QStringLiteral(", hecho en un intento anterior.");
    EXPECT_EQ(Cajas().join(u'\n').toStdString(), quedo.toStdString());
    // The job named the attempt's sealed file as the document sent.
    QFile bitacora(CarpetaTemporal + QStringLiteral("/bitacora de proceso.txt"));
    ASSERT_TRUE(bitacora.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(bitacora.readAll()).contains(QStringLiteral("Cargando CFDI enviado : ") + archivo));
  } else {
    // Nothing is stored: the note stays pending, its folio reserved, and the start says so.
    EXPECT_EQ(Intento(TipoDoc::Nota, id).toStdString(), "ENVIADO");
    EXPECT_TRUE(uuid.isEmpty()) << uuid.toStdString();
    EXPECT_EQ(Siguiente(TipoDoc::Nota), F + 2);
    const QString pendiente = QStringLiteral("No se pudo confirmar con el PAC el timbrado ") + Nombre(TipoDoc::Nota) +
                              QStringLiteral(". El folio queda reservado para este documento; se verificará al volver "
                                             "a timbrarlo o al iniciar el sistema.");
    if (c.estorbo == Estorbo::ArchivoConOtroTimbre) {
      const QString folio = archivoRecibo.section(u'/', -1).mid(QStringLiteral("RECIBO_P").size(), 8);
      EXPECT_EQ(Cajas().join(u'\n').toStdString(),
                (QStringLiteral("No se registró el archivo ") + archivo + QStringLiteral(" como el comprobante timbrado ") +
                 Nombre(TipoDoc::Nota) + QStringLiteral(": es el CFDI de otro documento (serie P, folio ") +
                 QString::number(folio.toInt()) +
                 QStringLiteral(").\r\n\r\nQuite ese archivo de la carpeta, o ponga en su lugar el XML timbrado de este "
                                "documento tal como lo descarga del portal del SAT, y vuelva a timbrar. El programa guarda "
                                "aparte el comprobante sellado que se envió al PAC y lo vuelve a poner en la carpeta si "
                                "quita ese archivo. Mientras tanto su "
                                "timbrado sigue sin confirmar con el PAC y su folio queda reservado."))
                    .toStdString());
      EXPECT_EQ(BytesDe(archivo), BytesDe(archivoRecibo)) << "the file stays as it was";
    } else {
      EXPECT_EQ(Cajas().join(u'\n').toStdString(),
                (pendiente + QStringLiteral("\r\n\r\nEcodex devolvió un comprobante que no es el timbrado de este "
                                            "documento."))
                    .toStdString());
    }
    // The receipt's stamp stays its own alone.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Notas_de_Creditos WHERE COALESCE(UUID, '') <> ''"), QStringLiteral("0"));
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE UPPER(UUID) = '%1'")
                                          .arg(uuidRecibo.toUpper())),
              QStringLiteral("1"));
    if (c.estorbo == Estorbo::OtraTransaccionSinArchivo) EXPECT_FALSE(QFile::exists(archivo));
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, LaDescargaDelPendiente,
                         ::testing::Values(Descargado{"NombraElArchivoSellado", Estorbo::Ninguno},
                                           Descargado{"OtroDocumentoPorSuTransaccion", Estorbo::OtraTransaccionSinArchivo},
                                           Descargado{"ArchivoConOtroTimbre", Estorbo::ArchivoConOtroTimbre}),
                         [](const ::testing::TestParamInfo<Descargado>& i) { return std::string(i.param.nombre); });

// ---------------------------------------------------------------- the start as the program runs it

// What another program left on the shared database when it ended: an invoice, a credit note and,
// in one case, a receipt, each stamped by the provider but its answer lost (the document pending),
// and a receipt row a crash cut off before its stamping began. The start, as main runs it, settles
// each pending document once, with the stamp the provider issued (nothing sent again), says so
// once per document, drops the cut-off receipt so its amount no longer holds back its invoice's
// balance, and searches the unstamped receipts through their own index. From then on an open
// window shows what a colleague's program writes on the file, with no call but the program's own.
struct Dejado {
  const char* nombre;
  bool recibos;  // receipts among what was left
};
void PrintTo(const Dejado& d, std::ostream* os) { *os << d.nombre; }

class ElInicio : public DosEmpleados, public ::testing::WithParamInterface<Dejado> {
protected:
  void SetUp() override {
    DosEmpleados::SetUp();
    if (HasFatalFailure()) return;
    // Invoice folios of the test's own too: the provider files documents by them.
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET UltimoFolioFactura = %1 WHERE Id = 1;").arg(F));
    RegistrarTimbradoDeVentas();
  }
  static QString Quedo(const char* documento, int folio) {
    return QStringLiteral("Quedó registrado el timbrado ") + QString::fromUtf8(documento) +
           QString::number(folio).rightJustified(8, u'0') + QStringLiteral(", hecho en un intento anterior.");
  }
  // Whether a cell of the grid holds `texto`.
  static bool Muestra(const Grilla& g, const QString& texto) {
    for (int f = 0; f < g.Filas(); ++f)
      for (int c = 0; c < g.Columnas(); ++c)
        if (g.Texto(f, c) == texto) return true;
    return false;
  }
};

TEST_P(ElInicio, SaldaLoPendienteUnaVezYVigilaLaBase) {
  const Dejado& c = GetParam();
  AsegurarAplicacion();
  const qint32 venta = NotaDeVenta();
  // Invoices stamped before, under folios below the counter.
  const qint32 acreditada = Factura(F - 1, 1160000), pagada = Factura(F - 2, 1160000), cortada = Factura(F - 3, 1160000);
  const int antes = ecodex_->Timbres();
  const int pendientes = c.recibos ? 3 : 2;

  // The other program: the provider stamps every document and its answer is lost; no download
  // finds a stamp while it runs.
  ecodex_->Programar("TimbraXML", R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})");
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  {
    Empleado otro;
    otro.Iniciar(*dialogos, std::nullopt, [&] {
      dialogos->Responder(Mensajes::Respuesta::Si);  // the invoice's confirmation
      if (TimbrarVenta(venta) != ResultadoTimbrado::Pendiente) return 1;
      if (TimbrarNotaDeCredito(Nota(acreditada, "40")).resultado != ResultadoTimbrado::Pendiente) return 2;
      if (c.recibos && EmitirRecibo(Pago(pagada, "30")) != ResultadoRecibo::Pendiente) return 3;
      return 0;
    });
    otro.SoltarTodo();
    ASSERT_EQ(otro.Esperar(kSegundosHastaUnCuelgue), 0);
  }
  // Another one crashes right after storing its receipt, before the stamping took it up.
  if (c.recibos) {
    Empleado cortado;
    cortado.Iniciar(*dialogos, std::nullopt, [&] {
      IntercaladoSqlite corte([](const char* sql) {
        if (std::strstr(sql, "INSERT INTO IntentosDeTimbrado")) ::raise(SIGKILL);
      });
      EmitirRecibo(Pago(cortada, "20"));
      return 0;
    });
    cortado.SoltarTodo();
    ASSERT_EQ(cortado.Esperar(kSegundosHastaUnCuelgue), 100 + SIGKILL);
  }
  ecodex_->Esperar();
  ASSERT_EQ(ecodex_->Timbres() - antes, pendientes);
  ASSERT_EQ(Cuenta("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN ('PREPARADO', 'ENVIADO')"),
            QString::number(pendientes));
  ASSERT_EQ(Cuenta("SELECT COUNT(*) FROM Recibos WHERE COALESCE(UUID, '') = ''"), QString::number(c.recibos ? 2 : 0));
  // The cut-off receipt holds its 20.00 back from the invoice's 116.00 until it is dropped.
  if (c.recibos) {
    ASSERT_EQ(ConsultasRecibo::SaldoNeto(cortada, true), *Moneda::DesdeTexto(QStringLiteral("96")));
  }

  // The provider answers again; the program starts.
  ecodex_->Reiniciar();
  ListaConLaBase();
  dialogos->Limpiar();
  QStringList sentencias;
  {
    SentenciasSqlite registro;
    RegistrarArranque();
    ASSERT_TRUE(Arrancar());
    sentencias = registro.Todas();
  }
  EXPECT_TRUE(VentanaPrincipal());

  QStringList dichos{Quedo("de la factura A", F + 1), Quedo("de la nota de crédito NC", F + 1)};
  if (c.recibos) dichos << Quedo("del recibo de pago P", F + 1);
  // The cut-off receipt never reached the journal: it goes, and the start says so.
  if (c.recibos)
    dichos << QStringLiteral("El recibo de pago por $20.00 de la factura A%1 no se envió al PAC: el programa terminó antes "
                             "de timbrarlo. Se descartó; revise los datos del pago y genere el recibo de nuevo.")
                  .arg(F - 3, 8, 10, QChar(u'0'));
  EXPECT_EQ(dialogos->Textos(), dichos) << dialogos->Textos().join(u'\n').toStdString();
  // Each settled once, with the stamp the provider issued: nothing stamped or sent again.
  EXPECT_EQ(ecodex_->Timbres() - antes, pendientes);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN ('PREPARADO', 'ENVIADO')"), QStringLiteral("0"));
  EXPECT_EQ(Venta(venta, "Comprobante || ' ' || Serie || Folio"), QStringLiteral("FACTURA A%1").arg(F + 1));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(DISTINCT UUID) FROM (SELECT UUID FROM Ventas WHERE Id = %1 "
                                                  "UNION ALL SELECT UUID FROM Notas_de_Creditos UNION ALL SELECT UUID FROM "
                                                  "Recibos) WHERE COALESCE(UUID, '') <> ''")
                                       .arg(venta)),
            QString::number(pendientes));
  const QString uuid = Venta(venta, "UUID");
  EXPECT_EQ(LeerTimbre(ConsultaDirecta(RutaBD, QStringLiteral("SELECT CAST(Archivo_XML AS TEXT) FROM Ventas WHERE Id = %1")
                                                   .arg(venta))
                           .toUtf8())
                .uuid,
            uuid);
  EXPECT_EQ(Venta(acreditada, "Total_NC"), QStringLiteral("400000"));
  EXPECT_EQ(Venta(pagada, "Pagado"), QString::fromLatin1(c.recibos ? "300000" : "0"));
  // The cut-off receipt is gone and the whole balance can be paid again.
  EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Recibos WHERE COALESCE(UUID, '') = ''"), QStringLiteral("0"));
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(cortada, true), *Moneda::DesdeTexto(QStringLiteral("116")));

  // The start's statements over the receipts, planned on a database of years of stamped receipts
  // (its statistics gathered): walked only along the index of those without a stamp, or searched
  // by key, never read whole.
  const QString anios = CopiarPlantilla(QStringLiteral("anios.db"));
  SqlDirecto(anios, QStringLiteral("INSERT INTO Ventas (Id, Comprobante, Status, Total) VALUES (1, 'FACTURA', 'ACTIVO', 100);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "INSERT INTO Recibos (Id_Factura, status, UUID) SELECT 1, 'ACTIVO', 'uuid-' || i FROM n;"
                                   "INSERT INTO Recibos (Id_Factura, status) VALUES (1, 'ACTIVO'); ANALYZE;"));
  const QStringList recorridos = SentenciasSqlite::Recorridos(anios, sentencias, QStringLiteral("Recibos"));
  EXPECT_FALSE(recorridos.isEmpty()) << "the start never looked for receipts without a stamp";
  for (const QString& r : recorridos)
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^SCAN Recibos USING (COVERING )?INDEX Recibos_SinTimbre  <- )"))
                    .match(r)
                    .hasMatch())
        << r.toStdString();

  // A colleague's program writes a new customer's invoice on the file; the open receivables
  // window shows it once the program's own look at the file finds the write.
  frmMain::Instancia().Elegir(frmMain::Menu::CuentasPorCobrar);
  QApplication::processEvents();
  QMdiSubWindow* sub = frmMain::Instancia().Area()->activeSubWindow();
  ASSERT_NE(sub, nullptr);
  const Grilla& g = *Control<Grilla>(*sub->widget(), QStringLiteral("vsCliente"));
  const QString otroCliente = QStringLiteral("CLIENTE DE OTRA CAJA");
  ASSERT_FALSE(Muestra(g, otroCliente));
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C9', '%1', 'XAXX010101000');")
                         .arg(otroCliente));
  Factura(753, 9870000);
  // The look comes every few seconds; the bound is generous for a busy machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Muestra(g, otroCliente); }, 60000))
      << "the window never showed the other program's write";
  EXPECT_TRUE(Muestra(g, QStringLiteral("$987.00")));
}

INSTANTIATE_TEST_SUITE_P(Casos, ElInicio,
                         ::testing::Values(Dejado{"FacturaNotaYRecibo", true}, Dejado{"FacturaYNota", false}),
                         [](const ::testing::TestParamInfo<Dejado>& i) { return std::string(i.param.nombre); });

// ---------------------------------------------------------------- the balance the window shows

// What another clerk's program did to the invoice while clerk A's window showed it.
enum class Movimiento { ReciboDeOtro, NotaDeOtro, Cancelada };

struct Mostrado {
  const char* nombre;
  Documento d;       // A's window
  Movimiento m;
  const char* aviso;  // A's one box
  const char* pagado, *saldo;  // what A's window shows then ("" when the invoice left it)
  const char* visto;  // A's second press: folio (counter + n) and amount the view opens on
  int folio;
  const char* saldoAnterior;  // the balance A's receipt then starts from (ImpSaldoAnt)
};
void PrintTo(const Mostrado& m, std::ostream* os) { *os << m.nombre; }

class SaldoMostrado : public DocumentoDeOtro {
protected:
  // Every request either provider has received so far.
  int Pedidos() {
    auto n = [](quenta::prueba::FakePac* p) {
      return p ? static_cast<int>(
                     QJsonDocument::fromJson(QByteArray::fromStdString(p->Solicitudes())).array().size())
               : 0;
    };
    return n(ecodex_) + n(cd_.get());
  }
  // Both counters, every attempt, every receipt and note row: what a press that issued nothing
  // leaves as it found.
  QString Huella() {
    return Cuenta("SELECT (SELECT UltimoFolioComplementoPago || '|' || UltimoFolioNotaCredito FROM Folios) || '|' || "
                  "(SELECT COUNT(*) FROM IntentosDeTimbrado) || '|' || (SELECT COUNT(*) FROM Recibos) || '|' || "
                  "(SELECT COUNT(*) FROM Notas_de_Creditos)");
  }
  static const char* Importe(Documento d) { return d == Documento::Recibo ? "50" : "20"; }
};

class OtroMueveLaFactura : public SaldoMostrado, public ::testing::WithParamInterface<Mostrado> {};

// Clerk A's payment window shows invoice A00000750 with a balance of $116.00 and A types 50.00 (or
// A's credit-note window, 20.00). Another clerk's program stamps a receipt of 50.00 on it, or a
// credit note of 20.00, or cancels it. A's press then asks no provider, takes no folio, stores no
// attempt nor document, and says so in one box; the window shows the invoice as it is now, and
// the next press issues the document from that balance.
TEST_P(OtroMueveLaFactura, NadaSeTimbraYLaVentanaMuestraElSaldo) {
  const Mostrado& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(ConRespaldo());
  const qint32 f = Factura(750, 1160000);
  VentanaDeEmpleado a(c.d);
  a.Llenar(Importe(c.d));
  ASSERT_EQ(a.Caja("txtPagado") + u'|' + a.Caja("txtSaldo"), QStringLiteral("$0.00|$116.00"));

  if (c.m == Movimiento::Cancelada) {
    // As the cancellation stores it, on the other program's connection.
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO', Notas = Notas || ' CANCELADA' WHERE Id = %1")
                           .arg(f));
  } else {
    Empleado b;
    b.Iniciar(*dialogos, std::nullopt,
              Emitir(c.m == Movimiento::ReciboDeOtro ? Documento::Recibo : Documento::Nota, f,
                     c.m == Movimiento::ReciboDeOtro ? "50" : "20"));
    b.SoltarTodo();
    ASSERT_EQ(b.Esperar(kSegundosHastaUnCuelgue), 0);
  }
  const int pedidos = Pedidos();
  const QString antes = Huella();

  dialogos->Limpiar();
  EXPECT_EQ(a.Pulsar_(false), QString());
  EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(c.aviso)});
  EXPECT_EQ(Pedidos(), pedidos) << "a provider was asked";
  EXPECT_EQ(Huella(), antes) << "a folio, an attempt or a document was taken";
  ASSERT_TRUE(a.Abierta());
  if (!*c.pagado) {
    EXPECT_EQ(a.Caja("txtId_Venta_Madre") + a.Caja("txtSaldo"), QString()) << "a cancelled invoice leaves the window";
    return;
  }
  EXPECT_EQ(a.Caja("txtPagado") + u'|' + a.Caja("txtSaldo"),
            QString::fromLatin1(c.pagado) + u'|' + QString::fromLatin1(c.saldo));

  dialogos->Limpiar();
  EXPECT_EQ(a.Pulsar_(false), Folio(c.d, F + c.folio) + QStringLiteral("|") + QString::fromLatin1(c.visto))
      << dialogos->Textos().join(u'\n').toStdString();
  if (c.d == Documento::Recibo)
    EXPECT_EQ(Cuenta("SELECT ImpSaldoAnt FROM Recibos WHERE Id = (SELECT MAX(Id) FROM Recibos)"),
              QString::fromLatin1(c.saldoAnterior));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OtroMueveLaFactura,
    ::testing::Values(
        Mostrado{"ReciboTrasOtroRecibo", Documento::Recibo, Movimiento::ReciboDeOtro,
                 "Otro usuario registró un pago de la factura A00000750 mientras usted la tenía abierta. No se timbró el "
                 "recibo de pago; revise el saldo que se muestra y genere el recibo de nuevo si es correcto.",
                 "$50.00", "$66.00", "$50.00", 2, "660000"},
        Mostrado{"ReciboTrasOtraNota", Documento::Recibo, Movimiento::NotaDeOtro,
                 "Otro usuario modificó la factura A00000750 mientras usted la tenía abierta. No se timbró el recibo de "
                 "pago; revise el saldo que se muestra y genere el recibo de nuevo si es correcto.",
                 "$0.00", "$96.00", "$50.00", 1, "960000"},
        Mostrado{"ReciboConLaFacturaCancelada", Documento::Recibo, Movimiento::Cancelada,
                 "Otro usuario canceló la factura A00000750 mientras usted la tenía abierta. No se timbró el recibo de "
                 "pago.",
                 "", "", "", 0, ""},
        Mostrado{"NotaTrasOtroRecibo", Documento::Nota, Movimiento::ReciboDeOtro,
                 "Otro usuario registró un pago de la factura A00000750 mientras usted la tenía abierta. No se timbró la "
                 "nota de crédito; revise el saldo que se muestra y genere la nota de nuevo si es correcto.",
                 "$50.00", "$66.00", "$20.00", 1, ""},
        Mostrado{"NotaTrasOtraNota", Documento::Nota, Movimiento::NotaDeOtro,
                 "Otro usuario modificó la factura A00000750 mientras usted la tenía abierta. No se timbró la nota de "
                 "crédito; revise el saldo que se muestra y genere la nota de nuevo si es correcto.",
                 "$0.00", "$96.00", "$20.00", 2, ""},
        Mostrado{"NotaConLaFacturaCancelada", Documento::Nota, Movimiento::Cancelada,
                 "Otro usuario canceló la factura A00000750 mientras usted la tenía abierta. No se timbró la nota de "
                 "crédito.",
                 "", "", "", 0, ""}),
    [](const ::testing::TestParamInfo<Mostrado>& i) { return std::string(i.param.nombre); });

// No false alarm: a receipt another clerk's program stamps on another invoice of the same
// customer, and the window's own earlier press that both providers refused, leave the invoice
// shown as it is: the next press issues the document.
class SinFalsaAlarma : public SaldoMostrado, public ::testing::WithParamInterface<Documento> {};

TEST_P(SinFalsaAlarma, OtraFacturaYLaPropiaPulsacionNoSonUnCambio) {
  const Documento d = GetParam();
  const qint32 f = Factura(770, 1160000);
  VentanaDeEmpleado a(d);
  a.Llenar(Importe(d));
  const qint32 otra = Factura(771, 580000);
  Empleado b;
  b.Iniciar(*dialogos, std::nullopt, Emitir(Documento::Recibo, otra, "10"));
  b.SoltarTodo();
  ASSERT_EQ(b.Esperar(kSegundosHastaUnCuelgue), 0);
  ASSERT_EQ(Venta(otra, "Pagado"), QStringLiteral("100000"));

  ASSERT_NO_FATAL_FAILURE(ConRespaldoQueRechaza());
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", 1);
  dialogos->Limpiar();
  EXPECT_EQ(a.Pulsar_(false), QString());
  ASSERT_FALSE(dialogos->Textos().isEmpty());
  EXPECT_FALSE(dialogos->Textos().join(u'\n').contains(QStringLiteral("Otro usuario")))
      << dialogos->Textos().join(u'\n').toStdString();

  dialogos->Limpiar();
  EXPECT_EQ(a.Pulsar_(false), Folio(d, F + (d == Documento::Recibo ? 2 : 1)) + QStringLiteral("|$") +
                                  QString::fromLatin1(Importe(d)) + QStringLiteral(".00"))
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Venta(f, d == Documento::Recibo ? "Pagado" : "Total_NC"),
            QString::number(d == Documento::Recibo ? 500000 : 200000));
}

INSTANTIATE_TEST_SUITE_P(Casos, SinFalsaAlarma, ::testing::Values(Documento::Recibo, Documento::Nota),
                         [](const ::testing::TestParamInfo<Documento>& i) {
                           return std::string(i.param == Documento::Recibo ? "Recibo" : "Nota");
                         });

// The check and the folio are one: the other clerk's payment, begun once A's document row is
// stored, is committed only while A's press waits for the file to take the folio (the data
// layer's wait reads the program's clock; that reading lets the other clerk finish). A check read
// before that transaction would find the invoice as shown and stamp; the press is refused instead.
class CambioMientrasEspera : public SaldoMostrado, public ::testing::WithParamInterface<Documento> {};

TEST_P(CambioMientrasEspera, SeRechazaDondeSeTomaElFolio) {
  const Documento d = GetParam();
  ASSERT_NO_FATAL_FAILURE(ConRespaldo());
  const qint32 f = Factura(760, 1160000);
  VentanaDeEmpleado a(d);
  a.Llenar(Importe(d));
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(RutaBD).constData(), &otro), SQLITE_OK);
  // A's document row is stored (the receipt, or the note's draft): its folio transaction is next.
  const QByteArray guardado =
      (d == Documento::Recibo ? QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE Id_Factura = %1")
                              : QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Id_Venta = %1"))
          .arg(f)
          .toUtf8();
  auto documentoGuardado = [&] {
    sqlite3_stmt* s = nullptr;
    bool hay = sqlite3_prepare_v2(otro, guardado.constData(), -1, &s, nullptr) == SQLITE_OK &&
               sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
    sqlite3_finalize(s);
    return hay;
  };
  bool empezado = false, escribiendo = false, confirmado = false;
  int pasos = 0;
  // A step of a second at each reading while the other clerk still holds the file: a wait that
  // nothing ends runs out on it.
  FijarReloj([&] {
    if (escribiendo) {
      confirmado = sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
      escribiendo = !confirmado;
      if (escribiendo) ++pasos;
    }
    return kAhoraDePrueba.addSecs(pasos);
  });
  const int pedidos = Pedidos();
  const QString antes = Huella();
  dialogos->Limpiar();
  QString visto;
  {
    IntercaladoSqlite entre([&](const char* sql) {
      if (empezado || std::strncmp(sql, "BEGIN", 5) != 0 || !documentoGuardado()) return;
      empezado = true;
      const QByteArray pago = QStringLiteral("BEGIN IMMEDIATE; UPDATE Ventas SET Pagado = 500000, Saldo = 660000 "
                                             "WHERE Id = %1")
                                  .arg(f)
                                  .toUtf8();
      escribiendo = sqlite3_exec(otro, pago.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    });
    visto = a.Pulsar_(false);
  }
  FijarReloj([] { return kAhoraDePrueba; });
  if (escribiendo) sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(otro);
  ASSERT_TRUE(empezado) << "no transaction began after the document was stored";
  ASSERT_TRUE(confirmado) << "the press never waited for the other clerk's write: "
                          << dialogos->Textos().join(u'|').toStdString();
  EXPECT_EQ(visto, QString());
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Otro usuario registró un pago de la factura A00000760 mientras usted la tenía "
                                       "abierta. No se timbró %1; revise el saldo que se muestra y genere %2 de nuevo si "
                                       "es correcto.")
                            .arg(d == Documento::Recibo ? QStringLiteral("el recibo de pago") : QStringLiteral("la nota de crédito"),
                                 d == Documento::Recibo ? QStringLiteral("el recibo") : QStringLiteral("la nota"))});
  EXPECT_EQ(Pedidos(), pedidos) << "a provider was asked";
  EXPECT_EQ(Huella(), antes) << "a folio, an attempt or a document was left";
  EXPECT_EQ(a.Caja("txtPagado") + u'|' + a.Caja("txtSaldo"), QStringLiteral("$50.00|$66.00"));
}

INSTANTIATE_TEST_SUITE_P(Casos, CambioMientrasEspera, ::testing::Values(Documento::Recibo, Documento::Nota),
                         [](const ::testing::TestParamInfo<Documento>& i) {
                           return std::string(i.param == Documento::Recibo ? "Recibo" : "Nota");
                         });

} // namespace
