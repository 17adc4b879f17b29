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

QByteArray Valor::Bytes() const {
  if (auto p = std::get_if<QByteArray>(&v_)) return *p;
  if (EsNulo()) return {};
  return Texto().toUtf8();
}

bool Valor::Comparable() const { return !EsTexto() || !Texto().contains(QChar::ReplacementCharacter); }

bool Valor::SinCambio(const Valor& nuevo) const {
  if (nuevo == *this) return true;
  return (EsTexto() || EsBlob()) && nuevo.EsTexto() && nuevo.Texto() == Texto();
}
