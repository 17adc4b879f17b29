// The seven tax catalogue windows: what they share, table-driven over all of them, and the
// CFDI-use window through its controls as a user drives it.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "catalogues/RegimenFiscal.h"
#include "catalogues/Uso_CFDI.h"
#include "catalogues/gui/frmABM_CP.h"
#include "catalogues/gui/frmABM_Claves_Productos_Servicios.h"
#include "catalogues/gui/frmABM_Claves_Unidades_Medidas.h"
#include "catalogues/gui/frmABM_Metodos_de_Pago.h"
#include "catalogues/gui/frmABM_RegimenFiscal.h"
#include "catalogues/gui/frmABM_Tipos_Relacion.h"
#include "catalogues/gui/frmABM_Uso_CFDI.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

namespace {

using R = Mensajes::Respuesta;

// One row describes one window: how to build it, the names of its controls and the texts it must
// show. The shared test reads nothing else about a window, so a difference between windows has to
// be a field here.
struct Ventana {
  const char* nombre;
  // A function and not a window, because a widget can only be built once the application exists,
  // and the fixture opens the database first too.
  std::function<FormularioABM*()> crear;
  const char* tabla;
  const char* titulo;
  // Fifteen twips make a pixel in the test's checks: 8595 by 3060 is 573 by 204.
  int ancho, alto; // twips
  // Object name of the key's text box. The label's name is derived from it: txtCodigo without its
  // first three letters gives lblCodigo.
  const char* clave;
  const char* descripcion;
  const char* otros;          // other text boxes, blank-separated
  const char* sinClave;       // message 1
  const char* sinDescripcion; // message 2
  const char* duplicado;      // message 3
  // Serves three times: as the row shown on opening, as the key that must be refused as a
  // duplicate, and as the row picked in the search.
  const char* primera;        // the key of the first row of the template
  bool mayusculas;            // the description turns typed letters to capitals
  const char* tituloGuardado; // nullptr: the application title
  const char* busqueda;
  const char* columnas; // captions, "|"-separated
  // Without these ticks the window would stop at a check of its own before it reaches the
  // duplicate key.
  const char* casillas; // check boxes to tick for a valid record (blank-separated)
};

// Titles, messages and captions are read as UTF-8 and may carry accents; object names, table names
// and keys are read as Latin-1 and must stay ASCII. A new catalogue window gets the shared checks
// by adding a row.
const Ventana kVentanas[] = {
    {"frmABM_Uso_CFDI", [] { return new frmABM_Uso_CFDI; }, "Uso_CFDI", "Catálogo de Usos de CFDI", 8595, 3060,
     "txtCodigo", "txtUso", "", "El código de uso de CFDI es un dato obligatorio.",
     "El uso del CFDI es un dato obligatorio.", "El código ingresado ya existe en base de datos.", "G01", false,
     nullptr, "Ventana de Búsqueda de Uso de CFDI", "Codigo|Uso", "chkMoral"},
    {"frmABM_RegimenFiscal", [] { return new frmABM_RegimenFiscal; }, "RegimenFiscal", "Catálogo de Regimenes Fiscales",
     7530, 3105, "txtCodigo", "txtRegimen", "", "El código es un dato obligatorio.",
     "El régimen fiscal es un dato obligatorio.", "El código ingresado ya existe en base de datos.", "601", false,
     nullptr, "Ventana de Búsqueda de Regímenes fiscales", "Codigo|Régimen", ""},
    {"frmABM_CP", [] { return new frmABM_CP; }, "CP", "Catálogo de Códigos Postales", 6360, 2550, "txtCP", "txtEstado",
     "", "El código postal es un dato obligatorio.", "El Estado es un dato obligatorio.",
     "El CP ingresado ya existe en base de datos.", "01000", false, nullptr, "Ventana de Búsqueda de CP", "CP|Estado",
     ""},
    {"frmABM_Metodos_de_Pago", [] { return new frmABM_Metodos_de_Pago; }, "Metodos_de_Pago",
     "Catálogo de Métodos de Pagos", 6210, 2970, "txtCodigo", "txtMetodo", "", "El código es un dato obligatorio.",
     "El método de pago es un dato obligatorio.", "El código ingresado ya existe en base de datos.", "PUE", false,
     nullptr, "Ventana de Búsqueda de Metodos_de_Pago", "Codigo|Metodo", ""},
    {"frmABM_Claves_Productos_Servicios", [] { return new frmABM_Claves_Productos_Servicios; },
     "Claves_Productos_Servicios", "Catálogo de Claves de Productos y Servicios", 8745, 2865, "txtClave",
     "txtDescripcion", "", "Debe ingresar la clave.", "Debe ingresar la descripción.",
     "La clave ingresada ya existe en base de datos.", "01010101", true, nullptr,
     "Ventana de Búsqueda de Claves_Productos_Servicios", "Clave|Descripcion", ""},
    {"frmABM_Claves_Unidades_Medidas", [] { return new frmABM_Claves_Unidades_Medidas; }, "Claves_Unidades_Medidas",
     "Catálogo de Claves de Unidades de Medida", 7860, 3210, "txtClave", "txtNombre", "txtSimbolo txtDescripcion",
     "La clave es un dato obligatorio.", "El nombre es un dato obligatorio.",
     "La clave ingresada ya existe en base de datos.", "18", false, nullptr,
     "Ventana de Búsqueda de Claves_Unidades_Medidas", "Clave|Nombre", ""},
    {"frmABM_Tipos_Relacion", [] { return new frmABM_Tipos_Relacion; }, "Tipos_Relacion",
     "Tipos de Relaciones entre CFDIs", 8745, 3030, "txtCodigo", "txtDescripcion", "",
     "El código es un dato obligatorio.", "La descripción es un dato obligatorio.",
     "El código ingresado ya existe en base de datos.", "01", true, "Operación exitosa",
     "Ventana de Búsqueda de Tipos_Relacion", "Codigo|Descripcion", ""},
};

// Gives each test a database of its own and holds the window under test. The tests act through the
// window's controls and then read the database file by its path, so they see what was stored and
// not what the window believes.
class CatalogoVentanaTest : public EntornoPrueba {
protected:
  // The base fixture goes first; the application must exist before any window, and the database
  // must be open before a window reads its catalogue.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>(); // no rights at all: these windows ask for none
  }
  // Takes things down in reverse: the catalogue window, then the main window, then the base
  // fixture's own things. Deleting is harmless when the window has already gone, since v is then
  // null.
  void TearDown() override {
    delete v;
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
  // Takes over the window. A window already held is not deleted here, so a test that opens several
  // must delete the one before.
  void Abrir(FormularioABM* w) {
    v = w;
    v->show();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QString Filas(const char* tabla) {
    return ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tabla)));
  }

  QString ruta;
  // Turns null by itself when the window is destroyed, for example on its own exit, so the later
  // delete can't free it twice.
  QPointer<FormularioABM> v;
};

