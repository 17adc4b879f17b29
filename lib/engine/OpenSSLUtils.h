// Certificates and private keys of the issuer, over OpenSSL 3.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

#include "engine/ErrTrap.h"

namespace selvar {

// Failure of the crypto layer: a library error of code 7 whose message is the crypto layer's
// text. Callers read only the message; the oldest queued OpenSSL error is kept beside it.
class EOpenSSL : public SelvarError {
public:
  explicit EOpenSSL(const std::string& message);
  unsigned long CodigoOpenSSL() const { return codigo_; }
  const std::string& TextoOpenSSL() const { return texto_; }

private:
  unsigned long codigo_ = 0;
  std::string texto_;
};

using FechaUTC = std::chrono::system_clock::time_point;

// Digest kinds shared by the digest helpers and the signatures (0, 1, 2 as the callers pass them).
enum TipoDigest { kMD5 = 0, kSHA1 = 1, kSHA256 = 2 };

// The digest's implementation, fetched once per process.
const EVP_MD* AlgoritmoDigest(TipoDigest tipo);

// OpenSSL start-up; harmless when repeated.
void LoadOpenSSL();

// The text re-cut into lines of 64 characters, each ended by CR LF; line breaks in it are dropped.
std::string WrapBase64Lines(std::string_view text);

// One X.509 certificate read from DER, PEM or PKCS#12 (without password).
class TX509Certificate {
public:
  TX509Certificate() = default;
  TX509Certificate(const TX509Certificate&) = delete;
  TX509Certificate& operator=(const TX509Certificate&) = delete;
  virtual ~TX509Certificate();

  // Raise EOpenSSL naming the file when it is missing or holds no certificate in any accepted form.
  void LoadFromCertificateFile(const std::string& path);
  // Base64 of the DER form (line breaks allowed); EOpenSSL "Bad Base64 certificate encoding." otherwise.
  void LoadFromText(std::string_view text);

  bool Loaded() const { return cert_ != nullptr; }
  std::string IssuerName() const;
  // Validity bounds as instants (the certificate's times are UTC).
  FechaUTC NotBefore() const;
  FechaUTC NotAfter() const;
  // Serial number's bytes taken as characters: the CFDI's NoCertificado.
  std::string SerialNumber() const;
  std::string PublicKeyText() const;
  std::string CertificateText() const;
  std::string CertificatePEM() const;
  // RSA PKCS#1 v1.5 verification of a signature over data with this certificate's public key.
  bool VerificarFirma(std::string_view data, const std::vector<unsigned char>& firma,
                      TipoDigest tipo) const;

private:
  friend class TPKCS8;
  void Reemplazar(X509* cert);
  X509* cert_ = nullptr;
};

// One private key: opened from an encrypted PKCS#8 DER file with its password, or from the
// in-memory Base64 text of its unencrypted form.
class TPKCS8 {
public:
  TPKCS8();
  TPKCS8(const TPKCS8&) = delete;
  TPKCS8& operator=(const TPKCS8&) = delete;
  virtual ~TPKCS8();

  // False for a missing file, a file that is no encrypted PKCS#8 key, or a wrong password; never raises.
  bool LoadFromKeyFile(const std::string& path, std::string_view password);
  // EOpenSSL "Bad Base64 Private Key encoding." when the text holds no key.
  void LoadFromText(std::string_view text);

  bool Loaded() const { return key_ != nullptr; }
  // Base64 of the unencrypted PKCS#1 key on one line: kept in memory only.
  std::string PrivateKeyText() const;
  std::string PublicKeyText() const;
  // Whether this is the private key of the certificate's public key.
  bool Corresponde(const TX509Certificate& certificado) const;
  // RSA PKCS#1 v1.5 signature of data over its digest; raises EOpenSSL when no signature results.
  std::vector<unsigned char> Firmar(std::string_view data, TipoDigest tipo) const;
  // Firmar, and the signature checked with the certificate's public key the first time this key
  // signs for that certificate (the pair stays known while both stay loaded): a key that gives
  // wrong signatures is found there, and every later RSA result is checked by OpenSSL itself.
  // EOpenSSL "Unable to sign with the private key." when the check fails.
  std::vector<unsigned char> FirmarVerificado(std::string_view data, TipoDigest tipo,
                                              const TX509Certificate& certificado) const;

private:
  void Reemplazar(EVP_PKEY* key);
  EVP_PKEY* key_ = nullptr;
};

}  // namespace selvar
