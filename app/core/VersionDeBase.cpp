#include "core/VersionDeBase.h"

#include "core/Reloj.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSysInfo>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

bool OtroLaEstaActualizando(const QString& ruta);

// What a statement of a step walks: the instructions of SQLite's program for it and, when it walks a
// stored table whole (or that table's index), that table's quoted name and rows.
struct Estimacion {
  qint64 instrucciones = 0;
  QByteArray tabla;
  qint64 filas = 0;
};
// `llenadas`, when given: the rows that the statements before it will have put in tables still
// empty, by table name (a walk of one of them is weighed by them); the statement adds its own.
Estimacion Estimar(sqlite3* db, const char* sql, int bytes, std::map<QByteArray, qint64>* llenadas = nullptr);

// The pages the upgrade's own connection reads from its files, counted while a step or the check
// runs: the check (quick_check) walks every page of the file in one instruction of SQLite's program,
// where no progress handler is called, so its bar follows the pages read; a step's walk of rows that
// fill pages reads far more than its instructions tell, and its bar follows both. A file system of SQLite's own
// (the default one, every call passed through) does the counting.
struct LecturasDePaginas {
  qint64 bytes = 0;
  std::function<void()> alLeer;
};
thread_local LecturasDePaginas* lecturas = nullptr;

struct ArchivoContado {
  sqlite3_file base;  // its pMethods: kMetodosContados; the real file follows
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ArchivoContado*>(f)->Real(); }

int LeerContado(sqlite3_file* f, void* datos, int cantidad, sqlite3_int64 desde) {
  const int rc = Real(f)->pMethods->xRead(Real(f), datos, cantidad, desde);
  if (lecturas && (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) {
    lecturas->bytes += cantidad;
    if (lecturas->alLeer) lecturas->alLeer();
  }
  return rc;
}

const sqlite3_io_methods* MetodosContados(const sqlite3_io_methods* reales) {
  static sqlite3_io_methods m;
  static std::once_flag una;
  std::call_once(una, [reales] {
    m.iVersion = reales->iVersion;
    m.xClose = [](sqlite3_file* f) {
      const int rc = Real(f)->pMethods->xClose(Real(f));
      f->pMethods = nullptr;
      return rc;
    };
    m.xRead = LeerContado;
    m.xWrite = [](sqlite3_file* f, const void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), d, n, o); };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
    m.xSync = [](sqlite3_file* f, int b) { return Real(f)->pMethods->xSync(Real(f), b); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
    m.xLock = [](sqlite3_file* f, int n) { return Real(f)->pMethods->xLock(Real(f), n); };
    m.xUnlock = [](sqlite3_file* f, int n) { return Real(f)->pMethods->xUnlock(Real(f), n); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
    m.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
    m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
    if (reales->iVersion >= 2) {
      m.xShmMap = [](sqlite3_file* f, int i, int n, int e, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), i, n, e, p);
      };
      m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
      m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      m.xShmUnmap = [](sqlite3_file* f, int b) { return Real(f)->pMethods->xShmUnmap(Real(f), b); };
    }
    if (reales->iVersion >= 3) {
      m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); };
      m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); };
    }
  });
  return &m;
}

// The name of that file system ("quenta-contado"), registered once, never the default.
const char* SistemaContado() {
  static sqlite3_vfs vfs;
  static const char* nombre = nullptr;
  static std::once_flag una;
  std::call_once(una, [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real) return;
    vfs = *real;
    vfs.pNext = nullptr;
    vfs.zName = "quenta-contado";
    vfs.pAppData = real;
    vfs.szOsFile = static_cast<int>(sizeof(ArchivoContado)) + real->szOsFile;
    vfs.xOpen = [](sqlite3_vfs* v, const char* ruta, sqlite3_file* f, int banderas, int* salida) {
      auto* real = static_cast<sqlite3_vfs*>(v->pAppData);
      auto* contado = reinterpret_cast<ArchivoContado*>(f);
      contado->base.pMethods = nullptr;
      const int rc = real->xOpen(real, ruta, contado->Real(), banderas, salida);
      if (contado->Real()->pMethods) contado->base.pMethods = MetodosContados(contado->Real()->pMethods);
      return rc;
    };
    if (sqlite3_vfs_register(&vfs, 0) == SQLITE_OK) nombre = vfs.zName;
  });
  return nombre;
}

// A connection that waits for another program's write (see EsperaPorOtroPrograma). `ruta`: the
// database whose upgrade lock file ends the wait; empty for the upgrade's own connection, which
// holds that lock itself.
struct Base {
  explicit Base(const QString& ruta = {}) : espera(ruta) {}
  EsperaPorOtroPrograma espera;
  sqlite3* db = nullptr;
  ~Base() { sqlite3_close_v2(db); }
  QString Error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin conexión"); }
  bool Abrir(const QString& archivo, int modo, const char* sistema = nullptr) {
    if (sqlite3_open_v2(QFile::encodeName(archivo).constData(), &db, modo, sistema) != SQLITE_OK) return false;
    espera.Instalar(db);
    return true;
  }
};

bool Abrir(Base& b, const QString& ruta, int modo) { return b.Abrir(ruta, modo); }

