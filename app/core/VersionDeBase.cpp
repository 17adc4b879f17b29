#include "core/VersionDeBase.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

struct Base {
  sqlite3* db = nullptr;
  ~Base() { sqlite3_close_v2(db); }
  QString Error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin conexión"); }
};

bool Abrir(Base& b, const QString& ruta, int modo) {
  if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &b.db, modo, nullptr) != SQLITE_OK) return false;
  // Another user's program may be writing: wait for it rather than fail at once.
  sqlite3_busy_timeout(b.db, 10000);
  return true;
}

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

constexpr qint64 kTramo = 1 << 20;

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
                    const QString& etapa, QString& error) {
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
        error = QString::fromLocal8Bit(std::strerror(w < 0 ? errno : ENOSPC));
        ok = false;
      } else {
        escrito += w;
      }
    }
    copiado += leido;
    // A thousandth at a time is enough for a progress bar.
    const int milesima = tamano > 0 ? static_cast<int>(copiado * 1000 / tamano) : 1000;
    if (ok && avance && milesima != avisado) {
      avisado = milesima;
      avance(etapa, copiado, tamano);
    }
  }
  if (ok && ::fsync(fd) != 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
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

qint64 EspacioLibreEnDisco(const QString& carpeta) {
  struct statvfs v {};
  if (::statvfs(QFile::encodeName(carpeta).constData(), &v) != 0) return -1;
  return static_cast<qint64>(v.f_bavail) * static_cast<qint64>(v.f_frsize);
}

bool RequiereActualizacion(const QString& ruta, int* version) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16)) return false;
  f.close();
  Base b;
  if (!Abrir(b, ruta, SQLITE_OPEN_READONLY) || !EsBaseDeEmisor(b.db)) return false;
  const int v = Version(b.db);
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
  {
    // A first look that writes nothing: a newer database stays exactly as it is.
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
      return ResultadoActualizacion::NoEsBase;
    f.close();
    Base b;
    if (!Abrir(b, ruta, SQLITE_OPEN_READONLY) || !EsBaseDeEmisor(b.db)) return ResultadoActualizacion::NoEsBase;
    const int version = Version(b.db);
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
  }

  // One upgrade of a file at a time, whichever program starts it; a lock left by a program that
  // died is taken over (its process is gone), however long an upgrade takes.
  QLockFile enCurso(ruta + QStringLiteral(".actualizando"));
  enCurso.setStaleLockTime(0);
  if (!enCurso.tryLock(0)) {
    Decir(mensaje, QStringLiteral("La base de datos %1 ya se está actualizando en otro programa. Espere a que termine y "
                                  "vuelva a abrirla; la base de datos no se modificó.")
                       .arg(ruta));
    return ResultadoActualizacion::Fallida;
  }

  // Declared before the connection, so that it is closed after it (see Descriptor).
  Descriptor original;
  Base b;
  if (!Abrir(b, ruta, SQLITE_OPEN_READWRITE)) {
    Decir(mensaje, QStringLiteral("No se pudo abrir la base de datos %1 para actualizarla: %2").arg(ruta, b.Error()));
    return ResultadoActualizacion::Fallida;
  }
  // The write lock is held from here to the end: nobody changes the file while it is copied
  // and upgraded, and another program that upgraded it first is seen below.
  if (sqlite3_exec(b.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Decir(mensaje, QStringLiteral("No se pudo actualizar la base de datos %1: %2. La base de datos no se modificó.")
                       .arg(ruta, b.Error()));
    return ResultadoActualizacion::Fallida;
  }
  const int version = Version(b.db);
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
  if (!CopiarEnTramos(original.fd, tamano, copia, avance,
                      QStringLiteral("Haciendo el respaldo de la base de datos en %1").arg(copia), error))
    return rechazar(QStringLiteral("No se pudo hacer el respaldo %1 antes de actualizar la base de datos: %2. La base "
                                   "de datos no se modificó.")
                        .arg(copia, error));
  Decir(respaldo, copia);

  QString falla;
  std::vector<const PasoDeActualizacion*> pendientes;
  for (const auto& paso : PasosDeActualizacion())
    if (paso.numero > version) pendientes.push_back(&paso);
  for (size_t i = 0; i < pendientes.size(); ++i) {
    const PasoDeActualizacion& paso = *pendientes[i];
    if (avance)
      avance(QStringLiteral("Actualizando la estructura de la base de datos: paso %1 de %2 (versión %3)")
                 .arg(i + 1)
                 .arg(pendientes.size())
                 .arg(paso.numero),
             static_cast<qint64>(i), static_cast<qint64>(pendientes.size()));
    char* e = nullptr;
    if (sqlite3_exec(b.db, paso.sql, nullptr, nullptr, &e) != SQLITE_OK) {
      falla = QStringLiteral("el paso %1 falló: %2").arg(paso.numero, 4, 10, QChar(u'0')).arg(QString::fromUtf8(e ? e : ""));
      sqlite3_free(e);
      break;
    }
  }
  if (falla.isEmpty()) {
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(programa);
    if (avance) avance(QStringLiteral("Revisando la base de datos actualizada"), 0, 0);
    // New and rebuilt indexes get their statistics at once, on a bounded sample (quick at any size).
    if (sqlite3_exec(b.db, "PRAGMA analysis_limit = 400; ANALYZE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(b.db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      falla = b.Error();
    else if (Entero(b.db, "PRAGMA user_version") != programa || !EsBaseDeEmisor(b.db))
      falla = QStringLiteral("la versión no quedó registrada");
    else if (const QString revision = Texto(b.db, "PRAGMA quick_check"); revision != QStringLiteral("ok"))
      falla = QStringLiteral("la revisión de la base de datos dio: ") + revision;
  }
  if (falla.isEmpty()) {
    if (avance) avance(QStringLiteral("Guardando los cambios"), 0, 0);
    if (sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) falla = b.Error();
  }
  if (!falla.isEmpty()) {
    if (!sqlite3_get_autocommit(b.db)) sqlite3_exec(b.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(b.db);
    b.db = nullptr;
    QString estado = QStringLiteral("La base de datos quedó sin cambios");
    if (!MismoContenido(ruta, copia)) estado = QStringLiteral("La base de datos pudo quedar cambiada: use el respaldo");
    Decir(mensaje, QStringLiteral("No se pudo actualizar la base de datos %1 de la versión %2 a la %3: %4.\n%5; hay un "
                                  "respaldo en %6.")
                       .arg(ruta)
                       .arg(version)
                       .arg(programa)
                       .arg(falla, estado, copia));
    return ResultadoActualizacion::Fallida;
  }
  Decir(mensaje, QStringLiteral("La base de datos %1 se actualizó de la versión %2 a la %3. La copia anterior quedó en %4.")
                     .arg(ruta)
                     .arg(version)
                     .arg(programa)
                     .arg(copia));
  return ResultadoActualizacion::Actualizada;
}
