#pragma once
// What the sales report screens read: their queries (values bound, date ranges that take in the
// whole last day) and the texts their grids show.
#include "core/Moneda.h"
#include "core/Recordset.h"
#include "core/Valor.h"
#include "reports/TablaXlsx.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace DatosDeReportes {

// The dates of the first and the last sale, among the dates this program can read (a date another
// tool wrote in a form of its own is left out, as the reports leave it out); nothing when none.
std::optional<std::pair<QDate, QDate>> FechasDeVentas();
// The issuer's fiscal year (01/01/1900 for a date not set).
std::pair<QDate, QDate> AnioFiscal();
// Every article code that a sale line holds, in order.
QStringList CodigosVendidos();

// About how many rows a run of a period reads (a fraction of a second), and how many customers
// a run of a count by customer looks up: years of sales take a few dozen runs.
constexpr int kFilasPorTramo = 40000;
constexpr int kClientesPorTramo = 1024;

// A query of a report screen in its fixed order, read whole or a run of rows at a time, so a
// screen shows years of sales without reading them all.
struct ConsultaDeReporte {
  QString columnas;  // the SELECT list
  QString origen;    // FROM ... WHERE ...
  QString orden;     // ORDER BY ...
  Parametros parametros;
  // The FROM ... WHERE that counts the same rows, when it differs from `origen` (a page read in
  // key order keeps the date index out; a count is answered from it). Same values.
  QString origenConteo = {};
  // The number of rows when it was read already (with the totals, in the same pass); -1: counted.
  int filasSabidas = -1;
  // When set, a whole statement on the same parameters giving that number in place of counting
  // `origenConteo`/`origen` (the same value, from a cheaper road).
  QString conteo = {};
  // The unique key the rows are ordered by, when there is one: the expressions of the order, in
  // its order, all ascending and never null for a listed row. A run that follows another is then
  // read after that run's last key, not by skipping every row before it again; a run carries the
  // key's values in extra columns after `columnas` (`ClaveDe`).
  QStringList clave = {};
  // The FROM ... WHERE of a run after a key, when it differs from `origen`: the range's own start
  // kept off the index, so that the index is entered at the key (given two lower bounds, the
  // planner may take either, and the range's would walk every row before the key). Same values.
  QString origenTrasClave = {};
  // When set (a key of one expression), "SELECT <clave> FROM ... WHERE ..." giving the keys of the
  // same rows from an index narrower than the rows, and `origenPorClaves` the FROM ... WHERE that
  // ends in "<clave> IN": a run reads its keys first, in order, and then those rows alone (rows in
  // key order that the table would only give by reading every row before them). The keys read the
  // same values.
  QString claves = {};
  QString origenPorClaves = {};
  // Its first two parameters are a range [inicio, fin) of Ventas.Fecha: its count can be read a
  // run of days at a time (FilasPorTramos).
  bool rangoDeVentas = false;
  // When set, the text in the count's FROM ... WHERE that picks the customers looked up one by
  // one ("IN (SELECT Clientes.Id FROM Clientes"): its runs are runs of customers instead, as many
  // look-ups in all as one count.
  QString clientesDelConteo = {};

  int Filas() const;
  // The same number, counted a run at a time when the query has a range of sales and no cheaper
  // road, each run a step of the task under way (TareaLarga); nothing when it was cancelled.
  std::optional<int> FilasPorTramos(int filasPorTramo = kFilasPorTramo, int clientesPorTramo = kClientesPorTramo) const;
  // Rows `desde`.. (from 0), at most `cuantas`.
  Recordset Tramo(int desde, int cuantas) const;
  // The key of row `fila` of a run read by `Tramo` or `TramoSiguiente`; empty without a key.
  Parametros ClaveDe(const Recordset& tramo, int fila) const;
  // At most `cuantas` rows after the row whose key is `ultima`: the run that follows; from row
  // `desde` when there is no key or `ultima` is empty.
  Recordset TramoSiguiente(const Parametros& ultima, int desde, int cuantas) const;
  // With a key: at most `cuantas` rows just before the row whose key is `primera` (the run above
  // one read), in the order; empty without a key or with `primera` empty.
  Recordset TramoAnterior(const Parametros& primera, int cuantas) const;
  // With a key: rows `desde`.. (at most `cuantas`) of `total`, read from the end of the order, so
  // that the rows skipped are those after the run, not those before it; `Tramo` without a key.
  Recordset TramoDesdeElFinal(int desde, int cuantas, int total) const;
  Recordset Todo() const;
};

