#pragma once
class QWidget;

// The windows that the main window's menus open: one factory each, declared here and defined in
// the window's own file, so the main window includes no window:
//
//   QWidget* Fabricas::frmABM_Medidas() { return new ::frmABM_Medidas; }
//
// A new window in the menus: its declaration here (in its subsystem's block) and the factory in
// its row of the menu table (frmMain.cpp).
namespace Fabricas {

// Application core
QWidget* frmABM_Usuarios();

// Master data
QWidget* frmABM_Medidas();
QWidget* frmABM_Clientes();
QWidget* frmABM_Empresa();
QWidget* frmABM_FormasDePago();
QWidget* frmABM_CondicionesDePago();
QWidget* frmABM_Articulos();

} // namespace Fabricas
