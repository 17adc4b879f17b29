// The grid adaptor over its view: cells set by the window over the recordset's, counts that keep
// the column widths, and clearing with the window.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QWidget>

namespace {

class GrillaTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE Gente (Id INTEGER PRIMARY KEY, Nombre TEXT);"
                                    "INSERT INTO Gente VALUES (7, 'Ana'), (25, 'Beto'), (30, 'Carla')"));
  }
  Recordset Gente() {
    Conexion c(*GestorBD);
    return GestorBD->RetornarDatos(QStringLiteral("SELECT Id, Nombre FROM Gente ORDER BY Id"));
  }
  QString ruta;
};

TEST_F(GrillaTest, TheWindowsTextsLieOverTheRecordsetAndCountsKeepTheWidths) {
  QWidget ventana;
  auto* g = new Grilla(&ventana);
  g->setObjectName(QStringLiteral("grdGente"));
  g->CargarRecordset(Gente());
  EXPECT_EQ(g->Filas(), 4);
  EXPECT_EQ(g->Columnas(), 3);
  EXPECT_EQ(g->FilaActual(), 1);
  EXPECT_EQ(g->Texto(0, 2), QStringLiteral("Nombre"));
  EXPECT_EQ(g->Texto(2, 2), QStringLiteral("Beto"));
  g->setTexto(2, 2, QStringLiteral("Roberto"));
  EXPECT_EQ(g->Texto(2, 2), QStringLiteral("Roberto"));
  EXPECT_EQ(g->BuscarFila(QStringLiteral("rob"), 1, 2), 2);
  EXPECT_EQ(g->BuscarFila(QStringLiteral("beto"), 1, 2), -1) << "the window's text replaced it";

  g->setAnchoColumna(1, 0);
  g->setAnchoColumna(2, 3000);
  g->setColumnas(4);
  g->setTexto(0, 3, QStringLiteral("Nota"));
  EXPECT_EQ(g->AnchoColumna(1), 0) << "a new column keeps the others' widths";
  EXPECT_NEAR(g->AnchoColumna(2), 3000, 15);
  g->setFilas(6);
  g->setTexto(5, 3, QStringLiteral("nueva"));
  EXPECT_EQ(g->Texto(5, 3), QStringLiteral("nueva"));
  EXPECT_EQ(g->Texto(5, 2), QString());
  g->setFilas(3);
  EXPECT_EQ(g->Texto(1, 2), QStringLiteral("Ana"));
  EXPECT_EQ(g->Texto(2, 2), QStringLiteral("Roberto"));
  g->setFilas(6);
  EXPECT_EQ(g->Texto(5, 3), QString()) << "a removed row comes back empty";
  EXPECT_EQ(g->Texto(3, 2), QString()) << "the recordset's row too";

  // Cleared with the window: the header row stays, and no message asks about the kind.
  LimpiarControles(&ventana);
  EXPECT_EQ(g->Filas(), 1);
  EXPECT_EQ(g->Texto(0, 2), QStringLiteral("Nombre"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace
