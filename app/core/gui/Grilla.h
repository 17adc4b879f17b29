#pragma once
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <vector>

class AvisosDePantalla;
class QScrollBar;
class QTableView;
class Recordset;
class ModeloGrilla;

// The grid of the windows: a table view over a small model of a Recordset, addressed as the
// windows address their grids; windows reach the view only through this adaptor. Row 0 is the
// header row and column 0 the fixed column (the row selector), so data rows and data columns
// count from 1. Widths are in twips; a width of 0 hides the column. Only the visible rows are
// drawn, so a grid of a hundred thousand rows fills and scrolls at once.
class Grilla : public QWidget {
  Q_OBJECT
public:
  explicit Grilla(QWidget* padre = nullptr);
  ~Grilla() override;

  // Every row of the recordset, one grid column per recordset column after the fixed one;
  // the column names become the headers. The first data row becomes the current row.
  void CargarRecordset(const Recordset& datos);

  // The texts of data rows `desde`.. (counted from 0), at most `cuantas`, each in grid-column
  // order from column 1.
  using LectorDeFilas = std::function<QList<QStringList>(int desde, int cuantas)>;
  // `filas` data rows read a page at a time as they are shown or asked for, in one reset: a
  // report over years of sales opens without reading them all. Earlier rows are dropped; the
  // headers, widths and alignments stay.
  void CargarPaginas(int filas, LectorDeFilas lector);

  int Filas() const;
  void setFilas(int filas);
  int Columnas() const;
  void setColumnas(int columnas);

  // Cell text; row 0 is the header text of the column. A page not read yet is read now, which
  // lets events run: they may close the window, so a caller that goes on checks the grid is there.
  QString Texto(int fila, int columna) const;
  void setTexto(int fila, int columna, const QString& texto);

  void setAnchoColumna(int columna, int twips);
  // The cells of a column carry a tick box the user can tick; Marcada reads it.
  void setColumnaMarcable(int columna);
  bool Marcada(int fila, int columna) const;
  void setMarcada(int fila, int columna, bool marcada);
  // The rows ticked in the column, top to bottom, from the ticks alone (a grid of millions of rows
  // is not walked); of a grid with no filter on.
  std::vector<int> FilasMarcadas(int columna) const;
  // Widens a shown column where its header or the text of one of its first rows would be cut;
  // never narrows it. A bounded sample, so a grid of any length is measured at once; of a paged
  // grid, the rows already read (measuring reads nothing).
  void AmpliarColumna(int columna);
  int AnchoColumna(int columna) const;
  // The pixels a cell needs to show `texto` whole, every digit counted as the font's widest: an
  // amount written with no more digits fits too, whatever its digits are.
  int AnchoDeTexto(const QString& texto) const;
  // The widest of those over the column's header and its first rows (a bounded sample, read
  // rows only).
  int AnchoDeLoMostrado(int columna) const;
  // Keeps a shown column at least `pixeles` wide; the last shown column, which takes the rest of
  // the grid's width, keeps it as the least AnchoNecesario counts for it.
  void AsegurarAncho(int columna, int pixeles);
  // The width the grid needs to show every shown column whole side by side: the fixed column,
  // the columns, the frame and the vertical scroll bar.
  int AnchoNecesario() const;
  // Fits the shown columns to the view when they do not fit it, so that the amounts are seen whole
  // without scrolling: first every column gives up the room its header and texts leave unused,
  // then the `elasticas` (texts that may be cut, such as names) down to their headers. With room
  // again each takes back the width it was given.
  void setColumnasElasticas(const std::vector<int>& columnas);
  void setAlineacion(int columna, Qt::Alignment alineacion);
  Qt::Alignment Alineacion(int columna) const;
  // The header cell of the column in bold and centred.
  void setEncabezadoResaltado(int columna);

  // The first row from `desde` down whose cell in `columna` begins with `texto`, letter case
  // ignored; -1 when none.
  int BuscarFila(const QString& texto, int desde, int columna) const;

  // Shows only the rows whose cell in `columna` contains `texto` (letter case ignored; an empty
  // text shows every row) and makes the first shown row current. Gives the number shown.
  int Filtrar(const QString& texto, int columna);
  // The same for rows a query already filtered: `filas` rows read a page at a time in place of
  // the grid's rows (headers, widths, hidden columns and alignments stay).
  void FiltrarPaginas(int filas, LectorDeFilas lector);

  // The current row (0 when no data row is current) and the first visible row.
  int FilaActual() const;
  void setFilaActual(int fila);
  void setFilaSuperior(int fila);
  int FilaSuperior() const;

  // The faults the grid's page reads have told: each is told once while the grid lives. The
  // screen of the grid runs its own reads in a scope on it too, so that the screen tells each once.
  AvisosDePantalla& Avisos() const;

  // Clearing the window: only the header row stays (LimpiarControl calls it).
  Q_INVOKABLE void Limpiar() { setFilas(1); }

signals:
  void Click();
  void DobleClick();
  // Enter pressed in the grid.
  void Enter();
  // The user ticked or unticked the cell (grid row and column); the new value is in the cell.
  void MarcaCambiada(int fila, int columna);

protected:
  void keyPressEvent(QKeyEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  // After a filter: the first of the `mostradas` rows current and on top, or none current.
  int MostrarFiltradas(int mostradas);

  QTableView* vista_;
  ModeloGrilla* modelo_;
  // The view holds a window of the list (its row header keeps a few bytes a row); this bar covers
  // the whole list and moves the window, shown in place of the view's own when the list is longer.
  QScrollBar* barra_;
  // The current row while the window is away from it (0-based), -1 otherwise.
  int fuera_ = -1;
  bool moviendo_ = false;
  bool sincronizando_ = false;
  bool recentrarPedido_ = false;
  // The view's rows from the list's row `base` (0-based); the current row and the top row stay.
  void MoverVentana(int base);
  // Moves the window so that the list's row `fila` (0-based) is in it, away from its ends.
  void VentanaEn(int fila);
  // The bar's range and place from the view's; the window moved when the view nears its ends.
  void Sincronizar();
  void Recentrar();
  int FilasVisibles() const;
  std::map<int, int> minimos_;  // AsegurarAncho's pixels by grid column
  // Fits the columns to the view's width.
  void Repartir();
  // A column's width as given, what its texts need and what its header needs.
  struct Ajuste {
    int dada = 0, textos = 0, encabezado = 0;
  };
  std::map<int, Ajuste> ajustes_;
  std::set<int> elasticas_;
  bool ajustable_ = false;
  // Takes a column's new width as the one given; fits them all again.
  void AnchoDado(int columna);
  bool repartiendo_ = false;
};
