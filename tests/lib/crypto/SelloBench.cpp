// Original string and seal of a 10-concept and a 1000-concept invoice, beside one RSA-2048 signature.
// Built with the tests, not run by ctest:
//   build/tests/selvar_sello_bench
//   build/tests/selvar_sello_bench --documentos=DIR   (writes the two invoices)
//   tests/lib/crypto/PipelineSAT.sh build/tests/selvar_sello_bench   (xsltproc + openssl on them)
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "FacturaDePrueba.h"
#include "engine/cfdCore33.h"

using namespace selvar;

namespace {

const std::string kCsd = std::string(QUENTA_TEST_DATA) + "/sat/csd/30001000000500003416";

struct Credencial {
  std::string certificado;
  std::string llave;
  FechaUTC dentroDeVigencia;  // the moment the seals take as now
};

const Credencial& Cred() {
  static const Credencial cred = [] {
    TX509Certificate c;
    c.LoadFromCertificateFile(kCsd + ".cer");
    TPKCS8 k;
    k.LoadFromKeyFile(kCsd + ".key", "12345678a");
    return Credencial{c.CertificateText(), k.PrivateKeyText(), c.NotBefore() + std::chrono::hours(24)};
  }();
  return cred;
}

void CadenaOriginal(benchmark::State& state) {
  TCFD33 cfd;
  cfd.CargarDeTexto(oraculo::FacturaDePrueba(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(cfd.CadenaOriginal());
}

// What the generation job pays: certificate and key texts parsed, checks, original string, signature.
void CadenaYSello(benchmark::State& state) {
  TCFD33 cfd;
  cfd.CargarDeTexto(oraculo::FacturaDePrueba(static_cast<int>(state.range(0))));
  const Credencial& cred = Cred();
  for (auto _ : state) {
    if (cfd.Sellar(cred.certificado, cred.llave, cred.dentroDeVigencia) != "OK") state.SkipWithError("seal failed");
  }
}

// What a job pays once it holds the loaded certificate and key: checks, original string, signature.
void CadenaYSelloConObjetos(benchmark::State& state) {
  TCFD33 cfd;
  cfd.CargarDeTexto(oraculo::FacturaDePrueba(static_cast<int>(state.range(0))));
  TX509Certificate cert;
  cert.LoadFromText(Cred().certificado);
  TPKCS8 key;
  key.LoadFromText(Cred().llave);
  for (auto _ : state) {
    if (cfd.Sellar(cert, key, Cred().dentroDeVigencia) != "OK") state.SkipWithError("seal failed");
  }
}

void FirmaRSA2048(benchmark::State& state) {
  TPKCS8 k;
  k.LoadFromText(Cred().llave);
  const std::string texto(64, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(k.Firmar(texto, kSHA256));
}

}  // namespace

BENCHMARK(CadenaOriginal)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CadenaYSello)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CadenaYSelloConObjetos)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirmaRSA2048)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--documentos=", 13) == 0) {
      const std::string carpeta = argv[i] + 13;
      for (int n : {10, 1000})
        std::ofstream(carpeta + "/factura_" + std::to_string(n) + ".xml", std::ios::binary) << oraculo::FacturaDePrueba(n);
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
