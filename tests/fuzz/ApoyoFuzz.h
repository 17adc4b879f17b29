// What the fuzz targets share: a private folder for the inputs that the library reads from a
// file, and a check that stops the run when a property of the library does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// One folder per process, removed when the process ends normally.
class CarpetaPrivada {
 public:
  CarpetaPrivada() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "quenta-fuzz-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
    ruta_ = plantilla;
  }
  ~CarpetaPrivada() {
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  std::string operator/(const std::string& nombre) const { return ruta_ + "/" + nombre; }

 private:
  std::string ruta_;
};

inline const CarpetaPrivada& Carpeta() {
  static const CarpetaPrivada carpeta;
  return carpeta;
}

inline void Escribir(const std::string& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) std::abort();
}

inline std::string Texto(const std::uint8_t* datos, std::size_t tamano) {
  return std::string(reinterpret_cast<const char*>(datos), tamano);
}

// A sealed CFDI with an Addenda, as the stamping job sends it; its seal is the SelloCFD that a
// stamp for it must carry.
inline constexpr const char* kSello = "c2VsbG8gZGUgcHJ1ZWJh";
inline const std::string kComprobante =
    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Folio=\"123\" "
                "Fecha=\"2026-12-10T09:30:00\" NoCertificado=\"30001000000500003416\" Sello=\"") +
    kSello +
    "\" Certificado=\"\" Moneda=\"MXN\" SubTotal=\"1000\" Total=\"1160\" TipoDeComprobante=\"I\" "
    "FormaPago=\"03\" MetodoPago=\"PUE\" LugarExpedicion=\"06000\">"
    "<cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"Escuela\" RegimenFiscal=\"601\"/>"
    "<cfdi:Receptor Rfc=\"XAXX010101000\" UsoCFDI=\"G03\"/>"
    "<cfdi:Conceptos><cfdi:Concepto ClaveProdServ=\"01010101\" ClaveUnidad=\"H87\" Cantidad=\"1\" "
    "Descripcion=\"Pieza\" ValorUnitario=\"1000\" Importe=\"1000\"/></cfdi:Conceptos>"
    "<cfdi:Addenda><Pedido xmlns=\"urn:pedido\" Numero=\"42\"/></cfdi:Addenda>"
    "</cfdi:Comprobante>\r\n";

// A broken property is a finding like a crash: libFuzzer keeps the input that broke it.
#define FUZZ_EXIGIR(condicion)                                                          \
  do {                                                                                  \
    if (!(condicion)) {                                                                 \
      std::fprintf(stderr, "%s:%d: no se cumple: %s\n", __FILE__, __LINE__, #condicion); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

}  // namespace fuzz
