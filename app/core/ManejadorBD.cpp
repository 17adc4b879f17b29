#include "core/ManejadorBD.h"

#include "core/CambiosDeDocumentos.h"
#include "core/FallosDeLectura.h"

#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "core/VersionDeBase.h"
#include "platform/CarpetaPrivada.h"
#include "platform/Carpetas.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <malloc.h>
#include <sqlite3.h>

std::unique_ptr<ManejadorBD> GestorBD;

namespace {

const QString kOrigen = QStringLiteral("SQLite");

// SQLite gives each trigger program it runs a frame of its own, allocated and freed again for
// every row the trigger fires on. Until it has seen a large block, glibc hands the freed top of
// its heap back to the system past 128 KB, so a write that fires the sales' triggers row after
// row took and gave back the same memory each time: a page fault per page and a flush of the
// address cache on every processor the process ran on. The thresholds glibc reaches by itself
// after a large block keep that memory in the process.
[[maybe_unused]] const bool kMemoriaDelProceso = [] {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  return true;
}();

// The busy pointer is one level of Qt's override-cursor stack, pushed once and popped once.
bool punteroOcupado = false;

void PunteroOcupado() {
  if (punteroOcupado || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  punteroOcupado = true;
}

void PunteroNormal() {
  if (!punteroOcupado) return;
  QGuiApplication::restoreOverrideCursor();
  punteroOcupado = false;
}

} // namespace

// While another connection writes: retry every millisecond until the wait, measured on the
// program's clock, reaches its limit. Short waits keep one busy writer from starving another (a
// counter raised from two copies); a busy machine makes each of them longer, never the wait. A
// clock set back meanwhile adds nothing to it.
int ManejadorBD::EsperarBaseOcupada(void* dato, int intentos) {
  if (UnTrabajo::EsperaVencida()) return 0;
  // The start's one wait (EsperaDeApertura), wherever in the start the lock is met.
  if (EsperaDeApertura::EnCurso()) {
    if (!EsperaDeApertura::SeguirEsperando(intentos)) {
      UnTrabajo::VencerEspera();
      return 0;
    }
    sqlite3_sleep(1);
    return 1;
  }
  auto* e = static_cast<Espera*>(dato);
  const QDateTime ahora = Ahora();
  if (intentos == 0) e->transcurrido = 0;
  else e->transcurrido += qMax<qint64>(0, e->ultima.msecsTo(ahora));
  e->ultima = ahora;
  if (e->transcurrido >= e->limite) {
    UnTrabajo::VencerEspera();
    return 0;
  }
  sqlite3_sleep(1);
  return 1;
}

namespace {
struct EstadoDeTrabajo {
  int niveles = 0;
  bool vencida = false;
  bool dicha = false;
};
EstadoDeTrabajo& Trabajo() {
  static EstadoDeTrabajo t;
  return t;
}
} // namespace

UnTrabajo::UnTrabajo() {
  if (Trabajo().niveles++ == 0) Trabajo().vencida = Trabajo().dicha = false;
}

UnTrabajo::~UnTrabajo() { --Trabajo().niveles; }

bool UnTrabajo::EsperaVencida() { return Trabajo().niveles > 0 && Trabajo().vencida; }

void UnTrabajo::VencerEspera() {
  if (Trabajo().niveles > 0) Trabajo().vencida = true;
}

bool UnTrabajo::OcupadaDicha() {
  if (Trabajo().niveles == 0) return false;
  const bool antes = Trabajo().dicha;
  Trabajo().dicha = true;
  return antes;
}

namespace {

// The technical text of a fault, one line in the process log of the private temporary folder
// (the library writes its own lines there).
void AnotarEnBitacora(const QString& texto) {
  QString carpeta;
  try {
    carpeta = QFile::decodeName(QByteArray::fromStdString(selvar::CarpetaTemporalPrivada()));
  } catch (const std::exception&) {
    return;
  }
  QFile f(QDir(carpeta).filePath(QStringLiteral("bitacora de proceso.txt")));
  if (!f.open(QIODevice::Append)) return;
  static const char* const meses[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                        "jul", "ago", "sep", "oct", "nov", "dic"};
  const QDateTime t = QDateTime::currentDateTime();
  QString linea = QStringLiteral("%1/%2 %3  Quenta: %4")
                      .arg(t.date().day(), 2, 10, QChar(u'0'))
                      .arg(QLatin1String(meses[(t.date().month() + 11) % 12]), t.toString(QStringLiteral("HH:mm:ss")),
                           texto);
  linea.replace(QLatin1Char('\n'), QLatin1Char(' '));
  f.write(linea.toUtf8() + "\r\n");
}

bool EsNombre(const QString& n) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return re.match(n).hasMatch();
}

// A value as the windows show it: the text Valor gives for what the column holds.
QString TextoDeValor(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
  case SQLITE_INTEGER: return Valor(static_cast<qint64>(sqlite3_value_int64(v))).Texto();
  case SQLITE_FLOAT: return Valor(sqlite3_value_double(v)).Texto();
  case SQLITE_TEXT:
    return Valor(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))).Texto();
  case SQLITE_BLOB: {
    const void* p = sqlite3_value_blob(v);
    return Valor(QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(v))).Texto();
  }
  default: return {};
  }
}

