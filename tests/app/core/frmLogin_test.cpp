/*
 * Drives the login window against a test database opened afresh for every test, checking who ends
 * up in UsuarioActual and which window is left on screen. Two ways in are covered:
 * frmLogin::Iniciar, which needs no typing when the stored user matches the settings, and the
 * typed login, where a test calls RequiereInicioDeSesion, shows the window and lets Entrar fill
 * and press. Rows are changed by SQL through ruta, behind the program's back. Message boxes land
 * in dialogos, so a refusal is checked by its text instead of waiting for a click.
 */
#include "../support/EntornoPrueba.h"

#include "core/Ajustes.h"
#include "core/ManejadorBD.h"
#include "core/Usuarios.h"
#include "core/gui/frmLogin.h"
#include "core/gui/frmMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

class LoginTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
  }
  void TearDown() override {
    // A successful login shows the shared frmMain instance, which belongs to no test; it is
    // unloaded here, before the base fixture is taken down, so the next test starts without it.
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
  // Saves through Usuarios::Grabar rather than by SQL, so the text is stored as the program stores
  // it, including any replaced characters. Vende is set to -1, which tells a loaded user from the
  // blank one, whose Vende is 0.
  qint32 Nuevo(const QString& usuario, const QString& clave, const QString& nombre = QStringLiteral("Ana López")) {
    Usuarios u;
    u.setNombreCompleto(nombre);
    u.setUsuario(usuario);
    u.setClave(clave);
    u.setVende(-1);
    EXPECT_TRUE(u.Grabar());
    return u.Id();
  }
  // Types into the login window and presses Aceptar; true when the login succeeded.
  bool Entrar(frmLogin& w, const QString& usuario, const QString& clave) {
    w.findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(usuario);
    w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(clave);
    w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    // click() runs the button's handler before it returns, so the result can be read at once. A
    // dialog that was never finished reports 0, which is Rejected.
    return w.result() == QDialog::Accepted;
  }
  QString ruta;
};

