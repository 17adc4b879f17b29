#pragma once
// Who owes what: the open balances of the customers and the statement of one customer. An open
// amount is Saldo minus the credit notes applied (Total_NC); only active documents owe anything,
// and amounts of different currencies are never added together: every sum is kept per currency.
#include "core/Moneda.h"
#include "core/Recordset.h"
#include "reports/DatosDeReportes.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace CuentasPorCobrar {

// Sums by currency name ("MN", "USD"...), in name order.
using PorMoneda = std::map<QString, Moneda>;

// The stored currency of a document as the lists show it: blank or missing is "MN".
QString MonedaDe(const QString& guardada);

// One customer's open balance in one currency.
struct SaldoCliente {
  qint32 idCliente = 0;
  QString cliente;
  QString moneda;
  Moneda saldo;
  // A sale of these whose Saldo or Total_NC is no number (0: none): then `saldo` is no sum.
  qint32 idNoNumerica = 0;
};

// One row per customer on file and currency whose active documents still owe more than zero, by
// customer name, then customer Id (two customers may share a name), then currency.
std::vector<SaldoCliente> SaldosDeClientes();
// The one statement SaldosDeClientes runs: PorCobrar, Cliente, Id (the customer's), Moneda.
QString SentenciaDeSaldos();
// The same rows as a query read a page at a time, counted from the totals the database keeps;
// SaldoDeFila reads row `f` of a run.
DatosDeReportes::ConsultaDeReporte ConsultaDeSaldos();
SaldoCliente SaldoDeFila(const Recordset& tramo, int f);
// What every customer owes per currency: the sums of the rows of SaldosDeClientes, as the
// database keeps them (one row per currency read).
PorMoneda TotalDeSaldos();
// The first active sale whose balance or credit notes' total is stored as no number (venta 0:
// none) and its customer, read from the index that holds only such sales.
struct VentaNoNumericaGuardada {
  qint32 venta = 0, cliente = 0;
};
VentaNoNumericaGuardada VentaNoNumericaPorCobrar();
// The sums of the rows given.
PorMoneda TotalDeSaldos(const std::vector<SaldoCliente>& saldos);

// One sales document of a customer's statement.
struct Documento {
  qint64 id = 0;
  QString fecha;        // as stored
  QString comprobante;  // "FACTURA", "NOTA DE VENTA"
  QString serie;
  qint64 folio = 0;
  Moneda subTotal1, descuento, subTotalFinal, iva, total, pagado, totalNC, saldo;
  QString status;
  QString moneda;
  // One of its amounts is stored as no number (EsNumeroGuardado): then they are no amounts.
  bool noNumerico = false;

  bool Activo() const { return status == QStringLiteral("ACTIVO"); }
  // What is still owed: Saldo less the credit notes applied.
  Moneda PorCobrar() const { return saldo - totalNC; }
};

// The documents of a customer by date, kind, series and folio; those whose stored Saldo is more
// than Total − Pagado + Total_NC (an impossible balance) are left out. Cancelled ones are listed.
std::vector<Documento> DocumentosDelCliente(qint32 idCliente);
// The same documents as a query read a run of rows at a time (a customer of years of sales is
// shown without reading them all); DocumentoDeFila reads row `f` of a run.
DatosDeReportes::ConsultaDeReporte ConsultaDocumentosDelCliente(qint32 idCliente);
Documento DocumentoDeFila(const Recordset& tramo, int f);

// The four sums of a statement in one currency.
struct TotalesCuenta {
  Moneda total, cobrado, notasDeCredito, porCobrar;
  // A document summed whose Total, Pagado, Total_NC or Saldo is no number (0: none): then these
  // are no sums.
  qint32 idNoNumerica = 0;
};
// The sums of the customer's listed active documents per currency, by the database; cancelled
// documents count nowhere.
std::map<QString, TotalesCuenta> TotalesDeCuenta(qint32 idCliente);

// "FACTURA A 00000123", "NOTA DE VENTA 00000045" (no series); without the blank before the folio
// "FACTURA A00000123" (the overdue customer's list and summary).
QString TextoComprobante(const QString& comprobante, const QString& serie, qint64 folio, bool blancoAntesDelFolio = true);

// What a customer still owes, for the collection summary: the active documents whose balance less
// their credit notes is above 0, and those holding an amount that is no number, in the order they
// were recorded. Unlike the statement, a
// document whose stored balance exceeds Total - Pagado + Total_NC is listed too: it is owed.
std::vector<Documento> DocumentosPorCobrar(qint32 idCliente);

// Sums per currency as one text: "$1,000.00 MN / $50.00 USD"; the zero of pesos when there is none.
QString TextoPorMoneda(const PorMoneda& sumas, int decimales);

} // namespace CuentasPorCobrar