// The text looked for, converted once per statement (it is the same bound value on every row).
const QString& Buscado(sqlite3_context* c, sqlite3_value* v) {
  if (auto* guardado = static_cast<QString*>(sqlite3_get_auxdata(c, 1))) return *guardado;
  auto* nuevo = new QString(TextoDeValor(v));
  sqlite3_set_auxdata(c, 1, nuevo, [](void* p) { delete static_cast<QString*>(p); });
  // SQLite may drop it at once (then it is deleted): the text is made again.
  if (auto* guardado = static_cast<QString*>(sqlite3_get_auxdata(c, 1))) return *guardado;
  static thread_local QString suelto;
  suelto = TextoDeValor(v);
  return suelto;
}

// contiene_texto(valor, texto) and empieza_texto(valor, texto): whether the value's shown text
// holds `texto` anywhere / at its beginning, letter case ignored as the search window ignores it.
void ContieneTexto(sqlite3_context* c, int, sqlite3_value** v) {
  const QString& buscado = Buscado(c, v[1]);
  sqlite3_result_int(c, TextoDeValor(v[0]).contains(buscado, Qt::CaseInsensitive) ? 1 : 0);
}
void EmpiezaTexto(sqlite3_context* c, int, sqlite3_value** v) {
  const QString& buscado = Buscado(c, v[1]);
  sqlite3_result_int(c, TextoDeValor(v[0]).startsWith(buscado, Qt::CaseInsensitive) ? 1 : 0);
}

} // namespace

// A prepared statement in use. One from the connection's cache is reset for its next use
// instead of finalized.
struct ManejadorBD::Sentencia {
  explicit Sentencia(ManejadorBD& bd) : bd(bd) {}
  Sentencia(const Sentencia&) = delete;
  Sentencia& operator=(const Sentencia&) = delete;
  ManejadorBD& bd;
  sqlite3_stmt* st = nullptr;
  ManejadorBD::Preparada* guardada = nullptr;
  bool contada = false;  // in sentenciasEnUso_
  ~Sentencia() {
    if (guardada) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      guardada->enUso = false;
      guardada->usuario = nullptr;
    } else {
      sqlite3_finalize(st);
    }
    if (contada) --bd.sentenciasEnUso_;
  }
};

ManejadorBD::ManejadorBD(const QString& rutaBD) : ruta_(rutaBD) {}

ManejadorBD::~ManejadorBD() {
  CambiosDeDocumentos::Instancia().Transaccion(this, false);
  // Boxes still waiting for a close are not shown at the end (their faults are in the log): the
  // dialog layer may be gone by then.
  CerrarReal();
}

