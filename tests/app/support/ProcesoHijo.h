#pragma once
// A child process for the tests that need a second program or a start of their own.
#include "support/EntornoPrueba.h"
#include "support/EsperaDePrueba.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <csignal>
#include <functional>
#include <optional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// A forked process that reports to the test in lines and waits where the test holds it.
class Proceso {
public:
  Proceso() = default;
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;
  ~Proceso() {
    Soltar();
    if (pid_ > 0 && Esperar(30) == -1) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (aviso_ >= 0) ::close(aviso_);
  }

  // Runs `trabajo` in the child; its exit status is what it returns. `decir` writes a line to the
  // test; `alto` writes one and waits until the test lets it go.
  using Decir = std::function<void(const QString&)>;
  void Iniciar(const std::function<int(const Decir& decir, const Decir& alto)>& trabajo) {
    int aviso[2], seguir[2];
    ASSERT_EQ(::pipe(aviso), 0);
    ASSERT_EQ(::pipe(seguir), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::close(aviso[0]);
      ::close(seguir[1]);
      const int avisar = aviso[1], esperar = seguir[0];
      const Decir decir = [avisar](const QString& linea) {
        const QByteArray l = linea.toUtf8().replace('\n', "\\n") + '\n';
        if (::write(avisar, l.constData(), static_cast<size_t>(l.size())) != l.size()) ::_exit(90);
      };
      const Decir alto = [decir, esperar](const QString& linea) {
        decir(linea);
        char c;
        (void)::read(esperar, &c, 1);
      };
      // The test's windows are not this process's: nothing of them is painted here.
      for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
      int codigo = 80;
      try {
        codigo = trabajo(decir, alto);
      } catch (const ProgramaTerminado&) {
        decir(QStringLiteral("TERMINADO"));
        codigo = 81;
      }
      ::_exit(codigo);
    }
    ::close(aviso[1]);
    ::close(seguir[0]);
    aviso_ = aviso[0];
    seguir_ = seguir[1];
  }

  // The next line, waiting at most `segundos`.
  std::optional<QString> Linea(int segundos) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      if (const qsizetype fin = leido_.indexOf('\n'); fin >= 0) {
        const QString l = QString::fromUtf8(leido_.left(fin)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        leido_.remove(0, fin + 1);
        return l;
      }
      const qint64 resta = segundos * 1000LL - t.elapsed();
      if (resta <= 0) return std::nullopt;
      pollfd p{aviso_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(resta)) <= 0) continue;
      char buf[1024];
      const ssize_t n = ::read(aviso_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      leido_.append(buf, n);
    }
  }
  // Every line up to the child's end, waiting at most `segundos` in all.
  QStringList Lineas(int segundos) {
    QStringList lineas;
    while (const auto l = Linea(segundos)) lineas << *l;
    return lineas;
  }
  void Soltar() {
    if (seguir_ >= 0) ::close(seguir_);
    seguir_ = -1;
  }
  // Ends the child at once, as a crash or a power cut would (nothing of its own runs).
  void Matar() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // The exit status, waiting at most `segundos`; -1 while it still runs.
  int Esperar(int segundos) {
    QElapsedTimer t;
    t.start();
    do {
      int estado = 0;
      if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 100 + WTERMSIG(estado);
      }
      ::usleep(20000);
    } while (t.elapsed() < segundos * 1000LL);
    return -1;
  }

private:
  pid_t pid_ = -1;
  int aviso_ = -1, seguir_ = -1;
  QByteArray leido_;
};

// A writer killed (SIGKILL) in the middle of its transaction, as a crash or a power cut leaves one:
// `sql` runs on the database `ruta` in a child that is killed once it has run, before any commit.
// With a small cache (a PRAGMA in `sql`) its changed pages reach the file itself. Empty when it
// went so; else what went otherwise.
inline QString EscritorMatadoEnSuTransaccion(const QString& ruta, const char* sql) {
  Proceso escritor;
  escritor.Iniciar([&](const Proceso::Decir& decir, const Proceso::Decir& alto) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) return 1;
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      decir(QString::fromUtf8(sqlite3_errmsg(db)));
      return 2;
    }
    alto(QStringLiteral("ALTO"));
    return 0;
  });
  const QString linea = escritor.Linea(kSegundosHastaUnCuelgue).value_or(QStringLiteral("(nada)"));
  if (linea != QStringLiteral("ALTO")) return QStringLiteral("the writer said: ") + linea;
  escritor.Matar();
  const int fin = escritor.Esperar(kSegundosHastaUnCuelgue);
  return fin == 100 + SIGKILL ? QString() : QStringLiteral("the writer ended with %1").arg(fin);
}
