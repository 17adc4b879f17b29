/*
 * Builds listing layouts piece by piece: a blank report gets its page and band sizes, then
 * controls are appended to its bands. The Reporte passed by reference carries all the state
 * between calls. TituloConBorde alone adds nothing, so its caller must place the returned control
 * in a band.
 */
#include "reports/gui/Listados.h"

namespace Reportes {

Reporte NuevoListado(QPageLayout::Orientation orientacion, int ancho, QMargins margenes, std::array<int, 5> altos) {
  Reporte r;
  r.orientacion = orientacion;
  r.anchoImpresion = ancho;
  r.margenIzquierdo = margenes.left(), r.margenSuperior = margenes.top();
  r.margenDerecho = margenes.right(), r.margenInferior = margenes.bottom();
  r.encabezadoReporte.alto = altos[0];
  r.encabezadoPagina.alto = altos[1];
  r.detalle.alto = altos[2];
  r.piePagina.alto = altos[3];
  r.pieReporte.alto = altos[4];
  return r;
}

void AgregarColumnas(Reporte& r, std::span<const Columna> columnas, const EstiloColumnas& estilo) {
  for (const Columna& c : columnas) {
    const QString campo = QString::fromLatin1(c.campo);
    // Caption and field share this rectangle, each at the top of its own band, so they line up;
    // with `alto` 0 and the default style both are 250 high.
    const QRect rect(c.izquierda, 0, c.ancho, c.alto ? c.alto : estilo.alto);
    Control titulo = Etiqueta(QStringLiteral("lbl_") + campo, rect, QString::fromUtf8(c.titulo));
    titulo.puntos = estilo.puntosTitulo;
    titulo.negrita = true;
    titulo.alineacion = estilo.tituloComoCampo ? c.alineacion : Alineacion::Centro;
    Control valor = Campo(campo, rect, campo);
    valor.puntos = estilo.puntosCampo;
    valor.alineacion = c.alineacion;
    r.encabezadoPagina.controles << titulo;
    r.detalle.controles << valor;
    // Appended in step with the controls: the order of `columnas`, across repeated calls too, is
    // the order in which rows must bring their values.
    r.campos << campo;
  }
}

void AgregarEmpresaYFecha(Reporte& r, QRect rectNombre, QRect rectFecha) {
  Control nombre = Etiqueta(QStringLiteral("lblNombre"), rectNombre, QStringLiteral("Nombre"));
  nombre.puntos = 12, nombre.negrita = true, nombre.alineacion = Alineacion::Centro;
  Control fecha = Etiqueta(QStringLiteral("lblFecha"), rectFecha, QStringLiteral("Fecha"));
  // QColor takes this number as RGB and ignores its alpha byte, so the grey is opaque.
  fecha.puntos = 8, fecha.negrita = true, fecha.alineacion = Alineacion::Derecha, fecha.colorTexto = QColor(0x808080);
  r.encabezadoReporte.controles << nombre << fecha;
}

Control TituloConBorde(const QString& nombre, QRect rect, const QString& texto, QColor borde) {
  Control c = Etiqueta(nombre, rect, texto);
  c.negrita = true;
  // Only the bottom side is set; size and alignment stay as Etiqueta leaves them.
  c.borde.inferior = Trazo::Doble;
  c.borde.color = borde;
  return c;
}

} // namespace Reportes
