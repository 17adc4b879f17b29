#pragma once
#include "core/Mensajes.h"
#include "core/Recordset.h"
#include "core/Valor.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The data-access object over one issuer database (an SQLite file).
//
// Callers open the connection around each operation (AbrirConexion ... CerrarConexion).
// While a transaction is open, opening and closing do nothing, so routines called inside it
// share its connection. Every failure is shown to the user here, the common faults of the file
// (another user writing, read-only, disk full, file gone) as one sentence that says what to do,
// others as an "Error Nº ..." box; the technical text goes to the log. One fault gives one box:
// what fails because of it (a statement without the connection that could not open, the rest of
// a doomed transaction) is only logged, and a screen is told each fault once (AvisosDePantalla).
// A write of a stored row that reaches no row fails (EjecutarEnFila). A box met while the
// connection is open is shown once it is closed (CerrarConexion): a box's event loop runs other
// work (a grid's page reads), which opens and closes the connection for itself and must find no
// statement or connection of a caller in use. The operations tell the caller through their result
// and never throw. A statement that fails inside a transaction dooms it: FinalizarTransaccion(true)
// then rolls back. Another program's lock is waited for 15 s on the program's clock.
//
// Every value goes into a statement as a bound parameter ("?" or ":nombre"), never as text.
//
// Each connection has two functions of the search window's rule for finding a typed text:
// contiene_texto(valor, texto) and empieza_texto(valor, texto) are 1 when the value's text (as
// Valor gives it) holds the text anywhere / at its beginning, letter case ignored, else 0.
//
// Outside a transaction every AbrirConexion starts a fresh connection and every CerrarConexion
// ends it: close your own pair before calling a routine that opens and closes for itself, or
// run both inside a transaction (Transaccion), where the nested pairs do nothing.
class ManejadorBD {
public:
  // The database path is fixed here for the object's life.
  explicit ManejadorBD(const QString& rutaBD);
  ~ManejadorBD();
  ManejadorBD(const ManejadorBD&) = delete;
  ManejadorBD& operator=(const ManejadorBD&) = delete;

  // Runs one statement; false (after the error box) when it failed.
  bool EjecutarSQL(const QString& sentencia, const Parametros& parametros = {});
  // Runs a write (UPDATE, DELETE) of the stored row the statement names. A write that reaches no
  // row failed too: another user deleted the row, or changed what the statement asks of it. False
  // after the box either way; `sinFila` says whether it was that.
  bool EjecutarEnFila(const QString& sentencia, const Parametros& parametros = {}, bool* sinFila = nullptr);
  // Whether the statement runs; its effect is always undone. Shows nothing.
  bool validarSentencia(const QString& sentencia, const Parametros& parametros = {});
  // The rows of a query; not open (after the error box) when it failed.
  Recordset RetornarDatos(const QString& sentencia, const Parametros& parametros = {});
  // The names of a query's columns, without running it; nothing (after the error box) when it
  // does not prepare.
  std::optional<QStringList> NombresDeColumnas(const QString& sentencia, const Parametros& parametros = {});

  // Blob columns of one row by its Id. `tabla` and `columna` are names from the code.
  // LeerBlob gives nothing when the row does not exist or the read failed; an empty blob is "".
  std::optional<QByteArray> LeerBlob(const QString& tabla, const QString& columna, qint64 id);
  bool GrabarBlob(const QString& tabla, const QString& columna, qint64 id, const QByteArray& datos);

  // The file column of one row (a document's stored XML or QR picture), to read whole or to
  // replace, on the open connection.
  struct ArchivoDeFila {
    ManejadorBD& bd;
    QString tabla, columna;
    qint64 id;
    std::optional<QByteArray> Leer() const { return bd.LeerBlob(tabla, columna, id); }
    bool Grabar(const QByteArray& datos) const { return bd.GrabarBlob(tabla, columna, id, datos); }
  };
  ArchivoDeFila RetornarDatosParaArchivos(const QString& tabla, const QString& columna, qint64 id) {
    return {*this, tabla, columna, id};
  }

