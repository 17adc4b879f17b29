#include "engine/OpenSSLUtils.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "engine/cfdCryptoUtils.h"
#include "platform/IniFile.h"

namespace selvar {

namespace {

struct LiberaBIO { void operator()(BIO* b) const { BIO_free_all(b); } };
struct LiberaX509 { void operator()(X509* x) const { X509_free(x); } };
struct LiberaPKey { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct LiberaP12 { void operator()(PKCS12* p) const { PKCS12_free(p); } };
struct LiberaSig { void operator()(X509_SIG* s) const { X509_SIG_free(s); } };
struct LiberaP8 { void operator()(PKCS8_PRIV_KEY_INFO* p) const { PKCS8_PRIV_KEY_INFO_free(p); } };
struct LiberaMdCtx { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
using BIOPtr = std::unique_ptr<BIO, LiberaBIO>;
using X509Ptr = std::unique_ptr<X509, LiberaX509>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, LiberaPKey>;

// Old PKCS#8 and PKCS#12 schemes (RC2, single DES, ...) live in OpenSSL's legacy provider,
// which is loaded only when such a scheme was refused as unsupported.
bool FalloPorAlgoritmoNoSoportado() {
  bool noSoportado = false;
  for (unsigned long e = ERR_get_error(); e != 0; e = ERR_get_error())
    if (ERR_GET_REASON(e) == ERR_R_UNSUPPORTED) noSoportado = true;
  return noSoportado;
}

// Loaded once for the rest of the process; released at exit, before OpenSSL's own cleanup.
class ProveedorLegado {
public:
  ProveedorLegado()
      // Loading a provider explicitly switches off the implicit default one, so load both.
      : legado_(OSSL_PROVIDER_load(nullptr, "legacy")), base_(OSSL_PROVIDER_load(nullptr, "default")) {}
  ~ProveedorLegado() {
    if (legado_) OSSL_PROVIDER_unload(legado_);
    if (base_) OSSL_PROVIDER_unload(base_);
  }
  bool Cargado() const { return legado_ && base_; }

private:
  OSSL_PROVIDER* legado_;
  OSSL_PROVIDER* base_;
};

bool CargarProveedorLegado() {
  static const ProveedorLegado proveedor;
  return proveedor.Cargado();
}

// n = p q for an RSA key that carries its factors. OpenSSL falls back on d when the factors are
// wrong, so such a key still signs; but it is damaged and is refused.
bool FactoresCoherentes(const EVP_PKEY* key) {
  struct LiberaBN { void operator()(BIGNUM* b) const { BN_clear_free(b); } };
  using BNPtr = std::unique_ptr<BIGNUM, LiberaBN>;
  BIGNUM *n = nullptr, *p = nullptr, *q = nullptr;
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_FACTOR1, &p);
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_FACTOR2, &q);
  BNPtr bn(n), bp(p), bq(q), producto(BN_new());
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  ERR_clear_error();
  if (!bn || !bp || !bq) return true;  // not RSA, or no factors: nothing to compare
  return producto && ctx && BN_mul(producto.get(), bp.get(), bq.get(), ctx.get()) == 1 &&
         BN_cmp(producto.get(), bn.get()) == 0;
}

// A damaged key file can still decrypt into a key whose parts do not belong together: its factors
// are compared and a trial signature is checked with the key's own public part.
bool LlaveCoherente(EVP_PKEY* key) {
  static constexpr unsigned char kPrueba[] = "prueba de coherencia";
  std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> firmar(EVP_MD_CTX_new());
  std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> verificar(EVP_MD_CTX_new());
  std::vector<unsigned char> firma(static_cast<size_t>(std::max(EVP_PKEY_get_size(key), 1)));
  size_t len = firma.size();
  const bool ok = FactoresCoherentes(key) && firmar && verificar &&
                  EVP_DigestSignInit(firmar.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
                  EVP_DigestSign(firmar.get(), firma.data(), &len, kPrueba, sizeof kPrueba) == 1 &&
                  EVP_DigestVerifyInit(verificar.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
                  EVP_DigestVerify(verificar.get(), firma.data(), len, kPrueba, sizeof kPrueba) == 1;
  ERR_clear_error();
  return ok;
}


// Base64 of a DER encoding produced by one of OpenSSL's i2d functions; the buffer is wiped.
template <typename T, typename F>
std::string DerEnBase64(const T* objeto, F i2d) {
  unsigned char* der = nullptr;
  const int len = i2d(objeto, &der);
  if (len <= 0) return {};
  std::string texto = BytesToBase64(der, static_cast<size_t>(len));
  OPENSSL_clear_free(der, static_cast<size_t>(len));
  return texto;
}

// A certificate file is never asked for a password on the terminal.
int SinContrasena(char*, int, int, void*) { return 0; }

int DosDigitos(const char* p) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
    throw EOpenSSL("Invalid ASN1 date format (invalid char).");
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// Certificates carry their validity in UTC: the fields are read as such.
FechaUTC FechaASN1(const ASN1_TIME* t) {
  if (t == nullptr) throw EOpenSSL("Invalid ASN1 date format.");
  const char* s = reinterpret_cast<const char*>(ASN1_STRING_get0_data(t));
  const int n = ASN1_STRING_length(t);
  int anio = 0;
  int pos = 0;
  if (ASN1_STRING_type(t) == V_ASN1_UTCTIME) {
    if (n < 10) throw EOpenSSL("Invalid ASN1 UTC date format (too short).");
    anio = DosDigitos(s);
    anio += anio < 50 ? 2000 : 1900;
    pos = 2;
  } else if (ASN1_STRING_type(t) == V_ASN1_GENERALIZEDTIME) {
    if (n < 12) throw EOpenSSL("Invalid ASN1 generic date format (too short).");
    anio = DosDigitos(s) * 100 + DosDigitos(s + 2);
    pos = 4;
  } else {
    throw EOpenSSL("Invalid ASN1 date format.");
  }
  const int mes = DosDigitos(s + pos);
  const int dia = DosDigitos(s + pos + 2);
  const int hora = DosDigitos(s + pos + 4);
  const int minuto = DosDigitos(s + pos + 6);
  int segundo = 0;
  const int ps = pos + 8;
  if (ps + 1 < n && s[ps] >= '0' && s[ps] <= '9' && s[ps + 1] >= '0' && s[ps + 1] <= '9')
    segundo = DosDigitos(s + ps);
  using namespace std::chrono;
  const year_month_day fecha{year{anio}, month{static_cast<unsigned>(mes)},
                             day{static_cast<unsigned>(dia)}};
  if (!fecha.ok() || hora > 23 || minuto > 59 || segundo > 60)
    throw EOpenSSL("Invalid ASN1 date format.");
  return sys_days{fecha} + hours{hora} + minutes{minuto} + seconds{segundo};
}

X509* CertificadoDePKCS12(PKCS12* p12) {
  EVP_PKEY* llave = nullptr;
  X509* cert = nullptr;
  PKCS12_parse(p12, nullptr, &llave, &cert, nullptr);
  EVP_PKEY_free(llave);
  return cert;
}

// Certificate of a PKCS#12 file without password.
X509* LeerPKCS12(BIO* bio) {
  std::unique_ptr<PKCS12, LiberaP12> p12(d2i_PKCS12_bio(bio, nullptr));
  if (!p12) return nullptr;
  X509* cert = CertificadoDePKCS12(p12.get());
  if (!cert && FalloPorAlgoritmoNoSoportado() && CargarProveedorLegado())
    cert = CertificadoDePKCS12(p12.get());
  return cert;
}

// The last certificate file and the last key file read, kept for the next job of the same issuer:
// opening an encrypted key derives its password (thousands of digests), which costs more than the
// seal itself. An entry serves only while the file is the very same one, unchanged, and, for the
// key, only for the password that opened it, known by a salted digest.
//
// One stat tells "unchanged" without reading the file: any write changes its size or its change
// time (which, unlike the modification time, no program can set back), a replacement its inode.
struct FirmaArchivo {
  bool valida = false;  // a regular file of a certificate's or a key's size
  bool grande = false;  // there, but larger than any certificate or key
  unsigned long long dispositivo = 0, inodo = 0, tamano = 0;
  long long modificado = 0, modificadoNs = 0, cambiado = 0, cambiadoNs = 0;
  bool operator==(const FirmaArchivo&) const = default;
};

// Certificates and keys are a few kilobytes; anything far larger is not one.
constexpr std::size_t kTamMaximoCertificado = std::size_t{1} << 20;

FirmaArchivo FirmaDe(const std::string& ruta) {
  FirmaArchivo f;
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
  if (static_cast<unsigned long long>(st.st_size) > kTamMaximoCertificado) {
    f.grande = true;
    return f;
  }
  f.valida = true;
  f.dispositivo = st.st_dev;
  f.inodo = st.st_ino;
  f.tamano = static_cast<unsigned long long>(st.st_size);
  f.modificado = st.st_mtim.tv_sec;
  f.modificadoNs = st.st_mtim.tv_nsec;
  f.cambiado = st.st_ctim.tv_sec;
  f.cambiadoNs = st.st_ctim.tv_nsec;
  return f;
}

// The bytes of a file not served from memory, or nothing when it cannot be read (`grande`: it grew
// past any certificate's size meanwhile).
std::optional<std::string> LeerFirmado(const std::string& ruta, bool& grande) {
  grande = false;
  try {
    bool existe = false;
    std::string bytes = LeerArchivoCompleto(ruta, &existe, kTamMaximoCertificado);
    if (existe) return bytes;
  } catch (const std::exception&) {
    std::error_code ec;
    const auto tam = std::filesystem::file_size(ruta, ec);
    grande = !ec && tam > kTamMaximoCertificado;
  }
  return std::nullopt;
}

// A read-only memory BIO over `bytes`, which must outlive it.
BIO* BioDeBytes(const std::string& bytes) {
  return BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
}

using Huella = std::array<unsigned char, 32>;

Huella HuellaDeClave(std::string_view clave) {
  static const std::array<unsigned char, 16> sal = [] {
    std::array<unsigned char, 16> s{};
    if (RAND_bytes(s.data(), static_cast<int>(s.size())) != 1) s.fill(0);
    return s;
  }();
  Huella h{};
  unsigned int largo = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 && EVP_DigestUpdate(ctx, sal.data(), sal.size()) == 1 &&
      EVP_DigestUpdate(ctx, clave.data(), clave.size()) == 1)
    EVP_DigestFinal_ex(ctx, h.data(), &largo);
  EVP_MD_CTX_free(ctx);
  return h;
}

struct CertificadoRecordado {
  std::string ruta;
  FirmaArchivo firma;
  X509* cert = nullptr;
  ~CertificadoRecordado() { X509_free(cert); }
};

struct LlaveRecordada {
  std::string ruta;
  FirmaArchivo firma;
  Huella huella{};
  EVP_PKEY* key = nullptr;
  ~LlaveRecordada() { EVP_PKEY_free(key); }
};

// The last key and certificate whose signature was verified, both held so that neither pointer
// can come back as another key or certificate.
struct ParVerificado {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~ParVerificado() {
    EVP_PKEY_free(key);
    X509_free(cert);
  }
};

ParVerificado& UltimoParVerificado() {
  static ParVerificado r;
  return r;
}

CertificadoRecordado& UltimoCertificado() {
  static CertificadoRecordado r;
  return r;
}

LlaveRecordada& UltimaLlave() {
  static LlaveRecordada r;
  return r;
}

}  // namespace

const EVP_MD* AlgoritmoDigest(TipoDigest tipo) {
  // Fetched once: the implicit fetch behind EVP_sha256() and the like costs more than a short
  // digest itself. Released when the library unloads.
  struct Buscados {
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    ~Buscados() {
      EVP_MD_free(md5);
      EVP_MD_free(sha1);
      EVP_MD_free(sha256);
    }
  };
  static const Buscados buscados;
  switch (tipo) {
    case kMD5: return buscados.md5 ? buscados.md5 : EVP_md5();
    case kSHA1: return buscados.sha1 ? buscados.sha1 : EVP_sha1();
    case kSHA256: return buscados.sha256 ? buscados.sha256 : EVP_sha256();
  }
  throw EOpenSSL("Unknown digest type.");
}

EOpenSSL::EOpenSSL(const std::string& message) : SelvarError(kErrorGeneral, message, "") {
  codigo_ = ERR_get_error();
  if (codigo_ != 0) {
    char buf[256];
    ERR_error_string_n(codigo_, buf, sizeof buf);
    texto_ = buf;
  }
  ERR_clear_error();  // later operations start from an empty queue
}

void LoadOpenSSL() {
  OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                          OPENSSL_INIT_ADD_ALL_DIGESTS,
                      nullptr);
}

std::string WrapBase64Lines(std::string_view text) {
  std::string limpio;
  limpio.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r') limpio += c;
  std::string out;
  for (size_t i = 0; i < limpio.size(); i += 64) {
    out.append(limpio, i, 64);
    out += "\r\n";
  }
  return out;
}

// ---- TX509Certificate ----

TX509Certificate::~TX509Certificate() { X509_free(cert_); }

void TX509Certificate::Reemplazar(X509* cert) {
  X509_free(cert_);
  cert_ = cert;
}

void TX509Certificate::LoadFromCertificateFile(const std::string& path) {
  const FirmaArchivo firma = FirmaDe(path);
  auto demasiadoGrande = [&] {
    return EOpenSSL("El archivo del certificado es demasiado grande para ser un certificado (" + path + ")");
  };
  if (firma.grande) throw demasiadoGrande();
  if (!firma.valida) throw EOpenSSL("Certificate file not found (" + path + ")");
  CertificadoRecordado& recordado = UltimoCertificado();
  if (recordado.cert && recordado.ruta == path && recordado.firma == firma && X509_up_ref(recordado.cert) == 1) {
    Reemplazar(recordado.cert);
    return;
  }
  bool grande = false;
  const std::optional<std::string> bytes = LeerFirmado(path, grande);
  if (grande) throw demasiadoGrande();
  if (!bytes) throw EOpenSSL("Certificate file not found (" + path + ")");
  BIOPtr bio(BioDeBytes(*bytes));
  if (!bio) throw EOpenSSL("Error creating BIO.");
  X509Ptr cert(d2i_X509_bio(bio.get(), nullptr));
  if (!cert) {
    ERR_clear_error();
    BIO_reset(bio.get());
    cert.reset(PEM_read_bio_X509_AUX(bio.get(), nullptr, SinContrasena, nullptr));
  }
  if (!cert) {
    ERR_clear_error();
    BIO_reset(bio.get());
    cert.reset(LeerPKCS12(bio.get()));
  }
  if (!cert) throw EOpenSSL("Unable to read certificate from file " + path + ".");
  Reemplazar(cert.release());
  if (X509_up_ref(cert_) == 1) {
    X509_free(recordado.cert);
    recordado.cert = cert_;
    recordado.ruta = path;
    recordado.firma = firma;
  }
}

void TX509Certificate::LoadFromText(std::string_view text) {
  std::vector<unsigned char> der;
  const unsigned char* p = nullptr;
  X509* cert = nullptr;
  if (Base64ToBytes(text, der) && !der.empty()) {
    p = der.data();
    cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  }
  if (cert == nullptr) throw EOpenSSL("Bad Base64 certificate encoding.");
  Reemplazar(cert);
}

std::string TX509Certificate::IssuerName() const {
  if (!cert_) return {};
  char buf[1024];
  if (X509_NAME_oneline(X509_get_issuer_name(cert_), buf, sizeof buf) == nullptr) return {};
  return buf;
}

FechaUTC TX509Certificate::NotBefore() const {
  return FechaASN1(cert_ ? X509_get0_notBefore(cert_) : nullptr);
}

FechaUTC TX509Certificate::NotAfter() const {
  return FechaASN1(cert_ ? X509_get0_notAfter(cert_) : nullptr);
}

std::string TX509Certificate::SerialNumber() const {
  if (!cert_) return {};
  const ASN1_INTEGER* serie = X509_get0_serialNumber(cert_);
  const unsigned char* bytes = ASN1_STRING_get0_data(serie);
  const int n = ASN1_STRING_length(serie);
  std::string out;
  for (int i = 0; i < n && out.size() < 21 && bytes[i] != 0; ++i)
    out += static_cast<char>(bytes[i]);
  return out;
}

std::string TX509Certificate::PublicKeyText() const {
  if (!cert_) return {};
  return DerEnBase64(X509_get0_pubkey(cert_), i2d_PUBKEY);
}

std::string TX509Certificate::CertificateText() const {
  if (!cert_) return {};
  return DerEnBase64(cert_, i2d_X509);
}

std::string TX509Certificate::CertificatePEM() const {
  if (!cert_) return {};
  const std::string cuerpo = CertificateText();
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < cuerpo.size(); i += 64) pem.append(cuerpo, i, 64).append("\n");
  return pem + "-----END CERTIFICATE-----\n";
}

