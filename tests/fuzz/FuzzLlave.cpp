// Private keys: an encrypted PKCS#8 key file opened with its password, and the Base64 text of an
// unencrypted key as the jobs hand it around; then what sealing and the key test do with a key.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "ApoyoFuzz.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdCryptoUtils.h"

namespace {

struct Certificado {
  selvar::TX509Certificate certificado;
  Certificado() { certificado.LoadFromCertificateFile(QUENTA_FUZZ_DATOS "/30001000000500003416.cer"); }
};

void Usar(const selvar::TPKCS8& llave) {
  static const Certificado certificado;
  const std::string texto = llave.PrivateKeyText();
  llave.PublicKeyText();
  llave.Corresponde(certificado.certificado);
  try {
    llave.Firmar("prueba", selvar::kSHA256);
  } catch (const selvar::EOpenSSL&) {
    // A key that cannot sign is reported as such.
  }
  // The text the jobs hand around loads back into the same key.
  if (!texto.empty()) {
    selvar::TPKCS8 copia;
    copia.LoadFromText(texto);
    FUZZ_EXIGIR(copia.PrivateKeyText() == texto);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  static const std::string ruta = fuzz::Carpeta() / "llave.key";
  const std::string bytes = fuzz::Texto(datos, tamano);
  fuzz::Escribir(ruta, bytes);
  try {
    selvar::TPKCS8 llave;
    if (llave.LoadFromKeyFile(ruta, "12345678a")) Usar(llave);
  } catch (const std::exception&) {
    FUZZ_EXIGIR(!"the key file loader never raises");
  }
  for (const std::string& texto : {selvar::BytesToBase64(datos, tamano), bytes}) {
    selvar::TPKCS8 llave;
    try {
      llave.LoadFromText(texto);
    } catch (const selvar::EOpenSSL&) {
      continue;
    }
    Usar(llave);
  }
  return 0;
}
