#pragma once
#include "core/Moneda.h"

#include <QDateTime>
#include <QString>

// The forms in which the job texts write numbers and dates: "." as decimal separator, no
// grouping and no currency sign, whatever the regional settings. The library copies each value
// unchanged into the document.
namespace FormasNumericas {

// Amount with `decimales` places (0..4), rounded halves away from zero whatever its size or
// sign, in its shortest form ("1160.5", "1160", "0.13", "-2.13"); zero is "00".
QString Importe(Moneda valor, int decimales);
// As Importe, but keeps every stored decimal ("1234.5678").
QString ImporteSinRedondeo(Moneda valor);
// A quantity as the sale holds it, to six decimals (the most a concept carries), in its shortest
// form ("2.345", "3", "0.5"): the concept's amount is the product of what it shows.
QString Cantidad(double cantidad);
// Always two decimals, halves away from zero ("3.00", "2.13").
QString DosDecimales(Moneda valor);
// The rate of a percentage, always six decimals (16 gives "0.160000").
QString TasaDePorcentaje(Moneda porcentaje);
// The value as stored, shortest form with a leading zero below 1 ("19.5", "0.75").
QString ValorMoneda(Moneda valor);
// Decimal digits without leading zeros ("123").
QString Folio(qint32 folio);
// A folio with eight digits as document numbers use it ("00000123"); a stored folio text that
// is not a whole number is given back trimmed.
QString FolioOchoDigitos(qint32 folio);
QString FolioOchoDigitos(const QString& folio);
// "2019-08-17T00:00:00": the date and time as the document and the payment carry them.
QString FechaHora(const QDateTime& fecha);

} // namespace FormasNumericas
