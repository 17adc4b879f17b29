#pragma once
#include "core/Moneda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The one regional setting of the program, es-MX, fixed whatever the machine's locale:
// decimal ".", grouping ",", currency "$" with negatives in parentheses, dates day/month/year.
namespace Regional {

// "$1,234.50", "($0.13)": rounded to `decimales` places (0..6) with halves away from zero.
QString FormatoMoneda(Moneda valor, int decimales);
// "1,234.50", "-3.00": the same rounding, no currency sign.
QString FormatoNumero(Moneda valor, int decimales);
// The same rounding in integers: the whole part and the `decimales` (0..6) places of the
// magnitude, and whether a sign is left once rounded. False for the one stored value whose
// magnitude has no 64-bit form.
bool PartesRedondeadas(Moneda valor, int decimales, quint64& entero, quint64& fraccion, bool& negativo);
// The places an amount shows so that none of its stored ones is lost: `decimales` (0..4), or
// more up to the four stored when the value has them (987.6543 with 2 gives 4). For unit prices
// and exchange rates, which are multiplied: printed rounded, the product on the page would not
// be theirs.
int DecimalesGuardados(Moneda valor, int decimales);
// FormatoMoneda with DecimalesGuardados: "$987.6543", "$17.2345", "$5.00".
QString FormatoMonedaGuardada(Moneda valor, int decimales);

// A regional number or currency text: blanks, "$", grouping commas, a leading or trailing sign
// and parentheses for negatives are understood. More than four decimals round half to even.
std::optional<Moneda> LeerMoneda(const QString& texto);
std::optional<double> LeerNumero(const QString& texto);
bool EsNumerico(const QString& texto);
// The plain decimal text ("-1234.5") of a regional number, all its decimals kept.
std::optional<QString> TextoPlano(const QString& texto);

// Short date "dd/MM/yyyy" and date with time "dd/MM/yyyy HH:mm:ss".
QString FormatoFecha(const QDate& fecha);
QString FormatoFechaHora(const QDateTime& fechaHora);
// "dd/MM/yyyy HH:mm:ss" of a day and a time of day as they are (no time zone).
QString FormatoFechaHora(const QDate& fecha, const QTime& hora);
std::optional<QDate> LeerFecha(const QString& texto);

// How dates are stored in the issuer database: "YYYY-MM-DD HH:MM:SS".
QString FechaBD(const QDateTime& fechaHora);
std::optional<QDateTime> LeerFechaBD(const QString& texto);

} // namespace Regional
