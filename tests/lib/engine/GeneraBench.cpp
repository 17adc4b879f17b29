// The whole GeneraCFDExt call of the library (job file read, document built, sealed, saved, log
// written) for a 10-concept and a 500-concept invoice, through the tests' build with its clock fixed.
// Built with the tests, not run by ctest:
//   build/tests/selvar_genera_bench
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "CarpetaDePrueba.h"
#include "SelvarPrueba.h"
#include "TrabajosDePrueba.h"

namespace {

using FnGeneraExt = std::uint8_t (*)(const char*, const char*, char*, char*, char*, char*);

void GeneraCFDExt(benchmark::State& state) {
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  void* lib = trabajos::AbrirSelvarConReloj();
  if (!lib) {
    state.SkipWithError(::dlerror());
    return;
  }
  const auto genera = reinterpret_cast<FnGeneraExt>(::dlsym(lib, "GeneraCFDExt"));
  const std::string job = dir / "fact_temp.ini";
  CarpetaDePrueba::Escribir(job, trabajos::FacturaDeConceptos(dir / "Factura.xml", static_cast<int>(state.range(0))));
  // Buffers as the program sizes them, each after its 4-byte header.
  auto cadena = std::make_unique<char[]>(4 + 16000), sello = std::make_unique<char[]>(4 + 1024),
       error = std::make_unique<char[]>(4 + 200), errorExt = std::make_unique<char[]>(4 + 5000);
  for (auto _ : state) {
    if (genera(job.c_str(), trabajos::kClave, cadena.get() + 4, sello.get() + 4, error.get() + 4,
               errorExt.get() + 4) != 0) {
      state.SkipWithError(errorExt.get() + 4);
      break;
    }
  }
  ::dlclose(lib);
  ::unsetenv("QUENTA_TEMP");
}

}  // namespace

BENCHMARK(GeneraCFDExt)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
