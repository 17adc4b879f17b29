/*
 * Drives the search window the way a user does and checks which record comes back. A test hands
 * AlMostrarModal a lambda, then calls MostrarBusqueda; the lambda works on the open dialog,
 * finding its controls by object name. The choice is read both from the returned optional and from
 * the global IdSeleccionado, and the messages from dialogos. Two tests go further: one compares a
 * window over rows in memory with one over a query, the other types faster than the queries can
 * answer.
 */
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/gui/FrmBusqueda.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/gui/Grilla.h"
#include "masterdata/CatalogosSAT.h"

#include <QTest>
#include <algorithm>

#include <QTableView>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Gives each test its own small table. Throughout the tests, Pulsar takes a button number: 0
// accepts, 1 cancels, 2 prints and 3 finds. In the grid, row 0 holds the headings and column 1 the
// hidden Id, so data starts at row 1 and captioned fields at column 2.
class FrmBusquedaTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    // The Ids 7, 25 and 30 differ from the row numbers 1 to 3, so returning a row position in
    // place of an Id would fail. PEREZ and Pérez differ in accent as well as in case, which the
    // find and filter tests rely on.
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE Gente (Id INTEGER PRIMARY KEY, Codigo TEXT, Nombre TEXT, Oculta TEXT);"
                                    "INSERT INTO Gente VALUES (7, 'A1', 'Ana', 'x'), (25, 'B2', 'PEREZ', 'y'),"
                                    "(30, 'C3', 'Pérez Ñúñez', 'z')"));
  }
  // The default query gives four columns and three widths but only two captions. Oculta and the
  // width 999 are the surplus, there to show that a column without a caption stays out of the
  // grid.
  std::optional<qint32> Buscar(
      const QString& consulta = QStringLiteral("SELECT Id, Codigo, Nombre, Oculta FROM Gente ORDER BY Id")) {
    return MostrarBusqueda(QStringLiteral("Búsqueda de Gente"), consulta, {QStringLiteral("Código"), QStringLiteral("Nombre")},
                    {1000, 3000, 999});
  }
  QString ruta;
};

TEST_F(FrmBusquedaTest, AQueryWithoutRowsShowsNoWindowAndGivesMinusOne) {
  // A value other than -1 is set first, so the check below proves that the search itself resets
  // the global. No lambda is registered because no window is expected, just the message.
  IdSeleccionado = 5;
  EXPECT_EQ(Buscar(QStringLiteral("SELECT Id, Codigo, Nombre FROM Gente WHERE Id > 100")), std::nullopt);
  EXPECT_EQ(IdSeleccionado, -1);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se han encontrado registros para buscar en el Sistema.")});
  // ASSERT stops the test here if no message was recorded, since the next line indexes the first
  // one.
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
}

TEST_F(FrmBusquedaTest, TheGridShowsOnlyTheCaptionedColumnsAndTheCount) {
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Gente"));
    EXPECT_EQ(Control<QLabel>(d, QStringLiteral("lblCantRegistros"))->text(), QStringLiteral(" 3 Registros"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    EXPECT_EQ(g->Columnas(), 4) << "fixed column, hidden Id, two captioned columns";
    // Three records plus the heading row.
    EXPECT_EQ(g->Filas(), 4);
    EXPECT_EQ(g->AnchoColumna(1), 0) << "the Id column is hidden";
    EXPECT_EQ(g->Texto(0, 2), QStringLiteral("Código"));
    EXPECT_EQ(g->Texto(0, 3), QStringLiteral("Nombre"));
    EXPECT_EQ(g->Texto(2, 3), QStringLiteral("PEREZ"));
    EXPECT_NEAR(g->AnchoColumna(2), 1000, 15) << "whole pixels";
    EXPECT_GE(g->AnchoColumna(3), 3000) << "the last column fills the grid";
    auto* campo = Control<QComboBox>(d, QStringLiteral("cmbCampo"));
    EXPECT_EQ(campo->count(), 2);
    EXPECT_EQ(campo->currentText(), QStringLiteral("Código"));
    EXPECT_TRUE(Boton(d, 2)->isEnabled()) << "Imprimir lists the rows";
    Pulsar(d, 1);
  });
  Buscar();
  EXPECT_EQ(IdSeleccionado, -1);
}

