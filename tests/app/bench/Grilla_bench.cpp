// The grid with 100,000 rows (the postal-code catalogue has 95,748): filling it and drawing its
// first page, finding a row by text and scrolling to it, against the floor measured in the same
// run the same number of times: a plain QTableView over a bare model of the same recordset, the
// find a loop over the recordset's texts.
//   quenta_grilla_bench [repeats]   (QT_QPA_PLATFORM=offscreen)
// With --memoria: what a list of 3,000,000 rows adds to the process, heap and resident set, each
// case in a process of its own: a plain QTableView with its row header shown, hidden, or of fixed
// rows, and the grid over a paged list of the same length, after Ctrl+End.
//   quenta_grilla_bench --memoria
#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kFilas = 100000;

// A table like the postal-code catalogue: Id, code, state, town.
QString CrearBase(const QString& carpeta) {
  const QString ruta = carpeta + QStringLiteral("/bench.db");
  sqlite3* db = nullptr;
  sqlite3_open(ruta.toUtf8().constData(), &db);
  sqlite3_exec(db,
               "CREATE TABLE CP (Id INTEGER PRIMARY KEY, Codigo TEXT, Estado TEXT, Municipio TEXT);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
               "INSERT INTO CP SELECT i, printf('%05d', i), 'Estado ' || (i % 32), 'Municipio número ' || i FROM n;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ruta;
}

// The least a view over the recordset needs: its texts, nothing set over them.
class ModeloDesnudo : public QAbstractTableModel {
public:
  explicit ModeloDesnudo(const Recordset& r) : r_(r) {}
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : r_.Filas(); }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : r_.Columnas(); }
  QVariant data(const QModelIndex& i, int rol) const override {
    return rol == Qt::DisplayRole ? QVariant(r_.Campo(i.row(), i.column()).Texto()) : QVariant();
  }

private:
  const Recordset& r_;
};

double Milisegundos(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Informe(const char* que, double grilla, double referencia) {
  std::printf("%-34s Grilla %10.2f ms   reference %10.2f ms   ratio %8.4f\n", que, grilla, referencia, grilla / referencia);
}

constexpr int kFilasLargas = 3000000;

// Rows numbered, read from nowhere.
class ModeloContado : public QAbstractTableModel {
public:
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : kFilasLargas; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& i, int rol) const override { return rol == Qt::DisplayRole ? QVariant(i.row() + 1) : QVariant(); }
};

double HeapMb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / 1048576.0;
}

double RssMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& linea : f.readAll().split('\n'))
    if (linea.startsWith("VmRSS:")) return linea.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

const char* const kCasos[] = {"QTableView, row header shown", "QTableView, row header hidden",
                              "QTableView, fixed rows of a set height", "Grilla, paged list"};

