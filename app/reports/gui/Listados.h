#pragma once
// The listing layouts of the sales report screens, each a new instance for one printing. The
// caller sets the named header controls and gives the rows in the layout's field order.
#include "reports/Reporte.h"

#include <QMargins>
#include <array>
#include <span>

namespace Reportes {

// One column: a caption in the page header over a field bound to `campo` in the detail band.
struct Columna {
  const char* titulo;
  const char* campo;
  int izquierda, ancho;
  Alineacion alineacion;
  int alto = 0;  // 0: the listing's height
};

struct EstiloColumnas {
  double puntosTitulo = 10, puntosCampo = 10;
  int alto = 250;
  bool tituloComoCampo = false;  // the caption takes the field's alignment, else it is centred
};

// A new listing on Letter paper: print width, margins (left, top, right, bottom) and the heights
// of report header, page header, detail, page footer and report footer.
Reporte NuevoListado(QPageLayout::Orientation orientacion, int ancho, QMargins margenes, std::array<int, 5> altos);
// Adds the columns (captions bold) and registers their fields in order.
void AgregarColumnas(Reporte& r, std::span<const Columna> columnas, const EstiloColumnas& estilo);
// The issuer's name (lblNombre, 12 pt bold, centred) and the issue date (lblFecha, 8 pt bold,
// right-aligned, grey) of a listing's report header.
void AgregarEmpresaYFecha(Reporte& r, QRect nombre, QRect fecha);
// A bold title label of the report header with a double bottom border of that colour.
Control TituloConBorde(const QString& nombre, QRect rect, const QString& texto, QColor borde);

} // namespace Reportes

// Fields: fecha; comprobante; subtotal; descuento; subtotalfinal; iva; total; estado; moneda; cotizacion.
// Named controls: lblNombre, lblFecha, lblFecha_Comprobante.
Reportes::Reporte rptResumenDeVentas();
// Fields: fecha; codigo; clave; concepto; preciounitario; cantidad; subtotal1; descuento;
// subtotalfinal; iva; total. Named controls: lblNombre, lblFecha, lblArticulosVendidos.
Reportes::Reporte rptArticulosVendidos();
// Fields: mes; comprobante; estado; subtotal1; descuentos; subtotalfinal; iva; total; ivaretenido;
// cantidad; moneda (the currencies the row's sums hold). No named control.
Reportes::Reporte rptVentasMensuales();
// Fields: fecha; cliente; comprobante; estado; subtotal1; descuentos; subtotalfinal; iva; total;
// ivaretenido ("FACTURA" in comprobante prints as "Fact."). Named control: lblTitulo.
Reportes::Reporte rptVentasPorClientes();
// Fields: codigo; articulo; precio. Named controls: lblTitulo, lblFecha, lblVencimiento,
// lblTextoAdicional (a field, line breaks kept), imgLogo; the page-number group at the foot.
Reportes::Reporte rptPresupuesto();
