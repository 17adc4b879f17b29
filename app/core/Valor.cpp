#include "core/Valor.h"

#include "core/NumeroGuardado.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// 2^63: the first double past the 64-bit integers.
constexpr double kLimite64 = 9223372036854775808.0;

// A number written in decimal, as SQLite writes and reads one ("12", "-0.5", "1e3"). Qt's own
// reading also takes "nan" and "inf", which no column holds as a number.
bool EsNumeroEscrito(const QString& t) {
  static const QRegularExpression numero(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  return numero.match(t).hasMatch();
}

// A text's number; nothing when the text is not a finite decimal number.
std::optional<double> NumeroDelTexto(const QString& texto) {
  const QString t = texto.trimmed();
  if (!EsNumeroEscrito(t)) return std::nullopt;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// A real as an integer the way SQLite converts one: truncated, held at the 64-bit range's ends,
// NaN as 0. A plain cast of a value outside the range is undefined.
qint64 Truncado(double d) {
  if (std::isnan(d)) return 0;
  if (d >= kLimite64) return std::numeric_limits<qint64>::max();
  if (d < -kLimite64) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(std::trunc(d));
}

} // namespace

qint64 Valor::Entero() const {
  if (auto p = std::get_if<qint64>(&v_)) return *p;
  if (auto p = std::get_if<double>(&v_)) return Truncado(*p);
  if (auto p = std::get_if<QString>(&v_)) {
    bool ok = false;
    const qint64 v = p->trimmed().toLongLong(&ok);
    if (ok) return v;
    const std::optional<double> d = NumeroDelTexto(*p);
    return d ? Truncado(*d) : 0;
  }
  return 0;
}

double Valor::Real() const {
  if (auto p = std::get_if<qint64>(&v_)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<QString>(&v_)) return NumeroDelTexto(*p).value_or(0.0);
  return 0.0;
}

bool EsNumeroGuardado(const Valor& v) {
  if (v.EsNulo() || v.EsEntero()) return true;
  if (v.EsReal()) return std::isfinite(v.Real()) && std::fabs(v.Real()) < kLimite64;
  if (v.EsTexto()) {
    bool ok = false;
    v.Texto().trimmed().toLongLong(&ok);
    if (ok) return true;
    const std::optional<double> d = NumeroDelTexto(v.Texto());
    return d && std::fabs(*d) < kLimite64;
  }
  return false;
}

QString Valor::Texto() const {
  if (auto p = std::get_if<qint64>(&v_)) return QString::number(*p);
  if (auto p = std::get_if<double>(&v_)) return QString::number(*p, 'g', QLocale::FloatingPointShortest);
  if (auto p = std::get_if<QString>(&v_)) return *p;
  if (auto p = std::get_if<QByteArray>(&v_)) return QString::fromUtf8(*p);
  return {};
}

Valor Valor::TextoGuardado(const char* p, qsizetype n) {
  const QByteArrayView bytes(p, n);
  Valor v(QString::fromUtf8(bytes));
  // The decoder replaces what is not UTF-8 by U+FFFD and drops a leading byte-order mark.
  if (!bytes.isValidUtf8() || bytes.startsWith("\xEF\xBB\xBF")) {
    if (std::get<QString>(v.v_).toUtf8() != bytes) v.guardado_ = bytes.toByteArray();
  }
  return v;
}

QByteArray Valor::Bytes() const {
  if (auto p = std::get_if<QByteArray>(&v_)) return *p;
  if (!guardado_.isEmpty()) return guardado_;
  if (EsNulo()) return {};
  return Texto().toUtf8();
}

bool Valor::MismoGuardado(const Valor& otro) const {
  if (EsNulo() || otro.EsNulo()) return EsNulo() && otro.EsNulo();
  const bool numero = EsEntero() || EsReal();
  if (numero || otro.EsEntero() || otro.EsReal()) {
    if (!numero || !(otro.EsEntero() || otro.EsReal())) return false;
    if (EsEntero() && otro.EsEntero()) return Entero() == otro.Entero();
    return Real() == otro.Real();
  }
  return EsTexto() == otro.EsTexto() && Bytes() == otro.Bytes();
}

QString CondicionComoSeGuardo(QLatin1String columna) {
  return QLatin1String("%1 IS ? COLLATE BINARY").arg(columna);
}

bool Valor::SinCambio(const Valor& nuevo) const {
  if (nuevo == *this) return true;
  return (EsTexto() || EsBlob()) && nuevo.EsTexto() && nuevo.Texto() == Texto();
}
