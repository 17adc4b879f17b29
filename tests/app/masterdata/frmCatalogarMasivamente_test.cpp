/*
 * Exercises the window that changes many articles at once: product and unit keys, prices up or
 * down, and deletion. Crear fills the table with predictable articles, Abrir reads them into the
 * grid, and the tests tick rows, queue the answers and click. Results are then read back by direct
 * SQL and from the grid, which the window reloads after a change. Two rules run through the tests:
 * a failing operation leaves the table untouched, and an article that someone else deleted after
 * the grid was read is skipped and not created again.
 */
#include "../support/EntornoPrueba.h"
#include "../support/CatalogosDePrueba.h"
#include "../support/Ventanas.h"

#include "core/Config.h"
#include "core/ManejadorBD.h"
#include "core/gui/Grilla.h"
#include "masterdata/Articulos.h"
#include "masterdata/gui/frmCatalogarMasivamente.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace {

using R = Mensajes::Respuesta;

class CatalogarTest : public EntornoPrueba {
protected:
  // The catalogues are loaded here because the window checks product and unit keys against them.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    CantidadDecimales = 2;
    SqlDirecto(ruta, SqlCatalogosDePrueba());
  }
  void TearDown() override {
    delete d;
    EntornoPrueba::TearDown();
  }
  // Stores the articles in one transaction, so a thousand of them cost one commit, and returns
  // their Ids in order of creation. It returns a value, so it can only use EXPECT: GoogleTest
  // allows ASSERT just in functions that return void.
  std::vector<qint32> Crear(int cantidad) {
    std::vector<qint32> ids;
    Transaccion t(*GestorBD);
    for (int i = 1; i <= cantidad; ++i) {
      Articulos a;
      // Padded to four digits so that order by code is also order by number: 2 becomes 0002 and
      // comes before 0010.
      a.setcodigo(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')));
      a.setarticulo(QStringLiteral("Artículo ñ %1").arg(i));
      a.setprecio(Moneda::DesdeEntero(100));
      // Articles 3, 6, 9 and so on carry no VAT; the others carry 16 on a price of 100, which is
      // 16 %.
      a.setIVA(i % 3 ? Moneda::DesdeEntero(16) : Moneda());
      a.setClaveProdServ(QStringLiteral("01010101"));
      a.setClaveUnidad(QStringLiteral("E48"));
      a.setUnidad(QStringLiteral("pz"));
      EXPECT_TRUE(a.Grabar());
      ids.push_back(a.Id());
    }
    EXPECT_TRUE(t.Confirmar());
    return ids;
  }
  // g points into the window, so it must be taken again each time a new one is opened.
  void Abrir() {
    d = new frmCatalogarMasivamente;
    d->show();
    g = Control<Grilla>(*d, QStringLiteral("vsGrilla"));
  }
  // Rows count from 1, as row 0 holds the headings, and column 10 is the one headed Sel.
  void Marcar(std::initializer_list<int> filas) {
    for (int f : filas) g->setMarcada(f, 10, true);
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*d, QString::fromLatin1(n)); }
  void Clic(const char* n) { Control<QPushButton>(*d, QString::fromLatin1(n))->click(); }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // A fingerprint of what the bulk operations can change: the number of articles, the sums of
  // prices and VAT, and the distinct keys in use. If it stays equal, no operation left a partial
  // change behind.
  QString Huella() {
    return Directo(QStringLiteral("SELECT count(*) || ':' || sum(Precio) || ':' || sum(IVA) || ':' || "
                                  "group_concat(DISTINCT ClaveProdServ) || ':' || group_concat(DISTINCT ClaveUnidad) "
                                  "FROM Articulos"));
  }

  QString ruta;
  QPointer<frmCatalogarMasivamente> d;
  Grilla* g = nullptr;
};

