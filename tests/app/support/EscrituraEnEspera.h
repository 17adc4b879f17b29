#pragma once
// Another computer's write begun on a connection of its own (BEGIN IMMEDIATE) and committed at the
// program's next reading of its clock. The data layer's wait for a held file reads that clock, so
// the write lands while the program waits to write, not before. Each reading steps the clock a
// second on from kAhoraDePrueba: a wait that nothing ends runs out on it.
#include "core/Reloj.h"
#include "support/EntornoPrueba.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

class EscrituraEnEspera {
public:
  explicit EscrituraEnEspera(const QString& ruta) {
    abierta_ = sqlite3_open(QFile::encodeName(ruta).constData(), &otro_) == SQLITE_OK;
    FijarReloj([this] {
      if (escribiendo_) {
        confirmada_ = sqlite3_exec(otro_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        escribiendo_ = !confirmada_;
      }
      return kAhoraDePrueba.addSecs(lecturas_++);
    });
  }
  ~EscrituraEnEspera() {
    FijarReloj([] { return kAhoraDePrueba; });
    if (escribiendo_) sqlite3_exec(otro_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro_);
  }
  EscrituraEnEspera(const EscrituraEnEspera&) = delete;
  EscrituraEnEspera& operator=(const EscrituraEnEspera&) = delete;

  bool Abierta() const { return abierta_; }
  // Takes the file and runs `sql` in that transaction, left open; false (see Error) on failure.
  bool Empezar(const QString& sql) {
    escribiendo_ = sqlite3_exec(otro_, ("BEGIN IMMEDIATE; " + sql).toUtf8().constData(), nullptr, nullptr, nullptr) ==
                   SQLITE_OK;
    return escribiendo_;
  }
  // Whether the write was committed at a reading of the clock.
  bool Confirmada() const { return confirmada_; }
  const char* Error() const { return sqlite3_errmsg(otro_); }

private:
  sqlite3* otro_ = nullptr;
  bool abierta_ = false, escribiendo_ = false, confirmada_ = false;
  int lecturas_ = 0;
};
