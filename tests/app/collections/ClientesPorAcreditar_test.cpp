// The credit-note window's customers (a stamped, active invoice whose stored balance is above zero
// and above what its active and pending credit notes take) are kept by the database itself. After
// every kind of write, from the program's connection or from another program's, the list is the
// one the rule gives (worked by hand below), row for row as the rule's own statement reads it, and
// its count says as many.
#include "../support/EntornoPrueba.h"
#include "../support/EscrituraDeOtroPrograma.h"

#include "collections/ConsultasNotaDeCredito.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"

namespace {

// The rule as a statement over the sales and their notes, in the list's order.
const char* kRegla =
    "SELECT Id, Cliente, RFC FROM Clientes WHERE EXISTS (SELECT 1 FROM Ventas WHERE Ventas.Id_Cliente = Clientes.Id "
    "AND Saldo > 0 AND COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA' AND TRIM(COALESCE(UUID, '')) <> '' AND "
    "Status = 'ACTIVO' AND COALESCE(Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE "
    "n.Id_Venta = Ventas.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0) ORDER BY Cliente, Id";

// Customers 1 and 3 share a name. Sale 1 (customer 1) and sale 5 (customer 5) are to credit; sale
// 2's balance is taken whole by a pending note; sale 3's UUID is blank once trimmed; sale 4 is a
// sales note; sale 6 is of customer 9, who does not exist; sale 7 is paid.
const char* kFixture = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'BETA', 'BBB010101BB1'), (2, 'C2', 'ALFA', 'AAA010101AAA'),
  (3, 'C3', 'BETA', 'BBB010101BB3'), (4, 'C4', 'DELTA', 'DDD010101DDD'), (5, 'C5', 'ZETA', 'ZZZ010101ZZZ');
INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES
  (1, 1, 'FACTURA', 1000000, 'ACTIVO', 'u1'), (2, 2, 'FACTURA', 500000, 'ACTIVO', 'u2'),
  (3, 3, 'FACTURA', 300000, 'ACTIVO', '  '), (4, 4, 'NOTA DE VENTA', 300000, 'ACTIVO', 'u4'),
  (5, 5, 'FACTURA', 200000, 'ACTIVO', 'u5'), (6, 9, 'FACTURA', 100000, 'ACTIVO', 'u6'),
  (7, 3, 'FACTURA', 0, 'ACTIVO', 'u7');
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (1, 2, 500000, 'PENDIENTE');
)";

class ClientesPorAcreditar : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromLatin1(kFixture));
  }
  static QStringList Filas(const QString& sql) {
    Recordset r;
    {
      Conexion con(*GestorBD);
      r = GestorBD->RetornarDatos(sql);
    }
    QStringList filas;
    for (int i = 0; i < r.Filas(); ++i)
      filas << r.Campo(i, 0).Texto() + u'|' + r.Campo(i, 1).Texto() + u'|' + r.Campo(i, 2).Texto();
    return filas;
  }
  static QString Ids(const QStringList& filas) {
    QStringList ids;
    for (const QString& f : filas) ids << f.section(u'|', 0, 0);
    return ids.join(u',');
  }
  // The list as the window reads it: its count, and its rows in pages of two, from the start and
  // (for the rows nearer the end) from the end.
  static QStringList Lista(int* contados) {
    const Consulta c = ConsultasNotaDeCredito::Clientes();
    *contados = ContarFilas(c);
    QStringList filas;
    for (int desde = 0; desde < *contados; desde += 2) {
      const Recordset r = TramoDeConsulta(c, desde, 2, *contados);
      for (int i = 0; i < r.Filas(); ++i)
        filas << r.Campo(i, 0).Texto() + u'|' + r.Campo(i, 1).Texto() + u'|' + r.Campo(i, 2).Texto();
    }
    return filas;
  }
  void Comprobar(const char* ids) {
    const QStringList regla = Filas(QString::fromLatin1(kRegla));
    ASSERT_EQ(Ids(regla), QString::fromLatin1(ids));
    int contados = -1;
    EXPECT_EQ(Lista(&contados), regla);
    EXPECT_EQ(contados, regla.size());
    EXPECT_EQ(Filas(ConsultasNotaDeCredito::Clientes().sentencia), regla);
    // Each customer's invoices to credit: the kept count is the list's length.
    for (qint32 id : {1, 2, 3, 4, 5, 9, 10}) {
      const Consulta f = ConsultasNotaDeCredito::Facturas(id);
      Recordset r;
      {
        Conexion con(*GestorBD);
        r = GestorBD->RetornarDatos(f.sentencia, f.parametros);
      }
      EXPECT_EQ(ContarFilas(f), r.Filas()) << id;
    }
  }
  QString ruta;
};

