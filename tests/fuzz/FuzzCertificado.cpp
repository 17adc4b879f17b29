// Certificates: a certificate file in any form the library accepts (DER, PEM, PKCS#12) and the
// Base64 text of one, as the jobs receive them; then everything the seal and the cancellation
// request take from a certificate.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ApoyoFuzz.h"
#include "engine/CancelaSAT.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdCore33.h"
#include "engine/cfdCryptoUtils.h"

namespace {

const selvar::FechaUTC kAhora = std::chrono::sys_days{std::chrono::year{2026} / 12 / 10};

struct Llave {
  selvar::TPKCS8 llave;
  Llave() {
    if (!llave.LoadFromKeyFile(QUENTA_FUZZ_DATOS "/30001000000500003416.key", "12345678a")) std::abort();
  }
};

void Usar(const selvar::TX509Certificate& certificado) {
  static const Llave llave;
  certificado.IssuerName();
  certificado.SerialNumber();
  certificado.PublicKeyText();
  certificado.CertificatePEM();
  try {
    certificado.NotBefore();
    certificado.NotAfter();
  } catch (const selvar::EOpenSSL&) {
    // A date the library cannot read is reported as such.
  }
  const std::string texto = certificado.CertificateText();
  // The text the jobs hand around loads back into the same certificate.
  selvar::TX509Certificate copia;
  copia.LoadFromText(texto);
  FUZZ_EXIGIR(copia.CertificateText() == texto);
  certificado.VerificarFirma("prueba", std::vector<unsigned char>(256, 1), selvar::kSHA256);

  selvar::TCFD33 cfd;
  cfd.Sellar(certificado, llave.llave, kAhora);
  try {
    selvar::SolicitudCancelacionSAT(texto, llave.llave.PrivateKeyText(), "EKU9003173C9",
                                    "5FB2822E-396D-4725-8521-CDC4BDD20CCF", kAhora);
  } catch (const std::exception&) {
    // Refused: no request leaves unsigned.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  static const std::string ruta = fuzz::Carpeta() / "certificado.cer";
  const std::string bytes = fuzz::Texto(datos, tamano);
  fuzz::Escribir(ruta, bytes);
  for (int forma = 0; forma < 3; ++forma) {
    selvar::TX509Certificate certificado;
    try {
      if (forma == 0) certificado.LoadFromCertificateFile(ruta);
      if (forma == 1) certificado.LoadFromText(selvar::BytesToBase64(datos, tamano));
      if (forma == 2) certificado.LoadFromText(bytes);
    } catch (const selvar::EOpenSSL&) {
      continue;
    }
    FUZZ_EXIGIR(certificado.Loaded());
    Usar(certificado);
  }
  return 0;
}
