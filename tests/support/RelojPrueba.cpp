// The one export the tests' build of the library adds to the real ones: it fixes the engine's clock
// at a moment in seconds since 1970 (UTC); 0 gives the system clock back.
#include <chrono>
#include <cstdint>

#include "engine/Reloj.h"

extern "C" __attribute__((visibility("default"))) void SelvarPruebaFijarReloj(std::int64_t segundos) {
  if (segundos == 0) {
    selvar::FijarReloj({});
    return;
  }
  const selvar::FechaUTC ahora{std::chrono::seconds(segundos)};
  selvar::FijarReloj([ahora] { return ahora; });
}
