/*
 * Turns a sale's stored currency and rate into the pair a related CFDI carries, and reports what
 * cannot be converted through the error text.
 */
#include "issuing/MonedaCFDI.h"

MonedaCFDI MonedaDeVenta(const QString& monedaVenta, Moneda cotizacion) {
  const QString m = monedaVenta.trimmed().toUpper();
  if (m == QStringLiteral("MN") || m == QStringLiteral("MXN"))
    return {QStringLiteral("MXN"), Moneda::DesdeEntero(1), QString()};
  if (m == QStringLiteral("DOLAR") || m == QStringLiteral("USD")) {
    if (cotizacion > Moneda()) return {QStringLiteral("USD"), cotizacion, QString()};
    // The currency and rate are filled in even on failure, so callers must test Valida() before
    // using them.
    return {QStringLiteral("USD"), cotizacion,
            QStringLiteral("La factura está en dólares y no tiene un tipo de cambio válido; no se puede emitir la "
                           "nota de crédito en su moneda.")};
  }
  return {QString(), cotizacion,
          QStringLiteral("La moneda de la factura (") + monedaVenta.trimmed() +
              QStringLiteral(") no se puede expresar en la nota de crédito.")};
}
