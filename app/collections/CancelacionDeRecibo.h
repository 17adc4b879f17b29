#pragma once
#include "collections/EmisionDeRecibo.h"
#include "core/Moneda.h"

#include <QString>
#include <optional>

// Cancelling a stamped payment receipt at the provider and issuing its substitute (relation
// "04", same series, folio and instalment), as the receipt-cancellation window runs them.
//
// The substitute is issued only after a cancellation the provider confirmed; the status change
// and the invoice's recomputation are one transaction. A cancelled receipt without substitute
// (a failed stamp, a crash in between) can get one later.

// Cancels receipt `idRecibo` at the provider. True when the provider confirmed it (library result
// 0): the receipt is then "CANCELADO" and the invoice's Pagado/Saldo count only the active
// receipts, in one transaction, and "Comprobante Cancelado" was shown. False, nothing changed,
// after the library's texts were shown.
bool CancelarReciboEnPAC(qint32 idRecibo);

// Whether a cancelled receipt already has its active substitute (a receipt of the same invoice,
// series and folio that is "ACTIVO").
bool TieneSustituto(qint32 idRecibo);

// What the user enters for the substitute; the rest (payment date, currency, exchange rate,
// bank data, series, folio, instalment) comes from the cancelled receipt.
struct DatosSustituto {
  Moneda importe;
  QString formaDePago;  // "code - name"
  // The invoice, its customer, the payment form and the receipt as the window shows them
  // (idVenta 0: none), and the balance before the substitute it shows (none: not checked).
  ReciboMostrado mostrado;
  std::optional<Moneda> anterior;
};

// The balances of a substitute of receipt `idRecibo` (cancelled or about to be): it pays the
// same instalment, so it starts from the balance that instalment started from; what it may pay is
// what the invoice still owes without that receipt, so the invoice is never overpaid.
struct SaldosDeSustituto {
  Moneda anterior;  // ImpSaldoAnt of the substitute
  Moneda tope;      // the invoice's open balance without the receipt to cancel
  // Why `importe` cannot be the substitute's amount (its unpaid balance would be below 0, or the
  // invoice overpaid); empty when it can. Told while the amount is typed, where 0 stands for none.
  QString Rechazo(Moneda importe) const;
  // Every reason `importe` cannot be stamped as the substitute's amount: 0 or less (a payment of
  // 0 is no payment), fractions of a cent, over the limit. Empty when it can.
  QString RechazoDelImporte(Moneda importe) const;
};
SaldosDeSustituto SaldosDelSustituto(qint32 idRecibo);

// The substitute of the cancelled receipt `idCancelado` that was stored for stamping and has no
// stamp yet (id 0: none). The next EmitirReciboSustituto of that receipt finishes it, with its own
// amount and payment form.
ReciboPendiente SustitutoPendiente(qint32 idCancelado);

// Why the substitute of receipt `idRecibo` cannot be issued with `datos` as the database stands
// now (the receipt already substituted, the amount, the payment form); empty when it can. Asked
// before the receipt is cancelled: a receipt is never cancelled that could not then be replaced.
QString RechazoDelSustituto(qint32 idRecibo, const DatosSustituto& datos);

// Issues the substitute of the cancelled receipt `idCancelado` (which must be "CANCELADO" and
// without substitute). The amount must be in cents, above 0 and allowed by SaldosDelSustituto.
// Its CFDI's data are written only while what `datos` shows is still so (one box otherwise).
ResultadoRecibo EmitirReciboSustituto(qint32 idCancelado, const DatosSustituto& datos, qint32* idNuevo = nullptr);
