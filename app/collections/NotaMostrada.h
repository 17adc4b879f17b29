#pragma once
// What the credit-note window shows of the records whose values go into the note's CFDI besides
// the invoice's balance (FacturaMostrada): the customer (the receiver's name and RFC), the
// invoice's customer, currency and exchange rate, and the codes of the relation type and the
// payment form picked. The note is issued only while each is still stored as it was read for the
// window: the check runs in the transaction that takes the note's folio (and before, for an early
// word).
#include <QString>
#include <QStringList>

struct NotaMostrada {
  // One record as read: its columns that reach the CFDI, byte for byte as stored, and the text
  // the window's box shows of it.
  struct Registro {
    qint32 id = 0;  // 0: nothing picked (not checked)
    bool existe = false;
    QStringList columnas;
    QString texto;
  };
  Registro cliente, factura, tipoRelacion, formaDePago;
};

// The records as stored now (inside the caller's transaction when there is one).
NotaMostrada LeerNotaMostrada(qint32 idCliente, qint32 idVenta, qint32 idTipoRelacion, qint32 idFormaDePago);

// The box's text when a record is no longer as `m` shows it (or was missing when read, so the
// CFDI would carry nothing of it); empty while every one is.
QString CambioDeNotaMostrada(const NotaMostrada& m);
