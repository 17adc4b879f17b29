/*
 * Builds a layout with only a detail band and no margins, then passes it to the data file reader.
 * One table drives both the printed controls and the field list, so the two keep the same order.
 */
#include "reports/gui/rptTicket.h"

#include "reports/ArchivoDeDatos.h"

using namespace Reportes;

Reporte rptTicket() {
  Reporte r;
  r.papel = QSize(3600, 16840);
  r.margenIzquierdo = r.margenDerecho = 0;
  r.margenSuperior = r.margenInferior = 0;
  r.anchoImpresion = 3600;
  r.detalle.alto = 240;
  // Description, quantity and amount across the paper, in the printer's own font.
  const struct {
    const char* campo;
    int izquierda, ancho;
    Alineacion alineacion;
  } columnas[] = {
      {"articulo", 0, 2000, Alineacion::Izquierda},
      {"cantidad", 2000, 500, Alineacion::Derecha},
      {"total", 2500, 1100, Alineacion::Derecha},
  };
  // The widths add up to the whole paper: 2000 + 500 + 1100 = 3600, so a wider column must take
  // its room from another.
  for (const auto& c : columnas) {
    const QString campo = QString::fromLatin1(c.campo);
    Control f = Campo(campo, QRect(c.izquierda, 0, c.ancho, 240), campo);
    f.fuente = QStringLiteral("FontA11");
    f.puntos = 8;
    f.alineacion = c.alineacion;
    r.detalle.controles << f;
    r.campos << campo;
  }
  LeerDeArchivoDeDatos(r);
  return r;
}
