// Windows closed while they run work that lets events run: every read through the data layer runs
// the pending events once as it closes its connection, and a close handled there must not leave the
// work going on in a window that is gone. Each window whose first fill reads that way is closed
// from inside that fill, at each of its reads, each way the program closes it; the receipt
// cancellation is left by its window during its question, the search window during the read of the
// chosen row. The sanitizer build runs these too: there any touch of a window after it went fails.
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "catalogues/Claves_Productos_Servicios.h"
#include "collections/gui/frmCancelarReciboPago.h"
#include "collections/gui/frmVerNotaDeCredito.h"
#include "collections/gui/frmVerReciboDePago.h"
#include "core/Config.h"
#include "core/ConsultaPaginada.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"
#include "issuing/gui/frmXML.h"
#include "masterdata/gui/frmCatalogarMasivamente.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <utility>

namespace {

using M = frmMain::Menu;

// Calls `alCerrar` as each connection of the program opened while it lives closes: the data layer
// closes its connection as each read ends, and then runs the pending events once.
class CierresDeConexion {
public:
  explicit CierresDeConexion(std::function<void()> alCerrar) : alCerrar_(std::move(alCerrar)) {
    Actual() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
  }
  ~CierresDeConexion() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
    Actual() = nullptr;
  }
  CierresDeConexion(const CierresDeConexion&) = delete;
  CierresDeConexion& operator=(const CierresDeConexion&) = delete;

private:
  static CierresDeConexion*& Actual() {
    static CierresDeConexion* actual = nullptr;
    return actual;
  }
  static int Instalar(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, &Traza, nullptr);
    return SQLITE_OK;
  }
  static int Traza(unsigned, void*, void*, void*) {
    if (CierresDeConexion* c = Actual()) c->alCerrar_();
    return 0;
  }

  std::function<void()> alCerrar_;
};

// Runs events until `listo` holds (bounded).
bool Esperar(const std::function<bool()>& listo) {
  const QDeadlineTimer plazo(kSegundosHastaUnCuelgue * 1000);
  while (!listo() && !plazo.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return listo();
}

class VentanasEnSuLlenado : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    // What the windows list at once: a customer with a paid sales note and an invoice with a
    // receipt, an article.
    SqlDirecto(RutaBD, QStringLiteral(
                           "INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Id_Uso_CFDI) VALUES "
                           "(1, '00001', 'ACME', 'XAXX010101000', 3);"
                           "INSERT INTO Articulos (Codigo, Articulo, Precio) VALUES ('A1', 'TORNILLO', 1000000);"
                           "INSERT INTO CondicionesDePago (CondicionesDePago) VALUES ('CONTADO');"
                           "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, "
                           "Status, Moneda, FormaDePago, PagoEn) VALUES (4, 1, '2024-06-01 10:00:00', 'NOTA DE VENTA', "
                           "'NV', 4, 116000, 116000, 0, 'ACTIVO', 'MXN', '01 - Efectivo', 'PUE');"
                           "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, "
                           "Status, Moneda, UUID) VALUES (5, 1, '2024-06-02 10:00:00', 'FACTURA', 'A', 5, 11600000, "
                           "3000000, 8600000, 'ACTIVO', 'MXN', '7C1F0E2A-9B3D-4E5F-8A6B-000000000005');"
                           "INSERT INTO Recibos (Id, Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, "
                           "Cotizacion, FormaDePago, NumParcialidad, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto, UUID) "
                           "VALUES (7, 5, '2024-06-03 00:00:00', 'RECIBO DE PAGO', 'P', '7', 'ACTIVO', 'MXN', '1', "
                           "'03 - Transferencia electrónica de fondos', 1, 11600000, 3000000, 8600000, "
                           "'7C1F0E2A-9B3D-4E5F-8A6B-000000000007');"
                           "INSERT INTO Notas_de_Creditos (Id, Id_Venta, Fecha, Serie, Folio, SubTotal, IVA, Total, "
                           "Status, UUID) VALUES (9, 5, '2024-06-04 10:00:00', 'NC', 9, 100000, 16000, 116000, "
                           "'ACTIVO', '7C1F0E2A-9B3D-4E5F-8A6B-000000000009')"));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    CarpetaTemporal = ObtenerCarpetaTemporal();
    CargarConfiguracion();
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }

  // The open child window of the main window with that object name.
  static QWidget* Abierta(const QString& nombre) {
    for (QMdiSubWindow* s : frmMain::Instancia().Area()->subWindowList())
      if (s->widget() && s->widget()->objectName() == nombre) return s->widget();
    return nullptr;
  }
};

