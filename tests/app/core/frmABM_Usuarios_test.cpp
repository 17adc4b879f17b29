/*
 * Drives the user maintenance window as a person would, by pressing numbered buttons and filling
 * boxes, then checks the widgets, the recorded message boxes and the database. The fixture opens a
 * test database and loads user 1 as the logged-in user before any window exists. Answers to
 * confirmation boxes are queued in dialogos before the click that asks for them, and the recorded
 * boxes pile up until Limpiar. In the window, buttons 0 to 3 go to the first, previous, next and
 * last user, 4 searches, 5 adds, 6 edits, 7 deletes, 8 saves and 9 cancels.
 */
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/gui/frmABM_Usuarios.h"
#include "core/gui/Grilla.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

using R = Mensajes::Respuesta;

class frmABM_UsuariosTest : public EntornoPrueba {
protected:
  // The order matters: the base environment comes first, and the database must be open before user
  // 1 can be loaded from it. A failed load is fatal, so the test body does not run without a
  // logged-in user.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    // The window goes before the base class takes down the environment. If the window has already
    // been destroyed, the QPointer is null and the delete does nothing.
    delete v;
    EntornoPrueba::TearDown();
  }
  // Separate from SetUp so that a test can first add users or change rights; the window then opens
  // on that data.
  void Abrir() {
    v = new frmABM_Usuarios;
    v->show();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QCheckBox* Casilla(const char* n) { return Control<QCheckBox>(*v, QString::fromLatin1(n)); }
  // Reads the database file by its path, so an expectation does not depend on what the window
  // displays.
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // Saves through the Usuarios class with no rights set, and returns the new Id. The password goes
  // in as plain text; tests check it later with VerificarClave, since what is stored is a hash.
  qint32 Agregar(const QString& usuario, const QString& clave) {
    Usuarios u;
    u.setNombreCompleto(QStringLiteral("Nombre de ") + usuario);
    u.setUsuario(usuario);
    u.setClave(clave);
    EXPECT_TRUE(u.Grabar());
    return u.Id();
  }

  QString ruta;
  // A QPointer because the window may be destroyed by closing itself or by its MDI parent; a plain
  // pointer would then dangle in TearDown.
  QPointer<frmABM_Usuarios> v;
};

