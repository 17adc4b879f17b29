#pragma once
// Steps a second writer between the statements of the program's own connections, on one file,
// with no thread and no sleep: while an object lives, every statement that a connection opened
// after its creation starts to run is preceded by one call of `entre`. The call comes before the
// statement takes any lock, so a counter read by one statement and written back by the next
// is always overtaken, and a counter raised by one statement never is.
#include <functional>
#include <sqlite3.h>
#include <utility>

class IntercaladoSqlite {
public:
  explicit IntercaladoSqlite(std::function<void(const char* sql)> entre) : entre_(std::move(entre)) {
    Actual() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
  }
  ~IntercaladoSqlite() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
    Actual() = nullptr;
  }
  IntercaladoSqlite(const IntercaladoSqlite&) = delete;
  IntercaladoSqlite& operator=(const IntercaladoSqlite&) = delete;

private:
  static IntercaladoSqlite*& Actual() {
    static IntercaladoSqlite* actual = nullptr;
    return actual;
  }
  static int Instalar(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traza, nullptr);
    return SQLITE_OK;
  }
  static int Traza(unsigned, void*, void*, void* x) {
    IntercaladoSqlite* i = Actual();
    const char* sql = static_cast<const char*>(x);
    // Trigger programs report themselves as comments; the writer's own statements do not count.
    if (!i || i->dentro_ || (sql && sql[0] == '-' && sql[1] == '-')) return 0;
    i->dentro_ = true;
    i->entre_(sql ? sql : "");
    i->dentro_ = false;
    return 0;
  }

  std::function<void(const char*)> entre_;
  bool dentro_ = false;
};
