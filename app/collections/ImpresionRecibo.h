#pragma once
// What the printed payment receipt shows and where its files go, read from the stored receipt,
// its invoice, the invoice's customer and the issuer.
#include "records/Recibos.h"

#include <QImage>
#include <QMap>
#include <QString>

namespace ImpresionRecibo {

// "RECIBO_DE_PAGO_" + trimmed series + folio with eight digits in `carpeta`, with `extension`
// (".pdf", ".xml"); when another receipt has the same series and folio (a substitute and the
// receipt it replaces) the name also carries "_" + the UUID, so neither file replaces the other.
QString NombreArchivo(const Recibos& r, const QString& carpeta, const QString& extension);

// Whether the trimmed status is exactly "CANCELADO" (the printout carries the watermark).
bool EstaCancelado(const Recibos& r);

// The receipt's verification text (UUID, issuer and receiver RFC, total 0, the seal's end).
QString TextoQRRecibo(qint32 idRecibo);

// The texts of the receipt layout's named controls; `concepto` is the concept as the viewer
// shows it (perhaps not stored yet). Empty when the receipt does not exist.
QMap<QString, QString> Valores(qint32 idRecibo, const QString& concepto);

} // namespace ImpresionRecibo