TEST_F(frmABM_UsuariosTest, OpensOnTheFirstUserInBrowseModeWithoutItsPassword) {
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Usuarios"));
  EXPECT_EQ(Caja("txtNombreCompleto")->text(), QStringLiteral("Administrador"));
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("Pelvo"));
  EXPECT_EQ(Caja("txtClave")->text(), QString()) << "the stored hash is never shown";
  EXPECT_EQ(Caja("txtClave")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Casilla("chkFacturaFinalDelDia")->isChecked());
  EXPECT_EQ(Casilla("chkConfiguraEmpresa")->text(), QStringLiteral("Administra Requisitos Fiscales "));
  // The list of enabled buttons identifies the mode: browsing enables 0 to 7 and 10, while editing
  // enables 8, 9 and 10. Save and cancel are therefore never enabled together with navigation.
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));
  EXPECT_FALSE(Caja("txtUsuario")->isEnabled());
  EXPECT_FALSE(Casilla("chkVende")->isEnabled());
  EXPECT_EQ(Boton(*v, 5)->text(), QStringLiteral("&Nuevo"));
  EXPECT_EQ(v->findChild<QPushButton*>(QStringLiteral("cmdboton_11")), nullptr);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(frmABM_UsuariosTest, NewUserValidationPutsTheFocusOnTheField) {
  Agregar(QStringLiteral("o´hara"), QStringLiteral("x"));  // an apostrophe is stored as "´"
  Abrir();
  Pulsar(*v, 5);
  EXPECT_EQ(Habilitados(*v), QStringLiteral("8 9 10"));
  EXPECT_EQ(Caja("txtUsuario")->text(), QString());
  EXPECT_FALSE(Casilla("chkVende")->isChecked());
  EXPECT_EQ(v->focusWidget(), Caja("txtNombreCompleto"));

  // Each row has one bad field, so the expected message can come only from that field. Blanks
  // count as empty, PELVO collides with the stored Pelvo despite the case, and o'hara collides
  // with the stored o´hara because the apostrophe is converted before comparing. A null title
  // stands for TituloSistema.
  const struct {
    const char* nombre;
    const char* usuario;
    const char* clave;
    const char* mensaje;
    const char* titulo;
    const char* foco;
  } casos[] = {
      {"   ", "ana", "x", "Debe ingresar el nombre completo del usuario", nullptr, "txtNombreCompleto"},
      {"Ana", " ", "x", "Debe ingresar el nombre de usuario", nullptr, "txtUsuario"},
      {"Ana", "ana", "  ", "Debe ingresar el password del usuario", nullptr, "txtClave"},
      {"Ana", "PELVO", "x", "El nombre de usuario ya existe", "Usuario Repetido", "txtUsuario"},
      {"Ana", "o'hara", "x", "El nombre de usuario ya existe", "Usuario Repetido", "txtUsuario"},
  };
  for (const auto& c : casos) {
    Caja("txtNombreCompleto")->setText(QString::fromUtf8(c.nombre));
    Caja("txtUsuario")->setText(QString::fromUtf8(c.usuario));
    Caja("txtClave")->setText(QString::fromUtf8(c.clave));
    // Focus starts on the first box, so in the rows that expect another box the refusal itself has
    // to move it.
    Caja("txtNombreCompleto")->setFocus();
    // Without this, boxes from earlier rows would remain and the count of one would fail from the
    // second row on.
    dialogos->Limpiar();
    Pulsar(*v, 8);
    ASSERT_EQ(dialogos->Mostrados().size(), 1u) << c.mensaje;
    EXPECT_EQ(dialogos->Mostrados()[0].texto, QString::fromUtf8(c.mensaje));
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, c.titulo ? QString::fromUtf8(c.titulo) : TituloSistema);
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
    EXPECT_EQ(v->focusWidget(), Caja(c.foco)) << c.mensaje;
    EXPECT_TRUE(v->EnEdicion());
  }
  // The two are user 1 and the one added at the start; none of the five refused saves reached the
  // table.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("2"));
}

TEST_F(frmABM_UsuariosTest, SavingANewUserStoresAHashAndTheTickedFlags) {
  Abrir();
  Pulsar(*v, 5);
  Caja("txtNombreCompleto")->setText(QStringLiteral("Ana Núñez"));
  Caja("txtUsuario")->setText(QStringLiteral(" ana "));
  Caja("txtClave")->setText(QStringLiteral("s3creta"));
  Casilla("chkVende")->setChecked(true);
  Casilla("chkAbmClientes")->setChecked(true);
  // Queued before the click because the save asks its question during the click. The valid fields
  // get past validation, so the confirmation is the only box shown.
  dialogos->Responder(R::No);
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?")});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Confirma la operación?"));
  EXPECT_TRUE(v->EnEdicion()) << "No keeps the edit";
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("1"));

  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  // The same edit is saved again without retyping, which works because the refused confirmation
  // left the fields untouched.
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("El registro se ha guardado correctamente."));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Operación exitosa"));
  EXPECT_FALSE(v->EnEdicion());
  EXPECT_EQ(Caja("txtClave")->text(), QString());
  Usuarios u;
  // The lookup needs the blanks as well, since the name is neither trimmed on saving nor here.
  // Blanks matter to validation only when nothing else is in the field.
  ASSERT_TRUE(u.Cargar(u.obtenerId(QStringLiteral(" ana "))));
  EXPECT_EQ(u.Usuario(), QStringLiteral(" ana ")) << "the user name is stored with its blanks";
  EXPECT_TRUE(u.VerificarClave(QStringLiteral("s3creta")));
  // Flags are stored as -1 for ticked and 0 for clear, so a comparison with 1 would fail.
  EXPECT_EQ(u.Vende(), -1);
  EXPECT_EQ(u.Abm_Clientes(), -1);
  EXPECT_EQ(u.Abm_Usuarios(), 0);
  EXPECT_EQ(u.ListasDePrecios(), 0);
}

