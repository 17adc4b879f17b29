// Whole "Ext" calls of the library (Selvar.cpp linked in, the same code as libselvar.so; the clock
// fixed inside the test certificate's validity), each beside one RSA-2048 signature measured in
// the same run. Built with the tests, not run by ctest:
//   build/tests/selvar_genera_bench
// Counters per call: "cpu_ms" (process CPU time), "firma_cpu_ms" (one RSA-2048 signature, measured
// right after the calls over as many signatures as calls), "firmasRSA_cpu" and "firmasRSA_reloj"
// (the call in those signatures, by CPU time and by wall time). For TimbrarCFDExt the wall
// figures are the library's share: the call minus the time spent inside HTTP transfers (the
// loopback fake provider's work and the network), "biblioteca_ms"; its CPU time is this process's
// only (the fake is another process).
//   GeneraCFDExt/<concepts>/<log lines before>/<new file>: with <new file> 0 every call saves
//   the document over the one the call before saved (replacing a file costs the file system more
//   than writing a new one); with 1 the document is removed (untimed) before each call, as when
//   each invoice goes to a file of its own.
//   TimbrarCFDExt (Ecodex fake, stamping a 10-concept invoice)
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "CarpetaDePrueba.h"
#include "FakePac.h"
#include "SelvarPrueba.h"
#include "TrabajosDePrueba.h"
#include "engine/OpenSSLUtils.h"
#include "engine/Reloj.h"
#include "engine/Selvar.h"
#include "platform/HttpCliente.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Process CPU time (all threads): what the call itself costs on a busy machine, where wall time
// also holds the waits for other processes.
double SegundosCPU() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Costo {
  double reloj = 0, cpu = 0;
};

// One RSA-2048 signature with the test key, measured now over `n` signatures (the number of
// calls just measured, so that both see the same stretch of a busy machine): wall and CPU
// seconds per signature.
Costo PorFirma(long long n) {
  static selvar::TPKCS8 llave;
  static const bool cargada = llave.LoadFromKeyFile(trabajos::kKey, trabajos::kClave);
  if (!cargada || n <= 0) return {};
  const std::string texto(64, 'x');
  const auto inicio = Reloj::now();
  const double cpu = SegundosCPU();
  for (long long i = 0; i < n; ++i) benchmark::DoNotOptimize(llave.Firmar(texto, selvar::kSHA256));
  const double veces = static_cast<double>(n);
  return Costo{std::chrono::duration<double>(Reloj::now() - inicio).count() / veces, (SegundosCPU() - cpu) / veces};
}

// Counters of a call that cost `c` (seconds per call, over `n` calls), in RSA-2048 signatures
// measured right after, as many as there were calls.
void Informar(benchmark::State& state, const Costo& c, long long n) {
  const Costo firma = PorFirma(n);
  state.counters["cpu_ms"] = 1e3 * c.cpu;
  state.counters["firma_cpu_ms"] = 1e3 * firma.cpu;
  state.counters["firmasRSA_cpu"] = c.cpu / firma.cpu;
  state.counters["firmasRSA_reloj"] = c.reloj / firma.reloj;
}

// Buffers as the program sizes them, each after its 4-byte header.
struct Buffers {
  std::unique_ptr<char[]> cadena = std::make_unique<char[]>(4 + 16000), sello = std::make_unique<char[]>(4 + 1024),
                          error = std::make_unique<char[]>(4 + 200), errorExt = std::make_unique<char[]>(4 + 5000);
};

std::string LogDe(int lineas) {
  std::string texto;
  texto.reserve(static_cast<std::size_t>(lineas) * 60);
  for (int i = 0; i < lineas; ++i) texto += "14/dic 10:00:00  Insertando Conceptos de un trabajo anterior\r\n";
  return texto;
}

