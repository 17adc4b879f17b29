// The maintenance-window pattern on a window built only from it, over a table of the test's own.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/gui/FormularioABM.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using R = Mensajes::Respuesta;

// A record with three columns reached by position. The numbers 0, 1 and 2 in the accessors follow
// the order of the column list in TablaPrueba, so reordering that list without changing them would
// mix the fields up.
class Prueba : public EntidadBD {
public:
  Prueba() : EntidadBD(TablaPrueba()) {}
  QString codigo() const { return Texto(0); }
  void setcodigo(const QString& v) { PonerTexto(0, v); }
  QString Nombre() const { return Texto(1); }
  void setNombre(const QString& v) { PonerTexto(1, v); }
  qint32 Activo() const { return Entero(2); }
  void setActivo(qint32 v) { PonerEntero(2, v); }
  static const Tabla& TablaPrueba() {
    // Static, so the description is built once, on the first call, and shared by all the records.
    static const Tabla t{"Prueba", "Codigo", {{"Codigo", Tipo::Texto}, {"Nombre", Tipo::Texto}, {"Activo", Tipo::Bandera}}};
    return t;
  }
};

class frmABM_Prueba : public FormularioABMDe<Prueba> {
public:
  // Builds controls that differ in how the base treats them, with object names by which the tests
  // find them. The permission is the user's Abm_Clientes, which tests withdraw with
  // setAbm_Clientes(0). The single entry in propios becomes button 11, and the one in ayudas the
  // tooltip of button 4.
  frmABM_Prueba()
      : FormularioABMDe<Prueba>({.nombre = QStringLiteral("frmABM_Prueba"),
                                 .titulo = QStringLiteral("Prueba"),
                                 .ancho = 6000,
                                 .alto = 4000,
                                 .permiso = &Usuarios::Abm_Clientes,
                                 .propios = {QStringLiteral("Bitácora")},
                                 .ayudas = {QStringLiteral("Buscar prueba")}},
                                nullptr) {
    auto* l = new QVBoxLayout(AreaDatos());
    auto* etiqueta = new QLabel(QStringLiteral("Código"), AreaDatos());
    etiqueta->setObjectName(QStringLiteral("lblCodigo"));
    // This tag keeps the label's caption when the window is cleared for a new record. lblNota has
    // no tag and so serves as the counterexample that loses its text.
    etiqueta->setProperty("tag", QStringLiteral("NoBorrar"));
    auto* nota = new QLabel(QStringLiteral("nota"), AreaDatos());
    nota->setObjectName(QStringLiteral("lblNota"));
    txtCodigo = new QLineEdit(AreaDatos());
    txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
    txtNombre = new QLineEdit(AreaDatos());
    txtNombre->setObjectName(QStringLiteral("txtNombre"));
    chkActivo = new QCheckBox(QStringLiteral("Activo"), AreaDatos());
    chkActivo->setObjectName(QStringLiteral("chkActivo"));
    auto* grilla = new QTableWidget(2, 2, AreaDatos());
    grilla->setObjectName(QStringLiteral("grdHistoria"));
    // This tag keeps the grid enabled in both modes. It does not protect the contents: the two
    // rows made above are gone once a new record is begun.
    grilla->setProperty("tag", QStringLiteral("no"));
    // The list type is written out because the controls have different pointer types, from which
    // none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{etiqueta, nota, txtCodigo, txtNombre, chkActivo, grilla})
      l->addWidget(w);
  }
  // Sum of the numbers of the own buttons that reached BotonPropio: one press of button 11 gives
  // 11, and a second accepted press would show as 22.
  int propios = 0;
  int trabajos = 0;
  // A slot of the window's own that reaches the database.
  bool Trabajar() {
    // Passes on the answer of Ejecutar: true when the job was run, false when the window was busy,
    // in which case the counter stays as it was.
    return Ejecutar([this] { ++trabajos; });
  }

protected:
  // Inside the class R() is the base's current record; the member hides the alias R that the tests
  // use for dialog answers.
  void MostrarDatos() override {
    txtCodigo->setText(R().codigo());
    txtNombre->setText(R().Nombre());
    chkActivo->setChecked(R().Activo() != 0);
  }
  void CopiarAlRegistro() override {
    R().setcodigo(txtCodigo->text());
    R().setNombre(txtNombre->text());
    // True is stored as -1, but MostrarDatos accepts whatever is not 0 as checked.
    R().setActivo(chkActivo->isChecked() ? -1 : 0);
  }
  // Rechazar shows the message, moves the focus to the control at fault and supplies the result
  // that stops the save. The empty code is tested first, so the database is asked only about a
  // code with text. Passing the record's own id lets an edited record keep its code.
  bool ValidarDatos() override {
    if (txtCodigo->text().trimmed().isEmpty())
      return Rechazar(txtCodigo, QStringLiteral("Falta el código"), TituloSistema);
    if (R().getExisteCodigo(R().Id(), txtCodigo->text()))
      return Rechazar(txtCodigo, QStringLiteral("El código ya existe"), TituloSistema);
    return true;
  }
  // The query yields three columns for two headings and two widths: Id comes first and has no
  // heading of its own.
  Busqueda DatosDeBusqueda() const override {
    return {QStringLiteral("Búsqueda de Pruebas"), QStringLiteral("SELECT Id, Codigo, Nombre FROM Prueba ORDER BY Id"),
            {QStringLiteral("Código"), QStringLiteral("Nombre")}, {1000, 3000}};
  }
  void BotonPropio(Boton boton) override { propios += static_cast<int>(boton); }

