// The sweep: every window the main window's menus and toolbar open, and in each every action a
// clerk can take (support/Barrido.h), on an issuer's data (DatosDeEmisor.h) at each size asked.
// For each action: its time at each size, the ratio to the first size, the SQLite steps of its
// statements and the peak memory of the window's process until then. Each window is swept in a
// process of its own on a private copy of the data, so that its peak is its own and what it
// saves reaches no other file.
//   quenta_barrido_bench [--ventas=3000,1000000,3000000] [--datos=DIR] [--solo=Entrada,...]
//     [--limite=SECONDS]
//   --datos: DIR/ventasN.db is used when it is there, and generated there when it is not (the
//   copy the sweep works on goes to the temporary folder and is brought to this program's schema
//   first); --limite: a window's process is
//   stopped after that long (600 s), its remaining actions shown as not finished.
//   With QUENTA_BARRIDO_SENTENCIAS=1, each action's statements too, with their steps and rows, on the
//   error output (also of "--hijo FILE ENTRY").
#include "support/Barrido.h"
#include "support/MensajesGuion.h"
#include "DatosDeEmisor.h"

#include "admin/gui/Arranque.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/VersionDeBase.h"
#include "core/gui/frmMain.h"
#include "platform/Carpetas.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

double PicoMb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

qint64 Total(const std::map<QString, qint64>& m) {
  qint64 n = 0;
  for (const auto& [sql, k] : m) n += k;
  return n;
}

// The program as a clerk meets it on `base`: its settings read, the administrator logged in, the
// main window shown. `entrada` empty: prints the entries to sweep; else sweeps that one, a line
// per action: window, action, ms, steps, rows, peak MB.
int Hijo(const QString& base, const QString& entrada) {
  QTemporaryDir casa;
  qputenv("QUENTA_HOME", QFile::encodeName(casa.path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  MensajesGuion dialogos;
  SentenciasSqlite sentencias;
  RegistrarArranque();
  CantidadDecimales = 2;
  RutaBD = base;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  CarpetaTemporal = ObtenerCarpetaTemporal();
  CargarConfiguracion();
  CarpetaComprobantes = casa.filePath(QStringLiteral("comprobantes"));
  QDir().mkpath(CarpetaComprobantes);
  UsuarioActual = std::make_unique<Usuarios>();
  if (!UsuarioActual->Cargar(1)) return 1;
  frmMain& principal = frmMain::Instancia();
  principal.show();
  principal.Activar();
  (void)principal.grab();
  // QUENTA_BARRIDO_SENTENCIAS=1: each action's statements too, with their steps and rows, on the
  // error output (what an action runs, to be timed alone).
  const bool sentenciasPorAccion = qgetenv("QUENTA_BARRIDO_SENTENCIAS") == "1";
  // A warning or error box an action showed goes with its line: an export that could not write its
  // file takes its time too, and must not read as done.
  std::size_t vistos = 0;
  Barrido barrido(principal, sentencias, casa.path(), [sentenciasPorAccion, &dialogos, &vistos](const Barrido::Accion& a) {
    QString aviso;
    const auto& mostrados = dialogos.Mostrados();
    for (; vistos < mostrados.size(); ++vistos)
      if (aviso.isEmpty() && (mostrados[vistos].icono == Mensajes::Icono::Exclamacion ||
                              mostrados[vistos].icono == Mensajes::Icono::Critico))
        aviso = mostrados[vistos].texto.simplified().left(160);
    std::printf("%s\t%s\t%.2f\t%lld\t%lld\t%.1f\t%s\n", qPrintable(a.ventana), qPrintable(a.accion), a.ms,
                static_cast<long long>(Total(a.pasos)), static_cast<long long>(Total(a.filas)), PicoMb(),
                qPrintable(aviso));
    std::fflush(stdout);
    if (!sentenciasPorAccion) return;
    for (const auto& [sql, pasos] : a.pasos)
      std::fprintf(stderr, "%s\t%lld\t%lld\t%s\n", qPrintable(a.accion), static_cast<long long>(pasos),
                   static_cast<long long>(a.filas.count(sql) ? a.filas.at(sql) : 0), qPrintable(sql.simplified()));
  });
  if (entrada.isEmpty()) {
    for (const QString& e : barrido.Entradas()) std::printf("%s\n", qPrintable(e));
  } else {
    barrido.Barrer(entrada);
  }
  std::fflush(stdout);
  // The main window lives past QApplication in the program: leave as it leaves.
  std::_Exit(0);
}

struct Medida {
  double ms = -1, mb = 0;
  qint64 pasos = 0, filas = 0;
  QString aviso;  // the first warning or error box the action showed
};

// One window at one size: its actions in order, with their measures.
std::vector<std::pair<QString, Medida>> Correr(const QString& base, const QString& entrada, int limite,
                                                QString* ventana) {
  QProcess p;
  // Each action's statements, asked for with QUENTA_BARRIDO_SENTENCIAS=1, reach this error output.
  if (qgetenv("QUENTA_BARRIDO_SENTENCIAS") == "1") p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hijo"), base, entrada});
  const bool termino = p.waitForFinished(limite * 1000);
  if (!termino) {
    p.kill();
    p.waitForFinished();
  }
  std::vector<std::pair<QString, Medida>> r;
  for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList c = l.split(u'\t');
    if (c.size() < 6) continue;
    *ventana = c[0];
    r.push_back({c[1], {c[2].toDouble(), c[5].toDouble(), c[3].toLongLong(), c[4].toLongLong(), c.value(6)}});
  }
  if (!termino) r.push_back({QStringLiteral("(no terminó en %1 s)").arg(limite), {}});
  else if (p.exitCode() != 0) r.push_back({QStringLiteral("(falló: %1)").arg(QString::fromUtf8(p.readAllStandardError().right(200))), {}});
  return r;
}

QString Tiempo(double ms) {
  if (ms < 0) return QStringLiteral("-");
  if (ms >= 10000) return QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 1);
  return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

// A file of an older schema (the generator's, kept from an earlier build) is swept as the program
// would meet it after its upgrade: the program's own steps from the file's version on and the
// statistics its upgrade gathers, on the sweep's copy. No backup and no final check: the copy is
// thrown away. Gives the seconds taken, or -1 when the copy could not be brought up to date.
double AlDia(const QString& ruta) {
  QElapsedTimer t;
  t.start();
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  const auto ejecutar = [db](const char* sql) {
    char* error = nullptr;
    const bool bien = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!bien) std::fprintf(stderr, "upgrade of the copy: %s\n", error ? error : "?");
    sqlite3_free(error);
    return bien;
  };
  int version = -1;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    version = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  bool bien = version >= 0 && version <= VersionDelPrograma();
  if (bien && version < VersionDelPrograma()) {
    bien = ejecutar("BEGIN IMMEDIATE");
    for (const auto& paso : PasosDeActualizacion())
      if (bien && paso.numero > version) bien = ejecutar(paso.sql);
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(VersionDelPrograma());
    bien = bien && ejecutar(pragma.constData()) && ejecutar("PRAGMA analysis_limit = 400; ANALYZE") &&
           EstadisticasDeIndicesVacios(db) == SQLITE_OK && ejecutar("COMMIT");
    if (!bien) ejecutar("ROLLBACK");
  }
  sqlite3_close(db);
  std::fprintf(stderr, "copy at schema %d, brought to %d in %.1f s\n", version, VersionDelPrograma(), t.elapsed() / 1000.0);
  return bien ? t.elapsed() / 1000.0 : -1;
}