// Takes every window through one full round: browse, a new record with its refusals, save, edit,
// search and exit. Later steps rely on earlier ones, as the edit works on the record just saved.
TEST_F(CatalogoVentanaTest, EverySevenWindowsSharedBehaviour) {
  // The large catalogues cut short: the search grid then loads at once.
  SqlDirecto(ruta,
             QStringLiteral("DELETE FROM CP WHERE Id > 20; DELETE FROM Claves_Productos_Servicios WHERE Id > 20"));
  for (const Ventana& w : kVentanas) {
    SCOPED_TRACE(w.nombre);
    // The recorded messages outlive a window; without this the previous window's would be counted
    // as this one's.
    dialogos->Limpiar();
    Abrir(w.crear());
    EXPECT_EQ(v->objectName(), QString::fromLatin1(w.nombre));
    EXPECT_EQ(v->windowTitle(), QString::fromUtf8(w.titulo));
    // The height as given; the width as given unless the button rows need more.
    EXPECT_EQ(v->height(), w.alto / 15);
    // With 8595 twips the width is 573 pixels, or the layout's minimum where that is larger.
    EXPECT_EQ(v->width(), std::max(w.ancho / 15, v->minimumSizeHint().width()));
    EXPECT_TRUE(dialogos->Mostrados().empty());
    // Browse on the first row of the catalogue, fields disabled.
    EXPECT_EQ(Caja(w.clave)->text(), QString::fromLatin1(w.primera));
    EXPECT_FALSE(Caja(w.clave)->isEnabled());
    EXPECT_FALSE(Caja(w.descripcion)->text().isEmpty());
    // The button numbers, as these tests use them: 0 first, 1 previous, 2 next, 3 last, 4 search,
    // 5 new, 6 edit, 7 delete, 8 accept, 9 cancel, 10 exit. Browsing leaves out accept and cancel;
    // editing leaves just those two and exit.
    EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));
    EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lbl") + QString::fromLatin1(w.clave).mid(3))->text().size() > 0);

    // Previous on the first row.
    Pulsar(*v, 1);
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Este es el primer registro del Sistema.")});
    EXPECT_EQ(Caja(w.clave)->text(), QString::fromLatin1(w.primera));

    // New: cleared and enabled; apostrophes never arrive; the checks in order.
    Pulsar(*v, 5);
    EXPECT_EQ(Habilitados(*v), QStringLiteral("8 9 10"));
    EXPECT_EQ(Caja(w.clave)->text(), QString());
    EXPECT_TRUE(Caja(w.clave)->isEnabled());
    for (const QString& n : QString::fromLatin1(w.otros).split(u' ', Qt::SkipEmptyParts))
      EXPECT_EQ(Caja(n.toLatin1().constData())->text(), QString());
    // A key of blanks alone counts as missing, although blanks around a real key are kept further
    // down.
    Teclear(Caja(w.clave), QStringLiteral("   "));
    // Moves the focus off the key first; otherwise the check that the refusal brings it back would
    // hold without the window doing anything.
    Caja(w.descripcion)->setFocus();
    dialogos->Limpiar();
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(w.sinClave)});
    ASSERT_GE(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
    EXPECT_EQ(v->focusWidget(), Caja(w.clave));
    Caja(w.clave)->clear();
    // The key typed is already taken while the description is still empty. The message about the
    // description shows that it is checked before the duplicate.
    Teclear(Caja(w.clave), QString::fromLatin1(w.primera));
    dialogos->Limpiar();
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(w.sinDescripcion)});
    EXPECT_EQ(v->focusWidget(), Caja(w.descripcion));
    // Typed key by key, since the apostrophe is dropped and capitals are made as letters arrive.
    // The ñ must turn into Ñ as well.
    Teclear(Caja(w.descripcion), QStringLiteral("o'sea añejo"));
    EXPECT_EQ(Caja(w.descripcion)->text(), w.mayusculas ? QStringLiteral("OSEA AÑEJO") : QStringLiteral("osea añejo"));
    for (const QString& n : QString::fromLatin1(w.casillas).split(u' ', Qt::SkipEmptyParts))
      Control<QCheckBox>(*v, n)->setChecked(true);
    dialogos->Limpiar();
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(w.duplicado)});
    EXPECT_EQ(v->focusWidget(), Caja(w.clave));
    // Counted after the refusals and before the first save, as the base for the two counts that
    // follow.
    const QString filas = Filas(w.tabla);

    // A new key is saved as typed, blanks kept.
    Caja(w.clave)->setText(QStringLiteral(" ZZ9 "));
    dialogos->Limpiar();
    // The answer is laid down before the press, because the save question comes up and is answered
    // inside it.
    dialogos->Responder(R::Si);
    Pulsar(*v, 8);
    // The question and then the confirmation; the ASSERT guards the reads at index 1 below.
    ASSERT_EQ(dialogos->Textos().size(), 2);
    EXPECT_EQ(dialogos->Textos()[1], QStringLiteral("El registro se ha guardado correctamente."));
    EXPECT_EQ(dialogos->Mostrados()[1].titulo, w.tituloGuardado ? QString::fromUtf8(w.tituloGuardado) : TituloSistema);
    EXPECT_EQ(Filas(w.tabla), QString::number(filas.toInt() + 1));
    EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));
    EXPECT_EQ(Caja(w.clave)->text(), QStringLiteral(" ZZ9 "));

    // Edit and accept at once: its own row is no duplicate.
    Pulsar(*v, 6);
    dialogos->Limpiar();
    dialogos->Responder(R::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos().value(1), QStringLiteral("El registro se ha guardado correctamente."));
    // Still one more than at the start: the edit rewrote its row and added none.
    EXPECT_EQ(Filas(w.tabla), QString::number(filas.toInt() + 1));

    // The search: its title and captions; the chosen row is shown.
    const QStringList columnas = QString::fromUtf8(w.columnas).split(u'|');
    // Set before the search button is pressed, as the press does not return until the modal dialog
    // closes.
    AlMostrarModal([&](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), QString::fromUtf8(w.busqueda));
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      // Row 0 holds the captions, and the two visible ones checked here stand in columns 2 and 3.
      // A found record must therefore lie below row 0.
      EXPECT_EQ(g->Texto(0, 2), columnas[0]);
      EXPECT_EQ(g->Texto(0, 3), columnas[1]);
      const int fila = g->BuscarFila(QString::fromLatin1(w.primera), 1, 2);
      ASSERT_GT(fila, 0);
      g->setFilaActual(fila);
      Pulsar(d, 0);
    });
    Pulsar(*v, 4);
    // The window stood on the record just saved, so the first key here proves that the choice in
    // the search moved it.
    EXPECT_EQ(Caja(w.clave)->text(), QString::fromLatin1(w.primera));

    // Exit in edit mode asks nothing.
    Pulsar(*v, 6);
    dialogos->Limpiar();
    Pulsar(*v, 10);
    // Lets a close or deletion that was left to the event loop happen before the window is looked
    // at.
    QApplication::processEvents();
    EXPECT_TRUE(dialogos->Mostrados().empty());
    // Exit may destroy the window or merely hide it; both pass.
    EXPECT_TRUE(v.isNull() || !v->isVisible());
    // Frees a window that was just hidden before the next pass puts another in v.
    delete v;
  }
}

