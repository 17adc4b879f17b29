// The lengths of three lists are kept by the database itself: the sales search's rows, the counter
// invoice's paid notes and the payment window's customers with a sale still owed. After every kind
// of write, from the program's connection or from another program's, each count is the number the
// rule gives (worked by hand for the fixture below) and the number of rows the list shows.
#include "../support/EntornoPrueba.h"
#include "../support/EscrituraDeOtroPrograma.h"

#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "sales/ConsultasVenta.h"
#include "sales/FacturaMostrador.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// Amounts in ten-thousandths. Customers 1..4; sale 6 is of customer 9, who does not exist, and sale
// 7 of none. Sale 4's balance is taken whole by an active credit note. Sales with a customer: 1..5;
// paid notes: 2 and 3 (a cancelled note is listed too); customers owed: 1 and 3.
const char* kFixture = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'UNO', 'AAA010101AAA'), (2, 'C2', 'DOS', 'BBB010101BBB'),
  (3, 'C3', 'TRES', 'CCC010101CCC'), (4, 'C4', 'CUATRO', 'DDD010101DDD');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Saldo, Status, UUID) VALUES
  (1, 1, '2026-01-01 10:00:00', 'FACTURA', 'A', 1, 1000000, 1000000, 'ACTIVO', 'u1'),
  (2, 1, '2026-01-02 10:00:00', 'NOTA DE VENTA', 'N', 2, 100000, 0, 'ACTIVO', NULL),
  (3, 2, '2026-01-03 10:00:00', 'NOTA DE VENTA', 'N', 3, 100000, 0, 'CANCELADO', NULL),
  (4, 2, '2026-01-04 10:00:00', 'FACTURA', 'A', 4, 500000, 500000, 'ACTIVO', 'u4'),
  (5, 3, '2026-01-05 10:00:00', 'NOTA DE VENTA', 'N', 5, 300000, 300000, 'ACTIVO', 'u5'),
  (6, 9, '2026-01-06 10:00:00', 'NOTA DE VENTA', 'N', 6, 100000, 0, 'ACTIVO', NULL),
  (7, NULL, '2026-01-07 10:00:00', 'FACTURA', 'A', 7, 100000, 100000, 'ACTIVO', 'u7');
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (1, 4, 500000, 'ACTIVO');
)";

class ConteosDeVentas : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromLatin1(kFixture));
  }
  static int Filas(const Consulta& c) {
    Conexion con(*GestorBD);
    return GestorBD->RetornarDatos(c.sentencia, c.parametros).Filas();
  }
  static int Uno(const QString& sql) {
    Conexion con(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(sql);
    return r.Filas() > 0 ? static_cast<int>(r.Campo(0, 0).Entero()) : -1;
  }
  // The three counts as the windows read them: sales, paid notes, customers owed.
  static QString Contados() {
    FacturaMostrador::ListaDeNotas notas;
    return QStringLiteral("%1|%2|%3")
        .arg(ContarFilas(ConsultasVenta::BusquedaDeVentas(2)))
        .arg(notas.Contar())
        .arg(ContarFilas(ConsultasRecibo::BusquedaDeClientes()));
  }
  // The same, from the rows of the lists themselves (the paid notes by the list's condition).
  static QString Listados() {
    return QStringLiteral("%1|%2|%3")
        .arg(Filas(ConsultasVenta::BusquedaDeVentas(2)))
        .arg(Uno(QStringLiteral("SELECT count(*) FROM Ventas INNER JOIN Clientes ON Clientes.Id = Ventas.Id_Cliente "
                                "WHERE Ventas.Comprobante = 'NOTA DE VENTA' AND Ventas.Saldo = 0")))
        .arg(Filas(ConsultasRecibo::BusquedaDeClientes()));
  }
  QString ruta;
};

