// A CFDI given as text (a document to stamp, a stamped document from a provider), in UTF-8 or in
// Windows-1252 under any declaration: what the stamping job does with a loaded document must
// neither crash nor leak, and a document it saves must load again with the same original string.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "ApoyoFuzz.h"
#include "engine/OpenSSLUtils.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"

namespace {

struct Credenciales {
  selvar::TX509Certificate certificado;
  selvar::TPKCS8 llave;
  Credenciales() {
    certificado.LoadFromCertificateFile(QUENTA_FUZZ_DATOS "/30001000000500003416.cer");
    if (!llave.LoadFromKeyFile(QUENTA_FUZZ_DATOS "/30001000000500003416.key", "12345678a")) std::abort();
  }
};

// Inside the test certificate's validity.
const selvar::FechaUTC kAhora = std::chrono::sys_days{std::chrono::year{2026} / 12 / 10};

std::string Timbre(const std::string& selloCFD) {
  return "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
         "UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-10T09:30:00\" "
         "RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + selloCFD + "\" NoCertificadoSAT=\"30001000000400002495\" "
         "SelloSAT=\"c2VsbG8=\"/>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  static const Credenciales credenciales;
  static const std::string ruta = fuzz::Carpeta() / "cfdi.xml";
  try {
    selvar::TCFD33 cfd;
    if (!cfd.CargarDeTexto(fuzz::Texto(datos, tamano))) return 0;
    // What the stamping job and the provider clients read of it.
    const std::string xml = cfd.XML();
    selvar::pac::LeerComprobante(xml);
    std::string sinAddenda;
    selvar::pac::QuitarAddenda(xml, sinAddenda);
    cfd.CalcularTransaccionID();
    cfd.CadenaOriginalTFD();
    if (cfd.Root.Get_Sello().empty()) cfd.Sellar(credenciales.certificado, credenciales.llave, kAhora);
    const std::string cadena = cfd.CadenaOriginal();

    // A stamp goes in, the Addenda stays last, the document is saved and read back.
    cfd.Timbre11.LoadXML(Timbre(cfd.Root.Get_Sello()));
    cfd.InsertarTimbre();
    if (cfd.TieneAddenda()) cfd.AddendaAlFinal();
    FUZZ_EXIGIR(!cfd.CadenaOriginalTFD().empty());
    // The stamp adds nothing to the document's original string.
    FUZZ_EXIGIR(cfd.CadenaOriginal() == cadena);
    cfd.GuardarEnArchivo(ruta);
    selvar::TCFD33 guardado;
    FUZZ_EXIGIR(guardado.CargarDeArchivo(ruta));
    FUZZ_EXIGIR(guardado.CadenaOriginal() == cfd.CadenaOriginal());
    FUZZ_EXIGIR(guardado.CadenaOriginalTFD() == cfd.CadenaOriginalTFD());
  } catch (const std::exception&) {
    // The jobs turn an exception into an error code; only crashes, leaks and broken properties count.
  }
  return 0;
}
