#pragma once
#include "issuing/DatosDeCertificado.h"

#include <QString>
#include <QStringList>

// The issuer's certificate (.cer) and private key (.key): what the certificate says, whether the
// key opens with its password and belongs to the certificate, and the private copies the program
// stamps with. Reading a certificate alone is issuing's (DatosDeCertificado).
namespace Certificados {

enum class Veredicto {
  Correcta,             // the key opens with the password and its public key is the certificate's
  SinArchivoKey,        // no file at the key's path
  SinArchivoCer,        // no file at the certificate's path
  CertificadoInvalido,  // the .cer is not a certificate
  ClaveIncorrecta,      // the key does not open with the password (or is not a key)
  NoCorresponde,        // the key is not the certificate's
};

struct Verificacion {
  Veredicto veredicto = Veredicto::CertificadoInvalido;
  DatosCertificado certificado;
  // Warnings that do not stop the use: expired or not yet valid at the program's clock, or the
  // certificate of another RFC than the issuer's.
  QStringList avisos;
};

// Checks the pair with the password as typed; `rfcEmisor` empty skips the RFC comparison. The
// validity is judged at the program's clock (Ahora).
Verificacion Verificar(const QString& rutaCer, const QString& rutaKey, const QString& clave,
                       const QString& rfcEmisor);

// The warnings about a certificate at the program's clock (Ahora): expired or not yet valid, or
// of another RFC than `rfcEmisor` (empty: not compared).
QStringList Avisos(const DatosCertificado& d, const QString& rfcEmisor);

// The certificate's line the window shows: number, RFC and validity dates.
QString Descripcion(const DatosCertificado& d);

// The private store of the copies: "certificados" in the per-user data folder (mode 0700).
QString CarpetaAlmacen();
// Copies the certificate and key into the store as "<number>.cer" and "<number>.key" (mode
// 0600), replacing older copies of the same number, so that moving or deleting the user's files
// does not stop stamping. A file already in the store is kept as it is. Gives the paths of the
// copies, or false with `error` set.
bool CopiarAlAlmacen(const QString& rutaCer, const QString& rutaKey, const QString& numero, QString& copiaCer,
                     QString& copiaKey, QString* error);

} // namespace Certificados