TEST_F(ConteosDeVentas, EachWriteLeavesTheCountsOfTheLists) {
  ASSERT_EQ(Listados(), QStringLiteral("5|2|2"));
  EXPECT_EQ(Contados(), QStringLiteral("5|2|2"));
  struct Caso {
    bool otroPrograma;  // written by another connection to the file, not the program's
    const char* sql;
    const char* cuentas;  // sales, paid notes, customers owed: worked by hand
  };
  const Caso casos[] = {
      // Sales entered: an invoice owed by customer 4, a paid note whose balance comes as text.
      {false, "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES (8, 4, 'FACTURA', 200000, "
              "'ACTIVO', 'u8')", "6|2|3"},
      {true, "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status) VALUES (9, 4, 'NOTA DE VENTA', '0', "
             "'ACTIVO')", "7|3|3"},
      // Each column the conditions read: the balance paid and owed again, the stamp, the state, the kind.
      {false, "UPDATE Ventas SET Saldo = 0 WHERE Id = 1", "7|3|2"},
      {true, "UPDATE Ventas SET Saldo = 100000 WHERE Id = 2", "7|2|2"},
      {false, "UPDATE Ventas SET UUID = 'u2' WHERE Id = 2", "7|2|3"},
      {true, "UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 8", "7|2|2"},
      {false, "UPDATE Ventas SET Comprobante = 'FACTURA' WHERE Id = 9", "7|1|2"},
      // Credit notes: cancelled, entered for the whole balance, changed, moved to another sale, deleted.
      {true, "UPDATE Notas_de_Creditos SET Status = 'CANCELADO' WHERE Id = 1", "7|1|3"},
      {false, "INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (2, 5, 300000, 'ACTIVO')", "7|1|2"},
      {true, "UPDATE Notas_de_Creditos SET Total = 100000 WHERE Id = 2", "7|1|3"},
      {false, "UPDATE Notas_de_Creditos SET Id_Venta = 2 WHERE Id = 2", "7|1|2"},
      {true, "DELETE FROM Notas_de_Creditos WHERE Id = 2", "7|1|3"},
      // A sale moved to a customer who does not exist; that customer entered; another deleted; a
      // customer's Id changed to the deleted one's.
      {false, "UPDATE Ventas SET Id_Cliente = 9 WHERE Id = 5", "6|1|2"},
      {true, "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (9, 'C9', 'NUEVE')", "8|2|3"},
      {false, "DELETE FROM Clientes WHERE Id = 2", "6|1|2"},
      {true, "UPDATE Clientes SET Id = 2 WHERE Id = 1", "6|2|2"},
      // Sales deleted; a customer put in place of himself; every balance paid at once.
      {false, "DELETE FROM Ventas WHERE Id = 3", "5|1|2"},
      {true, "DELETE FROM Ventas WHERE Id = 7", "5|1|2"},
      {false, "INSERT OR REPLACE INTO Clientes (Id, Codigo, Cliente) VALUES (9, 'C9', 'NUEVE SA')", "5|1|2"},
      {true, "UPDATE Ventas SET Saldo = 0", "5|2|0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    ASSERT_EQ(EscribirDesde(c.otroPrograma, ruta, c.sql), QString());
    ASSERT_EQ(Listados(), QString::fromLatin1(c.cuentas));
    EXPECT_EQ(Contados(), QString::fromLatin1(c.cuentas));
  }
}

// Many rows in one statement, each moving what the one before left: every count stays the lists'.
TEST_F(ConteosDeVentas, StatementsOverManyRowsKeepTheCounts) {
  SqlDirecto(ruta, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                       "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) SELECT i, 1 + i % 5, "
                       "CASE WHEN i % 3 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, CASE WHEN i % 4 = 0 THEN 0 ELSE "
                       "i * 100 END, CASE WHEN i % 7 = 0 THEN 'CANCELADO' ELSE 'ACTIVO' END, CASE WHEN i % 2 = 0 THEN "
                       "'u' || i END FROM n;"
                       "INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) SELECT Id, Saldo / 2, 'ACTIVO' FROM "
                       "Ventas WHERE Id >= 100 AND Id % 6 = 2;"
                       "INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) SELECT Id, Saldo - Saldo / 2, 'ACTIVO' "
                       "FROM Ventas WHERE Id >= 100 AND Id % 12 = 2;"));
  const char* sentencias[] = {
      "UPDATE Notas_de_Creditos SET Status = 'CANCELADO' WHERE Id % 3 = 0",
      "UPDATE Notas_de_Creditos SET Id_Venta = Id_Venta + 2 WHERE Id % 4 = 1",
      "UPDATE Ventas SET Saldo = Saldo / 2 WHERE Id % 5 = 1",
      "UPDATE Ventas SET Id_Cliente = 1 + Id % 3 WHERE Id % 11 = 0",
      "DELETE FROM Notas_de_Creditos WHERE Id % 5 = 0",
      "DELETE FROM Clientes WHERE Id IN (2, 3)",
      "PRAGMA foreign_keys = OFF; DELETE FROM Ventas WHERE Id % 13 = 0",
  };
  ASSERT_EQ(Contados(), Listados());
  for (const char* sql : sentencias) {
    SCOPED_TRACE(sql);
    SqlDirecto(ruta, QString::fromLatin1(sql));
    EXPECT_EQ(Contados(), Listados());
  }
}

