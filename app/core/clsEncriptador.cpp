/*
 * Runs RC4 over a byte array or a file by XORing the data with a key stream, so a second pass with
 * the same password gives the first bytes back. EncryptString and EncryptFile first settle the
 * password through TomarPassword, then call Inicializar to start the stream again, then pass the
 * data to Transformar. The permutation and the two indices are shared state that Transformar
 * advances as it goes.
 */
#include "core/clsEncriptador.h"

#include <QFile>
#include <QSaveFile>
#include <numeric>
#include <utility>

namespace {
const char* const kSinPassword = "You need To enter a password For encrypten or decrypten";
const char* const kSinNombre = "Error - Source/Target name missing";
} // namespace

void clsEncriptador::SetPassword(const QString& password) {
  password_ = password;
  Inicializar();
}

void clsEncriptador::Inicializar() {
  std::iota(permutacion_.begin(), permutacion_.end(), 0);
  i_ = j_ = 0;
  const QByteArray bytes = password_.toUtf8();
  if (bytes.isEmpty()) return;
  // A short password repeats to fill 256 bytes: with 3 bytes, clave_[3] takes bytes[0] again.
  for (int k = 0; k < 256; ++k) clave_[k] = static_cast<std::uint8_t>(bytes[k % bytes.size()]);
  int j = 0;
  for (int k = 0; k < 256; ++k) {
    j = (j + permutacion_[k] + clave_[k]) % 256;
    std::swap(permutacion_[k], permutacion_[j]);
  }
}

void clsEncriptador::Transformar(char* datos, qsizetype cantidad) {
  for (qsizetype n = 0; n < cantidad; ++n) {
    i_ = (i_ + 1) % 256;
    j_ = (j_ + permutacion_[i_]) % 256;
    std::swap(permutacion_[i_], permutacion_[j_]);
    const std::uint8_t k = permutacion_[(permutacion_[i_] + permutacion_[j_]) % 256];
    datos[n] = static_cast<char>(static_cast<std::uint8_t>(datos[n]) ^ k);
  }
}

bool clsEncriptador::TomarPassword(const QString& password) {
  if (password.isEmpty() && password_.isEmpty()) {
    errorMensaje_ = QString::fromLatin1(kSinPassword);
    return false;
  }
  // An empty argument keeps the stored password; a new one is only stored here, and the caller's
  // Inicializar keys it.
  if (!password.isEmpty() && password != password_) password_ = password;
  return true;
}

QByteArray clsEncriptador::EncryptString(const QByteArray& texto, const QString& password) {
  if (!TomarPassword(password)) return {};
  if (texto.isEmpty()) {
    errorMensaje_ = QString::fromLatin1(kSinNombre);
    return {};
  }
  Inicializar();
  QByteArray resultado = texto;
  Transformar(resultado.data(), resultado.size());
  return resultado;
}

bool clsEncriptador::EncryptFile(const QString& origen, const QString& destino, const QString& password) {
  if (!TomarPassword(password)) return false;
  if (origen.isEmpty() || destino.isEmpty()) {
    errorMensaje_ = QString::fromLatin1(kSinNombre);
    return false;
  }
  if (!QFile::exists(origen)) {
    errorMensaje_ = QStringLiteral("Error missing source");
    return false;
  }
  // Takes the number and text from the device that failed; leaving before commit() discards what
  // QSaveFile wrote.
  const auto fallo = [this](const QFileDevice& f) {
    errorNumero_ = f.error();
    errorMensaje_ = f.errorString() + QStringLiteral(" In EncryptFile");
    return false;
  };
  QFile entrada(origen);
  if (!entrada.open(QIODevice::ReadOnly)) return fallo(entrada);
  // Written beside the target and renamed over it: a failure leaves the old target, and a
  // target that is the source is read whole before it is replaced.
  QSaveFile salida(destino);
  if (!salida.open(QIODevice::WriteOnly)) return fallo(salida);
  // Keyed once for the whole file: the indices carry over from block to block, so the block size
  // does not affect the result.
  Inicializar();
  char bloque[256];
  for (;;) {
    const qint64 leidos = entrada.read(bloque, sizeof bloque);
    if (leidos < 0) return fallo(entrada);
    if (leidos == 0) break;
    Transformar(bloque, leidos);
    if (salida.write(bloque, leidos) != leidos) return fallo(salida);
  }
  if (!salida.commit()) return fallo(salida);
  return true;
}