TEST_F(CatalogarTest, TheGridListsEveryArticleByCodeUnselected) {
  Crear(3);
  // Sends the article with the lowest Id to the end by code, so that a grid ordered by Id would
  // fail.
  SqlDirecto(ruta, QStringLiteral("UPDATE Articulos SET Codigo = 'Z' WHERE Id = 1"));
  Abrir();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Catalogar conceptos masivamente"));
  // The heading row plus three articles.
  ASSERT_EQ(g->Filas(), 4);
  EXPECT_EQ(g->Texto(0, 10), QStringLiteral("Sel"));
  // The column is there but has no width, so the user doesn't see it.
  EXPECT_EQ(g->AnchoColumna(1), 0);
  EXPECT_EQ(g->Texto(1, 2), QStringLiteral("0002"));
  EXPECT_EQ(g->Texto(3, 2), QStringLiteral("Z"));
  EXPECT_EQ(g->Texto(1, 7), QStringLiteral("$100.00"));
  // The price of 100 plus its VAT of 16.
  EXPECT_EQ(g->Texto(1, 9), QStringLiteral("$116.00"));
  EXPECT_EQ(g->Texto(2, 8), QStringLiteral("$0.00")) << "the third article has no VAT";
  EXPECT_EQ(d->CantidadSeleccionados(), 0);
  auto* todos = Control<QCheckBox>(*d, QStringLiteral("chkTodos"));
  todos->setChecked(true);
  EXPECT_EQ(d->CantidadSeleccionados(), 3);
  todos->setChecked(false);
  EXPECT_EQ(d->CantidadSeleccionados(), 0);
}

TEST_F(CatalogarTest, KeysGoToExactlyTheTickedArticles) {
  Crear(5);
  Abrir();
  auto aplicar = [&](const char* boton) {
    dialogos->Limpiar();
    Clic(boton);
    return dialogos->Textos().join(u'|');
  };
  // Seven digits: the length is checked before the catalogue is searched.
  Caja("txtClaveProdServ")->setText(QStringLiteral("4321150"));
  EXPECT_EQ(aplicar("cmdAplicarClave"), QStringLiteral("La clave ingresada no tiene 8 dígitos"));
  Caja("txtClaveProdServ")->setText(QStringLiteral("99999998"));
  EXPECT_EQ(aplicar("cmdAplicarClave"), QStringLiteral("La clave ingresada no pertenece al catálogo"));
  // A valid key gets as far as the selection, which is checked last of the three.
  Caja("txtClaveProdServ")->setText(QStringLiteral("43211500"));
  EXPECT_EQ(aplicar("cmdAplicarClave"), QStringLiteral("No hay conceptos seleccionados"));
  Marcar({1, 3, 4});
  // No answer was queued, and the question then counts as answered No.
  EXPECT_EQ(aplicar("cmdAplicarClave"),
            QStringLiteral("¿Confirma actualizar la clave de productos/servicios de todos los conceptos seleccionados?"))
      << "answered No";
  EXPECT_EQ(d->CantidadSeleccionados(), 3) << "a No keeps the selection";
  dialogos->Responder(R::Si);
  EXPECT_EQ(aplicar("cmdAplicarClave"),
            QStringLiteral("¿Confirma actualizar la clave de productos/servicios de todos los conceptos seleccionados?|"
                           "Conceptos actualizados!"));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Ninguno);
  // Rows 1, 3 and 4 hold those codes because the grid is ordered by code; rows 2 and 5 must not
  // appear.
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo) FROM Articulos WHERE ClaveProdServ = '43211500'")),
            QStringLiteral("0001,0003,0004"));
  EXPECT_EQ(Caja("txtClaveProdServ")->text(), QString());
  EXPECT_EQ(d->CantidadSeleccionados(), 0);
  // The grid shows the new key without being reopened.
  EXPECT_EQ(g->Texto(1, 3), QStringLiteral("43211500"));

  EXPECT_EQ(aplicar("cmdAplicarClaveUnidad"), QString()) << "an empty unit key does nothing";
  // The apostrophe is dropped from the box, so it is ZZ9 that is sought in the catalogue and
  // refused.
  Caja("txtClaveUnidad")->setText(QStringLiteral("ZZ'9"));
  EXPECT_EQ(aplicar("cmdAplicarClaveUnidad"),
            QStringLiteral("La clave de la unidad de medida ingresada no existe en el catálogo de SAT."));
  EXPECT_EQ(Caja("txtClaveUnidad")->text(), QStringLiteral("ZZ9"));
  Caja("txtClaveUnidad")->setText(QStringLiteral("H87"));
  EXPECT_EQ(aplicar("cmdAplicarClaveUnidad"), QStringLiteral("No hay conceptos seleccionados"));
  Marcar({5});
  dialogos->Responder(R::Si);
  aplicar("cmdAplicarClaveUnidad");
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo) FROM Articulos WHERE ClaveUnidad = 'H87'")),
            QStringLiteral("0005"));
}

