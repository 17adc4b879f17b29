#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

constexpr Columna columnas[] = {
    {"Mes", "mes", 142, 1842, Alineacion::Izquierda},
    {"Comprobante", "comprobante", 1984, 1418, Alineacion::Izquierda},
    {"Status", "estado", 3402, 1417, Alineacion::Centro},
    {"Sub Total 1", "subtotal1", 4819, 1417, Alineacion::Derecha},
    {"Descuentos", "descuentos", 6236, 1418, Alineacion::Derecha},
    {"Sub Total Final", "subtotalfinal", 7654, 1417, Alineacion::Derecha},
    {"IVA", "iva", 9071, 1417, Alineacion::Derecha},
    {"Total", "total", 10488, 1418, Alineacion::Derecha},
    {"IVA Retenido", "ivaretenido", 11906, 1417, Alineacion::Derecha},
    {"Cantidad", "cantidad", 13323, 850, Alineacion::Derecha},
};

} // namespace

Reporte rptVentasMensuales() {
  // Narrower side margins make room for the currency column after "Cantidad".
  Reporte r = NuevoListado(QPageLayout::Landscape, 15023, {400, 350, 400, 350}, {465, 225, 210, 0, 210});
  Control titulo = TituloConBorde(QStringLiteral("lblVentasMensuales"), {142, 142, 14881, 283},
                                  QStringLiteral("Ventas Mensuales"), QColor(0xC0C0C0));
  titulo.alineacion = Alineacion::Centro;
  r.encabezadoReporte.controles << titulo;
  AgregarColumnas(r, columnas, {.puntosTitulo = 10, .puntosCampo = 10, .alto = 220});
  // The sums add pesos and dollars as they are stored: the currencies they hold print beside them.
  constexpr Columna moneda[] = {{"Moneda", "moneda", 14173, 850, Alineacion::Centro}};
  AgregarColumnas(r, moneda, {.puntosTitulo = 10, .puntosCampo = 10, .alto = 220});
  return r;
}