// One case: the view shown, the list loaded, its last row reached and drawn.
int Caso(QApplication& app, int caso) {
  QWidget* ventana = nullptr;
  QTableView* tabla = nullptr;
  Grilla* grilla = nullptr;
  if (caso < 3) {
    ventana = tabla = new QTableView;
    if (caso == 1) tabla->verticalHeader()->hide();
    if (caso == 2) {
      tabla->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      tabla->verticalHeader()->setDefaultSectionSize(20);
    }
  } else {
    ventana = grilla = new Grilla;
    grilla->setColumnas(3);
  }
  ventana->resize(600, 400);
  ventana->show();
  app.processEvents();
  const double heap0 = HeapMb(), rss0 = RssMb();
  ModeloContado modelo;
  if (tabla) {
    tabla->setModel(&modelo);
    tabla->setCurrentIndex(modelo.index(0, 0));
    tabla->setFocus();
  } else {
    grilla->CargarPaginas(kFilasLargas, [](int desde, int cuantas) {
      QList<QStringList> filas;
      for (int f = desde; f < desde + cuantas; ++f) filas << QStringList{QString::number(f + 1), QString()};
      return filas;
    });
    grilla->setFocus();
  }
  app.processEvents();
  QWidget* teclas = tabla ? static_cast<QWidget*>(tabla) : grilla->findChild<QTableView*>();
  QTest::keyClick(teclas, Qt::Key_End, Qt::ControlModifier);
  for (int i = 0; i < 5; ++i) app.processEvents();
  (void)ventana->grab();
  const int ultima = tabla ? tabla->currentIndex().row() + 1 : grilla->FilaActual();
  std::printf("%-40s heap +%6.1f MB   RSS +%6.1f MB   current row %d\n", kCasos[caso], HeapMb() - heap0, RssMb() - rss0, ultima);
  delete ventana;
  return ultima == kFilasLargas ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc > 1 && QByteArray(argv[1]).startsWith("--memoria")) {
    const QByteArray arg(argv[1]);
    if (arg.startsWith("--memoria=")) return Caso(app, arg.mid(10).toInt());
    std::printf("%d rows: what the list adds to the process, each case in its own\n", kFilasLargas);
    std::fflush(stdout);
    int fallos = 0;
    for (int caso = 0; caso < 4; ++caso) {
      QProcess p;
      p.setProcessChannelMode(QProcess::ForwardedChannels);
      p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memoria=%1").arg(caso)});
      p.waitForFinished(-1);
      fallos += p.exitCode() != 0;
    }
    return fallos;
  }
  const int repeticiones = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir carpeta;
  ManejadorBD bd(CrearBase(carpeta.path()));
  Recordset datos;
  {
    Conexion c(bd);
    datos = bd.RetornarDatos(QStringLiteral("SELECT Id, Codigo, Estado, Municipio FROM CP ORDER BY Id"));
  }
  if (datos.Filas() != kFilas) {
    std::fprintf(stderr, "the table holds %d rows\n", datos.Filas());
    return 1;
  }
  const QString buscado = QStringLiteral("municipio número 99999"); // near the end: the longest find

  std::vector<double> llenar, buscar, saltar;
  for (int r = 0; r < repeticiones; ++r) {
    Grilla g;
    g.resize(800, 600);
    llenar.push_back(Milisegundos([&] {
      g.CargarRecordset(datos);
      g.setAnchoColumna(1, 0);
      g.show();
      (void)g.grab(); // the first page drawn
    }));
    int fila = -1;
    buscar.push_back(Milisegundos([&] { fila = g.BuscarFila(buscado, 1, 4); }));
    if (fila != kFilas - 1) { // "...99999" is data row 99,999
      std::fprintf(stderr, "found row %d\n", fila);
      return 1;
    }
    saltar.push_back(Milisegundos([&] {
      g.setFilaActual(fila);
      g.setFilaSuperior(fila);
      (void)g.grab();
    }));
  }

  // The reference, the same number of times.
  std::vector<double> llenarRef, buscarRef, saltarRef;
  for (int r = 0; r < repeticiones; ++r) {
    QTableView t;
    t.resize(800, 600);
    t.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ModeloDesnudo modelo(datos);
    llenarRef.push_back(Milisegundos([&] {
      t.setModel(&modelo);
      t.setColumnHidden(0, true);
      t.show();
      (void)t.grab();
    }));
    int fila = -1;
    buscarRef.push_back(Milisegundos([&] {
      for (int f = 0; f < datos.Filas() && fila < 0; ++f)
        if (datos.Campo(f, 3).Texto().startsWith(buscado, Qt::CaseInsensitive)) fila = f + 1;
    }));
    if (fila != kFilas - 1) return 1;
    saltarRef.push_back(Milisegundos([&] {
      t.setCurrentIndex(modelo.index(fila - 1, 1));
      t.scrollTo(modelo.index(fila - 1, 1), QAbstractItemView::PositionAtTop);
      (void)t.grab();
    }));
  }

  std::printf("%d rows, %d repeats (medians)\n", kFilas, repeticiones);
  std::printf("reference: a plain QTableView over a bare model of the same recordset\n");
  Informe("fill + first paint", Mediana(llenar), Mediana(llenarRef));
  Informe("find a row by text (row 99,999)", Mediana(buscar), Mediana(buscarRef));
  Informe("jump to that row + paint", Mediana(saltar), Mediana(saltarRef));
  return 0;
}