TEST_F(CatalogarTest, PricesGoUpAndDownByTheSameFactor) {
  Crear(3);
  Abrir();
  // Ticks the whole grid through chkTodos, queues one Yes and returns all the texts of the boxes
  // joined.
  auto cambiar = [&](const char* boton, const char* porcentaje) {
    Caja("txtIndiceAumento")->setText(QString::fromLatin1(porcentaje));
    Control<QCheckBox>(*d, QStringLiteral("chkTodos"))->setChecked(true);
    dialogos->Limpiar();
    dialogos->Responder(R::Si);
    Clic(boton);
    return dialogos->Textos().join(u'|');
  };
  // group_concat has no order of its own, so the rows are sorted by Id in the inner query. Each
  // pair is price and VAT in ten-thousandths.
  auto precios = [&] {
    return Directo(QStringLiteral("SELECT group_concat(Precio || '/' || IVA, ' ') FROM (SELECT * FROM Articulos ORDER BY Id)"));
  };
  EXPECT_EQ(cambiar("cmdAumentarPrecios", "10"),
            QStringLiteral("¿Confirma aplicar un AUMENTO de precios del 10% a los conceptos seleccionados?|Precios modificados!"));
  // 100 x 1.10 is 110, with 16 % VAT of 17.60; the article without VAT stays at 0.
  EXPECT_EQ(precios(), QStringLiteral("1100000/176000 1100000/176000 1100000/0"));
  EXPECT_EQ(cambiar("cmdDisminuirPrecios", "10"),
            QStringLiteral("¿Confirma aplicar una DISMINUCIÓN de precios del 10% a los conceptos seleccionados?|"
                           "Precios modificados!"));
  // Lowering divides by 1.10 instead of multiplying by 0.90, so 110 goes back to exactly 100 and
  // not to 99.
  EXPECT_EQ(precios(), QStringLiteral("1000000/160000 1000000/160000 1000000/0"));
  cambiar("cmdDisminuirPrecios", "10");
  // 100 / 1.10 is 90.9091 at four decimals, and 16 % of that is 14.545456, kept as 14.5455.
  EXPECT_EQ(precios(), QStringLiteral("909091/145455 909091/145455 909091/0")) << "four decimals kept";
  EXPECT_EQ(g->Texto(1, 7), QStringLiteral("$90.91"));

  // Changed while the window is open: the next operation must use the new rate without reopening.
  SqlDirecto(ruta, QStringLiteral("UPDATE Config SET Valor = '8' WHERE Clave = 'IVA_DEFAULT'"));
  cambiar("cmdAumentarPrecios", "0");
  // 8 % of 90.9091 is 7.2727. The third article shows that a VAT of 0 isn't raised to the rate.
  EXPECT_EQ(precios(), QStringLiteral("909091/72727 909091/72727 909091/0")) << "raising by 0 resets the VAT to the rate";
  cambiar("cmdAumentarPrecios", "12.5");
  // 90.9091 x 1.125 is 102.2727375, kept as 102.2727.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Precio FROM Articulos WHERE Id = 1")), QStringLiteral("1022727"));

  EXPECT_EQ(cambiar("cmdAumentarPrecios", "-5"), QString()) << "a negative percentage does nothing";
  EXPECT_EQ(cambiar("cmdAumentarPrecios", "1.2.3"), QStringLiteral("El % ingresado no es un número válido"));
  EXPECT_EQ(d->focusWidget(), Caja("txtIndiceAumento"));
  Control<QCheckBox>(*d, QStringLiteral("chkTodos"))->setChecked(false);
  Caja("txtIndiceAumento")->setText(QStringLiteral("10"));
  dialogos->Limpiar();
  // A Yes is waiting, so it isn't a refused question that keeps the prices as they are.
  dialogos->Responder(R::Si);
  Clic("cmdAumentarPrecios");
  EXPECT_EQ(dialogos->Textos().size(), 1) << "nothing selected: nothing changes and nothing is said";
  EXPECT_EQ(Directo(QStringLiteral("SELECT Precio FROM Articulos WHERE Id = 1")), QStringLiteral("1022727"));
}

