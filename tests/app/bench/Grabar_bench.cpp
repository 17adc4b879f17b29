// A record's save at years of sales: a customer and a sale saved through their record class (an
// UPDATE that reaches the row only while every column still holds what was read, in a write
// transaction), beside the plain "UPDATE ... WHERE Id = ?" of the same values that a save of a
// single-user file would run, on the same row of the same database, alternated, the same number
// of times. Prints medians and the ratio. The database holds an issuer's data (DatosDeEmisor.h) of
// 100,000 sales, 1,000,000 with --ventas=1000000 (about three minutes to generate and 3 GB).
//   quenta_grabar_bench [--ventas=100000] [--veces=200] [--base=FILE]
//   (--base keeps the generated database at FILE and uses it again when it is there)
#include "support/MensajesGuion.h"
#include "DatosDeEmisor.h"

#include "core/ManejadorBD.h"
#include "masterdata/Clientes.h"
#include "records/Ventas.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The record's values, for the plain statement.
template <class Registro>
struct Abierto : Registro {
  using EntidadBD::Campo;
};

double Mediana(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double Ms(const std::function<bool()>& f, bool& bien) {
  const auto a = std::chrono::steady_clock::now();
  bien = f() && bien;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// The save of a single-user file: every column written by Id, in the statement's own transaction.
template <class Registro>
bool GrabarSinCondicion(const Abierto<Registro>& r) {
  QStringList asignaciones;
  Parametros p;
  const EntidadBD::Tabla& tabla = Registro::TablaBD();
  for (size_t i = 0; i < tabla.columnas.size(); ++i) {
    asignaciones << QString::fromLatin1(tabla.columnas[i].nombre) + QStringLiteral(" = ?");
    p.push_back(r.Campo(static_cast<int>(i)));
  }
  p.push_back(static_cast<qint64>(r.Id()));
  Conexion c(*GestorBD);
  return GestorBD->EjecutarEnFila(QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?")
                                      .arg(QLatin1String(tabla.nombre), asignaciones.join(QStringLiteral(", "))),
                                  p);
}

// Alternates the record's save and the plain one `veces` times each, on row `id`, each save
// changing the notes so that every one writes; prints the medians and their ratio.
template <class Registro>
bool Medir(const char* que, qint32 id, int veces, void (Registro::*notas)(QString)) {
  Abierto<Registro> r;
  if (!r.Cargar(id)) return false;
  std::vector<double> condicionada, plana;
  bool bien = true;
  for (int i = 0; i < veces; ++i) {
    (r.*notas)(QStringLiteral("nota %1").arg(i));
    condicionada.push_back(Ms([&] { return r.Grabar(); }, bien));
    (r.*notas)(QStringLiteral("plana %1").arg(i));
    plana.push_back(Ms([&] { return GrabarSinCondicion<Registro>(r); }, bien));
    // The plain save wrote what the record did not read: read again, as a window would.
    if (!r.Cargar(id)) return false;
  }
  if (!bien) return false;
  const double c = Mediana(condicionada), p = Mediana(plana);
  std::printf("%-34s save %8.3f ms   plain UPDATE by Id %8.3f ms   ratio %6.3f\n", que, c, p, c / p);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int ventas = 100000, veces = 200;
  QString base;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(QLatin1String("--ventas="))) ventas = a.mid(9).toInt();
    else if (a.startsWith(QLatin1String("--veces="))) veces = a.mid(8).toInt();
    else if (a.startsWith(QLatin1String("--base="))) base = a.mid(7);
  }
  if (ventas < 1 || veces < 1) {
    std::fprintf(stderr, "usage: quenta_grabar_bench [--ventas=N] [--veces=N] [--base=FILE]\n");
    return 2;
  }
  QTemporaryDir datos, runtime;
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  MensajesGuion dialogos;
  const QString ruta = base.isEmpty() ? datos.filePath(QStringLiteral("bench.db")) : base;
  if ((base.isEmpty() || !QFile::exists(ruta)) &&
      !DatosDeEmisor::Crear(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta, ventas)) {
    std::fprintf(stderr, "failed to create the database\n");
    return 1;
  }
  GestorBD = std::make_unique<ManejadorBD>(ruta);

  std::printf("%d sales, median of %d saves each\n", ventas, veces);
  // A row in the middle of each table.
  const bool bien = Medir<Clientes>("customer", DatosDeEmisor::Clientes(ventas) / 2, veces, &Clientes::setNotas) &&
                    Medir<Ventas>("sale (its row)", ventas / 2, veces, &Ventas::setNotas);
  if (!bien || !dialogos.Mostrados().empty()) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  return 0;
}
