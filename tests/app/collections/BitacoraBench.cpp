// The customer documents tree on 100,000 sales of 2,000 customers (with receipts and credit
// notes), one customer holding 5,000 documents: the tree of that customer shown (painted), then
// shown with the customer's node open (every sale, receipt and credit note of the customer in the
// tree), and the tree of every customer, each against the bare query of the same documents
// measured in the same run (same number of runs). Prints medians and ratios.
#include "SemillaCuentasBench.h"
#include "support/MensajesGuion.h"

#include "collections/gui/frmClientesFacturasRecibos.h"
#include "core/ManejadorBD.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRepeticiones = 7;

double MedianaMs(const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < kRepeticiones; ++i) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The nodes read, from the rows shown: each customer, the sales under it and their documents.
int Nodos(const QAbstractItemModel* m) {
  using F = frmClientesFacturasRecibos;
  int n = 0;
  for (int k = 0; k < m->rowCount(); ++k) {
    const QModelIndex i = m->index(k, 0);
    const int nivel = i.data(F::kRolNivel).toInt();
    if (nivel == 0) ++n;
    if (nivel < 2) n += i.data(F::kRolHijos).toInt();
  }
  return n;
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

  // The bare reads of customer 1's documents: its sales, their receipts, their credit notes.
  int docs = 0;
  const double refCliente = MedianaMs([&] {
    Conexion c(*GestorBD);
    docs = GestorBD->RetornarDatos(QStringLiteral("SELECT Id, Comprobante, Folio, Status FROM Ventas WHERE Id_Cliente = 1"))
               .Filas();
    docs += GestorBD->RetornarDatos(QStringLiteral("SELECT r.Id, r.Id_Factura, r.Folio, r.status FROM Recibos r JOIN "
                                                   "Ventas v ON v.Id = r.Id_Factura WHERE v.Id_Cliente = 1"))
                .Filas();
    docs += GestorBD->RetornarDatos(QStringLiteral("SELECT n.Id, n.Id_Venta, n.Folio, n.Status FROM Notas_de_Creditos n "
                                                   "JOIN Ventas v ON v.Id = n.Id_Venta WHERE v.Id_Cliente = 1"))
                .Filas();
  });
  // `abrir`: 1 opens the first customer's node, 2 presses "Expandir Nodos".
  auto Arbol = [](qint32 cliente, int abrir, int* nodos) {
    frmClientesFacturasRecibos w;
    w.setId_Cliente(cliente);
    w.show();
    auto* t = w.findChild<ArbolDeComprobantes*>(QStringLiteral("TreeView1"));
    const QAbstractItemModel* m = t->model();
    if (abrir == 1 && m->rowCount()) t->Abrir(m->index(0, 0));
    if (abrir == 2) w.findChild<QPushButton*>(QStringLiteral("cmdExpandAll"))->click();
    w.repaint();
    QApplication::processEvents();
    *nodos = Nodos(m);
  };
  int nodosCerrado = 0, nodosAbierto = 0, raices = 0;
  const double cerrado = MedianaMs([&] { Arbol(1, 0, &nodosCerrado); });
  const double abierto = MedianaMs([&] { Arbol(1, 1, &nodosAbierto); });

  int clientes = 0;
  const double refTodos = MedianaMs([&] {
    Conexion c(*GestorBD);
    clientes = GestorBD->RetornarDatos(QStringLiteral("SELECT Ventas.Id_Cliente, Clientes.Cliente FROM Clientes INNER JOIN "
                                                      "Ventas ON Clientes.Id = Ventas.Id_Cliente GROUP BY "
                                                      "Ventas.Id_Cliente, Clientes.Cliente"))
                   .Filas();
  });
  const double todos = MedianaMs([&] { Arbol(0, 0, &raices); });

  // Every document of every customer: the bare reads, then the tree with every node open.
  int total = 0;
  const double refTodo = MedianaMs([&] {
    Conexion c(*GestorBD);
    total = GestorBD->RetornarDatos(QStringLiteral("SELECT Id, Id_Cliente, Comprobante, Folio, Status FROM Ventas")).Filas();
    total += GestorBD->RetornarDatos(QStringLiteral("SELECT Id, Id_Factura, Folio, status FROM Recibos")).Filas();
    total += GestorBD->RetornarDatos(QStringLiteral("SELECT Id, Id_Venta, Folio, Status FROM Notas_de_Creditos")).Filas();
  });
  int nodosTodo = 0;
  const double todo = MedianaMs([&] { Arbol(0, 2, &nodosTodo); });

  if (!dialogos.Mostrados().empty() || nodosCerrado != 1 || nodosAbierto != docs + 1 || raices != clientes ||
      clientes != DatosDeEmisor::Clientes(kVentasDeCuentas) || nodosTodo != total + clientes) {
    std::fprintf(stderr, "failed: %d/%d nodes for %d documents, %d/%d customers %s\n", nodosCerrado, nodosAbierto, docs,
                 raices, clientes, qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  std::printf("median of %d runs; 100,000 sales, 2,000 customers\n", kRepeticiones);
  std::printf("reference: bare query of one customer's %d documents     %8.2f ms\n", docs, refCliente);
  std::printf("tree of that customer shown                             %8.2f ms  (%.2f x reference; target < 500 ms)\n",
              cerrado, cerrado / refCliente);
  std::printf("the same with the customer open (%d nodes)             %8.2f ms  (%.2f x reference; target < 500 ms)\n",
              nodosAbierto, abierto, abierto / refCliente);
  std::printf("reference: bare query of the customers with sales (%d)  %8.2f ms\n", clientes, refTodos);
  std::printf("tree of every customer shown                            %8.2f ms  (%.2f x reference)\n", todos,
              todos / refTodos);
  std::printf("reference: bare query of every document (%d)       %8.2f ms\n", total, refTodo);
  std::printf("tree of every customer, every node open (Expandir)  %8.2f ms  (%.2f x reference)\n", todo,
              todo / refTodo);
  return 0;
}
