// A receipt is stamped only on what its window shows. Another computer (a second SQLite
// connection on the same file) changes a record whose value reaches the receipt's CFDI while the
// payment window or the substitute window shows it: before the press, or while the press waits
// for the file that the other computer holds. The press asks no provider, takes no folio, leaves
// no row, says so in one box; the window then shows the record as it is, and the next press
// stamps that.
#include "../support/Ventanas.h"
#include "NombreDeFila.h"
#include "PruebaRecibos.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/gui/frmCancelarReciboPago.h"
#include "collections/gui/frmRegistrarCobros.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Reloj.h"
#include "core/gui/Grilla.h"
#include "support/IntercaladoSqlite.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <sqlite3.h>

namespace {

// The window a clerk works in: the payment window issues a receipt; the substitute window
// replaces a cancelled receipt of the invoice.
enum class Camino { Recibo, Sustituto };
// When the other computer writes: before the press, or while the press waits for the file (it
// holds the file from the press's first transaction that follows the stored document, or from
// its first transaction for a substitute, and commits at the program's next reading of its clock).
enum class Momento { Antes, MientrasEspera };

struct Fila {
  const char* nombre;
  Camino camino;
  Momento momento;
  const char* cambio;     // the other computer's write (%1: the invoice, %2: the cancelled receipt)
  const char* aviso;      // the one box ("" when the press must stamp: no false alarm)
  const char* caja;       // the window's control that shows the record
  const char* muestra;    // what it shows afterwards
  const char* cfdi;       // what the stamped CFDI then carries
};
void PrintTo(const Fila& f, std::ostream* os) { *os << f.nombre; }
void PrintTo(Camino c, std::ostream* os) { *os << (c == Camino::Recibo ? "Recibo" : "Sustituto"); }

const char* const kNombre = "UPDATE Clientes SET Cliente = 'CLIENTE RENOMBRADO POR B' WHERE Codigo = 'C1'";
const char* const kRfc = "UPDATE Clientes SET RFC = 'XEXX010101000' WHERE Codigo = 'C1'";
const char* const kMetodo = "UPDATE Ventas SET PagoEn = 'PUE - Pago en una sola exhibición' WHERE Id = %1";
const char* const kForma =
    "UPDATE FormasDePago SET Codigo = '04', FormaDePago = 'Tarjeta de crédito' WHERE Codigo = '03'";
const char* const kPago = "UPDATE Ventas SET Pagado = 500000, Saldo = 660000 WHERE Id = %1";
const char* const kNota =
    "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status, Total, UUID) VALUES (%1, 'NC', 1, 'ACTIVO', "
    "200000, 'B1C2D3E4-0000-4000-8000-000000000001'); UPDATE Ventas SET Total_NC = 200000 WHERE Id = %1";
const char* const kFechaDelRecibo = "UPDATE Recibos SET Fecha = '2026-12-08 00:00:00' WHERE Id = %2";
// Another clerk's receipt of 30.00 on the invoice, sent for stamping by a program on another
// computer and not settled yet: the invoice's columns stay, its open balance does not.
const char* const kReciboPendienteDeOtro =
    "INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, Cotizacion, ImpPagado, "
    "NumParcialidad) VALUES (%1, '2026-12-09 00:00:00', 'RECIBO DE PAGO', 'P', '9999', 'ACTIVO', 'MXN', '1', 300000, 1); "
    "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, Estado, Fecha, "
    "Detalle, Dueno) VALUES ('PAGO', last_insert_rowid(), 'P', 9999, '/no/existe/RECIBO_P00009999.xml', "
    "'555000000000000001', 'ENVIADO', '2026-12-09 10:00:00', '', "
    "'caja-lejana|0b6c2a55-1e0f-4c3a-9d71-5a2e8f4b7c10|4242|987654')";
// Nothing the receipt takes: another customer and another payment form.
const char* const kAjeno =
    "INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C7', 'OTRO CLIENTE', 'XAXX010101000'); UPDATE Clientes SET "
    "Cliente = 'OTRO RENOMBRADO' WHERE Codigo = 'C7'; UPDATE FormasDePago SET FormaDePago = 'Por definir (editado)' "
    "WHERE Codigo = '99'";

QString Texto(const char* t) { return QString::fromUtf8(t); }

#define NO_RECIBO "No se timbró el recibo de pago; "
#define NO_SUSTITUTO "No se timbró el recibo de pago de sustitución; "
const char* const kClienteRecibo =
    "Otro usuario modificó el cliente C1 - CLIENTE UNO de la factura A00000750 mientras usted la tenía abierta. "
    NO_RECIBO "revise el nombre y el RFC del cliente que se muestran y genere el recibo de nuevo si son correctos.";
const char* const kClienteSustituto =
    "Otro usuario modificó el cliente C1 - CLIENTE UNO de la factura A00000750 mientras usted la tenía abierta. "
    NO_SUSTITUTO "revise el nombre y el RFC del cliente que se muestran y genere el recibo de sustitución de nuevo si "
    "son correctos.";
const char* const kFacturaRecibo = "Otro usuario modificó la factura A00000750 mientras usted la tenía abierta. "
    NO_RECIBO "revise la factura que se muestra y genere el recibo de nuevo si es correcta.";
const char* const kFacturaSustituto = "Otro usuario modificó la factura A00000750 mientras usted la tenía abierta. "
    NO_SUSTITUTO "revise la factura que se muestra y genere el recibo de sustitución de nuevo si es correcta.";
const char* const kFormaRecibo =
    "Otro usuario modificó en el catálogo la forma de pago 03 - Transferencia electrónica de fondos mientras usted la "
    "tenía elegida. " NO_RECIBO "revise la forma de pago que se muestra y genere el recibo de nuevo si es correcta.";
const char* const kFormaSustituto =
    "Otro usuario modificó en el catálogo la forma de pago 03 - Transferencia electrónica de fondos mientras usted la "
    "tenía elegida. " NO_SUSTITUTO "revise la forma de pago que se muestra y genere el recibo de sustitución de nuevo "
    "si es correcta.";
const char* const kPagoDeOtro = "Otro usuario registró un pago de la factura A00000750 mientras usted la tenía "
    "abierta. " NO_RECIBO "revise el saldo que se muestra y genere el recibo de nuevo si es correcto.";
const char* const kSaldoModificado = "Otro usuario modificó la factura A00000750 mientras usted la tenía abierta. "
    NO_RECIBO "revise el saldo que se muestra y genere el recibo de nuevo si es correcto.";
const char* const kReciboSustituido =
    "Otro usuario modificó el recibo de pago que se sustituye mientras usted lo tenía abierto. " NO_SUSTITUTO
    "revise el recibo que se muestra y genere el recibo de sustitución de nuevo si es correcto.";

class LoMostradoDelRecibo : public PruebaRecibos {
protected:
  void SetUp() override {
    PruebaRecibos::SetUp();
    if (HasFatalFailure()) return;
    AsegurarAplicacion();
  }
  void TearDown() override {
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    FijarReloj([] { return kAhoraDePrueba; });
    delete ventana_.data();
    PruebaRecibos::TearDown();
  }