TEST_F(FrmBusquedaTest, AcceptCancelCloseBoxDoubleClickAndEnter) {
  const struct {
    const char* caso;
    // What the user does in the open window; esperado is the Id this must give, with -1 standing
    // for no choice.
    std::function<void(QDialog&)> accion;
    qint32 esperado;
  } casos[] = {
      {"Aceptar on the first row", [](QDialog& d) { Pulsar(d, 0); }, 7},
      {"Aceptar on row 2",
       [](QDialog& d) {
         // Grid row 2 is the second record, Id 25. Without this step the first row is the current
         // one, as the case above shows with Id 7.
         Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(2);
         Pulsar(d, 0);
       },
       25},
      {"Cancelar", [](QDialog& d) { Pulsar(d, 1); }, -1},
      {"close box", [](QDialog& d) { d.close(); }, -1},
      {"double click",
       [](QDialog& d) {
         auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
         g->setFilaActual(3);
         auto* vista = g->findChild<QTableView*>();
         // The view's model does not count the heading row, so model row 2 is grid row 3, Id 30.
         // The signal is emitted by hand and moves no selection, which is why the current row is
         // set beforehand.
         emit vista->doubleClicked(vista->model()->index(2, 1));
       },
       30},
      {"Enter in the grid",
       [](QDialog& d) {
         auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
         g->setFilaActual(2);
         Tecla(g, Qt::Key_Return);
       },
       25},
  };
  for (const auto& c : casos) {
    // 99 is no Id of the table and not -1 either, so a value left over from the previous case
    // cannot pass for a result.
    IdSeleccionado = 99;
    AlMostrarModal(c.accion);
    const std::optional<qint32> elegido = Buscar();
    // value_or turns an empty optional into -1, so one expected number serves for both the
    // returned value and the global.
    EXPECT_EQ(elegido.value_or(-1), c.esperado) << c.caso;
    EXPECT_EQ(IdSeleccionado, c.esperado) << c.caso;
  }
}

TEST_F(FrmBusquedaTest, FindTrimsIgnoresCaseAndLooksInTheChosenField) {
  // The texts are put in with setText, which in Qt does not emit textEdited as typing does. The
  // grid therefore stays unfiltered and rows 1 to 3 keep their numbers through all the finds
  // below.
  AlMostrarModal([this](QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    auto* texto = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
    Pulsar(d, 3);
    EXPECT_EQ(dialogos->Textos().value(0), QStringLiteral("Ingrese un texto para la búsqueda por el criterio seleccionado."));
    texto->setText(QStringLiteral("  perez  "));
    Pulsar(d, 3);
    EXPECT_EQ(dialogos->Textos().value(1), QStringLiteral("No existen registros que cumplan este criterio."))
        << "the first field is the code";
    EXPECT_EQ(g->FilaActual(), 1) << "a failed find keeps the current row";
    // Field 1 is Nombre. The same text, trimmed to "perez", now matches PEREZ in row 2.
    Control<QComboBox>(d, QStringLiteral("cmbCampo"))->setCurrentIndex(1);
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 2);
    g->setFilaActual(3);
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 2) << "each find starts again at the first row";
    // Accents count while case does not: this text passes over PEREZ in row 2 and stops at Pérez
    // Ñúñez in row 3.
    texto->setText(QStringLiteral("pérez ñúñez"));
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 3);
    // The beginning of the cell is enough ("jos" finds "José"); the middle is not.
    texto->setText(QStringLiteral(" pÉr "));
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 3);
    texto->setText(QStringLiteral("pe"));
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 2);
    texto->setText(QStringLiteral("erez"));
    Pulsar(d, 3);
    EXPECT_EQ(dialogos->Textos().value(2), QStringLiteral("No existen registros que cumplan este criterio."));
    EXPECT_EQ(g->FilaActual(), 2);
    texto->setText(QStringLiteral("   "));
    Pulsar(d, 3);
    EXPECT_EQ(dialogos->Textos().value(3), QStringLiteral("Ingrese un texto para la búsqueda por el criterio seleccionado."))
        << "blanks alone are no text";
    // Accepting takes the current row, not the text in the box: row 3 is set by hand, no find is
    // run after it, and the Id returned is 30.
    g->setFilaActual(3);
    texto->setText(QStringLiteral("pérez ñúñez"));
    // Two messages for a missing text and two for a text not found; the successful finds add none.
    EXPECT_EQ(dialogos->Mostrados().size(), 4u);
    ASSERT_GE(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
    Pulsar(d, 0);
  });
  Buscar();
  EXPECT_EQ(IdSeleccionado, 30);
}