TEST_F(CatalogarTest, DeletionAsksTwice) {
  Crear(3);
  Abrir();
  dialogos->Limpiar();
  Clic("cmdBorrarConceptos");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No hay conceptos seleccionados")});
  Marcar({2});
  // The first round answers No to the first question; the second answers Yes to it and No to the
  // next. Neither may delete anything.
  for (int si = 0; si < 2; ++si) {
    dialogos->Limpiar();
    for (int i = 0; i < si; ++i) dialogos->Responder(R::Si);
    Clic("cmdBorrarConceptos");
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Articulos")), QStringLiteral("3")) << si;
  }
  // The log still holds the second round, the one that got as far as both questions.
  ASSERT_GE(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("ATENCIÓN"));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_EQ(dialogos->Mostrados()[1].titulo, QStringLiteral("ADVERTENCIA"));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  dialogos->Responder(R::Si);
  Clic("cmdBorrarConceptos");
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("Conceptos actualizados!"));
  // Row 2 held the article 0002, and only that one is gone.
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo) FROM Articulos")), QStringLiteral("0001,0003"));
  EXPECT_EQ(g->Filas(), 3);
}

TEST_F(CatalogarTest, AnArticleDeletedMeanwhileIsSkippedNeverRecreated) {
  Crear(3);
  Abrir();
  Control<QCheckBox>(*d, QStringLiteral("chkTodos"))->setChecked(true);
  // Deleted behind the window's back, after the grid was read and with its row still ticked.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Articulos WHERE Codigo = '0002'"));
  Caja("txtIndiceAumento")->setText(QStringLiteral("50"));
  dialogos->Responder(R::Si);
  Clic("cmdAumentarPrecios");
  // Two articles at 100 x 1.50, that is 1500000 each. A save that inserted the missing one would
  // give three.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) || ' ' || sum(Precio) FROM Articulos")), QStringLiteral("2 3000000"));
  EXPECT_EQ(g->Filas(), 3);
}

TEST_F(CatalogarTest, AFailureHalfWayThroughAThousandArticlesLeavesEveryOneAsItWas) {
  // The failing article must lie well inside the run, so that hundreds of changes are already made
  // when the error comes.
  const auto ids = Crear(1000);
  const QString antes = Huella();
  // The triggers abort the update or the deletion of the 500th article alone. arg replaces both
  // places marked %1 with its Id.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER falla_u BEFORE UPDATE ON Articulos WHEN old.Id = %1 BEGIN "
                                  "SELECT RAISE(ABORT, 'falla'); END;"
                                  "CREATE TRIGGER falla_d BEFORE DELETE ON Articulos WHEN old.Id = %1 BEGIN "
                                  "SELECT RAISE(ABORT, 'falla'); END")
                       .arg(ids[499]));
  Abrir();
  ASSERT_EQ(g->Filas(), 1001);
  auto* todos = Control<QCheckBox>(*d, QStringLiteral("chkTodos"));
  // respuestas is the number of confirmations the operation asks for: two for deletion, one for
  // the rest.
  const struct {
    const char* caso;
    const char* caja;
    const char* texto;
    const char* boton;
    int respuestas;
  } casos[] = {
      {"product key", "txtClaveProdServ", "43211500", "cmdAplicarClave", 1},
      {"unit key", "txtClaveUnidad", "H87", "cmdAplicarClaveUnidad", 1},
      {"raise", "txtIndiceAumento", "25", "cmdAumentarPrecios", 1},
      {"lower", "txtIndiceAumento", "25", "cmdDisminuirPrecios", 1},
      {"deletion", nullptr, nullptr, "cmdBorrarConceptos", 2},
  };
  // The five cases share one window and one table, which works only because each failure leaves
  // both as they were.
  for (const auto& c : casos) {
    todos->setChecked(true);
    if (c.caja) Caja(c.caja)->setText(QString::fromLatin1(c.texto));
    dialogos->Limpiar();
    for (int i = 0; i < c.respuestas; ++i) dialogos->Responder(R::Si);
    Clic(c.boton);
    EXPECT_EQ(Huella(), antes) << c.caso;
    const QStringList textos = dialogos->Textos();
    // One box for the database error, however many articles were selected, and then the closing
    // one that says nothing was changed.
    EXPECT_TRUE(textos.filter(QStringLiteral("Error Nº ")).size() == 1) << c.caso << ": " << textos.join(u'|').toStdString();
    EXPECT_EQ(textos.back(), QStringLiteral("No se pudo completar la operación. Ningún concepto fue modificado.")) << c.caso;
    EXPECT_FALSE(textos.contains(QStringLiteral("Conceptos actualizados!")) ||
                 textos.contains(QStringLiteral("Precios modificados!")))
        << c.caso;
    EXPECT_EQ(d->CantidadSeleccionados(), 1000) << c.caso << ": the selection stays for another try";
    // A transaction left open would swallow the next case and keep its changes from being told
    // apart.
    EXPECT_FALSE(GestorBD->EnTransaccion());
  }
}

} // namespace

