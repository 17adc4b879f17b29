// The library as the job tests load it: libselvar_prueba.so, built from the same sources with the same
// exports plus SelvarPruebaFijarReloj, so that jobs that seal or check a certificate's validity run on
// a fixed clock instead of today's date (the test certificate expires on 2027-05-18).
#pragma once

#include <dlfcn.h>

#include <cstdint>

namespace trabajos {

// 2026-12-10 12:00:00 in Mexico City: inside the current test certificate's validity.
constexpr std::int64_t kAhoraPrueba = 1796925600;

#ifdef QUENTA_SELVAR_PRUEBA
// Loads the tests' build of the library with its clock fixed at `ahora`; nullptr when it does not
// load (dlerror() says why).
inline void* AbrirSelvarConReloj(std::int64_t ahora = kAhoraPrueba) {
  void* biblioteca = ::dlopen(QUENTA_SELVAR_PRUEBA, RTLD_NOW | RTLD_LOCAL);
  if (biblioteca == nullptr) return nullptr;
  auto fijar = reinterpret_cast<void (*)(std::int64_t)>(::dlsym(biblioteca, "SelvarPruebaFijarReloj"));
  if (fijar == nullptr) return nullptr;  // dlerror() keeps the reason; a failing test may leak the handle
  fijar(ahora);
  return biblioteca;
}
#endif  // QUENTA_SELVAR_PRUEBA (set by quenta_test_selvar_prueba)

}  // namespace trabajos
