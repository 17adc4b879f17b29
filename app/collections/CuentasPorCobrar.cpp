#include "collections/CuentasPorCobrar.h"

#include "core/ManejadorBD.h"
#include "core/NumeroGuardado.h"
#include "core/Regional.h"
#include "records/ImportesGuardados.h"

namespace CuentasPorCobrar {

namespace {

Recordset Datos(const QString& sentencia, const Parametros& parametros = {}) {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sentencia, parametros);
}

// The currency as the lists show it, in SQL (blank or missing is pesos).
const char* const kMoneda = "ifnull(nullif(trim(Ventas.Moneda), ''), 'MN')";

// One row per customer on file and currency that still owes, from the balances the database keeps
// per customer and currency (SaldosPorCobrar): walked in the name index's order, each customer's
// rows looked up by his Id, so that a page reads about a page of customers and sorts nothing. The
// join is a left one whose customers without a balance the condition drops: once the file's
// statistics count more customers than balances, SQLite would first read every balance into a
// filter for an inner join, on every page.
// A run of the rows gives its key's columns after these (name, Id, currency), and the whole list gives
// the same four columns: a row's name, Id and currency are read from there, not twice.
const char* const kColumnasSaldos = "s.PorCobrar";
const char* const kColumnasDeLaLista = "s.PorCobrar, Clientes.Cliente, Clientes.Id, s.Moneda";
const char* const kOrigenSaldos = "FROM Clientes LEFT JOIN SaldosPorCobrar AS s ON s.Id_Cliente = Clientes.Id "
                                  "WHERE ifnull(s.PorCobrar, 0) > 0";
const char* const kOrdenSaldos = "ORDER BY Clientes.Cliente, Clientes.Id, s.Moneda";

// The active sales whose balance or credit notes' total is stored as no number: the condition of
// the partial index Ventas_NoNumericas, word for word, so that the index serves it.
const char* const kNoNumericas =
    "Status = 'ACTIVO' AND (typeof(Saldo) IN ('text', 'blob') OR (typeof(Saldo) = 'real' AND NOT abs(Saldo) < "
    "9223372036854775808.0) OR typeof(Total_NC) IN ('text', 'blob') OR (typeof(Total_NC) = 'real' AND NOT "
    "abs(Total_NC) < 9223372036854775808.0))";

// The documents a statement lists: the customer's, less those with an impossible balance.
const char* const kListado = "ifnull(Total, 0) - ifnull(Pagado, 0) >= ifnull(Saldo, 0) - ifnull(Total_NC, 0)";
const QString kListados = QStringLiteral("FROM Ventas WHERE Ventas.Id_Cliente = ? AND ") + QLatin1String(kListado);

} // namespace

QString MonedaDe(const QString& guardada) {
  const QString m = guardada.trimmed();
  return m.isEmpty() ? QStringLiteral("MN") : m;
}

DatosDeReportes::ConsultaDeReporte ConsultaDeSaldos() {
  DatosDeReportes::ConsultaDeReporte c{QString::fromLatin1(kColumnasSaldos), QString::fromLatin1(kOrigenSaldos),
                                       QString::fromLatin1(kOrdenSaldos), {}};
  // Each currency's total row counts the customers that owe in it.
  c.conteo = QStringLiteral("SELECT ifnull(sum(Filas), 0) FROM TotalesPorCobrar WHERE Filas > 0");
  // The order's own columns, unique per row: a run next to one read (the next run of an export,
  // the page above the last one) enters the name index at that row's key instead of skipping every
  // row before it, and the last rows are read from the end.
  c.clave = {QStringLiteral("Clientes.Cliente"), QStringLiteral("Clientes.Id"), QStringLiteral("s.Moneda")};
  return c;
}

QString SentenciaDeSaldos() {
  return QStringLiteral("SELECT %1 %2 %3")
      .arg(QLatin1String(kColumnasDeLaLista), QLatin1String(kOrigenSaldos), QLatin1String(kOrdenSaldos));
}

