#pragma once
// An independent checker of the CFDI 3.3 arithmetic rules over a sale's stored amounts: each
// concept amount within the limits of quantity × unit value (each widened by half a unit of its
// last written decimal; the lower product truncated, the upper rounded up, to two decimals), each VAT within the limits of
// base × rate, the document's amounts the sums of its concepts', total = subtotal − discount +
// transferred tax. Computed in long double from the stored ten-thousandths.
#include "core/Moneda.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <ostream>

// Readable failures of QString comparisons.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct ConceptoCFDI {
  QString cantidad; // as written (its decimals count)
  Moneda valorUnitario, importe, descuento, iva;
  double tasa; // 0.16, 0.08, 0 (a line without VAT: tasa 0, iva 0)
};
struct DocumentoCFDI {
  Moneda subTotal, descuento, iva, total;
};

inline int Decimales(const QString& numero) {
  const qsizetype punto = numero.indexOf(u'.');
  return punto < 0 ? 0 : static_cast<int>(numero.size() - punto - 1);
}

inline int DecimalesDe(Moneda m) {
  const QString t = m.TextoPlano();
  return Decimales(t);
}

inline long double Ld(Moneda m) { return static_cast<long double>(m.Diezmilesimos()) / 10000.0L; }

// The rules that fail, as texts; empty when the document obeys all.
inline QStringList FallasCFDI33(const std::vector<ConceptoCFDI>& conceptos, const DocumentoCFDI& d) {
  QStringList fallas;
  Moneda sub, desc, iva;
  int i = 0;
  for (const ConceptoCFDI& c : conceptos) {
    ++i;
    const long double q = c.cantidad.toDouble();
    const long double dq = 0.5L * std::pow(10.0L, -Decimales(c.cantidad));
    const long double dv = 0.5L * std::pow(10.0L, -DecimalesDe(c.valorUnitario));
    const long double v = Ld(c.valorUnitario);
    // The tax authority's limits: the lower product truncated, the upper one rounded up, both to
    // the amount's two decimals.
    const long double inf = std::floor((q - dq) * (v - dv) * 100.0L + 1e-9L) / 100.0L;
    const long double sup = std::ceil((q + dq) * (v + dv) * 100.0L - 1e-9L) / 100.0L;
    if (Ld(c.importe) < inf - 1e-12L || Ld(c.importe) > sup + 1e-12L)
      fallas << QStringLiteral("concepto %1: importe fuera de límites").arg(i);
    if (DecimalesDe(c.importe) > 2 || DecimalesDe(c.iva) > 2 || DecimalesDe(c.descuento) > 2)
      fallas << QStringLiteral("concepto %1: más de dos decimales").arg(i);
    const long double base = Ld(c.importe) - Ld(c.descuento);
    const long double tInf = std::floor((base - 0.005L) * c.tasa * 100.0L + 1e-9L) / 100.0L;
    const long double tSup = std::ceil((base + 0.005L) * c.tasa * 100.0L - 1e-9L) / 100.0L;
    if (Ld(c.iva) < tInf - 1e-12L || Ld(c.iva) > tSup + 1e-12L)
      fallas << QStringLiteral("concepto %1: IVA fuera de límites").arg(i);
    sub += c.importe;
    desc += c.descuento;
    iva += c.iva;
  }
  if (d.subTotal != sub) fallas << QStringLiteral("SubTotal no es la suma de los importes");
  if (d.descuento != desc) fallas << QStringLiteral("Descuento no es la suma de los descuentos");
  if (d.iva != iva) fallas << QStringLiteral("IVA no es la suma de los IVA de los conceptos");
  if (d.total != d.subTotal - d.descuento + d.iva) fallas << QStringLiteral("Total no es SubTotal - Descuento + IVA");
  return fallas;
}