TEST_F(LoginTest, TheDefaultAdministratorAloneOpensTheMainWindowAtOnce) {
  ASSERT_TRUE(frmLogin::Iniciar());
  ASSERT_TRUE(UsuarioActual);
  EXPECT_EQ(UsuarioActual->Usuario(), QStringLiteral("Pelvo"));
  EXPECT_EQ(UsuarioActual->Abm_Usuarios(), -1);
  EXPECT_TRUE(frmMain::Instancia().isVisible());
  EXPECT_TRUE(dialogos->Mostrados().empty());
  // The administrator name and password come from the private settings file.
  EXPECT_EQ(QFile::permissions(Ajustes::Archivo()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_EQ(Ajustes::UsuarioAdministrador(), QStringLiteral("Pelvo"));
}

TEST_F(LoginTest, AnythingElseAsksForTheLogin) {
  // Each case breaks one condition of the automatic entry: the password, the exact letter case of
  // the name, there being one user and no more, there being a user at all, and the settings
  // agreeing with the database.
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  } casos[] = {
      {"otra clave", [&] { SqlDirecto(ruta, QStringLiteral("UPDATE Usuarios SET Clave = 'x'")); }},
      {"nombre en otra letra", [&] { SqlDirecto(ruta, QStringLiteral("UPDATE Usuarios SET Usuario = 'pelvo'")); }},
      {"dos usuarios", [&] { Nuevo(QStringLiteral("ana"), QStringLiteral("s3creta")); }},
      {"sin usuarios", [&] { SqlDirecto(ruta, QStringLiteral("DELETE FROM Usuarios")); }},
      {"otra clave en los ajustes", [&] {
         QSettings(Ajustes::Archivo(), QSettings::IniFormat).setValue(QStringLiteral("Administrador/Clave"), QStringLiteral("otra"));
       }},
  };
  for (auto& c : casos) {
    // Both the database and the settings file are renewed, since the cases alter one or the other;
    // a leftover from the case before would ask for the login by itself and hide a failure.
    AbrirBaseDePrueba();
    QFile::remove(Ajustes::Archivo());
    c.preparar();
    frmLogin w;
    EXPECT_TRUE(w.RequiereInicioDeSesion()) << c.nombre;
    ASSERT_TRUE(UsuarioActual);
    // Needing a login leaves a blank user in place, not a null pointer: Id 0 means nobody has
    // entered yet.
    EXPECT_EQ(UsuarioActual->Id(), 0) << c.nombre;
    EXPECT_EQ(UsuarioActual->Vende(), 0) << c.nombre;
  }
}

TEST_F(LoginTest, AStoredUserLogsInWithExactNameAndPassword) {
  const qint32 ana = Nuevo(QStringLiteral("ana"), QStringLiteral("s3creta"));
  frmLogin w;
  ASSERT_TRUE(w.RequiereInicioDeSesion());
  w.show();
  ASSERT_TRUE(Entrar(w, QStringLiteral("ana"), QStringLiteral("s3creta")));
  EXPECT_EQ(UsuarioActual->Id(), ana);
  EXPECT_EQ(UsuarioActual->Vende(), -1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(frmMain::Instancia().isVisible());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(LoginTest, WrongAttemptsShowTheSameMessageAndSelectThePassword) {
  Nuevo(QStringLiteral("ana"), QStringLiteral("s3creta"));
  Nuevo(QStringLiteral("a;b--c\" OR 1=1"), QStringLiteral("x' OR '1'='1"), QStringLiteral("Raro"));
  frmLogin w;
  w.RequiereInicioDeSesion();
  w.show();
  // Wrong letter case, a trailing space, an unknown name, empty fields and quotes meant for SQL
  // must all end in the same message, which does not tell whether the name or the password was
  // wrong.
  const std::pair<QString, QString> intentos[] = {
      {QStringLiteral("ana"), QStringLiteral("S3CRETA")},
      {QStringLiteral("ANA"), QStringLiteral("s3creta")},
      {QStringLiteral("ana "), QStringLiteral("s3creta")},
      {QStringLiteral("nadie"), QStringLiteral("s3creta")},
      {QString(), QString()},
      {QStringLiteral("ana' --"), QStringLiteral("x")},
      {QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")},
      {QStringLiteral("ana"), QStringLiteral("' OR '1'='1")},
      // Stored with the acute accent in place of the apostrophe: the typed apostrophe never matches.
      {QStringLiteral("a;b--c\" OR 1=1"), QStringLiteral("x' OR '1'='1")},
  };
  auto* clave = w.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
  for (const auto& [usuario, texto] : intentos) {
    dialogos->Limpiar();
    EXPECT_FALSE(Entrar(w, usuario, texto)) << usuario.toStdString();
    ASSERT_EQ(dialogos->Mostrados().size(), 1u) << usuario.toStdString();
    const auto& d = dialogos->Mostrados()[0];
    EXPECT_EQ(d.texto, QStringLiteral("La contraseña no es válida. Vuelva a intentarlo"));
    EXPECT_EQ(d.titulo, QStringLiteral("Inicio de sesión"));
    EXPECT_EQ(d.icono, Mensajes::Icono::Ninguno);
    EXPECT_EQ(d.botones, Mensajes::Botones::Aceptar);
    EXPECT_EQ(w.focusWidget(), clave);
    // The whole password stays selected, so typing again replaces it. In the attempt with empty
    // fields both sides are empty, which Qt compares as equal even if one is null.
    EXPECT_EQ(clave->selectedText(), texto);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("txtUserName"))->text(), usuario) << "the user name stays";
  }
  EXPECT_EQ(UsuarioActual->Id(), 0);
  EXPECT_FALSE(frmMain::Instancia().isVisible());
  // The hostile name itself is plain data: with the stored form of the password it logs in.
  dialogos->Limpiar();
  // The password saved as x' OR '1'='1 is stored as x´ OR ´1´=´1, so typing the accents matches
  // where the apostrophes did not.
  EXPECT_TRUE(Entrar(w, QStringLiteral("a;b--c\" OR 1=1"), QStringLiteral("x´ OR ´1´=´1")));
  EXPECT_EQ(UsuarioActual->NombreCompleto(), QStringLiteral("Raro"));
}

TEST_F(LoginTest, EnterPressesAceptarAndEscCancels) {
  Nuevo(QStringLiteral("ana"), QStringLiteral("s3creta"));
  {
    frmLogin w;
    w.RequiereInicioDeSesion();
    w.show();
    auto* usuario = w.findChild<QLineEdit*>(QStringLiteral("txtUserName"));
    QTest::keyClicks(usuario, QStringLiteral("ana"));
    QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("txtPassword")), QStringLiteral("s3creta"));
    // Return is sent to the name field, not to the button: the dialog passes it on to its default
    // button, so the login works from either field.
    QTest::keyClick(usuario, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
  }
  {
    frmLogin w;
    w.RequiereInicioDeSesion();
    w.show();
    QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("txtUserName")), Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
  }
}

TEST_F(LoginTest, CaptionAndLook) {
  frmLogin w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvex CFDI - Facturas - Ver. " QUENTA_VERSION_TEXT));
  auto* clave = w.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
  EXPECT_EQ(clave->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
  EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("Cancelar"));
}

} // namespace
