#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The distributor's web address (WEB_DISTRIBUIDOR, or the built-in page when it is empty),
// read afresh each time the window is made; its button opens it.
class frmHelpDesck : public QDialog {
  Q_OBJECT
public:
  explicit frmHelpDesck(QWidget* parent = nullptr);

private:
  QLabel* Image1;
  QPushButton* lblUrl;
  QPushButton* Command1;
};
