#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Reportes {

// A report as an Excel table: title rows, then the column captions (bold), then one row per
// detail row, then the totals rows. Values are written as the report prints them, typed where
// the text says what it is: a date ("31/12/2026", with its time of day when it has one) as a
// date, an amount ("$1,160.00", "($5.00)") as a number in that currency format, and a plain
// number as a number in a column marked numeric; anything else stays text.
struct TablaXlsx {
  QStringList titulos;
  QStringList columnas;
  QList<int> anchos;       // twips per column, as laid out in the report; empty: the default width
  QList<bool> numericas;   // columns whose plain numbers are numbers (a missing entry: no)
  QList<QStringList> filas;
  // Further rows, read one at a time after `filas` (false at the end): a long report is written
  // as it is read, never held whole.
  std::function<bool(QStringList& fila)> siguiente;
  QList<QStringList> totales;  // below the rows, after a blank row
};

// Writes the workbook at `ruta` (an existing file is replaced); false with `error` set when it
// cannot be written.
bool EscribirXlsx(const TablaXlsx& tabla, const QString& ruta, QString* error = nullptr);

} // namespace Reportes
