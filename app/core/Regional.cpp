/*
 * Turns amounts, numbers and dates into the text people read and type, and back. Amounts and
 * numbers typed are first reduced to plain decimal text, which the readers then convert; anything
 * unreadable gives nothing. Amounts are formatted with integer arithmetic, and digit strings serve
 * only the one value whose magnitude does not fit. Dates with four-digit years are written by hand
 * and the rest go to Qt.
 */
#include "core/Regional.h"

#include <limits>

using namespace detalle_decimal;

namespace Regional {
namespace {

// Plain decimal text of a regional text, or nothing when it is not a number.
std::optional<QString> APlano(const QString& texto) {
  // Signs and symbols are peeled from the outside in: "($1,234.50)" notes a negative, then drops
  // "$" and the comma, and ends as "-1234.50".
  QString t = texto.trimmed();
  bool negativo = false;
  if (t.startsWith(u'(') && t.endsWith(u')')) {
    negativo = true;
    t = t.mid(1, t.size() - 2).trimmed();
  }
  if (t.startsWith(u'-') || t.startsWith(u'+')) {
    // Each minus flips the sign found so far, so "(-5)" reads as 5.
    negativo = negativo != (t[0] == u'-');
    t = t.mid(1).trimmed();
  } else if (t.endsWith(u'-')) {
    negativo = !negativo;
    t.chop(1);
  }
  if (t.startsWith(u'$')) t = t.mid(1).trimmed();
  // A minus may also follow the currency sign, as in "$-5".
  if (t.startsWith(u'-')) {
    negativo = !negativo;
    t = t.mid(1);
  }
  // Grouping commas only before the decimal point.
  const auto punto = t.indexOf(u'.');
  const QString enteros = punto < 0 ? t : t.left(punto);
  if (enteros.startsWith(u',') || enteros.endsWith(u',') || enteros.contains(QStringLiteral(",,")))
    return std::nullopt;
  t.remove(u',');
  // A sign left over here, as in "$+5", must be refused, because LeerDecimalPlano would accept it
  // and a second sign could be put in front.
  if (t.isEmpty() || t.contains(u' ') || t.startsWith(u'+') || t.startsWith(u'-')) return std::nullopt;
  if (!LeerDecimalPlano(t)) return std::nullopt;
  return negativo ? u'-' + t : t;
}

QString Agrupar(const QString& enteros) {
  QString r;
  const auto n = enteros.size();
  for (qsizetype i = 0; i < n; ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets one before the
    // 2 and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) r += u',';
    r += enteros[i];
  }
  return r;
}

// The same magnitude worked out in integers, written into `fin`'s buffer backwards: reports
// format millions of amounts. False for the one value whose magnitude has no 64-bit form.
bool MagnitudEntera(Moneda valor, int decimales, bool& negativo, char*& inicio, char* fin) {
  // Digits come out lowest first, so writing backwards needs no reversal. `fin` is one past the
  // last character, and the caller must leave enough room before it.
  quint64 entero, fraccion;
  if (!PartesRedondeadas(valor, decimales, entero, fraccion, negativo)) return false;
  char* c = fin;
  if (decimales > 0) {
    for (int i = 0; i < decimales; ++i, fraccion /= 10) *--c = char('0' + fraccion % 10);
    *--c = '.';
  }
  int cifras = 0;
  // Runs at least once, so amounts below one still show a "0" before the point.
  do {
    if (cifras > 0 && cifras % 3 == 0) *--c = ',';
    *--c = char('0' + entero % 10);
    entero /= 10, ++cifras;
  } while (entero != 0);
  inicio = c;
  return true;
}

// Magnitude with grouping and exactly `decimales` places; sets `negativo`.
QString Magnitud(Moneda valor, int decimales, bool& negativo) {
  decimales = qBound(0, decimales, 6);
  // The longest result has 15 whole digits, 4 commas, a point and 6 decimals: 26 characters.
  char buffer[48];
  char* inicio = nullptr;
  if (MagnitudEntera(valor, decimales, negativo, inicio, buffer + sizeof buffer))
    return QString::fromLatin1(inicio, buffer + sizeof buffer - inicio);
  // Only the most negative value gets here; TextoPlano can print it because it works on the
  // unsigned magnitude.
  auto d = *LeerDecimalPlano(valor.TextoPlano());
  d = RedondearDecimal(d, decimales, Moneda::Redondeo::MitadLejosDeCero);
  while (d.escala < decimales) {
    d.digitos += u'0';
    ++d.escala;
  }
  QString digitos = d.digitos;
  while (digitos.size() < d.escala + 1) digitos.prepend(u'0');
  QString enteros = digitos.left(digitos.size() - d.escala);
  while (enteros.size() > 1 && enteros.startsWith(u'0')) enteros.remove(0, 1);
  const QString fraccion = digitos.right(d.escala);
  negativo = d.negativo && (digitos.count(u'0') != digitos.size());
  QString r = Agrupar(enteros);
  if (decimales > 0) r += u'.' + fraccion;
  return r;
}

} // namespace

// Splits the rounded magnitude into whole part and decimals. For -12.3455 at 2 places, a = 123455
// and k = p = 100: 1234 with 55 left over rounds to 1235, giving 12 and 35. `decimales` is not
// limited here; the formatters in this namespace pass 0 to 6.
bool PartesRedondeadas(Moneda valor, int decimales, quint64& entero, quint64& fraccion, bool& negativo) {
  const qint64 t = valor.Diezmilesimos();
  // Its negation does not fit in qint64, so the caller must take another way.
  if (t == std::numeric_limits<qint64>::min()) return false;
  const quint64 a = static_cast<quint64>(t < 0 ? -t : t);
  if (decimales < 4) {
    quint64 k = 1, p = 1;
    for (int i = decimales; i < 4; ++i) k *= 10;
    for (int i = 0; i < decimales; ++i) p *= 10;
    // Halves away from zero.
    const quint64 unidades = a / k + (2 * (a % k) >= k ? 1 : 0);
    entero = unidades / p, fraccion = unidades % p;
  } else {
    entero = a / 10000, fraccion = a % 10000;
    // Beyond four places there is nothing to round, only zeros to add.
    for (int i = 4; i < decimales; ++i) fraccion *= 10;
  }
  // An amount that rounds to zero loses its sign: -0.004 at 2 places shows as 0.00.
  negativo = t < 0 && (entero != 0 || fraccion != 0);
  return true;
}

QString FormatoMoneda(Moneda valor, int decimales) {
  bool negativo = false;
  char buffer[48];
  char* inicio = nullptr;
  // One byte is kept free at the end for the closing parenthesis; "$" and "(" go in the room left
  // before the digits.
  char* fin = buffer + sizeof buffer - 1;
  if (MagnitudEntera(valor, qBound(0, decimales, 6), negativo, inicio, fin)) {
    if (negativo) *fin++ = ')';
    *--inicio = '$';
    if (negativo) *--inicio = '(';
    return QString::fromLatin1(inicio, fin - inicio);
  }
  const QString m = Magnitud(valor, decimales, negativo);
  return negativo ? QStringLiteral("($%1)").arg(m) : QStringLiteral("$%1").arg(m);
}

int DecimalesGuardados(Moneda valor, int decimales) {
  // A value keeps its places at d when it is a whole number of 10^(4 - d) ten-thousandths.
  int d = qBound(0, decimales, 4);
  // For 12.345 (123450) and 2 places, a step of 100 leaves 50, so the next step, 10, is tried; it
  // divides exactly and the answer is 3. At 4 places the step is 1 and the search stops.
  qint64 paso = 1;
  for (int i = d; i < 4; ++i) paso *= 10;
  while (d < 4 && valor.Diezmilesimos() % paso != 0) ++d, paso /= 10;
  return d;
}

QString FormatoMonedaGuardada(Moneda valor, int decimales) {
  // Rounds nothing away: 12.345 asked for with 2 places shows as $12.345, not $12.35.
  return FormatoMoneda(valor, DecimalesGuardados(valor, decimales));
}

QString FormatoNumero(Moneda valor, int decimales) {
  bool negativo = false;
  const QString m = Magnitud(valor, decimales, negativo);
  return negativo ? u'-' + m : m;
}

std::optional<Moneda> LeerMoneda(const QString& texto) {
  const auto plano = APlano(texto);
  if (!plano) return std::nullopt;
  // Decimals past the fourth are rounded half to even here, unlike the formatters, which round
  // halves away from zero.
  return Moneda::DesdeTexto(*plano);
}

std::optional<double> LeerNumero(const QString& texto) {
  const auto plano = APlano(texto);
  if (!plano) return std::nullopt;
  bool ok = false;
  const double v = plano->toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

bool EsNumerico(const QString& texto) { return APlano(texto).has_value(); }

std::optional<QString> TextoPlano(const QString& texto) { return APlano(texto); }

namespace {

// Writes exactly two characters; `v` must be from 0 to 99, which is why the year is written in two
// halves.
void DosCifras(char* c, int v) {
  c[0] = char('0' + v / 10);
  c[1] = char('0' + v % 10);
}

// "dd/MM/yyyy" of a date of four-digit year, without the locale's formatter; false for others.
bool FechaDeCuatroCifras(const QDate& fecha, char* c) {
  if (!fecha.isValid()) return false;
  int anio, mes, dia;
  fecha.getDate(&anio, &mes, &dia);
  if (anio < 1000 || anio > 9999) return false;
  DosCifras(c, dia);
  c[2] = '/';
  DosCifras(c + 3, mes);
  c[5] = '/';
  DosCifras(c + 6, anio / 100);
  DosCifras(c + 8, anio % 100);
  return true;
}

} // namespace

QString FormatoFecha(const QDate& fecha) {
  char c[10];
  // The buffer has no terminating zero, so its length is passed.
  if (FechaDeCuatroCifras(fecha, c)) return QString::fromLatin1(c, 10);
  return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

QString FormatoFechaHora(const QDateTime& fechaHora) {
  return fechaHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString FormatoFechaHora(const QDate& fecha, const QTime& hora) {
  char c[19];
  if (hora.isValid() && FechaDeCuatroCifras(fecha, c)) {
    c[10] = ' ';
    DosCifras(c + 11, hora.hour());
    c[13] = ':';
    DosCifras(c + 14, hora.minute());
    c[16] = ':';
    DosCifras(c + 17, hora.second());
    return QString::fromLatin1(c, 19);
  }
  return FormatoFecha(fecha) + u' ' + hora.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<QDate> LeerFecha(const QString& texto) {
  // The first pattern that gives a real date wins; an impossible one such as 31/2/2024 gives
  // nothing.
  for (const char* formato : {"d/M/yyyy", "dd/MM/yyyy"}) {
    const QDate f = QDate::fromString(texto.trimmed(), QString::fromLatin1(formato));
    if (f.isValid()) return f;
  }
  return std::nullopt;
}

QString FechaBD(const QDateTime& fechaHora) {
  // With the year first and fixed widths, texts of four-digit years sort in time order.
  return fechaHora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> LeerFechaBD(const QString& texto) {
  QDateTime f = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!f.isValid()) {
    const QDate d = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
    // A date without a time counts as the first moment of that day, which is not midnight where a
    // clock change skips it.
    if (d.isValid()) f = d.startOfDay();
  }
  if (!f.isValid()) return std::nullopt;
  return f;
}

} // namespace Regional
