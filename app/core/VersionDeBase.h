#pragma once
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

// The schema version of an issuer database (SQLite's PRAGMA user_version) and its upgrade.
//
// Version 1 is the schema before the first upgrade step (a database whose user_version is 0 holds
// it). Every step is one file db/actualizaciones/NNNN.sql built into the program; NNNN is the
// version it leads to, and numbers may have gaps. This program's version is the highest step's
// number, which the template database is built with.

struct PasoDeActualizacion {
  int numero;
  const char* sql;  // plain statements, no transaction control
};

// Every step built into the program, by rising number.
const std::vector<PasoDeActualizacion>& PasosDeActualizacion();

// The schema version this program reads and writes.
int VersionDelPrograma();

// What the statement `sql` (its first `bytes`) of a step will cost in instructions of SQLite's
// program for it, by the rows it walks: the weight of its share of the upgrade's bar (0 when it
// walks no table).
qint64 InstruccionesEstimadas(sqlite3* db, const char* sql, int bytes);

// After an ANALYZE: an index it left without statistics (an index with no rows, such as one over
// the odd rows of a sound file) is given those of a single row. SQLite gathers a table's statistics
// again at every close (PRAGMA optimize) while one of its indexes has none, which would walk a
// sample of every index of the sales each time. SQLITE_OK or the statement's code. (Run by
// the database handler as it closes a connection, and at the end of an upgrade.)
int EstadisticasDeIndicesVacios(sqlite3* db);

enum class ResultadoActualizacion {
  AlDia,        // at this program's version: nothing done
  Actualizada,  // upgraded; a backup of the old file lies beside it
  MasNueva,     // made by a newer program: refused, not touched
  Fallida,      // refused or failed: the message says whether the file is as it was (or which backup to restore)
  NoEsBase,     // not an issuer database (or unreadable): left to the caller's checks
};

// What an upgrade under way tells its user: the sentence of the stage it is in and how far that
// stage is (`hecho` of `total`; `total` 0 when it cannot be measured). Called on the upgrading
// thread.
using AvanceDeActualizacion = std::function<void(const QString& etapa, qint64 hecho, qint64 total)>;
// Bytes that a new file may still take in folder `carpeta`; -1 when it cannot be known.
using EspacioLibre = std::function<qint64(const QString& carpeta)>;

// The space that the file system of `carpeta` leaves to this user (statvfs); -1 when unknown.
qint64 EspacioLibreEnDisco(const QString& carpeta);

// How a connection that looks at a database before the program works on it (the first look, the
// upgrade, the schema and damage checks) waits for another program that holds the file: 15 s on
// the program's clock (Ahora), ended at once when another program takes the upgrade's lock file of
// `ruta` (empty: not looked at). Keep the object for the connection's life.
class EsperaPorOtroPrograma {
public:
  explicit EsperaPorOtroPrograma(QString ruta = {}) : ruta_(std::move(ruta)) {}
  void Instalar(sqlite3* db);

  struct Cuenta {
    qint64 transcurrido = 0;  // milliseconds waited
    QDateTime ultima;         // the clock's last reading
    bool agotada = false;
  };
  // One more try of a wait counted in `c`; false once it is spent.
  static bool Contar(Cuenta& c, int veces);

private:
  static int Esperar(void* espera, int veces);
  QString ruta_;
  Cuenta propia_;
};

// While one lives, every EsperaPorOtroPrograma shares one wait: the looks of one opening wait 15 s
// in all, counted from the first that met the lock, and once that is spent a look met by the lock
// gives up at once; the opening then tells the held file in one box, 15 s after its first attempt.
// Without one, each statement waits its own 15 s. Nested ones join the outermost.
class EsperaDeApertura {
public:
  EsperaDeApertura();
  ~EsperaDeApertura();
  EsperaDeApertura(const EsperaDeApertura&) = delete;
  EsperaDeApertura& operator=(const EsperaDeApertura&) = delete;
  // Whether one lives, and whether its wait is spent.
  static bool EnCurso();
  static bool Agotada();
  // The data layer's share: a statement met by the lock at its `veces`-th try, while one lives,
  // counts its wait here; false once the shared wait is spent. Sleeps nothing.
  static bool SeguirEsperando(int veces);
  // The same for a connection's own wait: -1 while none lives (the caller counts its own), else
  // whether the shared wait goes on.
  static int ContarSiEnCurso(int veces);
};

// What the user reads when another program holds the file while it is opened.
QString TextoBaseOcupada(const QString& ruta);

// Rolls back what a writer that died in a transaction left (its journal `<ruta>-journal`), as any
// connection that may write does on its first read: the file is then as its last commit left it.
// False when it could not (the file or its folder cannot be written); true when there was nothing.
bool DeshacerDiarioPendiente(const QString& ruta);

// Whether `ruta` is an issuer database older than this program (it would be upgraded when
// opened); its version in `version`. Reads only (a journal left by a writer that died is rolled
// back first); false at once when another program that upgrades it holds the file.
bool RequiereActualizacion(const QString& ruta, int* version = nullptr);

// Brings the database at `ruta` to this program's version: a lower one is first copied beside it
// (mode 0600, in pieces, so memory stays flat whatever the file's size; under a name of its own
// until it is whole, so a copy cut short is never taken for the backup), then every step above its
// version runs, in order, in one transaction, with the version set to the program's and checked
// before the commit. Refused, with nothing changed, when the disk (`espacio`) has no room for the
// copy, when the file or its folder cannot be written (found before anything is copied), or when
// another program is upgrading the same file (a lock file `<ruta>.actualizando` is held
// throughout; one whose owner is on another computer is told as such). A database at this
// program's version is never refused for a lock. A journal left by a writer that died is rolled
// back first, as SQLite means it to be. When the copy or a
// step fails, SQLite rolls its transaction back and the file is then compared with the backup:
// the same, the backup is removed and the user is told that nothing changed; otherwise the backup
// stays and the message tells to restore it. A write that ran out of room is told as such, with
// the room to free. `mensaje` receives the sentence for the user (empty for AlDia and NoEsBase);
// `respaldo` the backup's path when one was made and kept; `avance` each stage as it goes.
ResultadoActualizacion ActualizarBase(const QString& ruta, QString* mensaje = nullptr, QString* respaldo = nullptr,
                                      const AvanceDeActualizacion& avance = {},
                                      const EspacioLibre& espacio = EspacioLibreEnDisco);

// The upgrade as the program runs it when it opens a database: through the window registered
// with EstablecerActualizacionVisible (which shows the user what is happening while it works),
// or ActualizarBase itself when none is.
using ActualizacionVisible = std::function<ResultadoActualizacion(const QString& ruta, QString* mensaje)>;
void EstablecerActualizacionVisible(ActualizacionVisible actualizacion);
ResultadoActualizacion ActualizarAlAbrir(const QString& ruta, QString* mensaje);