void ManejadorBD::CerrarReal() {
  for (auto& [texto, p] : preparadas_) {
    // A statement a caller is still stepping stays that caller's: it is finalized when the caller
    // is done with it, and the connection (closed below) ends then.
    if (p.enUso && p.usuario) p.usuario->guardada = nullptr;
    else sqlite3_finalize(p.st);
  }
  preparadas_.clear();
  // Statistics gathered as the connection closes are this program's own write too.
  bool analizo = false;
  if (db_ && sqlite3_get_autocommit(db_)) {
    // An issuer database lives for years: as SQLite recommends, before a connection closes the
    // statistics of the tables its queries used are gathered when missing or outgrown, on a
    // bounded sample so that it stays quick at any size. Nobody is waited for (a busy file keeps
    // its statistics for next time) and no window hears of it.
    sqlite3_update_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    sqlite3_busy_handler(db_, nullptr, nullptr);
    sqlite3_commit_hook(
        db_, [](void* marca) { return *static_cast<bool*>(marca) = true, 0; }, &analizo);
    sqlite3_exec(db_, "PRAGMA analysis_limit = 400; PRAGMA optimize", nullptr, nullptr, nullptr);
    // Gathered now, they stay until the tables outgrow them, not gathered again at the next close.
    if (analizo) EstadisticasDeIndicesVacios(db_);
  }
  const bool escribio = db_ && (sqlite3_total_changes(db_) > 0 || analizo);
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  // What this program wrote is no change made by another one.
  if (escribio) CambiosDeDocumentos::Instancia().AnotarPropio();
}

// (Declared in VersionDeBase.h: the upgrade runs it too.)
int EstadisticasDeIndicesVacios(sqlite3* db) {
  // Only for tables with statistics of their own: one never analyzed stays so.
  static const char* const kSql =
      "INSERT INTO sqlite_stat1 (tbl, idx, stat) SELECT m.tbl_name, m.name, '1 1' FROM sqlite_master AS m "
      "WHERE m.type = 'index' AND m.sql IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sqlite_stat1 AS s WHERE s.idx = m.name) "
      "AND EXISTS (SELECT 1 FROM sqlite_stat1 AS s WHERE s.tbl = m.tbl_name)";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return sqlite3_errcode(db);
  }
  const bool hay = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (!hay) return SQLITE_OK;
  return sqlite3_exec(db, kSql, nullptr, nullptr, nullptr);
}

QString TextoDeFalloBD(int codigo, const QString& ruta) {
  const QString archivo = QDir::toNativeSeparators(ruta);
  switch (codigo & 0xff) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return QStringLiteral("Otro usuario está grabando en la base de datos %1 en este momento. Espere unos segundos "
                          "e intente de nuevo.")
        .arg(archivo);
  case SQLITE_READONLY:
    if (codigo == SQLITE_READONLY_DBMOVED)
      return QStringLiteral("La base de datos %1 fue movida o borrada mientras el programa la usaba. Restáurela y "
                            "vuelva a iniciar el programa.")
          .arg(archivo);
    return QStringLiteral("No se puede grabar en la base de datos %1: el archivo o su carpeta son de solo lectura. "
                          "Pida permiso de escritura sobre ellos e intente de nuevo.")
        .arg(archivo);
  case SQLITE_FULL: {
    const QStorageInfo disco(QFileInfo(ruta).absolutePath());
    const QString nombre = disco.isValid() ? disco.rootPath() : QFileInfo(ruta).absolutePath();
    return QStringLiteral("El disco %1, donde está la base de datos %2, está lleno. Libere espacio en ese disco e "
                          "intente de nuevo.")
        .arg(QDir::toNativeSeparators(nombre), archivo);
  }
  // A write of a stored row that reached none (EjecutarEnFila).
  case SQLITE_NOTFOUND:
    return QStringLiteral("Otro usuario eliminó o modificó este registro mientras usted lo tenía abierto. No se grabó "
                          "ningún cambio.");
  case SQLITE_CANTOPEN:
  case SQLITE_IOERR:
    if (!QFileInfo::exists(ruta))
      return QStringLiteral("No se encuentra la base de datos %1. Revise que el archivo exista y que su disco esté "
                            "conectado, y vuelva a iniciar el programa.")
          .arg(archivo);
    return QStringLiteral("No se puede leer o escribir la base de datos %1. Revise el disco donde está e intente de "
                          "nuevo.")
        .arg(archivo);
  default: return {};
  }
}

