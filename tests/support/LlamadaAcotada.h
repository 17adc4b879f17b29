// A call run in a forked child, so that one that never returns cannot hold the test.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace quenta::prueba {

// The exit status of a child that ran `llamada` (what it returned; 98 when it threw), or nothing
// when the child had not ended once `limite` had passed: it is then killed. The child reports
// what it saw through its status or through files, and ends with _exit, so that nothing of the
// test process (fixtures, folders, buffered output) is torn down or written twice.
inline std::optional<int> EnUnHijo(std::chrono::milliseconds limite, const std::function<int()>& llamada) {
  const pid_t hijo = ::fork();
  if (hijo < 0) return -1;
  if (hijo == 0) {
    int codigo = 98;
    try {
      codigo = llamada();
    } catch (...) {
    }
    ::_exit(codigo);
  }
  const auto fin = std::chrono::steady_clock::now() + limite;
  int estado = 0;
  for (;;) {
    const pid_t listo = ::waitpid(hijo, &estado, WNOHANG);
    if (listo == hijo) return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    if (listo < 0 || std::chrono::steady_clock::now() >= fin) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(hijo, SIGKILL);
  ::waitpid(hijo, &estado, 0);
  return std::nullopt;
}

}  // namespace quenta::prueba
