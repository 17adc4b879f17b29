#pragma once
#include "core/Moneda.h"

#include <QString>
#include <optional>
#include <vector>

class Ventas_Detalles;

// The decimals of every amount of a sale document: the CFDI amounts of pesos and dollars carry
// two, and a document whose totals are sums of its lines' amounts must round each line to them.
constexpr int kDecimalesComprobante = 2;

// The amounts of one line. subtotal = price × quantity, final subtotal = subtotal − discount,
// VAT = final subtotal × rate, total = final subtotal + VAT; each rounded once to
// kDecimalesComprobante (halves away from zero), so final subtotal + VAT is the total exactly
// and the VAT lies within the tax authority's limits for its base and rate.
struct ImportesLinea {
  Moneda subtotal, descuento, subtotalFinal, iva, total;
};

// `tasa` is the VAT rate in percent (four decimals kept); nothing for a line without VAT.
// `cantidad` is taken to six decimals. Out-of-range products give nothing.
std::optional<ImportesLinea> CalcularImportesLinea(Moneda precio, double cantidad, Moneda descuento,
                                                   std::optional<Moneda> tasa);

// One line of the sale being entered: what the grid shows and the save writes, the amounts
// kept as currency values from the computation to the save.
struct LineaVenta {
  QString codigo, claveProdServ, claveUnidad, unidad, articulo;
  Moneda precio;
  double cantidad = 0;
  ImportesLinea importes;
  qint32 id = 0; // the stored line it was read from; 0 for a line typed in

  static LineaVenta DeDetalle(const Ventas_Detalles& d);
  // The line to save. Given `leida`, the stored line it was read from, that line with only the
  // fields that differ set: a field left alone keeps its stored value (a Null, bytes that are not
  // UTF-8, a "'" the setters would turn into "´").
  Ventas_Detalles ADetalle(const Ventas_Detalles* leida = nullptr) const;
};

// The document totals: plain sums of the lines' amounts (total = subtotal − discount + VAT).
struct TotalesVenta {
  Moneda subtotal, descuento, subtotalFinal, iva, total;
};
TotalesVenta SumarLineas(const std::vector<LineaVenta>& lineas);

// Whether a line with VAT carries VAT at another rate than `tasa` (percent): its VAT is not what
// the rate gives for its base. Lines without VAT never do.
bool OtraTasa(const LineaVenta& linea, Moneda tasa);

// A description as a line keeps it: ";" becomes ",", CR LF " - ", tabs and lone CR or LF blanks.
QString LimpiarDescripcion(QString texto);
