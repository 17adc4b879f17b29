#pragma once
#include "core/Moneda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

namespace Reportes {

// A value of a report row as the report prints it, kept typed where the row knows its type: a
// date, an amount in the currency format. Its text is what the grid and the printout show; the
// spreadsheet takes the value as it is, without printing and reading back that text.
class Celda {
public:
  enum class Tipo : quint8 { Texto, Fecha, Importe };

  Celda() = default;  // an empty text
  Celda(const QString& texto) : texto_(texto) {}
  // A date: "31/12/2026", or "31/12/2026 23:30:00" when its time of day is not midnight.
  static Celda DeFecha(const QDate& fecha, const QTime& hora);
  // "$1,160.00", "($5.00)": rounded to `decimales` places (0..6), halves away from zero.
  static Celda DeImporte(Moneda importe, int decimales);

  Tipo tipo() const { return tipo_; }
  // The printed text (formatted now for a date or an amount).
  QString Texto() const;
  const QDate& fecha() const { return fecha_; }
  const QTime& hora() const { return hora_; }
  Moneda importe() const { return importe_; }
  int decimales() const { return decimales_; }

private:
  Tipo tipo_ = Tipo::Texto;
  qint8 decimales_ = 0;
  QString texto_;
  QDate fecha_;
  QTime hora_;
  Moneda importe_;
};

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
  // Or read as typed values (when `siguiente` is not set): the same cells, formats and texts as
  // the rows of their texts would give.
  std::function<bool(QList<Celda>& fila)> siguientesCeldas;
  QList<QStringList> totales;  // below the rows, after a blank row
  // Once the rows have stopped: why, when they stopped on a failed read and not at their end.
  std::function<QString()> falloDeLectura;
};

// Writes the workbook at `ruta`, which it replaces only once written whole; false with `error`
// set when it cannot be written, or when its rows failed (`falloDeLectura`): `ruta` is then left
// as it was.
bool EscribirXlsx(const TablaXlsx& tabla, const QString& ruta, QString* error = nullptr);

} // namespace Reportes
