#pragma once
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

// The multiple-document main window: its menus and toolbar open every other window.
// Every activation refreshes the caption and the information drop-down.
//
// The menus come from one table in frmMain.cpp, one row per entry, each row carrying what it does:
// a window's factory (declared in FabricasDeVentanas.h), an action of this window, a submenu or a
// separator. Adding a window to the menus: its factory in FabricasDeVentanas.h and in its row.
class frmMain : public QMainWindow {
  Q_OBJECT
public:
  // The menu entries by control name, in the table's order; the toolbar refers to them by these.
  enum class Menu {
    Ninguno, // the menu bar itself, as a parent
    Archivo, Clientes, Usuarios, asdf, Empresa, Acuses,
    Catalogos, FormasDePago, Uso_CFDI, RegimenesFiscales, CodigosPostales, MetodosDePago, ClavesProductosServicios,
    ClavesUnidadesMedidas, TiposRelaciones,
    MisCatalogos, UnidadesMedidas, CondicionesDePago,
    Articulos, ddd, VerCarpetaPDFs, SetUp, sdf, Salir,
    Ventas, GenerarVentas, Cobros, NotasCreditos, xzxx, FacturaMostrador,
    Tresval, Cuentas, CuentasPorCobrar,
    Reportes, ResumenDeVentas, ArticulosVendidos, VentasMensuales, VentasPorClientes, ListasDePreciosPresupuestos,
    Help, About, HelpDesk, asdfasdfasdf, PaginaWeb, Comunidadonline, Manual, rayita, PAC,
  };

  // The process-wide instance, created on first use; dropped when the application quits.
  static frmMain& Instancia();
  // Drops the instance (tests).
  static void Descargar();

  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // What every activation does: skin, caption, information lines, web address.
  void Activar();
  // Runs a menu entry as the user choosing it; a switched-off entry does nothing.
  void Elegir(Menu entrada);
  // The same by the entry's control name ("Salir", "VerCarpetaPDFs").
  void Elegir(const QString& entrada);
  // Shows the window of a menu entry as choosing it does; `alCrear` runs on a window built now,
  // before it shows, while an open one comes forward unchanged. False when the entry opens no
  // window (no factory yet).
  bool AbrirVentana(Menu entrada, const std::function<void(QWidget*)>& alCrear);
  // The status line of the main window when it exists (empty: cleared); nothing otherwise.
  static void MostrarEstado(const QString& texto);
  // The caption, information lines and test-mode notice read again, when the window exists (a
  // setting that changes them was saved).
  static void Refrescar();
  // Closes the open window of a menu entry through its own closing rules; false when it refused.
  bool CerrarVentana(Menu entrada);
  // The same when the main window exists, without waiting: the window hides now and goes at the
  // next turn of the event loop, so a caller still inside one of its buttons returns safely.
  static void CerrarAbierta(Menu entrada);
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
  static const std::vector<Entrada>& TablaDeMenus();
  static const Entrada* Fila(Menu id);
  void ConstruirMenus();
  void ConstruirBarra();
  void MostrarVentana(const Entrada& e, const std::function<void(QWidget*)>& alCrear = {});
  void MostrarDialogo(const Entrada& e);
  void Encajar(QMdiSubWindow* sub);
  // The actions of the table's own rows and of the toolbar.
  void VerCarpetaPDFs();
  void AbrirManual();
  void AbrirPaginaWeb();
  void AbrirComunidad();
  void SalirAhora();
  void Cerrar();

  QMdiArea* area_;
  QToolBar* Toolbar1;
  QToolButton* info_;
  QMenu* menuInfo_;
  // Shown on the status line while the issuer stamps against the providers' test services.
  QLabel* modoDePrueba_;
  QString web_;
  std::map<Menu, QAction*> acciones_;
  std::map<Menu, QPointer<QWidget>> ventanas_;
};

// For the life of the object: the busy pointer and `texto` in the main window's status line,
// shown at once, so that the user sees why a slow piece of work (a provider's answer) holds the
// program.
class EsperaConAviso {
public:
  explicit EsperaConAviso(const QString& texto);
  ~EsperaConAviso();
  EsperaConAviso(const EsperaConAviso&) = delete;
  EsperaConAviso& operator=(const EsperaConAviso&) = delete;
};
