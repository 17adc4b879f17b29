// Balances and statements on a seeded database of peso and dollar documents: every figure worked
// by hand and checked against sums over the receipts and credit notes themselves.
#include "collections/CuentasPorCobrar.h"
#include "SemillaCobranza.h"
#include "support/EntornoPrueba.h"

#include <algorithm>

using namespace CuentasPorCobrar;

namespace {

Moneda Pesos(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

class CuentasPorCobrarTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromUtf8(kSemillaCobranza));
  }
  Moneda Sql(const QString& sql) const {
    return Moneda::DesdeDiezmilesimos(ConsultaDirecta(ruta, sql).toLongLong());
  }
  QString ruta;
};

TEST_F(CuentasPorCobrarTest, SaldosPorClienteYMonedaSinCanceladosNiNotasDeCredito) {
  const auto saldos = SaldosDeClientes();
  // Two customers named ACME stay apart (by Id); pesos and dollars never add; BETA owes nothing
  // once its credit note is applied; ZETA's only document is cancelled.
  struct Esperado { qint32 id; const char* cliente; const char* moneda; const char* saldo; };
  const Esperado esperados[] = {{1, "ACME", "MN", "1332.50"}, {1, "ACME", "USD", "100"}, {2, "ACME", "MN", "580"}};
  ASSERT_EQ(saldos.size(), std::size(esperados));
  for (size_t i = 0; i < saldos.size(); ++i) {
    EXPECT_EQ(saldos[i].idCliente, esperados[i].id) << i;
    EXPECT_EQ(saldos[i].cliente, QString::fromLatin1(esperados[i].cliente)) << i;
    EXPECT_EQ(saldos[i].moneda, QString::fromLatin1(esperados[i].moneda)) << i;
    EXPECT_EQ(saldos[i].saldo, Pesos(esperados[i].saldo)) << i;
  }
  const PorMoneda total = TotalDeSaldos();
  ASSERT_EQ(total.size(), 2u);
  EXPECT_EQ(total.at(QStringLiteral("MN")), Pesos("1912.50"));
  EXPECT_EQ(total.at(QStringLiteral("USD")), Pesos("100"));
  for (const auto& [moneda, importe] : total) EXPECT_EQ(importe, Sql(SqlPorCobrar(moneda))) << moneda.toStdString();
  EXPECT_EQ(TextoPorMoneda(total, 2), QStringLiteral("$1,912.50 MN / $100.00 USD"));
  EXPECT_EQ(TextoPorMoneda({}, 2), QStringLiteral("$0.00 MN"));

  // With everything cancelled nobody owes anything.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO'"));
  EXPECT_TRUE(SaldosDeClientes().empty());
}

