/*
 * Builds a landscape listing with a fixed centred title, an empty bordered box under it and ten
 * columns, and attaches a function that shortens the text of one cell in a row.
 */
#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

// Each left edge is the previous one plus its width (142 + 992 = 1134), and the last column ends
// at 15024 of the 15030 print width.
constexpr Columna columnas[] = {
    {"Fecha", "fecha", 142, 992, Alineacion::Centro},
    {"Cliente", "cliente", 1134, 4394, Alineacion::Izquierda},
    {"Comprobante", "comprobante", 5528, 1559, Alineacion::Izquierda},
    {"Status", "estado", 7087, 992, Alineacion::Centro},
    {"Sub Total 1", "subtotal1", 8079, 1134, Alineacion::Derecha},
    {"Descuentos", "descuentos", 9213, 1133, Alineacion::Derecha},
    {"Sub Total Final", "subtotalfinal", 10346, 1276, Alineacion::Derecha},
    {"IVA", "iva", 11622, 1134, Alineacion::Derecha},
    {"Total", "total", 12756, 1134, Alineacion::Derecha},
    {"IVA Retenido", "ivaretenido", 13890, 1134, Alineacion::Derecha},
};

} // namespace

Reporte rptVentasPorClientes() {
  Reporte r = NuevoListado(QPageLayout::Landscape, 15030, {150, 350, 150, 700}, {780, 240, 225, 0, 0});
  Control fijo = Etiqueta(QStringLiteral("lblVentasPorClientes"), {142, 142, 14882, 283}, QStringLiteral("Ventas por clientes"));
  fijo.puntos = 11, fijo.negrita = true, fijo.alineacion = Alineacion::Centro;
  r.encabezadoReporte.controles << fijo
                                << TituloConBorde(QStringLiteral("lblTitulo"), {142, 425, 14882, 284}, QString(),
                                                  QColor(0xC0C0C0));
  AgregarColumnas(r, columnas, {.puntosTitulo = 10, .puntosCampo = 9, .alto = 220});
  // The document's kind is abbreviated so the column holds series and folio.
  r.transformarFila = [](QStringList& fila) {
    // Index 2 is the place of "comprobante" in the table above, so it must follow if the columns
    // are reordered. Shorter rows stay as they are; "FACTURA A 12" becomes "Fact. A 12".
    if (fila.size() > 2) fila[2].replace(QStringLiteral("FACTURA"), QStringLiteral("Fact."));
  };
  return r;
}