TEST_F(ClientesPorAcreditar, EachWriteLeavesTheListOfTheRule) {
  Comprobar("1,5");
  struct Caso {
    bool otroPrograma;  // written by another connection to the file, not the program's
    const char* sql;
    const char* ids;  // the customers listed, by name and then Id: worked by hand
  };
  const Caso casos[] = {
      // An invoice stamped for customer 3; a pending note cancelled; a note issued for a whole
      // balance, then lowered.
      {false, "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES (8, 3, 'FACTURA', 400000, "
              "'ACTIVO', 'u8')", "1,3,5"},
      {true, "UPDATE Notas_de_Creditos SET Status = 'CANCELADO' WHERE Id = 1", "2,1,3,5"},
      {false, "INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (2, 1, 1000000, 'ACTIVO')", "2,3,5"},
      {true, "UPDATE Notas_de_Creditos SET Total = 400000 WHERE Id = 2", "2,1,3,5"},
      // An invoice paid, another cancelled, a blank stamp filled.
      {false, "UPDATE Ventas SET Saldo = 0 WHERE Id = 5", "2,1,3"},
      {true, "UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 8", "2,1"},
      {false, "UPDATE Ventas SET UUID = 'u3' WHERE Id = 3", "2,1,3"},
      // A customer renamed (now first), another deleted, a missing one entered.
      {true, "UPDATE Clientes SET Cliente = 'AAA' WHERE Id = 3", "3,2,1"},
      {false, "DELETE FROM Clientes WHERE Id = 2", "3,1"},
      {true, "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (9, 'C9', 'OMEGA', 'OOO010101OOO')", "3,1,9"},
      // A note moved to another invoice with another total (its old invoice whole again); deleted.
      {false, "UPDATE Notas_de_Creditos SET Id_Venta = 6, Total = 100000, Status = 'PENDIENTE' WHERE Id = 2", "3,1"},
      {true, "DELETE FROM Notas_de_Creditos WHERE Id = 2", "3,1,9"},
      // An invoice moved to another customer, one deleted, one turned into a sales note.
      {false, "UPDATE Ventas SET Id_Cliente = 4 WHERE Id = 1", "3,4,9"},
      {true, "DELETE FROM Ventas WHERE Id = 3", "4,9"},
      {false, "UPDATE Ventas SET Comprobante = 'NOTA DE VENTA' WHERE Id = 6", "4"},
      // A customer put in place of himself under another name; his Id changed away from his sales.
      {true, "INSERT OR REPLACE INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (4, 'C4', 'ZULU', 'DDD010101DDD')", "4"},
      {false, "UPDATE Clientes SET Id = 10 WHERE Id = 4", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    ASSERT_EQ(EscribirDesde(c.otroPrograma, ruta, c.sql), QString());
    Comprobar(c.ids);
  }
}

// Statements over many rows, each moving what the one before left: the list stays the rule's.
TEST_F(ClientesPorAcreditar, StatementsOverManyRowsKeepTheList) {
  SqlDirecto(ruta, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                       "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) SELECT i, 1 + i % 5, "
                       "CASE WHEN i % 3 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, CASE WHEN i % 4 = 0 THEN 0 ELSE "
                       "i * 100 END, CASE WHEN i % 7 = 0 THEN 'CANCELADO' ELSE 'ACTIVO' END, CASE WHEN i % 2 = 0 THEN "
                       "'u' || i END FROM n;"
                       "INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) SELECT Id, Saldo / 2, 'PENDIENTE' FROM "
                       "Ventas WHERE Id >= 100 AND Id % 6 = 2;"
                       "INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) SELECT Id, Saldo - Saldo / 2, 'ACTIVO' "
                       "FROM Ventas WHERE Id >= 100 AND Id % 12 = 2;"));
  const char* sentencias[] = {
      "UPDATE Ventas SET Saldo = 0 WHERE Id_Cliente IN (1, 2, 3, 9)",
      "UPDATE Ventas SET Saldo = Id * 50 WHERE Id % 3 = 1",
      "UPDATE Notas_de_Creditos SET Status = 'CANCELADO' WHERE Id % 3 = 0",
      "UPDATE Notas_de_Creditos SET Id_Venta = Id_Venta + 2 WHERE Id % 4 = 1",
      "UPDATE Ventas SET Id_Cliente = 1 + Id % 3 WHERE Id % 11 = 0",
      "UPDATE Clientes SET Cliente = 'BETA' WHERE Id IN (2, 4)",
      "DELETE FROM Notas_de_Creditos WHERE Id % 5 = 0",
      "DELETE FROM Clientes WHERE Id IN (2, 3)",
      "PRAGMA foreign_keys = OFF; DELETE FROM Ventas WHERE Id % 13 = 0",
  };
  for (const char* sql : sentencias) {
    SCOPED_TRACE(sql);
    SqlDirecto(ruta, QString::fromLatin1(sql));
    const QStringList regla = Filas(QString::fromLatin1(kRegla));
    int contados = -1;
    EXPECT_EQ(Lista(&contados), regla);
    EXPECT_EQ(contados, regla.size());
  }
}

} // namespace
