/*
 * Exercises clsEncriptador from outside: known RC4 answers, its refusals, and file encryption
 * compared with in-memory encryption and with the openssl tool. The file tests write a source into
 * a temporary directory, run EncryptFile, and read the target back to compare whole byte arrays. A
 * password given to one call stays in the object, so later calls without one rely on the order of
 * the calls. RC4 is symmetric, so the same call both encrypts and decrypts.
 */
#include "core/clsEncriptador.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

// True only if the file opened and the full count was accepted. The QFile closes on return, so the
// next reader sees all the bytes.
bool Escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker for a file that can't be opened keeps a missing target distinct from an empty one,
// which matters for the zero-length case.
QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

// Bytes that cover every value, in an order that is not the cipher's.
QByteArray Muestra(int cantidad) {
  // The multiplier is odd, so any 256 consecutive positions hold each byte value once; the run
  // starts 13, 252, 235. A shorter sample covers only part of the range.
  QByteArray b(cantidad, '\0');
  for (int k = 0; k < cantidad; ++k) b[k] = static_cast<char>((k * 7919 + 13) % 256);
  return b;
}

TEST(clsEncriptador, PublishedRc4Vectors) {
  const struct {
    const char* clave;
    const char* texto;
    const char* cifrado;
  } casos[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  };
  for (const auto& c : casos) {
    clsEncriptador e;
    EXPECT_EQ(e.EncryptString(QByteArray(c.texto), QString::fromLatin1(c.clave)).toHex(), QByteArray(c.cifrado)) << c.clave;
  }
  // The first keystream bytes of a 40-bit key from RFC 6229 (key 0102030405), on zero bytes.
  clsEncriptador e;
  // Each key byte becomes one Latin-1 character, so the password has five characters, with codes 1
  // to 5.
  e.SetPassword(QString::fromLatin1(Hex("0102030405")));
  // RC4 XORs the text with its keystream, so zero bytes come out as the keystream itself.
  EXPECT_EQ(e.EncryptString(QByteArray(16, '\0')).toHex(), QByteArray("b2396305f03dc027ccc3524a0a1118a8"));
}

TEST(clsEncriptador, SameOperationBothWaysAndKeyedAfreshEachCall) {
  clsEncriptador e;
  const QByteArray texto = QStringLiteral("Cadena con acentos: añejo, Útil").toUtf8();
  const QByteArray cifrado = e.EncryptString(texto, QStringLiteral("clave"));
  EXPECT_NE(cifrado, texto);
  // Equal output from a second call shows that the keystream restarts; a cipher state carried over
  // would give different bytes here.
  EXPECT_EQ(e.EncryptString(texto, QStringLiteral("clave")), cifrado);
  EXPECT_EQ(e.EncryptString(cifrado), texto); // the stored password is used
  EXPECT_EQ(e.Password(), QStringLiteral("clave"));
  EXPECT_EQ(e.ErrorMessage(), QString());
  EXPECT_EQ(e.ErrorNumber(), 0);
}

TEST(clsEncriptador, RefusesWithoutPasswordOrText) {
  clsEncriptador e;
  // With no password set, both entry points refuse: the string form returns an empty array and the
  // file form returns false.
  EXPECT_EQ(e.EncryptString("abc"), QByteArray());
  EXPECT_EQ(e.ErrorMessage(), QStringLiteral("You need To enter a password For encrypten or decrypten"));
  EXPECT_FALSE(e.EncryptFile(QStringLiteral("/a"), QStringLiteral("/b")));
  // The text is refused but the password given with it is still stored. The EncryptFile calls
  // below depend on that, as they pass none and must get past the password check.
  EXPECT_EQ(e.EncryptString(QByteArray(), QStringLiteral("k")), QByteArray());
  EXPECT_EQ(e.ErrorMessage(), QStringLiteral("Error - Source/Target name missing"));
  EXPECT_EQ(e.Password(), QStringLiteral("k"));
  EXPECT_FALSE(e.EncryptFile(QString(), QStringLiteral("/b")));
  EXPECT_EQ(e.ErrorMessage(), QStringLiteral("Error - Source/Target name missing"));
  EXPECT_FALSE(e.EncryptFile(QStringLiteral("/no/existe"), QStringLiteral("/b")));
  EXPECT_EQ(e.ErrorMessage(), QStringLiteral("Error missing source"));
  // These refusals set only the message. The number stays 0, unlike the failed write in the last
  // test.
  EXPECT_EQ(e.ErrorNumber(), 0);
}

