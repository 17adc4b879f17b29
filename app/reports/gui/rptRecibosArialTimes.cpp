#include "reports/gui/rptRecibosArialTimes.h"

namespace Reportes {

Reporte BaseDeRecibo() {
  Reporte r;
  r.encabezadoPagina.alto = 360;
  r.detalle.alto = 2880;
  r.piePagina.alto = 360;
  // No rows to read: the detail band prints once.
  r.PonerFilas({QStringList()});
  return r;
}

} // namespace Reportes

Reportes::Reporte rptRecibo1_Arial() { return Reportes::BaseDeRecibo(); }
Reportes::Reporte rptRecibo2_Arial() { return Reportes::BaseDeRecibo(); }
Reportes::Reporte rptRecibo1_Times() { return Reportes::BaseDeRecibo(); }
Reportes::Reporte rptRecibo2_Times() { return Reportes::BaseDeRecibo(); }
