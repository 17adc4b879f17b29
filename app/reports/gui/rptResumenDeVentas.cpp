#include "reports/gui/rptResumenDeVentas.h"

using namespace Reportes;

namespace {

struct Columna {
  const char* titulo;
  const char* campo;
  int izquierda, ancho;
  Alineacion alineacion;
};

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

  Control nombre = Etiqueta(QStringLiteral("lblNombre"), {142, 142, 14882, 425}, QStringLiteral("Nombre"));
  nombre.puntos = 12, nombre.negrita = true, nombre.alineacion = Alineacion::Centro;
  Control fecha = Etiqueta(QStringLiteral("lblFecha"), {10346, 142, 4678, 283}, QStringLiteral("Fecha"));
  fecha.puntos = 8, fecha.negrita = true, fecha.alineacion = Alineacion::Derecha, fecha.colorTexto = QColor(0x808080);
  Control periodo = Etiqueta(QStringLiteral("lblFecha_Comprobante"), {142, 425, 14882, 284}, QString());
  periodo.negrita = true;
  periodo.borde.inferior = Trazo::Doble;
  periodo.borde.color = QColor(0xE0E0E0);
  r.encabezadoReporte.controles << nombre << fecha << periodo;

  for (const Columna& c : columnas) {
    const QString campo = QString::fromLatin1(c.campo);
    Control titulo = Etiqueta(QStringLiteral("lbl_") + campo, {c.izquierda, 0, c.ancho, 250}, QString::fromUtf8(c.titulo));
    titulo.puntos = 9, titulo.negrita = true, titulo.alineacion = Alineacion::Centro;
    Control valor = Campo(campo, {c.izquierda, 0, c.ancho, 250}, campo);
    valor.puntos = 8, valor.alineacion = c.alineacion;
    r.encabezadoPagina.controles << titulo;
    r.detalle.controles << valor;
    r.campos << campo;
  }
  return r;
}