  // Every request the provider has received so far.
  int Pedidos() {
    return static_cast<int>(QJsonDocument::fromJson(QByteArray::fromStdString(ecodex_->Solicitudes())).array().size());
  }
  // The counter, every attempt and every receipt row but the other computer's (folio 9999): what
  // a press that issued nothing leaves as it found.
  QString Huella() {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT (SELECT UltimoFolioComplementoPago FROM Folios) || '|' || "
                                                  "(SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Folio <> 9999) || "
                                                  "'|' || (SELECT COUNT(*) FROM Recibos WHERE COALESCE(Folio, '') <> "
                                                  "'9999')"));
  }
  // The latest stamped receipt's CFDI.
  QString UltimoCfdi() {
    return QString::fromUtf8(
        Blob(ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos WHERE COALESCE(UUID, '') <> ''"))
                 .toInt()));
  }
  QString Caja(const char* n) const { return Control<QLineEdit>(*ventana_, QString::fromLatin1(n))->text(); }
  QPushButton* Boton(const char* n) const { return Control<QPushButton>(*ventana_, QString::fromLatin1(n)); }
  void Elegir(const char* boton) {
    AlMostrarModal([](QDialog& dlg) {
      Control<Grilla>(dlg, QStringLiteral("VSBuscar"))->setFilaActual(1);
      ::Pulsar(dlg, 0);
    });
    Boton(boton)->click();
  }

  // The payment window on invoice `f`, filled as a clerk does: customer, invoice, payment form, 50.00.
  void AbrirRecibo() {
    ventana_ = new frmRegistrarCobros;
    ventana_->show();
    QApplication::processEvents();
    for (const char* b : {"cmdSelCliente", "cmdSelComprobante", "cmdSelFormaDePago"}) Elegir(b);
    Control<QDateEdit>(*ventana_, QStringLiteral("txtFecha"))->setDate(QDate(2026, 12, 9));
    Control<QLineEdit>(*ventana_, QStringLiteral("txtImporteRecibo"))->setText(QStringLiteral("50"));
  }
  // A receipt of 50.00 stamped on invoice `f` and cancelled since; the substitute window on it,
  // filled with 50.00 and the payment form.
  void AbrirSustituto(qint32 f, const QString& antesDeAbrir = {}) {
    PagoDeRecibo p;
    p.idFactura = f;
    p.fecha = QDate(2026, 12, 9);
    p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
    p.importe = Moneda::DesdeEntero(50);
    p.concepto = QStringLiteral("Abono");
    qint32 id = 0;
    ASSERT_EQ(EmitirRecibo(p, &id), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
    recibo_ = id;
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Recibos SET status = 'CANCELADO' WHERE Id = %1; UPDATE Ventas SET "
                                      "Pagado = 0, Saldo = Total WHERE Id = %2")
                           .arg(id)
                           .arg(f));
    if (!antesDeAbrir.isEmpty()) SqlDirecto(RutaBD, antesDeAbrir);
    auto* w = new frmCancelarReciboPago;
    w->setId_Recibo(id);
    ventana_ = w;
    w->show();
    QApplication::processEvents();
    ASSERT_EQ(Boton("cmdCancelarComprobante")->text(), QStringLiteral("Sustituir"));
    Control<QLineEdit>(*ventana_, QStringLiteral("txtRebSusImporte"))->setText(QStringLiteral("50"));
    Elegir("cmdSelFormaDePago");
    ASSERT_EQ(Caja("txtRebSusFormaPago"), QStringLiteral("03 - Transferencia electrónica de fondos"));
  }
  // The issue button; whether the receipt was stamped (the window closed on it).
  bool Pulsar(Camino c, const char* boton = "cmdGenerarRecibo") {
    const QString antes = UltimoCfdi();
    if (c == Camino::Recibo) {
      // A stamped receipt opens its viewer, modally: closed at once.
      ConModal([this, boton] { Boton(boton)->click(); }, [](QDialog&) {});
    } else {
      Boton("cmdCancelarComprobante")->click();
    }
    QApplication::processEvents();
    return UltimoCfdi() != antes;
  }
  // The other computer's write `sql`, as a second connection, committed now.
  void Escribir(const QString& sql) { SqlDirecto(RutaBD, sql); }

  // The press, with the other computer's write `sql` begun on its own connection as the press
  // reaches the file (after the stored document, for a receipt) and committed while the press
  // waits for it. Whether the write landed during the wait.
  bool PulsarMientrasOtroEscribe(Camino c, const QString& sql, bool* timbrado) {
    sqlite3* otro = nullptr;
    if (sqlite3_open(QFile::encodeName(RutaBD).constData(), &otro) != SQLITE_OK) return false;
    auto guardado = [&] {
      if (c == Camino::Sustituto) return true;
      sqlite3_stmt* s = nullptr;
      const bool hay = sqlite3_prepare_v2(otro, "SELECT COUNT(*) FROM Recibos", -1, &s, nullptr) == SQLITE_OK &&
                       sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > recibosAntes_;
      sqlite3_finalize(s);
      return hay;
    };
    recibosAntes_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Recibos")).toInt();
    bool empezado = false, escribiendo = false, confirmado = false;
    int pasos = 0;
    FijarReloj([&] {
      if (escribiendo) {
        confirmado = sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        escribiendo = !confirmado;
        if (escribiendo) ++pasos;
      }
      return kAhoraDePrueba.addSecs(pasos);
    });
    {
      const QByteArray escritura = (QStringLiteral("BEGIN IMMEDIATE; ") + sql).toUtf8();
      IntercaladoSqlite entre([&](const char* s) {
        if (empezado || std::strncmp(s, "BEGIN", 5) != 0 || !guardado()) return;
        empezado = true;
        escribiendo = sqlite3_exec(otro, escritura.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
      });
      *timbrado = Pulsar(c);
    }
    FijarReloj([] { return kAhoraDePrueba; });
    if (escribiendo) sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_TRUE(empezado) << "no transaction began after the document was stored";
    return confirmado;
  }

  QPointer<QWidget> ventana_;
  qint32 recibo_ = 0;
  int recibosAntes_ = 0;
};

