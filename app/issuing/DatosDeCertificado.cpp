/*
 * Reads an X.509 certificate with OpenSSL into a DatosCertificado. Reading by path only fetches
 * the bytes; the parsing is done in one place, LeerCertificadoDeBytes. When leido is true, single
 * fields may still be empty, and an expired certificate reads like any other.
 */
#include "issuing/DatosDeCertificado.h"

#include <QFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace Certificados {

namespace {

struct LiberarX509 {
  void operator()(X509* x) const { X509_free(x); }
};
struct LiberarBio {
  void operator()(BIO* b) const { BIO_free(b); }
};
using X509Ptr = std::unique_ptr<X509, LiberarX509>;
using BioPtr = std::unique_ptr<BIO, LiberarBio>;

// The BIO reads datos in place without copying, so datos must outlive it.
BioPtr Memoria(const QByteArray& datos) {
  return BioPtr(BIO_new_mem_buf(datos.constData(), static_cast<int>(datos.size())));
}

// struct tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2. A missing
// or unreadable time gives an invalid QDateTime.
QDateTime Fecha(const ASN1_TIME* t) {
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
  return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                   Qt::UTC);
}

// Takes the first entry of that kind, or an empty text if there is none. OpenSSL allocates the
// UTF-8 buffer, hence OPENSSL_free.
QString Entrada(X509_NAME* nombre, int nid) {
  const int i = X509_NAME_get_index_by_NID(nombre, nid, -1);
  if (i < 0) return {};
  const ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nombre, i));
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, s);
  if (n < 0) return {};
  const QString r = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
  OPENSSL_free(utf8);
  return r;
}

} // namespace

DatosCertificado LeerCertificado(const QString& ruta) {
  QFile f(ruta);
  return LeerCertificadoDeBytes(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
}

DatosCertificado LeerCertificadoDeBytes(const QByteArray& datos) {
  DatosCertificado d;
  if (datos.isEmpty()) return d;
  X509Ptr x(d2i_X509_bio(Memoria(datos).get(), nullptr));
  // Needs a fresh BIO, as the DER attempt has already consumed the first.
  if (!x) x.reset(PEM_read_bio_X509(Memoria(datos).get(), nullptr, nullptr, nullptr));
  if (!x) return d;
  d.leido = true;
  // The certificate number is the text the serial number's bytes spell.
  if (BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x.get()), nullptr)) {
    // Bytes 33 30 31 in hexadecimal, for example, become the text 301.
    QByteArray bytes(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    d.numero = QString::fromLatin1(bytes);
  }
  // Owned by the certificate; it must not be freed.
  X509_NAME* sujeto = X509_get_subject_name(x.get());
  // A company's certificate carries "company RFC / representative's RFC".
  d.rfc = Entrada(sujeto, NID_x500UniqueIdentifier).section(u'/', 0, 0).trimmed();
  d.nombre = Entrada(sujeto, NID_commonName);
  d.desde = Fecha(X509_get0_notBefore(x.get()));
  d.hasta = Fecha(X509_get0_notAfter(x.get()));
  return d;
}

} // namespace Certificados
