// The grid adaptor over its view: cells set by the window over the recordset's, counts that keep
// the column widths, and clearing with the window.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QItemSelectionModel>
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

// The grid's own scroll bar: the one beside its view, which covers the whole list.
QScrollBar* BarraDe(Grilla& g) { return g.findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly); }

// The text the view shows in its current row's cell of `columna` (0-based), once its page is read.
QString MostradoEnLaActual(QTableView* vista, int columna) {
  for (int i = 0; i < 50; ++i) {
    const QString texto = vista->model()->data(vista->currentIndex().siblingAtColumn(columna)).toString();
    if (!texto.isEmpty()) return texto;
    QApplication::processEvents();
  }
  return {};
}

// A paged list of three million rows: the grid's scroll bar covers every row, and any row, the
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
  QScrollBar* barra = BarraDe(g);
  ASSERT_NE(barra, nullptr);
  EXPECT_TRUE(barra->isVisible());
  EXPECT_GE(barra->maximum(), kFilas - 100) << "the bar covers the list";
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
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QStringLiteral("3000000"));
  EXPECT_EQ(leidas, QList<int>{kFilas / 256 * 256});
  EXPECT_EQ(barra->value(), barra->maximum());

  // The scroll bar at its top and at its middle: the pages there, nothing between.
  leidas.clear();
  barra->setValue(0);
  dibujar();
  EXPECT_EQ(leidas, QList<int>{}) << "page 0 is kept";
  EXPECT_EQ(g.FilaSuperior(), 1);
  barra->setValue(barra->maximum() / 2);
  dibujar();
  ASSERT_FALSE(leidas.isEmpty());
  for (int desde : leidas) EXPECT_NEAR(desde, kFilas / 2, 1024) << desde;
  EXPECT_NEAR(g.FilaSuperior(), kFilas / 2, 100);
  EXPECT_EQ(g.FilaActual(), kFilas) << "scrolling leaves the current row where it was";

  // A row far down made current, as a search finds it: it is there, shown and current.
  g.setFilaActual(2000000);
  EXPECT_EQ(g.FilaActual(), 2000000);
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QStringLiteral("2000000"));
  g.setFilaSuperior(2000000);
  EXPECT_EQ(g.FilaSuperior(), 2000000);
  EXPECT_EQ(barra->value(), 1999999);
  EXPECT_EQ(g.Texto(2000000, 1), QStringLiteral("2000000"));

  // A reload gives the view the new rows, and the view's own bar is back.
  g.CargarPaginas(10, lector);
  QApplication::processEvents();
  EXPECT_EQ(vista->model()->rowCount(), 10);
  EXPECT_EQ(g.Filas(), 11);
  EXPECT_FALSE(barra->isVisible());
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

