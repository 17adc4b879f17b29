#pragma once
#include "reports/Reporte.h"

// The sales summary listing: landscape, the issuer's name, the issue date and the period over ten
// columns. The caller sets lblNombre, lblFecha and lblFecha_Comprobante and gives the rows.
Reportes::Reporte rptResumenDeVentas();