namespace {
// The scopes of the reads under way, innermost last: a screen's (its pointer null once the screen
// is gone), a scope of no screen (other work: what the data layer's event loops run), or one
// that notes the faults (FallosDeLectura).
struct NivelDeLectura {
  AvisosDePantalla* pantalla = nullptr;
  FallosDeLectura* fallos = nullptr;
  bool otraTarea = false;
};
std::vector<NivelDeLectura>& Lecturas() {
  static std::vector<NivelDeLectura> niveles;
  return niveles;
}
} // namespace

AvisosDePantalla::~AvisosDePantalla() {
  for (NivelDeLectura& n : Lecturas())
    if (n.pantalla == this) n.pantalla = nullptr;
}

AvisosDePantalla::Ambito::Ambito(AvisosDePantalla* avisos) {
  Lecturas().push_back({avisos, nullptr, avisos == nullptr});
}

AvisosDePantalla::Ambito::~Ambito() { Lecturas().pop_back(); }

bool AvisosDePantalla::PorDecir(const QString& texto) {
  // The innermost scope of a screen, or of no screen, decides.
  const auto& niveles = Lecturas();
  for (auto n = niveles.rbegin(); n != niveles.rend(); ++n) {
    if (n->fallos) continue;
    if (!n->pantalla) return true;
    return n->pantalla->dichos_.insert(texto).second;
  }
  return true;
}

FallosDeLectura::FallosDeLectura(Modo modo) : modo_(modo) { Lecturas().push_back({nullptr, this, false}); }

FallosDeLectura::~FallosDeLectura() { Lecturas().pop_back(); }

bool FallosDeLectura::PorMostrar(const QString& texto) {
  bool mostrar = true;
  const auto& niveles = Lecturas();
  for (auto n = niveles.rbegin(); n != niveles.rend() && !n->otraTarea; ++n) {
    if (!n->fallos) continue;
    if (n->fallos->texto_.isEmpty()) n->fallos->texto_ = texto;
    if (n->fallos->modo_ == Modo::Retener) mostrar = false;
  }
  return mostrar;
}

void ManejadorBD::Fallo(int numero, const QString& descripcion) {
  MarcarFallo();
  AnotarEnBitacora(QStringLiteral("Error Nº %1 %2 (%3) en %4").arg(numero).arg(descripcion, kOrigen, ruta_));
  // What fails because of a fault already shown is only logged: the rest of a doomed transaction,
  // a statement without the connection that could not open.
  if (enTransaccion_) {
    if (avisadoEnTransaccion_) return;
    avisadoEnTransaccion_ = true;
  }
  if (!db_ && falloAlAbrir_ && numero == SQLITE_MISUSE) return;
  QString texto = TextoDeFalloBD(numero, ruta_);
  if (texto.isEmpty()) texto = QStringLiteral("Error Nº %1\n%2\nOriginado en %3").arg(numero).arg(descripcion, kOrigen);
  // An output tells the faults of its reads itself.
  if (!FallosDeLectura::PorMostrar(texto)) return;
  // A screen is told each fault once; another program's lock is over some time, and told again,
  // though once in one piece of work (UnTrabajo).
  const int primario = numero & 0xff;
  const bool ocupada = primario == SQLITE_BUSY || primario == SQLITE_LOCKED;
  if (ocupada && UnTrabajo::OcupadaDicha()) return;
  // An opening met by the lock ends: its box says so, as the looks before it do.
  if (ocupada && EsperaDeApertura::EnCurso()) texto = TextoBaseOcupada(ruta_);
  if (!ocupada && !AvisosDePantalla::PorDecir(texto)) return;
  Avisar(Mensajes::Icono::Critico, texto, TituloSistema);
}

