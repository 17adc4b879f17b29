#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace Reportes {

// A report as an Excel table: title rows, then the column captions (bold), then one row per
// detail row, every value as the text the report prints.
struct TablaXlsx {
  QStringList titulos;
  QStringList columnas;
  QList<int> anchos;  // twips per column, as laid out in the report; empty: the default width
  QList<QStringList> filas;
};

// Writes the workbook at `ruta` (an existing file is replaced); false with `error` set when it
// cannot be written.
bool EscribirXlsx(const TablaXlsx& tabla, const QString& ruta, QString* error = nullptr);

} // namespace Reportes