// The balances and totals the database keeps follow every change to the sales and the customers:
// after each, the rows are those summed from the sales themselves (every active document's balance
// less its credit notes, per customer on file and shown currency, those above zero), the totals
// are their sums, the count is their number and a page is its run of them.
TEST_F(CuentasPorCobrarTest, LosSaldosQueGuardaLaBaseSiguenCadaCambio) {
  const QString desdeLasVentas = QStringLiteral(
      "SELECT group_concat(x, ';') FROM (SELECT Clientes.Id || '|' || Clientes.Cliente || '|' || m || '|' || sum(s) AS x "
      "FROM (SELECT Id_Cliente AS c, ifnull(nullif(trim(Moneda), ''), 'MN') AS m, ifnull(Saldo, 0) - ifnull(Total_NC, 0) "
      "AS s FROM Ventas WHERE Status = 'ACTIVO') JOIN Clientes ON Clientes.Id = c GROUP BY c, m HAVING sum(s) > 0 "
      "ORDER BY Clientes.Cliente, Clientes.Id, m)");
  const char* const cambios[] = {
      "",
      "DELETE FROM Ventas WHERE Id = 9",
      "UPDATE Ventas SET Moneda = ' USD ' WHERE Id = 4",
      "UPDATE Ventas SET Id_Cliente = 3 WHERE Id = 5",
      "UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 1",
      "INSERT INTO Ventas (Id, Id_Cliente, Status, Moneda, Saldo, Total_NC) VALUES (30, 77, 'ACTIVO', '', 1000000, 0)",
      "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (77, 'C077', 'AAA NUEVO')",
      "UPDATE Clientes SET Id = 78 WHERE Id = 77",
      "UPDATE Ventas SET Id_Cliente = 78 WHERE Id = 30",
      "UPDATE Ventas SET Total_NC = 250000 WHERE Id = 30",
      "DELETE FROM Clientes WHERE Id = 78",
      "UPDATE Ventas SET Saldo = NULL, Total_NC = NULL",
  };
  for (const char* cambio : cambios) {
    SCOPED_TRACE(cambio);
    if (*cambio) SqlDirecto(ruta, QString::fromLatin1(cambio));
    const auto saldos = SaldosDeClientes();
    QStringList filas;
    for (const SaldoCliente& r : saldos)
      filas << QStringLiteral("%1|%2|%3|%4").arg(r.idCliente).arg(r.cliente, r.moneda).arg(r.saldo.Diezmilesimos());
    EXPECT_EQ(filas.join(u';'), ConsultaDirecta(ruta, desdeLasVentas).replace(QStringLiteral("<null>"), QString()));
    EXPECT_EQ(TotalDeSaldos(), TotalDeSaldos(saldos));
    const auto consulta = ConsultaDeSaldos();
    EXPECT_EQ(consulta.Filas(), static_cast<int>(saldos.size()));
    const Recordset pagina = consulta.Tramo(1, 2);
    ASSERT_EQ(pagina.Filas(), std::clamp(static_cast<int>(saldos.size()) - 1, 0, 2));
    for (int f = 0; f < pagina.Filas(); ++f) {
      EXPECT_EQ(SaldoDeFila(pagina, f).idCliente, saldos[static_cast<size_t>(f + 1)].idCliente);
      EXPECT_EQ(SaldoDeFila(pagina, f).moneda, saldos[static_cast<size_t>(f + 1)].moneda);
    }
  }
  EXPECT_TRUE(SaldosDeClientes().empty());
  EXPECT_TRUE(TotalDeSaldos().empty());
}

TEST_F(CuentasPorCobrarTest, UnaVentaPagadaConNotaDeCreditoRestaYUnaSaldadaNoSuma) {
  // ZETA: an open invoice of 500; a paid one whose credit note of 120 came later (its balance less
  // the note is -120); one whose credit note covers its balance (0). It owes 500 - 120 = 380.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, "
                                  "Pagado, Total_NC, Saldo) VALUES "
                                  "(20, 4, '2026-12-01 00:00:00', 'FACTURA', 'A', 20, 5000000, 'ACTIVO', 'MN', 0, 0, 5000000), "
                                  "(21, 4, '2026-12-02 00:00:00', 'FACTURA', 'A', 21, 2000000, 'ACTIVO', 'MN', 2000000, 1200000, 0), "
                                  "(22, 4, '2026-12-03 00:00:00', 'FACTURA', 'A', 22, 3000000, 'ACTIVO', 'MN', 0, 3000000, 3000000)"));
  std::optional<Moneda> zeta;
  for (const SaldoCliente& s : SaldosDeClientes())
    if (s.idCliente == 4 && s.moneda == QStringLiteral("MN")) zeta = s.saldo;
  EXPECT_EQ(zeta, std::optional<Moneda>(Pesos("380")));
  // With the open invoice paid, the credit note owed back leaves nothing to collect.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Pagado = Total, Saldo = 0 WHERE Id = 20"));
  for (const SaldoCliente& s : SaldosDeClientes()) EXPECT_NE(s.idCliente, 4);
}