// Every table the database keeps from the sales, customers, lines and credit notes, beside the same
// rows worked out from them (rows of nothing left aside: a group may stay at zero).
struct Guardada {
  const char* nombre;
  const char* guardada;
  const char* calculada;
};
const Guardada kGuardadas[] = {
    {"VentasPorCliente",
     "SELECT Id_Cliente, Ventas, NotasPagadas, PorCobrar FROM VentasPorCliente WHERE Ventas <> 0 OR NotasPagadas <> 0 OR "
     "PorCobrar <> 0 ORDER BY 1",
     "SELECT Id_Cliente, count(*), sum(CASE WHEN Comprobante = 'NOTA DE VENTA' AND Saldo = 0 THEN 1 ELSE 0 END), "
     "sum(CASE WHEN Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Saldo > 0 AND Saldo - COALESCE((SELECT SUM(n.Total) "
     "FROM Notas_de_Creditos n WHERE n.Id_Venta = Ventas.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END) FROM Ventas "
     "WHERE typeof(Id_Cliente) = 'integer' GROUP BY 1 ORDER BY 1"},
    {"VentasPorMes",
     "SELECT Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, "
     "IVA_Retenido, ConSubTotal1, ConDescuento, ConSubTotalFinal, ConIva, ConTotal, ConIVA_Retenido FROM VentasPorMes "
     "ORDER BY 1, 2, 3, 4, 5",
     "SELECT CAST(strftime('%Y', Fecha) AS INTEGER), CAST(strftime('%m', Fecha) AS INTEGER), Comprobante, Status, "
     "ifnull(nullif(trim(Moneda), ''), 'MN'), count(*), ifnull(sum(SubTotal1), 0), ifnull(sum(Descuento), 0), "
     "ifnull(sum(SubTotalFinal), 0), ifnull(sum(Iva), 0), ifnull(sum(Total), 0), ifnull(sum(IVA_Retenido), 0), "
     "count(SubTotal1), count(Descuento), count(SubTotalFinal), count(Iva), count(Total), count(IVA_Retenido) FROM Ventas "
     "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4, 5"},
    {"VentasPorDia", "SELECT Dia, Comprobante, Ventas FROM VentasPorDia WHERE Ventas <> 0 ORDER BY 1, 2",
     "SELECT strftime('%d/%m/%Y', v.Fecha), ifnull(v.Comprobante, ''), count(*) FROM Ventas v JOIN Clientes c ON "
     "c.Id = v.Id_Cliente WHERE strftime('%d/%m/%Y', v.Fecha) IS NOT NULL GROUP BY 1, 2 ORDER BY 1, 2"},
    {"ConteosDelCliente",
     "SELECT Id_Cliente, Comprobantes, Conceptos FROM ConteosDelCliente WHERE Comprobantes <> 0 OR Conceptos <> 0 ORDER BY 1",
     "SELECT * FROM (SELECT v.Id_Cliente AS c, sum(v.Status IS 'ACTIVO') AS e, sum((SELECT count(*) FROM Ventas_Detalles d "
     "WHERE d.Id_Venta = v.Id)) AS l FROM Ventas v WHERE typeof(v.Id_Cliente) = 'integer' GROUP BY 1) WHERE e <> 0 OR "
     "l <> 0 ORDER BY 1"},
    {"SaldosPorCobrar", "SELECT Id_Cliente, Moneda, PorCobrar FROM SaldosPorCobrar WHERE PorCobrar <> 0 ORDER BY 1, 2",
     "SELECT * FROM (SELECT Id_Cliente, ifnull(nullif(trim(Moneda), ''), 'MN'), sum(ifnull(Saldo, 0) - ifnull(Total_NC, 0)) "
     "AS s FROM Ventas WHERE Status = 'ACTIVO' AND typeof(Id_Cliente) = 'integer' GROUP BY 1, 2) WHERE s <> 0 ORDER BY 1, 2"},
    {"TotalesPorCobrar", "SELECT Moneda, Total, Filas FROM TotalesPorCobrar WHERE Filas <> 0 ORDER BY 1",
     "SELECT m, sum(s), count(*) FROM (SELECT Id_Cliente AS c, ifnull(nullif(trim(Moneda), ''), 'MN') AS m, "
     "sum(ifnull(Saldo, 0) - ifnull(Total_NC, 0)) AS s FROM Ventas WHERE Status = 'ACTIVO' GROUP BY 1, 2) JOIN Clientes "
     "ON Clientes.Id = c WHERE s > 0 GROUP BY 1 ORDER BY 1"},
};

