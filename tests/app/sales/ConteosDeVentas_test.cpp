// The lengths of three lists are kept by the database itself: the sales search's rows, the counter
// invoice's paid notes and the payment window's customers with a sale still owed. After every kind
// of write, from the program's connection or from another program's, each count is the number the
// rule gives (worked by hand for the fixture below) and the number of rows the list shows.
#include "../support/EntornoPrueba.h"

#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "sales/ConsultasVenta.h"
#include "sales/FacturaMostrador.h"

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
    if (c.otroPrograma) {
      SqlDirecto(ruta, QString::fromLatin1(c.sql));
    } else {
      Conexion con(*GestorBD);
      ASSERT_TRUE(GestorBD->EjecutarSQL(QString::fromLatin1(c.sql)));
    }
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

// A file whose counts' row is gone still counts each list right, by its rows.
TEST_F(ConteosDeVentas, WithoutTheCountsRowTheListsAreCounted) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM ConteosDeVentas"));
  EXPECT_EQ(Contados(), QStringLiteral("5|2|2"));
}

} // namespace
