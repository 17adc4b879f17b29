#include "core/Valor.h"

#include <QLocale>
#include <cmath>

qint64 Valor::Entero() const {
  if (auto p = std::get_if<qint64>(&v_)) return *p;
  if (auto p = std::get_if<double>(&v_)) return static_cast<qint64>(std::trunc(*p));
  if (auto p = std::get_if<QString>(&v_)) {
    bool ok = false;
    const qint64 v = p->trimmed().toLongLong(&ok);
    if (ok) return v;
    const double d = p->trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(d)) : 0;
  }
  return 0;
}

double Valor::Real() const {
  if (auto p = std::get_if<qint64>(&v_)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<QString>(&v_)) {
    bool ok = false;
    const double d = p->trimmed().toDouble(&ok);
    return ok ? d : 0.0;
  }
  return 0.0;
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
