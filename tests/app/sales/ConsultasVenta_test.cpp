// The sales search counts its rows with a simpler query than the one it lists: both must give the
// same number whatever the sales hold.
#include "../support/EntornoPrueba.h"

#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "sales/ConsultasVenta.h"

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

} // namespace