  QLineEdit* txtCodigo;
  QLineEdit* txtNombre;
  QCheckBox* chkActivo;
};

class FormularioABMTest : public EntornoPrueba {
protected:
  // The application object must exist before a widget is made, and the database must be open
  // before the user is loaded. The NOCASE column makes 'a' and 'A' the same code, which the
  // duplicate test relies on. The table starts with three rows, A, B and C, of which B alone is
  // inactive.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE Prueba (Id INTEGER PRIMARY KEY AUTOINCREMENT, Codigo TEXT COLLATE "
                                    "NOCASE, Nombre TEXT, Activo INTEGER);"
                                    "INSERT INTO Prueba (Codigo, Nombre, Activo) VALUES ('A', 'Alfa', -1), "
                                    "('B', 'Beta', 0), ('C', 'Gama', -1)"));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  // The window goes before the environment it works with. v is a QPointer, so it is null if the
  // window was already destroyed, and deleting null does nothing.
  void TearDown() override {
    delete v;
    EntornoPrueba::TearDown();
  }
  void Abrir() {
    v = new frmABM_Prueba;
    v->show();
  }
  // Finds a control of the open window by object name; the type defaults to QLineEdit, the usual
  // case here.
  template <class T = QLineEdit>
  T* C(const char* n) {
    return Control<T>(*v, QString::fromLatin1(n));
  }
  QString Directo(const char* sql) { return ConsultaDirecta(ruta, QString::fromLatin1(sql)); }

  QString ruta;
  QPointer<frmABM_Prueba> v;
};

