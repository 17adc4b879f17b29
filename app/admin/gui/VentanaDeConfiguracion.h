#pragma once
#include <QWidget>

class QMdiSubWindow;

// The base of the setup windows: each activation first checks the current user's Admin_Setup
// right; without it the user is told so and the window closes before anything is shown or read.
// A close asked while an activation's work runs (its fill reads through the data layer) waits
// until that work is over.
class VentanaDeConfiguracion : public QWidget {
  Q_OBJECT
public:
  explicit VentanaDeConfiguracion(QWidget* padre = nullptr);

  // Closes the window, or its child window inside the main window.
  void Cerrar();

protected:
  // Runs on each activation of a user who has the right.
  virtual void AlActivar() {}
  bool event(QEvent* evento) override;

private:
  void SeguirArea();
  void Activar();

  QMdiSubWindow* subventana_ = nullptr;
  bool rechazado_ = false;
};