class CadaRegistroDelRecibo : public LoMostradoDelRecibo, public ::testing::WithParamInterface<Fila> {};

TEST_P(CadaRegistroDelRecibo, SoloSeTimbraLoQueLaVentanaMuestra) {
  const Fila& c = GetParam();
  const qint32 f = Factura(750, 1160000);
  if (c.camino == Camino::Recibo) AbrirRecibo();
  else ASSERT_NO_FATAL_FAILURE(AbrirSustituto(f));
  const QString sql = Texto(c.cambio).arg(f).arg(recibo_);
  const QString antes = Huella();
  const int pedidos = Pedidos();
  dialogos->Limpiar();
  bool timbrado = false;
  if (c.momento == Momento::Antes) {
    Escribir(sql);
    timbrado = Pulsar(c.camino);
  } else {
    ASSERT_TRUE(PulsarMientrasOtroEscribe(c.camino, sql, &timbrado))
        << "the press never waited for the other computer's write: " << dialogos->Textos().join(u'|').toStdString();
  }
  if (!*c.aviso) {
    // No false alarm: the press stamps.
    EXPECT_TRUE(timbrado) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_FALSE(dialogos->Textos().join(u'\n').contains(QStringLiteral("Otro usuario")));
    return;
  }
  EXPECT_FALSE(timbrado);
  EXPECT_EQ(dialogos->Textos(), QStringList{Texto(c.aviso)});
  EXPECT_EQ(Pedidos(), pedidos) << "a provider was asked";
  EXPECT_EQ(Huella(), antes) << "a folio, an attempt or a receipt was left";
  ASSERT_TRUE(ventana_ && ventana_->isVisible());
  EXPECT_EQ(Caja(c.caja), Texto(c.muestra));
  if (!*c.cfdi) return;

  // The next press stamps what the window now shows.
  dialogos->Limpiar();
  EXPECT_TRUE(Pulsar(c.camino)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(UltimoCfdi().contains(Texto(c.cfdi))) << UltimoCfdi().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CadaRegistroDelRecibo,
    ::testing::Values(
        // The payment window: the customer (receiver), the invoice's data and balance, the payment form.
        Fila{"recibo, nombre del cliente, antes de pulsar", Camino::Recibo, Momento::Antes, kNombre, kClienteRecibo,
             "txtId_Cliente", "C1 - CLIENTE RENOMBRADO POR B - RFC XAXX010101000",
             "Nombre=\"CLIENTE RENOMBRADO POR B\""},
        Fila{"recibo, nombre del cliente, mientras espera", Camino::Recibo, Momento::MientrasEspera, kNombre, kClienteRecibo,
             "txtId_Cliente", "C1 - CLIENTE RENOMBRADO POR B - RFC XAXX010101000",
             "Nombre=\"CLIENTE RENOMBRADO POR B\""},
        Fila{"recibo, RFC del cliente, antes de pulsar", Camino::Recibo, Momento::Antes, kRfc, kClienteRecibo, "txtId_Cliente",
             "C1 - CLIENTE UNO - RFC XEXX010101000", "Rfc=\"XEXX010101000\""},
        Fila{"recibo, RFC del cliente, mientras espera", Camino::Recibo, Momento::MientrasEspera, kRfc, kClienteRecibo,
             "txtId_Cliente", "C1 - CLIENTE UNO - RFC XEXX010101000", "Rfc=\"XEXX010101000\""},
        Fila{"recibo, método de pago de la factura, antes de pulsar", Camino::Recibo, Momento::Antes, kMetodo, kFacturaRecibo,
             "txtPagoEn", "PUE - Pago en una sola exhibición", "MetodoDePagoDR=\"PUE\""},
        Fila{"recibo, método de pago de la factura, mientras espera", Camino::Recibo, Momento::MientrasEspera, kMetodo,
             kFacturaRecibo, "txtPagoEn", "PUE - Pago en una sola exhibición", "MetodoDePagoDR=\"PUE\""},
        Fila{"recibo, pago de otro en la factura, antes de pulsar", Camino::Recibo, Momento::Antes, kPago, kPagoDeOtro,
             "txtSaldo", "$66.00", "ImpSaldoAnt=\"66.00\""},
        Fila{"recibo, pago de otro en la factura, mientras espera", Camino::Recibo, Momento::MientrasEspera, kPago, kPagoDeOtro,
             "txtSaldo", "$66.00", "ImpSaldoAnt=\"66.00\""},
        Fila{"recibo, nota de crédito de otro, antes de pulsar", Camino::Recibo, Momento::Antes, kNota, kSaldoModificado, "txtSaldo",
             "$96.00", "ImpSaldoAnt=\"96.00\""},
        Fila{"recibo, nota de crédito de otro, mientras espera", Camino::Recibo, Momento::MientrasEspera, kNota, kSaldoModificado,
             "txtSaldo", "$96.00", "ImpSaldoAnt=\"96.00\""},
        Fila{"recibo, forma de pago del catálogo, antes de pulsar", Camino::Recibo, Momento::Antes, kForma, kFormaRecibo,
             "txtFormaDePagoDelRecibo", "04 - Tarjeta de crédito", "FormaDePagoP=\"04\""},
        Fila{"recibo, forma de pago del catálogo, mientras espera", Camino::Recibo, Momento::MientrasEspera, kForma, kFormaRecibo,
             "txtFormaDePagoDelRecibo", "04 - Tarjeta de crédito", "FormaDePagoP=\"04\""},
        // The open balance the window works with is net of the receipts not settled yet.
        Fila{"recibo, recibo pendiente de otro, mientras espera", Camino::Recibo, Momento::MientrasEspera,
             kReciboPendienteDeOtro, kSaldoModificado, "txtSaldo", "$86.00", ""},
        Fila{"recibo, sin falsa alarma", Camino::Recibo, Momento::MientrasEspera, kAjeno, "", "", "", ""},
        // The substitute window: the customer, the invoice's data, the payment form, the receipt it replaces.
        Fila{"sustituto, nombre del cliente, antes de pulsar", Camino::Sustituto, Momento::Antes, kNombre, kClienteSustituto,
             "txtReceptor_Nombre", "CLIENTE RENOMBRADO POR B", "Nombre=\"CLIENTE RENOMBRADO POR B\""},
        Fila{"sustituto, nombre del cliente, mientras espera", Camino::Sustituto, Momento::MientrasEspera, kNombre, kClienteSustituto,
             "txtReceptor_Nombre", "CLIENTE RENOMBRADO POR B", "Nombre=\"CLIENTE RENOMBRADO POR B\""},
        Fila{"sustituto, RFC del cliente, antes de pulsar", Camino::Sustituto, Momento::Antes, kRfc, kClienteSustituto,
             "txtReceptor_RFC", "XEXX010101000", "Rfc=\"XEXX010101000\""},
        Fila{"sustituto, RFC del cliente, mientras espera", Camino::Sustituto, Momento::MientrasEspera, kRfc, kClienteSustituto,
             "txtReceptor_RFC", "XEXX010101000", "Rfc=\"XEXX010101000\""},
        Fila{"sustituto, método de pago de la factura, antes de pulsar", Camino::Sustituto, Momento::Antes, kMetodo, kFacturaSustituto,
             "txtFactura_MetodoPago", "PUE - Pago en una sola exhibición", "MetodoDePagoDR=\"PUE\""},
        Fila{"sustituto, método de pago de la factura, mientras espera", Camino::Sustituto, Momento::MientrasEspera,
             kMetodo, kFacturaSustituto, "txtFactura_MetodoPago", "PUE - Pago en una sola exhibición", "MetodoDePagoDR=\"PUE\""},
        Fila{"sustituto, forma de pago del catálogo, antes de pulsar", Camino::Sustituto, Momento::Antes, kForma, kFormaSustituto,
             "txtRebSusFormaPago", "04 - Tarjeta de crédito", "FormaDePagoP=\"04\""},
        Fila{"sustituto, forma de pago del catálogo, mientras espera", Camino::Sustituto, Momento::MientrasEspera,
             kForma, kFormaSustituto, "txtRebSusFormaPago", "04 - Tarjeta de crédito", "FormaDePagoP=\"04\""},
        Fila{"sustituto, fecha del recibo que sustituye, antes de pulsar", Camino::Sustituto, Momento::Antes,
             kFechaDelRecibo, kReciboSustituido, "txtRecibo_Fecha", "08/12/2026", "FechaPago=\"2026-12-08"},
        Fila{"sustituto, fecha del recibo que sustituye, mientras espera", Camino::Sustituto, Momento::MientrasEspera,
             kFechaDelRecibo, kReciboSustituido, "txtRecibo_Fecha", "08/12/2026", "FechaPago=\"2026-12-08"},
        Fila{"sustituto, sin falsa alarma", Camino::Sustituto, Momento::MientrasEspera, kAjeno, "", "", "", ""}),
    quenta::prueba::PorNombreDeFila{});

// The window waits, no press: another computer's change of the customer shows in it (the file's
// change is looked at every few seconds), and a press then stamps what it shows, without a box.
class SigueAlCliente : public LoMostradoDelRecibo, public ::testing::WithParamInterface<Camino> {};

TEST_P(SigueAlCliente, LaVentanaMuestraElClienteNuevo) {
  const Camino c = GetParam();
  const qint32 f = Factura(750, 1160000);
  if (c == Camino::Recibo) AbrirRecibo();
  else ASSERT_NO_FATAL_FAILURE(AbrirSustituto(f));
  const char* caja = c == Camino::Recibo ? "txtId_Cliente" : "txtReceptor_Nombre";
  const QString nuevo = c == Camino::Recibo ? QStringLiteral("C1 - CLIENTE RENOMBRADO POR B - RFC XAXX010101000")
                                            : QStringLiteral("CLIENTE RENOMBRADO POR B");
  CambiosDeDocumentos::Instancia().VigilarArchivo(RutaBD);
  Escribir(QString::fromLatin1(kNombre));
  // The look comes every few seconds; the bound is generous for a busy machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Caja(caja) == nuevo; }, 60000)) << Caja(caja).toStdString();
  CambiosDeDocumentos::Instancia().VigilarArchivo({});
  dialogos->Limpiar();
  EXPECT_TRUE(Pulsar(c)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_FALSE(dialogos->Textos().join(u'\n').contains(QStringLiteral("Otro usuario")));
  EXPECT_TRUE(UltimoCfdi().contains(QStringLiteral("Nombre=\"CLIENTE RENOMBRADO POR B\"")));
}

INSTANTIATE_TEST_SUITE_P(Casos, SigueAlCliente, ::testing::Values(Camino::Recibo, Camino::Sustituto),
                         [](const ::testing::TestParamInfo<Camino>& i) {
                           return std::string(i.param == Camino::Recibo ? "Recibo" : "Sustituto");
                         });

// The pending receipt's road: its sealed document goes again as it was sealed, with the customer
// the window showed at its press. A customer changed since is no reason to leave it unsettled
// (its folio reserved, a stamp perhaps given): no false alarm.
TEST_F(LoMostradoDelRecibo, ElPendienteSeSaldaConLoQueSeSello) {
  Factura(750, 1160000);
  AbrirRecibo();
  // The provider stamps it but its answer is lost, and no download finds it yet.
  ecodex_->Programar("TimbraXML", R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})",
                     1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  EXPECT_FALSE(Pulsar(Camino::Recibo));
  ASSERT_TRUE(Control<QLabel>(*ventana_, QStringLiteral("lblPendiente"))->isVisible())
      << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  ecodex_->Reiniciar();
  Escribir(QString::fromLatin1(kNombre));
  dialogos->Limpiar();
  EXPECT_TRUE(Pulsar(Camino::Recibo, "cmdTimbrarPendiente")) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_FALSE(dialogos->Textos().join(u'\n').contains(QStringLiteral("Otro usuario")));
  EXPECT_TRUE(UltimoCfdi().contains(QStringLiteral("Nombre=\"CLIENTE UNO\""))) << UltimoCfdi().toStdString();
}

// A receipt stored by an earlier version without its previous balance: the substitute starts from
// the invoice's open balance, which the window shows. Another computer's payment moves it: one
// box, nothing asked of the provider, and the window shows the balance the next press stamps.
TEST_F(LoMostradoDelRecibo, ElSaldoAnteriorDelSustitutoEsElQueSeMuestra) {
  const qint32 f = Factura(750, 1160000);
  ASSERT_NO_FATAL_FAILURE(
      AbrirSustituto(f, QStringLiteral("UPDATE Recibos SET ImpSaldoAnt = 0 WHERE Id = (SELECT MAX(Id) FROM Recibos)")));
  ASSERT_EQ(Caja("txtFactura_SaldoAnterior"), QStringLiteral("$116.00"));
  const QString antes = Huella();
  const int pedidos = Pedidos();
  Escribir(QStringLiteral("UPDATE Ventas SET Pagado = 200000, Saldo = 960000 WHERE Id = %1").arg(f));
  dialogos->Limpiar();
  EXPECT_FALSE(Pulsar(Camino::Sustituto));
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Otro usuario modificó la factura A00000750 mientras usted la tenía abierta. No "
                                       "se timbró el recibo de pago de sustitución; revise el saldo que se muestra y "
                                       "genere el recibo de sustitución de nuevo si es correcto.")});
  EXPECT_EQ(Pedidos(), pedidos);
  EXPECT_EQ(Huella(), antes);
  EXPECT_EQ(Caja("txtFactura_SaldoAnterior"), QStringLiteral("$96.00"));
  dialogos->Limpiar();
  EXPECT_TRUE(Pulsar(Camino::Sustituto)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(UltimoCfdi().contains(QStringLiteral("ImpSaldoAnt=\"96.00\""))) << UltimoCfdi().toStdString();
}

// A file of an earlier version may lack the invoice's customer row: the press says so, and no
// other user is blamed for it; nothing is stamped without a receiver.
TEST_F(LoMostradoDelRecibo, ElClienteQueFaltaEnElArchivoNoLoEliminoOtroUsuario) {
  const qint32 f = Factura(750, 1160000);
  ASSERT_NO_FATAL_FAILURE(AbrirSustituto(f, QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'C1'")));
  const QString antes = Huella();
  const int pedidos = Pedidos();
  dialogos->Limpiar();
  EXPECT_FALSE(Pulsar(Camino::Sustituto));
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El cliente de la factura A00000750 no está en la base de datos (falta su "
                                       "registro en el archivo), y sin su nombre y su RFC no se puede timbrar. No se "
                                       "timbró el recibo de pago de sustitución.")});
  EXPECT_EQ(Pedidos(), pedidos);
  EXPECT_EQ(Huella(), antes);
}

} // namespace
