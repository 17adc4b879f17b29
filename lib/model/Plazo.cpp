/*
 * Keeps one deadline per thread and answers whether it has passed. A PlazoDeLlamada object
 * installs its limit on construction and puts the previous one back on destruction, so nested
 * calls form a stack and must end in the reverse order they began. Long work polls through
 * RevisarPlazo, which turns a passed deadline into PlazoAgotado, or through PlazoVencido when it
 * prefers a plain answer. Both read the time through AhoraMonotono, so a replaced clock affects
 * setting and checking alike.
 */
#include "model/Plazo.h"

#include <utility>

namespace selvar {

namespace {

// The replacement clock lives in a function-local static, built on first use, so it is ready even
// when called during the start-up of another unit. It is one for the whole process, unlike the
// deadline, which is per thread.
std::function<RelojMonotono::time_point()>& Reloj() {
  static std::function<RelojMonotono::time_point()> reloj;
  return reloj;
}

// Empty means no deadline. A new thread starts empty: work handed to another thread does not
// inherit its caller's limit.
thread_local std::optional<RelojMonotono::time_point> t_limite;

}  // namespace

RelojMonotono::time_point AhoraMonotono() {
  const auto& reloj = Reloj();
  return reloj ? reloj() : RelojMonotono::now();
}

// Deadlines already installed keep their time points and are compared with the new clock from then
// on, so switch clocks while no deadline is alive.
void FijarRelojMonotono(std::function<RelojMonotono::time_point()> reloj) { Reloj() = std::move(reloj); }

PlazoDeLlamada::PlazoDeLlamada(std::chrono::milliseconds total)
    : limite_(AhoraMonotono() + total), anterior_(t_limite) {
  // An inner call can shorten the time left but never extend it. With an outer limit at 30 s, an
  // inner 60 s call begun at 10 s would end at 70 s and is cut to 30 s; an inner 5 s call ends at
  // 15 s, and the outer 30 s returns afterwards.
  if (anterior_ && *anterior_ < limite_) limite_ = *anterior_;
  t_limite = limite_;
}

// Restores the enclosing limit, or none for the outermost call, also when an exception such as
// PlazoAgotado unwinds the stack. It must run on the thread that built the object, as the limit is
// thread-local.
PlazoDeLlamada::~PlazoDeLlamada() { t_limite = anterior_; }

std::optional<RelojMonotono::time_point> PlazoActual() { return t_limite; }

// Without a deadline the clock is not read at all. The comparison is strict, so the exact instant
// of the limit still counts as in time.
bool PlazoVencido() { return t_limite && AhoraMonotono() > *t_limite; }

void RevisarPlazo() {
  if (PlazoVencido()) throw PlazoAgotado();
}

}  // namespace selvar
