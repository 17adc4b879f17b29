#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// Stamping a saved sales note as an invoice, as the sale window's stamp button runs it.
//
// A stamped invoice cannot be taken back, so the road is journalled: the attempt (sale, invoice
// series and folio, XML file, provider transaction number) is stored in IntentosDeTimbrado in
// the same transaction that gives the sale its invoice folio, before the library is called; all
// results of a success (seals, original strings, stamp fields, XML, QR, "FACTURA") and the
// invoice counter are written in one transaction. An attempt left unfinished (a crash, a lost
// answer) is finished from the stamped file, or downloaded from the provider by its transaction
// number, before any other stamping and at start-up; while it may be stamped its folio is never
// given to another sale.
//
// Messages go through the dialog layer; the caller refreshes its window afterwards.

enum class ResultadoTimbrado {
  Timbrada,         // the sale is now a stamped invoice
  NoTimbrada,       // refused by a check or by the user, or a clear failure rolled back
  Pendiente,        // the provider's answer was lost: the attempt stays pending, folio reserved
  NoAplicable,      // no such sale, already an invoice, or another stamping is running
};

// The checks and the confirmation before stamping the sale; true when it may go ahead.
bool ValidarTimbrado(qint32 idVenta);

// The whole stamping road for the stored sale `idVenta` (checks and confirmation included).
// Everything it writes goes to that sale, whatever the window shows meanwhile.
ResultadoTimbrado TimbrarVenta(qint32 idVenta);

// Finishes or undoes every unfinished attempt it can settle. `avisar`: tell the user what was
// finished and what stays pending. Returns the number of attempts still pending. Does nothing
// while TimbrarVenta runs.
int RecuperarTimbradosPendientes(bool avisar = true);

// True while TimbrarVenta runs (the window keeps its sale and the job files stay untouched).
bool TimbradoEnCurso();

// The invoice folio the next stamping of `idVenta` takes under `serie`: above the counter, every
// stored invoice and every attempt of another sale that may be stamped, skipping folios whose
// XML file already holds a stamp. A sale with a pending attempt keeps that attempt's folio.
qint32 SiguienteFolioFactura(const QString& serie, qint32 idVenta);

// The stamp of a CFDI text, read from its TimbreFiscalDigital.
struct DatosTimbre {
  bool presente = false;
  QString serie, folio, selloComprobante;  // of the Comprobante
  QString version, uuid, fecha, rfcProvCertif, leyenda, selloCFD, noCertificadoSAT, selloSAT;
  // The stamp's original string as the tax authority's transform builds it.
  QString CadenaOriginal() const;
};
DatosTimbre LeerTimbre(const QByteArray& xml);
bool ArchivoConTimbre(const QString& ruta);

// Points of the road where tests stop the process, to check recovery at each step.
enum class PasoTimbrado { Preparado, Generado, Enviado, Timbrado, Guardado };
void EstablecerObservadorDePasos(std::function<void(PasoTimbrado)> observador);
