/*
 * Checks the window of measurement units over a table emptied for each test, and how the main
 * window opens, reuses and scrolls its child windows. Units are added either through the window or
 * by Agregar, and the outcome is read from the message log, the boxes and the table. The set of
 * enabled buttons tells the state: "5 10" when the table was found empty, and all but 8 and 9
 * while browsing. The last two tests go through the shared main window instead of Abrir, which is
 * why TearDown unloads it.
 */
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/Usuarios.h"
#include "core/gui/frmABM_Usuarios.h"
#include "core/gui/frmMain.h"
#include "core/gui/GeneralVentanas.h"
#include "masterdata/Medidas.h"
#include "masterdata/gui/frmABM_Medidas.h"
#include "core/gui/Grilla.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

namespace {

using R = Mensajes::Respuesta;

class frmABM_MedidasTest : public EntornoPrueba {
protected:
  // Deleting the table's row in sqlite_sequence as well makes SQLite number the units from 1
  // again.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    // An empty list, not the units a new database comes with (those are the template's tests).
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Medidas; DELETE FROM sqlite_sequence WHERE name = 'Medidas'"));
    UsuarioActual = std::make_unique<Usuarios>(); // no rights at all: this window asks for none
  }
  // The main window is one shared instance, so its child windows would carry over to the next test
  // if it weren't unloaded. Both windows go before the environment they use.
  void TearDown() override {
    delete v;
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
  void Abrir() {
    v = new frmABM_Medidas;
    v->show();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  // A failed ASSERT in a helper leaves only the helper; the test goes on and fails at its own
  // checks.
  void Agregar(const QString& codigo, const QString& medida) {
    Medidas m;
    m.setcodigo(codigo);
    m.setMedida(medida);
    ASSERT_TRUE(m.Grabar());
  }
  QString Filas() { return ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Medidas")); }

  QString ruta;
  QPointer<frmABM_Medidas> v;
};

TEST_F(frmABM_MedidasTest, AnEmptyTableLeavesOnlyNewAndExit) {
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Unidades de Medidas para Facturación"));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se han encontrado registros en el Sistema.")});
  // Habilitados lists the indexes of the enabled buttons: here just new and exit.
  EXPECT_EQ(Habilitados(*v), QStringLiteral("5 10"));
  EXPECT_FALSE(Caja("txtCodigo")->isEnabled());
  EXPECT_EQ(Caja("txtCodigo")->text(), QString());
  EXPECT_EQ(Caja("txtCodigo")->maxLength(), 50);
  EXPECT_EQ(Caja("txtMedida")->maxLength(), 255);
}

TEST_F(frmABM_MedidasTest, NewUnitsAreSavedAsTypedEvenWithARepeatedCode) {
  Abrir();
  // Drops the notice given on opening an empty table, so that the next comparison sees only what
  // the save says.
  dialogos->Limpiar();
  Pulsar(*v, 5);
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  Caja("txtCodigo")->setText(QStringLiteral("   "));
  // Moves the focus away, so that finding it in the code box afterwards proves the failed check
  // put it there.
  Caja("txtMedida")->setFocus();
  Pulsar(*v, 8);
  // A code of blanks alone counts as missing, and the refusal comes before any confirmation is
  // asked.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe ingresar todos los datos requeridos antes de continuar.")});
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  EXPECT_EQ(Filas(), QStringLiteral("0"));

  Caja("txtCodigo")->setText(QStringLiteral(" kg"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("El registro se ha guardado correctamente."));
  // The brackets make the leading blank visible in the comparison.
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT '[' || Codigo || '|' || Medida || ']' FROM Medidas")),
            QStringLiteral("[ kg|]")) << "leading blank kept, empty name accepted";
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));

  // Edit and save again: the same row.
  Pulsar(*v, 6);
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  Caja("txtMedida")->setText(QStringLiteral("Kilogramo; métrico"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // The count stays at 1, so saving after an edit updates the row instead of adding one.
  EXPECT_EQ(Filas(), QStringLiteral("1"));

  Pulsar(*v, 5);
  // Differs from the stored code just in case, and both rows are kept.
  Caja("txtCodigo")->setText(QStringLiteral(" KG"));
  Caja("txtMedida")->setText(QStringLiteral("otro"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Filas(), QStringLiteral("2")) << "no duplicate test in this window";
  // The class can tell that the code exists; the window saves the repeated one all the same.
  EXPECT_TRUE(Medidas().getExisteCodigo(0, QStringLiteral(" kg")));
}

TEST_F(frmABM_MedidasTest, CancellingANewUnitOnAnEmptyTableReturnsToTheEmptyState) {
  Abrir();
  Pulsar(*v, 5);
  Caja("txtCodigo")->setText(QStringLiteral("pz"));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  // Once the cancellation is confirmed, the window looks for a record to show, finds none and
  // gives the opening notice again.
  EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("Está Ud. seguro de cancelar las modificaciones realizadas?"),
                                             QStringLiteral("No se han encontrado registros en el Sistema.")}));
  EXPECT_EQ(Habilitados(*v), QStringLiteral("5 10"));
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("pz")) << "nothing is shown over what was typed";
  EXPECT_FALSE(Caja("txtCodigo")->isEnabled());
  EXPECT_EQ(Filas(), QStringLiteral("0"));
}

