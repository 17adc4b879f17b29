#pragma once
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// The pop-up that explains a field: a heading and its explanation (lines split by CR LF).
// One window serves the whole program; it keeps the last texts until they are set again.
class frmExplicacion : public QDialog {
  Q_OBJECT
public:
  // The process-wide window, created on first use.
  static frmExplicacion& Instancia();
  // Drops the window (tests).
  static void Descargar();

  explicit frmExplicacion(QWidget* parent = nullptr);

  void setTitulo(const QString& titulo);
  void setExplicacion(const QString& explicacion);

private:
  QLineEdit* txtTitulo;
  QPlainTextEdit* txtExplicacion;
};
