#pragma once
#include "core/Moneda.h"

#include <QString>
#include <QStringList>
#include <optional>

// The invoice a payment or credit-note window shows, as the window read it. A receipt or a credit
// note starts from that invoice's balance, so it is issued only while the invoice is still stored
// so: the check runs in the transaction that takes the document's folio (and before, for an early
// word), and another user's payment, change or cancellation gives one box and nothing issued.
struct FacturaMostrada {
  qint32 id = 0;                // 0: no window shows it (the document goes on the invoice as it stands)
  QString nombre;               // "A00000101", as the boxes name it
  QStringList columnas;         // Pagado, Saldo, Total_NC, Status and UUID, byte for byte as stored
  std::optional<Moneda> saldo;  // the open balance the window works with, where it shows one of its own
};

// The invoice `idVenta` as stored now (no columns when it is not found).
FacturaMostrada LeerFacturaMostrada(qint32 idVenta);

// What a refused press did not stamp: "el recibo de pago" and "el recibo" (as in "genere el
// recibo de nuevo"), or the credit note's.
struct DocumentoDeLaFactura {
  QString nombre, corto;
};
extern const DocumentoDeLaFactura kReciboDeLaFactura;
extern const DocumentoDeLaFactura kNotaDeLaFactura;

// In the caller's transaction (or for an early word, outside one): the box's text when the invoice
// is no longer as `m` shows it, empty while it is or when `m` names no invoice. `saldoAhora` is
// the open balance as the window would show it now, compared with m.saldo when the window shows
// one.
QString CambioDeFactura(const FacturaMostrada& m, const DocumentoDeLaFactura& documento,
                        std::optional<Moneda> saldoAhora = std::nullopt);
