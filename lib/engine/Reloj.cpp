/*
 * Keeps one process-wide clock function, which FijarReloj replaces and Ahora consults afresh on
 * each call.
 */
#include "engine/Reloj.h"

#include <utility>

namespace selvar {

namespace {

std::function<FechaUTC()>& RelojActual() {
  // Built on first use, so static initialisers elsewhere can already rely on it.
  static std::function<FechaUTC()> reloj;
  return reloj;
}

}  // namespace

FechaUTC Ahora() {
  const auto& reloj = RelojActual();
  return reloj ? reloj() : std::chrono::system_clock::now();
}

void FijarReloj(std::function<FechaUTC()> reloj) { RelojActual() = std::move(reloj); }

}  // namespace selvar
