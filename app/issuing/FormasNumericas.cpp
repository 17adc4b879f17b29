/*
 * Writes amounts, quantities, rates, folios and dates as text that does not depend on the regional
 * settings. Amounts are worked on as whole ten-thousandths, and a double quantity passes through
 * its decimal text, so rounding is done on decimal digits and not on binary fractions. The
 * functions share no state.
 */
#include "issuing/FormasNumericas.h"

#include "core/General.h"

#include <QLocale>
#include <charconv>
#include <cmath>

using namespace detalle_decimal;

namespace FormasNumericas {

namespace {

// Out-of-range requests are clamped: 6 gives 4 places, -1 gives 0.
int Lugares(int decimales) { return qBound(0, decimales, 4); }

// Zero keeps the job texts' two digits; every other value is its plain text.
QString ImporteDe(Moneda valor) { return valor == Moneda() ? QStringLiteral("00") : valor.TextoPlano(); }

} // namespace

QString Importe(Moneda valor, int decimales) {
  // Zero is tested after rounding, so 0.004 at two places gives "00".
  return ImporteDe(valor.Redondear(Lugares(decimales), Moneda::Redondeo::MitadLejosDeCero));
}

QString ImporteSinRedondeo(Moneda valor) { return ImporteDe(valor); }

QString Cantidad(double cantidad) {
  if (!std::isfinite(cantidad)) return QStringLiteral("0");
  // The shortest decimal text that reads back as this double (what was typed), then six places.
  char texto[400];
  // Fixed notation avoids an exponent, and even the longest double fits the buffer.
  const auto r = std::to_chars(texto, texto + sizeof texto, cantidad, std::chars_format::fixed);
  if (r.ec != std::errc()) return QStringLiteral("0");
  const auto d = LeerDecimalPlano(QString::fromLatin1(texto, int(r.ptr - texto)));
  if (!d) return QStringLiteral("0");
  Decimal c = RedondearDecimal(*d, 6, Moneda::Redondeo::MitadLejosDeCero);
  QString digitos = c.digitos;
  // Only zeros after the point go: "2500000" at escala 6 becomes "25" at escala 1.
  while (c.escala > 0 && digitos.endsWith(u'0')) {
    digitos.chop(1);
    --c.escala;
  }
  while (digitos.size() <= c.escala) digitos.prepend(u'0');
  // The padding above leaves at least one digit before the point: "5" at escala 1 is "05", giving
  // "0.5".
  QString t = digitos.left(digitos.size() - c.escala);
  if (c.escala > 0) t += u'.' + digitos.right(c.escala);
  // A tiny negative rounded to nothing must not print as "-0".
  const bool cero = digitos.count(u'0') == digitos.size();
  return (c.negativo && !cero ? QStringLiteral("-") : QString()) + t;
}

QString DosDecimales(Moneda valor) {
  // Already rounded, so the division is exact: -2.125 becomes -21300, then -213, printed "-2.13".
  const qint64 centesimos = valor.Redondear(2, Moneda::Redondeo::MitadLejosDeCero).Diezmilesimos() / 100;
  const quint64 m = centesimos < 0 ? quint64(0) - quint64(centesimos) : quint64(centesimos);
  return QStringLiteral("%1%2.%3")
      .arg(centesimos < 0 ? QStringLiteral("-") : QString())
      .arg(m / 100)
      .arg(m % 100, 2, 10, QLatin1Char('0'));
}

QString TasaDePorcentaje(Moneda porcentaje) {
  // A percentage in ten-thousandths is the rate in millionths: exactly six decimals.
  const qint64 v = porcentaje.Diezmilesimos();
  // Unsigned negation holds even for the lowest qint64. The sign is written apart because a rate
  // below 1 has a whole part of 0. For 16, v is 160000, giving "0.160000".
  const quint64 m = v < 0 ? quint64(0) - quint64(v) : quint64(v);
  return QStringLiteral("%1%2.%3")
      .arg(v < 0 ? QStringLiteral("-") : QString())
      .arg(m / 1000000)
      .arg(m % 1000000, 6, 10, QLatin1Char('0'));
}

QString ValorMoneda(Moneda valor) { return valor.TextoPlano(); }

QString Folio(qint32 folio) { return QString::number(folio); }

QString FolioOchoDigitos(qint32 folio) {
  // The sign stays outside the eight digits (-42 gives "-00000042"), and widening lets the lowest
  // qint32 be negated.
  if (folio < 0) return u'-' + QStringLiteral("%1").arg(-qint64(folio), 8, 10, QLatin1Char('0'));
  return QStringLiteral("%1").arg(folio, 8, 10, QLatin1Char('0'));
}

QString FolioOchoDigitos(const QString& folio) {
  bool ok = false;
  const qint32 n = folio.trimmed().toInt(&ok);
  return ok ? FolioOchoDigitos(n) : folio.trimmed();
}

QString FechaHora(const QDateTime& fecha) {
  return QLocale::c().toString(fecha, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

} // namespace FormasNumericas
