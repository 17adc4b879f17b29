// Ecodex answers: any body that comes back is classified, and a stamped document in it goes the
// way the stamping job takes it (compared with the document sent, its stamp checked against the
// seal sent, the Addenda put back, the document loaded and its stamp read).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "ApoyoFuzz.h"
#include "engine/Ecodex.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"
#include "platform/HttpCliente.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  try {
    std::string respuesta = selvar::LineasCRLF(fuzz::Texto(datos, tamano));
    const int clase = selvar::TEcodexEngine::ClasificarRespuesta(respuesta);
    FUZZ_EXIGIR(clase >= 0 && clase <= 9);
    if (clase != 2) return 0;

    // The document sent carries no certificate, so no seal in it can verify: whatever came
    // back, it is never taken as the document sent plus its stamp, nor as a valid download.
    FUZZ_EXIGIR(!selvar::pac::MotivoTimbradoAjeno(fuzz::kComprobante, respuesta).empty());
    FUZZ_EXIGIR(!selvar::pac::MotivoDescargaInvalida(respuesta).empty() ||
                selvar::pac::SelloCFDDeComprobanteTimbrado(respuesta) != fuzz::kSello);
    const std::string conAddenda = selvar::pac::ReinsertarAddenda(respuesta, fuzz::kComprobante);
    if (selvar::pac::SelloCFDDeComprobanteTimbrado(respuesta) != fuzz::kSello) return 0;
    // The stamp of the seal sent survives the Addenda's return.
    FUZZ_EXIGIR(selvar::pac::SelloCFDDeComprobanteTimbrado(conAddenda) == fuzz::kSello);
    selvar::TCFD33 cfd;
    if (!cfd.CargarDeTexto(conAddenda)) return 0;
    if (!cfd.CadenaOriginalTFD().empty() && cfd.Timbre11.Root.Get_SelloCFD() == cfd.Root.Get_Sello()) {
      cfd.Timbre11.Root.Get_UUID();
      cfd.Timbre11.Root.Get_SelloSAT();
      cfd.GuardarEnArchivo(fuzz::Carpeta() / "timbrado.xml");
    }
  } catch (const std::exception&) {
    // The stamping job turns an exception into an error code.
  }
  return 0;
}