TEST_F(FrmBusquedaTest, TypingKeepsOnlyTheRowsThatContainTheText) {
  AlMostrarModal([](QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    auto* texto = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
    auto* campo = Control<QComboBox>(d, QStringLiteral("cmbCampo"));
    // Joins the names in grid order, starting at row 1 to leave out the headings. With no rows
    // left it gives an empty string.
    auto visibles = [g] {
      QStringList r;
      for (int f = 1; f < g->Filas(); ++f) r << g->Texto(f, 3);
      return r.join(u',');
    };
    campo->setCurrentIndex(1);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test emits
    // it itself to stand for that choice.
    emit campo->activated(1);
    texto->setFocus();
    Teclear(texto, QStringLiteral("p"));
    EXPECT_EQ(visibles(), QStringLiteral("PEREZ,Pérez Ñúñez")) << "anywhere in the field, any letter case";
    EXPECT_EQ(g->FilaActual(), 1) << "the first row left is current";
    EXPECT_EQ(g->Texto(g->FilaActual(), 3), QStringLiteral("PEREZ"));
    // The keys are added to the "p" already typed, so the filter is now "pér" and PEREZ drops out
    // because it has no accent.
    Teclear(texto, QStringLiteral("ér"));
    EXPECT_EQ(visibles(), QStringLiteral("Pérez Ñúñez"));
    EXPECT_EQ(g->Texto(g->FilaActual(), 3), QStringLiteral("Pérez Ñúñez"));
    Teclear(texto, QStringLiteral("q"));
    EXPECT_EQ(visibles(), QString());
    // With no records left the current row is 0, the heading row, and accepting must leave the
    // window open.
    EXPECT_EQ(g->FilaActual(), 0);
    Pulsar(d, 0);
    EXPECT_TRUE(d.isVisible()) << "with no row left there is nothing to accept";
    texto->selectAll();
    Tecla(texto, Qt::Key_Backspace);
    EXPECT_EQ(visibles(), QStringLiteral("Ana,PEREZ,Pérez Ñúñez"));
    Teclear(texto, QStringLiteral("b"));
    EXPECT_EQ(visibles(), QString()) << "no name holds a b";
    campo->setCurrentIndex(0);
    emit campo->activated(0);
    EXPECT_EQ(visibles(), QStringLiteral("PEREZ")) << "another field filters again: code B2";
    // One row is left and it is current, so accepting gives Id 25 although PEREZ was the second
    // record before filtering.
    Pulsar(d, 0);
  });
  Buscar();
  EXPECT_EQ(IdSeleccionado, 25);
}