bool TX509Certificate::VerificarFirma(std::string_view data, const std::vector<unsigned char>& firma,
                                      TipoDigest tipo) const {
  if (!cert_) return false;
  std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
  EVP_PKEY* publica = X509_get0_pubkey(cert_);
  const bool ok = ctx && publica &&
                  EVP_DigestVerifyInit(ctx.get(), nullptr, AlgoritmoDigest(tipo), nullptr, publica) == 1 &&
                  EVP_DigestVerify(ctx.get(), firma.data(), firma.size(),
                                   reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  ERR_clear_error();
  return ok;
}

// ---- TPKCS8 ----

TPKCS8::TPKCS8() { LoadOpenSSL(); }

TPKCS8::~TPKCS8() { EVP_PKEY_free(key_); }

void TPKCS8::Reemplazar(EVP_PKEY* key) {
  EVP_PKEY_free(key_);
  key_ = key;
}

bool TPKCS8::LoadFromKeyFile(const std::string& path, std::string_view password) {
  const FirmaArchivo firma = FirmaDe(path);
  if (!firma.valida) return false;
  LlaveRecordada& recordada = UltimaLlave();
  const Huella huella = HuellaDeClave(password);
  if (recordada.key && recordada.ruta == path && recordada.firma == firma &&
      CRYPTO_memcmp(recordada.huella.data(), huella.data(), huella.size()) == 0 && EVP_PKEY_up_ref(recordada.key) == 1) {
    Reemplazar(recordada.key);
    return true;
  }
  bool grande = false;
  std::optional<std::string> bytes = LeerFirmado(path, grande);
  if (!bytes) return false;
  BIOPtr bio(BioDeBytes(*bytes));
  if (!bio) {
    ERR_clear_error();
    return false;
  }
  std::unique_ptr<X509_SIG, LiberaSig> cifrada(d2i_PKCS8_bio(bio.get(), nullptr));
  if (!cifrada) {
    ERR_clear_error();
    return false;
  }
  // The password may hold zero bytes: its full length is passed.
  const int largo = static_cast<int>(password.size());
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, LiberaP8> p8(PKCS8_decrypt(cifrada.get(), password.data(), largo));
  if (!p8 && FalloPorAlgoritmoNoSoportado() && CargarProveedorLegado())
    p8.reset(PKCS8_decrypt(cifrada.get(), password.data(), largo));
  EVP_PKEY* key = p8 ? EVP_PKCS82PKEY(p8.get()) : nullptr;
  ERR_clear_error();
  if (key != nullptr && !LlaveCoherente(key)) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
  if (key == nullptr) return false;
  Reemplazar(key);
  if (EVP_PKEY_up_ref(key_) == 1) {
    EVP_PKEY_free(recordada.key);
    recordada.key = key_;
    recordada.ruta = path;
    recordada.firma = firma;
    recordada.huella = huella;
  }
  return true;
}

void TPKCS8::LoadFromText(std::string_view text) {
  std::vector<unsigned char> der;
  EVP_PKEY* key = nullptr;
  if (Base64ToBytes(text, der) && !der.empty()) {
    const unsigned char* p = der.data();
    key = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size()));
    if (key == nullptr) {
      p = der.data();
      key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size()));
    }
    OPENSSL_cleanse(der.data(), der.size());
  }
  if (key == nullptr) throw EOpenSSL("Bad Base64 Private Key encoding.");
  Reemplazar(key);
}

