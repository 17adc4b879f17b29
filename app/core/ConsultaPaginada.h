#pragma once
// A long query read a page at a time, for windows that show a few screens of it at once.
#include "core/ManejadorBD.h"
#include "core/Recordset.h"

#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// How many rows the query gives (by its `conteo` when it has one); -1 (after the data layer's
// message) when it failed.
int ContarFilas(const Consulta& consulta);
// Rows `desde`.. (from 0), at most `cuantas`, in the query's own order.
Recordset TramoDeConsulta(const Consulta& consulta, int desde, int cuantas);
// The same for a query of `total` rows: rows nearer its end are read from there, in the opposite
// order and turned back, when the query has one (its `inversa`, or the one InvertirOrden gives),
// so that the last rows cost what the first ones do.
Recordset TramoDeConsulta(const Consulta& consulta, int desde, int cuantas, int total);
// The rows of a query of `total` rows read a page at a time as a grid shows them. A page next to a
// row read before (the row just above it or just below it) is read on from that row by the order's
// values through the order's index, so that scrolling on from any row costs a page, not the rows
// between it and the nearer end; this when the query's closing order is its Id, or one column
// then its Id, in one direction, each a column the query gives as it is. Other pages, and a page
// read so that comes short (a row without a value in the order, rows gone meanwhile), are read as
// TramoDeConsulta reads them.
class PaginasDeConsulta {
public:
  PaginasDeConsulta(Consulta consulta, int total);
  Recordset Tramo(int desde, int cuantas);
  // Whether pages next to read rows are read on from them.
  bool PorClave() const { return !columnas_.empty(); }

private:
  Recordset Seguir(const QString& sentencia, const Parametros& desde, bool mayor, int cuantas) const;
  void Guardar(int desde, const Recordset& r);
  Consulta consulta_;
  int total_;
  std::vector<int> columnas_;  // the order's columns among the query's, in the order
  bool descendente_ = false;
  QString inversa_;
  int anchura_ = 0;                     // the query's columns
  std::map<int, Parametros> bordes_;    // the order's values of the first and last rows read, by position
};

// The statement read backwards: its closing ORDER BY of plain columns, the last one an Id (so
// that no two rows tie), each turned around; empty when it has no such order.
QString InvertirOrden(const QString& sentencia);
// The names of the query's columns, without reading its rows.
std::optional<QStringList> ColumnasDeConsulta(const Consulta& consulta);

// The rows of `consulta` (of `columnas` columns) whose column `columna` (from 0), as its text
// shows, contains `texto` with letter case ignored; in the query's order. The text is bound.
// The query's own `filtro` gives them when it has a road for that column; otherwise every row is
// looked at, working out only that column (the others of the rows read).
Consulta FiltrarConsulta(const Consulta& consulta, int columnas, int columna, const QString& texto);
// The position (from 0) of the first row of `consulta` whose column `columna` begins with
// `texto`, letter case ignored; -1 when none (or when the query failed, after its message). The
// query's own `primera` gives it when it has a road for that column and text.
int PrimeraFilaQueEmpieza(const Consulta& consulta, int columnas, int columna, const QString& texto);

// Another text column of a list, kept in an index of its own (its first column).
struct TextoIndexado {
  int columna = -1;
  QString de;        // "FROM ... WHERE ...": the list's rows, through that index (named)
  QString clave;     // the text, as `de` names it
  QString mostrada;  // the column as the list shows it
};

// A list in the order of a text (the first column of an index), then of an Id that tells its rows
// apart, whose column `columna` (from 0) shows that text. A list in the order of its Id alone names
// the Id as both (`clave` and `id`), with no column of its own (-1).
struct OrdenPorTexto {
  int columna = -1;
  QString de;        // "FROM ... WHERE ...": the list's rows, through that index (named)
  QString clave;     // the ordered text, as `de` names it
  QString id;        // the Id after it in the order
  QString mostrada;  // the column as the list shows it
  QString raras;     // 1 when a text of the list is stored as other than text (it shows and sorts
                     // otherwise); empty when none can be
  std::vector<TextoIndexado> otras;  // other columns whose texts an index keeps
};
// Buscar in the text's column of such a list, or of its rows whose column `columnaFiltro` (as
// `de` names it) holds `filtro`, letter case ignored: its first row that begins with the key is
// found in the index, looked up by each way of writing the key the search takes for the same,
// and its position is the count of the rows before it, read from the index. In one of the `otras`
// columns, the rows that begin with the key are read in that column's index and the first of them
// in the list's order is counted the same way. None (false, and the rows are walked) for another
// column, an empty key or a key of characters beyond the Basic Multilingual Plane.
// The condition that keeps, among the rows of `b.de`, those whose text may begin with `texto` as the
// search compares it: each way of writing its beginning is a range of `b.clave`'s index (its values
// appended to `p`); "0" when no row begins so. Nothing when that cannot be told: no key, one of
// characters beyond the Basic Multilingual Plane or of too many ways of writing, a text stored as
// other than text (`raras` gives 1, as in OrdenPorTexto), a failed read.
std::optional<QString> PrincipiosEnIndice(const TextoIndexado& b, const QString& raras, const QString& texto, Parametros& p);
std::function<bool(int columna, const QString& texto, int& posicion)>
PrimeraPorOrden(const OrdenPorTexto& orden, const QString& columnaFiltro = {}, const QString& filtro = {});
