// The tax catalogues' costs, each beside a reference measured in the same run. Built with the
// tests, not run by ctest:
//   build/tests/quenta_catalogos_bench [repetitions] [--capturas=DIR]
//
// 1. Building Template_BD.db: the schema alone (reference), then schema and catalogues, as the
//    build does it.
// 2. The search over the postal codes, in each run side by side: the query read whole (reference:
//    what the database costs), then the search window opened as the program opens it (the count,
//    then the rows it shows) and shown, then the code 64000 typed key by key into its find box
//    until the grid shows only the codes that contain it (the first key reads every row).
// With --capturas, pictures of the product-and-service window and of its search (PNG) go to DIR.
#include "catalogues/CP.h"
#include "catalogues/Claves_Productos_Servicios.h"
#include "catalogues/gui/frmABM_Claves_Productos_Servicios.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Milliseconds of processor time this process has used (its threads and waited-for children):
// on a busy machine the wall clock says more about the other programs than about this one.
double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  rusage hijos{};
  getrusage(RUSAGE_CHILDREN, &hijos);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6 +
         static_cast<double>(hijos.ru_utime.tv_sec + hijos.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(hijos.ru_utime.tv_usec + hijos.ru_stime.tv_usec) / 1e3;
}

struct Tiempo {
  double pared = 0, cpu = 0;
};

// Median wall-clock and processor milliseconds of `veces` runs of `f`.
Tiempo Medir(int veces, const std::function<void()>& f) {
  std::vector<double> pared, cpu;
  for (int i = 0; i < veces; ++i) {
    QElapsedTimer t;
    const double c = Cpu();
    t.start();
    f();
    pared.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    cpu.push_back(Cpu() - c);
  }
  return {Mediana(pared), Mediana(cpu)};
}

bool Correr(const QString& programa, const QStringList& argumentos, const QString& entrada = {}) {
  QProcess p;
  if (!entrada.isEmpty()) p.setStandardInputFile(entrada);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(programa, argumentos);
  return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void Teclear(QWidget* control, const QString& texto) {
  for (QChar ch : texto) {
    QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(control, &pulsa);
    QApplication::processEvents();
  }
}

void Capturar(const QString& carpeta) {
  frmABM_Claves_Productos_Servicios ventana;
  ventana.show();
  QApplication::processEvents();
  ventana.grab().save(carpeta + QStringLiteral("/frmABM_Claves_Productos_Servicios.png"));
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(Claves_Productos_Servicios::ConsultaDeBusqueda().sentencia);
  }
  FrmBusqueda busqueda(QStringLiteral("Búsqueda de Claves_Productos_Servicios"), std::move(r));
  busqueda.CargarGrilla({QStringLiteral("Clave"), QStringLiteral("Descripcion")}, {1500, 1500});
  busqueda.show();
  QApplication::processEvents();
  auto* campo = busqueda.findChild<QComboBox*>(QStringLiteral("cmbCampo"));
  campo->setCurrentIndex(1);
  emit campo->activated(1);
  Teclear(busqueda.findChild<QLineEdit*>(QStringLiteral("txtBuscar")), QStringLiteral("champi"));
  busqueda.grab().save(carpeta + QStringLiteral("/FrmBusqueda_Claves_Productos_Servicios.png"));
}