namespace {

// Each bulk operation over three ticked articles, the second of which another user deleted after
// the grid was read: the two reached are changed, and the final box says so and names the one not
// reached, instead of telling the whole selection as done.
TEST_F(CatalogarTest, EachOperationTellsWhatItChangedAndNamesTheArticlesAnotherUserDeleted) {
  struct Caso {
    const char* nombre;
    const char* caja;  // the entry it takes, if any
    const char* texto;
    const char* boton;
    int preguntas;
    const char* aviso;
    const char* hecho; // how many of the articles still stored show the operation done
  };
  const Caso casos[] = {
      {"clave de productos", "txtClaveProdServ", "43211500", "cmdAplicarClave", 1, "Conceptos actualizados!",
       "SELECT count(*) FROM Articulos WHERE ClaveProdServ = '43211500'"},
      {"clave de unidad", "txtClaveUnidad", "H87", "cmdAplicarClaveUnidad", 1, "Conceptos actualizados!",
       "SELECT count(*) FROM Articulos WHERE ClaveUnidad = 'H87'"},
      // 100.00 raised 10 %: 110.00.
      {"precios", "txtIndiceAumento", "10", "cmdAumentarPrecios", 1, "Precios modificados!",
       "SELECT count(*) FROM Articulos WHERE Precio = 1100000"},
      // The two reached are gone; the fourth, not ticked, stays.
      {"borrar", nullptr, nullptr, "cmdBorrarConceptos", 2, "Conceptos actualizados!",
       "SELECT 3 - count(*) FROM Articulos"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // On the first pass d is still null, which delete accepts; later it is the window of the case
    // before, whose grid no longer matches the table.
    delete d;
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Articulos"));
    // The codes start again at 0001 for each case because they come from the loop counter and not
    // from the Ids.
    Crear(4);
    Abrir();
    Marcar({1, 2, 3});
    // After the ticks, so the selection counts three articles while only two can still be reached.
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Articulos WHERE Codigo = '0002'"));
    if (c.caja) Caja(c.caja)->setText(QString::fromLatin1(c.texto));
    dialogos->Limpiar();
    for (int i = 0; i < c.preguntas; ++i) dialogos->Responder(R::Si);
    Clic(c.boton);
    // The questions plus a single closing box: the missing article must not raise a box of its
    // own.
    ASSERT_EQ(dialogos->Mostrados().size(), static_cast<size_t>(c.preguntas + 1)) << dialogos->Textos().join(u'|').toStdString();
    EXPECT_EQ(dialogos->Textos().back(),
              QString::fromUtf8(c.aviso) + QStringLiteral("\rSe modificaron 2 de los 3 conceptos seleccionados. Otro "
                                                           "usuario eliminó mientras tanto el concepto \"0002\"."));
    // Two in each case. For the deletion, four were created and one was removed by the other user,
    // leaving 3; the operation leaves 1, and 3 - 1 is 2.
    EXPECT_EQ(Directo(QString::fromLatin1(c.hecho)), QStringLiteral("2"));
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Articulos WHERE Codigo = '0002'")), QStringLiteral("0"))
        << "none is created";
  }
}

} // namespace
