#pragma once
#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

// The program's currency amount: a signed 64-bit count of ten-thousandths, so sums and
// balances are exact. Stored in SQLite as INTEGER ten-thousandths.
class Moneda {
public:
  static constexpr qint64 Escala = 10000;

  constexpr Moneda() = default;
  static constexpr Moneda DesdeDiezmilesimos(qint64 v) { return Moneda(v); }
  static constexpr Moneda DesdeEntero(qint64 v) { return Moneda(v * Escala); }
  // Plain decimal text ("-1234.5", " 12 ", ".5"); more than four decimals round half to even,
  // as the currency conversion does. Nothing when the text is not a plain number or overflows.
  static std::optional<Moneda> DesdeTexto(const QString& texto);

  constexpr qint64 Diezmilesimos() const { return v_; }
  double ADouble() const { return static_cast<double>(v_) / Escala; }

  enum class Redondeo { MitadLejosDeCero, MitadAlPar };
  // Rounded to 0..4 decimal places.
  Moneda Redondear(int decimales, Redondeo modo) const;

  // "1234.5", "-0.25", "100": "." as separator, no grouping, no trailing zeros.
  QString TextoPlano() const;

  constexpr Moneda operator+(Moneda o) const { return Moneda(v_ + o.v_); }
  constexpr Moneda operator-(Moneda o) const { return Moneda(v_ - o.v_); }
  constexpr Moneda operator-() const { return Moneda(-v_); }
  Moneda& operator+=(Moneda o) { v_ += o.v_; return *this; }
  Moneda& operator-=(Moneda o) { v_ -= o.v_; return *this; }
  constexpr auto operator<=>(const Moneda&) const = default;

private:
  constexpr explicit Moneda(qint64 v) : v_(v) {}
  qint64 v_ = 0;
};

namespace detalle_decimal {
// A decimal number as sign, digits and scale (value = digits / 10^scale).
struct Decimal {
  bool negativo = false;
  QString digitos; // ASCII digits, no sign, may be "0"
  int escala = 0;
};
// Parses "[-+]digits[.digits]" after trimming blanks; nothing for any other text.
std::optional<Decimal> LeerDecimalPlano(const QString& texto);
// Rounds to `lugares` decimal places.
Decimal RedondearDecimal(const Decimal& d, int lugares, Moneda::Redondeo modo);
// Converts to ten-thousandths (the value must already have at most four decimals).
std::optional<qint64> ADiezmilesimos(const Decimal& d);
} // namespace detalle_decimal
