#pragma once
#include "core/Mensajes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class IntentosDeTimbrado;

// The stamping journal: one road for every kind of stamped document (invoice, payment receipt,
// substitute receipt, credit note).
//
// A stamped document cannot be taken back, so every stamping is journalled in
// IntentosDeTimbrado. The attempt names its kind (`Tipo`) and its row (`Id_Documento`) and is
// stored, with its series and folio and a transaction number unique to this sealed document, in
// the same transaction that gives the row its folio, before the library is called. The road:
//
//   generation   the kind's Preparar (in the attempt's transaction) -> job file -> GeneraCFDExt;
//                the kind's GuardarSello and the state "ENVIADO" in one transaction;
//   stamping     TimbrarCFDExt with the attempt's own transaction number;
//   settlement   a stamp (answered, found in the file or downloaded by the transaction number)
//                is stored by the kind's GuardarTimbre with the state "TIMBRADO" in one
//                transaction; only a provider's clear refusal (or a failure before anything left
//                this machine) rolls the attempt back through the kind's Devolver with "DESHECHO";
//                anything else keeps it pending, its folio reserved and its sealed XML kept. Once
//                a send may have stamped, the attempt's detail keeps that open across sends: a
//                later send that reached no provider, or a refusal of the moment, never rolls it
//                back; only a provider's refusal of the same sealed document that rules its stamp
//                out does. Such a document goes again only to the provider that may hold its stamp
//                (the job turns the backup off), and nowhere while both may.
//
// Every state change is compare-and-set on the stored state and owner. While a process works on
// an attempt its identity is in `Dueno` (host, boot, pid and the process's start time), so
// another process (a second clerk) never settles it; when that process is gone, the next start
// or stamping settles it. A file that holds a stamp is never written over.
//
// Declaring a kind: derive from ClaseDeTimbrado, answer each member for that kind (which table
// and counter, what the stamp stores, what a clear failure gives back), and register one instance
// at start-up with RegistrarClaseDeTimbrado (main and the tests call the registration routine of
// the layer that owns the kind). Driving it: call TimbrarDocumento(kind, id, confirmar), where
// `confirmar` runs the kind's own checks and the user's confirmation; RecuperarTimbradosPendientes
// settles every kind's pending attempts.

enum class ResultadoTimbrado {
  Timbrada,    // the document is now stamped
  NoTimbrada,  // refused by a check or by the user, or a clear failure rolled back
  Pendiente,   // the outcome is not known: the attempt stays pending, folio reserved
  NoAplicable, // no such document, already stamped, or another stamping is running
};

// What a stamping gave: the stamp's original string and seal, and the stamped file's bytes.
struct ResultadoPAC {
  QString cadenaPac, selloPac;
  QByteArray xml;
};

// What differs between the kinds of stamped documents, declared once per kind. Members marked
// "in the transaction" run inside the journal's open transaction (Transaccion joins it): they
// write through GestorBD and return false on any failure, which rolls everything back.
class ClaseDeTimbrado {
public:
  virtual ~ClaseDeTimbrado() = default;

  // Stored in IntentosDeTimbrado.Tipo: "FACTURA", "PAGO", "PAGO_SUSTITUTO", "NOTA_CREDITO".
  virtual QString Tipo() const = 0;
  // The folio counter the kind takes its folios from; kinds naming the same one share folios.
  virtual QString Contador() const { return Tipo(); }
  // The document in messages, e.g. "la factura A00000042".
  virtual QString Nombre(const IntentosDeTimbrado& intento) const = 0;
  // The first line of the message after a failed stamping, e.g. "Error al timbrar la factura.".
  virtual QString TextoDeError() const = 0;
  // The job file's name in the private temporary folder.
  virtual QString NombreDeJob() const = 0;

  // Whether the row `id` exists and may be stamped (not stamped yet).
  virtual bool Timbrable(qint32 id) const = 0;
  // The series the next document of this kind takes.
  virtual QString SerieNueva() const = 0;
  // The highest folio under `serie` that the counter and the stored stamped documents of the
  // kind hold (attempts and files are the journal's business).
  virtual qint64 UltimoFolio(const QString& serie) const = 0;
  // The stamped file of `serie` and `folio` (a folio whose file holds a stamp is never given).
  virtual QString RutaXML(const QString& serie, qint32 folio) const = 0;
  // The password of the issuer's private key.
  virtual QString ClaveLlave() const = 0;

