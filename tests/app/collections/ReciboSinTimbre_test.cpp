// Every start looks for the receipts whose stamping has not finished: a handful among years of
// stamped receipts, found from their own index, on a new database and on an upgraded one. What is
// judged is the statement the start's settlement runs.
#include "collections/EmisionDeRecibo.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/VersionDeBase.h"
#include "support/BaseVersion1.h"
#include "support/EntornoPrueba.h"
#include "support/SentenciasSqlite.h"

#include <QRegularExpression>

namespace {

class ReciboSinTimbre : public EntornoPrueba {};

TEST_F(ReciboSinTimbre, SeEncuentranPorSuIndiceSinLeerCadaRecibo) {
  const QString nueva = AbrirBaseDePrueba();
  const QString actualizada = Datos() + QStringLiteral("/v1.db");
  ASSERT_EQ(CrearBaseVersion1(actualizada), QString());
  ASSERT_EQ(ActualizarBase(actualizada), ResultadoActualizacion::Actualizada);
  for (const QString& ruta : {nueva, actualizada}) {
    SCOPED_TRACE(ruta.toStdString());
    // Stamped, cancelled, and three still without a stamp (NULL, '', one cancelled); no stamping
    // of them ever began.
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Ventas (Id, Comprobante, Status, Total) VALUES (900, 'FACTURA', 'ACTIVO', 100);"
                         "INSERT INTO Recibos (Id, Id_Factura, status, UUID) VALUES (901, 900, 'ACTIVO', 'uuid-1'), "
                         "(902, 900, 'ACTIVO', NULL), (903, 900, 'CANCELADO', NULL), (904, 900, 'ACTIVO', ''), "
                         "(905, 900, 'CANCELADO', 'uuid-2');"));
    RutaBD = ruta;
    GestorBD = std::make_unique<ManejadorBD>(ruta);
    QStringList sentencias;
    {
      SentenciasSqlite registro;
      EXPECT_EQ(RecuperarRecibosPendientes(false), 0);
      sentencias = registro.Todas();
    }
    // The two active ones without a stamp were found (and, never sent, dropped); the rest stay.
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT group_concat(Id) FROM (SELECT Id FROM Recibos ORDER BY Id)")),
              QStringLiteral("901,903,905"));
    // Only the index's entries are walked (the few rows they name are read): never every receipt.
    const QStringList recorridos = SentenciasSqlite::Recorridos(ruta, sentencias, QStringLiteral("Recibos"));
    EXPECT_FALSE(recorridos.isEmpty());
    for (const QString& r : recorridos)
      EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^SCAN Recibos USING (COVERING )?INDEX Recibos_SinTimbre  <- )"))
                      .match(r)
                      .hasMatch())
          << r.toStdString();
  }
}

}  // namespace
