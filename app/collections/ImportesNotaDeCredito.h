#pragma once
// The amounts of a credit note: the typed total (VAT included) split into base and VAT, the
// balance an invoice still has for credit notes, and the currency the note is issued in.
#include "core/Moneda.h"
#include "issuing/MonedaCFDI.h"

#include <QString>
#include <optional>

namespace NotasDeCredito {

struct Importes {
  Moneda subTotal, iva;
};

// The total (VAT included, at most two decimals) split at the VAT rate `alicuota` (percent, 0 or
// more) into base and VAT, both in cents, base + VAT = total exactly, and the VAT within the
// limits the CFDI 3.3 rules allow for that base (base ± half a cent, times the rate, widened to
// whole cents). The base is the total over 1 + rate, rounded to cents halves to even, moved by a
// cent when the VAT would fall outside those limits. Nothing for a negative rate or total, or a
// total with more than two decimals.
std::optional<Importes> DividirTotal(Moneda total, Moneda alicuota);

// The invoice's balance less its credit notes that count against it (active, or being issued)
// and its receipts being issued: the most a new note may credit. 0 when the sale does not exist.
Moneda SaldoParaNotas(qint32 idVenta);

// The sum of the invoice's active notes (what its Total_NC holds).
Moneda TotalNotasActivas(qint32 idVenta);

// The currency of a note: the invoice's own (MonedaCFDI.h).
MonedaCFDI MonedaDeFactura(qint32 idVenta);

// The note's state while it is being issued: counted against the invoice, not yet active.
inline constexpr const char* kPendiente = "PENDIENTE";
inline constexpr const char* kActivo = "ACTIVO";
inline constexpr const char* kCancelado = "CANCELADO";

} // namespace NotasDeCredito
