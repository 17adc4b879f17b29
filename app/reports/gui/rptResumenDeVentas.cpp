#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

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
  Reporte r;
  r.orientacion = QPageLayout::Landscape;
  r.anchoImpresion = 15060;
  r.margenIzquierdo = 200, r.margenDerecho = 100, r.margenSuperior = 350, r.margenInferior = 600;
  r.encabezadoReporte.alto = 765;
  r.encabezadoPagina.alto = 255;
  r.detalle.alto = 270;
  r.pieReporte.alto = 360;

  AgregarEmpresaYFecha(r, {142, 142, 14882, 425}, {10346, 142, 4678, 283});
  r.encabezadoReporte.controles << TituloConBorde(QStringLiteral("lblFecha_Comprobante"), {142, 425, 14882, 284},
                                                  QString(), QColor(0xE0E0E0));
  AgregarColumnas(r, columnas, {.puntosTitulo = 9, .puntosCampo = 8, .alto = 250});
  return r;
}
