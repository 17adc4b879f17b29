#pragma once
// The output road of every report: a layout with its rows becomes a PDF or an Excel table.
#include "reports/Reporte.h"
#include "reports/TablaXlsx.h"

#include <QString>

namespace Reportes {

enum class Formato { Pdf, Xlsx };

// ".pdf" or ".xlsx".
QString Extension(Formato formato);
// The file name typed on a screen, cleaned: blanks at both ends, every ".pdf", ".xlsx", ".xls",
// "." and " " removed (exact letter case).
QString LimpiarNombreDeArchivo(const QString& nombre);

// The report as a table: the texts of its report header as title rows, each detail field's
// column caption (the page-header label above it), one row per detail row, transformed as
// the report prints it, and the report's totals. The table reads the report's rows as it is
// written: the report must outlive it.
TablaXlsx TablaDelReporte(Reporte& reporte);
// The same table with its rows from `siguiente`, each row's typed values in the report's field
// order (the report's own rows are not read).
TablaXlsx TablaDelReporte(Reporte& reporte, std::function<bool(QList<Celda>&)> siguiente);

// Runs the report and writes it at `ruta` (an existing file is replaced once the new one is
// whole); false with `error` set when the file could not be written or the report's rows failed
// (Reporte::FalloDeLectura), and then `ruta` is left as it was.
bool ExportarAArchivo(Reporte& reporte, Formato formato, const QString& ruta, QString* error = nullptr);

} // namespace Reportes