// The windows of the main window whose first fill (once they show, or once they are activated)
// reads through the data layer, each with its exit button.
struct Ventana {
  M menu;
  const char* nombre;
  const char* salir;
};

const Ventana kVentanas[] = {
    {M::SetUp, "frmSetUp", "cmdSalir"},
    {M::Acuses, "frmConfiguracionFolios", "cmdSalir"},
    {M::FacturaMostrador, "frmFacturaMostrador", "cmdSalir"},
    {M::Cuentas, "frmClientesFacturasRecibos", "cmdSalir"},
    {M::GenerarVentas, "frmABM_Ventas", "cmdboton_10"},
    {M::Clientes, "frmABM_Clientes", "cmdboton_10"},
    {M::Usuarios, "frmABM_Usuarios", "cmdboton_10"},
    {M::Empresa, "frmABM_Empresa", "cmdboton_10"},
    {M::Articulos, "frmABM_Articulos", "cmdboton_10"},
    {M::FormasDePago, "frmABM_FormasDePago", "cmdboton_10"},
    {M::UnidadesMedidas, "frmABM_Medidas", "cmdboton_10"},
    {M::CondicionesDePago, "frmABM_CondicionesDePago", "cmdboton_10"},
    {M::Uso_CFDI, "frmABM_Uso_CFDI", "cmdboton_10"},
    {M::RegimenesFiscales, "frmABM_RegimenFiscal", "cmdboton_10"},
    {M::CodigosPostales, "frmABM_CP", "cmdboton_10"},
    {M::MetodosDePago, "frmABM_Metodos_de_Pago", "cmdboton_10"},
    {M::ClavesProductosServicios, "frmABM_Claves_Productos_Servicios", "cmdboton_10"},
    {M::ClavesUnidadesMedidas, "frmABM_Claves_Unidades_Medidas", "cmdboton_10"},
    {M::TiposRelaciones, "frmABM_Tipos_Relacion", "cmdboton_10"},
};

void PrintTo(const Ventana& v, std::ostream* os) { *os << v.nombre; }

class PrimerLlenado : public VentanasEnSuLlenado, public ::testing::WithParamInterface<Ventana> {};

