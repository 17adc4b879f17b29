/*
 * Lays out a price list with three columns, code, article and price, on a portrait page. A shared
 * listing helper creates the report, the column table then supplies the captions and detail
 * fields, and the report header and page footer are filled by hand. The caption adjustments depend
 * on the columns having been added first. The date, the expiry line and the additional text start
 * out empty under their control names.
 */
#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

// The third and fourth values are left edge and width. Each column starts where the previous one
// ends (142 + 1417 = 1559, 1559 + 8362 = 9921) and the last ends at 11339, the right edge that the
// title and the rules share.
constexpr Columna columnas[] = {
    {"Código", "codigo", 142, 1417, Alineacion::Centro},
    {"Artículo", "articulo", 1559, 8362, Alineacion::Izquierda},
    {"Precio", "precio", 9921, 1418, Alineacion::Derecha},
};

} // namespace

Reporte rptPresupuesto() {
  Reporte r = NuevoListado(QPageLayout::Portrait, 11400, {350, 300, 350, 600}, {2040, 315, 255, 420, 195});

  const QColor naranja(0xFF8000);
  Control titulo = Etiqueta(QStringLiteral("lblTitulo"), {142, 283, 11197, 426}, QStringLiteral("Lista de Precios"));
  titulo.puntos = 16, titulo.negrita = true, titulo.alineacion = Alineacion::Centro;
  Control fecha = Etiqueta(QStringLiteral("lblFecha"), {7512, 142, 3827, 283}, QString());
  fecha.alineacion = Alineacion::Derecha;
  Control vence = Etiqueta(QStringLiteral("lblVencimiento"), {142, 709, 11197, 283}, QString());
  vence.puntos = 11, vence.negrita = true, vence.alineacion = Alineacion::Centro;
  r.encabezadoReporte.controles << Imagen(QStringLiteral("imgLogo"), {0, 0, 2126, 1984}) << titulo << fecha << vence
                                << Campo(QStringLiteral("lblTextoAdicional"), {2268, 992, 9071, 284}, QString())
                                << Linea(QStringLiteral("linTexto"), {2268, 992}, {11339, 992}, Trazo::Simple, naranja)
                                << Linea(QStringLiteral("linEncabezado"), {50, 1984}, {11339, 1984}, Trazo::Doble, naranja);

  AgregarColumnas(r, columnas, {.puntosTitulo = 11, .puntosCampo = 10, .alto = 260, .tituloComoCampo = true});
  for (Control& c : r.encabezadoPagina.controles) c.rect.setHeight(280);
  // moveTop shifts the rectangle and keeps its height of 280, so this must follow the loop above
  // only in the sense that the captions already exist.
  r.encabezadoPagina.controles[0].rect.moveTop(20);

  const QColor gris(0x808080);
  // The four page number pieces touch one another, from 9354 to 11339, so widening one means
  // shifting those after it.
  r.piePagina.controles << Linea(QStringLiteral("linPie"), {0, 50}, {11339, 50}, Trazo::Simple, QColor(0xC0C0C0))
                        << Etiqueta(QStringLiteral("lblPagina"), {9354, 120, 709, 250}, QStringLiteral("Página "))
                        << CampoDePagina(QStringLiteral("fldPagina"), {10063, 120, 567, 250}, Tipo::NumeroDePagina)
                        << Etiqueta(QStringLiteral("lblDe"), {10630, 120, 283, 250}, QStringLiteral("de"))
                        << CampoDePagina(QStringLiteral("fldPaginas"), {10913, 120, 426, 250}, Tipo::TotalDePaginas);
  for (Control& c : r.piePagina.controles) c.colorTexto = gris;
  return r;
}