void ManejadorBD::Avisar(Mensajes::Icono icono, const QString& texto, const QString& titulo) {
  // Boxes held back (a transaction's) wait without an event loop, in the order they came.
  if ((!db_ && sentenciasEnUso_ == 0) || MensajesRetenidos()) {
    const AvisosDePantalla::Ambito fuera(nullptr);
    Dialogos().Mostrar(icono, titulo, texto);
    return;
  }
  // The same fault met again while the connection stays open is told once.
  for (const Aviso& a : avisos_)
    if (a.texto == texto && a.titulo == titulo) return;
  avisos_.push_back({icono, texto, titulo});
}

void ManejadorBD::MostrarAvisos() {
  // One at a time: a box's event loop may open and close the connection again and add its own.
  while (!avisos_.empty() && !db_ && sentenciasEnUso_ == 0) {
    const Aviso a = avisos_.front();
    avisos_.erase(avisos_.begin());
    const AvisosDePantalla::Ambito fuera(nullptr);
    Dialogos().Mostrar(a.icono, a.titulo, a.texto);
  }
}

bool ManejadorBD::AbrirConexion() {
  PunteroOcupado();
  if (enTransaccion_) return true;
  CerrarReal();
  falloAlAbrir_ = false;
  sqlite3* db = nullptr;
  const QByteArray ruta = ruta_.toUtf8();
  int rc = ruta.isEmpty() ? SQLITE_CANTOPEN : sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_handler(db, EsperarBaseOcupada, &espera_);
    // Opening is lazy: reading the schema is what finds a file that is not a database. It is the
    // one wait of the opening for another program's lock: what follows finds the schema read.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    const int marcas = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "contiene_texto", 2, marcas, nullptr, ContieneTexto, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "empieza_texto", 2, marcas, nullptr, EmpiezaTexto, nullptr, nullptr, nullptr);
    // Receipts and credit notes must point at an existing sale; a deleted sale takes its lines.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // Years of sales: a join over them revisits the customers' pages, which must stay in memory.
    sqlite3_exec(db, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    sqlite3_update_hook(db, AlEscribir, this);
    sqlite3_commit_hook(db, AlConfirmar, this);
    sqlite3_rollback_hook(db, AlDeshacer, this);
  }
  if (rc == SQLITE_OK) {
    db_ = db;
    return true;
  }
  const int codigo = db ? sqlite3_extended_errcode(db) : rc;
  const QString descripcion = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  if (db) sqlite3_close_v2(db);
  PunteroNormal();
  const int primario = codigo & 0xff;
  if (primario == SQLITE_CANTOPEN || primario == SQLITE_NOTADB || primario == SQLITE_CORRUPT) {
    MostrarAvisos();
    AnotarEnBitacora(QStringLiteral("Error Nº %1 %2 (%3) en %4").arg(codigo).arg(descripcion, kOrigen, ruta_));
    const QString archivo = QDir::toNativeSeparators(ruta_);
    // The database list file of the per-user data folder (ArchivosINI.h).
    const QString lista = QDir::toNativeSeparators(Carpetas::Datos() + QStringLiteral("/Valdura.Ini"));
    MsgFatal(QFileInfo::exists(ruta_)
                 ? QStringLiteral("El archivo %1, que figura en la lista de bases de datos %2, no es una base de datos "
                                  "válida o está dañado. Restaure una copia de respaldo o quítelo de la lista, y vuelva "
                                  "a iniciar el programa.")
                       .arg(archivo, lista)
                 : QStringLiteral("No se encuentra la base de datos %1, que figura en la lista de bases de datos %2. "
                                  "Restaure el archivo o quítelo de la lista, y vuelva a iniciar el programa.")
                       .arg(archivo, lista),
             TituloSistema);
  }
  Fallo(codigo, descripcion);
  falloAlAbrir_ = true;
  return false;
}

void ManejadorBD::AlEscribir(void* yo, int, const char*, const char* tabla, long long id) {
  const int documento = CambiosDeDocumentos::Documento(tabla);
  if (documento < 0) return;
  // An import writes a million rows: past a few hundred, the table is told as a whole.
  constexpr size_t kCambiosContados = 256;
  auto& cambios = static_cast<ManejadorBD*>(yo)->cambiosSinConfirmar_;
  cambios.emplace(documento, cambios.size() < kCambiosContados ? id : 0);
}

