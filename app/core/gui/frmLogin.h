#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The login: checks a user name and password against Usuarios, loads UsuarioActual and opens
// the main window. A database whose only user is the default administrator with its initial
// password opens without asking.
class frmLogin : public QDialog {
  Q_OBJECT
public:
  explicit frmLogin(QWidget* parent = nullptr);

  // The start-up's modal display: true when a user is logged in and the main window is shown.
  static bool Iniciar();

  // False when the login can be skipped; always leaves a freshly loaded UsuarioActual.
  bool RequiereInicioDeSesion();
  // Id of the user whose name and password equal the typed texts exactly; 0 when none.
  qint32 ValidarUsuario();
  void cmdOK_Click();

private:
  QLineEdit* txtUserName;
  QLineEdit* txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QLabel* Picture1;
};

// Shows the main window after a successful login, its first reads made before it shows. False,
// with no window, when the start under way (UnInicio) meets the file held past its wait there.
bool MostrarMenuPrincipal();
