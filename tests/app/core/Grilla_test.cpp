// The grid adaptor over its view: cells set by the window over the recordset's, counts that keep
// the column widths, and clearing with the window.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <malloc.h>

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

// A paged list of three million rows: the view's scroll bar covers every row, and any row, the
// last one included, is reached reading only the page that holds it (Ctrl+End, the scroll bar
// at its end, a row made current as a search finds it); the grid counts and reads every row.
TEST_F(GrillaTest, APagedListReachesAnyRowReadingOnlyItsPage) {
  constexpr int kFilas = 3000000;
  QList<int> leidas;
  auto lector = [&leidas](int desde, int cuantas) {
    leidas << desde;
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
  EXPECT_EQ(vista->model()->rowCount(), kFilas);
  EXPECT_EQ(g.Filas(), kFilas + 1);
  EXPECT_EQ(leidas, QList<int>{0});

  // The view draws after the events of a move, and a page it meets is read after the paint.
  const auto dibujar = [&] {
    for (int i = 0; i < 20 && leidas.isEmpty(); ++i) QApplication::processEvents();
  };
  // Ctrl+End: the last row current and drawn; only the last page was read (256 rows a page).
  leidas.clear();
  vista->setFocus();
  QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
  dibujar();
  EXPECT_EQ(g.FilaActual(), kFilas);
  EXPECT_EQ(vista->model()->data(vista->model()->index(kFilas - 1, 0)).toString(), QStringLiteral("3000000"));
  EXPECT_EQ(leidas, QList<int>{kFilas / 256 * 256});

  // The scroll bar at its top and at its middle: the pages there, nothing between.
  leidas.clear();
  vista->verticalScrollBar()->setValue(0);
  dibujar();
  EXPECT_EQ(leidas, QList<int>{}) << "page 0 is kept";
  vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum() / 2);
  dibujar();
  ASSERT_FALSE(leidas.isEmpty());
  for (int desde : leidas) EXPECT_NEAR(desde, kFilas / 2, 1024) << desde;

  // A row far down made current, as a search finds it: it is there, shown and current.
  g.setFilaActual(2000000);
  EXPECT_EQ(g.FilaActual(), 2000000);
  EXPECT_EQ(vista->currentIndex().row(), 1999999);
  g.setFilaSuperior(2000000);
  EXPECT_EQ(g.FilaSuperior(), 2000000);
  EXPECT_EQ(g.Texto(2000000, 1), QStringLiteral("2000000"));

  // A reload gives the view the new rows.
  g.CargarPaginas(10, lector);
  EXPECT_EQ(vista->model()->rowCount(), 10);
  EXPECT_EQ(g.Filas(), 11);
}

// The heap's bytes in use, as glibc counts them.
size_t BytesEnUso() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A paged list of three million rows read from top to bottom, as a clerk scrolls it or a search
// walks it: the grid keeps a few pages, not what it has read. A thousand pages of 256 rows of
// 200 characters (some 100 MB of texts) pass through it; what it holds afterwards stays within
// a few megabytes, the pages dropped are read again and the last ones are kept.
TEST_F(GrillaTest, APagedListOfMillionsKeepsOnlyAFewPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator is not glibc's: nothing to count";
#endif
  constexpr int kFilas = 3000000, kPorPagina = 256, kPaginas = 1000, kLargo = 200;
  QList<int> leidas;
  auto lector = [&leidas](int desde, int cuantas) {
    leidas << desde;
    QList<QStringList> filas;
    filas.reserve(cuantas);
    for (int f = desde; f < desde + cuantas; ++f) {
      QString texto(kLargo, QChar(u'a' + f % 26));  // a text of its own for every row
      texto.replace(0, QString::number(f + 1).size(), QString::number(f + 1));
      filas << QStringList{texto};
    }
    return filas;
  };
  Grilla g;
  g.setColumnas(2);
  g.CargarPaginas(kFilas, lector);
  ASSERT_EQ(g.Filas(), kFilas + 1);
  const size_t antes = BytesEnUso();
  // One row on each of a thousand pages spread down the list, the last page among them.
  const int paso = kFilas / kPaginas;
  for (int k = 1; k <= kPaginas; ++k) {
    const int fila = k * paso;  // grid rows count from 1
    ASSERT_TRUE(g.Texto(fila, 1).startsWith(QString::number(fila))) << fila;
  }
  const size_t despues = BytesEnUso();
  EXPECT_EQ(leidas.size(), kPaginas + 1) << "each page read once";
  // What went through: at least 2 bytes a character of every row read.
  const double pasaronMb = double(kPaginas) * kPorPagina * kLargo * 2 / 1048576.0;
  const double quedanMb = despues > antes ? double(despues - antes) / 1048576.0 : 0.0;
  EXPECT_GT(pasaronMb, 90.0);
  // Sixteen pages of these texts are under 2 MB with every string's own header; 8 leaves room
  // for the heap's own bookkeeping.
  EXPECT_LT(quedanMb, 8.0) << "the grid held " << quedanMb << " MB after " << pasaronMb << " MB went through it";

  // The last page read is kept; the first one was dropped and is read again.
  leidas.clear();
  EXPECT_TRUE(g.Texto(kPaginas * paso, 1).startsWith(QString::number(kPaginas * paso)));
  EXPECT_EQ(leidas, QList<int>{}) << "the last page read is kept";
  EXPECT_TRUE(g.Texto(paso, 1).startsWith(QString::number(paso)));
  EXPECT_EQ(leidas, QList<int>{(paso - 1) / kPorPagina * kPorPagina}) << "an early page is read again";
}

} // namespace