  // In the transaction: the row takes intento.Serie() and intento.Folio(); what a clear failure
  // must give back goes to intento's SerieAnterior, FolioAnterior and Datos. Returns the
  // generation job's text (its [Parametros] XMLDestino names the file); empty on failure.
  virtual QString Preparar(IntentosDeTimbrado& intento) const = 0;
  // The job text of a pending attempt, to send its sealed document again.
  virtual QString TextoDeJob(const IntentosDeTimbrado& intento) const = 0;
  // In the transaction: the issuer's seal and original string, right after generation.
  virtual bool GuardarSello(const IntentosDeTimbrado& intento, const QString& sello,
                            const QString& cadena) const = 0;
  // The issuer's seal stored by GuardarSello (a stamp is taken only for that seal).
  virtual QString SelloEmisor(const IntentosDeTimbrado& intento) const = 0;
  // In the transaction: every result of the stamp into the row, the counter raised to the folio,
  // and whatever else changes with it (an invoice's paid amount and balance...).
  virtual bool GuardarTimbre(const IntentosDeTimbrado& intento, const ResultadoPAC& r) const = 0;
  // In the transaction: gives back what Preparar took.
  virtual bool Devolver(const IntentosDeTimbrado& intento) const = 0;
  // In the transaction: the row of an attempt that was not stamped, and whose folio another
  // document's stamp holds, is kept as it was before Preparar so that it is stamped again under
  // another folio. False when the kind's document can't take another folio (or its row is gone).
  virtual bool Reabrir(const IntentosDeTimbrado&) const { return false; }
  // Whether the kind's documents can take another folio than the one first taken (Reabrir).
  virtual bool TomaOtroFolio() const { return false; }
  // Whether Devolver removes the document's row, and what the clerk entered with it: a settling
  // that gives such a document back always says so.
  virtual bool DevolverQuitaLaFila() const { return false; }
  // Whether the start sends this kind's pending documents again on a pass of its own (after the
  // journal's), which then tells what became of each: the journal's pass tells only what it
  // finished.
  virtual bool SeReenviaAlIniciar() const { return false; }
  // The end of the sentence that tells a pending document of this kind was discarded: what became
  // of its row, or what the clerk does next (e.g. "; la venta vuelve a ser nota de venta").
  virtual QString TrasDescartar() const { return {}; }
  // A download job for the document (the journal sets its transaction number, UUID and
  // destination, and the service and RFC of the attempt's job text); its path, empty on failure.
  virtual QString JobDeDescarga(const IntentosDeTimbrado& intento) const = 0;

  // What the user is told, where a kind's documents say it their own way.
  struct Aviso {
    Mensajes::Icono icono;
    QString titulo, texto;
  };
  // After a stamp; an empty text tells nothing.
  virtual QString MensajeDeExito() const;
  // After a failed generation (sealing), from the library's error text and its detail.
  virtual Aviso FallaDeGeneracion(const QString& error, const QString& errorExt) const;
  // After a stamping that failed; the pending notice is added to its text when the outcome is
  // not known.
  virtual Aviso FallaDeTimbrado(const QString& error, const QString& errorExt) const;
};

// Registers a kind (replacing one of the same Tipo). Kinds live until the program ends.
void RegistrarClaseDeTimbrado(std::unique_ptr<ClaseDeTimbrado> clase);
// The registered kind of `tipo`; nullptr when none.
const ClaseDeTimbrado* ClaseDeTimbradoRegistrada(const QString& tipo);

// What a press from a window adds to the road: the document is stamped only as the window shows
// it, and the clerk learns the folio really given.
struct ComoLoMuestra {
  // Run in the transaction that stores the attempt, before its folio is taken: the box's text
  // when the stored document is no longer as the window shows it (then nothing is taken or sent,
  // the box is shown once the transaction has ended and the press gives NoTimbrada); empty when
  // it still is.
  std::function<QString()> cambio;
  // Told when this press settled the document's own earlier attempt and gave the document back
  // what that attempt had written on it (its series and folio): not another user's change.
  std::function<void()> devuelto;
  // The series and folio the confirmation named (`confirmar` sets them; folio 0: none named). A
  // stamp under another folio says so in its success box.
  QString serie;
  qint32 folio = 0;
};

// The road from generation to settlement for the row `id` of `clase`. Other pending attempts are
// settled first (only what was finished is told); a pending attempt of that row is settled from
// its file or a download, and failing that, after `confirmar` (the kind's checks and the user's
// confirmation, when given), its sealed document is sent again: one call, one outcome told.
// NoAplicable also when that row was given back on the way. `ventana` is read after `confirmar`
// has run.
ResultadoTimbrado TimbrarDocumento(const ClaseDeTimbrado& clase, qint32 id,
                                   const std::function<bool()>& confirmar = {}, const ComoLoMuestra& ventana = {});

// Settles every pending attempt of every registered kind that no running process owns.
// `avisar`: tell the user what was finished and what stays pending. Returns the number of
// attempts still pending. Does nothing while TimbrarDocumento runs in this process.
int RecuperarTimbradosPendientes(bool avisar = true);

// Settles the pending attempt of row `id` of `clase` as the start does (from its file or by a
// download, never sent again) when no running process works on it. Timbrada: stamped now (the
// user is told it was stamped in an earlier attempt); NoTimbrada: given back; Pendiente: still
// unknown (nothing is told); NoAplicable: no such attempt, or another process works on it.
ResultadoTimbrado RecuperarPendienteDe(const ClaseDeTimbrado& clase, qint32 id);