int ManejadorBD::AlConfirmar(void* yo) {
  auto* bd = static_cast<ManejadorBD*>(yo);
  bd->cambiosConfirmados_.merge(bd->cambiosSinConfirmar_);
  bd->cambiosSinConfirmar_.clear();
  return 0;  // the commit goes on
}

void ManejadorBD::AlDeshacer(void* yo) { static_cast<ManejadorBD*>(yo)->cambiosSinConfirmar_.clear(); }

void ManejadorBD::AvisarCambios() {
  // Within a transaction a window would read what may still be undone: the notices wait for its end.
  if (cambiosConfirmados_.empty() || enTransaccion_) return;
  const auto cambios = std::move(cambiosConfirmados_);
  cambiosConfirmados_.clear();
  for (const auto& [documento, id] : cambios)
    CambiosDeDocumentos::Instancia().Avisar(CambiosDeDocumentos::Tabla(documento), id);
}

void ManejadorBD::CerrarConexion() {
  if (!enTransaccion_) CerrarReal();
  AvisarCambios();
  PunteroNormal();
  MostrarAvisos();
  // Inside a transaction or under the receipts' lock (boxes held back) nothing else runs: a click
  // or a timer could open a question or a dialog, and the work would stop halfway holding it.
  if (QCoreApplication::instance() && !enTransaccion_ && !MensajesRetenidos()) {
    const AvisosDePantalla::Ambito fuera(nullptr);
    QCoreApplication::processEvents();
  }
}

