#pragma once
// The receipt layouts in Arial and Times: Letter paper, three bands (page header 360, detail
// 2880, page footer 360 twips) and nothing on them yet; no data file, no code. Each call gives a
// new layout on the shared base below.
#include "reports/Reporte.h"

namespace Reportes {
// The bands every receipt layout starts from; one receipt prints one detail band.
Reporte BaseDeRecibo();
} // namespace Reportes

Reportes::Reporte rptRecibo1_Arial();
Reportes::Reporte rptRecibo2_Arial();
Reportes::Reporte rptRecibo1_Times();
Reportes::Reporte rptRecibo2_Times();