  // Opens a new connection (busy pointer on). A missing or unreadable database file shows a
  // message naming it and the database list file, and ends the program.
  bool AbrirConexion();
  // Closes the connection outside a transaction; resets the pointer, shows the boxes of the faults
  // met while it was open and lets events run.
  void CerrarConexion();
  // Starts a transaction on the open connection; nested calls join the open one.
  bool IniciarTransaccion();
  // Commits (confirmar true, and no statement of the transaction failed) or rolls back.
  // True only when the transaction was committed.
  bool FinalizarTransaccion(bool confirmar);

  // MAX(columna) + 1 of the table (optionally where filtroColumna = filtroValor); 1 when empty.
  qint32 NuevoId(const QString& tabla, const QString& columna, const QString& filtroColumna = {},
                 qint16 filtroValor = 0);

  bool EnTransaccion() const { return enTransaccion_; }
  bool ConexionAbierta() const { return db_ != nullptr; }
  // The rows the last INSERT, UPDATE or DELETE of the open connection reached (0 without one).
  int FilasCambiadas() const;
  // Marks the open transaction as failed, so it can only be rolled back.
  void MarcarFallo() { if (enTransaccion_) falloEnTransaccion_ = true; }
  bool FalloEnTransaccion() const { return falloEnTransaccion_; }
  const QString& Ruta() const { return ruta_; }
  // How long a statement waits for another connection's write before it gives up (15 s), on the
  // program's clock (Ahora).
  void setEsperaMaxima(int milisegundos) { espera_.limite = milisegundos; }
  int EsperaMaxima() const { return espera_.limite; }

private:
  struct Sentencia;
  struct Preparada {
    sqlite3_stmt* st = nullptr;
    bool enUso = false;
    Sentencia* usuario = nullptr;  // the statement in use that holds it
  };
  static constexpr size_t kPreparadasMaximas = 64;
  bool Preparar(const QString& sentencia, const Parametros& parametros, Sentencia& s, bool mostrar);
  void Fallo(int numero, const QString& descripcion);
  // A box of this layer: at once when nothing is open, else kept for the connection's close.
  void Avisar(Mensajes::Icono icono, const QString& texto, const QString& titulo);
  void MostrarAvisos();
  void CerrarReal();
  // Documents written (table, Id), told to CambiosDeDocumentos once their change is committed.
  static void AlEscribir(void* yo, int operacion, const char* base, const char* tabla, long long id);
  static int AlConfirmar(void* yo);
  static void AlDeshacer(void* yo);
  void AvisarCambios();

  QString ruta_;
  sqlite3* db_ = nullptr;
  // Statements kept prepared while the connection is open, by their text.
  std::map<QByteArray, Preparada> preparadas_;
  bool enTransaccion_ = false;
  bool falloEnTransaccion_ = false;
  // The last open failed (and said so); a fault was shown in the open transaction.
  bool falloAlAbrir_ = false;
  bool avisadoEnTransaccion_ = false;
  // The wait for another connection's lock, in milliseconds on the program's clock.
  struct Espera {
    int limite = 15000;
    qint64 transcurrido = 0;
    QDateTime ultima;
  };
  static int EsperarBaseOcupada(void* espera, int intentos);
  Espera espera_;
  int sentenciasEnUso_ = 0;
  struct Aviso {
    Mensajes::Icono icono;
    QString texto, titulo;
  };
  std::vector<Aviso> avisos_;
  // (document table's number, Id); Id 0 stands for more rows than are told one by one.
  std::set<std::pair<int, long long>> cambiosSinConfirmar_, cambiosConfirmados_;
};

// One piece of the user's work that reads a good deal at once (a window opened, with its load and
// first activation), for its scope: another program's lock met by its first read is waited for
// and told in one box; each later read of the same piece gives up at once and is only logged. The
// file is held: every one of them would wait its 15 s and say the same again. Nested ones join the
// outermost.
class UnTrabajo {
public:
  UnTrabajo();
  ~UnTrabajo();
  UnTrabajo(const UnTrabajo&) = delete;
  UnTrabajo& operator=(const UnTrabajo&) = delete;
  // Whether a wait for a lock has run out in the piece of work under way (none: false).
  static bool EsperaVencida();
  // Notes that a wait ran out, when a piece of work is under way.
  static void VencerEspera();
  // Whether the piece of work under way has told the lock already; it counts as told from now.
  static bool OcupadaDicha();
};