TEST_F(CatalogoVentanaTest, AnEmptyCatalogueLeavesOnlyNewAndExit) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Tipos_Relacion"));
  Abrir(new frmABM_Tipos_Relacion);
  // The message comes on opening, before any button is pressed.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se han encontrado registros en el Sistema.")});
  EXPECT_EQ(Habilitados(*v), QStringLiteral("5 10"));
  Pulsar(*v, 5);
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo")) << "this window puts the focus on the key";
}

// The CFDI-use window as a user drives it.
class frmABM_Uso_CFDITest : public CatalogoVentanaTest {
protected:
  QCheckBox* Casilla(const char* n) { return Control<QCheckBox>(*v, QString::fromLatin1(n)); }
  // Reads one stored use as code|text|natural|legal, with -1 for a ticked box and 0 for an
  // unticked one. Where no row has the code the answer is the text <sin filas>, which the tests
  // compare with to prove a row is absent.
  QString Fila(const QString& codigo) {
    return ConsultaDirecta(ruta, QStringLiteral("SELECT Codigo || '|' || Uso || '|' || P_Fisica || '|' || P_Moral FROM "
                                                "Uso_CFDI WHERE Codigo = '%1'")
                                     .arg(codigo));
  }
};

// The order is that of the Ids and not of the codes: D10 comes after G02 and right before the
// last, P01.
TEST_F(frmABM_Uso_CFDITest, BrowseWalksTheCatalogueInIdOrder) {
  Abrir(new frmABM_Uso_CFDI);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G01"));
  EXPECT_EQ(Caja("txtUso")->text(), QStringLiteral("Adquisición de mercancías"));
  EXPECT_TRUE(Casilla("chkFisica")->isChecked());
  EXPECT_TRUE(Casilla("chkMoral")->isChecked());
  EXPECT_FALSE(Casilla("chkFisica")->isEnabled());
  Pulsar(*v, 2);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G02"));
  Pulsar(*v, 3);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("P01"));
  Pulsar(*v, 1);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("D10"));
  EXPECT_TRUE(Casilla("chkFisica")->isChecked());
  EXPECT_FALSE(Casilla("chkMoral")->isChecked()) << "D10 is for natural persons only";
  Pulsar(*v, 3);
  // Next on the last row keeps the row and gives a message, as previous does on the first.
  Pulsar(*v, 2);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Este es el último registro del Sistema.")});
  Pulsar(*v, 0);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G01"));
}

