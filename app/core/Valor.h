#pragma once
#include "core/Moneda.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

// One value of a column or of a statement parameter: null, integer, real, text or blob.
// Amounts travel as integer ten-thousandths, flags as -1 / 0, dates as "YYYY-MM-DD HH:MM:SS".
class Valor {
public:
  Valor() = default; // null
  Valor(int v) : v_(static_cast<qint64>(v)) {}
  Valor(qint64 v) : v_(v) {}
  Valor(double v) : v_(v) {}
  Valor(const QString& v) : v_(v) {}
  Valor(const char* v) : v_(QString::fromUtf8(v)) {}
  Valor(const QByteArray& v) : v_(v) {}
  Valor(Moneda v) : v_(v.Diezmilesimos()) {}

  bool EsNulo() const { return std::holds_alternative<std::monostate>(v_); }
  bool EsEntero() const { return std::holds_alternative<qint64>(v_); }
  bool EsReal() const { return std::holds_alternative<double>(v_); }
  bool EsTexto() const { return std::holds_alternative<QString>(v_); }
  bool EsBlob() const { return std::holds_alternative<QByteArray>(v_); }

  // Conversions as SQLite makes them: null gives 0 / the empty text; a text that is not a
  // number gives 0.
  qint64 Entero() const;
  double Real() const;
  QString Texto() const;
  QByteArray Bytes() const;
  // An amount column (integer ten-thousandths).
  Moneda Importe() const { return Moneda::DesdeDiezmilesimos(Entero()); }

  bool operator==(const Valor&) const = default;

  // For a value read from a row. Whether bound back it compares equal to what is stored: false
  // for a text read from bytes that are not UTF-8 (they read as U+FFFD, which binds as other
  // bytes). A write's condition leaves such a value out, so that it never blocks the save.
  bool Comparable() const;
  // Whether `nuevo`, about to be written over this value read, is what was read (a text compared
  // as decoded, so a text that is not UTF-8 or a blob shown and left alone counts as untouched):
  // a write leaves such a column as stored, byte for byte.
  bool SinCambio(const Valor& nuevo) const;

private:
  std::variant<std::monostate, qint64, double, QString, QByteArray> v_;
};

// Values bound to a statement's parameters ("?" or ":nombre"), in order of first appearance.
using Parametros = std::vector<Valor>;
