// Original string and seal of a 10-concept and a 1000-concept invoice, beside one RSA-2048 signature;
// reading a stamping answer whose stamp carries 10k, 40k or 100k attributes, beside reading a
// genuine answer of the same size.
// Built with the tests, not run by ctest:
//   build/tests/selvar_sello_bench
//   build/tests/selvar_sello_bench --documentos=DIR   (writes the two invoices)
//   tests/lib/crypto/PipelineSAT.sh build/tests/selvar_sello_bench   (xsltproc + openssl on them)
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include "FacturaDePrueba.h"
#include "engine/Ecodex.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"
#include "engine/cfdUtils.h"
#include "platform/HttpCliente.h"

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

// A stamping answer as Ecodex sends it: `conceptos` concepts sealed, one stamp of that seal in the
// tax authority's form, `atributos` more attributes on the stamp.
std::string RespuestaTimbrado(int conceptos, int atributos) {
  TCFD33 cfd;
  cfd.CargarDeTexto(oraculo::FacturaDePrueba(conceptos));
  cfd.Sellar(Cred().certificado, Cred().llave, Cred().dentroDeVigencia);
  std::string extra;
  for (int i = 0; i < atributos; ++i) extra += " a" + std::to_string(i) + "=\"1\"";
  std::string xml = cfd.XML();
  xml.insert(xml.rfind("</cfdi:Comprobante>"),
             "<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\""
             " Version=\"1.1\" UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-14T10:00:05\""
             " RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + cfd.Root.Get_Sello() +
             "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"" + extra +
             "/></cfdi:Complemento>");
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><RespuestaTimbraXML "
         "xmlns=\"http://Ecodex.WS.Model/2011/CFDI\"><ComprobanteXML><DatosXML>" + XMLEscape(xml) +
         "</DatosXML></ComprobanteXML></RespuestaTimbraXML></s:Body></s:Envelope>";
}

// The hostile answer with `atributos` attributes on its stamp, and a genuine one (more concepts,
// no extra attribute) at least as large.
struct ParDeRespuestas {
  std::string hostil, genuina;
};
const ParDeRespuestas& Respuestas(int atributos) {
  static std::map<int, ParDeRespuestas> hechas;
  auto it = hechas.find(atributos);
  if (it != hechas.end()) return it->second;
  ParDeRespuestas par{RespuestaTimbrado(10, atributos), ""};
  const std::size_t uno = RespuestaTimbrado(1, 0).size(), dos = RespuestaTimbrado(2, 0).size();
  int conceptos = static_cast<int>((par.hostil.size() - uno) / (dos - uno)) + 1;
  while ((par.genuina = RespuestaTimbrado(conceptos, 0)).size() < par.hostil.size()) conceptos += 1 + conceptos / 100;
  return hechas.emplace(atributos, std::move(par)).first->second;
}

// What the client does with a stamping answer's body up to the stamp's check: the body's
// encoding and shape, the envelope's reading, the stamped CFDI parsed and its stamp checked.
std::string LeerRespuesta(const std::string& cuerpo) {
  std::string motivo = pac::MotivoRespuestaIlegible(cuerpo);
  if (!motivo.empty()) return motivo;
  std::string r = LineasCRLF(cuerpo);
  if (TEcodexEngine::ClasificarRespuesta(r) != 2) return "sin CFDI";
  return pac::MotivoTimbreEnComprobante(r);
}

void RechazoDeRespuestaHostil(benchmark::State& state) {
  const ParDeRespuestas& par = Respuestas(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (LeerRespuesta(par.hostil).empty()) state.SkipWithError("the hostile answer was taken");
  }
  state.counters["bytes"] = static_cast<double>(par.hostil.size());
}

void LecturaDeRespuestaGenuina(benchmark::State& state) {
  const ParDeRespuestas& par = Respuestas(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!LeerRespuesta(par.genuina).empty()) state.SkipWithError("the genuine answer was refused");
  }
  state.counters["bytes"] = static_cast<double>(par.genuina.size());
}

// What the parser alone costs on the hostile stamped CFDI, without the bound in front of it.
void ParserSinCotaSobreLaHostil(benchmark::State& state) {
  std::string r = LineasCRLF(Respuestas(static_cast<int>(state.range(0))).hostil);
  TEcodexEngine::ClasificarRespuesta(r);
  for (auto _ : state) {
    xmlDoc* d = xmlReadMemory(r.data(), static_cast<int>(r.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d) state.SkipWithError("not parsed");
    xmlFreeDoc(d);
  }
}

}  // namespace

// Same number of runs for the hostile answer and its genuine reference.
BENCHMARK(RechazoDeRespuestaHostil)->Arg(10000)->Arg(40000)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(LecturaDeRespuestaGenuina)->Arg(10000)->Arg(40000)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ParserSinCotaSobreLaHostil)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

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
