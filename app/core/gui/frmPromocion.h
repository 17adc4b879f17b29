#pragma once
#include <QDialog>

class QLabel;

// A window that holds one picture.
class frmPromocion : public QDialog {
  Q_OBJECT
public:
  explicit frmPromocion(QWidget* parent = nullptr);

private:
  QLabel* Image1;
};
