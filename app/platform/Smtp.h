#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The program's SMTP sender on libcurl. It returns the mail sender's result codes (0 sent) that
// the mail module turns into messages; it shows and logs nothing. STARTTLS is always required
// before the account's password goes out; the server's certificate is verified unless the
// account says otherwise. Connect and total time-outs always apply.
namespace Smtp {

struct Cuenta {
  QString servidor;   // host name or IPv4 address
  int puerto = 2525;
  QString usuario;    // sender, SMTP user, envelope sender and From address
  QString clave;      // empty: no AUTH
  bool verificarCertificado = true;
  QString caBundle;   // CA file; empty: the system's store
  long milisegundosConexion = 15000;
  long milisegundosTotal = 120000;
};

struct Correo {
  QStringList destinatarios;  // plain addresses
  QString asunto;
  QString cuerpo;             // sent as UTF-8 text, byte for byte
  QStringList adjuntos;       // file paths, sent in order under their file names
  QDateTime fecha;            // the Date header
};

// Result codes beside 0 that Enviar gives (the mail sender's table).
enum Codigo : int {
  kEnviado = 0,
  kSinConexion = 1,             // connection refused
  kRemitenteRechazado = 2,      // the server refuses the sender
  kArchivoIlegible = 3,         // an attachment cannot be opened: nothing sent
  kErrorLeyendoArchivo = 5,     // an attachment failed while it was being sent
  kUsuarioNoValido = 12,        // AUTH refused
  kErrorGeneral = 4001,
  kErrorEnviando = 4002,        // no recipient, a recipient or the message refused, the link failed
                                // while sending
  kErrorDeRed = 4006,
  kServidorInaccesible = 4007,  // unknown host or unusable address
  kErrorLeyendoSocket = 4009,
  kTiempoAgotado = 4015,
  kConexionCaida = 4016,
  kServidorRechaza = 4017,      // the server's greeting refuses the session
};

// Sends one message. Any other libcurl failure gives its own libcurl code (for example 60: the
// certificate did not verify; 64: the server offers no STARTTLS), never one of the codes above.
int Enviar(const Cuenta& cuenta, const Correo& correo);

// A header value as it travels: line breaks become blanks, and text outside ASCII is written as
// RFC 2047 encoded words (UTF-8, Base64) of whole characters.
QByteArray EncabezadoCodificado(const QString& valor);

} // namespace Smtp
