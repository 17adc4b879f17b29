/*
 * Turns a secret into printable text for storage and back again. Encryption gets the key, making
 * its file on first use, then packs nonce, ciphertext and tag into one buffer and encodes it.
 * Decryption splits the same layout but only reads the key, since a newly made one could not open
 * older values. Encryption reports failure by throwing, decryption by returning nothing. The key
 * file is the only state shared between calls, and each call that needs the key reads it again.
 */
#include "platform/Secreto.h"

#include "platform/ArchivoCompleto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace selvar {

namespace {

constexpr const char* kPrefijo = "AES256GCM:";
// A 5-byte secret takes 12 + 5 + 16 = 33 bytes, so 44 Base64 characters after the prefix.
constexpr size_t kLlave = 32, kNonce = 12, kEtiqueta = 16;

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Only a regular file holds the key: a FIFO put in its place neither holds the open (non-blocking)
// nor is read.
bool LeerLlave(const std::string& ruta, unsigned char* llave) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // The check is made on the open descriptor, so the file tested is the one read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const ssize_t n = ::read(fd, llave, kLlave);
  ::close(fd);
  // A file shorter than 32 bytes counts as no key. The buffer may then be partly filled, so
  // callers must not use it after false.
  return n == static_cast<ssize_t>(kLlave);
}

void ObtenerLlave(const std::string& ruta, unsigned char* llave) {
  if (LeerLlave(ruta, llave)) return;
  unsigned char nueva[kLlave];
  if (RAND_bytes(nueva, kLlave) != 1) throw std::runtime_error("No random bytes for the settings key");
  // O_EXCL: when two processes race, the loser reads the winner's key.
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const bool escrito = EscribirTodo(fd, std::string_view(reinterpret_cast<const char*>(nueva), kLlave));
    ::close(fd);
    if (!escrito) throw std::runtime_error("Cannot write the settings key " + ruta);
  }
  // Reached also when the file exists but holds no usable key: O_EXCL keeps it from being
  // overwritten, and this second read throws.
  if (!LeerLlave(ruta, llave)) throw std::runtime_error("Cannot read the settings key " + ruta);
}

std::string Base64(const std::vector<unsigned char>& datos) {
  // The extra byte is for the NUL that EVP_EncodeBlock appends: 33 bytes need 44 + 1, and the
  // resize drops the last.
  std::string salida(4 * ((datos.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(salida.data()), datos.data(),
                                static_cast<int>(datos.size()));
  salida.resize(static_cast<size_t>(n));
  return salida;
}

std::optional<std::vector<unsigned char>> DeBase64(const std::string& texto) {
  if (texto.empty() || texto.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> datos(texto.size() / 4 * 3);
  const int n = EVP_DecodeBlock(datos.data(), reinterpret_cast<const unsigned char*>(texto.data()),
                                static_cast<int>(texto.size()));
  if (n < 0) return std::nullopt;
  size_t largo = static_cast<size_t>(n);
  // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" gives 3, less 2 leaves the 1 real
  // byte.
  if (texto.ends_with("==")) largo -= 2;
  else if (texto.ends_with("=")) largo -= 1;
  datos.resize(largo);
  return datos;
}

}  // namespace

bool EsSecretoCifrado(const std::string& valor) { return valor.starts_with(kPrefijo); }

std::string CifrarSecreto(const std::string& claro, const std::string& rutaLlave) {
  unsigned char llave[kLlave];
  ObtenerLlave(rutaLlave, llave);
  std::vector<unsigned char> salida(kNonce + claro.size() + kEtiqueta);
  // GCM must not repeat a nonce under one key, so each call draws a new one.
  if (RAND_bytes(salida.data(), kNonce) != 1) throw std::runtime_error("No random bytes for a nonce");
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0, fin = 0;
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, llave, salida.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), salida.data() + kNonce, &n, reinterpret_cast<const unsigned char*>(claro.data()),
                        static_cast<int>(claro.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), salida.data() + kNonce + n, &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kEtiqueta, salida.data() + kNonce + claro.size()) == 1;
  // Wiped before the check, so the key is cleared on failure too.
  OPENSSL_cleanse(llave, kLlave);
  if (!ok) throw std::runtime_error("Cannot encrypt a setting");
  return kPrefijo + Base64(salida);
}

std::optional<std::string> DescifrarSecreto(const std::string& valor, const std::string& rutaLlave) {
  if (!EsSecretoCifrado(valor)) return std::nullopt;
  const auto datos = DeBase64(valor.substr(std::char_traits<char>::length(kPrefijo)));
  // Below 28 bytes the subtraction for `largo` would wrap around; exactly 28 gives 0.
  if (!datos || datos->size() < kNonce + kEtiqueta) return std::nullopt;
  unsigned char llave[kLlave];
  if (!LeerLlave(rutaLlave, llave)) return std::nullopt;
  const size_t largo = datos->size() - kNonce - kEtiqueta;
  std::string claro(largo, '\0');
  std::vector<unsigned char> etiqueta(datos->end() - kEtiqueta, datos->end());
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0, fin = 0;
  // The tag must be set before the final call, which verifies it. Until then `claro` holds
  // unverified text, so it is returned only when the whole chain succeeds.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, llave, datos->data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()), &n, datos->data() + kNonce,
                        static_cast<int>(largo)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kEtiqueta, etiqueta.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()) + n, &fin) == 1;
  OPENSSL_cleanse(llave, kLlave);
  if (!ok) return std::nullopt;
  return claro;
}

}  // namespace selvar
