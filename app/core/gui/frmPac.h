#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The stamping provider's fixed data, with a button that opens its web page.
class frmPac : public QDialog {
  Q_OBJECT
public:
  explicit frmPac(QWidget* parent = nullptr);

private:
  QLabel* lblNota;
  QPushButton* Command1;
};
