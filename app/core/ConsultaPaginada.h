#pragma once
// A long query read a page at a time, for windows that show a few screens of it at once.
#include "core/ManejadorBD.h"
#include "core/Recordset.h"

// How many rows the query gives; -1 (after the data layer's message) when it failed.
int ContarFilas(const Consulta& consulta);
// Rows `desde`.. (from 0), at most `cuantas`, in the query's own order.
Recordset TramoDeConsulta(const Consulta& consulta, int desde, int cuantas);
