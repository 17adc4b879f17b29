/*
 * Sends one mail message through libcurl and turns the outcome into a result code. Enviar tests
 * recipients and attachments before it uses the network, then builds the MIME body, the headers
 * and the envelope, sets them on one easy handle and runs the transfer once; CodigoDeCurl
 * translates what came back. The handle, the MIME tree and the lists belong to unique_ptr objects
 * with the deleters below, so an early return frees what was built so far. Calls share nothing but
 * libcurl's global set-up.
 */
#include "platform/Smtp.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace Smtp {
namespace {

// The global set-up must be complete before a handle is made; call_once makes a second thread wait
// for the first one's.
void IniciarCurl() {
  static std::once_flag una;
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct LiberarCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberarMime {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct LiberarLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A CR or LF from a caller's text would end an SMTP command or a header line early.
QString SinSaltos(QString texto) {
  // One blank per character keeps the length: CR LF becomes two blanks, and a tab becomes one.
  for (QChar& c : texto)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
  return texto;
}

// On failure curl_slist_append returns null and leaves the old list intact, still owned by
// `lista`. On success it returns the head, which for a list already begun is the same pointer:
// without release(), reset() would free the list just extended.
bool Agregar(std::unique_ptr<curl_slist, LiberarLista>& lista, const QByteArray& linea) {
  curl_slist* nueva = curl_slist_append(lista.get(), linea.constData());
  if (!nueva) return false;
  lista.release();
  lista.reset(nueva);
  return true;
}

const char* TipoDeArchivo(const QString& ruta) {
  const QString ext = QFileInfo(ruta).suffix().toLower();
  if (ext == QLatin1String("pdf")) return "application/pdf";
  if (ext == QLatin1String("xml")) return "application/xml";
  return "application/octet-stream";
}

// libcurl's outcome as the sender's result code.
int CodigoDeCurl(CURLcode rc, const char* detalle) {
  switch (rc) {
  case CURLE_OK:
    return kEnviado;
  case CURLE_COULDNT_CONNECT:
    return kSinConexion;
  case CURLE_URL_MALFORMAT:
  case CURLE_COULDNT_RESOLVE_HOST:
    return kServidorInaccesible;
  case CURLE_COULDNT_RESOLVE_PROXY:
    return kErrorDeRed;
  case CURLE_WEIRD_SERVER_REPLY:
    return kServidorRechaza;
  case CURLE_LOGIN_DENIED:
  case CURLE_AUTH_ERROR:
    return kUsuarioNoValido;
  // The first 11 characters are compared, so the server's reply code after them does not matter;
  // an empty text counts as a sending error.
  case CURLE_SEND_ERROR:
    // libcurl tells the refused sender apart only in its error text.
    return std::strncmp(detalle, "MAIL failed", 11) == 0 ? kRemitenteRechazado : kErrorEnviando;
  case CURLE_RECV_ERROR:
    return kErrorLeyendoSocket;
  case CURLE_GOT_NOTHING:
    return kConexionCaida;
  case CURLE_OPERATION_TIMEDOUT:
    return kTiempoAgotado;
  case CURLE_READ_ERROR:
    return kErrorLeyendoArchivo;
  case CURLE_FILE_COULDNT_READ_FILE:
    return kArchivoIlegible;
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_FAILED_INIT:
  case CURLE_NOT_BUILT_IN:
  case CURLE_OUT_OF_MEMORY:
    return kErrorGeneral;
  // libcurl's 1, 2, 3 and 5, which mean something else in the sender's table, are handled in the
  // cases above, so the codes passed on here cannot be mistaken for those.
  default:
    // The sender's table owns 12 and 13 (13 shows nothing); no SMTP transfer gives them.
    return rc == 12 || rc == 13 ? kErrorGeneral : static_cast<int>(rc);
  }
}

} // namespace

// ASCII text returns unencoded. For the rest, 45 bytes make 60 Base64 characters, and the 12 of
// the word's frame bring it to 72.
QByteArray EncabezadoCodificado(const QString& valor) {
  const QString texto = SinSaltos(valor);
  bool ascii = true;
  for (QChar c : texto) ascii = ascii && c.unicode() < 0x80;
  if (ascii) return texto.toLatin1();
  // Encoded words of at most 45 bytes of whole characters stay within 75 characters each.
  QByteArray salida, trozo;
  // Readers drop the blank between two neighbouring encoded words, so the text joins again without
  // a gap.
  auto cerrar = [&] {
    if (trozo.isEmpty()) return;
    if (!salida.isEmpty()) salida += ' ';
    salida += "=?UTF-8?B?" + trozo.toBase64() + "?=";
    trozo.clear();
  };
  for (qsizetype i = 0; i < texto.size();) {
    // A surrogate pair is converted as one character; each half alone has no valid UTF-8 form.
    const qsizetype largo = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
    const QByteArray caracter = texto.mid(i, largo).toUtf8();
    // The chunk closes before the character that would overflow it: 22 letters "ñ" fill 44 bytes,
    // and the 23rd starts a new word.
    if (trozo.size() + caracter.size() > 45) cerrar();
    trozo += caracter;
    i += largo;
  }
  cerrar();
  return salida;
}

int Enviar(const Cuenta& cuenta, const Correo& correo) {
  // libcurl ends a session without recipients as a success, though nothing was delivered.
  bool conDestinatario = false;
  // Addresses are cleaned here as they are when the list is built, so one made of blanks alone
  // does not count.
  for (const QString& d : correo.destinatarios) conDestinatario = conDestinatario || !SinSaltos(d).trimmed().isEmpty();
  if (!conDestinatario) return kErrorEnviando;
  // The files are opened here only as a test; libcurl opens them again by path during the
  // transfer.
  for (const QString& ruta : correo.adjuntos) {
    QFile archivo(ruta);
    if (!QFileInfo(ruta).isFile() || !archivo.open(QIODevice::ReadOnly)) return kArchivoIlegible;
  }

  IniciarCurl();
  std::unique_ptr<CURL, LiberarCurl> curl(curl_easy_init());
  if (!curl) return kErrorGeneral;
  CURL* c = curl.get();

  std::unique_ptr<curl_mime, LiberarMime> mime(curl_mime_init(c));
  if (!mime) return kErrorGeneral;
  curl_mimepart* texto = curl_mime_addpart(mime.get());
  const QByteArray cuerpo = correo.cuerpo.toUtf8();
  if (!texto || curl_mime_data(texto, cuerpo.constData(), static_cast<size_t>(cuerpo.size())) != CURLE_OK ||
      curl_mime_type(texto, "text/plain; charset=UTF-8") != CURLE_OK ||
      curl_mime_encoder(texto, "quoted-printable") != CURLE_OK)
    return kErrorGeneral;
  for (const QString& ruta : correo.adjuntos) {
    curl_mimepart* parte = curl_mime_addpart(mime.get());
    if (!parte) return kErrorGeneral;
    // curl_mime_filedata also gives the part the path's base name as its file name.
    if (curl_mime_filedata(parte, QFile::encodeName(ruta).constData()) != CURLE_OK) return kArchivoIlegible;
    if (curl_mime_type(parte, TipoDeArchivo(ruta)) != CURLE_OK || curl_mime_encoder(parte, "base64") != CURLE_OK)
      return kErrorGeneral;
  }

  const QString usuario = SinSaltos(cuenta.usuario).trimmed();
  std::unique_ptr<curl_slist, LiberarLista> destinatarios, encabezados;
  QStringList visibles;
  // The To header and the envelope are filled from the same cleaned addresses, so they name the
  // same recipients.
  for (const QString& d : correo.destinatarios) {
    const QString direccion = SinSaltos(d).trimmed();
    if (direccion.isEmpty()) continue;
    visibles << direccion;
    if (!Agregar(destinatarios, direccion.toUtf8())) return kErrorGeneral;
  }
  if (correo.fecha.isValid() && !Agregar(encabezados, "Date: " + correo.fecha.toString(Qt::RFC2822Date).toLatin1()))
    return kErrorGeneral;
  if (!Agregar(encabezados, "From: " + usuario.toUtf8()) ||
      !Agregar(encabezados, "To: " + visibles.join(QStringLiteral(", ")).toUtf8()) ||
      !Agregar(encabezados, "Subject: " + EncabezadoCodificado(correo.asunto)))
    return kErrorGeneral;

  const QByteArray url = QStringLiteral("smtp://%1:%2").arg(cuenta.servidor.trimmed()).arg(cuenta.puerto).toUtf8();
  const QByteArray remitente = usuario.toUtf8();
  const QByteArray clave = cuenta.clave.toUtf8();
  const QByteArray ca = QFile::encodeName(cuenta.caBundle);
  char detalle[CURL_ERROR_SIZE] = {};

  // The smtp scheme starts in plain text; CURLUSESSL_ALL below then demands STARTTLS and ends the
  // session if it is not offered, before any login.
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalle);
  // The total limit includes connecting. libcurl reads 0 as its own default for connecting, and as
  // no limit for the total.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, cuenta.milisegundosConexion);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, cuenta.milisegundosTotal);
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, cuenta.verificarCertificado ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, cuenta.verificarCertificado ? 2L : 0L);
  if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
  if (!clave.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, remitente.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, remitente.constData());
  // libcurl keeps only pointers to the two lists and the MIME tree, so they must live until
  // curl_easy_perform returns.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatarios.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, encabezados.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  const CURLcode rc = curl_easy_perform(c);
  return CodigoDeCurl(rc, detalle);
}

} // namespace Smtp
