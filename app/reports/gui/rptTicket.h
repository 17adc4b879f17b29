#pragma once
// The narrow sales ticket: paper 3600 x 16840 twips in the ticket printer's font A, one detail row
// per line of the report data file (articulo; cantidad; total). Each call gives a new layout.
#include "reports/Reporte.h"

Reportes::Reporte rptTicket();