// Each window is opened from its menu entry and closed from inside its first fill, in the events
// of each of its reads: by its own exit button, by its child window's close button, by another
// window closing it through the main window (which deletes it at once when it lets itself be
// closed), and the documents tree by its menu entry chosen again (which builds it anew). The close
// waits until the fill is over: the window is still there when the menu entry's work returns, goes
// then, and the program reads on with no box shown.
TEST_P(PrimerLlenado, ACloseAskedDuringItWaitsForItsEndAndTheWindowGoes) {
  const Ventana& caso = GetParam();
  const QString nombre = QString::fromLatin1(caso.nombre);
  enum class Como { Salir, Subventana, OtraVentana, MenuOtraVez };
  frmMain& principal = frmMain::Instancia();
  principal.show();
  QApplication::processEvents();

  // The reads the window makes while it is open in the main window, during its opening.
  int lecturas = 0;
  {
    CierresDeConexion cierres([&] {
      if (Abierta(nombre)) ++lecturas;
    });
    ASSERT_TRUE(principal.AbrirVentana(caso.menu, {}));
  }
  QPointer<QWidget> primera = Abierta(nombre);
  ASSERT_NE(primera, nullptr);
  ASSERT_GT(lecturas, 0) << "its first fill reads nothing";
  primera->parentWidget()->close();
  ASSERT_TRUE(Esperar([&] { return primera.isNull(); }));
  ASSERT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();

  std::vector<Como> maneras = {Como::Salir, Como::Subventana, Como::OtraVentana};
  if (caso.menu == M::Cuentas) maneras.push_back(Como::MenuOtraVez);
  for (const Como como : maneras) {
    for (int k = 1; k <= lecturas; ++k) {
      SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(como) << ", read " << k << " of " << lecturas);
      QPointer<QWidget> ventana;
      bool pedido = false, cerrada = false;
      int vistas = 0;
      {
        // As the k-th read ends, the close is asked for in the events it lets run.
        CierresDeConexion cierres([&] {
          QWidget* w = Abierta(nombre);
          if (!w || ++vistas != k) return;
          ventana = w;
          QMetaObject::invokeMethod(
              qApp,
              [&, w = QPointer<QWidget>(w)] {
                if (!w) return;
                pedido = true;
                switch (como) {
                case Como::Salir: Control<QPushButton>(*w, QString::fromLatin1(caso.salir))->click(); break;
                case Como::Subventana: w->parentWidget()->close(); break;
                case Como::OtraVentana: cerrada = principal.CerrarVentana(caso.menu); break;
                case Como::MenuOtraVez: principal.AbrirVentana(caso.menu, {}); break;
                }
              },
              Qt::QueuedConnection);
        });
        ASSERT_TRUE(principal.AbrirVentana(caso.menu, {}));
      }
      ASSERT_TRUE(pedido) << "the close was not asked during the fill";
      EXPECT_FALSE(cerrada) << "the main window closed it while it filled itself";
      EXPECT_FALSE(ventana.isNull()) << "the window went while it filled itself";
      ASSERT_TRUE(Esperar([&] { return ventana.isNull(); })) << "the close was lost";
      if (como == Como::MenuOtraVez) {
        // Built anew once the old one had gone.
        ASSERT_TRUE(Esperar([&] { return Abierta(nombre) != nullptr; }));
        QPointer<QWidget> nueva = Abierta(nombre);
        nueva->parentWidget()->close();
        ASSERT_TRUE(Esperar([&] { return nueva.isNull(); }));
      }
      EXPECT_EQ(Abierta(nombre), nullptr);
      EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();
      dialogos->Limpiar();
    }
  }
  // The data layer reads on.
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Cliente FROM Clientes WHERE Id = 1")), QStringLiteral("ACME"));
}

INSTANTIATE_TEST_SUITE_P(Ventanas, PrimerLlenado, ::testing::ValuesIn(kVentanas),
                         [](const ::testing::TestParamInfo<Ventana>& i) { return std::string(i.param.nombre); });

// The receipt viewer, a dialog of its own that is deleted when it closes, fills itself as it shows
// and reads again each time it is activated. Left at each read of its first fill by its "Salir"
// or its close button: it goes once the fill is over, and its modal run ends.
TEST_F(VentanasEnSuLlenado, TheReceiptViewerLeftDuringItsFillGoesOnceTheFillEnds) {
  const auto Visor = [] { return frmVerReciboDePago::Abierto(); };
  // The reads of its fill as it shows.
  int lecturas = 0;
  {
    frmVerReciboDePago v;
    v.setId_Recibo(7);
    CierresDeConexion cierres([&] { ++lecturas; });
    v.show();
  }
  ASSERT_GT(lecturas, 0);
  ASSERT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();

  enum class Como { Salir, CerrarVentana };
  for (const Como como : {Como::Salir, Como::CerrarVentana}) {
    for (int k = 1; k <= lecturas; ++k) {
      SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(como) << ", read " << k << " of " << lecturas);
      QPointer<QDialog> visor;
      bool pedido = false, leidoSinVisor = false;
      int vistas = 0;
      {
        CierresDeConexion cierres([&] {
          // Nothing reads once it has gone: the fill it ran is over by then.
          if (pedido && visor.isNull()) leidoSinVisor = true;
          QDialog* v = Visor();
          if (!v || ++vistas != k) return;
          visor = v;
          QMetaObject::invokeMethod(
              qApp,
              [&, v = QPointer<QDialog>(v)] {
                if (!v) return;
                pedido = true;
                if (como == Como::Salir) Control<QPushButton>(*v, QStringLiteral("cmdSalir"))->click();
                else v->close();
              },
              Qt::QueuedConnection);
        });
        // A close that is lost leaves the viewer's loop running (a hidden dialog ends none): it is
        // ended then, shown and closed by Qt's own end of a dialog, and the test fails.
        QTimer perdido;
        perdido.setSingleShot(true);
        bool terminado = false;
        QObject::connect(&perdido, &QTimer::timeout, [&] {
          terminado = true;
          if (QDialog* v = Visor()) {
            v->show();
            v->QDialog::done(QDialog::Rejected);
          }
        });
        perdido.start(20000);
        frmVerReciboDePago::MostrarModal(7);
        ASSERT_FALSE(terminado) << "the close was lost";
      }
      ASSERT_TRUE(pedido) << "the close was not asked during the fill";
      EXPECT_FALSE(leidoSinVisor) << "the viewer went while it filled itself";
      EXPECT_TRUE(Esperar([&] { return visor.isNull(); }));
      EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();
      dialogos->Limpiar();
    }
  }
}