// The faults one screen has told (a report screen, the search window), kept by the screen. While
// reads run for it (an Ambito on it), a fault it has told already is only logged: a damaged page
// that every page read and every scroll meets is told once a screen. Another program's lock, which
// passes, is told each time it is met.
class AvisosDePantalla {
public:
  AvisosDePantalla() = default;
  ~AvisosDePantalla();
  AvisosDePantalla(const AvisosDePantalla&) = delete;
  AvisosDePantalla& operator=(const AvisosDePantalla&) = delete;

  // The reads of a scope are the screen's (none: of no screen). Scopes nest; the innermost
  // decides. The data layer lets events run in a scope of no screen: what they run is another
  // piece of work, a save told in full whatever screen waits below it. The screen may go during
  // its own read.
  class Ambito {
  public:
    explicit Ambito(AvisosDePantalla* avisos);
    ~Ambito();
    Ambito(const Ambito&) = delete;
    Ambito& operator=(const Ambito&) = delete;
  };

  // Whether the fault told by `texto` is to be shown: false when the innermost screen of the
  // reads under way has told it already; else it counts as told now.
  static bool PorDecir(const QString& texto);

private:
  std::set<QString> dichos_;
};

// The sentence the user reads for a fault of the database file at `ruta` (SQLite result code,
// extended or primary); empty for faults that have none (then the technical text is shown).
QString TextoDeFalloBD(int codigo, const QString& ruta);

// A named query of a record class or module: the statement and its bound values. Windows take
// their queries from the records and build no SQL themselves.
struct Consulta {
  Consulta(QString s, Parametros p = {}) : sentencia(std::move(s)), parametros(std::move(p)) {}
  QString sentencia;
  Parametros parametros;
  // A simpler query giving the number of rows of this one (one row, one column), with its own
  // values, when the database answers it from an index without working out every row; empty:
  // the rows of `sentencia` are counted.
  QString conteo;
  Parametros parametrosConteo;
  // The same rows in the opposite order, on the same values, so that rows near the end are read
  // from there; empty: worked out from `sentencia` when its order allows (ConsultaPaginada).
  QString inversa;
  // The rows whose column `columna` (from 0) shows `texto`, by a road of this query's own (an
  // index) that a filter over every row has not: the same rows in the same order, put in
  // `filtrada`; false where it has none for that column or that text.
  std::function<bool(int columna, const QString& texto, Consulta& filtrada)> filtro;
};

// The one data-access object, created at start-up on RutaBD.
extern std::unique_ptr<ManejadorBD> GestorBD;

// Keeps the connection open for a scope: AbrirConexion now, CerrarConexion at the end.
class Conexion {
public:
  explicit Conexion(ManejadorBD& bd) : bd_(bd), abierta_(bd.AbrirConexion()) {}
  ~Conexion() { bd_.CerrarConexion(); }
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;
  bool Abierta() const { return abierta_; }

private:
  ManejadorBD& bd_;
  bool abierta_;
};

// A transaction for a scope. The outermost guard opens the connection and the transaction and
// commits only through Confirmar(); leaving the scope otherwise rolls back. A guard created while
// a transaction is open joins it: its Confirmar() only reports, and leaving its scope without
// Confirmar() dooms the whole transaction.
class Transaccion {
public:
  explicit Transaccion(ManejadorBD& bd);
  ~Transaccion();
  Transaccion(const Transaccion&) = delete;
  Transaccion& operator=(const Transaccion&) = delete;

  bool Activa() const { return activa_; }
  // Runs a statement in the transaction; false when it failed (the transaction is then doomed).
  bool Ejecutar(const QString& sentencia, const Parametros& parametros = {}) {
    return activa_ && bd_.EjecutarSQL(sentencia, parametros);
  }
  // The same for a write of a stored row: reaching no row fails too (ManejadorBD::EjecutarEnFila).
  bool EjecutarEnFila(const QString& sentencia, const Parametros& parametros = {}, bool* sinFila = nullptr) {
    return activa_ && bd_.EjecutarEnFila(sentencia, parametros, sinFila);
  }
  // True when the changes are (or, for a joined guard, can still be) committed.
  bool Confirmar();

private:
  // First member, so it ends last: plain boxes raised in the transaction are shown once it is
  // committed or rolled back, never while it holds the database.
  RetenerMensajes retener_;
  ManejadorBD& bd_;
  bool propia_ = false;
  bool activa_ = false;
  bool terminada_ = false;
};
