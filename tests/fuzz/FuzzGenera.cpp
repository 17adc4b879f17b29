// The generation job on any job file: every section and numbered key it reads, the document it
// builds, seals and saves. The job's own Parametros come first, so the paths it opens and writes
// stay in the private folder whatever the rest of the file says.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ApoyoFuzz.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/Reloj.h"

namespace {

struct Entorno {
  std::string job = fuzz::Carpeta() / "fact_temp.ini";
  std::string temporal = fuzz::Carpeta() / "tmp";
  std::string destino = fuzz::Carpeta() / "F00000001.xml";
  std::string cabecera = std::string("[Parametros]\r\nCertificado=") + QUENTA_FUZZ_DATOS +
                         "/30001000000500003416.cer\r\nLlavePrivada=" + QUENTA_FUZZ_DATOS +
                         "/30001000000500003416.key\r\nXMLDestino=" + destino + "\r\n";
  Entorno() {
    ::setenv("QUENTA_TEMP", temporal.c_str(), 1);
    selvar::FijarReloj([] { return selvar::FechaUTC(std::chrono::sys_days{std::chrono::year{2026} / 12 / 10}); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  static const Entorno entorno;
  // A fresh log each time: the job reads it for every line it writes.
  std::error_code ec;
  std::filesystem::remove_all(entorno.temporal, ec);
  fuzz::Escribir(entorno.job, entorno.cabecera + fuzz::Texto(datos, tamano));
  // As the export runs it.
  try {
    selvar::ProcesoGeneraCFD(entorno.job, "12345678a");
  } catch (selvar::SelvarError& error) {
    try {
      selvar::RegistrarError(error);
    } catch (...) {
    }
  } catch (...) {
  }
  try {
    selvar::WriteErrorToJobFile(entorno.job);
  } catch (...) {
  }
  // Success always comes with the saved document, its original string and its seal.
  const selvar::EstadoSelvar& estado = selvar::Estado();
  if (estado.ErrorCode == 0) {
    FUZZ_EXIGIR(std::filesystem::is_regular_file(entorno.destino));
    FUZZ_EXIGIR(!estado.LastCadenaOriginal.empty() && !estado.LastSelloDigital.empty());
  }
  std::filesystem::remove(entorno.destino, ec);
  return 0;
}