// Sales from `desde` to `hasta`, both days whole, by Id: Id, Fecha, Comprobante (kind, blank,
// series and the folio in eight digits), SubTotal1, Descuento, SubTotalFinal, Iva, Total, Status,
// Moneda, Cotizacion. `comprobante` and `status` filter unless they are "TODOS" (a status other
// than "ACTIVO" or "CANCELADO" does not filter either).
Recordset ResumenDeVentas(const QDate& desde, const QDate& hasta, const QString& comprobante, const QString& status);
ConsultaDeReporte ConsultaResumenDeVentas(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                          const QString& status);
// The totals below the summary: Total and Iva of the active sales among those, in pesos (each
// dollar document at its own exchange rate, kept to ten-thousandths).
std::pair<Moneda, Moneda> TotalesActivosEnPesos(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                                const QString& status);
// The number of sales the summary lists and those two totals, read in one pass.
// When an active sale among those holds a value that is no number in Total, Iva or Cotizacion,
// the totals cannot be worked out: `noNumerico` then names the first such sale and its value, and
// the totals are 0.
struct TotalesDelResumen {
  int filas = 0;
  Moneda total, iva;
  QString noNumerico;
  qint32 idNoNumerico = 0;  // that sale's Id (0: none)
};
TotalesDelResumen LeerTotalesDelResumen(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                        const QString& status);
// The same, read a run of days at a time, each run a step of the task under way (TareaLarga);
// nothing when it was cancelled.
std::optional<TotalesDelResumen> LeerTotalesDelResumenPorTramos(const QDate& desde, const QDate& hasta,
                                                               const QString& comprobante, const QString& status,
                                                               int filasPorTramo = kFilasPorTramo);
// Walks [inicio, fin) (ISO days) in runs of whole days, each `leer`(its first day, the day after
// its last) giving the rows it read: a run's span doubles after one of fewer than half of
// `filasPorTramo` rows and halves (down to a day) after one of more, so runs hold about that many
// whatever the period, with no statement to find where they end. After each run a step of the
// task under way; false when it was cancelled.
bool PorTramosDeDias(const QString& inicio, const QString& fin, int filasPorTramo,
                     const std::function<qint64(const QString&, const QString&)>& leer);

// Sale lines of the range by date (every kind and state): Fecha, Codigo, ClaveProdServ, Articulo,
// PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total; only the lines of
// `codigo` unless it is "TODOS".
Recordset ArticulosVendidos(const QDate& desde, const QDate& hasta, const QString& codigo);
ConsultaDeReporte ConsultaArticulosVendidos(const QDate& desde, const QDate& hasta, const QString& codigo);
// One row per month, kind and state, in time order: Anio, NumMes, Comprobante, Status and the sums
// SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, the count Cantidad_Ventas and
// Monedas, the currencies the sums hold (added as they are, without conversion).
Recordset VentasMensuales();
// The first sale (Id 0: none) holding an amount of the monthly sums stored as no number, and the
// month, kind and state whose sums it is in; read from the index that holds only such sales.
struct VentaNoNumericaDelMes {
  qint32 id = 0;
  qint64 anio = 0, mes = 0;
  QString comprobante, status;
};
VentaNoNumericaDelMes VentaNoNumericaEnLosMeses();
// Sales of the range with their customer, by date: Fecha, Codigo, Cliente, Comprobante, Serie,
// Folio, Status, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido; one customer's only
// when `idCliente` is given.
Recordset VentasPorClientes(const QDate& desde, const QDate& hasta, std::optional<qint32> idCliente);
ConsultaDeReporte ConsultaVentasPorClientes(const QDate& desde, const QDate& hasta, std::optional<qint32> idCliente);
// The article catalogue for price lists, by code and description: id, codigo, articulo, precio,
// cantidad.
Recordset ArticulosParaLista();

// A row's field by its column's name, for the runs of one query (each run has the same columns):
// each name is looked up once, not once per row of years of sales. `nombre` is a literal, known
// by its address.
class CamposDeTramo {
public:
  const Valor& operator()(const Recordset& r, int fila, const char* nombre);

private:
  int columnas_ = -1;
  std::vector<std::pair<const char*, int>> indices_;
};

// Texts of the grids: an amount in the currency format with CantidadDecimales decimals (Null
// gives 0); a stored date in the short form, with its time of day when it has one; a quantity
// as a plain number.
QString Importe(const Valor& v);
// A unit price or an exchange rate: at least CantidadDecimales places and every stored one.
QString ImporteGuardado(const Valor& v);
QString Fecha(const Valor& v);
QString Numero(const Valor& v);
// The same as typed cells, whose texts are those above: what the spreadsheet takes as it is.
Reportes::Celda CeldaDeImporte(const Valor& v);
Reportes::Celda CeldaDeImporteGuardado(const Valor& v);
Reportes::Celda CeldaDeFecha(const Valor& v);
// "MN+USD" for the currencies of a monthly row ("MN" when none is stored).
QString Monedas(const Valor& v);
// "diciembre 2026".
QString MesYAnio(int anio, int mes);
// The long date form: "jueves, 10 de diciembre de 2026".
QString FechaLarga(const QDate& fecha);
// An amount times an exchange rate, kept to ten-thousandths (halves to even).
Moneda PorCotizacion(Moneda importe, Moneda cotizacion);

} // namespace DatosDeReportes