// An empty password box means different things by mode: a new user is refused, while an edit
// leaves the stored hash alone. This is needed because the box is always shown empty, so an edit
// of another field would otherwise wipe the password.
TEST_F(frmABM_UsuariosTest, AnEmptyPasswordOnEditKeepsTheStoredOne) {
  const qint32 ana = Agregar(QStringLiteral("ana"), QStringLiteral("vieja"));
  Abrir();
  // Users are in order of entry here, so the last record is the one just added; the next line
  // confirms it before anything is changed.
  Pulsar(*v, 3);
  ASSERT_EQ(Caja("txtUsuario")->text(), QStringLiteral("ana"));
  Pulsar(*v, 6);
  EXPECT_TRUE(v->EnEdicion());
  Caja("txtNombreCompleto")->setText(QStringLiteral("Ana Cambiada"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  Usuarios u;
  ASSERT_TRUE(u.Cargar(ana));
  EXPECT_EQ(u.NombreCompleto(), QStringLiteral("Ana Cambiada"));
  EXPECT_TRUE(u.VerificarClave(QStringLiteral("vieja")));

  // The window is still on the same user after the save, so a second edit can start without
  // navigating.
  Pulsar(*v, 6);
  Caja("txtClave")->setText(QStringLiteral("nueva"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // Loaded again because u still holds the values from before the second save.
  ASSERT_TRUE(u.Cargar(ana));
  EXPECT_TRUE(u.VerificarClave(QStringLiteral("nueva")));
  // Still two rows: both saves updated the existing user and added none.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("2"));
}

// The window opens on user 1, who is also the logged-in user. Saving must refresh UsuarioActual in
// memory, or the session would go on with the old rights until the next login. The untouched
// Abm_Usuarios staying at -1 shows that the rights were reloaded and not just cleared.
TEST_F(frmABM_UsuariosTest, ChangingTheLoggedInUserReloadsItsRights) {
  Abrir();
  Pulsar(*v, 6);
  Casilla("chkVende")->setChecked(false);
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(UsuarioActual->Vende(), 0);
  EXPECT_EQ(UsuarioActual->Abm_Usuarios(), -1);
}

TEST_F(frmABM_UsuariosTest, CancelAsksAndNoKeepsTheEdit) {
  Abrir();
  Pulsar(*v, 6);
  Caja("txtNombreCompleto")->setText(QStringLiteral("Otro nombre"));
  // Pressing a disabled button has no effect, so the typed name survives and no box appears.
  Pulsar(*v, 0);
  EXPECT_TRUE(dialogos->Mostrados().empty()) << "navigation is disabled while editing";
  dialogos->Responder(R::No);
  Pulsar(*v, 9);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Está Ud. seguro de cancelar las modificaciones realizadas?")});
  EXPECT_TRUE(v->EnEdicion());
  EXPECT_EQ(Caja("txtNombreCompleto")->text(), QStringLiteral("Otro nombre"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  EXPECT_FALSE(v->EnEdicion());
  // After a confirmed cancel the fields are filled again from the stored user, which drops the
  // typed name.
  EXPECT_EQ(Caja("txtNombreCompleto")->text(), QStringLiteral("Administrador"));
}

TEST_F(frmABM_UsuariosTest, DeleteIsRefusedForTheOnlyUserAndOtherwiseShowsTheNeighbour) {
  Abrir();
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  // The confirmation comes first and the refusal second: the check for the only user runs after
  // the answer Yes.
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Textos()[0], QStringLiteral("Está Ud. seguro de eliminar el registro actual?\rSi continúa se "
                                                  "perderán los movimientos asignados a esta Propiedad..."));
  EXPECT_EQ(dialogos->Textos()[1], QStringLiteral("No puede eliminarse el único usuario del sistema"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("1"));

  Agregar(QStringLiteral("beto"), QStringLiteral("b"));
  // The new user was added after the window opened, yet button 3 reaches it, so navigation does
  // not depend on a list fixed at opening.
  Pulsar(*v, 3);
  dialogos->Responder(R::No);
  Pulsar(*v, 7);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("2")) << "No deletes nothing";
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("1"));
  // The deleted user was the last one, so the window falls back to the one before it and stays in
  // browse mode.
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("Pelvo"));
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10"));
}

TEST_F(frmABM_UsuariosTest, NavigationStopsAtTheEndsWithTheirNotices) {
  Agregar(QStringLiteral("beto"), QStringLiteral("b"));
  Abrir();
  Pulsar(*v, 1);
  // With value(), a missing box gives an empty string and a failed expectation, where indexing
  // would go out of range.
  EXPECT_EQ(dialogos->Textos().value(0), QStringLiteral("Este es el primer registro del Sistema."));
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("Pelvo"));
  Pulsar(*v, 2);
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("beto"));
  Pulsar(*v, 2);
  // The log is not cleared, so index 1 also shows that the successful step to beto added no notice
  // of its own: notice 0 came from the start, notice 1 from the end.
  EXPECT_EQ(dialogos->Textos().value(1), QStringLiteral("Este es el último registro del Sistema."));
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("beto"));
  Pulsar(*v, 0);
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("Pelvo"));
}

