#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Creates a new issuer database as a checked copy of the template and adds it to the list.
class frmCrearNuevoEmisor : public QDialog {
  Q_OBJECT
public:
  explicit frmCrearNuevoEmisor(QWidget* parent = nullptr);

private:
  void cmdSelCarpeta_Click();
  void cmdCrearEmisor_Click();

  QLabel* lblTexto;
  QGroupBox* Frame1;
  QLineEdit* txtPath;
  QPushButton* cmdSelCarpeta;
  QGroupBox* Frame2;
  QLineEdit* txtNombreArchivo;
  QPushButton* cmdCrearEmisor;
};
