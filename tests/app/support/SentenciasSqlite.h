#pragma once
// The statements the program's own connections run while an object lives (every connection
// opened after its creation), each text once, as the program prepared it (parameters unbound),
// the work each took (steps of SQLite's virtual machine, summed over its runs), the rows it gave
// (summed over its runs), and the query plan
// SQLite gives each of them on a database file: a test judges the program's statements themselves,
// never a copy of them.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <unordered_map>
#include <sqlite3.h>

class SentenciasSqlite {
public:
  SentenciasSqlite() {
    Actual() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
  }
  ~SentenciasSqlite() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
    Actual() = nullptr;
  }
  SentenciasSqlite(const SentenciasSqlite&) = delete;
  SentenciasSqlite& operator=(const SentenciasSqlite&) = delete;

  QStringList Todas() const {
    std::lock_guard<std::mutex> l(m_);
    return sentencias_;
  }
  // Each statement that finished, with its steps.
  std::map<QString, qint64> Pasos() const {
    std::lock_guard<std::mutex> l(m_);
    return pasos_;
  }

  // The steps of every statement that finished, less the connection's own upkeep of the file
  // (PRAGMA, ANALYZE): what the program's reads and writes cost.
  qint64 PasosDelPrograma() const {
    std::lock_guard<std::mutex> l(m_);
    qint64 n = 0;
    for (const auto& [sql, p] : pasos_)
      if (!sql.startsWith(QStringLiteral("PRAGMA")) && !sql.startsWith(QStringLiteral("ANALYZE"))) n += p;
    return n;
  }

  // Each statement that finished, with the rows it gave.
  std::map<QString, qint64> Filas() const {
    std::lock_guard<std::mutex> l(m_);
    return filas_;
  }

  // The steps of EXPLAIN QUERY PLAN for `sql` on the file `ruta` (a connection of its own, read
  // only); "<error: …>" as the only step when it does not prepare there.
  static QStringList Plan(const QString& ruta, const QString& sql) {
    sqlite3* db = nullptr;
    QStringList pasos;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      const QByteArray texto = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
      if (sqlite3_prepare_v2(db, texto.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
          pasos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
      } else {
        pasos << QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return pasos;
  }

  // The steps that walk `tabla` (a SCAN, by an index or not) in the plans of `sentencias` on the
  // file `ruta`, each as "<step>  <- <statement>".
  static QStringList Recorridos(const QString& ruta, const QStringList& sentencias, const QString& tabla) {
    const QRegularExpression recorre(QStringLiteral("^SCAN %1\\b").arg(QRegularExpression::escape(tabla)));
    QStringList r;
    for (const QString& sql : sentencias)
      for (const QString& paso : Plan(ruta, sql))
        if (recorre.match(paso).hasMatch()) r << paso + QStringLiteral("  <- ") + sql;
    return r;
  }

private:
  static SentenciasSqlite*& Actual() {
    static SentenciasSqlite* actual = nullptr;
    return actual;
  }
  static int Instalar(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, &Traza, nullptr);
    return SQLITE_OK;
  }
  static int Traza(unsigned tipo, void*, void* p, void* x) {
    SentenciasSqlite* s = Actual();
    if (tipo == SQLITE_TRACE_ROW) {
      // By the statement's handle: a text per row would cost more than the row.
      if (!s) return 0;
      std::lock_guard<std::mutex> l(s->m_);
      ++s->filasEnCurso_[static_cast<sqlite3_stmt*>(p)];
      return 0;
    }
    if (tipo == SQLITE_TRACE_PROFILE) {
      auto* st = static_cast<sqlite3_stmt*>(p);
      // SQLite keeps the count unsigned.
      const qint64 pasos = static_cast<quint32>(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1));
      if (!s) return 0;
      std::lock_guard<std::mutex> l(s->m_);
      const QString texto = QString::fromUtf8(sqlite3_sql(st));
      s->pasos_[texto] += pasos;
      qint64& filas = s->filas_[texto];
      if (const auto it = s->filasEnCurso_.find(st); it != s->filasEnCurso_.end()) {
        filas += it->second;
        s->filasEnCurso_.erase(it);
      }
      return 0;
    }
    const char* sql = static_cast<const char*>(x);
    // Trigger programs report themselves as comments.
    if (!s || !sql || (sql[0] == '-' && sql[1] == '-')) return 0;
    // A run starts: rows left under this handle belong to a statement finalized before it ended,
    // whose memory the new one took.
    {
      std::lock_guard<std::mutex> l(s->m_);
      s->filasEnCurso_.erase(static_cast<sqlite3_stmt*>(p));
    }
    const QString texto = QString::fromUtf8(sql);
    std::lock_guard<std::mutex> l(s->m_);
    if (!s->sentencias_.contains(texto)) s->sentencias_ << texto;
    return 0;
  }

  mutable std::mutex m_;
  QStringList sentencias_;
  std::map<QString, qint64> pasos_;
  std::map<QString, qint64> filas_;
  std::unordered_map<sqlite3_stmt*, qint64> filasEnCurso_;
};