// The rows of a statement, one line each, from a plain connection.
QString FilasDirectas(const QString& ruta, const char* sql) {
  QString todo;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return QStringLiteral("<no abre>");
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    todo = QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(db));
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        todo += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + u'|';
      todo += u'\n';
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return todo;
}

// A row written in place of another (REPLACE) by another program: a customer put in place of
// himself is taken in with every kept sum as it was; a sale, a line or a credit note written over
// another, or any of them given another's Id, is refused with a message and changes nothing; a
// REPLACE of a new Id is an insert. After each, every kept table is what its rows give.
TEST_F(ConteosDeVentas, AWriteThatReplacesARowLeavesEveryKeptTableAsItsRowsGiveIt) {
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id, Id_Venta, Codigo) VALUES (1, 1, 'A'), (2, 1, 'B'), "
                                  "(3, 4, 'C'), (4, 5, 'D');"
                                  "UPDATE Ventas SET Moneda = 'MN', Total_NC = 0 WHERE Id <= 5;"));
  const auto comprobar = [&] {
    for (const Guardada& g : kGuardadas) {
      SCOPED_TRACE(g.nombre);
      const QString guardada = FilasDirectas(ruta, g.guardada);
      EXPECT_FALSE(guardada.startsWith(u'<'));
      EXPECT_EQ(guardada, FilasDirectas(ruta, g.calculada));
    }
    EXPECT_EQ(Contados(), Listados());
  };
  comprobar();
  const QString ventas = QStringLiteral("SELECT * FROM Ventas ORDER BY Id");
  struct Caso {
    const char* sql;
    const char* rechazo;  // the start of the message it is refused with, or null
  };
  const Caso casos[] = {
      {"INSERT OR REPLACE INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Folio, Total, Saldo, Status, UUID, Moneda) "
       "VALUES (1, 3, '2026-02-01 10:00:00', 'NOTA DE VENTA', 11, 700000, 0, 'ACTIVO', NULL, 'USD')",
       "Ya hay una venta con ese Id"},
      {"REPLACE INTO Ventas (Id, Id_Cliente, Status) VALUES (4, 1, 'CANCELADO')", "Ya hay una venta con ese Id"},
      {"UPDATE OR REPLACE Ventas SET Id = 1 WHERE Id = 2", "Ya hay una venta con ese Id"},
      {"REPLACE INTO Ventas_Detalles (Id, Id_Venta, Codigo) VALUES (1, 4, 'A')", "Ya hay un concepto de venta con ese Id"},
      {"UPDATE OR REPLACE Ventas_Detalles SET Id = 1 WHERE Id = 4", "Ya hay un concepto de venta con ese Id"},
      {"REPLACE INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (1, 5, 300000, 'ACTIVO')",
       "Ya hay una nota de crédito con ese Id"},
      {"UPDATE OR REPLACE Clientes SET Id = 1 WHERE Id = 2", "Ya hay un cliente con ese Id"},
      {"INSERT OR REPLACE INTO Clientes (Id, Codigo, Cliente) VALUES (1, 'C1', 'UNO SA')", nullptr},
      {"PRAGMA recursive_triggers = ON; REPLACE INTO Clientes (Id, Codigo, Cliente) VALUES (2, 'C2', 'DOS SA')", nullptr},
      {"INSERT OR IGNORE INTO Clientes (Id, Codigo) VALUES (3, 'C3')", nullptr},
      {"INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (9, 'C9', 'NUEVE')", nullptr},
      {"REPLACE INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Total, Saldo, Status, UUID) VALUES (20, 3, "
       "'2026-02-01 10:00:00', 'FACTURA', 400000, 400000, 'ACTIVO', 'u20')", nullptr},
      {"INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (20, 'E')", nullptr},
      {"REPLACE INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (5, 20, 100000, 'ACTIVO')", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    const QString antes = FilasDirectas(ruta, qPrintable(ventas));
    const QString error = Escribir(ruta, c.sql);
    if (c.rechazo) {
      EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.rechazo))) << error.toStdString();
      EXPECT_EQ(FilasDirectas(ruta, qPrintable(ventas)), antes);
    } else {
      EXPECT_EQ(error, QString());
    }
    comprobar();
  }
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Cliente FROM Clientes WHERE Id = 2")), QStringLiteral("DOS SA"));
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = 20")),
            QStringLiteral("1"));
}

// A file whose counts' row is gone still counts each list right, by its rows.
TEST_F(ConteosDeVentas, WithoutTheCountsRowTheListsAreCounted) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM ConteosDeVentas"));
  EXPECT_EQ(Contados(), QStringLiteral("5|2|2"));
}

} // namespace