TEST_F(frmABM_UsuariosTest, SearchListsNoPasswordsAndPicksTheChosenUser) {
  const qint32 ana = Agregar(QStringLiteral("ana"), QStringLiteral("a"));
  Agregar(QStringLiteral("zoe"), QStringLiteral("z"));
  Abrir();
  // The handler is set before the click that opens the dialog, because the lines after that click
  // already expect the choice to have been made.
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Usuarios"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    EXPECT_EQ(g->Columnas(), 4);
    // Row 0 and column 0 are skipped; with 4 columns, columns 1 to 3 are examined. The prefix is
    // how a stored hash begins, so none may show up in the results.
    for (int f = 1; f < g->Filas(); ++f)
      for (int c = 1; c < g->Columnas(); ++c) EXPECT_FALSE(g->Texto(f, c).startsWith(QStringLiteral("scrypt$")));
    Control<QComboBox>(d, QStringLiteral("cmbCampo"))->setCurrentIndex(1);
    // Typed in capitals while the stored name is in lower case, so the match has to ignore case.
    Control<QLineEdit>(d, QStringLiteral("txtBuscar"))->setText(QStringLiteral("ANA"));
    // These numbers belong to the dialog and not to the window: 3 and then 0 search and take the
    // result, and 1, used further down, cancels.
    Pulsar(d, 3);
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(v->findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->text(), QStringLiteral("ana"));
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Id FROM Usuarios WHERE Usuario = 'ana'")), QString::number(ana));

  AlMostrarModal([](QDialog& d) { Pulsar(d, 1); });
  Pulsar(*v, 4);
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("ana")) << "a cancelled search changes nothing";
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(frmABM_UsuariosTest, AUserWithoutTheRightIsRefusedOnActivation) {
  // Cleared in memory only, which is enough because the window judges the logged-in user through
  // UsuarioActual. It must happen before the window is activated.
  UsuarioActual->setAbm_Usuarios(0);
  QMdiArea area;
  area.resize(1000, 700);
  area.show();
  v = new frmABM_Usuarios;
  // Closing then also destroys the window, so v becomes null. From addSubWindow on, the area owns
  // it, and whatever is left goes with the area before TearDown runs.
  v->setAttribute(Qt::WA_DeleteOnClose);
  QMdiSubWindow* sub = area.addSubWindow(v);
  sub->show();
  area.setActiveSubWindow(sub);
  // Lets the activation be delivered, as the rights are checked at that moment and not in the
  // constructor.
  QApplication::processEvents();
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("No tiene privilegios de usuario para realizar esta operación"));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  // A plain processEvents does not reliably carry out deferred deletes outside a running event
  // loop, so they are sent explicitly. Closing can queue further events, hence up to three rounds,
  // ending early once the window is gone.
  for (int i = 0; i < 3 && v; ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), QApplication::processEvents();
  EXPECT_TRUE(v.isNull() || !v->isVisible()) << "the window closes itself";
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