TEST_F(frmABM_MedidasTest, CancellingANewUnitShowsTheLastOne) {
  Agregar(QStringLiteral("a"), QStringLiteral("uno"));
  Agregar(QStringLiteral("b"), QStringLiteral("dos"));
  Abrir();
  // Opens on the first unit but goes to the last one after the cancellation, not back to the one
  // shown before.
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("a"));
  Pulsar(*v, 5);
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("b"));
}

TEST_F(frmABM_MedidasTest, SearchListsByCodeThenNameAndPicks) {
  Agregar(QStringLiteral("pz"), QStringLiteral("Pieza"));
  // Added with zeta before alfa and pz before kg, so the order of insertion can't pass for the
  // expected one.
  Agregar(QStringLiteral("kg"), QStringLiteral("Kilo zeta"));
  Agregar(QStringLiteral("kg"), QStringLiteral("Kilo alfa"));
  Abrir();
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Medidas"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    EXPECT_EQ(g->Texto(0, 2), QStringLiteral("Codigo"));
    EXPECT_EQ(g->Texto(0, 3), QStringLiteral("Unidad de Medida"));
    EXPECT_EQ(g->AnchoColumna(2), 1500);
    EXPECT_EQ(g->Texto(1, 3), QStringLiteral("Kilo alfa"));
    EXPECT_EQ(g->Texto(2, 3), QStringLiteral("Kilo zeta"));
    EXPECT_EQ(g->Texto(3, 2), QStringLiteral("pz"));
    // Row 0 holds the headings, so row 2 is the second unit, Kilo zeta; button 0 takes it back to
    // the window.
    g->setFilaActual(2);
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(Caja("txtMedida")->text(), QStringLiteral("Kilo zeta"));
}

TEST_F(frmABM_MedidasTest, DeletingTheOnlyUnitShowsAnEmptyRecordInBrowseMode) {
  Agregar(QStringLiteral("kg"), QStringLiteral("Kilo"));
  Abrir();
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  EXPECT_EQ(Filas(), QStringLiteral("0"));
  EXPECT_EQ(Caja("txtCodigo")->text(), QString());
  // After a deletion the buttons stay as in browsing, unlike the "5 10" of a window opened on an
  // empty table.
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));
}

TEST_F(frmABM_MedidasTest, TheMainWindowMenuOpensOneInstanceOfEachWindow) {
  // Replaces the user without rights from SetUp by the stored one, with whom both menu entries are
  // expected to be enabled.
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.show();
  for (const char* entrada : {"UnidadesMedidas", "Usuarios"}) {
    auto* accion = m.findChild<QAction*>(QString::fromLatin1(entrada));
    // Ends the test before a missing action is dereferenced.
    ASSERT_NE(accion, nullptr);
    EXPECT_TRUE(accion->isEnabled()) << entrada;
    // Chosen twice on purpose: the second time must bring back the open window, so two entries
    // give two subwindows and not four.
    m.Elegir(QString::fromLatin1(entrada));
    m.Elegir(QString::fromLatin1(entrada));
  }
  QApplication::processEvents();
  const auto subs = m.Area()->subWindowList();
  ASSERT_EQ(subs.size(), 2);
  EXPECT_EQ(subs[0]->widget()->objectName(), QStringLiteral("frmABM_Medidas"));
  EXPECT_EQ(subs[1]->widget()->objectName(), QStringLiteral("frmABM_Usuarios"));
  EXPECT_EQ(m.Area()->activeSubWindow(), subs[1]);
  // The program's icon, not the toolkit's, on every child window.
  const QImage icono = IconoDelPrograma().pixmap(16, 16).toImage();
  // Compared as images because QIcon has no equality operator.
  for (QMdiSubWindow* sub : subs) EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), icono);
}

TEST_F(frmABM_MedidasTest, OnASmallMainWindowTheAreaScrollsToTheLowerButtons) {
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.resize(640, 480);
  m.show();
  m.Elegir(QStringLiteral("Usuarios"));
  QApplication::processEvents();
  // value(0) gives null for an empty list, where indexing would be undefined; the assertion below
  // relies on that.
  QMdiSubWindow* sub = m.Area()->subWindowList().value(0);
  ASSERT_NE(sub, nullptr);
  // Placed at the corner so that only its size, and not where it was opened, makes it overflow the
  // area.
  sub->move(0, 0);
  QApplication::processEvents();
  QWidget* vista = m.Area()->viewport();
  // Without this the scrolling below would prove nothing, since a window that fits shows its
  // buttons anyway.
  ASSERT_FALSE(vista->rect().contains(sub->frameGeometry())) << "the window is larger than the area";
  for (QScrollBar* barra : {m.Area()->horizontalScrollBar(), m.Area()->verticalScrollBar()})
    barra->setValue(barra->maximum());
  QApplication::processEvents();
  // The last navigation button sits in the lower right corner.
  QPushButton* ultimo = Boton(*sub->widget(), 3);
  // mapTo needs an ancestor of the button; a subwindow is a child of the area's viewport, so the
  // result already takes the scrolling into account.
  const QRect lugar(ultimo->mapTo(vista, QPoint(0, 0)), ultimo->size());
  EXPECT_TRUE(vista->rect().contains(lugar)) << "the lower buttons can be reached";
}

} // namespace
