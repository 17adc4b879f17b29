/*
 * Decides at start-up whether a login is needed, checks the typed name and password, and opens the
 * main window. Iniciar asks RequiereInicioDeSesion first, then either shows the main window
 * directly or runs the dialog, whose OK handler goes through ValidarUsuario to
 * MostrarMenuPrincipal. Both paths fill the shared UsuarioActual before the main window takes the
 * name from it. UnInicio::Detenido is asked after the reads, because a start that was stopped must
 * not be taken for a wrong password or a missing user.
 */
#include "core/gui/frmLogin.h"

#include "core/Ajustes.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "core/gui/GeneralVentanas.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

bool MostrarMenuPrincipal() {
  frmMain& m = frmMain::Instancia();
  // Never a window on a caption or a mode it could not read: they are read before it shows, and
  // again as it shows (its first activation, where a close pressed at once is met).
  m.Activar();
  if (UnInicio::Detenido()) return false;
  m.show();
  m.Activar();
  if (!UnInicio::Detenido()) return true;
  // Hidden, not destroyed: the instance stays until the application quits or Descargar drops it.
  m.hide();
  return false;
}

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent), txtUserName(new QLineEdit(this)), txtPassword(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("Aceptar"), this)), cmdCancel(new QPushButton(QStringLiteral("Cancelar"), this)),
      Picture1(new QLabel(this)) {
  setObjectName(QStringLiteral("frmLogin"));
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  Picture1->setObjectName(QStringLiteral("Picture1"));

  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
  Picture1->setAlignment(Qt::AlignCenter);

  auto* campos = new QGridLayout;
  campos->addWidget(new QLabel(QStringLiteral("Usuario"), this), 0, 0);
  campos->addWidget(txtUserName, 0, 1);
  campos->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
  campos->addWidget(txtPassword, 1, 1);
  txtUserName->setFixedWidth(Twips(2445));
  txtPassword->setFixedWidth(Twips(2445));
  auto* botones = new QHBoxLayout;
  botones->addWidget(cmdOK);
  botones->addWidget(cmdCancel);
  campos->addLayout(botones, 2, 0, 1, 2);
  auto* capa = new QHBoxLayout(this);
  capa->addLayout(campos);
  capa->addWidget(Picture1);
  setTabOrder(txtUserName, txtPassword);
  setTabOrder(txtPassword, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  AplicarSkin(this);
  setWindowTitle(QStringLiteral("Korvex CFDI - Facturas - Ver. %1.%2.%3")
                     .arg(QUENTA_VERSION_MAJOR)
                     .arg(QUENTA_VERSION_MINOR)
                     .arg(QUENTA_VERSION_PATCH));
  // The layout fixes the dialog at its preferred size, so the user cannot stretch it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool frmLogin::Iniciar() {
  frmLogin w;
  const bool requiere = w.RequiereInicioDeSesion();
  // The users the start could not read decide nothing: it ends.
  if (UnInicio::Detenido()) return false;
  if (!requiere) return MostrarMenuPrincipal();
  // Accepted comes from cmdOK_Click alone, after the main window is shown; Cancelar and the close
  // button give false.
  return w.exec() == QDialog::Accepted;
}

bool frmLogin::RequiereInicioDeSesion() {
  // Asking is the default; one failed condition is enough to keep it. With two users the login is
  // asked even if one of them is the unchanged administrator.
  bool requiere = true;
  qint32 id = 0;
  Usuarios administrador;
  if (administrador.GetCantidadDeUsuario() == 1 && administrador.CargarPrimero() &&
      administrador.Usuario() == Ajustes::UsuarioAdministrador() &&
      administrador.VerificarClave(Ajustes::ClaveAdministrador())) {
    requiere = false;
    id = administrador.Id();
  }
  // When a login is needed, id is still 0 here and this object only stands in until cmdOK_Click
  // replaces it with the validated user.
  UsuarioActual = std::make_unique<Usuarios>();
  UsuarioActual->Cargar(id);
  return requiere;
}

qint32 frmLogin::ValidarUsuario() {
  // Several ids can come back for one text: with Ana and ANA stored, typing ANA passes over the
  // first and tests the password against the second.
  const QString usuario = txtUserName->text();
  // The look-up ignores letter case; the exact comparison is here.
  for (const qint32 id : Usuarios::IdsDelUsuario(usuario)) {
    Usuarios u;
    if (u.Cargar(id) && u.Usuario() == usuario && u.VerificarClave(txtPassword->text())) return u.Id();
  }
  return 0;
}

void frmLogin::cmdOK_Click() {
  const qint32 id = ValidarUsuario();
  // A user the start could not read is no wrong password: the start ends.
  if (UnInicio::Detenido()) {
    reject();
    return;
  }
  if (id < 1) {
    Dialogos().Mostrar(Mensajes::Icono::Ninguno, QStringLiteral("Inicio de sesión"),
                       QStringLiteral("La contraseña no es válida. Vuelva a intentarlo"));
    // The dialog stays open for another try, with the password selected so that typing replaces
    // it.
    txtPassword->setFocus();
    txtPassword->selectAll();
    return;
  }
  UsuarioActual = std::make_unique<Usuarios>();
  UsuarioActual->Cargar(id);
  if (UnInicio::Detenido() || !MostrarMenuPrincipal()) {
    reject();
    return;
  }
  accept();
}