bool ManejadorBD::Preparar(const QString& sentencia, const Parametros& parametros, Sentencia& s, bool mostrar) {
  auto falla = [&](int numero, const QString& texto) {
    if (mostrar) Fallo(numero, texto);
    return false;
  };
  if (!db_) return falla(SQLITE_MISUSE, QStringLiteral("No hay una conexión abierta con la base de datos."));
  const QByteArray texto = sentencia.toUtf8();
  // While the connection stays open (a transaction, a long task) the same statement is parsed
  // once: row-by-row work repeats a few statements many times.
  auto guardada = preparadas_.find(texto);
  if (guardada != preparadas_.end() && !guardada->second.enUso) {
    s.st = guardada->second.st;
    s.guardada = &guardada->second;
    guardada->second.enUso = true;
  } else {
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(db_, texto.constData(), static_cast<int>(texto.size()), &s.st, &resto) != SQLITE_OK)
      return falla(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
    if (!s.st || !QByteArray(resto).trimmed().isEmpty())
      return falla(SQLITE_MISUSE, QStringLiteral("La sentencia debe contener una sola instrucción."));
    if (guardada == preparadas_.end() && preparadas_.size() < kPreparadasMaximas) {
      Preparada& p = preparadas_[texto];
      p.st = s.st;
      p.enUso = true;
      s.guardada = &p;
    }
  }
  if (s.guardada) s.guardada->usuario = &s;
  ++sentenciasEnUso_;
  s.contada = true;
  if (sqlite3_bind_parameter_count(s.st) != static_cast<int>(parametros.size()))
    return falla(SQLITE_RANGE, QStringLiteral("La sentencia espera %1 parámetros y recibió %2.")
                                   .arg(sqlite3_bind_parameter_count(s.st))
                                   .arg(parametros.size()));
  for (int i = 0; i < static_cast<int>(parametros.size()); ++i) {
    const Valor& v = parametros[static_cast<size_t>(i)];
    int rc = SQLITE_OK;
    if (v.EsNulo()) {
      rc = sqlite3_bind_null(s.st, i + 1);
    } else if (v.EsEntero()) {
      rc = sqlite3_bind_int64(s.st, i + 1, v.Entero());
    } else if (v.EsReal()) {
      rc = sqlite3_bind_double(s.st, i + 1, v.Real());
    } else if (v.EsBlob()) {
      const QByteArray b = v.Bytes();
      rc = sqlite3_bind_blob64(s.st, i + 1, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
    } else {
      // A text read from the database binds back as the bytes it was read from.
      const QByteArray t = v.Bytes();
      rc = sqlite3_bind_text64(s.st, i + 1, t.constData(), static_cast<sqlite3_uint64>(t.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) return falla(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
  }
  return true;
}

bool ManejadorBD::EjecutarSQL(const QString& sentencia, const Parametros& parametros) {
  Sentencia s(*this);
  if (!Preparar(sentencia, parametros, s, true)) return false;
  int rc;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    sqlite3* db = sqlite3_db_handle(s.st);
    Fallo(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    return false;
  }
  return true;
}

bool ManejadorBD::EjecutarEnFila(const QString& sentencia, const Parametros& parametros, bool* sinFila) {
  if (sinFila) *sinFila = false;
  if (!EjecutarSQL(sentencia, parametros)) return false;
  if (sqlite3_changes64(db_) > 0) return true;
  if (sinFila) *sinFila = true;
  Fallo(SQLITE_NOTFOUND, QStringLiteral("La sentencia no alcanzó ningún registro: %1").arg(sentencia));
  return false;
}

bool ManejadorBD::validarSentencia(const QString& sentencia, const Parametros& parametros) {
  if (!db_) return false;
  // A savepoint nests inside an open transaction as well as outside one.
  if (sqlite3_exec(db_, "SAVEPOINT validar", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = false;
  {
    Sentencia s(*this);
    if (Preparar(sentencia, parametros, s, false)) {
      int rc;
      while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
      }
      ok = rc == SQLITE_DONE;
    }
  }
  sqlite3_exec(db_, "ROLLBACK TO validar", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "RELEASE validar", nullptr, nullptr, nullptr);
  return ok;
}

std::optional<QStringList> ManejadorBD::NombresDeColumnas(const QString& sentencia, const Parametros& parametros) {
  Sentencia s(*this);
  if (!Preparar(sentencia, parametros, s, true)) return std::nullopt;
  QStringList nombres;
  for (int c = 0; c < sqlite3_column_count(s.st); ++c) nombres << QString::fromUtf8(sqlite3_column_name(s.st, c));
  return nombres;
}

Recordset ManejadorBD::RetornarDatos(const QString& sentencia, const Parametros& parametros) {
  PunteroOcupado();
  Recordset r;
  Sentencia s(*this);
  if (!Preparar(sentencia, parametros, s, true)) return r;
  const int columnas = sqlite3_column_count(s.st);
  for (int c = 0; c < columnas; ++c) r.columnas_ << QString::fromUtf8(sqlite3_column_name(s.st, c));
  int rc;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    std::vector<Valor> fila;
    fila.reserve(static_cast<size_t>(columnas));
    for (int c = 0; c < columnas; ++c) {
      switch (sqlite3_column_type(s.st, c)) {
      case SQLITE_INTEGER: fila.emplace_back(static_cast<qint64>(sqlite3_column_int64(s.st, c))); break;
      case SQLITE_FLOAT: fila.emplace_back(sqlite3_column_double(s.st, c)); break;
      case SQLITE_TEXT:
        fila.push_back(Valor::TextoGuardado(reinterpret_cast<const char*>(sqlite3_column_text(s.st, c)),
                                            sqlite3_column_bytes(s.st, c)));
        break;
      case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(s.st, c);
        fila.emplace_back(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s.st, c)));
        break;
      }
      default: fila.emplace_back(); break;
      }
    }
    r.filas_.push_back(std::move(fila));
  }
  if (rc != SQLITE_DONE) {
    sqlite3* db = sqlite3_db_handle(s.st);
    Fallo(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    return Recordset();
  }
  r.abierto_ = true;
  return r;
}

std::optional<QByteArray> ManejadorBD::LeerBlob(const QString& tabla, const QString& columna, qint64 id) {
  if (!EsNombre(tabla) || !EsNombre(columna)) {
    Fallo(SQLITE_MISUSE, QStringLiteral("Nombre de tabla o columna no válido."));
    return std::nullopt;
  }
  const Recordset r = RetornarDatos(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?").arg(columna, tabla), {id});
  if (r.Vacio()) return std::nullopt;
  return r.Campo(0, 0).Bytes();
}

bool ManejadorBD::GrabarBlob(const QString& tabla, const QString& columna, qint64 id, const QByteArray& datos) {
  if (!EsNombre(tabla) || !EsNombre(columna)) {
    Fallo(SQLITE_MISUSE, QStringLiteral("Nombre de tabla o columna no válido."));
    return false;
  }
  // A null QByteArray would bind as an empty text; a blob column keeps a blob.
  const QByteArray bytes = datos.isNull() ? QByteArray("", 0) : datos;
  return EjecutarEnFila(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Id = ?").arg(tabla, columna), {bytes, id});
}

int ManejadorBD::FilasCambiadas() const { return db_ ? sqlite3_changes(db_) : 0; }

bool ManejadorBD::IniciarTransaccion() {
  if (enTransaccion_) return true;
  if (!db_) {
    MsgExclamacion(QStringLiteral("No se encuentra una conexión activa."), QStringLiteral("Error de lógica"));
    return false;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fallo(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
    return false;
  }
  enTransaccion_ = true;
  CambiosDeDocumentos::Instancia().Transaccion(this, true);
  falloEnTransaccion_ = false;
  avisadoEnTransaccion_ = false;
  return true;
}

bool ManejadorBD::FinalizarTransaccion(bool confirmar) {
  if (!enTransaccion_) {
    Avisar(Mensajes::Icono::Exclamacion, QStringLiteral("No hay una transacción abierta actualmente."),
           QStringLiteral("Error de lógica"));
    return false;
  }
  bool confirmada = false;
  if (confirmar && !falloEnTransaccion_) {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
      confirmada = true;
    } else {
      const int codigo = sqlite3_extended_errcode(db_);
      const QString texto = QString::fromUtf8(sqlite3_errmsg(db_));
      enTransaccion_ = false; // the box below must not doom a transaction that is over
      Fallo(codigo, texto);
    }
  }
  if (!confirmada && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  enTransaccion_ = false;
  CambiosDeDocumentos::Instancia().Transaccion(this, false);
  falloEnTransaccion_ = false;
  AvisarCambios();
  return confirmada;
}

qint32 ManejadorBD::NuevoId(const QString& tabla, const QString& columna, const QString& filtroColumna,
                            qint16 filtroValor) {
  if (!EsNombre(tabla) || !EsNombre(columna) || (!filtroColumna.isEmpty() && !EsNombre(filtroColumna))) {
    Fallo(SQLITE_MISUSE, QStringLiteral("Nombre de tabla o columna no válido."));
    return 1;
  }
  AbrirConexion();
  QString sql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(columna, tabla);
  Parametros p;
  if (!filtroColumna.isEmpty()) {
    sql += QStringLiteral(" WHERE %1= ?").arg(filtroColumna);
    p.push_back(static_cast<qint64>(filtroValor));
  }
  const Recordset r = RetornarDatos(sql, p);
  CerrarConexion();
  if (r.Vacio() || r.Campo(0, 0).EsNulo()) return 1;
  return static_cast<qint32>(r.Campo(0, 0).Entero() + 1);
}

Transaccion::Transaccion(ManejadorBD& bd) : bd_(bd) {
  if (bd_.EnTransaccion()) {
    activa_ = true;
    return;
  }
  if (!bd_.AbrirConexion()) return;
  propia_ = true;
  activa_ = bd_.IniciarTransaccion();
}

bool Transaccion::Confirmar() {
  if (!activa_ || terminada_) return false;
  terminada_ = true;
  if (!propia_) return !bd_.FalloEnTransaccion();
  return bd_.FinalizarTransaccion(true);
}

Transaccion::~Transaccion() {
  if (activa_ && !terminada_) {
    if (propia_) bd_.FinalizarTransaccion(false);
    else bd_.MarcarFallo();
  }
  if (propia_) bd_.CerrarConexion();
}
