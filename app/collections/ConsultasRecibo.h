#pragma once
#include "core/ManejadorBD.h"
#include "core/Moneda.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

// The queries and rules of the payment receipts: what can be paid, how much, which instalment.
//
// The open balance of an invoice is its Saldo minus the total of its active credit notes (the
// notes themselves, not the stored Total_NC, so a stale total never lets an invoice be overpaid).
namespace ConsultasRecibo {

// The customer search: Id, code, name, RFC of the customers with an active, stamped invoice whose
// open balance is above 0, by name.
Consulta BusquedaDeClientes();
// The invoice search of a customer: Id, date, "kind series 00000000", total, paid, open balance
// (plain decimal text with `decimales` places) of its active, stamped invoices with an open
// balance above 0, by date and Id.
Consulta BusquedaDeFacturas(qint32 idCliente, int decimales);
// The find box's road for the date column (the first shown) of a customer's list of stamped, active
// sales with a balance: the days that show the key are found among the days with sales
// (VentasPorDia), and the customer's sales of those days through the index of those sales by
// customer and shown day, never by walking his list (but for a key most days show, whose rows are
// most of the list: its pages are found walking the list in order). `lista` is the list, its
// values the customer first; `columnas` its SELECT up to its FROM, `condicion` the rest of its
// conditions (its customer is ?1), `orden` its ORDER BY. The count is worked out with the rows.
std::function<bool(int, const QString&, Consulta&)> FiltroPorDia(const Consulta& lista, const QString& columnas,
                                                                 const QString& condicion, const QString& orden);
// A column of such a list whose shown text the texts' indexes of the sales answer: the Comprobante
// column ("kind series 00000000", from the folio) or a total shown with two decimals (VentasTextos)
// or with three to six (VentasTotales). `mostrada` is its expression as the list writes it.
struct ColumnaDeTextos {
  int columna;
  QString mostrada;
  bool esFolio;
  int decimales = 2;  // a total's
};
// The find box's road for those columns of the same list (`lista`, `columnas`, `condicion` and
// `orden` as for FiltroPorDia): a key of three or more characters that only a folio or a total can
// show is looked up in the texts' index of every sale, and the customer's sales it gives are checked
// against the key and the list's conditions and put in the list's order. False (the list is walked)
// for a shorter key, for one that a kind or a series could show, and for one that the index gives
// for more than an eighth of the sales the customer has: then his list costs less.
std::function<bool(int, const QString&, Consulta&)> FiltroPorTextos(const Consulta& lista, const QString& columnas,
                                                                    const QString& condicion, const QString& orden,
                                                                    std::vector<ColumnaDeTextos> porTextos);
// A column of such a list for Buscar (the first row whose text begins with the key): "kind series
// 00000000", or an amount shown with `decimales` decimals (`mostrada`, as the list writes it).
// Amounts: the total (looked up in the sales' texts index), the stored balance (in the balances'
// index by customer), that less the active credit notes (the same, and the invoices with such a
// note, VentasConNotas), or another one (told by the form of a shown amount alone).
struct ColumnaDeBuscar {
  enum class Forma { Comprobante, Total, SaldoGuardado, SaldoNeto, Importe };
  int columna;
  Forma forma;
  QString mostrada;
  int decimales = 2;
};
// The find box's road of such a list (`filtro`, its value given on, or the list filtered as every
// list is) with Buscar for those columns: a key that no row of the customer's list can begin
// with is told without walking the list (no kind of the file's sales begins so; no amount written
// so begins so; no sale of the customer found in the indexes begins so). Otherwise the rows found
// are walked to the first that begins with it. `lista` is the list (its customer ?1), `columnas`
// its columns (the Id included), `condicion` its conditions but the customer.
std::function<bool(int, const QString&, Consulta&)> ConBuscar(std::function<bool(int, const QString&, Consulta&)> filtro,
                                                              const Consulta& lista, int columnas,
                                                              const QString& condicion,
                                                              std::vector<ColumnaDeBuscar> cuales);
// The payment forms a receipt may name: every one but code "NA", by code.
Consulta BusquedaDeFormasDePago();
// The payment forms of a substitute receipt: every one but code "99", by code.
Consulta BusquedaDeFormasDePagoSustituto();

// The open balance of invoice `idVenta`: Saldo minus its active credit notes. With
// `sinPendientes`, also minus the amounts of its receipts whose stamping is still unsettled
// (active receipts without UUID), which may be stamped already, and of its credit notes being
// issued.
Moneda SaldoNeto(qint32 idVenta, bool sinPendientes = false);

// The instalment number of the next receipt of the invoice: the highest instalment of its active
// receipts plus one (1 when it has none), as the payments complement counts them.
qint32 SiguienteParcialidad(qint32 idVenta);

// The whole balance goes at once (the amount is locked): the invoice's payment method is "Pago
// en una sola exhibición" (blanks around ignored) or its catalogue code is "PUE".
bool PagoEnUnaSolaExhibicion(const QString& pagoEn);

// What the receipt viewer showed of a receipt, as read from the row: its concept is written only
// over that.
struct ReciboMostrado {
  Valor concepto, status, uuid;
};
// Stores the concept text of receipt `idRecibo` (cleaned as the record class cleans it), the only
// column the receipt viewer writes, only while the receipt is still stored with the concept,
// status and UUID in `mostrado` (compared as stored, CondicionComoSeGuardo); a concept that is
// the one read keeps its stored bytes. On success `mostrado.concepto` becomes what is stored. False after the data layer's
// message when it failed, or reached no row (another user deleted or changed the receipt
// meanwhile: its one box, nothing written).
bool GrabarConcepto(qint32 idRecibo, const QString& concepto, ReciboMostrado& mostrado);

// The concept proposed for a receipt of invoice `idVenta`.
QString ConceptoPropuesto(qint32 idVenta);

// Sets the invoice's Pagado to the sum of its active stamped receipts and Saldo to Total minus
// that (never below 0); credit notes stay in Total_NC. Runs in the caller's transaction.
bool RecalcularPagosFactura(qint64 idVenta);

} // namespace ConsultasRecibo