QString Carga() {
  double l[3] = {0, 0, 0};
  if (getloadavg(l, 3) < 1) return QStringLiteral("?");
  return QStringLiteral("%1 %2 %3").arg(l[0], 0, 'f', 1).arg(l[1], 0, 'f', 1).arg(l[2], 0, 'f', 1);
}

} // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.value(1) == u"--hijo") return Hijo(args.value(2), args.value(3));

  QList<int> tamanos = {3000};
  QString datos;
  QStringList solo;
  int limite = 600;
  for (const QString& a : args.mid(1)) {
    if (a.startsWith(QLatin1String("--datos="))) datos = a.mid(8);
    else if (a.startsWith(QLatin1String("--solo="))) solo = a.mid(7).split(u',');
    else if (a.startsWith(QLatin1String("--limite="))) limite = std::max(1, a.mid(9).toInt());
    else if (a.startsWith(QLatin1String("--ventas="))) {
      tamanos.clear();
      for (const QString& n : a.mid(9).split(u',')) tamanos << n.toInt();
    }
  }
  QTemporaryDir dir;
  const QString plantilla = QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db");
  QProcess git;
  git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(QUENTA_SOURCE_DIR), QStringLiteral("log"),
                                    QStringLiteral("-1"), QStringLiteral("--format=%h %cs")});
  git.waitForFinished();
  std::printf("sweep at commit %s; load at start %s\n", QString::fromUtf8(git.readAllStandardOutput()).trimmed().toUtf8().constData(),
              qPrintable(Carga()));
  // Window -> action -> size -> measure, in the order first seen.
  std::vector<QString> ventanas;
  std::map<QString, std::vector<QString>> acciones;
  std::map<QString, std::map<QString, std::map<int, Medida>>> medidas;
  std::map<int, QString> cargas;
  bool fallo = false;
  for (int n : tamanos) {
    QString origen = datos.isEmpty() ? dir.filePath(QStringLiteral("datos%1.db").arg(n))
                                     : QDir(datos).filePath(QStringLiteral("ventas%1.db").arg(n));
    if (!QFile::exists(origen)) {
      const QString parcial = origen + QStringLiteral(".generando");
      if (!DatosDeEmisor::Crear(plantilla, parcial, n) || !QDir().rename(parcial, origen)) return 1;
    }
    // The sweep saves what a clerk saves: on a copy.
    const QString base = dir.filePath(QStringLiteral("barrido%1.db").arg(n));
    QFile::remove(base);
    if (!QFile::copy(origen, base)) return 1;
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
    if (AlDia(base) < 0) return 1;
    QProcess lista;
    lista.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hijo"), base, QString()});
    lista.waitForFinished(600000);
    const QStringList entradas = QString::fromUtf8(lista.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (entradas.isEmpty()) {
      std::fprintf(stderr, "no entries: %s\n", lista.readAllStandardError().constData());
      return 1;
    }
    QElapsedTimer t;
    t.start();
    for (const QString& e : entradas) {
      if (!solo.isEmpty() && !solo.contains(e)) continue;
      QString ventana = e;
      const auto r = Correr(base, e, limite, &ventana);
      if (r.empty()) fallo = true;
      if (!medidas.count(ventana)) ventanas.push_back(ventana);
      for (const auto& [accion, m] : r) {
        if (m.ms < 0 && accion.startsWith(QLatin1String("(falló"))) fallo = true;
        auto& lista = acciones[ventana];
        if (std::find(lista.begin(), lista.end(), accion) == lista.end()) lista.push_back(accion);
        medidas[ventana][accion][n] = m;
      }
      std::fprintf(stderr, "%d: %s done (%zu actions)\n", n, qPrintable(ventana), r.size());
    }
    cargas[n] = QStringLiteral("%1 sales: %2 s, load at end %3").arg(n).arg(t.elapsed() / 1000).arg(Carga());
    QFile::remove(base);
  }
  for (const auto& [n, c] : cargas) std::printf("%s\n", qPrintable(c));
  const int primera = tamanos.first();
  // The table: one row per action, the sizes side by side.
  std::printf("\n| window | action |");
  for (int n : tamanos) std::printf(" ms %d |", n);
  for (int n : tamanos.mid(1)) std::printf(" %d / %d |", n, primera);
  for (int n : tamanos) std::printf(" steps %d |", n);
  for (int n : tamanos) std::printf(" peak MB %d |", n);
  std::printf("\n|---|---|");
  for (int k = 0; k < tamanos.size() * 4 - 1; ++k) std::printf("---:|");
  std::printf("\n");
  for (const QString& v : ventanas) {
    for (const QString& a : acciones[v]) {
      const auto& m = medidas[v][a];
      const auto de = [&](int n) { return m.count(n) ? m.at(n) : Medida{}; };
      std::printf("| %s | %s |", qPrintable(v), qPrintable(a));
      for (int n : tamanos) std::printf(" %s |", qPrintable(Tiempo(de(n).ms)));
      for (int n : tamanos.mid(1)) {
        const double base = de(primera).ms, esta = de(n).ms;
        if (base > 0 && esta >= 0) std::printf(" %.2f |", esta / base);
        else std::printf(" - |");
      }
      for (int n : tamanos) std::printf(" %s |", de(n).ms < 0 ? "-" : qPrintable(QString::number(de(n).pasos)));
      for (int n : tamanos) std::printf(" %s |", de(n).ms < 0 ? "-" : qPrintable(QString::number(de(n).mb, 'f', 0)));
      std::printf("\n");
    }
  }
  // The boxes of warning or error the actions showed (a search that finds nothing says so; an
  // export that could not write its file says that).
  bool avisos = false;
  for (const QString& v : ventanas)
    for (const QString& a : acciones[v])
      for (const auto& [n, m] : medidas[v][a]) {
        if (m.aviso.isEmpty()) continue;
        if (!avisos) std::printf("\nBoxes of warning or error:\n\n| window | action | sales | box |\n|---|---|---:|---|\n");
        avisos = true;
        std::printf("| %s | %s | %d | %s |\n", qPrintable(v), qPrintable(a), n, qPrintable(m.aviso));
      }
  return fallo ? 1 : 0;
}
