// Every start looks for the receipts whose stamping has not finished: a handful among years of
// stamped receipts, found from their own index, on a new database and on an upgraded one.
#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "core/VersionDeBase.h"
#include "support/BaseVersion1.h"
#include "support/EntornoPrueba.h"

namespace {

// The start's look, as the settlement writes it.
const QString kSinTimbre =
    QStringLiteral("SELECT Id FROM Recibos WHERE status = 'ACTIVO' AND COALESCE(UUID, '') = '' ORDER BY Id");

class ReciboSinTimbre : public EntornoPrueba {};

TEST_F(ReciboSinTimbre, SeEncuentranPorSuIndiceSinLeerCadaRecibo) {
  const QString nueva = AbrirBaseDePrueba();
  const QString actualizada = Datos() + QStringLiteral("/v1.db");
  ASSERT_EQ(CrearBaseVersion1(actualizada), QString());
  ASSERT_EQ(ActualizarBase(actualizada), ResultadoActualizacion::Actualizada);
  for (const QString& ruta : {nueva, actualizada}) {
    SCOPED_TRACE(ruta.toStdString());
    // Stamped, cancelled, and three still without a stamp (NULL, '', one cancelled).
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Ventas (Id, Comprobante, Status, Total) VALUES (900, 'FACTURA', 'ACTIVO', 100);"
                         "INSERT INTO Recibos (Id, Id_Factura, status, UUID) VALUES (901, 900, 'ACTIVO', 'uuid-1'), "
                         "(902, 900, 'ACTIVO', NULL), (903, 900, 'CANCELADO', NULL), (904, 900, 'ACTIVO', ''), "
                         "(905, 900, 'CANCELADO', 'uuid-2');"));
    Recordset filas, plan;
    {
      ManejadorBD bd(ruta);
      Conexion c(bd);
      filas = bd.RetornarDatos(kSinTimbre);
      plan = bd.RetornarDatos(QStringLiteral("EXPLAIN QUERY PLAN ") + kSinTimbre);
    }
    ASSERT_EQ(filas.Filas(), 2);
    EXPECT_EQ(filas.Campo(0, 0).Entero(), 902);
    EXPECT_EQ(filas.Campo(1, 0).Entero(), 904);
    ASSERT_EQ(plan.Filas(), 1);
    // Only the index's entries are walked (the few rows they name are read): never every receipt.
    const QString paso = plan.Campo(0, QStringLiteral("detail")).Texto();
    EXPECT_TRUE(paso == QStringLiteral("SCAN Recibos USING INDEX Recibos_SinTimbre") ||
                paso == QStringLiteral("SCAN Recibos USING COVERING INDEX Recibos_SinTimbre"))
        << paso.toStdString();
  }
}

}  // namespace
