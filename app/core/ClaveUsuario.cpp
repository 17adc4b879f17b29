/*
 * Turns a user's password into a text that can be stored, and checks a typed password against it.
 * Both ways go through Derivar, which runs scrypt over the UTF-8 password and a salt. The stored
 * text carries its own salt and costs, so texts made with other costs still verify if the
 * constants here change.
 */
#include "core/ClaveUsuario.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr quint64 kN = 16384;
constexpr quint64 kR = 8;
constexpr quint64 kP = 1;
constexpr int kLargoSal = 16;
constexpr int kLargoHash = 32;

// Gives an empty array when OpenSSL refuses, which both callers must test. With N 16384, r 8 and p
// 1 the limit comes to 33 MiB: 16 MiB twice, plus 1 MiB.
QByteArray Derivar(const QByteArray& clave, const QByteArray& sal, quint64 n, quint64 r, quint64 p) {
  QByteArray salida(kLargoHash, '\0');
  // Room for 128 * N * r bytes plus the rest of scrypt's state.
  const quint64 memoria = 128 * n * r * (p + 1) + (1u << 20);
  if (EVP_PBE_scrypt(clave.constData(), static_cast<size_t>(clave.size()),
                     reinterpret_cast<const unsigned char*>(sal.constData()), static_cast<size_t>(sal.size()), n, r, p,
                     memoria, reinterpret_cast<unsigned char*>(salida.data()), static_cast<size_t>(salida.size())) != 1)
    return {};
  return salida;
}

} // namespace

QString HashDeClave(const QString& clave) {
  QByteArray sal(kLargoSal, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), kLargoSal) != 1) return {};
  const QByteArray hash = Derivar(clave.toUtf8(), sal, kN, kR, kP);
  if (hash.isEmpty()) return {};
  // Base64 has no '$', so splitting on it gives back exactly six parts.
  return QStringLiteral("scrypt$%1$%2$%3$%4$%5")
      .arg(kN)
      .arg(kR)
      .arg(kP)
      .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool VerificarClave(const QString& clave, const QString& hash) {
  const QStringList partes = hash.split(u'$');
  if (partes.size() != 6 || partes[0] != QLatin1String("scrypt")) return false;
  bool ok1 = false, ok2 = false, ok3 = false;
  const quint64 n = partes[1].toULongLong(&ok1), r = partes[2].toULongLong(&ok2), p = partes[3].toULongLong(&ok3);
  // Bounds keep a tampered row from asking for gigabytes.
  if (!ok1 || !ok2 || !ok3 || n < 2 || n > (1u << 20) || r < 1 || r > 32 || p < 1 || p > 16) return false;
  const QByteArray sal = QByteArray::fromBase64(partes[4].toLatin1());
  const QByteArray esperado = QByteArray::fromBase64(partes[5].toLatin1());
  if (sal.isEmpty() || esperado.size() != kLargoHash) return false;
  const QByteArray calculado = Derivar(clave.toUtf8(), sal, n, r, p);
  // The size goes first: a failed derivation is empty, for instance when N is no power of two, and
  // the comparison would read past it. CRYPTO_memcmp takes the same time wherever the bytes
  // differ.
  return calculado.size() == esperado.size() &&
         CRYPTO_memcmp(calculado.constData(), esperado.constData(), static_cast<size_t>(esperado.size())) == 0;
}