TEST_F(FrmBusquedaTest, ManyRowsAreReadAsShownYetFindingAndFilteringSeeEveryRowAndTheCountFollows) {
  // More rows than the grid reads at once.
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE Muchos (Id INTEGER PRIMARY KEY, Nombre TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                  "INSERT INTO Muchos SELECT i, 'Nombre ' || i FROM n;"));
  AlMostrarModal([](QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    auto* etiqueta = Control<QLabel>(d, QStringLiteral("lblCantRegistros"));
    auto* texto = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
    EXPECT_EQ(etiqueta->text(), QStringLiteral(" 1000 Registros"));
    EXPECT_EQ(g->Filas(), 1001);
    // Here the Id, the number in the name and the grid row agree, so the expected text follows
    // from the row. Rows 256 and 257 lie on either side of a multiple of 256, and 1000 is the
    // last, so rows beyond the first ones read are checked too.
    for (int f : {1, 256, 257, 600, 1000}) EXPECT_EQ(g->Texto(f, 2), QStringLiteral("Nombre %1").arg(f)) << f;
    // Typing filters every row, and the count says how many are left.
    texto->setFocus();
    Teclear(texto, QStringLiteral("nombre 99"));
    QStringList visibles;
    for (int f = 1; f < g->Filas(); ++f) visibles << g->Texto(f, 2);
    // Eleven names hold "nombre 99": 99 itself and 990 to 999. Nombre 199 is not among them,
    // because its 99 does not follow the blank.
    EXPECT_EQ(visibles, QStringList({"Nombre 99", "Nombre 990", "Nombre 991", "Nombre 992", "Nombre 993", "Nombre 994",
                                     "Nombre 995", "Nombre 996", "Nombre 997", "Nombre 998", "Nombre 999"}));
    EXPECT_EQ(etiqueta->text(), QStringLiteral(" 11 Registros"));
    texto->selectAll();
    Tecla(texto, Qt::Key_Backspace);
    EXPECT_EQ(etiqueta->text(), QStringLiteral(" 1000 Registros"));
    // Finding looks at the last rows too.
    texto->setText(QStringLiteral("Nombre 1000"));
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 1000);
    Pulsar(d, 0);
  });
  EXPECT_EQ(MostrarBusqueda(QStringLiteral("Búsqueda de Muchos"), QStringLiteral("SELECT Id, Nombre FROM Muchos ORDER BY Id"),
                            {QStringLiteral("Nombre")}, {3000}),
            std::optional<qint32>(1000));
}

TEST_F(FrmBusquedaTest, ImprimirStraightAwayListsTheCaptionedColumnsUnderTheQuerysNames) {
  // Nothing typed before Imprimir: the listing still gets the query's names of the captioned
  // columns, short (the grid's rows) and long (read again) alike.
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE Muchos (Id INTEGER PRIMARY KEY, Nombre TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                                  "INSERT INTO Muchos SELECT i, 'Nombre ' || i FROM n;"));
  QString titulo;
  QStringList columnas;
  QList<QStringList> filas;
  // The rows read as the listing reads them: in runs, each from where the last one ended.
  qint64 cuantas = -1;
  // Puts a recorder in place of the real listing. It captures the locals above by reference, so it
  // must be taken out again before they go out of scope, which the call with {} near the end does.
  EstablecerImpresionDeListado([&](const QString& t, const QStringList&, const std::vector<int>&, const QStringList& c,
                                   LectorDeListado lector, qint64 n, QWidget*) {
    titulo = t;
    columnas = c;
    cuantas = n;
    filas.clear();
    // With 1001 rows the runs start at 0, 256, 512 and 768, and the last one brings 233 rows.
    // Reading from n itself must give nothing.
    for (qint64 desde = 0; desde < n; desde += 256) filas += lector(desde, 256);
    EXPECT_TRUE(lector(n, 256).isEmpty());
  });
  AlMostrarModal([](QDialog& d) {
    Pulsar(d, 2);
    Pulsar(d, 1);
  });
  Buscar();
  EXPECT_EQ(titulo, QStringLiteral("Búsqueda de Gente"));
  // The names come from the query, Codigo without an accent, and not from the caption Código.
  // Oculta has no caption and is left out.
  EXPECT_EQ(columnas, QStringList({"Codigo", "Nombre"}));
  EXPECT_EQ(filas, QList<QStringList>({{"A1", "Ana"}, {"B2", "PEREZ"}, {"C3", "Pérez Ñúñez"}}));

  AlMostrarModal([](QDialog& d) {
    Pulsar(d, 2);
    Pulsar(d, 1);
  });
  // Doble is in the query but has no caption, so each listed row must hold the name alone.
  MostrarBusqueda(QStringLiteral("Búsqueda de Muchos"), QStringLiteral("SELECT Id, Nombre, Id * 2 AS Doble FROM Muchos ORDER BY Id"),
                  {QStringLiteral("Nombre")}, {3000});
  EstablecerImpresionDeListado({});
  EXPECT_EQ(columnas, QStringList({"Nombre"}));
  EXPECT_EQ(cuantas, 1001);
  // ASSERT, because the lines below index the list and would read outside a shorter one.
  ASSERT_EQ(filas.size(), 1001);
  // Index 256 is the first row of the second run. Nombre 257 there shows that no row is lost or
  // repeated where two runs meet.
  EXPECT_EQ(filas[256], QStringList({"Nombre 257"}));
  EXPECT_EQ(filas.first(), QStringList({"Nombre 1"}));
  EXPECT_EQ(filas.last(), QStringList({"Nombre 1001"}));
}

