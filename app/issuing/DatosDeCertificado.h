#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

// What an X.509 certificate of the issuer says (the .cer the tax authority hands out, or the one a
// CFDI carries): read where a document is sealed or checked, and by the window that enters it.
namespace Certificados {

struct DatosCertificado {
  bool leido = false;
  QString numero;   // the certificate number (its serial number's digits)
  QString rfc;      // the holder's RFC
  QString nombre;   // the holder's name
  QDateTime desde;  // validity, UTC
  QDateTime hasta;
};

// Reads a DER (or PEM) X.509 certificate; leido false when the file is not one.
DatosCertificado LeerCertificado(const QString& ruta);
// The same from the certificate's bytes (the DER a CFDI carries in Base64, say).
DatosCertificado LeerCertificadoDeBytes(const QByteArray& datos);

} // namespace Certificados