// One integer of a statement's first row; -1 when it fails.
qint64 Entero(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  qint64 v = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

QString Texto(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  QString v;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return v;
}

// The tables every issuer database has had since its first version.
bool EsBaseDeEmisor(sqlite3* db) {
  return Entero(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('Config', 'Ventas', "
                    "'Folios', 'Empresa')") == 4;
}

// Version 0 is a database made before versions were kept: the first version.
int Version(sqlite3* db) {
  const qint64 v = Entero(db, "PRAGMA user_version");
  return v <= 0 ? 1 : static_cast<int>(v);
}

// A file descriptor closed when it goes out of scope. One on the database itself is kept open
// until the upgrade's connection is closed: closing any descriptor of a file drops every POSIX
// lock this process holds on it, the connection's write lock included.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether a failed write ran out of room: a full disk, the user's quota or the largest file allowed.
bool SinEspacio(int errorDelSistema) {
  return errorDelSistema == ENOSPC || errorDelSistema == EDQUOT || errorDelSistema == EFBIG;
}
bool SinEspacio(sqlite3* db) {
  const int codigo = sqlite3_extended_errcode(db) & 0xff;
  return codigo == SQLITE_FULL || (codigo == SQLITE_IOERR && SinEspacio(sqlite3_system_errno(db)));
}

constexpr qint64 kTramo = 1 << 20;
constexpr qint64 kVentanaDeEscritura = 32 * kTramo;

// Reads up to `n` bytes at `desde`; the count read, -1 on error.
qint64 Leer(int fd, char* destino, qint64 n, qint64 desde) {
  qint64 hecho = 0;
  while (hecho < n) {
    const ssize_t r = ::pread(fd, destino + hecho, static_cast<size_t>(n - hecho), static_cast<off_t>(desde + hecho));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    hecho += r;
  }
  return hecho;
}

// Copies the `tamano` bytes of `origen` to a new file `ruta` (mode 0600: an issuer database holds
// private data) a piece at a time, flushed to the disk and checked against the original's size.
// A copy that fails is removed.
bool CopiarEnTramos(int origen, qint64 tamano, const QString& ruta, const AvanceDeActualizacion& avance,
                    const QString& etapa, QString& error, bool& sinEspacio) {
  sinEspacio = false;
  const QByteArray nombre = QFile::encodeName(ruta);
  const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  std::vector<char> tramo(static_cast<size_t>(kTramo));
  qint64 copiado = 0;
  int avisado = -1;
  bool ok = true;
  while (ok && copiado < tamano) {
    const qint64 leido = Leer(origen, tramo.data(), std::min(kTramo, tamano - copiado), copiado);
    if (leido <= 0) {
      error = leido < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("el archivo se acortó al leerlo");
      ok = false;
      break;
    }
    for (qint64 escrito = 0; ok && escrito < leido;) {
      const ssize_t w = ::write(fd, tramo.data() + escrito, static_cast<size_t>(leido - escrito));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const int causa = w < 0 ? errno : ENOSPC;
        error = QString::fromLocal8Bit(std::strerror(causa));
        sinEspacio = SinEspacio(causa);
        ok = false;
      } else {
        escrito += w;
      }
    }
    copiado += leido;
#ifdef __linux__
    // The copy goes to the disk as it is made, a window behind: the fsync at its end then has
    // little left to write, instead of the gigabytes the system held back (seconds with the bar
    // at its end over years of data).
    if (ok && copiado % kVentanaDeEscritura == 0) {
      ::sync_file_range(fd, copiado - kVentanaDeEscritura, kVentanaDeEscritura, SYNC_FILE_RANGE_WRITE);
      if (copiado >= 2 * kVentanaDeEscritura)
        ::sync_file_range(fd, copiado - 2 * kVentanaDeEscritura, kVentanaDeEscritura,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
#endif
    // A thousandth at a time is enough for a progress bar.
    const int milesima = tamano > 0 ? static_cast<int>(copiado * 1000 / tamano) : 1000;
    if (ok && avance && milesima != avisado) {
      avisado = milesima;
      avance(etapa, copiado, tamano);
    }
  }
  if (ok && ::fsync(fd) != 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    sinEspacio = SinEspacio(errno);
    ok = false;
  }
  struct stat st {};
  if (ok && (::fstat(fd, &st) != 0 || st.st_size != tamano)) {
    error = QStringLiteral("la copia no tiene el tamaño del original");
    ok = false;
  }
  ::close(fd);
  if (!ok) ::unlink(nombre.constData());
  return ok;
}

// Whether the two files hold the same bytes, read a piece at a time.
bool MismoContenido(const QString& a, const QString& b) {
  Descriptor fa, fb;
  fa.fd = ::open(QFile::encodeName(a).constData(), O_RDONLY | O_CLOEXEC);
  fb.fd = ::open(QFile::encodeName(b).constData(), O_RDONLY | O_CLOEXEC);
  if (fa.fd < 0 || fb.fd < 0) return false;
  std::vector<char> ta(static_cast<size_t>(kTramo)), tb(static_cast<size_t>(kTramo));
  for (qint64 desde = 0;; desde += kTramo) {
    const qint64 na = Leer(fa.fd, ta.data(), kTramo, desde), nb = Leer(fb.fd, tb.data(), kTramo, desde);
    if (na < 0 || na != nb || std::memcmp(ta.data(), tb.data(), static_cast<size_t>(na)) != 0) return false;
    if (na < kTramo) return true;
  }
}

QString Megas(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

QString ArchivoDeBloqueo(const QString& ruta) { return ruta + QStringLiteral(".actualizando"); }

// Whether another program holds the upgrade's lock file of `ruta` now. Only the lock file is
// looked at: whatever that program holds on the database, the answer comes at once. A lock left
// by a program that died is removed (it would be taken over anyway).
bool OtroLaEstaActualizando(const QString& ruta) {
  const QString nombre = ArchivoDeBloqueo(ruta);
  if (!QFileInfo::exists(nombre)) return false;
  QLockFile bloqueo(nombre);
  bloqueo.setStaleLockTime(0);
  if (bloqueo.tryLock(0)) {
    bloqueo.unlock();
    return false;
  }
  return bloqueo.error() == QLockFile::LockFailedError;
}

QString TextoOtroActualiza(const QString& ruta) {
  return QStringLiteral("La base de datos %1 ya se está actualizando en otro programa. Espere a que termine y vuelva a "
                        "abrirla; la base de datos no se modificó.")
      .arg(ruta);
}

// Why the upgrade's lock of `ruta` could not be taken, as the user can act on it: a folder this
// user cannot write, a lock held by a program of this computer, or one whose owner is on another
// computer (a shared folder), which cannot be checked from here.
QString TextoSinBloqueo(const QString& ruta, const QLockFile& bloqueo, int programa) {
  const QString nombre = ArchivoDeBloqueo(ruta);
  const QString carpeta = QFileInfo(ruta).absolutePath();
  if (bloqueo.error() == QLockFile::PermissionError)
    return QStringLiteral("No se puede actualizar la base de datos %1 a la versión %2 de este programa: antes de "
                          "actualizarla se hace un respaldo de ella en su carpeta %3, y su usuario no tiene permiso "
                          "para escribir en esa carpeta. Pida permiso de escritura sobre la carpeta %3 (o copie la "
                          "base de datos a una carpeta suya y agréguela a la lista) y vuelva a abrirla; la base de "
                          "datos no se modificó.")
        .arg(ruta)
        .arg(programa)
        .arg(carpeta);
  qint64 pid = 0;
  QString equipo, aplicacion;
  if (bloqueo.error() == QLockFile::LockFailedError && bloqueo.getLockInfo(&pid, &equipo, &aplicacion) &&
      !equipo.isEmpty() && equipo != QSysInfo::machineHostName()) {
    const QDateTime desde = QFileInfo(nombre).lastModified();
    return QStringLiteral("La base de datos %1 tiene el aviso de actualización %2, que dejó el programa %3 (proceso %4) "
                          "del equipo %5 el %6. Desde este equipo no se puede saber si ese programa sigue "
                          "actualizándola. Si en el equipo %5 ningún programa la está actualizando, borre el archivo "
                          "%2 y vuelva a abrirla; si alguno la actualiza, espere a que termine. La base de datos no se "
                          "modificó.")
        .arg(ruta, nombre, aplicacion.isEmpty() ? QStringLiteral("desconocido") : aplicacion)
        .arg(pid)
        .arg(equipo, desde.toString(QStringLiteral("dd/MM/yyyy 'a las' HH:mm")));
  }
  if (bloqueo.error() == QLockFile::LockFailedError) return TextoOtroActualiza(ruta);
  return QStringLiteral("No se puede actualizar la base de datos %1: no se pudo crear el archivo %2 en su carpeta %3. "
                        "Revise que el disco esté conectado y que su usuario pueda escribir en esa carpeta, y vuelva a "
                        "abrirla; la base de datos no se modificó.")
      .arg(ruta, nombre, carpeta);
}

// The first look at a database, before the upgrade's lock is taken: it writes nothing but the
// undoing of a journal that a writer which died left (as any SQLite connection that may write
// does at once). It waits for another program's write as any reader does, but not for an upgrade
// that another program has under way, which it sees by that program's lock file.
enum class Vistazo { NoEsBase, Leida, Ocupada, OtroLaActualiza, DiarioSinDeshacer };

bool Ocupada(sqlite3* db) { return (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY; }

Vistazo Mirar(const QString& ruta, int& version) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16)) return Vistazo::NoEsBase;
  f.close();
  for (int vuelta = 0;; ++vuelta) {
    Base b(ruta);
    if (!b.Abrir(ruta, SQLITE_OPEN_READONLY)) return Vistazo::NoEsBase;
    const auto ocupada = [&] { return OtroLaEstaActualizando(ruta) ? Vistazo::OtroLaActualiza : Vistazo::Ocupada; };
    const bool deEmisor = EsBaseDeEmisor(b.db);
    if (!deEmisor && sqlite3_extended_errcode(b.db) == SQLITE_READONLY_ROLLBACK) {
      // A read-only connection cannot undo the journal: one that may write does, once.
      if (vuelta > 0 || !DeshacerDiarioPendiente(ruta)) return Vistazo::DiarioSinDeshacer;
      continue;
    }
    if (!deEmisor) return Ocupada(b.db) ? ocupada() : Vistazo::NoEsBase;
    const qint64 v = Entero(b.db, "PRAGMA user_version");
    if (v < 0 && Ocupada(b.db)) return ocupada();
    version = v <= 0 ? 1 : static_cast<int>(v);
    return Vistazo::Leida;
  }
}

QString TextoDiarioSinDeshacer(const QString& ruta) {
  return QStringLiteral("La base de datos %1 tiene cambios a medias que dejó un programa que se cerró sin terminar "
                        "de grabar (el archivo %1-journal), y no se pueden deshacer porque su usuario no puede "
                        "escribir en el archivo o en su carpeta %2. Pida permiso de escritura sobre ambos y vuelva a "
                        "abrirla: al abrirla se deshacen esos cambios y queda como estaba en su última grabación "
                        "completa.")
      .arg(ruta, QFileInfo(ruta).absolutePath());
}

// Whether the statement creates something (a table, index, view or trigger): its first word,
// past blanks and comments, is CREATE.
bool Crea(const char* sql) {
  const char* c = sql;
  for (;;) {
    while (*c && std::isspace(static_cast<unsigned char>(*c))) ++c;
    if (c[0] == '-' && c[1] == '-') {
      while (*c && *c != '\n') ++c;
    } else if (c[0] == '/' && c[1] == '*') {
      const char* fin = std::strstr(c + 2, "*/");
      c = fin ? fin + 2 : c + std::strlen(c);
    } else {
      break;
    }
  }
  return qstrnicmp(c, "CREATE", 6) == 0 && !std::isalnum(static_cast<unsigned char>(c[6])) && c[6] != '_';
}

// A page read from the file costs about as much time as a hundred instructions of SQLite's program
// (a walk of the sales, whose rows fill pages, runs a few instructions a row; the kept pieces of the
// sales run thousands a row and read little): a statement is weighed and moves the bar by both.
constexpr qint64 kInstruccionesPorPagina = 100;

// The pages a walk of a whole table reads, from a few of its rows in its middle read whole (their
// pages and overflow pages, as the counting file system sees them read). 0 when nothing counts the
// reads or the table has no rowids. A walk of a narrow index of that table reads fewer: it is
// overrated, and its share of the bar is reached at its end.
qint64 PaginasEstimadas(sqlite3* db, const Estimacion& e, qint64 tamanoPagina) {
  if (!lecturas || e.tabla.isEmpty() || e.filas <= 0) return 0;
  // Read from the file, not from the connection's cache.
  sqlite3_db_release_memory(db);
  constexpr int kMuestra = 64;
  const QByteArray sql = "SELECT * FROM " + e.tabla + " WHERE rowid >= ((SELECT min(rowid) FROM " + e.tabla +
                         ") + (SELECT max(rowid) FROM " + e.tabla + ")) / 2 LIMIT " + QByteArray::number(kMuestra);
  sqlite3_stmt* st = nullptr;
  const qint64 antes = lecturas->bytes;
  qint64 filas = 0;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_bytes(st, c);
      ++filas;
    }
  sqlite3_finalize(st);
  if (filas == 0) return 0;
  return (lecturas->bytes - antes) * e.filas / filas / tamanoPagina;
}

// The weight of a statement: its instructions and the pages it reads; 0 when it walks nothing.
qint64 Peso(sqlite3* db, const char* sql, int bytes, qint64 tamanoPagina,
            std::map<QByteArray, qint64>* llenadas = nullptr) {
  const Estimacion e = Estimar(db, sql, bytes, llenadas);
  if (e.instrucciones <= 0) return 0;
  return e.instrucciones + kInstruccionesPorPagina * PaginasEstimadas(db, e, tamanoPagina);
}

// Runs the statements of one step in order, telling `avance` how far the step is in thousandths:
// each statement weighs what it will cost (its instructions and the pages it reads, at least 1),
// and one that walks a table (building an index over years of sales takes long) moves the bar as
// SQLite's program runs and as it reads the file, never past that statement's share. SQLITE_OK, or
// the failing statement's code (its message in `error`).
int EjecutarPaso(sqlite3* db, const char* sql, const std::function<void(int)>& avance, QString& error) {
  // The reads of the file counted while the step runs (the upgrade's connection counts them).
  LecturasDePaginas leidas;
  LecturasDePaginas* const previas = lecturas;
  lecturas = &leidas;
  const qint64 tamanoPagina = std::max<qint64>(1, Entero(db, "PRAGMA page_size"));
  // The statements weighed before any runs. What a statement creates while walking nothing (a table
  // or a trigger) is made meanwhile and undone after, so that the statements that read what it
  // creates (a table filled from the sales) are weighed too, a walk of a table still empty by the rows
  // the statements before it will put there; one that still cannot be weighed (0) is weighed again
  // when its turn comes, with what the statements before it left.
  std::vector<qint64> pesos;
  std::map<QByteArray, qint64> llenadas;
  bool incompleto = false;
  const bool probando = sqlite3_exec(db, "SAVEPOINT pesar_paso", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const char* resto = sql; resto && *resto;) {
    sqlite3_stmt* st = nullptr;
    const char* siguiente = nullptr;
    if (sqlite3_prepare_v2(db, resto, -1, &st, &siguiente) != SQLITE_OK) {
      sqlite3_finalize(st);
      incompleto = true;
      break;
    }
    if (st) {
      const int bytes = static_cast<int>(siguiente - resto);
      const qint64 peso = Peso(db, resto, bytes, tamanoPagina, &llenadas);
      pesos.push_back(peso);
      if (probando && peso == 0 && Crea(resto)) {
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        if (sqlite3_reset(st) != SQLITE_OK) {
          sqlite3_finalize(st);
          incompleto = true;
          break;
        }
      }
    }
    sqlite3_finalize(st);
    resto = siguiente;
  }
  if (probando) {
    sqlite3_exec(db, "ROLLBACK TO pesar_paso", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "RELEASE pesar_paso", nullptr, nullptr, nullptr);
  }
  struct Cuenta {
    qint64 hechas = 0, leidoAlEmpezar = 0, tamanoPagina = 1;
    qint64 peso = 1, resto = 1;  // the statement's weight; its and those of the statements after it
    int base = 0;                // where the bar was when it began
    int avisado = -1;
    bool enCurso = false;  // between a statement's start and its end
    const std::function<void(int)>* avance = nullptr;
    qint64 Hechas() const {
      return hechas + (lecturas ? (lecturas->bytes - leidoAlEmpezar) / tamanoPagina * kInstruccionesPorPagina : 0);
    }
    void Avisar(qint64 hechasDeLaSentencia, bool terminada = false) {
      if (!enCurso) return;
      // Up to half of its weight a statement moves the bar as it runs; past it, ever more slowly
      // towards its whole weight, so that one that runs longer than it was weighed (work of its
      // own that no instruction of its program counts, or a wrong estimate) never leaves it still.
      // The statement and those after it share what is left of the step.
      const qint64 mitad = peso / 2;
      const qint64 propia =
          terminada || hechasDeLaSentencia <= mitad
              ? hechasDeLaSentencia
              : peso - static_cast<qint64>(static_cast<double>(peso) * static_cast<double>(peso) /
                                           (4.0 * static_cast<double>(hechasDeLaSentencia)));
      const int milesima = base + static_cast<int>(std::min<qint64>(
                                      static_cast<qint64>(static_cast<double>(1000 - base) * static_cast<double>(propia) /
                                                          static_cast<double>(resto)),
                                      1000 - base));
      if (milesima > avisado && *avance) {
        avisado = milesima;
        (*avance)(milesima);
      }
    }
  } cuenta;
  cuenta.tamanoPagina = tamanoPagina;
  cuenta.avance = &avance;
  // Reads within one instruction (a record's overflow pages, a sorter's merge) move it too.
  leidas.alLeer = [&cuenta] {
    if (cuenta.avance) cuenta.Avisar(cuenta.Hechas());
  };
  const auto pesoDespues = [&](size_t desde) {
    qint64 s = incompleto ? 1 : 0;
    for (size_t k = desde; k < pesos.size(); ++k) s += std::max<qint64>(1, pesos[k]);
    return s;
  };
  constexpr int kInstrucciones = 10000;
  sqlite3_progress_handler(
      db, kInstrucciones,
      [](void* c) {
        auto* cuenta = static_cast<Cuenta*>(c);
        cuenta->hechas += kInstrucciones;
        cuenta->Avisar(cuenta->Hechas());
        return 0;
      },
      &cuenta);
  int rc = SQLITE_OK;
  size_t n = 0;
  for (const char* resto = sql; resto && *resto;) {
    sqlite3_stmt* st = nullptr;
    const char* siguiente = nullptr;
    rc = sqlite3_prepare_v2(db, resto, -1, &st, &siguiente);
    if (rc == SQLITE_OK && st) {
      const bool pesada = n < pesos.size() && pesos[n] > 0;
      const qint64 peso =
          std::max<qint64>(1, pesada ? pesos[n] : Peso(db, resto, static_cast<int>(siguiente - resto), tamanoPagina));
      cuenta.base = std::max(cuenta.avisado, 0);
      cuenta.peso = peso;
      cuenta.resto = peso + pesoDespues(n + 1);
      cuenta.hechas = 0;
      cuenta.leidoAlEmpezar = leidas.bytes;
      cuenta.enCurso = true;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
      cuenta.enCurso = false;
      error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) break;
    if (st) {
      // Its whole share, however much of it it ran.
      cuenta.hechas = cuenta.peso;
      cuenta.leidoAlEmpezar = leidas.bytes;
      ++n;
      cuenta.Avisar(cuenta.peso, true);
      cuenta.enCurso = false;
    }
    resto = siguiente;
  }
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  lecturas = previas;
  return rc;
}

// The name of a backup being written, until it is whole.
QString CopiaIncompleta(const QString& ruta) { return ruta + QStringLiteral(".respaldo-incompleto"); }

// A free name beside the database for the copy of version `version`.
QString NombreDeRespaldo(const QString& ruta, int version) {
  const QString base = ruta + QStringLiteral(".v%1.respaldo").arg(version);
  QString nombre = base;
  for (int i = 2; QFileInfo::exists(nombre); ++i) nombre = base + QStringLiteral("-%1").arg(i);
  return nombre;
}

void Decir(QString* destino, const QString& texto) {
  if (destino) *destino = texto;
}

ActualizacionVisible& Visible() {
  static ActualizacionVisible f;
  return f;
}

}  // namespace

