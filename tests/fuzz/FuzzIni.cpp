// Job files: whatever bytes the job file holds, every read stays within the value limit and
// the write-back of a job (its error texts, a new stamp section) changes no other value.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "ApoyoFuzz.h"
#include "platform/IniFile.h"

namespace {

bool MismoNombre(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto minuscula = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (minuscula(a[i]) != minuscula(b[i])) return false;
  }
  return true;
}

using Valores = std::map<std::pair<std::string, std::string>, std::string>;

Valores Leer(const selvar::IniFile& ini) {
  Valores valores;
  for (const std::string& seccion : ini.ReadSections()) {
    for (const std::string& clave : ini.ReadSection(seccion)) {
      FUZZ_EXIGIR(ini.ValueExists(seccion, clave));
      const std::string valor = ini.ReadString(seccion, clave, "\x01ausente");
      FUZZ_EXIGIR(valor.size() <= selvar::IniFile::kMaxValor);
      valores.emplace(std::make_pair(seccion, clave), valor);
    }
  }
  return valores;
}

// What a job writes back: its error texts into Parametros, its stamp as a fresh Timbre section.
const std::pair<const char*, const char*> kParametros[] = {
    {"Bitacora", "/tmp/bitacora de proceso.txt"}, {"ErrorCad", "Proceso realizado con exito"}, {"ErrorExt", ""}};
const std::pair<const char*, const char*> kTimbre[] = {
    {"UUID", "5FB2822E-396D-4725-8521-CDC4BDD20CCF"}, {"FechaTimbrado", "2026-12-10T09:30:00"},
    {"CadenaOriginal", "||1.1|5FB2822E-396D-4725-8521-CDC4BDD20CCF|2026-12-10T09:30:00||"}};

bool Escrita(const std::string& seccion, const std::string& clave) {
  if (MismoNombre(seccion, "Timbre")) return true;
  if (!MismoNombre(seccion, "Parametros")) return false;
  for (const auto& [k, v] : kParametros)
    if (MismoNombre(clave, k)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  static const std::string ruta = fuzz::Carpeta() / "trabajo.ini";
  fuzz::Escribir(ruta, fuzz::Texto(datos, tamano));
  selvar::IniFile ini(ruta);
  try {
    const Valores antes = Leer(ini);
    // The keys every job reads, whether or not the file has them.
    for (const char* clave : {"XMLDestino", "PAC", "Mensajes", "Certificado", "LlavePrivada"})
      FUZZ_EXIGIR(ini.ReadString("Parametros", clave).size() <= selvar::IniFile::kMaxValor);

    for (const auto& [clave, valor] : kParametros) ini.WriteString("Parametros", clave, valor);
    ini.EraseSection("Timbre");
    FUZZ_EXIGIR(!ini.SectionExists("Timbre"));
    for (const auto& [clave, valor] : kTimbre) ini.WriteString("Timbre", clave, valor);

    for (const auto& [clave, valor] : kParametros) FUZZ_EXIGIR(ini.ReadString("Parametros", clave) == valor);
    for (const auto& [clave, valor] : kTimbre) FUZZ_EXIGIR(ini.ReadString("Timbre", clave) == valor);
    // A fresh reader of the file sees what the writer wrote, and every other value as before.
    const selvar::IniFile otro(ruta);
    for (const auto& [clave, valor] : kTimbre) FUZZ_EXIGIR(otro.ReadString("Timbre", clave) == valor);
    for (const auto& [nombre, valor] : antes) {
      if (Escrita(nombre.first, nombre.second)) continue;
      FUZZ_EXIGIR(otro.ReadString(nombre.first, nombre.second, "\x01ausente") == valor);
    }
    ini.DeleteKey("Parametros", "ErrorExt");
  } catch (const std::runtime_error&) {
    // A file that cannot be read or written is reported by the job; no finding.
  }
  return 0;
}