std::string TPKCS8::PrivateKeyText() const {
  if (!key_) return {};
  return DerEnBase64(key_, i2d_PrivateKey);
}

std::string TPKCS8::PublicKeyText() const {
  if (!key_) return {};
  return DerEnBase64(key_, i2d_PUBKEY);
}

bool TPKCS8::Corresponde(const TX509Certificate& certificado) const {
  if (!key_ || !certificado.cert_) return false;
  const EVP_PKEY* publica = X509_get0_pubkey(certificado.cert_);
  const bool iguales = publica && EVP_PKEY_eq(publica, key_) == 1;
  ERR_clear_error();
  return iguales;
}

std::vector<unsigned char> TPKCS8::Firmar(std::string_view data, TipoDigest tipo) const {
  if (!key_) throw EOpenSSL("Private key not loaded.");
  std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  size_t len = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, AlgoritmoDigest(tipo), nullptr, key_) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &len, bytes, data.size()) != 1)
    throw EOpenSSL("Unable to sign with the private key.");
  std::vector<unsigned char> firma(len);
  if (EVP_DigestSign(ctx.get(), firma.data(), &len, bytes, data.size()) != 1 || len == 0)
    throw EOpenSSL("Unable to sign with the private key.");
  firma.resize(len);
  return firma;
}

std::vector<unsigned char> TPKCS8::FirmarVerificado(std::string_view data, TipoDigest tipo,
                                                    const TX509Certificate& certificado) const {
  std::vector<unsigned char> firma = Firmar(data, tipo);
  ParVerificado& par = UltimoParVerificado();
  if (par.key == key_ && par.cert == certificado.cert_) return firma;
  if (!certificado.VerificarFirma(data, firma, tipo)) throw EOpenSSL("Unable to sign with the private key.");
  if (EVP_PKEY_up_ref(key_) == 1) {
    if (X509_up_ref(certificado.cert_) == 1) {
      EVP_PKEY_free(par.key);
      X509_free(par.cert);
      par.key = key_;
      par.cert = certificado.cert_;
    } else {
      EVP_PKEY_free(key_);
    }
  }
  return firma;
}

}  // namespace selvar