TEST_F(FormularioABMTest, ModesSwitchDataControlsButNotTheTaggedOnes) {
  Abrir();
  // Buttons are known by number throughout: 0, 2 and 3 go to the first, next and last record, 4
  // searches, 5 begins a new record, 6 edits, 8 saves, 9 leaves edit mode and 10 exits. While
  // viewing, 8 and 9 are off; while editing, of all these 8, 9 and 10 remain.
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10 11"));
  EXPECT_EQ(Boton(*v, 4)->toolTip(), QStringLiteral("Buscar prueba"));
  EXPECT_EQ(Boton(*v, 11)->text(), QStringLiteral("Bitácora"));
  EXPECT_FALSE(C("txtCodigo")->isEnabled());
  EXPECT_FALSE(C<QLabel>("lblCodigo")->isEnabled());
  EXPECT_TRUE(C<QTableWidget>("grdHistoria")->isEnabled()) << "tag NO, in any letter case";
  Pulsar(*v, 11);
  EXPECT_EQ(v->propios, 11);

  Pulsar(*v, 5);
  EXPECT_EQ(Habilitados(*v), QStringLiteral("8 9 10"));
  EXPECT_TRUE(C("txtCodigo")->isEnabled());
  EXPECT_TRUE(C<QLabel>("lblCodigo")->isEnabled());
  EXPECT_TRUE(C<QTableWidget>("grdHistoria")->isEnabled());
  EXPECT_EQ(C<QLabel>("lblCodigo")->text(), QStringLiteral("Código")) << "NoBorrar keeps the caption";
  EXPECT_EQ(C<QLabel>("lblNota")->text(), QString());
  EXPECT_EQ(C("txtCodigo")->text(), QString());
  // The window had opened on A, whose Activo is -1, so an unchecked box shows that it was really
  // cleared.
  EXPECT_FALSE(C<QCheckBox>("chkActivo")->isChecked());
  EXPECT_EQ(C<QTableWidget>("grdHistoria")->rowCount(), 0) << "a grid keeps its header alone";
  Pulsar(*v, 11);
  EXPECT_EQ(v->propios, 11) << "the window's own button is off while editing";
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(FormularioABMTest, WalkSaveTwiceAndDuplicateCheck) {
  Abrir();
  Pulsar(*v, 3);
  // The last record is reached without a message, since the list compared below holds just the one
  // from the press of button 2.
  EXPECT_EQ(C("txtCodigo")->text(), QStringLiteral("C"));
  Pulsar(*v, 2);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Este es el último registro del Sistema.")});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloAplicacion());

  Pulsar(*v, 6);
  // A lower-case a clashes with the stored A while C is being edited, because the column ignores
  // case.
  C("txtCodigo")->setText(QStringLiteral("a"));
  // The focus is put elsewhere first, so that finding it on txtCodigo afterwards proves that the
  // refusal moved it.
  C("txtNombre")->setFocus();
  dialogos->Limpiar();
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El código ya existe")});
  EXPECT_EQ(v->focusWidget(), C("txtCodigo"));
  C("txtCodigo")->setText(QStringLiteral("C"));
  // The answer has to be queued before the press, as the save asks its question during that call.
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_FALSE(v->EnEdicion()) << "its own code passes the check";

  Pulsar(*v, 5);
  C("txtCodigo")->setText(QStringLiteral("D"));
  C<QCheckBox>("chkActivo")->setChecked(true);
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // Editing straight after saving a new record depends on the window having taken over the new
  // row's id. Otherwise the second save would insert again and the count would be 5 instead of 4.
  Pulsar(*v, 6);
  C("txtNombre")->setText(QStringLiteral("Delta"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Directo("SELECT count(*) FROM Prueba"), QStringLiteral("4")) << "the second save updates the new row";
  // The expected text is the name Delta followed by -1, the stored form of the checked box.
  EXPECT_EQ(Directo("SELECT Nombre || Activo FROM Prueba WHERE Codigo = 'D'"), QStringLiteral("Delta-1"));
}

TEST_F(FormularioABMTest, AFailedSaveStaysInEditModeWithoutTheSuccessNotice) {
  Abrir();
  // The trigger aborts an INSERT and leaves other statements alone, so the failure comes from the
  // database after validation has passed.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON Prueba BEGIN SELECT RAISE(ABORT, 'lleno'); END"));
  Pulsar(*v, 5);
  C("txtCodigo")->setText(QStringLiteral("Z"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // Two dialogs are the question before saving and the error; a success notice would make a third.
  // The error's number is not compared, only its opening words.
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_TRUE(dialogos->Textos()[1].startsWith(QStringLiteral("Error Nº ")));
  EXPECT_TRUE(v->EnEdicion());
  EXPECT_EQ(C("txtCodigo")->text(), QStringLiteral("Z"));
  EXPECT_EQ(Directo("SELECT count(*) FROM Prueba"), QStringLiteral("3"));
}

TEST_F(FormularioABMTest, ARecordThatCannotBeLoadedKeepsTheDisplay) {
  Abrir();
  // The row is removed while the window shows A, so B was still there when the window opened.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Prueba WHERE Codigo = 'B'"));
  Pulsar(*v, 2);
  EXPECT_EQ(C("txtCodigo")->text(), QStringLiteral("C")) << "the walk goes past a row deleted meanwhile";
  // A row deleted while the search window lists it cannot be loaded.
  AlMostrarModal([this](QDialog& d) {
    // Runs while the search window is open with its list already read: A is deleted first and then
    // chosen with the dialog's button 0. Swapping these two lines would let the record load
    // normally.
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Prueba WHERE Codigo = 'A'"));
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Ha ocurrido un error al mostrar los datos.")});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Exclamacion);
  // The failed load leaves C on display and does not blank the controls or show half a record.
  EXPECT_EQ(C("txtCodigo")->text(), QStringLiteral("C"));
}

TEST_F(FormularioABMTest, ThePermissionIsTestedOnEveryActivation) {
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  v = new frmABM_Prueba;
  // With this attribute closing also destroys the window, which is what turns v null further down.
  v->setAttribute(Qt::WA_DeleteOnClose);
  QMdiSubWindow* sub = area.addSubWindow(v);
  sub->show();
  // A second subwindow is needed because activating one that is already active changes nothing;
  // going to this one and back gives a fresh activation to test.
  auto* otra = area.addSubWindow(new QLabel(QStringLiteral("otra")));
  otra->show();
  area.setActiveSubWindow(otra);
  area.setActiveSubWindow(sub);
  QApplication::processEvents();
  EXPECT_TRUE(dialogos->Mostrados().empty()) << "a permitted user sees nothing";

  // The right is withdrawn while the window is open, so a check made only at opening would miss
  // it.
  UsuarioActual->setAbm_Clientes(0);
  area.setActiveSubWindow(otra);
  area.setActiveSubWindow(sub);
  // A plain processEvents does not carry out deferred deletions posted at this level, so they are
  // sent explicitly. Several rounds are made because handling one event may post others.
  for (int i = 0; i < 3; ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), QApplication::processEvents();
  // Exactly one message is expected, even though closing the window causes further changes of
  // activation.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No tiene privilegios de usuario para realizar esta operación")});
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(FormularioABMTest, ExitClosesEvenInEditModeWithoutAsking) {
  Abrir();
  Pulsar(*v, 6);
  C("txtNombre")->setText(QStringLiteral("cambiado"));
  Pulsar(*v, 10);
  QApplication::processEvents();
  // Closing hides this window without destroying it, since Abrir does not set the delete-on-close
  // attribute; v may still be used here.
  EXPECT_FALSE(v->isVisible());
  EXPECT_TRUE(dialogos->Mostrados().empty());
  // The typed name is dropped: exit neither saves it nor asks about it.
  EXPECT_EQ(Directo("SELECT Nombre FROM Prueba WHERE Codigo = 'A'"), QStringLiteral("Alfa"));
}

} // namespace

namespace {

TEST_F(FormularioABMTest, AWindowOfItsOwnIsTestedWhenItBecomesActive) {
  // Withdrawn before opening, so the very first activation is the one refused.
  UsuarioActual->setAbm_Clientes(0);
  Abrir();
  v->activateWindow();
  // Activation of a top-level window arrives through the event loop, not inside the call above.
  // The loop waits for the window to close, with a limit of 20 rounds so that a failure ends the
  // test and does not hang it.
  for (int i = 0; i < 20 && v && v->isVisible(); ++i) QApplication::processEvents();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No tiene privilegios de usuario para realizar esta operación")});
  EXPECT_FALSE(v->isVisible());
}

} // namespace

namespace {

// The data layer lets events run while a statement runs; a click, a slot of the window's own or
// a close that arrives meanwhile must not act on the window in the middle of its work.
TEST_F(FormularioABMTest, NothingActsOnTheWindowWhileItsWorkRuns) {
  Abrir();
  // Going to the last record first makes the next-record button show its message, and that dialog
  // gives the handler a moment inside running work.
  Pulsar(*v, 3);
  // Starts as true, so the false expected later also proves that the handler ran and was turned
  // away.
  bool trabajoDentro = true;
  // Three intrusions are made from within the dialog: a button press, a slot of the window's own
  // and a close. The first two must be dropped, the close put off.
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo&) {
    Pulsar(*v, 0);
    trabajoDentro = v->Trabajar();
    v->close();
  };
  Pulsar(*v, 2); // "Este es el último registro del Sistema." while the next-record work runs
  // The handler refers to local variables and would close the window again on the next dialog, so
  // it is removed before going on.
  dialogos->alMostrar = {};
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Este es el último registro del Sistema.")});
  EXPECT_EQ(C("txtCodigo")->text(), QStringLiteral("C")) << "the click on first did nothing";
  EXPECT_FALSE(trabajoDentro);
  EXPECT_EQ(v->trabajos, 0);
  EXPECT_TRUE(v->isVisible()) << "the close waits for the end of the work";
  QApplication::processEvents();
  EXPECT_FALSE(v->isVisible()) << "and then happens";
  // Once the work has ended the guard is lifted, and the same call that was refused now runs, even
  // though the window is hidden.
  EXPECT_TRUE(v->Trabajar());
  EXPECT_EQ(v->trabajos, 1);
}

// A field added through the base: the label keeps its caption when the window is cleared and
// follows the mode switch; a text box gets its length.
class frmABM_Campos : public FormularioABMDe<Prueba> {
public:
  // Adds one field in each of the two ways: a text box in the form layout, limited to 5
  // characters, and a check box in a grid. The braces {g, 0, 1, 2} mean row 0, label in column 1
  // and a control two columns wide, which therefore starts in column 2. The cast result is used
  // directly, so the data area must have a QFormLayout by then.
  frmABM_Campos() : FormularioABMDe<Prueba>({.nombre = QStringLiteral("frmABM_Campos")}, nullptr) {
    AgregarCampo({"lblCodigo", QStringLiteral("Código"), "txtCodigo", 5});
    auto* g = new QGridLayout;
    qobject_cast<QFormLayout*>(AreaDatos()->layout())->addRow(g);
    AgregarCampo<QCheckBox>({"lblActivo", QStringLiteral("Activo"), "chkActivo"}, {g, 0, 1, 2});
    grilla = g;
  }
  QGridLayout* grilla;

protected:
  // Nothing is shown, stored or checked here; the overrides exist because the window could not be
  // built without them, and the test looks at the controls alone.
  void MostrarDatos() override {}
  void CopiarAlRegistro() override {}
  bool ValidarDatos() override { return true; }
  Busqueda DatosDeBusqueda() const override { return {QString(), QString(), {}, {}}; }
};

TEST_F(FormularioABMTest, FieldsAddedByTheBaseCarryTheirLabel) {
  // This window lives on the stack and is gone when the test ends; the fixture's v stays null.
  frmABM_Campos w;
  w.show();
  auto* etiqueta = Control<QLabel>(w, QStringLiteral("lblCodigo"));
  auto* caja = Control<QLineEdit>(w, QStringLiteral("txtCodigo"));
  EXPECT_EQ(caja->maxLength(), 5);
  EXPECT_EQ(qobject_cast<QFormLayout*>(w.findChild<QWidget*>(QStringLiteral("Datos"))->layout())->labelForField(caja),
            etiqueta);
  // Starting at -1 and 0 means that a control missing from the grid cannot pass for one in row 0,
  // column 2.
  int fila = -1, columna = -1, filas = 0, columnas = 0;
  w.grilla->getItemPosition(w.grilla->indexOf(Control<QCheckBox>(w, QStringLiteral("chkActivo"))), &fila, &columna,
                            &filas, &columnas);
  // The row span is read because the call requires it, but it is not compared.
  EXPECT_EQ(QList<int>({fila, columna, columnas}), QList<int>({0, 2, 2}));
  EXPECT_EQ(w.grilla->itemAtPosition(0, 1)->widget(), Control<QLabel>(w, QStringLiteral("lblActivo")));

  Pulsar(w, 5);
  EXPECT_TRUE(etiqueta->isEnabled());
  EXPECT_EQ(etiqueta->text(), QStringLiteral("Código")) << "cleared with the window, the label keeps its caption";
  // With the answer queued, button 9 leaves edit mode, and the label is disabled together with its
  // field.
  dialogos->Responder(R::Si);
  Pulsar(w, 9);
  EXPECT_FALSE(etiqueta->isEnabled());
}

} // namespace
