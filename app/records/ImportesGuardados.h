#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The amounts an invoice's payments and credit notes are worked out from: the invoice's row, its
// receipts and its credit notes that count against its balance. A value among them that is not a
// number (EsNumeroGuardado: a text such as 'NaN' or 'inf' another tool wrote, an infinite real)
// enters no sum and no new document.

// The box for invoice `idVenta` when such a value is stored: it names the document (the invoice,
// or the receipt or credit note of the invoice) and the column, `noHecho` saying what was not
// done. Empty when every amount is a number or the invoice is not stored. Reads the invoice's row
// and, through their invoice indexes, only its own receipts and notes.
QString ImporteNoNumericoDeFactura(qint32 idVenta, const QString& noHecho);

// The box when row `id` of `tabla` holds in one of `columnas` a value that is no number:
// "<documento> guarda un valor que no es un número: Columna = «valor». <noHecho>". Empty otherwise.
QString ImporteNoNumericoDeFila(const QString& tabla, const QStringList& columnas, qint32 id, const QString& documento,
                                const QString& noHecho);

// "la factura A 101 (Total = «NaN»)": sale `idVenta` as a box names it, with its first amount
// that is no number (the sale alone when it holds none, or is not stored).
QString VentaNoNumerica(qint32 idVenta);

// The box of a sum that is not worked out because `venta` (as VentaNoNumerica names it) holds
// such a value; and what the sum's field then says.
QString AvisoDeSumaNoCalculable(const QString& venta);
inline constexpr const char* kNoCalculable = "No calculable";

// An SQL condition true when `columna`, an INTEGER or REAL column, holds no number: SQLite keeps
// as text or blob only what it cannot read as a number there, and an infinite real or one past
// the 64-bit range is no amount either. Written to run in the same pass as a sum of the column.
QString CondicionNoNumerica(const QString& columna);