// The apostrophe is dropped as keys are typed, so o'hara becomes ohara. Text set by code skips
// that filter, which is how the validation test gets an apostrophe into the user name box.
TEST_F(frmABM_UsuariosTest, TypedApostrophesNeverReachABox) {
  Abrir();
  Pulsar(*v, 5);
  Teclear(Caja("txtUsuario"), QStringLiteral("o'hara"));
  Teclear(Caja("txtClave"), QStringLiteral("a'b"));
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("ohara"));
  EXPECT_EQ(Caja("txtClave")->text(), QStringLiteral("ab"));
}

} // namespace

namespace {

// Nobody could open this window again: the last user who may manage users keeps the right.
TEST_F(frmABM_UsuariosTest, TheLastUserWhoManagesUsersKeepsTheRight) {
  // Agregar grants no rights, so user 1 is still the only one who can manage users.
  const qint32 beto = Agregar(QStringLiteral("beto"), QStringLiteral("b"));
  Abrir();
  Pulsar(*v, 6);
  Casilla("chkAbmUsuarios")->setChecked(false);
  Pulsar(*v, 8);
  // The only box is the refusal: this check precedes the save confirmation, so no answer is
  // queued.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe quedar al menos un usuario con el permiso \"Administra "
                                                           "Usuarios\": nadie podría volver a administrar los usuarios.")});
  EXPECT_EQ(v->focusWidget(), Casilla("chkAbmUsuarios"));
  EXPECT_TRUE(v->EnEdicion());
  EXPECT_EQ(Directo(QStringLiteral("SELECT Abm_Usuarios FROM Usuarios WHERE Id = 1")), QStringLiteral("-1"));

  dialogos->Limpiar();
  // Two answers are used in order: the first confirms the cancel, the second the delete. The
  // delete is then refused despite the Yes and although two users exist, because it would remove
  // the last one holding the right.
  dialogos->Responder(R::Si);
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  Pulsar(*v, 7);
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("No puede eliminarse el último usuario con el permiso \"Administra "
                                                      "Usuarios\": nadie podría volver a administrar los usuarios."));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("2"));
  EXPECT_EQ(Caja("txtUsuario")->text(), QStringLiteral("Pelvo"));

  // Once another user holds it, both are allowed.
  SqlDirecto(ruta, QStringLiteral("UPDATE Usuarios SET Abm_Usuarios = -1 WHERE Id = %1").arg(beto));
  dialogos->Limpiar();
  // The right was given to beto directly in the database, behind the open window, so this save
  // succeeds only if the holders are looked up in the database at that time.
  Pulsar(*v, 6);
  Casilla("chkAbmUsuarios")->setChecked(false);
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_FALSE(v->EnEdicion());
  EXPECT_EQ(Directo(QStringLiteral("SELECT Abm_Usuarios FROM Usuarios WHERE Id = 1")), QStringLiteral("0"));
  dialogos->Responder(R::Si);
  // With beto holding the right, user 1 is neither the only user nor the last manager, so both
  // delete checks pass and one row remains.
  Pulsar(*v, 7);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Usuarios")), QStringLiteral("1"));
}

TEST_F(frmABM_UsuariosTest, EditarPutsTheFocusOnTheFirstField) {
  Abrir();
  Pulsar(*v, 6);
  EXPECT_EQ(v->focusWidget(), Caja("txtNombreCompleto"));
}

} // namespace
