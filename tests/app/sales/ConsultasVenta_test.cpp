// The sales search counts its rows with a simpler query than the one it lists: both must give the
// same number whatever the sales hold.
#include "../support/EntornoPrueba.h"

#include "bench/DatosDeEmisor.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/VersionDeBase.h"
#include "sales/ConsultasVenta.h"
#include "support/SentenciasSqlite.h"


namespace {

class ConsultasVentaTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  int FilasListadas(const Consulta& c) {
    Conexion con(*GestorBD);
    return GestorBD->RetornarDatos(c.sentencia, c.parametros).Filas();
  }
  QString ruta;
};

// Sale 5's customer was deleted: the list, a join with the customers, leaves it out, and so must
// the count. A cancelled sale, a dollar invoice and one whose stamping is pending are listed.
TEST_F(ConsultasVentaTest, LaBusquedaDeVentasCuentaLasFilasQueLista) {
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'UNO', 'XAXX010101000'), (2, 'C2', 'DOS', 'XEXX010101000');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (1, 1, '2026-11-05 10:00:00', 'FACTURA', 'A', 1, 1160000, 'ACTIVO', 'MN', 10000),
  (2, 2, '2026-11-06 10:00:00', 'FACTURA', 'A', 2, 1160000, 'CANCELADO', 'MN', 10000),
  (3, 2, '2026-11-07 10:00:00', 'FACTURA', 'A', 3, 1160000, 'ACTIVO', 'USD', 175000),
  (4, 1, '2026-11-08 10:00:00', 'NOTA DE VENTA', 'NV', 4, 522000, 'ACTIVO', 'MN', 10000),
  (5, 3, '2026-11-09 10:00:00', 'FACTURA', 'A', 5, 1160000, 'ACTIVO', 'MN', 10000);
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 4, 'A', 6, 'PREPARADO'),
  ('FACTURA', 4, 'A', 7, 'DESHECHO');
)"));
  const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
  EXPECT_FALSE(c.conteo.isEmpty());
  EXPECT_EQ(FilasListadas(c), 4);
  EXPECT_EQ(ContarFilas(c), 4);

  // No sales, or sales of no existing customer: nothing to list, nothing counted.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas WHERE Id_Cliente IN (1, 2)"));
  EXPECT_EQ(FilasListadas(c), 0);
  EXPECT_EQ(ContarFilas(c), 0);
}

// A query without a count of its own is counted over its rows; a filtered one too.
TEST_F(ConsultasVentaTest, SinConteoPropioSeCuentanSusFilas) {
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (1, 'C1', 'UNO'), (2, 'C2', 'DOS'), "
                                  "(3, 'C3', 'TRES')"));
  const Consulta todos(QStringLiteral("SELECT Id, Codigo, Cliente FROM Clientes WHERE Id > ? ORDER BY Id"), {qint64(1)});
  EXPECT_EQ(ContarFilas(todos), 2);
  EXPECT_EQ(ContarFilas(FiltrarConsulta(todos, 3, 2, QStringLiteral("tres"))), 1);
}

// Years of sales: the search's count is the one the database keeps, read by its key; the count
// by the rows, for a file without it, keeps the plan it has before any statistics (the narrowest
// index that holds the customer, walked once), after the ones the program gathers as its
// connection closes (sampled, they may rate a wider index of the sales as the smaller), and after
// the upgrade's own (which may prefer a search per customer).
TEST_F(ConsultasVentaTest, ElConteoDeLaBusquedaConservaSuPlanAntesYDespuesDeLasEstadisticas) {
  SqlDirecto(ruta, DatosDeEmisor::Sql(10000));
  const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
  const auto comprobar = [&](const char* cuando) {
    SCOPED_TRACE(cuando);
    // The kept count by its key; else the sales' narrowest index that holds the customer, walked
    // once, each customer found by Id.
    EXPECT_EQ(SentenciasSqlite::Plan(ruta, c.conteo).join(u'\n').toStdString(),
              "SCAN CONSTANT ROW\nSCALAR SUBQUERY 1\nSEARCH ConteosDeVentas USING INTEGER PRIMARY KEY (rowid=?)\n"
              "SCALAR SUBQUERY 2\nSCAN Ventas USING COVERING INDEX Ventas_Cliente\n"
              "SEARCH Clientes USING INTEGER PRIMARY KEY (rowid=?)");
  };
  comprobar("sin estadísticas");
  EXPECT_EQ(ContarFilas(c), 10000);
  EXPECT_NE(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'Ventas'")),
            QStringLiteral("0"));
  comprobar("con las estadísticas que reunió el programa al cerrar");
  EXPECT_EQ(ContarFilas(c), 10000);

  // The same file as the version before, upgraded by the program.
  SqlDirecto(ruta, QStringLiteral("DROP INDEX Ventas_SiguienteFolio; DROP INDEX Recibos_SiguienteFolio; DROP INDEX "
                                  "Notas_de_Creditos_SiguienteFolio; DROP INDEX IntentosDeTimbrado_SiguienteFolio; "
                                  "DELETE FROM sqlite_stat1; PRAGMA user_version = 19;"));
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  comprobar("con las estadísticas de la actualización");
  EXPECT_EQ(ContarFilas(c), 10000);
}

} // namespace