SaldoCliente SaldoDeFila(const Recordset& r, int f) {
  return {static_cast<qint32>(r.Campo(f, 2).Entero()), r.Campo(f, 1).Texto(), r.Campo(f, 3).Texto(), r.Campo(f, 0).Importe()};
}

std::vector<SaldoCliente> SaldosDeClientes() {
  const Recordset r = Datos(SentenciaDeSaldos());
  std::vector<SaldoCliente> saldos;
  saldos.reserve(static_cast<size_t>(r.Filas()));
  for (int f = 0; f < r.Filas(); ++f) saldos.push_back(SaldoDeFila(r, f));
  return saldos;
}

PorMoneda TotalDeSaldos() {
  // Kept by the database as the balances change: a row per currency, however many customers owe.
  const Recordset r = Datos(QStringLiteral("SELECT Moneda, Total FROM TotalesPorCobrar WHERE Filas > 0 ORDER BY Moneda"));
  PorMoneda t;
  for (int f = 0; f < r.Filas(); ++f) t[r.Campo(f, 0).Texto()] = r.Campo(f, 1).Importe();
  return t;
}

VentaNoNumericaGuardada VentaNoNumericaPorCobrar() {
  const Recordset r = Datos(QStringLiteral("SELECT Id, Id_Cliente FROM Ventas INDEXED BY Ventas_NoNumericas WHERE %1 LIMIT 1")
                                .arg(QLatin1String(kNoNumericas)));
  if (r.Filas() == 0) return {};
  return {static_cast<qint32>(r.Campo(0, 0).Entero()), static_cast<qint32>(r.Campo(0, 1).Entero())};
}

PorMoneda TotalDeSaldos(const std::vector<SaldoCliente>& saldos) {
  // Each row is one customer's sum in one currency: their sums are the currency's total, exact in
  // ten-thousandths, without reading the sales again.
  PorMoneda t;
  for (const SaldoCliente& s : saldos) t[s.moneda] += s.saldo;
  return t;
}

DatosDeReportes::ConsultaDeReporte ConsultaDocumentosDelCliente(qint32 idCliente) {
  return {QStringLiteral("Id, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total, Pagado, "
                         "Total_NC, Saldo, Status, %1 AS MonedaDoc")
              .arg(QString::fromLatin1(kMoneda)),
          kListados, QStringLiteral("ORDER BY Fecha, Comprobante, Serie, Folio"),
          {static_cast<qint64>(idCliente)}};
}

Documento DocumentoDeFila(const Recordset& r, int f) {
  auto v = [&](int c) -> const Valor& { return r.Campo(f, c); };
  Documento d;
  d.id = v(0).Entero();
  d.fecha = v(1).Texto();
  d.comprobante = v(2).Texto();
  d.serie = v(3).Texto();
  d.folio = v(4).Entero();
  d.subTotal1 = v(5).Importe();
  d.descuento = v(6).Importe();
  d.subTotalFinal = v(7).Importe();
  d.iva = v(8).Importe();
  d.total = v(9).Importe();
  d.pagado = v(10).Importe();
  d.totalNC = v(11).Importe();
  d.saldo = v(12).Importe();
  d.status = v(13).Texto();
  d.moneda = v(14).Texto();
  for (int c = 5; c <= 12; ++c) d.noNumerico = d.noNumerico || !EsNumeroGuardado(v(c));
  return d;
}

std::vector<Documento> DocumentosDelCliente(qint32 idCliente) {
  const Recordset r = ConsultaDocumentosDelCliente(idCliente).Todo();
  std::vector<Documento> docs;
  docs.reserve(static_cast<size_t>(r.Filas()));
  for (int f = 0; f < r.Filas(); ++f) docs.push_back(DocumentoDeFila(r, f));
  return docs;
}

