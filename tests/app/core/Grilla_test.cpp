// The grid adaptor over its view: cells set by the window over the recordset's, counts that keep
// the column widths, and clearing with the window.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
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

namespace {

TEST_F(GrillaTest, PagedRowsAreReadAPageAtATimeAndWidthsComeFromTheFirstRows) {
  // 1,000 rows of three columns; row 5's name and row 700's note are long.
  const QString largo = QString(60, u'W');
  QList<int> leidas;
  auto lector = [&](int desde, int cuantas) {
    leidas << desde;
    QList<QStringList> filas;
    for (int f = desde; f < desde + cuantas; ++f)
      filas << QStringList{QString::number(f + 1), f == 4 ? largo : QStringLiteral("n%1").arg(f + 1), f == 699 ? largo : QStringLiteral("x")};
    return filas;
  };
  Grilla g;
  g.resize(600, 400);
  g.setColumnas(5);  // the last column, which stretches, stays out of the way
  g.setTexto(0, 2, QStringLiteral("Nombre"));
  g.setAlineacion(2, Qt::AlignRight | Qt::AlignVCenter);
  g.setAnchoColumna(2, 600);
  g.setAnchoColumna(3, 600);
  g.CargarPaginas(1000, lector);
  EXPECT_EQ(leidas, QList<int>{0}) << "the first page only, for the first paint";
  EXPECT_EQ(g.Filas(), 1001);
  EXPECT_EQ(g.Texto(0, 2), QStringLiteral("Nombre")) << "headers stay";
  EXPECT_EQ(g.Alineacion(2), Qt::AlignRight | Qt::AlignVCenter) << "alignments stay";
  EXPECT_EQ(g.Texto(1000, 1), QStringLiteral("1000"));
  EXPECT_EQ(g.Texto(600, 2), QStringLiteral("n600"));
  EXPECT_EQ(leidas, QList<int>({0, 768, 512})) << "rows 1000 and 600 lie on pages 4 and 3 (256 rows each)";
  // A window's own text lies over the page's.
  g.setTexto(600, 2, QStringLiteral("propio"));
  EXPECT_EQ(g.Texto(600, 2), QStringLiteral("propio"));

  // Widening measures the header and the first 200 rows: row 5's text counts, row 700's does not.
  const int antes = g.AnchoColumna(2);
  g.AmpliarColumna(2);
  EXPECT_GT(g.AnchoColumna(2), antes);
  EXPECT_GE(g.AnchoColumna(2) / 15, g.fontMetrics().horizontalAdvance(largo));
  g.AmpliarColumna(3);
  EXPECT_EQ(g.AnchoColumna(3), antes);
  EXPECT_EQ(leidas, QList<int>({0, 768, 512})) << "no other page read to measure";

  // A reload drops the window's texts and every page read.
  leidas.clear();
  g.CargarPaginas(3, lector);
  EXPECT_EQ(g.Filas(), 4);
  EXPECT_EQ(g.Texto(3, 2), QStringLiteral("n3"));
  EXPECT_EQ(leidas, QList<int>{0});
  g.Limpiar();
  EXPECT_EQ(g.Filas(), 1);
}

// A paged list of three million rows: the view is given its first rows only, and more as it is
// scrolled to their end or a row further down is made current; the grid still counts and reads
// every row. The view keeps a record per row it has, which by the list's length alone would cost
// some 24 MB and a good part of a second.
TEST_F(GrillaTest, APagedListGivesTheViewOnlyTheRowsItReaches) {
  constexpr int kFilas = 3000000;
  auto lector = [](int desde, int cuantas) {
    QList<QStringList> filas;
    for (int f = desde; f < desde + cuantas; ++f) filas << QStringList{QString::number(f + 1)};
    return filas;
  };
  Grilla g;
  g.resize(600, 400);
  g.setColumnas(2);
  g.CargarPaginas(kFilas, lector);
  g.show();
  QApplication::processEvents();
  auto* vista = g.findChild<QTableView*>();
  ASSERT_NE(vista, nullptr);
  const int dadas = vista->model()->rowCount();
  EXPECT_GT(dadas, 1000) << "more rows than any window shows";
  EXPECT_LE(dadas, 100000);
  EXPECT_EQ(g.Filas(), kFilas + 1);
  EXPECT_EQ(g.Texto(kFilas, 1), QStringLiteral("3000000"));

  // Scrolled to the end of what it has: the view is given more.
  vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_GT(vista->model()->rowCount(), dadas);
  EXPECT_LE(vista->model()->rowCount(), 2 * dadas);

  // A row far down made current, as a search finds it: it is there, shown and current.
  g.setFilaActual(2000000);
  EXPECT_EQ(g.FilaActual(), 2000000);
  EXPECT_EQ(vista->currentIndex().row(), 1999999);
  g.setFilaSuperior(2000000);
  EXPECT_EQ(g.FilaSuperior(), 2000000);
  EXPECT_LT(vista->model()->rowCount(), kFilas);
  EXPECT_EQ(g.Texto(2000000, 1), QStringLiteral("2000000"));

  // A reload starts again from the first rows.
  g.CargarPaginas(kFilas, lector);
  EXPECT_EQ(vista->model()->rowCount(), dadas);
  g.CargarPaginas(10, lector);
  EXPECT_EQ(vista->model()->rowCount(), 10);
  EXPECT_EQ(g.Filas(), 11);
}

} // namespace
