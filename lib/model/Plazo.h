// The deadline of the call under way: a provider call's total time-out covers the transfer and
// everything done with the answer (parsing, checks, writing). Long work reads it as it goes and
// stops once it has passed. Thread-local: one job runs on its caller's thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace selvar {

using RelojMonotono = std::chrono::steady_clock;

// The monotonic clock deadlines are read with; tests may set another (an empty function gives
// the real one back).
RelojMonotono::time_point AhoraMonotono();
void FijarRelojMonotono(std::function<RelojMonotono::time_point()> reloj);

// While it lives, the calling thread's deadline is `total` from its creation, or an enclosing
// deadline when that comes first.
class PlazoDeLlamada {
 public:
  explicit PlazoDeLlamada(std::chrono::milliseconds total);
  ~PlazoDeLlamada();
  PlazoDeLlamada(const PlazoDeLlamada&) = delete;
  PlazoDeLlamada& operator=(const PlazoDeLlamada&) = delete;
  RelojMonotono::time_point Limite() const { return limite_; }

 private:
  RelojMonotono::time_point limite_;
  std::optional<RelojMonotono::time_point> anterior_;
};

// The thread's deadline, when a call has one.
std::optional<RelojMonotono::time_point> PlazoActual();
// A deadline is set and has passed.
bool PlazoVencido();

// Thrown by work that stops because the deadline passed.
class PlazoAgotado : public std::runtime_error {
 public:
  PlazoAgotado() : std::runtime_error("se agoto el tiempo de espera") {}
};
// Throws PlazoAgotado when the deadline has passed.
void RevisarPlazo();

// Reads the clock only every `cada` calls: for loops whose steps are small.
class VigiaDePlazo {
 public:
  explicit VigiaDePlazo(unsigned cada = 4096) : cada_(cada) {}
  void Paso() {
    if (++pasos_ >= cada_) {
      pasos_ = 0;
      RevisarPlazo();
    }
  }

 private:
  unsigned cada_;
  unsigned pasos_ = 0;
};

}  // namespace selvar
