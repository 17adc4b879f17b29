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
  // A text as a column stores it: `n` bytes at `p`, decoded. Bytes that the decoded text does not
  // give back (not UTF-8, a leading byte-order mark) are kept too, so that the value bound back
  // is what the column holds, byte for byte.
  static Valor TextoGuardado(const char* p, qsizetype n);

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
  // A blob's bytes; a text's stored bytes (its UTF-8, or the bytes it was read from).
  QByteArray Bytes() const;
  // An amount column (integer ten-thousandths).
  Moneda Importe() const { return Moneda::DesdeDiezmilesimos(Entero()); }

  bool operator==(const Valor&) const = default;

  // Whether the two are one stored value, as a write's condition (CondicionComoSeGuardo) compares
  // them: Null only to Null, numbers by value whatever their storage class, texts and blobs byte
  // for byte, a text never equal to a blob.
  bool MismoGuardado(const Valor& otro) const;
  // Whether `nuevo`, about to be written over this value read, is what was read (a text compared
  // as decoded, so a text that is not UTF-8 or a blob shown and left alone counts as untouched):
  // a write leaves such a column as stored, byte for byte.
  bool SinCambio(const Valor& nuevo) const;

private:
  std::variant<std::monostate, qint64, double, QString, QByteArray> v_;
  // The stored bytes of a text that its decoded form does not give back; empty otherwise.
  QByteArray guardado_;
};

// "<columna> IS ? COLLATE BINARY": the column holds the value bound to that "?" as stored
// (Valor::MismoGuardado), whatever the column's own collation. With the values read bound, a
// write's condition never fails on a row nobody changed, and sees any change, letter case too.
QString CondicionComoSeGuardo(QLatin1String columna);

// Values bound to a statement's parameters ("?" or ":nombre"), in order of first appearance.
using Parametros = std::vector<Valor>;