TEST_F(CuentasPorCobrarTest, EstadoDeCuentaListaTodoYSumaSoloLoActivoPorMoneda) {
  struct Caso { qint32 cliente; std::vector<qint64> ids; std::map<QString, std::array<const char*, 4>> totales; };
  const Caso casos[] = {
      {1, {1, 2, 3, 9}, {{"MN", {"1692.50", "200", "160", "1332.50"}}, {"USD", {"116", "16", "0", "100"}}}},
      // The cancelled invoice is listed but counts nowhere.
      {2, {4, 5}, {{"MN", {"580", "0", "0", "580"}}}},
      {4, {8}, {}},
      {99, {}, {}},
  };
  for (const auto& c : casos) {
    const auto docs = DocumentosDelCliente(c.cliente);
    std::vector<qint64> ids;
    for (const auto& d : docs) ids.push_back(d.id);
    EXPECT_EQ(ids, c.ids) << c.cliente;
    const auto totales = TotalesDeCuenta(c.cliente);
    ASSERT_EQ(totales.size(), c.totales.size()) << c.cliente;
    for (const auto& [moneda, t] : c.totales) {
      const auto& r = totales.at(moneda);
      EXPECT_EQ(r.total, Pesos(t[0])) << c.cliente;
      EXPECT_EQ(r.cobrado, Pesos(t[1])) << c.cliente;
      EXPECT_EQ(r.notasDeCredito, Pesos(t[2])) << c.cliente;
      EXPECT_EQ(r.porCobrar, Pesos(t[3])) << c.cliente;
      EXPECT_EQ(r.porCobrar, Sql(SqlPorCobrar(moneda, QStringLiteral("v.Id_Cliente = %1").arg(c.cliente)))) << c.cliente;
    }
  }
  const auto docs = DocumentosDelCliente(1);
  EXPECT_EQ(docs[0].PorCobrar(), Pesos("1000"));
  EXPECT_EQ(docs[3].moneda, QStringLiteral("MN"));  // stored without currency
  EXPECT_FALSE(DocumentosDelCliente(2)[1].Activo());

  // A stored balance above what the document can owe is left out.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Saldo = Total + 10000 WHERE Id = 3"));
  EXPECT_EQ(DocumentosDelCliente(1).size(), 3u);
}

TEST_F(CuentasPorCobrarTest, LoQueSeCobraEsLoActivoConSaldoNetoAunqueSuSaldoSeaImposible) {
  const std::pair<qint32, std::vector<qint64>> casos[] = {
      {1, {1, 2, 3, 9}},
      {2, {4}},   // the cancelled invoice owes nothing
      {4, {}},    // its balance is covered by the credit note
      {99, {}}};
  auto ids = [](qint32 cliente) {
    std::vector<qint64> r;
    for (const auto& d : DocumentosPorCobrar(cliente)) r.push_back(d.id);
    return r;
  };
  for (const auto& [cliente, esperados] : casos) EXPECT_EQ(ids(cliente), esperados) << cliente;
  // A stored balance above Total - Pagado + Total_NC is still owed: the statement leaves it out,
  // the collection summary does not.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Saldo = Total + 10000 WHERE Id = 3"));
  EXPECT_EQ(ids(1), (std::vector<qint64>{1, 2, 3, 9}));
  EXPECT_EQ(DocumentosDelCliente(1).size(), 3u);
}

TEST(TextoComprobante, SerieYFolioDeOchoCifras) {
  struct Caso { const char* comprobante; const char* serie; qint64 folio; bool blanco; const char* texto; };
  const Caso casos[] = {{"FACTURA", "A", 123, true, "FACTURA A 00000123"},
                        {"NOTA DE VENTA", "", 45, true, "NOTA DE VENTA 00000045"},
                        {"FACTURA", "A", 123, false, "FACTURA A00000123"},
                        {"NOTA DE VENTA", "", 45, false, "NOTA DE VENTA 00000045"}};
  for (const auto& c : casos)
    EXPECT_EQ(TextoComprobante(QString::fromLatin1(c.comprobante), QString::fromLatin1(c.serie), c.folio, c.blanco),
              QString::fromLatin1(c.texto));
}

} // namespace
