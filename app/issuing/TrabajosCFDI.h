#pragma once
#include "issuing/CFDI.h"
#include "issuing/DiarioDeTimbrado.h"

#include <QString>
#include <cstdint>

// The job files of the library's service operations on a stamped document: cancelling an
// invoice, a payment receipt or a credit note, downloading an invoice again and fetching an
// invoice's cancellation acknowledgement. Each builder reads the stored rows and writes its file
// with GrabarArchivoIni (private temporary folder, mode 0600, an older file replaced whole).
// A line break inside a stored value is written as a blank, so no value can add lines.

// Where every later call about a stamped document goes (its cancellation, the acknowledgement,
// the download again): the provider's service and the issuer's RFC of the job text stored with
// its row, the ones it was stamped with, whatever the settings are now. A row whose text does not
// tell them (an earlier version's) goes with today's, as the settlement of a pending one does.
struct LlamadaDelComprobante {
  CuentaDelEnvio cuenta;  // as the stored job text names it
  QString servicio, rfc;  // what the call's job carries
  bool produccion = false;
  // What a box about the call adds: where it was asked, when that is not today's service and
  // RFC, or that nothing tells where the document was stamped. Empty otherwise.
  QString Nota() const;
  // The box's text when its cancellation must not be sent: nothing tells where the document was
  // stamped and today's settings would ask the test service, which may confirm the cancellation
  // of a production document it never saw. Empty when it may go.
  QString CancelacionVedada() const;
};
LlamadaDelComprobante LlamadaDeVenta(qint32 idVenta);
LlamadaDelComprobante LlamadaDeRecibo(qint32 idRecibo);
LlamadaDelComprobante LlamadaDeNotaDeCredito(qint32 idNotaCredito);

// Download and acknowledgement jobs of a sale (Ventas): "RecuperarAcuseCancelacion.ini" for
// RecuperaAcuseCancelacion, "Recupera.ini" for RecuperarCFD. They give the file's full path, or
// the empty text with the reason in `error` when it could not be written. XMLDestino names the
// file the sale window takes afterwards: RutaAcuseCancelacion / RutaRecuperacion.
QString GrabarIniRecuperarAcuse(qint32 idVenta, QString* error = nullptr);
QString GrabarIniRecuperarCFDI(qint32 idVenta, QString* error = nullptr);
QString RutaAcuseCancelacion(qint32 idVenta);
// The download job of credit note `idNota` by the transaction number its stamping sent (no
// UUID): "Recupera_NC.ini", saving the document at `destino`.
QString GrabarIniRecuperarNotaDeCredito(qint32 idNota, const QString& destino, QString* error = nullptr);
QString RutaRecuperacion(qint32 idVenta);

// Cancellation jobs for CancelarCFD: "cancela.ini" (a sale), "cancelaRecibo.ini" (a receipt),
// "cancela_NC.ini" (a credit note). They carry the key password, so the file lives only as long
// as the object returned: keep it until the library call has returned.
[[nodiscard]] ArchivoIniTemporal GrabarIniCancelaFactura(qint32 idVenta);
[[nodiscard]] ArchivoIniTemporal GrabarIniCancelaRecibo(qint32 idRecibo);
[[nodiscard]] ArchivoIniTemporal GrabarIniCancelaNotaDeCredito(qint32 idNotaCredito);

// Whether a cancellation job's outcome counts as done: the library's success (result 0), or Ecodex's
// acceptance ("Cancelado" or "Procesando" on the first line of the joined answers) followed only by
// the backup's failure to load the certificate or the key, which ends the job with an error code
// though the document is cancelled at the provider. Nothing else in an error text counts.
bool CancelacionHecha(std::uint8_t resultado, const QString& errorExt);

// The last line of a failed cancellation's box: `pie`, or, when a provider got the request and no
// answer came in time (the library's "no se sabe si cancelo el CFDI"), that it may have cancelled it
// and how to find out: a second cancellation of a cancelled CFDI is confirmed by the provider.
QString PieDeCancelacionFallida(const QString& errorExt, const QString& pie);
