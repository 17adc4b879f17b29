#pragma once
#include "issuing/DiarioDeTimbrado.h"
#include "records/Ventas.h"

#include <QString>

// Stamping a saved sales note as an invoice, as the sale window's stamp button runs it: the
// sale's checks and confirmation, then the stamping journal's road (issuing/DiarioDeTimbrado.h)
// with the kind "FACTURA". The sale takes the invoice series and folio when the attempt is
// stored and gives its sales-note series and folio back on a clear failure; a stamp stores the
// seals, original strings, stamp fields, XML, QR and "FACTURA" and raises the invoice counter.
//
// Messages go through the dialog layer; the caller refreshes its window afterwards.

// The sale invoice kind's Tipo in the journal.
inline constexpr const char* kTipoFacturaDeVenta = Ventas::kTipoDeTimbrado;

// Registers the sale invoice kind with the journal (at start-up, before anything is settled).
void RegistrarTimbradoDeVentas();

// The checks and the confirmation before stamping the sale; true when it may go ahead.
bool ValidarTimbrado(qint32 idVenta);

// The whole stamping road for the stored sale `idVenta` (checks and confirmation included).
// Everything it writes goes to that sale, whatever the window shows meanwhile.
ResultadoTimbrado TimbrarVenta(qint32 idVenta);

// The invoice folio the next stamping of `idVenta` takes under `serie` (SiguienteFolio of the
// sale invoice kind).
qint32 SiguienteFolioFactura(const QString& serie, qint32 idVenta);