// The dialogs other windows open modally (exec) that fill themselves as they show, each made as
// its opener makes it, with its exit button when it has one.
struct Dialogo {
  const char* nombre;
  std::function<std::unique_ptr<QDialog>()> crear;
  const char* salir;
};

// Each is ended at each read of the fill it runs as it shows (before its modal loop has started),
// by its exit button and by its close button (which ends a dialog as Qt's own reject does, the way
// the receipt cancellation ends itself when its pending substitute was settled elsewhere). The end
// waits until the fill is over, and then the modal run ends: a dialog that hid before its loop
// started would leave that loop running with nothing on screen.
TEST_F(VentanasEnSuLlenado, AModalDialogEndedDuringItsFillEndsOnceTheFillIsOver) {
  const std::vector<Dialogo> kDialogos = {
      {"frmCancelarReciboPago",
       [] {
         auto d = std::make_unique<frmCancelarReciboPago>();
         d->setId_Recibo(7);
         return std::unique_ptr<QDialog>(std::move(d));
       },
       nullptr},
      {"frmVerNotaDeCredito",
       [] {
         auto d = std::make_unique<frmVerNotaDeCredito>();
         d->setId_NotaCredito(9);
         return std::unique_ptr<QDialog>(std::move(d));
       },
       "cmdSalir"},
      {"frmXML",
       [] {
         auto d = std::make_unique<frmXML>();
         d->setComprobante(QStringLiteral("RECIBO"));
         d->setId_Venta(7);
         return std::unique_ptr<QDialog>(std::move(d));
       },
       "cmdSalir"},
      {"frmCatalogarMasivamente", [] { return std::unique_ptr<QDialog>(std::make_unique<frmCatalogarMasivamente>()); },
       "cmdSalir"},
  };
  for (const Dialogo& caso : kDialogos) {
    SCOPED_TRACE(caso.nombre);
    // The reads of its fill as it shows.
    int lecturas = 0;
    {
      const std::unique_ptr<QDialog> d = caso.crear();
      CierresDeConexion cierres([&] { ++lecturas; });
      d->show();
    }
    ASSERT_GT(lecturas, 0) << "its fill reads nothing";
    ASSERT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();

    std::vector<bool> maneras = {false};
    if (caso.salir) maneras.push_back(true);
    for (const bool porSalir : maneras) {
      for (int k = 1; k <= lecturas; ++k) {
        SCOPED_TRACE(testing::Message() << (porSalir ? "its exit button" : "its close button") << ", read " << k
                                        << " of " << lecturas);
        const std::unique_ptr<QDialog> d = caso.crear();
        QPointer<QDialog> p = d.get();
        bool pedido = false, terminado = false;
        int vistas = 0;
        {
          CierresDeConexion cierres([&] {
            if (++vistas != k) return;
            QMetaObject::invokeMethod(
                qApp,
                [&, p] {
                  if (!p) return;
                  pedido = true;
                  if (porSalir) Control<QPushButton>(*p, QString::fromLatin1(caso.salir))->click();
                  else p->close();
                },
                Qt::QueuedConnection);
          });
          // A lost end leaves the modal loop running: it is ended by Qt's own end of a dialog, shown
          // again, and the test fails.
          QTimer perdido;
          perdido.setSingleShot(true);
          QObject::connect(&perdido, &QTimer::timeout, [&] {
            terminado = true;
            if (p) {
              p->show();
              p->QDialog::done(QDialog::Rejected);
            }
          });
          perdido.start(20000);
          d->exec();
          ASSERT_FALSE(terminado) << "the end was lost";
        }
        ASSERT_TRUE(pedido) << "the end was not asked during the fill";
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();
        dialogos->Limpiar();
      }
    }
  }
}