// What a statement of a step will cost, in instructions of SQLite's program for it: the rows of the
// table it walks whole, or of the table whose index it walks (an index being built reads every row
// of its table; a partial index holds fewer, so it is overrated), times the instructions each row
// takes on those walks and, for an index or a grouping, in the sorter. 0 when it walks nothing (it
// is quick, or cannot be known before the statements before it ran). A statement that reads
// through a coroutine (an INSERT ... SELECT with its ORDER BY, into a virtual table) runs its
// consumer's loop once for each row its producer yields. Loops inside those walks count as many
// times as they go round: one over a json_each of a JSON array written in the statement goes round
// once per element (every one assumed to get through the loop's conditions, so a loop that skips
// most of them is overrated), one over another virtual table once; a walk of a table the statement
// fills itself (a materialized WITH) goes round once for each row of each walk that fills it.
qint64 InstruccionesEstimadas(sqlite3* db, const char* sql, int bytes) { return Estimar(db, sql, bytes).instrucciones; }

namespace {

// The name of the table whose b-tree (or whose index's) starts at page `raiz`; empty when none.
QByteArray TablaDeRaiz(sqlite3* db, int raiz) {
  sqlite3_stmt* st = nullptr;
  QByteArray nombre;
  if (sqlite3_prepare_v2(db, "SELECT tbl_name FROM sqlite_master WHERE type IN ('table', 'index') AND rootpage = ?", -1,
                         &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(st, 1, raiz);
    if (sqlite3_step(st) == SQLITE_ROW) nombre = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  return nombre;
}

Estimacion Estimar(sqlite3* db, const char* sql, int bytes, std::map<QByteArray, qint64>* llenadas) {
  sqlite3_stmt* st = nullptr;
  const QByteArray explicar = "EXPLAIN " + QByteArray(sql, bytes);
  if (sqlite3_prepare_v2(db, explicar.constData(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return {};
  }
  struct Instruccion {
    QByteArray op;
    int p1, p2, p3;
    QByteArray p4;
  };
  std::vector<Instruccion> programa;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* p4 = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
    programa.push_back({QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), sqlite3_column_int(st, 2),
                        sqlite3_column_int(st, 3), sqlite3_column_int(st, 4), QByteArray(p4 ? p4 : "")});
  }
  sqlite3_finalize(st);
  const int largo = static_cast<int>(programa.size());
  // The loops that go round more than once for each time they are entered: [start, end] and how many
  // times. Instructions past the start run that many times more.
  struct Vueltas {
    int desde, hasta;
    qint64 veces;
  };
  std::vector<Vueltas> repetidas;
  const auto veces = [&](int direccion) {
    qint64 v = 1;
    for (const auto& r : repetidas)
      if (direccion > r.desde && direccion <= r.hasta) v *= r.veces;
    return v;
  };
  const auto suma = [&](int desde, int hasta) {
    qint64 s = 0;
    for (int d = desde; d <= hasta && d < largo; ++d) s += veces(d);
    return s;
  };
  // The elements of a JSON array written in the statement, by the register it is loaded into.
  std::map<int, qint64> arreglos;
  std::map<int, int> raiz, vuelta, filtro;  // by cursor: root page, its walk's start, its virtual filter
  std::set<int> efimeras;
  std::vector<std::pair<int, int>> recorridos;  // the walks of stored tables, [Rewind, Next]
  for (int d = 0; d < largo; ++d) {
    const auto& i = programa[d];
    if (i.op == "String8" && i.p4.startsWith('[')) {
      const QJsonDocument json = QJsonDocument::fromJson(i.p4);
      if (json.isArray()) arreglos[i.p2] = std::max<qint64>(1, json.array().size());
    } else if (i.op == "OpenRead") raiz[i.p1] = i.p2;
    else if (i.op == "OpenEphemeral") efimeras.insert(i.p1);
    else if (i.op == "Rewind") vuelta[i.p1] = d;
    else if (i.op == "VFilter") filtro[i.p1] = d;
    else if (i.op == "VNext" && filtro.count(i.p1) && i.p2 == filtro[i.p1] + 1) {
      const auto arreglo = arreglos.find(programa[filtro[i.p1]].p3 + 2);
      repetidas.push_back({filtro[i.p1], d, arreglo == arreglos.end() ? 1 : arreglo->second});
    } else if (i.op == "Next" && vuelta.count(i.p1) && i.p2 == vuelta[i.p1] + 1) {
      if (raiz.count(i.p1)) recorridos.push_back({vuelta[i.p1], d});
      else if (efimeras.count(i.p1)) {
        qint64 llenado = 0;
        for (const auto& [desde, hasta] : recorridos)
          for (int x = desde; x <= hasta; ++x)
            if (programa[x].op == "Insert" && programa[x].p1 == i.p1) {
              llenado += veces(x);
              break;
            }
        if (llenado > 0) repetidas.push_back({vuelta[i.p1], d, llenado});
      }
    }
  }
  int tabla = 0, orden = -1;
  qint64 porFila = 0;
  std::set<int> entregas;  // the addresses of the coroutines' Yields
  for (int d = 0; d < largo; ++d) {
    const auto& i = programa[d];
    if (i.op == "Next" && vuelta.count(i.p1) && i.p2 == vuelta[i.p1] + 1) {
      if (raiz.count(i.p1)) {
        porFila += suma(vuelta[i.p1], d - 1);
        tabla = raiz[i.p1];
      } else if (efimeras.count(i.p1) && veces(d) > 1) {
        porFila += suma(vuelta[i.p1], d - 1);
      }
    } else if (i.op == "SorterSort") orden = d;
    else if (i.op == "SorterNext" && orden >= 0 && i.p2 == orden + 1) {
      qint64 filas = 0;
      for (int x = 0; x < largo; ++x)
        if (programa[x].op == "SorterInsert" && programa[x].p1 == i.p1) filas += veces(x);
      porFila += std::max<qint64>(filas, 1) * suma(orden, d - 1);
    } else if (i.op == "Yield") entregas.insert(d);
    else if (i.op == "Goto" && i.p2 < d && entregas.count(i.p2)) {
      // Once for each row the producer yields to it.
      qint64 filas = 0;
      for (int x = 0; x < largo; ++x)
        if (x != i.p2 && programa[x].op == "Yield" && programa[x].p1 == programa[i.p2].p1) filas += veces(x);
      porFila += std::max<qint64>(filas, 1) * (d - i.p2 + 1);
    }
  }
  if (tabla <= 0 || porFila <= 0) return {};
  qint64 filas = 0;
  QByteArray nombre;
  if (const QByteArray crudo = TablaDeRaiz(db, tabla); !crudo.isEmpty()) {
    nombre = '"' + QByteArray(crudo).replace('"', "\"\"") + '"';
    // The span of its rowids, two seeks: counting the rows walks a whole index (seconds over
    // years of lines, with the bar still). Rows deleted make it more, never less. A table
    // without rowids (the kept sums, small) is counted.
    // (Each of max and min alone in its subquery: together in one they walk the smallest index.)
    filas = Entero(db, ("SELECT (SELECT max(rowid) FROM " + nombre + ") - (SELECT min(rowid) FROM " + nombre + ") + 1")
                           .constData());
    if (filas < 0) filas = Entero(db, ("SELECT count(*) FROM " + nombre).constData());
    filas = std::max<qint64>(filas, 0);
    if (filas == 0 && llenadas) {
      const auto prevista = llenadas->find(crudo);
      if (prevista != llenadas->end()) filas = prevista->second;
    }
  }
  if (llenadas && filas > 0) {
    // The rows it writes: once for each time its insert runs as counted above (a loop's elements all
    // assumed to get through, so overrated; an insert in a coroutine's consumer loop once a row
    // walked, so a fill through one, like the short pieces', is underrated).
    std::map<int, int> escritas;  // by cursor: root page
    for (int d = 0; d < largo; ++d) {
      const auto& i = programa[d];
      if (i.op == "OpenWrite") escritas[i.p1] = i.p2;
      else if ((i.op == "Insert" || i.op == "IdxInsert") && escritas.count(i.p1))
        if (const QByteArray destino = TablaDeRaiz(db, escritas[i.p1]); !destino.isEmpty())
          (*llenadas)[destino] = std::max((*llenadas)[destino], veces(d) * filas);
    }
  }
  return {filas * porFila, nombre, filas};
}

}  // namespace



// Another program's write is waited for on the program's clock, a piece at a time; a clock set
// back meanwhile adds nothing. A tenth of a second at most between looks at the upgrade's lock.
int EsperaPorOtroPrograma::Esperar(void* dato, int veces) {
  auto* e = static_cast<EsperaPorOtroPrograma*>(dato);
  const int compartida = EsperaDeApertura::ContarSiEnCurso(veces);
  if (compartida == 0) return 0;
  if (compartida < 0) {
    if (veces == 0) e->propia_ = Cuenta();
    if (!Contar(e->propia_, veces)) return 0;
  }
  if (!e->ruta_.isEmpty() && veces % 5 == 4 && OtroLaEstaActualizando(e->ruta_)) return 0;
  ::usleep(20000);
  return 1;
}

void EsperaPorOtroPrograma::Instalar(sqlite3* db) { sqlite3_busy_handler(db, Esperar, this); }

bool DeshacerDiarioPendiente(const QString& ruta) {
  Base b(ruta);
  if (!b.Abrir(ruta, SQLITE_OPEN_READWRITE)) return false;
  // The first read of a connection that may write rolls a journal left hot back.
  return Entero(b.db, "SELECT count(*) FROM sqlite_master") >= 0;
}

qint64 EspacioLibreEnDisco(const QString& carpeta) {
  struct statvfs v {};
  if (::statvfs(QFile::encodeName(carpeta).constData(), &v) != 0) return -1;
  return static_cast<qint64>(v.f_bavail) * static_cast<qint64>(v.f_frsize);
}

bool RequiereActualizacion(const QString& ruta, int* version) {
  int v = 0;
  if (Mirar(ruta, v) != Vistazo::Leida) return false;
  if (version) *version = v;
  return v < VersionDelPrograma();
}

void EstablecerActualizacionVisible(ActualizacionVisible actualizacion) { Visible() = std::move(actualizacion); }

ResultadoActualizacion ActualizarAlAbrir(const QString& ruta, QString* mensaje) {
  return Visible() ? Visible()(ruta, mensaje) : ActualizarBase(ruta, mensaje);
}

int VersionDelPrograma() {
  int v = 1;
  for (const auto& p : PasosDeActualizacion()) v = std::max(v, p.numero);
  return v;
}

ResultadoActualizacion ActualizarBase(const QString& ruta, QString* mensaje, QString* respaldo,
                                      const AvanceDeActualizacion& avance, const EspacioLibre& espacio) {
  Decir(mensaje, {});
  Decir(respaldo, {});
  const int programa = VersionDelPrograma();
  // A first look that writes nothing: a newer database stays exactly as it is.
  int version = 0;
  switch (Mirar(ruta, version)) {
  case Vistazo::NoEsBase: return ResultadoActualizacion::NoEsBase;
  case Vistazo::OtroLaActualiza: Decir(mensaje, TextoOtroActualiza(ruta)); return ResultadoActualizacion::Fallida;
  case Vistazo::DiarioSinDeshacer: Decir(mensaje, TextoDiarioSinDeshacer(ruta)); return ResultadoActualizacion::Fallida;
  case Vistazo::Ocupada: Decir(mensaje, TextoBaseOcupada(ruta)); return ResultadoActualizacion::Fallida;
  case Vistazo::Leida: break;
  }
  if (version > programa) {
    Decir(mensaje, QStringLiteral("La base de datos %1 es de una versión más reciente del programa (versión %2; "
                                  "este programa llega a la versión %3). Actualice el programa para trabajar con "
                                  "ella; la base de datos no se modificó.")
                       .arg(ruta)
                       .arg(version)
                       .arg(programa));
    return ResultadoActualizacion::MasNueva;
  }
  if (version == programa) return ResultadoActualizacion::AlDia;

  // One upgrade of a file at a time, whichever program starts it; a lock left by a program of this
  // computer that died is taken over (its process is gone), however long an upgrade takes. A lock
  // matters only here: a database at this program's version opened above whatever lies beside it.
  QLockFile enCurso(ArchivoDeBloqueo(ruta));
  enCurso.setStaleLockTime(0);
  if (!enCurso.tryLock(0)) {
    Decir(mensaje, TextoSinBloqueo(ruta, enCurso, programa));
    return ResultadoActualizacion::Fallida;
  }

  // Declared before the connection, so that it is closed after it (see Descriptor).
  Descriptor original;
  Base b;
  // Its reads counted for the final check's bar.
  if (!b.Abrir(ruta, SQLITE_OPEN_READWRITE, SistemaContado())) {
    Decir(mensaje, QStringLiteral("No se pudo abrir la base de datos %1 para actualizarla: %2").arg(ruta, b.Error()));
    return ResultadoActualizacion::Fallida;
  }
  // SQLite opens a file it may not write read-only, and says so only at the first write: that is
  // found here, before anything is copied.
  if (sqlite3_db_readonly(b.db, "main") == 1) {
    Decir(mensaje, QStringLiteral("No se puede actualizar la base de datos %1 a la versión %2 de este programa: su "
                                  "usuario no tiene permiso para escribir en el archivo. Pida permiso de escritura "
                                  "sobre él y vuelva a abrirla; la base de datos no se modificó.")
                       .arg(ruta)
                       .arg(programa));
    return ResultadoActualizacion::Fallida;
  }
  // The write lock is held from here to the end: nobody changes the file while it is copied
  // and upgraded, and another program that upgraded it first is seen below.
  if (sqlite3_exec(b.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Decir(mensaje, QStringLiteral("No se pudo actualizar la base de datos %1: %2. La base de datos no se modificó.")
                       .arg(ruta, b.Error()));
    return ResultadoActualizacion::Fallida;
  }
  version = Version(b.db);
  if (version >= programa) {
    sqlite3_exec(b.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return version == programa ? ResultadoActualizacion::AlDia : ActualizarBase(ruta, mensaje, respaldo, avance, espacio);
  }
  const auto rechazar = [&](const QString& texto) {
    sqlite3_exec(b.db, "ROLLBACK", nullptr, nullptr, nullptr);
    Decir(mensaje, texto);
    return ResultadoActualizacion::Fallida;
  };

  const QString copia = NombreDeRespaldo(ruta, version);
  original.fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (original.fd < 0 || ::fstat(original.fd, &st) != 0)
    return rechazar(QStringLiteral("No se pudo hacer el respaldo %1 antes de actualizar la base de datos: no se pudo "
                                   "leer %2 (%3). La base de datos no se modificó.")
                        .arg(copia, ruta, QString::fromLocal8Bit(std::strerror(errno))));
  const qint64 tamano = st.st_size;
  // Room for the copy, and a tenth more for the upgrade's own journal and new indexes.
  const QString carpeta = QFileInfo(copia).absolutePath();
  const qint64 necesario = tamano + tamano / 10;
  if (const qint64 libre = espacio ? espacio(carpeta) : -1; libre >= 0 && libre < necesario)
    return rechazar(QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos %1: antes se "
                                   "hace un respaldo de ella, y hacen falta %2 MB libres en %3, donde hay %4 MB. Libere "
                                   "espacio en el disco y vuelva a abrirla; la base de datos no se modificó.")
                        .arg(ruta, Megas(necesario), carpeta, Megas(libre)));
  QString error;
  bool sinEspacio = false;
  // The copy is written under a name of its own and takes the backup's name only once whole, so a
  // copy cut short (the program killed, the machine off) is never taken for a backup. One left by
  // an upgrade that died is removed here: the lock says no program writes it now.
  const QString parcial = CopiaIncompleta(ruta);
  QFile::remove(parcial);
  if (!CopiarEnTramos(original.fd, tamano, parcial, avance,
                      QStringLiteral("Haciendo el respaldo de la base de datos en %1").arg(copia), error, sinEspacio)) {
    if (sinEspacio)
      return rechazar(QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos %1: el "
                                     "disco se llenó mientras se hacía su respaldo, y hacen falta %2 MB libres en %3. "
                                     "Libere espacio en el disco y vuelva a abrirla; la base de datos no se modificó.")
                          .arg(ruta, Megas(necesario), carpeta));
    return rechazar(QStringLiteral("No se pudo hacer el respaldo %1 antes de actualizar la base de datos: %2. La base "
                                   "de datos no se modificó.")
                        .arg(copia, error));
  }
  if (::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(copia).constData()) != 0) {
    const QString causa = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(parcial);
    return rechazar(QStringLiteral("No se pudo hacer el respaldo %1 antes de actualizar la base de datos: %2. La base "
                                   "de datos no se modificó.")
                        .arg(copia, causa));
  }
  Decir(respaldo, copia);

  QString falla, momento;
  bool lleno = false;
  const auto fallo = [&](const QString& texto, const QString& cuando) {
    falla = texto;
    momento = cuando;
    lleno = SinEspacio(b.db);
  };
  std::vector<const PasoDeActualizacion*> pendientes;
  for (const auto& paso : PasosDeActualizacion())
    if (paso.numero > version) pendientes.push_back(&paso);
  // The steps in thousandths of a step, so that the bar moves within a long one too.
  const qint64 milesimas = static_cast<qint64>(pendientes.size()) * 1000;
  for (size_t i = 0; i < pendientes.size(); ++i) {
    const PasoDeActualizacion& paso = *pendientes[i];
    const QString etapa = QStringLiteral("Actualizando la estructura de la base de datos: paso %1 de %2 (versión %3)")
                              .arg(i + 1)
                              .arg(pendientes.size())
                              .arg(paso.numero);
    if (avance) avance(etapa, static_cast<qint64>(i) * 1000, milesimas);
    const auto dentro = [&](int milesima) {
      if (avance && milesima > 0 && milesima < 1000) avance(etapa, static_cast<qint64>(i) * 1000 + milesima, milesimas);
    };
    QString error;
    if (EjecutarPaso(b.db, paso.sql, dentro, error) != SQLITE_OK) {
      const QString numero = QStringLiteral("%1").arg(paso.numero, 4, 10, QChar(u'0'));
      fallo(QStringLiteral("el paso %1 falló: %2").arg(numero, error), QStringLiteral("en el paso %1").arg(numero));
      break;
    }
  }
  if (falla.isEmpty()) {
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(programa);
    const QString etapa = QStringLiteral("Revisando la base de datos actualizada");
    if (avance) avance(etapa, 0, 1000);
    const QString revisando = QStringLiteral("al revisar la base de datos actualizada");
    // In pages read: ANALYZE reads a bounded sample of each index and each table without rowids (400
    // rows, a few pages each), and counts the rows of each table that has no full index (small
    // ones); a table with a full index, a virtual table and SQLite's own are not read. quick_check
    // walks every page in use, then reads each table's rows again (at most those pages once more,
    // fewer when they are still in the cache). The bar never reaches the end before the check does.
    const qint64 tamanoPagina = std::max<qint64>(1, Entero(b.db, "PRAGMA page_size"));
    const qint64 enUso = std::max<qint64>(1, Entero(b.db, "PRAGMA page_count") - std::max<qint64>(0, Entero(b.db, "PRAGMA freelist_count")));
    const qint64 muestras =
        std::max<qint64>(0, Entero(b.db, "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'index') + "
                                         "(SELECT count(*) FROM pragma_table_list AS t WHERE t.schema = 'main' AND "
                                         "t.type IN ('table', 'shadow') AND t.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND "
                                         "(t.wr OR NOT EXISTS (SELECT 1 FROM sqlite_master AS i WHERE i.type = 'index' AND "
                                         "i.tbl_name = t.name AND (i.sql IS NULL OR i.sql NOT LIKE '% WHERE %'))))")) *
        8;
    const qint64 estimadas = muestras + 2 * enUso;
    // The pages the steps left in the connection's cache (the weighing's samples among them) are
    // read again, as the estimate has them.
    sqlite3_db_release_memory(b.db);
    int avisada = 0;
    LecturasDePaginas leidas;
    leidas.alLeer = [&] {
      const qint64 paginas = leidas.bytes / tamanoPagina;
      const int milesima = static_cast<int>(std::min<qint64>(paginas * 1000 / estimadas, 999));
      if (milesima > avisada) {
        avisada = milesima;
        if (avance) avance(etapa, milesima, 1000);
      }
    };
    lecturas = &leidas;
    // New and rebuilt indexes get their statistics at once, on a bounded sample (quick at any size).
    if (sqlite3_exec(b.db, "PRAGMA analysis_limit = 400; ANALYZE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        EstadisticasDeIndicesVacios(b.db) != SQLITE_OK ||
        sqlite3_exec(b.db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      fallo(b.Error(), revisando);
    else if (Entero(b.db, "PRAGMA user_version") != programa || !EsBaseDeEmisor(b.db))
      fallo(QStringLiteral("la versión no quedó registrada"), revisando);
    else if (const QString revision = Texto(b.db, "PRAGMA quick_check"); revision != QStringLiteral("ok"))
      fallo(QStringLiteral("la revisión de la base de datos dio: ") + revision, revisando);
    lecturas = nullptr;
    if (falla.isEmpty() && avance && avisada < 1000) avance(etapa, 1000, 1000);
  }
  if (falla.isEmpty()) {
    if (avance) avance(QStringLiteral("Guardando los cambios"), 0, 0);
    if (sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      fallo(b.Error(), QStringLiteral("al guardar los cambios"));
  }
  if (!falla.isEmpty()) {
    if (!sqlite3_get_autocommit(b.db)) sqlite3_exec(b.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(b.db);
    b.db = nullptr;
    // A write that failed (a full disk) may leave SQLite unable to roll back on that connection:
    // the file keeps the half-written pages and the journal that undoes them. The next connection
    // to read it rolls it back, so one does before the file is compared with the backup.
    {
      Base revision;
      if (Abrir(revision, ruta, SQLITE_OPEN_READWRITE)) Entero(revision.db, "SELECT count(*) FROM sqlite_master");
    }
    const bool sinCambios = MismoContenido(ruta, copia);
    QString texto;
    if (lleno)
      texto = QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos %1 de la versión "
                             "%2 a la %3: el disco se llenó %4. Libere al menos %5 MB más en %6 y vuelva a abrirla")
                  .arg(ruta)
                  .arg(version)
                  .arg(programa)
                  .arg(momento, Megas(tamano), carpeta);
    else
      texto = QStringLiteral("No se pudo actualizar la base de datos %1 de la versión %2 a la %3: %4")
                  .arg(ruta)
                  .arg(version)
                  .arg(programa)
                  .arg(falla);
    if (sinCambios) {
      // A copy of a file left as it was holds nothing more: it goes, with the room it took.
      QFile::remove(copia);
      Decir(respaldo, {});
      texto += QStringLiteral("; la base de datos no se modificó.");
    } else {
      texto += QStringLiteral(".\nLa base de datos pudo quedar cambiada: antes de volver a abrirla, restaure el "
                              "respaldo %1 (cópielo sobre %2).")
                   .arg(copia, ruta);
    }
    Decir(mensaje, texto);
    return ResultadoActualizacion::Fallida;
  }
  Decir(mensaje, QStringLiteral("La base de datos %1 se actualizó de la versión %2 a la %3. La copia anterior quedó en %4.")
                     .arg(ruta)
                     .arg(version)
                     .arg(programa)
                     .arg(copia));
  return ResultadoActualizacion::Actualizada;
}