// True while TimbrarDocumento runs in this process.
bool TimbradoEnCurso();

// The folio the next stamping of row `id` of `clase` takes under `serie`: above the counter, the
// kind's stored documents and every attempt of that counter that may be stamped (except the
// row's own), skipping folios a genuine stamp of another document was seen to hold
// (FoliosTimbradosAjenos, of any kind of that counter) and folios whose XML file already holds a
// stamp. A row with a sent attempt keeps that attempt's folio.
qint32 SiguienteFolio(const ClaseDeTimbrado& clase, const QString& serie, qint32 id);

// The provider's service and the issuer's RFC a stored job text names (the text a document was
// sent to be stamped with): [ECODEX] Servicio, production only when it says so, as the library
// reads it (the integrator goes with the service), and [Emisor] RFC, the issuer sealed in the
// document. `conocida` is false when the text is gone or lacks either (a row an earlier version or
// a hand left): nothing then tells which service and account hold its stamp.
struct CuentaDelEnvio {
  bool conocida = false;
  bool produccion = false;
  QString servicio, rfc;
};
CuentaDelEnvio CuentaDelTexto(const QString& textoDeJob);
// Whether a call made now would go to the same service and account.
bool ComoLaDeAhora(const CuentaDelEnvio& c);
// "servicio de producción" or "servicio de prueba", as the boxes name them.
QString NombreDelServicio(bool produccion);

// Every later call about an attempt (a send again, a download) goes to the provider's service and
// with the issuer's RFC of its job text (TextoDeJob), whatever the settings are now; a provider's
// "not found" rules a stamp out only there, and an attempt whose text does not tell them is
// neither sent again nor given back on such an answer. The box for an administrator who has just
// changed the test switch or the issuer's RFC: the pending documents sent with another service or
// RFC than those now set (or with ones that can't be told), each with its own, and that each is
// settled with those. Empty when there is none.
QString AvisoDePendientesConOtraCuenta();

// The pending attempt of a row and whether a running process (this one included) works on it.
struct EstadoPendiente {
  qint32 intento = 0;     // 0: none
  QString serie;
  qint32 folio = 0;
  bool enCurso = false;
};
EstadoPendiente PendienteDeDocumento(const QString& tipo, qint32 id);

// The stamp of a CFDI text, read from its TimbreFiscalDigital.
struct DatosTimbre {
  bool comprobante = false;  // the text is well-formed XML with a Comprobante (its first one is read)
  bool presente = false;
  int cantidad = 0;  // stamps in the document: a document with more than one is nobody's stamp
  QString serie, folio, selloComprobante;  // of the Comprobante
  QString certificado;                      // the Comprobante's Certificado (Base64 of the DER)
  QString rfcEmisor;                        // the Rfc of the Comprobante's own Emisor
  QString version, uuid, fecha, rfcProvCertif, leyenda, selloCFD, noCertificadoSAT, selloSAT;
  // The stamp's original string as the tax authority's transform builds it.
  QString CadenaOriginal() const;
};
DatosTimbre LeerTimbre(const QByteArray& xml);
// Whether the file at `ruta` holds a stamp, or can't be read within the bounds of a comprobante to
// tell (a symbolic link, a file too large): such a file is never written over.
bool ArchivoConTimbre(const QString& ruta);

// How the library's text of one provider's failed stamping is taken: a refusal of this
// document by the provider's protocol, a request that never left this machine, or anything
// else (the provider may have stamped).
enum class RespuestaDelPAC { Rechazo, NoEnviado, Incierta };
RespuestaDelPAC ClasificarRespuesta(const QString& texto);

// What opens "Certificados y Folios" when the key's password was saved on another account or
// computer and must be entered here (set at start-up; nothing opens without it).
void EstablecerAperturaDeCertificados(std::function<void()> abrir);
// Who reads those messages: a clerk with the setup right that window asks for, one without it,
// or nobody yet (the start's passes run before login).
enum class QuienLee { ConPermiso, SinPermiso, AntesDeEntrar };
// The message that says so: a clerk with the right is sent to that window; one without it, or
// nobody logged in, is told who can enter it (before login, without a word on anyone's rights).
QString TextoClaveDeOtraCuenta(QuienLee quien = QuienLee::ConPermiso);
// Told before stamping when the certificate and key were saved on another account or computer
// (`tambienClave`: the password too, in the same sentence; `quien` as above).
QString TextoArchivosDeOtraCuenta(bool tambienClave, QuienLee quien = QuienLee::ConPermiso);

// Points of the road where tests stop the process, to check recovery at each step. Enviado: a send
// begins (before its mark); Llamada: the library's stamping call is about to start; Reabierto: a
// press has closed its document's attempt and kept the row, before the next folio is taken.
enum class PasoTimbrado { Preparado, Generado, Enviado, Llamada, Timbrado, Guardado, Reabierto };
void EstablecerObservadorDePasos(std::function<void(PasoTimbrado)> observador);