TEST(clsEncriptador, FilesInBlocksGiveTheTransformOfTheWhole) {
  QTemporaryDir dir;
  const QString origen = dir.filePath(QStringLiteral("origen.bin"));
  const QString destino = dir.filePath(QStringLiteral("destino.bin"));
  clsEncriptador e;
  // Covers an empty file, a single byte, exactly 256, one byte past it, and a length that is not a
  // multiple of 256.
  for (int cantidad : {0, 1, 256, 257, 1000}) {
    const QByteArray datos = Muestra(cantidad);
    ASSERT_TRUE(Escribir(origen, datos));
    // The 5000 bytes exceed every sample, so a target that was overwritten without being shortened
    // would keep a tail of x and fail the comparison.
    ASSERT_TRUE(Escribir(destino, QByteArray(5000, 'x'))); // an older, longer target
    ASSERT_TRUE(e.EncryptFile(origen, destino, QStringLiteral("llave"))) << e.ErrorMessage().toStdString();
    // Uses the password stored by EncryptFile just above. Empty text is an error for
    // EncryptString, while an empty file is valid and gives an empty target, so that case is
    // spelled out.
    const QByteArray esperado = cantidad ? e.EncryptString(datos) : QByteArray();
    EXPECT_EQ(Leer(destino), esperado) << cantidad;
  }
}

TEST(clsEncriptador, FileAgainstOpenSslRc4) {
  // openssl's rc4 takes a 16-byte key; a 16-character password keys RC4 the same way.
  QTemporaryDir dir;
  const QString origen = dir.filePath(QStringLiteral("origen.bin"));
  const QString destino = dir.filePath(QStringLiteral("destino.bin"));
  const QByteArray datos = Muestra(3000);
  ASSERT_TRUE(Escribir(origen, datos));
  const QString password = QStringLiteral("Password16bytes!");
  QProcess openssl;
  // RC4 lives in OpenSSL's legacy provider, and naming one provider stops the default from loading
  // by itself, so both are named. The -K option takes the raw key in hex, here 32 digits for 16
  // characters, with no derivation from a passphrase.
  openssl.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-rc4"), QStringLiteral("-provider"),
                                            QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default"),
                                            QStringLiteral("-nosalt"), QStringLiteral("-K"),
                                            QString::fromLatin1(password.toLatin1().toHex()), QStringLiteral("-in"), origen});
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  const QByteArray esperado = openssl.readAllStandardOutput();
  // A stream cipher adds no padding, so any other length means openssl did not produce the plain
  // RC4 output.
  ASSERT_EQ(esperado.size(), datos.size());

  clsEncriptador e;
  ASSERT_TRUE(e.EncryptFile(origen, destino, password));
  EXPECT_EQ(Leer(destino), esperado);
}

TEST(clsEncriptador, TargetMayBeTheSourceAndAFailedWriteKeepsTheTarget) {
  QTemporaryDir dir;
  const QString archivo = dir.filePath(QStringLiteral("datos.bin"));
  const QByteArray datos = Muestra(600);
  ASSERT_TRUE(Escribir(archivo, datos));
  clsEncriptador e;
  // Source and target are the same path, so the source must not be lost before it has been read.
  // The second pass, with the stored password, restores the original bytes.
  ASSERT_TRUE(e.EncryptFile(archivo, archivo, QStringLiteral("k")));
  EXPECT_EQ(Leer(archivo), e.EncryptString(datos));
  ASSERT_TRUE(e.EncryptFile(archivo, archivo));
  EXPECT_EQ(Leer(archivo), datos);

  // The parent folder does not exist, so the target can't be created. This failure carries a
  // nonzero number and a message that ends with the name of the method.
  EXPECT_FALSE(e.EncryptFile(archivo, dir.filePath(QStringLiteral("no/hay/carpeta.bin"))));
  EXPECT_NE(e.ErrorNumber(), 0);
  EXPECT_TRUE(e.ErrorMessage().endsWith(QStringLiteral(" In EncryptFile"))) << e.ErrorMessage().toStdString();
}

} // namespace
