#include "core/VersionDeBase.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray Bytes(const QString& ruta, bool* ok = nullptr) {
  QFile f(ruta);
  const bool abierto = f.open(QIODevice::ReadOnly);
  const QByteArray b = abierto ? f.readAll() : QByteArray();
  if (ok) *ok = abierto && f.error() == QFileDevice::NoError;
  return b;
}

// Writes `bytes` to a new file `ruta` with mode 0600 (an issuer database holds private data).
bool EscribirNuevo(const QString& ruta, const QByteArray& bytes, QString& error) {
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  qsizetype hecho = 0;
  while (hecho < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + hecho, static_cast<size_t>(bytes.size() - hecho));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = QString::fromLocal8Bit(std::strerror(errno));
      ::close(fd);
      ::unlink(QFile::encodeName(ruta).constData());
      return false;
    }
    hecho += n;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = QString::fromLocal8Bit(std::strerror(errno));
  ::close(fd);
  if (!ok) ::unlink(QFile::encodeName(ruta).constData());
  return ok;
}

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

}  // namespace

int VersionDelPrograma() {
  int v = 1;
  for (const auto& p : PasosDeActualizacion()) v = std::max(v, p.numero);
  return v;
}

ResultadoActualizacion ActualizarBase(const QString& ruta, QString* mensaje, QString* respaldo) {
  Decir(mensaje, {});
  Decir(respaldo, {});
  const int programa = VersionDelPrograma();
  {
    // A first look that writes nothing: a newer database stays exactly as it is.
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
      return ResultadoActualizacion::NoEsBase;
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
    return version == programa ? ResultadoActualizacion::AlDia : ActualizarBase(ruta, mensaje, respaldo);
  }

  bool leido = false;
  const QByteArray original = Bytes(ruta, &leido);
  const QString copia = NombreDeRespaldo(ruta, version);
  QString error;
  if (!leido || !EscribirNuevo(copia, original, error)) {
    sqlite3_exec(b.db, "ROLLBACK", nullptr, nullptr, nullptr);
    Decir(mensaje, QStringLiteral("No se pudo hacer el respaldo %1 antes de actualizar la base de datos: %2. La base "
                                  "de datos no se modificó.")
                       .arg(copia, leido ? error : QStringLiteral("no se pudo leer %1").arg(ruta)));
    return ResultadoActualizacion::Fallida;
  }
  Decir(respaldo, copia);

  QString falla;
  for (const auto& paso : PasosDeActualizacion()) {
    if (paso.numero <= version) continue;
    char* e = nullptr;
    if (sqlite3_exec(b.db, paso.sql, nullptr, nullptr, &e) != SQLITE_OK) {
      falla = QStringLiteral("el paso %1 falló: %2").arg(paso.numero, 4, 10, QChar(u'0')).arg(QString::fromUtf8(e ? e : ""));
      sqlite3_free(e);
      break;
    }
  }
  if (falla.isEmpty()) {
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(programa);
    if (sqlite3_exec(b.db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      falla = b.Error();
    else if (Entero(b.db, "PRAGMA user_version") != programa || !EsBaseDeEmisor(b.db))
      falla = QStringLiteral("la versión no quedó registrada");
    else if (const QString revision = Texto(b.db, "PRAGMA quick_check"); revision != QStringLiteral("ok"))
      falla = QStringLiteral("la revisión de la base de datos dio: ") + revision;
  }
  if (falla.isEmpty() && sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) falla = b.Error();
  if (!falla.isEmpty()) {
    if (!sqlite3_get_autocommit(b.db)) sqlite3_exec(b.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(b.db);
    b.db = nullptr;
    QString estado = QStringLiteral("La base de datos quedó sin cambios");
    if (Bytes(ruta) != original) estado = QStringLiteral("La base de datos pudo quedar cambiada: use el respaldo");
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