TEST_F(FrmBusquedaTest, TheDatabaseFiltersAndFindsByTheSameRuleAsTheRowsInMemory) {
  // Letter case, accents, the wildcards and quotes of SQL, numbers shown as text, blanks and
  // nulls; ties of the order (equal texts).
  SqlDirecto(ruta, QStringLiteral(
      "CREATE TABLE Raros (Id INTEGER PRIMARY KEY, Texto TEXT, Numero, Otro TEXT);"
      "INSERT INTO Raros VALUES (1, 'José Pérez', 42, 'a'), (2, 'JOSÉ PÉREZ', -7, 'b'), (3, 'jose perez', 1.5, NULL),"
      "(4, 'Ñandú', 2.0, ''), (5, 'ñandu', 1e20, 'x'), (6, '100% algodón', NULL, '%'), (7, '100 por ciento', 0.1, '_'),"
      "(8, 'a_b', 100, 'a_b'), (9, 'aXb', 'texto', 'aXb'), (10, 'O''Hara', -0.5, ''''), (11, 'dice \"hola\"', 7, '\"'),"
      "(12, 'straße', 3, 'ß'), (13, 'STRASSE', 30, 'SS'), (14, 'İstanbul', 300, 'i'), (15, NULL, NULL, NULL),"
      "(16, '', 0, ''), (17, 'José Pérez', 42, 'a'), (18, 'jose perez', 15, 'c'), (19, 'ǅemal', 4, 'ǆ'), (20, 'ﬁn', 5, 'fi')"));
  // Sorting by Texto leaves ties, such as Ids 1 and 17 or 3 and 18. Both windows must put these in
  // the same order too, because the comparison below includes the sequence of Ids.
  const QString sentencia = QStringLiteral("SELECT Id, Texto, Numero, Otro FROM Raros ORDER BY Texto DESC");
  Recordset enMemoria;
  {
    // The inner block ends the life of this Conexion before the windows are made, while the rows
    // read stay in enMemoria.
    Conexion c(*GestorBD);
    enMemoria = GestorBD->RetornarDatos(sentencia);
  }
  ASSERT_EQ(enMemoria.Filas(), 20);
  const QStringList titulos{QStringLiteral("Texto"), QStringLiteral("Número"), QStringLiteral("Otro")};
  // The window over rows in memory, as it filtered and found before, beside the one over the query.
  FrmBusqueda antes(QStringLiteral("Raros"), enMemoria);
  FrmBusqueda ahora(QStringLiteral("Raros"), Consulta(sentencia), ContarFilas(Consulta(sentencia)));
  for (FrmBusqueda* w : {&antes, &ahora}) {
    // Both windows are opened with show() and not as modal dialogs, so the test can give each step
    // to one and then to the other.
    w->CargarGrilla(titulos, {2000, 1000, 1000});
    w->show();
  }
  // What a window shows: the Ids of its rows in order, the count and the current row.
  auto estado = [](FrmBusqueda& w) {
    auto* g = Control<Grilla>(w, QStringLiteral("VSBuscar"));
    QStringList ids;
    for (int f = 1; f < g->Filas(); ++f) ids << g->Texto(f, 1);
    return ids.join(u',') + QStringLiteral(" |") + Control<QLabel>(w, QStringLiteral("lblCantRegistros"))->text() +
           QStringLiteral(" | current ") + QString::number(g->FilaActual());
  };
  // Filters as typing would: setText alone does not emit textEdited, so the signal is emitted by
  // hand. The field is set first because the filter that follows has to use it.
  auto escribir = [](FrmBusqueda& w, int campo, const QString& texto) {
    Control<QComboBox>(w, QStringLiteral("cmbCampo"))->setCurrentIndex(campo);
    auto* caja = Control<QLineEdit>(w, QStringLiteral("txtBuscar"));
    caja->setText(texto);
    emit caja->textEdited(texto);
  };
  const char* const tecleados[] = {"é",    "É",  "e",   "%",     "_",  "'",  "\"", "a_b", "100%", "%a", "ñ",  "Ñ",
                                   "n",    "ss", "ß",   "i",     "İ",  "ǆ",  "fi", "2",   "1.5",  "e+", "-",  " jo ",
                                   "josé", "0",  "0.1", "texto", "ǅ", "ﬁ",  "x",  "  "};
  for (int campo = 0; campo < titulos.size(); ++campo) {
    for (const char* t : tecleados) {
      const QString texto = QString::fromUtf8(t);
      // The order of the two windows matters here and in the loops below: antes acts first, so any
      // messages are recorded in pairs, its own and then that of ahora.
      for (FrmBusqueda* w : {&antes, &ahora}) escribir(*w, campo, texto);
      EXPECT_EQ(estado(ahora), estado(antes)) << "filtering " << t << " in field " << campo;
      // Finding among the rows shown: the text at the beginning of the field.
      for (FrmBusqueda* w : {&antes, &ahora}) Pulsar(*w, 3);
      EXPECT_EQ(estado(ahora), estado(antes)) << "finding " << t << " in field " << campo;
      // And among every row.
      for (FrmBusqueda* w : {&antes, &ahora}) {
        // The empty text, sent as an edit, brings all the rows back. The text to find is then set
        // without that signal, so the find runs over the unfiltered rows.
        escribir(*w, campo, QString());
        Control<QLineEdit>(*w, QStringLiteral("txtBuscar"))->setText(texto);
        Pulsar(*w, 3);
      }
      EXPECT_EQ(estado(ahora), estado(antes)) << "finding " << t << " in field " << campo << " unfiltered";
    }
  }
  // Every message said the same on both sides.
  const QStringList textos = dialogos->Textos();
  // An odd count would mean that one window spoke where the other kept silent. In each pair the
  // even index is from antes and the odd one from ahora.
  ASSERT_EQ(textos.size() % 2, 0);
  for (qsizetype i = 0; i < textos.size(); i += 2) EXPECT_EQ(textos[i + 1], textos[i]);
  // The rule itself on a few: anywhere in the field, any letter case, accents apart, % and _ as
  // themselves, numbers as they show.
  auto filtrar = [&](int campo, const char* t) {
    escribir(ahora, campo, QString::fromUtf8(t));
    return estado(ahora);
  };
  // Ids 4 (Ñandú) and 5 (ñandu) match whatever their case, and the descending order puts the small
  // ñ first. The next check, "dú", keeps Id 4 alone because of its accent.
  EXPECT_EQ(filtrar(0, "ñ"), QStringLiteral("5,4 | 2 Registros | current 1"));
  EXPECT_EQ(filtrar(0, "dú"), QStringLiteral("4 | 1 Registros | current 1"));
  EXPECT_EQ(filtrar(0, "%"), QStringLiteral("6 | 1 Registros | current 1"));
  EXPECT_EQ(filtrar(0, "_"), QStringLiteral("8 | 1 Registros | current 1"));
  // Numero has no declared type, so SQLite keeps each value as it was inserted. The matches, in
  // the order of Texto, are 300, 1e+20, 100, 30, -0.5, 0.1 and 0, while 2.0 shows as 2 and holds
  // no 0.
  EXPECT_EQ(filtrar(1, "0"), QStringLiteral("14,5,8,13,10,7,16 | 7 Registros | current 1")) << "2.0 shows as 2, 1e20 as 1e+20, -0.5 as itself";
  EXPECT_EQ(filtrar(2, "'"), QStringLiteral("10 | 1 Registros | current 1"));
  EXPECT_EQ(filtrar(0, "zz"), QStringLiteral(" | 0 Registros | current 0"));
}

