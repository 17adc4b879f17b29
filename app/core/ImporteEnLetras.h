#pragma once
#include "core/Moneda.h"

#include <QString>
#include <QVariant>

// The total in Spanish words, as printed invoices and sales notes carry it.

// "1234.56" gives "un mil doscientos treinta y cuatro con 56/100.": lower-case words, each
// ended by a blank, then "con " and the cents as a fraction of 100. "." or "," separates the
// decimals; a leading "-" gives "Menos " in front. A zero amount gives "Monto es igual a cero.";
// beyond fifteen integer digits, "Error en el dato introducido".
QString NumeroALetras(const QString& numero);

// The printed line: "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS  56/100. M.N."; zero gives
// "CERO PESOS, 0/100 M.N.". The amount goes through AMoneda (CantidadDecimales) and is then
// worded rounded to two places, so the cents shown are always hundredths of the amount.
QString ImporteEnLetras(const QVariant& importe);
QString ImporteEnLetras(Moneda importe);
