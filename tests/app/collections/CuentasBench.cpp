// The receivables windows on 100,000 sales of 2,000 customers (with receipts and credit notes),
// one customer holding 5,000 documents: the control window opened with its totals and the
// statement of that customer, each against its bare query measured in the same run (same number
// of runs). Prints medians and ratios.
#include "support/MensajesGuion.h"
#include "SemillaCuentasBench.h"

#include "collections/gui/frmCtrlCxC.h"
#include "collections/gui/frmPlanillaDeCobros.h"
#include "core/ManejadorBD.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QFile>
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

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir datos, runtime;
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  MensajesGuion dialogos;
  const QString ruta = datos.filePath(QStringLiteral("bench.db"));
  QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta);
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
  GestorBD = std::make_unique<ManejadorBD>(ruta);
  {
    Transaccion t(*GestorBD);
    for (const QString& s : QString::fromLatin1(kSemilla).split(u';', Qt::SkipEmptyParts))
      if (!s.trimmed().isEmpty() && !t.Ejecutar(s)) {
        std::fprintf(stderr, "seed failed\n");
        return 1;
      }
    t.Confirmar();
  }

  int filas = 0;
  const double refControl = MedianaMs([&] {
    Conexion c(*GestorBD);
    filas = GestorBD->RetornarDatos(QStringLiteral("SELECT Id_Cliente, Moneda, sum(Saldo - Total_NC) FROM Ventas "
                                                   "WHERE Status = 'ACTIVO' GROUP BY Id_Cliente, Moneda")).Filas();
  });
  int filasVentana = 0;
  const double control = MedianaMs([&] {
    frmCtrlCxC w;
    filasVentana = w.findChild<Grilla*>(QStringLiteral("vsCliente"))->Filas() - 1;
  });
  int docs = 0;
  const double refCuenta = MedianaMs([&] {
    Conexion c(*GestorBD);
    docs = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Ventas WHERE Id_Cliente = 1 ORDER BY Fecha"))
               .Filas();
  });
  int docsVentana = 0;
  const double cuenta = MedianaMs([&] {
    frmPlanillaDeCobros p(1);
    docsVentana = p.findChild<Grilla*>(QStringLiteral("vsGrilla"))->Filas() - 1;
  });

  if (!dialogos.Mostrados().empty() || filas != filasVentana || docs != 5000 || docsVentana != 5000) {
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
