#pragma once
// A long query read a page at a time, for windows that show a few screens of it at once.
#include "core/ManejadorBD.h"
#include "core/Recordset.h"

#include <QStringList>
#include <optional>

// How many rows the query gives (by its `conteo` when it has one); -1 (after the data layer's
// message) when it failed.
int ContarFilas(const Consulta& consulta);
// Rows `desde`.. (from 0), at most `cuantas`, in the query's own order.
Recordset TramoDeConsulta(const Consulta& consulta, int desde, int cuantas);
// The names of the query's columns, without reading its rows.
std::optional<QStringList> ColumnasDeConsulta(const Consulta& consulta);

// The rows of `consulta` (of `columnas` columns) whose column `columna` (from 0), as its text
// shows, contains `texto` with letter case ignored; in the query's order. The text is bound.
Consulta FiltrarConsulta(const Consulta& consulta, int columnas, int columna, const QString& texto);
// The position (from 0) of the first row of `consulta` whose column `columna` begins with
// `texto`, letter case ignored; -1 when none (or when the query failed, after its message).
int PrimeraFilaQueEmpieza(const Consulta& consulta, int columnas, int columna, const QString& texto);
