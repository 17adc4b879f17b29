// Saving a sale of 200 lines and loading it back, against a plain 200-row insert in one
// transaction and a bare read of the same rows on the same database, measured in the same run
// the same number of times. Prints medians and ratios.
#include "support/MensajesGuion.h"

#include "core/ManejadorBD.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times five operations on a copy of the template database in a temporary folder: a raw insert, a
// one-row transaction, a save through GrabarConLineas, a bare read, and a load through Cargar and
// Lineas. The order matters, because the save leaves the Id of its latest sale in ultima and both
// reads use it. Figures are printed if no dialog box appeared and both reads found the whole sale;
// otherwise the program ends with 1.
constexpr int kLineas = 200;
constexpr int kRepeticiones = 30;

// Times each run separately on the steady clock, which changes of the system time do not move.
// With 30 samples it returns element 15 of the sorted list, the upper of the two middle ones.
// Whatever f writes stays in the database from run to run.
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

std::vector<Ventas_Detalles> Lineas() {
  std::vector<Ventas_Detalles> v;
  for (int i = 0; i < kLineas; ++i) {
    Ventas_Detalles l;
    l.setcodigo(QStringLiteral("ART%1").arg(i));
    l.setClaveProdServ(QStringLiteral("01010101"));
    l.setClaveUnidad(QStringLiteral("H87"));
    l.setUnidad(QStringLiteral("Pieza"));
    l.setarticulo(QStringLiteral("Artículo de prueba número %1").arg(i));
    l.setprecio(Moneda::DesdeEntero(100 + i));
    l.setCantidad(1.5);
    l.setsubtotal1(Moneda::DesdeEntero(150 + i));
    l.setSubTotalFinal(Moneda::DesdeEntero(150 + i));
    l.setIVA(Moneda::DesdeEntero(24));
    l.setTotal(Moneda::DesdeEntero(174 + i));
    v.push_back(l);
  }
  return v;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir datos, runtime;
  // Set before the database is opened, so that the run works in the temporary folders and not in
  // those of the user's session.
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  MensajesGuion dialogos;
  const QString ruta = datos.filePath(QStringLiteral("bench.db"));
  QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta);
  // QFile::copy carries over the template's permissions, so a read-only template would give a copy
  // that cannot be written.
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
  GestorBD = std::make_unique<ManejadorBD>(ruta);

  const std::vector<Ventas_Detalles> modelo = Lineas();
  // A sale is saved only for a stored customer.
  if (!GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (1, 'C1', 'CLIENTE')")))
    return 1;
  Ventas base;
  base.setComprobante(QStringLiteral("FACTURA"));
  if (!base.Grabar()) return 1;

  // Each run adds 200 rows to the same base sale, so 6000 of them are in the table before the
  // later measurements begin. Those rows belong to another sale than the one read back.
  const double referencia = MedianaMs([&] {
    Transaccion t(*GestorBD);
    for (const Ventas_Detalles& l : modelo)
      t.Ejecutar(QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, "
                                "UnidadMedida, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, "
                                "SubTotalFinal, IVA, Total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {static_cast<qint64>(base.Id()), l.codigo(), l.ClaveProdServ(), l.ClaveUnidad(), l.Unidad(),
                  l.articulo(), l.precio(), l.Cantidad(), l.subtotal1(), l.Descuento(), l.SubTotalFinal(), l.IVA(),
                  l.Total()});
    t.Confirmar();
  });

  // What every committed transaction costs on this disk, whatever it holds.
  const double commit = MedianaMs([&] {
    Transaccion t(*GestorBD);
    t.Ejecutar(QStringLiteral("UPDATE Ventas SET Notas = ? WHERE Id = ?"), {QStringLiteral("x"), static_cast<qint64>(base.Id())});
    t.Confirmar();
  });

  qint32 ultima = 0;
  const double grabar = MedianaMs([&] {
    Ventas v;
    v.setId_Cliente(1);
    v.setComprobante(QStringLiteral("NOTA DE VENTA"));
    v.setSerie(QStringLiteral("NV"));
    // GrabarConLineas writes the new Ids into the vector it is given, so each run works on its own
    // copy and modelo stays without Ids. The copying is part of the measured time.
    std::vector<Ventas_Detalles> lineas = modelo;
    if (v.GrabarConLineas(lineas)) ultima = v.Id();
  });
  // The floor of loading: the sale's row and its lines read bare.
  int filasLeidas = 0;
  const double lectura = MedianaMs([&] {
    Conexion c(*GestorBD);
    filasLeidas = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Ventas WHERE Id = ?"), {static_cast<qint64>(ultima)}).Filas() +
                  GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Ventas_Detalles WHERE Id_Venta = ? ORDER BY Id"),
                                          {static_cast<qint64>(ultima)}).Filas();
  });
  size_t leidas = 0;
  const double cargar = MedianaMs([&] {
    Ventas v;
    if (v.Cargar(ultima)) leidas = v.Lineas().size();
  });

  // A failed save or read could look fast, so the counts are checked before printing: 200 lines
  // from the load, and 201 rows from the bare read, the sale's own row included.
  if (!dialogos.Mostrados().empty() || leidas != static_cast<size_t>(kLineas) || filasLeidas != kLineas + 1) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  std::printf("median of %d runs, %d lines\n", kRepeticiones, kLineas);
  std::printf("reference: plain %d-row insert in a transaction  %8.2f ms\n", kLineas, referencia);
  std::printf("one-row transaction (commit cost of the disk)     %8.2f ms\n", commit);
  // The target is just printed text; a slower run still ends with 0.
  std::printf("save a sale with its lines (GrabarConLineas)     %8.2f ms  (%.2f x reference; target < 20 ms)\n",
              grabar, grabar / referencia);
  std::printf("reference: the sale and its lines read bare        %8.2f ms\n", lectura);
  std::printf("load it back (Cargar + Lineas)                   %8.2f ms  (%.2f x the bare read)\n", cargar,
              cargar / lectura);
  return 0;
}