TEST_F(frmABM_Uso_CFDITest, NewUseNeedsAPersonTypeAndStoresMinusOne) {
  Abrir(new frmABM_Uso_CFDI);
  Pulsar(*v, 5);
  EXPECT_FALSE(Casilla("chkFisica")->isChecked()) << "check boxes cleared";
  Caja("txtCodigo")->setText(QStringLiteral("X01"));
  Caja("txtUso")->setText(QStringLiteral("Uso de prueba"));
  Caja("txtUso")->setFocus();
  Pulsar(*v, 8);
  // A single message: the missing person type stops the save before its question is asked.
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Debe definir si el codigo es para persona física o moral.")});
  EXPECT_EQ(v->focusWidget(), Caja("txtUso")) << "the focus stays where it was";
  EXPECT_TRUE(v->EnEdicion());
  Casilla("chkFisica")->setChecked(true);
  Casilla("chkMoral")->setChecked(true);
  dialogos->Responder(R::No); // the save question answered No: nothing written, still editing
  Pulsar(*v, 8);
  EXPECT_EQ(Fila(QStringLiteral("X01")), QStringLiteral("<sin filas>"));
  EXPECT_TRUE(v->EnEdicion());
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Fila(QStringLiteral("X01")), QStringLiteral("X01|Uso de prueba|-1|-1"));
}