TEST_F(FrmBusquedaTest, KeysApostropheSwallowedAndEnterMovesOn) {
  AlMostrarModal([](QDialog& d) {
    auto* texto = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
    texto->setFocus();
    Teclear(texto, QStringLiteral("O'Hara"));
    EXPECT_EQ(texto->text(), QStringLiteral("OHara"));
    // The current field is Código, where no code begins with OHara. Had Enter started a find, the
    // message for a text not found would have been recorded, so the empty list checked at the end
    // proves that it did not.
    Tecla(texto, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible()) << "Enter in the find box neither searches nor closes";
  });
  Buscar();
  EXPECT_EQ(IdSeleccionado, -1);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(FrmBusquedaTest, UserValuesGoAsParameters) {
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(Control<QLabel>(d, QStringLiteral("lblCantRegistros"))->text(), QStringLiteral(" 1 Registros"));
    Pulsar(d, 0);
  });
  // The value travels beside the SQL and takes the place of the question mark. SQLite's = tells
  // case and accents apart, so PEREZ matches one row, Id 25, which is accepted without moving.
  const auto elegido = MostrarBusqueda(
      QStringLiteral("Búsqueda de Gente"),
      {QStringLiteral("SELECT Id, Nombre FROM Gente WHERE Nombre = ?"), {QStringLiteral("PEREZ")}},
      {QStringLiteral("Nombre")}, {3000});
  EXPECT_EQ(elegido, std::optional<qint32>(25));
  EXPECT_EQ(IdSeleccionado, 25);
}