// A grid over three million rows holds no more than a grid over a few thousand: the view is given
// a window of the list (its row header keeps a few bytes for every row it has). What the clerk
// sees and does at either end (Ctrl+End, Ctrl+Home, a click, a tick, the selection, paging over
// the window's edge) gives the list's row numbers.
TEST_F(GrillaTest, AGridOfMillionsHoldsAWindowAndGivesTheListsRowNumbers) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator is not glibc's: nothing to count";
#endif
  constexpr int kFilas = 3000000;
  auto lector = [](int desde, int cuantas) {
    QList<QStringList> filas;
    for (int f = desde; f < desde + cuantas; ++f) filas << QStringList{QString::number(f + 1), QString()};
    return filas;
  };
  Grilla g;
  g.resize(600, 400);
  g.setColumnas(3);
  g.setColumnaMarcable(2);
  g.show();
  QApplication::processEvents();
  std::vector<std::pair<int, int>> marcas;
  QObject::connect(&g, &Grilla::MarcaCambiada, &g, [&marcas](int fila, int columna) { marcas.emplace_back(fila, columna); });
  int clics = 0;
  QObject::connect(&g, &Grilla::Click, &g, [&clics] { ++clics; });
  const size_t antes = BytesEnUso();
  g.CargarPaginas(kFilas, lector);
  QApplication::processEvents();
  auto* vista = g.findChild<QTableView*>();
  ASSERT_NE(vista, nullptr);
  vista->setFocus();
  QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QStringLiteral("3000000"));
  const size_t despues = BytesEnUso();
  // Eight bytes a row of a row header over the list would be 23 MB; a few pages of short texts
  // and a window of a few thousand rows are well under 4.
  const double mb = despues > antes ? double(despues - antes) / 1048576.0 : 0.0;
  EXPECT_LT(mb, 4.0) << "the grid grew " << mb << " MB with the list";
  EXPECT_LE(vista->model()->rowCount(), 10000);

  // The last row: current, selected, shown; a click on the top row shown and a tick there.
  EXPECT_EQ(g.FilaActual(), kFilas);
  const auto seleccionada = [&] {
    const QModelIndexList filas = vista->selectionModel()->selectedRows(0);
    return filas.size() == 1 ? vista->model()->data(filas[0]).toString() : QStringLiteral("ninguna");
  };
  EXPECT_EQ(seleccionada(), QStringLiteral("3000000"));
  const auto clicEnLaFila = [&](int filaDeLaVista) {
    const QModelIndex celda = vista->model()->index(filaDeLaVista, 0);
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(celda).center());
  };
  const auto marcarLaActual = [&] {
    const QModelIndex celda = vista->currentIndex().siblingAtColumn(1);
    const QRect caja = vista->visualRect(celda);
    // The tick box sits at the cell's left; a click there ticks it as the clerk does.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, QPoint(caja.left() + caja.height() / 2, caja.center().y()));
  };
  const int arriba = g.FilaSuperior();
  EXPECT_GT(arriba, kFilas - 40);
  clicEnLaFila(vista->rowAt(0));
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(g.FilaActual(), arriba);
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QString::number(arriba));
  EXPECT_EQ(seleccionada(), QString::number(arriba));
  marcarLaActual();
  ASSERT_EQ(marcas.size(), 1u);
  EXPECT_EQ(marcas[0], std::make_pair(arriba, 2));
  EXPECT_TRUE(g.Marcada(arriba, 2));

  // The first row: Ctrl+Home, a tick there, a click on the second row.
  QTest::keyClick(vista, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(g.FilaActual(), 1);
  EXPECT_EQ(g.FilaSuperior(), 1);
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QStringLiteral("1"));
  marcarLaActual();
  ASSERT_EQ(marcas.size(), 2u);
  EXPECT_EQ(marcas[1], std::make_pair(1, 2));
  clicEnLaFila(1);
  EXPECT_EQ(g.FilaActual(), 2);
  EXPECT_EQ(seleccionada(), QStringLiteral("2"));
  EXPECT_EQ(g.FilasMarcadas(2), (std::vector<int>{1, arriba}));
  EXPECT_FALSE(g.Marcada(2, 2));

  // Paging down over the window's edge: the rows go on from where they were, and the current row
  // is the one shown.
  g.setFilaActual(3000);
  g.setFilaSuperior(3000);
  int anterior = g.FilaActual();
  EXPECT_EQ(anterior, 3000);
  for (int i = 0; i < 120; ++i) {
    QTest::keyClick(vista, Qt::Key_PageDown);
    QApplication::processEvents();
    ASSERT_GT(g.FilaActual(), anterior) << i;
    anterior = g.FilaActual();
  }
  EXPECT_GT(anterior, 4096) << "past the first window";
  EXPECT_LT(vista->currentIndex().row() + 1, anterior) << "the window moved";
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QString::number(anterior));
  EXPECT_EQ(g.Texto(anterior, 1), QString::number(anterior));
  // Scrolled far off with the bar, the current row stays; Enter's reader sees it.
  BarraDe(g)->setValue(1500000);
  QApplication::processEvents();
  EXPECT_EQ(g.FilaActual(), anterior);
  EXPECT_NEAR(g.FilaSuperior(), 1500001, 1);
  g.setFilaSuperior(anterior);
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QString::number(anterior)) << "back in the window, it is current again";
  EXPECT_EQ(g.FilasMarcadas(2), (std::vector<int>{1, arriba}));
  // A list of an odd length just over a window: its last row is reached too.
  g.CargarPaginas(5001, lector);
  QApplication::processEvents();
  vista->setFocus();
  g.setFilaActual(1);
  QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(g.FilaActual(), 5001);
  EXPECT_EQ(MostradoEnLaActual(vista, 0), QStringLiteral("5001"));
}

} // namespace
