#pragma once
#include "collections/FacturaMostrada.h"

#include <QString>

// What a payment receipt's window shows of the records its CFDI takes values from, beyond the
// invoice's balance (FacturaMostrada): the invoice's own data, its customer (the receiver's name
// and RFC), the payment form picked from the catalogue and, for a substitute, the receipt it
// replaces. The receipt is stamped only while they are still stored so, checked in the
// transaction that writes its CFDI's data; otherwise one box and the window reads them again.
struct ReciboMostrado {
  qint32 idVenta = 0;        // 0: no window shows it (nothing is checked)
  QString nombreFactura;     // "A00000101", as the boxes name it
  QString factura;           // the invoice's columns the CFDI takes, as stored
  qint32 idCliente = 0;      // the invoice's customer when read
  bool clienteExiste = false;
  QString cliente;           // its name and RFC as stored
  QString codigo, nombre, rfc;  // as the window shows them
  qint32 idFormaDePago = 0;  // the payment form picked (0: none to check)
  QString formaDePago;       // "code - name", as shown
  qint32 idRecibo = 0;       // a substitute's cancelled receipt (0: none)
  QString recibo;            // its columns the substitute's CFDI takes, as stored

  // "C1 - CLIENTE UNO", as a box names the customer.
  QString NombreDelCliente() const;
};

// The invoice `idVenta`, its customer, the payment form `idFormaDePago` and the receipt
// `idRecibo` as stored now.
ReciboMostrado LeerReciboMostrado(qint32 idVenta, qint32 idFormaDePago = 0, qint32 idRecibo = 0);

// The payment form `id` as a window shows it, "code - name"; empty when it is not in the catalogue.
QString TextoDeFormaDePago(qint32 id);

// What a substitute did not stamp, as the boxes say it.
extern const DocumentoDeLaFactura kSustitutoDeLaFactura;

// In the caller's transaction: the box's text when a record is no longer as `m` shows it (the
// invoice's data, its customer, the payment form, the replaced receipt), empty while they are or
// when `m` names no invoice. `conFormaDePago`: the payment form counts (the receipt's row is not
// stored yet, or it takes the form from the window).
QString CambioDeReciboMostrado(const ReciboMostrado& m, const DocumentoDeLaFactura& documento,
                               bool conFormaDePago = true);
