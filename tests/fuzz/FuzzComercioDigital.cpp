// Comercio Digital answers: header lines and body as received, read as the stamping,
// cancellation and balance operations read them; an accepted stamp goes into the document the
// way the stamping job puts it there.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ApoyoFuzz.h"
#include "engine/ComercioDigital.h"
#include "engine/cfdCore33.h"

namespace {

// The input as an HTTP answer: header lines up to the first empty line, then the body.
void Partir(const std::string& entrada, std::vector<std::string>& encabezados, std::string& cuerpo) {
  std::size_t inicio = 0;
  while (inicio <= entrada.size()) {
    std::size_t fin = entrada.find('\n', inicio);
    if (fin == std::string::npos) fin = entrada.size();
    std::string linea = entrada.substr(inicio, fin - inicio);
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    inicio = fin + 1;
    if (linea.empty()) break;
    encabezados.push_back(linea);
  }
  if (inicio < entrada.size()) cuerpo = entrada.substr(inicio);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  std::vector<std::string> encabezados;
  std::string cuerpo;
  Partir(fuzz::Texto(datos, tamano), encabezados, cuerpo);
  try {
    std::string texto;
    selvar::RespuestaCancelacionCD(cuerpo, texto);
    selvar::RespuestaSaldoCD(encabezados, cuerpo, texto);
    if (!selvar::RespuestaTimbradoCD(encabezados, cuerpo, fuzz::kSello, texto)) return 0;

    selvar::TCFD33 cfd;
    FUZZ_EXIGIR(cfd.CargarDeTexto(fuzz::kComprobante));
    cfd.Timbre11.LoadXML(texto);
    cfd.InsertarTimbre();
    if (cfd.TieneAddenda()) cfd.AddendaAlFinal();
    if (!cfd.CadenaOriginalTFD().empty() && cfd.Timbre11.Root.Get_SelloCFD() == cfd.Root.Get_Sello()) {
      cfd.Timbre11.Root.Get_UUID();
      cfd.GuardarEnArchivo(fuzz::Carpeta() / "timbrado.xml");
      selvar::TCFD33 guardado;
      FUZZ_EXIGIR(guardado.CargarDeArchivo(fuzz::Carpeta() / "timbrado.xml"));
      FUZZ_EXIGIR(guardado.CadenaOriginalTFD() == cfd.CadenaOriginalTFD());
    }
  } catch (const std::exception&) {
    // The stamping job turns an exception into an error code.
  }
  return 0;
}
