#pragma once
// The currency a document related to a sale is issued in: the sale's own, as the CFDI writes it.
#include "core/Moneda.h"

#include <QString>

// `moneda` as the CFDI writes it ("MXN", "USD") and its exchange rate (1 for pesos); `error` says
// why the sale's currency or rate cannot be expressed (any other currency, a dollar sale without
// a positive rate).
struct MonedaCFDI {
  QString moneda;
  Moneda tipoCambio;
  QString error;
  bool Valida() const { return error.isEmpty(); }
};

// From the sale's stored currency ("MN" or "DOLAR"; "MXN" and "USD" are taken too) and rate.
MonedaCFDI MonedaDeVenta(const QString& monedaVenta, Moneda cotizacion);
