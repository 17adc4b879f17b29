#pragma once
#include <QTableWidget>

class Recordset;

// The grid of the windows: a QTableWidget addressed as the windows address their grids.
// Row 0 is the header row and column 0 the fixed column (the row selector), so data rows and
// data columns count from 1. Widths are in twips; a width of 0 hides the column.
class Grilla : public QTableWidget {
  Q_OBJECT
public:
  explicit Grilla(QWidget* padre = nullptr);

  // Every row of the recordset, one grid column per recordset column after the fixed one;
  // the column names become the headers. The first data row becomes the current row.
  void CargarRecordset(const Recordset& datos);

  int Filas() const { return rowCount() + 1; }
  void setFilas(int filas) { setRowCount(qMax(0, filas - 1)); }
  int Columnas() const { return columnCount() + 1; }
  void setColumnas(int columnas) { setColumnCount(qMax(0, columnas - 1)); }

  // Cell text; row 0 is the header text of the column.
  QString Texto(int fila, int columna) const;
  void setTexto(int fila, int columna, const QString& texto);

  void setAnchoColumna(int columna, int twips);
  int AnchoColumna(int columna) const;
  void setAlineacion(int columna, Qt::Alignment alineacion);
  // The header cell of the column in bold and centred.
  void setEncabezadoResaltado(int columna);

  // The first row from `desde` down whose cell in `columna` begins with `texto`, letter case
  // ignored; -1 when none.
  int BuscarFila(const QString& texto, int desde, int columna) const;

  // The current row (0 when no data row is current) and the first visible row.
  int FilaActual() const { return currentRow() + 1; }
  void setFilaActual(int fila);
  void setFilaSuperior(int fila);

signals:
  void Click();
  void DobleClick();
  // Enter pressed in the grid.
  void Enter();

protected:
  void keyPressEvent(QKeyEvent* evento) override;
};
