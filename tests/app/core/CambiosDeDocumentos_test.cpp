// The notice that a stored document changed: sent for committed writes of document rows only,
// once per row, after the transaction ends, and for the whole table when an import writes many.
#include "../support/EntornoPrueba.h"

#include "core/CambiosDeDocumentos.h"
#include "core/ManejadorBD.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>

namespace {

class CambiosDeDocumentosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Comprobante, Folio, Status) VALUES (7, 'FACTURA', 1, 'ACTIVO'), "
                                    "(8, 'FACTURA', 2, 'ACTIVO');"
                                    "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (3, 'C3', 'TRES')"));
    QApplication::processEvents();
    conexion = QObject::connect(&CambiosDeDocumentos::Instancia(), &CambiosDeDocumentos::Cambio,
                                [this](const QString& tabla, qint64 id) { oidos << tabla + u':' + QString::number(id); });
  }
  void TearDown() override {
    QObject::disconnect(conexion);
    EntornoPrueba::TearDown();
  }
  // What was heard by the next turn of the event loop, in order of arrival.
  QStringList Oidos() {
    QApplication::processEvents();
    QStringList r = oidos;
    oidos.clear();
    return r;
  }

  QString ruta;
  QStringList oidos;
  QMetaObject::Connection conexion;
};

TEST_F(CambiosDeDocumentosTest, CommittedDocumentRowsAreToldOnceAfterTheTransaction) {
  // A statement on its own commits at once.
  {
    Conexion c(*GestorBD);
    ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Pagado = 10 WHERE Id = 7")));
  }
  EXPECT_EQ(Oidos(), QStringList({"Ventas:7"}));
  // Other tables are no documents.
  {
    Conexion c(*GestorBD);
    ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("UPDATE Clientes SET Cliente = 'OTRO' WHERE Id = 3")));
  }
  EXPECT_EQ(Oidos(), QStringList());
  // A transaction: nothing while it runs, each row once when it commits.
  {
    Transaccion t(*GestorBD);
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("UPDATE Ventas SET Pagado = 20 WHERE Id = 8")));
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("UPDATE Ventas SET Saldo = 5 WHERE Id = 8")));
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("UPDATE Ventas SET Saldo = 5 WHERE Id = 7")));
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("UPDATE Clientes SET Cliente = 'TRES' WHERE Id = 3")));
    EXPECT_EQ(Oidos(), QStringList()) << "not before the commit";
    ASSERT_TRUE(t.Confirmar());
  }
  QStringList oidas = Oidos();
  std::sort(oidas.begin(), oidas.end());
  EXPECT_EQ(oidas, QStringList({"Ventas:7", "Ventas:8"}));
  // Rolled back: nothing happened, nothing is told.
  {
    Transaccion t(*GestorBD);
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("DELETE FROM Ventas WHERE Id = 8")));
  }
  EXPECT_EQ(Oidos(), QStringList());
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Ventas WHERE Id = 8")), QStringLiteral("1"));
}

TEST_F(CambiosDeDocumentosTest, AnImportOfManyRowsIsToldAsTheWholeTable) {
  {
    Transaccion t(*GestorBD);
    ASSERT_TRUE(t.Ejecutar(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) "
                                          "INSERT INTO Ventas (Id, Comprobante, Folio, Status) "
                                          "SELECT i, 'FACTURA', i, 'ACTIVO' FROM n")));
    ASSERT_TRUE(t.Confirmar());
  }
  QStringList oidas = Oidos();
  EXPECT_TRUE(oidas.contains(QStringLiteral("Ventas:0"))) << "the whole table";
  EXPECT_LE(oidas.size(), 300) << "a thousand rows are not told one by one";
  EXPECT_EQ(oidas.removeDuplicates(), 0);
}

// Another program writing the file (its own connection, as a colleague's program on a shared
// folder) is told as every document table changed; this program's own writes are not told twice.
TEST_F(CambiosDeDocumentosTest, AnotherProgramsWriteIsToldAsEveryDocumentTable) {
  auto& cambios = CambiosDeDocumentos::Instancia();
  cambios.VigilarArchivo(ruta);
  cambios.RevisarArchivo();
  EXPECT_EQ(Oidos(), QStringList());
  {
    Conexion c(*GestorBD);
    ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Pagado = 30 WHERE Id = 7")));
    ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("UPDATE Clientes SET Cliente = 'OTRO' WHERE Id = 3")));
  }
  cambios.RevisarArchivo();
  EXPECT_EQ(Oidos(), QStringList({"Ventas:7"}));
  // Reading changes nothing.
  {
    Conexion c(*GestorBD);
    EXPECT_EQ(GestorBD->RetornarDatos(QStringLiteral("SELECT Pagado FROM Ventas WHERE Id = 7")).Filas(), 1);
  }
  cambios.RevisarArchivo();
  EXPECT_EQ(Oidos(), QStringList());

  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Pagado = 40 WHERE Id = 8"));
  cambios.RevisarArchivo();
  EXPECT_EQ(Oidos(), QStringList({"Ventas:0", "Recibos:0", "Notas_de_Creditos:0"}));
  cambios.RevisarArchivo();
  EXPECT_EQ(Oidos(), QStringList()) << "told once";

  // While this program holds a transaction the other's write waits to be told until it ends.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Pagado = 50 WHERE Id = 8"));
  {
    Transaccion t(*GestorBD);
    cambios.RevisarArchivo();
    EXPECT_EQ(Oidos(), QStringList());
  }
  cambios.RevisarArchivo();
  EXPECT_EQ(Oidos(), QStringList({"Ventas:0", "Recibos:0", "Notas_de_Creditos:0"}));
  cambios.VigilarArchivo({});
}

} // namespace
