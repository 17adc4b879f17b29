#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The administration of the issuer-database list: add an existing database, remove one, open
// its folder, create a new issuer database, import. Nothing here changes the working database.
// It belongs to the setup: only a user with the Admin_Setup right opens it.
class frmMakeInicioDat : public QDialog {
  Q_OBJECT
public:
  explicit frmMakeInicioDat(QWidget* parent = nullptr);

  // Shows the window modally; a user without Admin_Setup is told so and it does not show.
  int exec() override;

  void LlenarGrilla();

private:
  void vsGrilla_Click();
  void cmdAbrirCarpeta_Click();
  void cmdBuscarBD_Click();
  void cmdQuitarBdDeLaLista_Click();
  void cmdCrearNuevoEmisor_Click();
  void cmdImportarBD_Click();

  QLabel* SkinLabel1;
  QLabel* SkinLabel2;
  QTableWidget* vsGrilla;
  QLineEdit* txtBdElegida;
  QPushButton* cmdCrearNuevoEmisor;
  QPushButton* cmdQuitarBdDeLaLista;
  QPushButton* cmdBuscarBD;
  QPushButton* cmdImportarBD;
  QPushButton* cmdAbrirCarpeta;
  QPushButton* cmdSalir;
};
