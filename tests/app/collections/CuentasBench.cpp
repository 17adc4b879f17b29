// The receivables windows on an issuer's 100,000 sales of 2,000 customers (lines, UUIDs, receipts, credit notes),
// one customer holding 5,000 documents: the control window and the statement of that customer,
// each timed as the user meets it (created, shown and its grid painted, totals filled), against
// the window's bare query read whole, measured in the same run with the same number of runs.
// Prints medians and ratios.
#include "support/MensajesGuion.h"
#include "SemillaCuentasBench.h"

#include "collections/gui/frmCtrlCxC.h"
#include "collections/gui/frmPlanillaDeCobros.h"
#include "core/ManejadorBD.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRepeticiones = 7;

using Reloj = std::chrono::steady_clock;
double Ms(Reloj::time_point desde) { return std::chrono::duration<double, std::milli>(Reloj::now() - desde).count(); }

// `f` gives the milliseconds of one run.
double MedianaMs(const std::function<double()>& f) {
  std::vector<double> t;
  for (int i = 0; i < kRepeticiones; ++i) t.push_back(f());
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Notes the first paint of a widget.
class Pintado : public QObject {
public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) hecho = true;
    return false;
  }
  bool hecho = false;
};

// The window made by `crear` shown until its grid `grilla` has painted its rows; the milliseconds
// from the start to that paint. `filas` receives the grid's data rows.
template <class Crear>
double AbrirYPintar(Crear crear, const char* grilla, int& filas) {
  const auto inicio = Reloj::now();
  std::unique_ptr<QWidget> w(crear());
  auto* g = w->findChild<Grilla*>(QString::fromLatin1(grilla));
  QWidget* area = g->findChild<QTableView*>()->viewport();
  Pintado pintado;
  area->installEventFilter(&pintado);
  w->show();
  for (int i = 0; i < 1000 && !pintado.hecho; ++i) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const double ms = Ms(inicio);
  area->removeEventFilter(&pintado);
  filas = pintado.hecho ? g->Filas() - 1 : -1;
  return ms;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir datos, runtime;
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  MensajesGuion dialogos;
  if (!AbrirBaseDeCuentas(datos.filePath(QStringLiteral("bench.db")))) {
    std::fprintf(stderr, "seed failed\n");
    return 1;
  }

  // The windows' own queries, read whole.
  int filas = 0;
  const double refControl = MedianaMs([&] {
    const auto inicio = Reloj::now();
    Conexion c(*GestorBD);
    filas = GestorBD
                ->RetornarDatos(QStringLiteral(
                    "SELECT Ventas.Id_Cliente, Clientes.Cliente, ifnull(nullif(trim(Ventas.Moneda), ''), 'MN') AS MonedaDoc, "
                    "sum(ifnull(Ventas.Saldo, 0) - ifnull(Ventas.Total_NC, 0)) AS PorCobrar "
                    "FROM Clientes INNER JOIN Ventas ON Clientes.Id = Ventas.Id_Cliente WHERE Ventas.Status = 'ACTIVO' "
                    "GROUP BY Ventas.Id_Cliente, MonedaDoc HAVING PorCobrar > 0 "
                    "ORDER BY Clientes.Cliente, Ventas.Id_Cliente, MonedaDoc"))
                .Filas();
    return Ms(inicio);
  });
  int filasVentana = 0;
  const double control = MedianaMs([&] { return AbrirYPintar([] { return new frmCtrlCxC; }, "vsCliente", filasVentana); });
  int docs = 0;
  const double refCuenta = MedianaMs([&] {
    const auto inicio = Reloj::now();
    Conexion c(*GestorBD);
    docs = GestorBD
               ->RetornarDatos(QStringLiteral(
                   "SELECT Id, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total, Pagado, "
                   "Total_NC, Saldo, Status, ifnull(nullif(trim(Ventas.Moneda), ''), 'MN') FROM Ventas "
                   "WHERE Id_Cliente = 1 AND ifnull(Total, 0) - ifnull(Pagado, 0) >= ifnull(Saldo, 0) - ifnull(Total_NC, 0) "
                   "ORDER BY Fecha, Comprobante, Serie, Folio"))
               .Filas();
    return Ms(inicio);
  });
  int docsVentana = 0;
  const double cuenta = MedianaMs([&] { return AbrirYPintar([] { return new frmPlanillaDeCobros(1); }, "vsGrilla", docsVentana); });

  if (!dialogos.Mostrados().empty() || filas != filasVentana || docs != DatosDeEmisor::VentasDelClienteGrande(kVentasDeCuentas) || docsVentana != docs) {
    std::fprintf(stderr, "failed: %d/%d rows, %d/%d documents %s\n", filas, filasVentana, docs, docsVentana,
                 qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  std::printf("median of %d runs; 100,000 sales, 2,000 customers\n", kRepeticiones);
  std::printf("reference: bare balance query (%d rows)              %8.2f ms\n", filas, refControl);
  std::printf("receivables control opened with totals               %8.2f ms  (%.2f x reference; target < 500 ms)\n",
              control, control / refControl);
  std::printf("reference: bare query of one customer's 5,000 sales  %8.2f ms\n", refCuenta);
  std::printf("statement of that customer                           %8.2f ms  (%.2f x reference; target < 300 ms)\n",
              cuenta, cuenta / refCuenta);
  return 0;
}