TEST_F(frmABM_Uso_CFDITest, EditChangesTheShownRowAndARepeatedCodeIsRefused) {
  Abrir(new frmABM_Uso_CFDI);
  Pulsar(*v, 2); // G02
  Pulsar(*v, 6);
  EXPECT_EQ(Habilitados(*v), QStringLiteral("8 9 10"));
  // The box for legal persons stays ticked, so the record is still valid and is stored as 0|-1.
  Casilla("chkFisica")->setChecked(false);
  Caja("txtUso")->setText(QStringLiteral("Devoluciones"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Fila(QStringLiteral("G02")), QStringLiteral("G02|Devoluciones|0|-1"));

  Pulsar(*v, 6);
  Caja("txtCodigo")->setText(QStringLiteral("G03"));
  dialogos->Limpiar();
  Pulsar(*v, 8);
  // The repeated code is refused before the save question, so this is the one message.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El código ingresado ya existe en base de datos.")});
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  // Cancel answered No keeps the typed code; Yes shows the stored row again.
  dialogos->Responder(R::No);
  Pulsar(*v, 9);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G03"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G02"));
  EXPECT_EQ(Fila(QStringLiteral("G02")), QStringLiteral("G02|Devoluciones|0|-1"));
}

TEST_F(frmABM_Uso_CFDITest, AUseThatASaleNamesIsNotDeletedAnotherIs) {
  // A sale keeps its use as text, the code followed by its description, and not as an Id; the
  // window has to find G01 inside that text.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Uso_Del_CFDI) VALUES ('G01 - Adquisición de mercancías')"));
  Abrir(new frmABM_Uso_CFDI);
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  // The question comes first and the refusal after the Yes, so a use in demand still asks before
  // it is kept.
  ASSERT_EQ(dialogos->Textos().size(), 2);
  EXPECT_EQ(dialogos->Textos()[0], QStringLiteral("Está Ud. seguro de eliminar el registro actual?\rSi continúa se "
                                                  "perderán los movimientos asignados a esta Propiedad..."));
  EXPECT_EQ(
      dialogos->Textos()[1],
      QStringLiteral("El código G01 no puede eliminarse del catálogo porque lo usan:\r- 1 notas de venta o facturas"));
  EXPECT_EQ(Fila(QStringLiteral("G01")), QStringLiteral("G01|Adquisición de mercancías|-1|-1"));
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G01"));
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));

  Pulsar(*v, 2); // G02: nothing names it
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  // Just the question: a deletion that succeeds adds no message of its own.
  EXPECT_EQ(dialogos->Textos().size(), 1);
  EXPECT_EQ(Fila(QStringLiteral("G02")), QStringLiteral("<sin filas>"));
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("G01")) << "the row before the deleted one";
}

TEST_F(CatalogoVentanaTest, TheSatCataloguesMenuOpensOneInstanceOfEachWindow) {
  // Replaces the fixture's user, who has no rights, before the main window is first asked for; the
  // entries are then expected to be enabled.
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.show();
  const std::pair<const char*, const char*> entradas[] = {
      {"Uso_CFDI", "frmABM_Uso_CFDI"},
      {"RegimenesFiscales", "frmABM_RegimenFiscal"},
      {"CodigosPostales", "frmABM_CP"},
      {"MetodosDePago", "frmABM_Metodos_de_Pago"},
      {"ClavesProductosServicios", "frmABM_Claves_Productos_Servicios"},
      {"ClavesUnidadesMedidas", "frmABM_Claves_Unidades_Medidas"},
      {"TiposRelaciones", "frmABM_Tipos_Relacion"},
  };
  for (const auto& [entrada, ventana] : entradas) {
    auto* accion = m.findChild<QAction*>(QString::fromLatin1(entrada));
    ASSERT_NE(accion, nullptr) << entrada;
    EXPECT_TRUE(accion->isEnabled()) << entrada;
    m.Elegir(QString::fromLatin1(entrada));
    // Chosen a second time on purpose: fourteen choices must leave seven windows.
    m.Elegir(QString::fromLatin1(entrada));
  }
  QApplication::processEvents();
  const auto subs = m.Area()->subWindowList();
  // Stops here on another count, since the loop below reads seven positions.
  ASSERT_EQ(subs.size(), 7);
  // The area lists its windows in the order they were created, so position i belongs to the entry
  // chosen i-th.
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(subs[static_cast<qsizetype>(i)]->widget()->objectName(), QString::fromLatin1(entradas[i].second));
  // The first window opened is by now behind the other six, so being active again shows that the
  // choice raised it.
  m.Elegir(QStringLiteral("Uso_CFDI"));
  EXPECT_EQ(m.Area()->activeSubWindow(), subs[0]) << "an open window comes forward";
}

} // namespace