void FirmaRSA2048(benchmark::State& state) {
  selvar::TPKCS8 llave;
  llave.LoadFromKeyFile(trabajos::kKey, trabajos::kClave);
  const std::string texto(64, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(llave.Firmar(texto, selvar::kSHA256));
}

void GeneraCFDExtBench(benchmark::State& state) {
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  ::mkdir((dir / "tmp").c_str(), 0700);
  const int conceptos = static_cast<int>(state.range(0));
  const int lineasPrevias = static_cast<int>(state.range(1));
  const bool archivoNuevo = state.range(2) != 0;
  const std::string bitacora = dir / "tmp/bitacora de proceso.txt";
  const std::string log = LogDe(lineasPrevias);
  const std::string job = dir / "fact_temp.ini";
  CarpetaDePrueba::Escribir(job, trabajos::FacturaDeConceptos(dir / "Factura.xml", conceptos));
  Buffers b;
  long long n = 0;
  Costo suma;
  for (auto _ : state) {
    // Keep the log near its starting length: rewritten (untimed) every 100 calls, as another
    // process writing to it would leave it.
    if ((lineasPrevias > 0 && n % 100 == 0) || archivoNuevo) {
      state.PauseTiming();
      if (lineasPrevias > 0 && n % 100 == 0) CarpetaDePrueba::Escribir(bitacora, log);
      if (archivoNuevo) ::unlink((dir / "Factura.xml").c_str());
      state.ResumeTiming();
    }
    ++n;
    const auto t0 = Reloj::now();
    const double c0 = SegundosCPU();
    const std::uint8_t r = GeneraCFDExt(job.c_str(), trabajos::kClave, b.cadena.get() + 4, b.sello.get() + 4,
                                        b.error.get() + 4, b.errorExt.get() + 4);
    suma.cpu += SegundosCPU() - c0;
    suma.reloj += std::chrono::duration<double>(Reloj::now() - t0).count();
    if (r != 0) {
      state.SkipWithError(GetErrorExt());
      break;
    }
  }
  Informar(state, Costo{suma.reloj / static_cast<double>(n), suma.cpu / static_cast<double>(n)}, n);
  ::unsetenv("QUENTA_TEMP");
}

void TimbrarCFDExtBench(benchmark::State& state) {
  using namespace quenta::prueba;
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  FakePac::Opciones opciones;
  opciones.verificarSello = false;  // the fake's own checks are not the library's cost
  FakePac ecodex(FakePac::Proveedor::Ecodex, opciones);
  AjustesPrueba ajustes;
  ajustes.ecodex = ecodex.Url();
  EscribirAjustesPrueba(dir / "Selvar.ini", ajustes);

  // A sealed 10-concept invoice, stamped again at every call.
  const std::string xml = dir / "Factura.xml";
  const std::string job = dir / "fact_temp.ini";
  Buffers b;
  // Plain names: the fake provider refuses some characters that the real one takes escaped.
  std::string factura = trabajos::FacturaDeConceptos(xml, 10);
  for (const char* nombre : {trabajos::kNombreEmisor, trabajos::kNombreReceptor})
    factura.replace(factura.find(nombre), std::strlen(nombre), "EMPRESA DE PRUEBA");
  CarpetaDePrueba::Escribir(job, factura);
  if (GeneraCFDExt(job.c_str(), trabajos::kClave, b.cadena.get() + 4, b.sello.get() + 4, b.error.get() + 4,
                   b.errorExt.get() + 4) != 0) {
    state.SkipWithError(GetErrorExt());
    return;
  }
  const std::string sellado = CarpetaDePrueba::Leer(xml);
  const std::string trabajo = "[Parametros]\r\nXMLDestino=" + xml + "\r\nPAC=ECODEX\r\nMensajes=OFF\r\n"
                              "[Ecodex]\r\nServicio=Prueba\r\nTransaccionID=";
  double total = 0, red = 0, cpu = 0;
  long long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CarpetaDePrueba::Escribir(xml, sellado);
    CarpetaDePrueba::Escribir(job, trabajo + std::to_string(++n) + "\r\n");
    const auto red0 = selvar::TiempoEnRed();
    const auto t0 = Reloj::now();
    const double c0 = SegundosCPU();
    state.ResumeTiming();
    const std::uint8_t r =
        TimbrarCFDExt(job.c_str(), b.cadena.get() + 4, b.sello.get() + 4, b.error.get() + 4, b.errorExt.get() + 4);
    state.PauseTiming();
    cpu += SegundosCPU() - c0;
    total += std::chrono::duration<double>(Reloj::now() - t0).count();
    red += std::chrono::duration<double>(selvar::TiempoEnRed() - red0).count();
    state.ResumeTiming();
    if (r != 0) {
      state.SkipWithError(GetErrorExt());
      break;
    }
  }
  const double llamadas = static_cast<double>(n);
  state.counters["total_ms"] = 1e3 * total / llamadas;
  state.counters["red_ms"] = 1e3 * red / llamadas;
  // The library's share: the call minus its time inside transfers (reloj), or the CPU this
  // process spent in the call (the fake provider is another process).
  state.counters["biblioteca_ms"] = 1e3 * (total - red) / llamadas;
  Informar(state, Costo{(total - red) / llamadas, cpu / llamadas}, n);
  ::unsetenv("QUENTA_TEMP");
  ::unsetenv("SELVAR_AJUSTES");
}

}  // namespace

BENCHMARK(FirmaRSA2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(GeneraCFDExtBench)
    ->Name("GeneraCFDExt")
    ->Args({10, 0, 0})
    ->Args({10, 9000, 0})
    ->Args({10, 9000, 1})
    ->Args({100, 9000, 0})
    ->Args({500, 0, 0})
    ->Args({500, 9000, 0})
    ->Args({500, 9000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TimbrarCFDExtBench)->Name("TimbrarCFDExt")->Unit(benchmark::kMillisecond)->Iterations(30);
int main(int argc, char** argv) {
  // Sealing checks the certificate's validity: the engine's clock is fixed inside it.
  selvar::FijarReloj([] { return selvar::FechaUTC{std::chrono::seconds(trabajos::kAhoraPrueba)}; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
