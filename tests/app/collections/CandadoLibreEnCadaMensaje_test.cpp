// Every box of the receipts' roads comes up with nothing held that another clerk needs: at the
// moment it is shown, another handle takes the receipts' lock file and another connection begins
// a write, and this connection has no transaction open. The texts come in the order raised.
#include "PruebaRecibos.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/FacturaMostrada.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

class CandadoLibre : public PruebaRecibos {
public:
  // Whether another program could take the receipts' lock now.
  static bool ReciboLibre() {
    const int fd = ::open(QFile::encodeName(RutaBD + QStringLiteral("-recibos.lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool libre = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return libre;
  }
  // Whether another connection could begin a write now (no waiting for a lock).
  static bool BaseLibre() {
    sqlite3* otra = nullptr;
    const bool libre = sqlite3_open(QFile::encodeName(RutaBD).constData(), &otra) == SQLITE_OK &&
                       sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (libre) sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
    return libre;
  }

  PagoDeRecibo Pago(qint32 factura, const char* importe) {
    return PagoSencillo(factura, importe);
  }
  // A receipt row a crash left before its stamping began: stored, nothing in the journal.
  void Escribir(const QString& sql) { SqlDirecto(RutaBD, sql); }
  void ReciboCortado(qint32 idVenta, qint64 importe) {
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, status, Moneda, Cotizacion, "
                                      "ImpPagado, NumParcialidad) VALUES (%1, '2026-12-09 00:00:00', 'RECIBO DE PAGO', "
                                      "'ACTIVO', 'MXN', '1', %2, 1)")
                           .arg(idVenta)
                           .arg(importe));
  }
  static QString Descartado(int folioFactura) {
    return QStringLiteral("El recibo de pago por $20.00 de la factura A%1 no se envió al PAC: el programa terminó antes "
                          "de timbrarlo. Se descartó; revise los datos del pago y genere el recibo de nuevo.")
        .arg(folioFactura, 8, 10, QChar(u'0'));
  }
  using PruebaRecibos::Factura;
  int Folio() const { return F; }
  quenta::prueba::FakePac& Ecodex() { return *ecodex_; }
  void RespaldoQueRechaza() { ConRespaldoQueRechaza(); }

  // What each box found when it came up.
  struct Visto {
    QString texto;
    bool recibo, base, transaccion;
  };
  std::vector<Visto> vistos_;

protected:
  void SetUp() override {
    PruebaRecibos::SetUp();
    dialogos->alMostrar = [this](const MensajesGuion::Dialogo& d) {
      vistos_.push_back({d.texto, ReciboLibre(), BaseLibre(), GestorBD->EnTransaccion()});
    };
  }
  void TearDown() override {
    dialogos->alMostrar = nullptr;
    PruebaRecibos::TearDown();
  }
};

// A road of the receipts: runs it and gives what its boxes must say, in order ("…" at the end of
// one: the text begins so).
struct Camino {
  const char* nombre;
  std::function<QStringList(CandadoLibre&)> recorrer;
};

void PrintTo(const Camino& c, std::ostream* os) { *os << c.nombre; }

class CadaMensaje : public CandadoLibre, public ::testing::WithParamInterface<Camino> {};

const QString kTimbrado = QStringLiteral("Recibo de pago timbrado con éxito.");

const Camino kCaminos[] = {
    {"InicioDescartaNoEnviado",
     [](CandadoLibre& t) {
       const qint32 f = t.Factura(801, 11600000);
       t.ReciboCortado(f, 200000);
       EXPECT_EQ(RecuperarRecibosPendientes(true), 0);
       return QStringList{CandadoLibre::Descartado(801)};
     }},
    {"EmitirDescartaNoEnviadoYTimbra",
     [](CandadoLibre& t) {
       const qint32 cortada = t.Factura(802, 11600000), f = t.Factura(803, 11600000);
       t.ReciboCortado(cortada, 200000);
       EXPECT_EQ(EmitirRecibo(t.Pago(f, "100")), ResultadoRecibo::Timbrado);
       return QStringList{CandadoLibre::Descartado(802), kTimbrado};
     }},
    {"EmitirMayorAlSaldo",
     [](CandadoLibre& t) {
       const qint32 f = t.Factura(804, 11600000);
       EXPECT_EQ(EmitirRecibo(t.Pago(f, "1160.01")), ResultadoRecibo::NoTimbrado);
       return QStringList{QStringLiteral("El importe del recibo no puede ser mayor al saldo del comprobante original.")};
     }},
    {"EmitirFacturaCambiadaPorOtro",
     [](CandadoLibre& t) {
       const qint32 f = t.Factura(805, 11600000);
       PagoDeRecibo p = t.Pago(f, "100");
       p.factura = LeerFacturaMostrada(f);
       t.Escribir( QStringLiteral("UPDATE Ventas SET Pagado = 1000000, Saldo = 10600000 WHERE Id = %1").arg(f));
       EXPECT_EQ(EmitirRecibo(p), ResultadoRecibo::NoTimbrado);
       return QStringList{QStringLiteral("Otro usuario…")};
     }},
    {"EmitirRechazadoPorElPAC",
     [](CandadoLibre& t) {
       const qint32 f = t.Factura(806, 11600000);
       t.RespaldoQueRechaza();
       t.Ecodex().Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", 1);
       EXPECT_EQ(EmitirRecibo(t.Pago(f, "100")), ResultadoRecibo::NoTimbrado);
       return QStringList{QStringLiteral("Error al timbrar\r\n\r\n…")};
     }},
    {"PendienteOtroPagoYTimbrar",
     [](CandadoLibre& t) {
       const qint32 f = t.Factura(807, 11600000);
       t.Ecodex().Programar("TimbraXML", R"({"tipo": "nada"})");
       qint32 id = 0;
       EXPECT_EQ(EmitirRecibo(t.Pago(f, "1000"), &id), ResultadoRecibo::Pendiente);
       t.Ecodex().Reiniciar();
       EXPECT_EQ(EmitirRecibo(t.Pago(f, "200")), ResultadoRecibo::NoTimbrado);
       EXPECT_EQ(TimbrarReciboPendiente(id), ResultadoRecibo::Timbrado);
       // The lost answer's box (its text is the journal's), then the refused payment, then the stamp.
       return QStringList{QStringLiteral("…"),
                          QStringLiteral("No se generó el recibo de pago por $200.00 porque el recibo de pago P%1 de "
                                         "esta factura sigue sin confirmar con el PAC; use Timbrar para verificarlo.")
                              .arg(t.Folio() + 1, 8, 10, QChar(u'0')),
                          kTimbrado};
     }},
    {"CancelarYSustituir",
     [](CandadoLibre& t) {
       const qint32 f = t.Factura(808, 11600000);
       qint32 id = 0;
       EXPECT_EQ(EmitirRecibo(t.Pago(f, "300"), &id), ResultadoRecibo::Timbrado);
       const DatosSustituto datos{*Moneda::DesdeTexto(QStringLiteral("250")), QStringLiteral("03 - Transferencia")};
       EXPECT_EQ(EmitirReciboSustituto(id, datos), ResultadoRecibo::NoTimbrado);
       EXPECT_TRUE(CancelarReciboEnPAC(id));
       EXPECT_EQ(EmitirReciboSustituto(id, datos), ResultadoRecibo::Timbrado);
       return QStringList{kTimbrado, QStringLiteral("El recibo no está cancelado o ya tiene un recibo sustituto."),
                          QStringLiteral("Comprobante Cancelado"),
                          QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")};
     }},
};

TEST_P(CadaMensaje, SeMuestraConElCandadoYLaBaseLibres) {
  const QStringList esperados = GetParam().recorrer(*this);
  ASSERT_EQ(vistos_.size(), static_cast<size_t>(esperados.size())) << dialogos->Textos().join(u'\n').toStdString();
  for (size_t i = 0; i < vistos_.size(); ++i) {
    const Visto& v = vistos_[i];
    const QString& e = esperados[static_cast<qsizetype>(i)];
    SCOPED_TRACE(v.texto.toStdString());
    if (e.endsWith(u'…'))
      EXPECT_TRUE(v.texto.startsWith(e.chopped(1))) << e.toStdString();
    else
      EXPECT_EQ(v.texto, e);
    EXPECT_TRUE(v.recibo) << "shown while the receipts' lock was held";
    EXPECT_TRUE(v.base) << "shown while the database was held for writing";
    EXPECT_FALSE(v.transaccion) << "shown inside a transaction";
  }
  EXPECT_TRUE(ReciboLibre());
}

INSTANTIATE_TEST_SUITE_P(Recibos, CadaMensaje, ::testing::ValuesIn(kCaminos),
                         [](const ::testing::TestParamInfo<Camino>& i) { return std::string(i.param.nombre); });

// What the event loop holds for later (a click's handler, a timer) runs once the road has let go:
// a question it asks is never open while the receipt's road holds the lock or a transaction, nor
// does the road stop halfway while it is open.
TEST_F(CandadoLibre, LoQueEsperaEnElCicloDeEventosCorreConTodoLibre) {
  AsegurarAplicacion();
  const qint32 f = Factura(809, 11600000);
  const QString pregunta = QStringLiteral("¿Seguir?");
  bool puesta = false;
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p != PasoTimbrado::Preparado || std::exchange(puesta, true)) return;
    QTimer::singleShot(0, [pregunta] { MsgPregunta(pregunta, TituloSistema); });
  });
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::Timbrado);
  ASSERT_TRUE(puesta);
  QCoreApplication::processEvents();  // the main loop's next turn
  for (const Visto& v : vistos_) {
    SCOPED_TRACE(v.texto.toStdString());
    EXPECT_TRUE(v.recibo && v.base && !v.transaccion);
  }
  EXPECT_EQ(dialogos->Textos(), (QStringList{kTimbrado, pregunta}));
}

// The same in any write transaction: a routine's own connection closing inside it runs nothing
// the event loop holds.
TEST_F(CandadoLibre, NadaDelCicloDeEventosCorreEnUnaTransaccion) {
  AsegurarAplicacion();
  const QString pregunta = QStringLiteral("¿Seguir?");
  {
    Transaccion t(*GestorBD);
    ASSERT_TRUE(t.Activa());
    QTimer::singleShot(0, [pregunta] { MsgPregunta(pregunta, TituloSistema); });
    { Conexion c(*GestorBD); }
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("UPDATE Folios SET UltimoFolioComplementoPago = UltimoFolioComplementoPago")));
    { Conexion c(*GestorBD); }
    EXPECT_TRUE(vistos_.empty()) << vistos_.front().texto.toStdString();
    EXPECT_TRUE(t.Confirmar());
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(vistos_.size(), 1u);
  EXPECT_EQ(vistos_[0].texto, pregunta);
  EXPECT_TRUE(vistos_[0].recibo && vistos_[0].base && !vistos_[0].transaccion);
}

} // namespace