TEST_F(FrmBusquedaTest, KeysTypedFasterThanTheQueriesEndWithTheRowsOfTheFinalText) {
  // A catalogue of keys of eight digits, more than the grid reads at once; a few real keys among
  // them. The expected rows are worked here from the same list: the key contains the text.
  struct Clave {
    qint32 id;
    QString clave;
  };
  std::vector<Clave> claves;
  const QStringList reales{QStringLiteral("86121500"), QStringLiteral("86121501"), QStringLiteral("50131702"),
                           QStringLiteral("50131700"), QStringLiteral("43211500")};
  // Ids follow the order of insertion from 1, so the five real keys have Ids 1 to 5 and the
  // generated ones come after them.
  for (const QString& r : reales) claves.push_back({qint32(claves.size()) + 1, r});
  for (int i = 0; i < 20000; ++i) {
    // The remainder plus 10000000 keeps every key at eight digits: i = 0 gives 10000000 and i = 1
    // gives 10007919. 7919 shares no factor with 90000000, so no generated key repeats, and the
    // real ones are skipped below. Unique keys leave a single possible order when sorting by key.
    const QString c = QString::number(qint64(i) * 7919 % 90000000 + 10000000);
    if (!reales.contains(c)) claves.push_back({qint32(claves.size()) + 1, c});
  }
  QString sql = QStringLiteral("DELETE FROM Claves_Productos_Servicios; INSERT INTO Claves_Productos_Servicios "
                               "(Id, Clave, Descripcion) VALUES ");
  // The first arg fills both places marked %1 and the second fills %2. Each row ends in a comma,
  // so the last one has to be cut off before the statement is run.
  for (const Clave& c : claves) sql += QStringLiteral("(%1, '%2', 'Producto %1'),").arg(c.id).arg(c.clave);
  sql.chop(1);
  // The table is created if it is not there yet and then emptied by the DELETE, so the catalogue
  // holds exactly the keys of the list.
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE IF NOT EXISTS Claves_Productos_Servicios (Id INTEGER PRIMARY KEY, "
                                  "Clave TEXT, Descripcion TEXT);") + sql);
  // Works out the result without the database: the keys that contain the text, sorted by key,
  // which is the order the grid is expected to show.
  auto esperadas = [&](const QString& texto) {
    std::vector<Clave> r;
    for (const Clave& c : claves)
      if (c.clave.contains(texto)) r.push_back(c);
    std::sort(r.begin(), r.end(), [](const Clave& a, const Clave& b) { return a.clave < b.clave; });
    return r;
  };

  // How the keys come: a key every `ms` milliseconds from a timer of the event loop, or (-1)
  // every key queued at once, so that each arrives while the previous one's query runs.
  const struct {
    int ms;
    const char* texto;
  } casos[] = {{40, "86121500"}, {40, "50131702"}, {10, "86121500"}, {1, "50131702"}, {-1, "86121500"},
               {-1, "50131702"}, {-1, "4321"}};
  for (const auto& caso : casos) {
    const QString final = QString::fromLatin1(caso.texto);
    const std::vector<Clave> filas = esperadas(final);
    // A case without matches would prove little, and filas.back() further down needs at least one
    // element.
    ASSERT_FALSE(filas.empty());
    const QString donde = QStringLiteral("%1 at %2 ms").arg(final).arg(caso.ms);
    // The lambda runs while MostrarBusqueda is still executing, so the locals of this iteration
    // that it captures by reference are alive.
    AlMostrarModal([&](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      auto* texto = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
      auto* etiqueta = Control<QLabel>(d, QStringLiteral("lblCantRegistros"));
      texto->setFocus();
      // Counts the keys sent. It is declared before the timer, whose slot uses it by reference,
      // and so outlives it.
      int siguiente = 0;
      QTimer reloj;
      if (caso.ms < 0) {
        for (QChar c : final) {
          // Qt::Key_0 plus the digit gives the key code, so '8' becomes Key_8. postEvent takes
          // ownership of the event and returns at once; all presses and releases are queued before
          // the event loop delivers the first.
          QCoreApplication::postEvent(texto, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'),
                                                           Qt::NoModifier, QString(c)));
          QCoreApplication::postEvent(texto, new QKeyEvent(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'),
                                                           Qt::NoModifier, QString(c)));
        }
        // All keys are already queued, so the wait below depends on the text in the box alone.
        siguiente = int(final.size());
      } else {
        QObject::connect(&reloj, &QTimer::timeout, [&] {
          // One key for each tick; ticks after the last key do nothing until the timer is stopped.
          if (siguiente < final.size()) QTest::keyClick(texto, final[siguiente++].toLatin1());
        });
        reloj.start(caso.ms);
      }
      // Until every key is in and the events they caused have run.
      EXPECT_TRUE(QTest::qWaitFor([&] { return siguiente == final.size() && texto->text() == final; }, 20000))
          << donde.toStdString() << ": the box holds " << texto->text().toStdString();
      reloj.stop();
      // The box can hold the final text before the last query's work is done, so the event loop
      // runs a little longer before the rows are checked.
      QTest::qWait(50);
      EXPECT_EQ(etiqueta->text(), QStringLiteral(" %1 Registros").arg(filas.size())) << donde.toStdString();
      // ASSERT leaves the lambda, not the whole test, and keeps the loop below from indexing filas
      // beyond its end when the grid has too many rows.
      ASSERT_EQ(g->Filas() - 1, int(filas.size())) << donde.toStdString();
      for (int f = 1; f < g->Filas(); ++f) {
        EXPECT_EQ(g->Texto(f, 1), QString::number(filas[size_t(f - 1)].id)) << donde.toStdString() << " row " << f;
        EXPECT_EQ(g->Texto(f, 2), filas[size_t(f - 1)].clave) << donde.toStdString() << " row " << f;
      }
      // A double click on the last row chooses its key.
      g->setFilaActual(g->Filas() - 1);
      auto* vista = g->findChild<QTableView*>();
      // Filas() counts the heading row and the model does not: with 3 records the last is grid row
      // 3 and model row 2, hence the minus 2.
      emit vista->doubleClicked(vista->model()->index(g->Filas() - 2, 1));
    });
    const std::optional<qint32> elegido =
        MostrarBusqueda(QStringLiteral("Búsqueda de Claves de Productos y Servicios"),
                        CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::ClavesProductosServicios),
                        {QStringLiteral("Clave"), QStringLiteral("Descripcion")}, {1500, 1500});
    // The double click fell on the last row shown, so the Id has to be that of the last expected
    // key. Rows left over from an earlier text would give another one.
    EXPECT_EQ(elegido, std::optional<qint32>(filas.back().id)) << donde.toStdString();
  }
}

} // namespace
