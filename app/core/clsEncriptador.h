#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// Enciphers and deciphers bytes or a whole file with a password through the RC4 stream cipher;
// the same operation does both. RC4 is broken as a cipher: nothing may use this class to keep a
// secret (the program's secrets go through the AES-GCM store).
class clsEncriptador {
public:
  // The number of the last file error (QFileDevice::FileError); 0 until one occurs, never reset.
  qint32 ErrorNumber() const { return errorNumero_; }
  // Keys the cipher with the password's UTF-8 bytes; an empty password keys nothing.
  void SetPassword(const QString& password);
  QString Password() const { return password_; }
  // The text of the last failure; empty until one occurs, never reset.
  QString ErrorMessage() const { return errorMensaje_; }
  // Writes the transform of the source file's bytes to the target (replaced whole, so the
  // target may be the source itself). A non-empty password different from the stored one
  // replaces it. False, with ErrorMessage, when nothing was written.
  bool EncryptFile(const QString& origen, const QString& destino, const QString& password = {});
  // The transform of the bytes, keyed afresh; empty, with ErrorMessage, when there is no
  // password or no text.
  QByteArray EncryptString(const QByteArray& texto, const QString& password = {});

private:
  bool TomarPassword(const QString& password);
  void Inicializar();
  void Transformar(char* datos, qsizetype cantidad);

  QString password_;
  qint32 errorNumero_ = 0;
  QString errorMensaje_;
  std::array<std::uint8_t, 256> permutacion_{};
  std::array<std::uint8_t, 256> clave_{};
  int i_ = 0;
  int j_ = 0;
};
