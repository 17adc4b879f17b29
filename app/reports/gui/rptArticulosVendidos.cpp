/*
 * Builds the sold-articles listing by passing one column table to the shared listing helpers, then
 * adjusting the detail controls they leave in the report. The adjustment finds its control by
 * field name, so it has to run after the columns are added.
 */
#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

// Each column starts where the one before it ends: 142 + 850 = 992, 992 + 850 = 1842, down to
// 10811 + 1090 = 11901, just inside the 11910 given to NuevoListado. Widening one means moving
// every later start.
constexpr Columna columnas[] = {
    {"Fecha", "fecha", 142, 850, Alineacion::Centro},
    {"Código", "codigo", 992, 850, Alineacion::Centro},
    {"Clave", "clave", 1842, 650, Alineacion::Centro},
    {"Concepto", "concepto", 2492, 2500, Alineacion::Izquierda},
    {"P.U.", "preciounitario", 4992, 992, Alineacion::Derecha, 283},
    {"Cant.", "cantidad", 5984, 567, Alineacion::Derecha, 283},
    {"Sub Total 1", "subtotal1", 6551, 993, Alineacion::Derecha, 283},
    {"Descuento", "descuento", 7544, 992, Alineacion::Derecha, 283},
    {"Sub Total Final", "subtotalfinal", 8536, 1275, Alineacion::Derecha, 283},
    {"IVA", "iva", 9811, 1000, Alineacion::Derecha, 283},
    {"Total", "total", 10811, 1090, Alineacion::Derecha, 283},
};

} // namespace

Reporte rptArticulosVendidos() {
  Reporte r = NuevoListado(QPageLayout::Portrait, 11910, {150, 300, 100, 600}, {765, 250, 250, 0, 0});

  AgregarEmpresaYFecha(r, {142, 142, 11764, 425}, {3969, 0, 7937, 283});
  r.encabezadoReporte.controles << TituloConBorde(QStringLiteral("lblArticulosVendidos"), {142, 425, 11764, 284},
                                                  QString(), QColor(0x808080));
  AgregarColumnas(r, columnas, {.puntosTitulo = 9, .puntosCampo = 8, .alto = 250, .tituloComoCampo = true});
  // An eight-digit product key is wider than its column at 8 points: a point less keeps it off
  // the description.
  for (Control& c : r.detalle.controles)
    if (c.campo == QLatin1String("clave")) c.puntos = 7;
  return r;
}
