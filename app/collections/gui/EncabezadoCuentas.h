#pragma once
#include "reports/Reporte.h"

// The issuer's block of the receivables statements: logo, trade name and legend, name, RFC,
// address, and "Al " with today's date.
void PonerDatosDelEmisor(Reportes::Reporte& reporte);
