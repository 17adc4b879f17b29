#pragma once
#include <QDialog>

class QLabel;

// The about window: the program's name and version.
class frmSplash : public QDialog {
  Q_OBJECT
public:
  explicit frmSplash(QWidget* parent = nullptr);

  // "KORVEX CFDI CxC - Ver.1.0.42" for version 1.0.42.
  static QString Titulo(int mayor, int menor, int revision);

private:
  QLabel* imgLogo;
  QLabel* lblProducto;
  QLabel* lblDescripcion;
  QLabel* lblVersion;
};