std::map<QString, TotalesCuenta> TotalesDeCuenta(qint32 idCliente) {
  // In the same pass over the customer's active documents, the first whose amounts are not all
  // numbers, listed or not: a text reads as 0 in the listing's own condition, and an infinite
  // balance fails it, so such a document could drop out of the sums unseen.
  QStringList noNumericas;
  for (const char* c : {"Total", "Pagado", "Total_NC", "Saldo"}) noNumericas << CondicionNoNumerica(QString::fromLatin1(c));
  const Recordset r = Datos(
      QStringLiteral("SELECT %1 AS MonedaDoc, sum(ifnull(Total, 0)) FILTER (WHERE %2), sum(ifnull(Pagado, 0)) FILTER "
                     "(WHERE %2), sum(ifnull(Total_NC, 0)) FILTER (WHERE %2), sum(ifnull(Saldo, 0) - ifnull(Total_NC, 0)) "
                     "FILTER (WHERE %2), min(CASE WHEN %3 THEN Id END) AS NoNumerica FROM Ventas WHERE "
                     "Ventas.Id_Cliente = ? AND Ventas.Status = 'ACTIVO' GROUP BY MonedaDoc HAVING count(*) FILTER (WHERE "
                     "%2) > 0 OR NoNumerica IS NOT NULL ORDER BY MonedaDoc")
          .arg(QString::fromLatin1(kMoneda), QString::fromLatin1(kListado), noNumericas.join(QStringLiteral(" OR "))),
      {static_cast<qint64>(idCliente)});
  std::map<QString, TotalesCuenta> t;
  for (int f = 0; f < r.Filas(); ++f)
    t[r.Campo(f, 0).Texto()] = {r.Campo(f, 1).Importe(), r.Campo(f, 2).Importe(), r.Campo(f, 3).Importe(),
                                r.Campo(f, 4).Importe(), static_cast<qint32>(r.Campo(f, 5).Entero())};
  return t;
}

QString TextoComprobante(const QString& comprobante, const QString& serie, qint64 folio, bool blancoAntesDelFolio) {
  QString t = comprobante;
  if (!blancoAntesDelFolio) return t + u' ' + serie + QStringLiteral("%1").arg(folio, 8, 10, QChar(u'0'));
  if (!serie.isEmpty()) t += u' ' + serie;
  return t + u' ' + QStringLiteral("%1").arg(folio, 8, 10, QChar(u'0'));
}

std::vector<Documento> DocumentosPorCobrar(qint32 idCliente) {
  const Recordset r = Datos(QStringLiteral("SELECT Id, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, "
                                           "Iva, Total, Pagado, Total_NC, Saldo, Status, %1 AS MonedaDoc FROM Ventas "
                                           "WHERE Id_Cliente = ? AND Status = 'ACTIVO' AND "
                                           "(ifnull(Saldo, 0) - ifnull(Total_NC, 0) > 0 OR %2 OR %3 OR %4 OR %5) "
                                           "ORDER BY Id, Fecha")
                                .arg(QString::fromLatin1(kMoneda), CondicionNoNumerica(QStringLiteral("Saldo")),
                                     CondicionNoNumerica(QStringLiteral("Total_NC")),
                                     CondicionNoNumerica(QStringLiteral("Total")),
                                     CondicionNoNumerica(QStringLiteral("Pagado"))),
                            {static_cast<qint64>(idCliente)});
  std::vector<Documento> docs;
  docs.reserve(static_cast<size_t>(r.Filas()));
  for (int f = 0; f < r.Filas(); ++f) docs.push_back(DocumentoDeFila(r, f));
  return docs;
}

QString TextoPorMoneda(const PorMoneda& sumas, int decimales) {
  if (sumas.empty()) return Regional::FormatoMoneda(Moneda(), decimales) + QStringLiteral(" MN");
  QStringList partes;
  for (const auto& [moneda, importe] : sumas) partes << Regional::FormatoMoneda(importe, decimales) + u' ' + moneda;
  return partes.join(QStringLiteral(" / "));
}

} // namespace CuentasPorCobrar
