/*
 * Converts amounts between decimal text and ten-thousandths by working on strings of digits, so no
 * binary fraction can disturb a half. Text is split into sign, digits and scale, rounded by
 * cutting digits, and only then turned into a 64-bit integer. Rounding an existing amount prints
 * it and sends it through the same steps.
 */
#include "core/Moneda.h"

#include <limits>

namespace detalle_decimal {

// "-12.50" gives negative, digits "1250" and scale 2. One side of the point may be missing ("12.",
// ".5") but not both, and a second point, a comma or an exponent is refused.
std::optional<Decimal> LeerDecimalPlano(const QString& texto) {
  const QString t = texto.trimmed();
  Decimal d;
  int i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
    d.negativo = t[i] == u'-';
    ++i;
  }
  QString enteros, fraccion;
  bool punto = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u'.' && !punto) {
      punto = true;
    } else if (c >= u'0' && c <= u'9') {
      (punto ? fraccion : enteros).append(c);
    } else {
      return std::nullopt;
    }
  }
  if (enteros.isEmpty() && fraccion.isEmpty()) return std::nullopt;
  d.digitos = enteros + fraccion;
  d.escala = static_cast<int>(fraccion.size());
  return d;
}

namespace {
// Adds one to a digit string ("199" -> "200", "99" -> "100").
QString MasUno(QString s) {
  int i = static_cast<int>(s.size()) - 1;
  while (i >= 0) {
    if (s[i] == u'9') {
      s[i] = u'0';
      --i;
    } else {
      s[i] = QChar(s[i].unicode() + 1);
      return s;
    }
  }
  // Only nines were found, so the number grows by one digit.
  return QStringLiteral("1") + s;
}
} // namespace

Decimal RedondearDecimal(const Decimal& d, int lugares, Moneda::Redondeo modo) {
  if (d.escala <= lugares) return d;
  const int cortar = d.escala - lugares;
  // Leading zeros leave at least one digit to keep: ".5" at 0 places becomes "05", split into "0"
  // and "5".
  QString digitos = d.digitos;
  while (digitos.size() < cortar + 1) digitos.prepend(u'0');
  const QString quedan = digitos.left(digitos.size() - cortar);
  const QString resto = digitos.right(cortar);
  const int primero = resto[0].digitValue();
  bool restoMasQueMitad = false;
  for (int k = 1; k < resto.size(); ++k)
    if (resto[k] != u'0') restoMasQueMitad = true;
  bool subir = false;
  if (primero > 5 || (primero == 5 && restoMasQueMitad)) {
    subir = true;
  } else if (primero == 5) {
    subir = modo == Moneda::Redondeo::MitadLejosDeCero || quedan.back().digitValue() % 2 == 1;
  }
  Decimal r{d.negativo, subir ? MasUno(quedan) : quedan, lugares};
  return r;
}

std::optional<qint64> ADiezmilesimos(const Decimal& d) {
  if (d.escala > 4) return std::nullopt;
  // Padding to scale 4 makes the digits a count of ten-thousandths: 12.5 becomes "125000".
  QString digitos = d.digitos + QString(4 - d.escala, u'0');
  bool ok = false;
  const qulonglong u = digitos.toULongLong(&ok);
  // The limit applies to the magnitude, so changing the sign below cannot overflow.
  if (!ok || u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return std::nullopt;
  const qint64 v = static_cast<qint64>(u);
  return d.negativo ? -v : v;
}

} // namespace detalle_decimal

using namespace detalle_decimal;

std::optional<Moneda> Moneda::DesdeTexto(const QString& texto) {
  auto d = LeerDecimalPlano(texto);
  if (!d) return std::nullopt;
  auto v = ADiezmilesimos(RedondearDecimal(*d, 4, Redondeo::MitadAlPar));
  if (!v) return std::nullopt;
  return Moneda(*v);
}

Moneda Moneda::Redondear(int decimales, Redondeo modo) const {
  decimales = qBound(0, decimales, 4);
  auto d = LeerDecimalPlano(TextoPlano());
  auto v = ADiezmilesimos(RedondearDecimal(*d, decimales, modo));
  // An amount whose rounded magnitude does not fit is returned unrounded.
  return v ? Moneda(*v) : *this;
}

QString Moneda::TextoPlano() const {
  // The magnitude as unsigned, so the most negative value prints too.
  const bool negativo = v_ < 0;
  const quint64 m = negativo ? quint64(0) - static_cast<quint64>(v_) : static_cast<quint64>(v_);
  QString texto = QString::number(m / Escala);
  // The zeros on the left hold the place value: -10050 gives 1 and "0050", which is trimmed to
  // "-1.005".
  QString fraccion = QStringLiteral("%1").arg(m % Escala, 4, 10, QLatin1Char('0'));
  while (fraccion.endsWith(u'0')) fraccion.chop(1);
  if (!fraccion.isEmpty()) texto += u'.' + fraccion;
  return negativo ? u'-' + texto : texto;
}
