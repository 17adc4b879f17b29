/*
 * Computes the amounts of sale lines in integer arithmetic and converts lines to and from their
 * stored details. CalcularImportesLinea scales the quantity to an integer, multiplies in 128 bits
 * and rounds each product to cents; OtraTasa runs it again to test a line's VAT. ADetalle reads
 * the stored line back through DeDetalle to find which fields changed.
 */
#include "sales/LineaVenta.h"

#include "records/Ventas_Detalles.h"

#include <cmath>
#include <limits>

namespace {

using Entero128 = __int128;

// value / 10^escala rounded to kDecimalesComprobante places (halves away from zero), as
// ten-thousandths.
std::optional<Moneda> Redondear(Entero128 valor, int escala) {
  // Price 10.0050 × quantity 1.5 arrives as 100050 × 1500000 = 150075000000 with escala 10: the
  // divisor is 10^8, q is 1500 with a remainder over half, so 1501 cents, returned as 150100
  // ten-thousandths (15.01).
  const int quitar = escala - kDecimalesComprobante;
  Entero128 divisor = 1;
  for (int i = 0; i < quitar; ++i) divisor *= 10;
  // The sign is set aside so that halves move away from zero on both sides: -0.005 gives -0.01.
  const bool negativo = valor < 0;
  Entero128 m = negativo ? -valor : valor;
  Entero128 q = m / divisor;
  if ((m % divisor) * 2 >= divisor) ++q;
  for (int i = kDecimalesComprobante; i < 4; ++i) q *= 10;
  if (q > std::numeric_limits<qint64>::max()) return std::nullopt;
  return Moneda::DesdeDiezmilesimos(static_cast<qint64>(negativo ? -q : q));
}

// The quantity in millionths (six decimals, as typed quantities carry at most that many).
std::optional<qint64> Millonesimas(double cantidad) {
  const double v = std::round(cantidad * 1e6);
  // Checked before the cast, since converting NaN or a double beyond qint64 is undefined; the
  // limit also keeps the product with a 64-bit price inside 128 bits.
  if (!std::isfinite(v) || std::fabs(v) > 9e17) return std::nullopt;
  return static_cast<qint64>(v);
}

} // namespace

std::optional<ImportesLinea> CalcularImportesLinea(Moneda precio, double cantidad, Moneda descuento,
                                                   std::optional<Moneda> tasa) {
  const std::optional<qint64> q = Millonesimas(cantidad);
  if (!q) return std::nullopt;
  // ten-thousandths × millionths: 10 decimals.
  const std::optional<Moneda> subtotal = Redondear(Entero128(precio.Diezmilesimos()) * *q, 10);
  if (!subtotal) return std::nullopt;
  ImportesLinea r;
  r.subtotal = *subtotal;
  // The discount is taken as given, not rounded, so it must come with at most two decimals for the
  // final subtotal and the total to keep to two.
  r.descuento = descuento;
  r.subtotalFinal = r.subtotal - descuento;
  // A base of 100.00 at 16 percent is 1000000 × 160000 = 1.6 × 10^11, which rounds to 1600 cents,
  // 16.00.
  if (tasa) {
    // base (4 decimals) × rate in percent (4 decimals) / 100: 10 decimals.
    const std::optional<Moneda> iva = Redondear(Entero128(r.subtotalFinal.Diezmilesimos()) * tasa->Diezmilesimos(), 10);
    if (!iva) return std::nullopt;
    r.iva = *iva;
  }
  r.total = r.subtotalFinal + r.iva;
  return r;
}

LineaVenta LineaVenta::DeDetalle(const Ventas_Detalles& d) {
  LineaVenta l;
  l.codigo = d.codigo();
  l.claveProdServ = d.ClaveProdServ();
  l.claveUnidad = d.ClaveUnidad();
  l.unidad = d.Unidad();
  l.articulo = d.articulo();
  l.precio = d.precio();
  l.cantidad = d.Cantidad();
  l.importes = {d.subtotal1(), d.Descuento(), d.SubTotalFinal(), d.IVA(), d.Total()};
  l.id = d.Id();
  return l;
}

Ventas_Detalles LineaVenta::ADetalle(const Ventas_Detalles* leida) const {
  Ventas_Detalles d;
  LineaVenta antes;
  if (leida) {
    // Copying the whole stored line also keeps the columns LineaVenta has no field for.
    d = *leida;
    antes = DeDetalle(*leida);
  }
  // Without a line read every field is set (a new line's empty texts included).
  const bool todo = !leida;
  if (todo || codigo != antes.codigo) d.setcodigo(codigo);
  if (todo || claveProdServ != antes.claveProdServ) d.setClaveProdServ(claveProdServ);
  if (todo || claveUnidad != antes.claveUnidad) d.setClaveUnidad(claveUnidad);
  if (todo || unidad != antes.unidad) d.setUnidad(unidad);
  if (todo || articulo != antes.articulo) d.setarticulo(articulo);
  if (todo || precio != antes.precio) d.setprecio(precio);
  if (todo || cantidad != antes.cantidad) d.setCantidad(cantidad);
  if (todo || importes.subtotal != antes.importes.subtotal) d.setsubtotal1(importes.subtotal);
  if (todo || importes.descuento != antes.importes.descuento) d.setDescuento(importes.descuento);
  if (todo || importes.subtotalFinal != antes.importes.subtotalFinal) d.setSubTotalFinal(importes.subtotalFinal);
  if (todo || importes.iva != antes.importes.iva) d.setIVA(importes.iva);
  if (todo || importes.total != antes.importes.total) d.setTotal(importes.total);
  return d;
}

TotalesVenta SumarLineas(const std::vector<LineaVenta>& lineas) {
  TotalesVenta t;
  for (const LineaVenta& l : lineas) {
    t.subtotal += l.importes.subtotal;
    t.descuento += l.importes.descuento;
    t.subtotalFinal += l.importes.subtotalFinal;
    t.iva += l.importes.iva;
    t.total += l.importes.total;
  }
  return t;
}

bool OtraTasa(const LineaVenta& l, Moneda tasa) {
  if (l.importes.iva == Moneda()) return false;
  const auto r = CalcularImportesLinea(l.precio, l.cantidad, l.importes.descuento, tasa);
  // A line whose amounts can't be computed counts as carrying another rate.
  return !r || r->iva != l.importes.iva;
}

QString LimpiarDescripcion(QString texto) {
  texto.replace(u';', u',');
  // The pair goes first: once lone CR and LF were replaced, it would be two blanks instead of a
  // dash.
  texto.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
  texto.replace(u'\t', u' ');
  texto.replace(u'\n', u' ');
  texto.replace(u'\r', u' ');
  return texto;
}