void Linea(const char* que, Tiempo t, Tiempo referencia) {
  std::printf("%-54s %9.1f ms wall (x%5.1f)  %8.1f ms cpu (x%5.1f)\n", que, t.pared, t.pared / referencia.pared, t.cpu,
              t.cpu / referencia.cpu);
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int veces = 5;
  QString capturas;
  for (const QString& a : QApplication::arguments().mid(1)) {
    if (a.startsWith(QLatin1String("--capturas=")))
      capturas = a.mid(11);
    else
      veces = std::max(1, a.toInt());
  }
  QTemporaryDir dir;
  const QString esquema = QStringLiteral(QUENTA_SOURCE_DIR "/db/schema.sql");
  const QString cargador = QStringLiteral(QUENTA_SOURCE_DIR "/db/cargar_catalogos.py");
  const QString datos = QStringLiteral(QUENTA_SOURCE_DIR "/data/sat/catalogos");
  const QString base = dir.filePath(QStringLiteral("plantilla.db"));
  bool bien = true;

  std::printf("Template database (%d runs, median):\n", veces);
  const Tiempo soloEsquema = Medir(veces, [&] {
    QFile::remove(base);
    bien = Correr(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), base}, esquema) && bien;
  });
  const Tiempo conCatalogos = Medir(veces, [&] {
    QFile::remove(base);
    bien = Correr(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), base}, esquema) && bien;
    bien = Correr(QStringLiteral("python3"), {cargador, base, datos}) && bien;
  });
  Linea("schema alone (reference)", soloEsquema, soloEsquema);
  Linea("schema and the seven catalogues (172,000 rows)", conCatalogos, soloEsquema);
  if (!bien) {
    std::fprintf(stderr, "building the template failed\n");
    return 1;
  }

  GestorBD = std::make_unique<ManejadorBD>(base);
  TituloSistema = QStringLiteral("Quenta");
  const Consulta consulta = CP::ConsultaDeBusqueda();
  std::printf("\nSearch over the postal codes (%d runs, median):\n", veces);
  int filas = 0;
  int mostradas = 0;
  QString hallado;
  std::vector<double> consultas, cpuConsultas, aperturas, filtrados, totales, cpuAperturas, cpuFiltrados, cpuTotales;
  for (int i = 0; i < veces; ++i) {
    // The reference first, then the window, in every run: the same number of each, side by side.
    const Tiempo c = Medir(1, [&] {
      Conexion conexion(*GestorBD);
      filas = GestorBD->RetornarDatos(consulta.sentencia).Filas();
    });
    consultas.push_back(c.pared);
    cpuConsultas.push_back(c.cpu);
    QElapsedTimer t;
    const double c0 = Cpu();
    t.start();
    // As the program opens it: the count, then the rows the grid shows.
    FrmBusqueda ventana(QStringLiteral("Búsqueda de CP"), consulta, ContarFilas(consulta));
    ventana.CargarGrilla({QStringLiteral("CP"), QStringLiteral("Estado")}, {1500, 1500});
    ventana.show();
    QApplication::processEvents();
    const double a = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const double ca = Cpu() - c0;
    auto* caja = ventana.findChild<QLineEdit*>(QStringLiteral("txtBuscar"));
    auto* grilla = ventana.findChild<Grilla*>(QStringLiteral("VSBuscar"));
    Teclear(caja, QStringLiteral("64000"));
    const double total = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const double ct = Cpu() - c0;
    aperturas.push_back(a);
    filtrados.push_back(total - a);
    totales.push_back(total);
    cpuAperturas.push_back(ca);
    cpuFiltrados.push_back(ct - ca);
    cpuTotales.push_back(ct);
    mostradas = 0;
    mostradas = grilla->Filas() - 1;
    hallado = grilla->Texto(grilla->FilaActual(), 2);
  }
  const Tiempo soloConsulta{Mediana(consultas), Mediana(cpuConsultas)};
  Linea(qPrintable(QStringLiteral("the query alone, %1 rows (reference)").arg(filas)), soloConsulta, soloConsulta);
  Linea("search window opened and shown", {Mediana(aperturas), Mediana(cpuAperturas)}, soloConsulta);
  Linea("\"64000\" typed key by key, grid filtered each time", {Mediana(filtrados), Mediana(cpuFiltrados)},
        soloConsulta);
  Linea("opened and filtered (target 200 ms)", {Mediana(totales), Mediana(cpuTotales)}, soloConsulta);
  std::printf("rows left: %d, current row's code: %s\n", mostradas, qPrintable(hallado));
  if (!capturas.isEmpty()) Capturar(capturas);
  GestorBD.reset();
  return hallado == QStringLiteral("64000") ? 0 : 1;
}
