/*
 * Opens an issuer's certificate and private key with OpenSSL, judges whether they belong together,
 * and copies the two files into a private folder. Verificar goes from the files' presence to
 * parsing and then to the key comparison, and returns at the first obstacle, so later verdicts
 * imply that the earlier checks passed. Avisos and Descripcion work on certificate data already
 * read and open no file. CopiarAlAlmacen does not call Verificar: it copies the bytes it finds, so
 * a caller that needs a matching pair verifies first.
 */
#include "admin/Certificados.h"

#include "core/Regional.h"
#include "core/Reloj.h"
#include "records/Folios.h"
#include "platform/Carpetas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

namespace Certificados {

namespace {

// These deleters let unique_ptr release OpenSSL objects on early returns too. unique_ptr does not
// call them for a null pointer.
struct LiberarX509 {
  void operator()(X509* x) const { X509_free(x); }
};
struct LiberarLlave {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberarBio {
  void operator()(BIO* b) const { BIO_free(b); }
};
using X509Ptr = std::unique_ptr<X509, LiberarX509>;
using LlavePtr = std::unique_ptr<EVP_PKEY, LiberarLlave>;
using BioPtr = std::unique_ptr<BIO, LiberarBio>;

// A file that cannot be opened and an empty file both give an empty array; the callers treat the
// two alike.
QByteArray LeerArchivo(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The BIO reads straight from the array's memory without copying it, so `datos` must outlive the
// BIO.
BioPtr Memoria(const QByteArray& datos) {
  return BioPtr(BIO_new_mem_buf(datos.constData(), static_cast<int>(datos.size())));
}

X509Ptr AbrirCertificado(const QString& ruta) {
  const QByteArray datos = LeerArchivo(ruta);
  if (datos.isEmpty()) return nullptr;
  X509Ptr x(d2i_X509_bio(Memoria(datos).get(), nullptr));
  // The DER attempt has moved its BIO forward, so the PEM attempt gets a new one that starts at
  // the first byte.
  if (!x) x.reset(PEM_read_bio_X509(Memoria(datos).get(), nullptr, nullptr, nullptr));
  return x;
}

// An encrypted PKCS#8 key, DER as the tax authority hands it out, or PEM.
LlavePtr AbrirLlave(const QString& ruta, const QString& clave) {
  const QByteArray datos = LeerArchivo(ruta);
  if (datos.isEmpty()) return nullptr;
  // With no callback given, OpenSSL takes the last argument as a NUL-terminated password. The
  // pointer is not null even for an empty password, which keeps OpenSSL from asking at the
  // terminal.
  QByteArray pass = clave.toUtf8();
  LlavePtr k(d2i_PKCS8PrivateKey_bio(Memoria(datos).get(), nullptr, nullptr, pass.data()));
  if (!k) k.reset(PEM_read_bio_PrivateKey(Memoria(datos).get(), nullptr, nullptr, pass.data()));
  return k;
}

bool ExisteArchivoComun(const QString& ruta) {
  const QFileInfo f(ruta);
  return !ruta.trimmed().isEmpty() && f.isFile() && !f.isHidden();
}

} // namespace

Verificacion Verificar(const QString& rutaCer, const QString& rutaKey, const QString& clave,
                       const QString& rfcEmisor) {
  Verificacion v;
  // The key is looked for first: when both files are missing the verdict is SinArchivoKey.
  if (!ExisteArchivoComun(rutaKey)) {
    v.veredicto = Veredicto::SinArchivoKey;
    return v;
  }
  if (!ExisteArchivoComun(rutaCer)) {
    v.veredicto = Veredicto::SinArchivoCer;
    return v;
  }
  const X509Ptr x = AbrirCertificado(rutaCer);
  // Filled before `x` is tested, so the caller gets LeerCertificado's result even with
  // CertificadoInvalido.
  v.certificado = LeerCertificado(rutaCer);
  if (!x) {
    v.veredicto = Veredicto::CertificadoInvalido;
    return v;
  }
  // Computed before the key is opened, so the warnings also come with ClaveIncorrecta and
  // NoCorresponde.
  v.avisos = Avisos(v.certificado, rfcEmisor);
  const LlavePtr k = AbrirLlave(rutaKey, clave);
  if (!k) {
    v.veredicto = Veredicto::ClaveIncorrecta;
    return v;
  }
  // EVP_PKEY_eq gives 1 for equal keys, 0 for different ones and a negative number when they
  // cannot be compared, so only 1 counts as a match. The certificate still owns the public key
  // returned here.
  v.veredicto = EVP_PKEY_eq(X509_get0_pubkey(x.get()), k.get()) == 1 ? Veredicto::Correcta : Veredicto::NoCorresponde;
  return v;
}

QStringList Avisos(const DatosCertificado& d, const QString& rfcEmisor) {
  QStringList avisos;
  if (!d.leido) return avisos;
  const QDateTime ahora = Ahora().toUTC();
  // The comparison is between instants; only the date shown in the message is turned into local
  // time.
  if (d.hasta.isValid() && ahora > d.hasta)
    avisos << QStringLiteral("El certificado venció el %1: el SAT no acepta comprobantes sellados con él.")
                  .arg(Regional::FormatoFecha(d.hasta.toLocalTime().date()));
  else if (d.desde.isValid() && ahora < d.desde)
    avisos << QStringLiteral("El certificado es válido a partir del %1.")
                  .arg(Regional::FormatoFecha(d.desde.toLocalTime().date()));
  if (!rfcEmisor.trimmed().isEmpty() && d.rfc.compare(rfcEmisor.trimmed(), Qt::CaseInsensitive) != 0)
    avisos << QStringLiteral("El certificado pertenece al RFC %1 y no al del emisor (%2).").arg(d.rfc, rfcEmisor.trimmed());
  return avisos;
}

QString Descripcion(const DatosCertificado& d) {
  if (!d.leido) return {};
  return QStringLiteral("Certificado Nº %1 · RFC %2 · vigente del %3 al %4")
      .arg(d.numero, d.rfc, Regional::FormatoFecha(d.desde.toLocalTime().date()),
           Regional::FormatoFecha(d.hasta.toLocalTime().date()));
}

QString CarpetaAlmacen() { return Folios::CarpetaCertificados(); }

namespace {

bool CopiarPrivado(const QString& origen, const QString& destino, QString* error) {
  // A missing file has an empty canonical path, so two missing files would look like the same one;
  // the exists test rules that out.
  if (QFileInfo(origen).canonicalFilePath() == QFileInfo(destino).canonicalFilePath() && QFile::exists(destino))
    return true;
  const QByteArray datos = LeerArchivo(origen);
  // QSaveFile writes to a temporary file and replaces the destination at commit, so a failed write
  // leaves an older copy whole.
  QSaveFile f(destino);
  if (datos.isEmpty() || !f.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("No se pudo copiar el archivo ") + origen;
    return false;
  }
  // Private before any byte is written.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (f.write(datos) != datos.size() || !f.commit()) {
    if (error) *error = QStringLiteral("No se pudo copiar el archivo ") + origen + QStringLiteral(": ") + f.errorString();
    return false;
  }
  ::chmod(QFile::encodeName(destino).constData(), S_IRUSR | S_IWUSR);
  return true;
}

} // namespace

bool CopiarAlAlmacen(const QString& rutaCer, const QString& rutaKey, const QString& numero, QString& copiaCer,
                     QString& copiaKey, QString* error) {
  const QString carpeta = CarpetaAlmacen();
  if (!Carpetas::CrearCarpetaPrivada(carpeta)) {
    if (error) *error = QStringLiteral("No se pudo crear la carpeta privada ") + carpeta;
    return false;
  }
  // The number names the files: only its digits and letters.
  QString nombre;
  // Dropping separators and dots keeps the name inside the folder: "../12-A" becomes "12A".
  for (const QChar c : numero)
    if (c.isLetterOrNumber() && c.unicode() < 128) nombre += c;
  if (nombre.isEmpty()) nombre = QStringLiteral("certificado");
  const QString cer = carpeta + u'/' + nombre + QStringLiteral(".cer");
  const QString key = carpeta + u'/' + nombre + QStringLiteral(".key");
  // The output paths are set only after both copies succeed; on failure the caller's values stay
  // as they were.
  if (!CopiarPrivado(rutaCer, cer, error) || !CopiarPrivado(rutaKey, key, error)) return false;
  copiaCer = cer;
  copiaKey = key;
  return true;
}

} // namespace Certificados