// The receipt cancellation asks "¿Confirma cancelar el comprobante actual?" in a box, whose loop
// runs events; the window is deleted there (as with the viewer it belongs to). Answered Sí, nothing
// of the window is touched afterwards: nothing more is said, asked of the provider or written.
TEST_F(VentanasEnSuLlenado, TheCancellationWindowGoneDuringItsQuestionGoesNoFurther) {
  const QString pregunta = QStringLiteral("¿Confirma cancelar el comprobante actual?");
  QPointer<frmCancelarReciboPago> w = new frmCancelarReciboPago;
  w->setId_Recibo(7);
  w->show();
  QApplication::processEvents();
  Control<QLineEdit>(*w, QStringLiteral("txtRebSusImporte"))->setText(QStringLiteral("100"));
  // The payment form chosen in its search window: "03".
  AlMostrarModal([](QDialog& b) {
    auto* g = Control<Grilla>(b, QStringLiteral("VSBuscar"));
    for (int r = 1; r < g->Filas(); ++r)
      if (g->Texto(r, 2) == QStringLiteral("03")) g->setFilaActual(r);
    Pulsar(b, 0);
  });
  Control<QPushButton>(*w, QStringLiteral("cmdSelFormaDePago"))->click();
  ASSERT_EQ(Control<QLineEdit>(*w, QStringLiteral("txtRebSusFormaPago"))->text(),
            QStringLiteral("03 - Transferencia electrónica de fondos"));
  ASSERT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();

  dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
    if (d.texto != pregunta) return;
    delete w.data();
    dialogos->Responder(Mensajes::Respuesta::Si);
  };
  Control<QPushButton>(*w, QStringLiteral("cmdCancelarComprobante"))->click();
  dialogos->alMostrar = {};
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(dialogos->Textos(), QStringList{pregunta});
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT status || ' ' || (SELECT COUNT(*) FROM Recibos) FROM Recibos "
                                                   "WHERE Id = 7")),
            QStringLiteral("ACTIVO 1"));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/cancelaRecibo.ini")));
}

// The search window's Aceptar reads the chosen row's page when the grid has not read it yet, and
// that read runs events; the window is deleted there. Nothing is chosen and nothing of the window
// is touched afterwards.
TEST_F(VentanasEnSuLlenado, TheSearchWindowGoneDuringTheReadOfTheChosenRowChoosesNothing) {
  const Consulta consulta = Claves_Productos_Servicios::ConsultaDeBusqueda();
  const int filas = ContarFilas(consulta);
  ASSERT_GT(filas, 5000);
  QPointer<FrmBusqueda> b = new FrmBusqueda(QStringLiteral("Claves"), consulta, filas);
  b->CargarGrilla({QStringLiteral("Clave"), QStringLiteral("Descripción")}, {1500, 4500});
  b->show();
  QApplication::processEvents();
  // A row far below the pages shown, made the current one.
  Control<Grilla>(*b, QStringLiteral("VSBuscar"))->setFilaActual(5000);
  bool leida = false;
  {
    CierresDeConexion cierres([&] {
      if (leida) return;
      leida = true;
      QMetaObject::invokeMethod(
          qApp, [&] { delete b.data(); }, Qt::QueuedConnection);
    });
    Pulsar(*b, 0);
  }
  ASSERT_TRUE(leida) << "Aceptar read no page";
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(IdSeleccionado, -1);
  EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();
}

}  // namespace
