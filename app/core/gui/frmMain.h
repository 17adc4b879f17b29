#pragma once
#include <QMainWindow>
#include <QPointer>
#include <map>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

// Creates a window for the main window's menus: `&CrearVentana<frmABM_Clientes>`.
template <class Ventana>
QWidget* CrearVentana() {
  return new Ventana;
}

// The multiple-document main window: its menus and toolbar open every other window.
// Every activation refreshes the caption and the information drop-down.
class frmMain : public QMainWindow {
  Q_OBJECT
public:
  // The process-wide instance, created on first use.
  static frmMain& Instancia();
  // Drops the instance (tests).
  static void Descargar();

  explicit frmMain(QWidget* parent = nullptr);

  // What every activation does: skin, caption, information lines, web address.
  void Activar();
  // Runs a menu entry by its control name, as the user choosing it ("Salir", "VerCarpetaPDFs").
  void Elegir(const QString& entrada);
  // The toolbar's click handler: dispatches on the button's key (letter case counts).
  void Toolbar1_ButtonClick(const QString& clave);

  QMdiArea* Area() const { return area_; }
  QString DireccionWeb() const { return web_; }

  // One row of the menu table (frmMain.cpp).
  struct Entrada;

protected:
  void changeEvent(QEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

private:
  void ConstruirMenus();
  void ConstruirBarra();
  void MostrarVentana(const Entrada& e);
  void VerCarpetaPDFs();

  QMdiArea* area_;
  QToolBar* Toolbar1;
  QToolButton* info_;
  QMenu* menuInfo_;
  QString web_;
  std::map<QString, QAction*> acciones_;
  std::map<QString, QPointer<QWidget>> ventanas_;
};
