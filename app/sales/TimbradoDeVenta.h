#pragma once
#include "issuing/DiarioDeTimbrado.h"
#include "masterdata/Clientes.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <QString>
#include <vector>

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
// Everything it writes goes to that sale, whatever the window shows meanwhile. A note whose
// customer is gone or has no RFC is refused with one box before anything is taken or sent.
ResultadoTimbrado TimbrarVenta(qint32 idVenta);
// The same for the sale a window shows: `leida` and `lineas` as the window read them, `receptor`
// its customer as the window read it. It is stamped only while the database still holds the note
// so, row and lines, and the customer with the name and RFC the invoice takes from it, checked
// when its question is asked and again in the transaction that takes its folio; otherwise nothing
// is taken or sent, one box says that another user changed, deleted or stamped the note or
// changed or deleted its customer, and NoTimbrada (NoAplicable when it is no longer a note to
// stamp) tells the window to show it again. A stamp under another folio than the question named
// says so.
ResultadoTimbrado TimbrarVenta(const Ventas& leida, const std::vector<Ventas_Detalles>& lineas,
                               const Clientes& receptor);

// The invoice folio the next stamping of `idVenta` takes under `serie` (SiguienteFolio of the
// sale invoice kind).
qint32 SiguienteFolioFactura(const QString& serie, qint32 idVenta);
