#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The stamp balance: asks the stamping provider, through the library, how many stamps the issuer
// has left, and shows the answer in a message box and in the window until the next query.
class frmSaldoTimbres : public QWidget {
  Q_OBJECT
public:
  explicit frmSaldoTimbres(QWidget* parent = nullptr);

  // The click of Command1.
  void ConsultarSaldo();

private:
  QLabel* lblRFC;
  QPushButton* Command1;
  QPlainTextEdit* txtSaldo;
};
