/*
 * Builds an empty landscape listing from the shared base, then adds the issuer and date, a
 * bordered box with no text of its own, and the ten columns of the table.
 */
#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

// The columns touch: each left edge is the previous one plus its width, as in 142 + 850 = 992.
// Widening one means moving all those after it; the last ends at 13737 + 1276 = 15013, inside the
// 15060 print width.
constexpr Columna columnas[] = {
    {"Fecha", "fecha", 142, 850, Alineacion::Centro},
    {"Comprobante", "comprobante", 992, 3543, Alineacion::Centro},
    {"Sub Total 1", "subtotal", 4535, 1200, Alineacion::Derecha},
    {"Descuento", "descuento", 5735, 1200, Alineacion::Derecha},
    {"Sub Total Final", "subtotalfinal", 6935, 1700, Alineacion::Derecha},
    {"IVA", "iva", 8635, 1134, Alineacion::Derecha},
    {"Total", "total", 9769, 1700, Alineacion::Derecha},
    {"Status", "estado", 11469, 992, Alineacion::Centro},
    {"Moneda", "moneda", 12461, 1276, Alineacion::Centro},
    {"Cotización", "cotizacion", 13737, 1276, Alineacion::Derecha},
};

} // namespace

Reporte rptResumenDeVentas() {
  Reporte r = NuevoListado(QPageLayout::Landscape, 15060, {200, 350, 100, 600}, {765, 255, 270, 0, 360});

  AgregarEmpresaYFecha(r, {142, 142, 14882, 425}, {10346, 142, 4678, 283});
  r.encabezadoReporte.controles << TituloConBorde(QStringLiteral("lblFecha_Comprobante"), {142, 425, 14882, 284},
                                                  QString(), QColor(0xE0E0E0));
  AgregarColumnas(r, columnas, {.puntosTitulo = 9, .puntosCampo = 8, .alto = 250});
  return r;
}
