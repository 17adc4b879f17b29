#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The start-up choice of the working issuer database when the list names several.
// Sets RutaBD and closes on a valid choice; closing it otherwise leaves RutaBD empty.
class frmSeleccionarBdInicial : public QDialog {
  Q_OBJECT
public:
  explicit frmSeleccionarBdInicial(QWidget* parent = nullptr);

  void LlenarGrilla();
  void cmdIniciarSesion_Click();

private:
  void vsGrilla_Click();

  QLabel* SkinLabel1;
  QTableWidget* vsGrilla;
  QLineEdit* txtBdElegida;
  QPushButton* cmdIniciarSesion;
};
