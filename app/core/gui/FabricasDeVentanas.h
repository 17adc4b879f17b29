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
QWidget* frmMakeInicioDat();
QWidget* frmSplash();
QWidget* frmHelpDesck();
QWidget* frmPac();

// Master data
QWidget* frmABM_Medidas();
QWidget* frmABM_Clientes();
QWidget* frmABM_Empresa();
QWidget* frmABM_FormasDePago();
QWidget* frmABM_CondicionesDePago();
QWidget* frmABM_Articulos();

// Tax catalogues
QWidget* frmABM_Uso_CFDI();
QWidget* frmABM_RegimenFiscal();
QWidget* frmABM_CP();
QWidget* frmABM_Metodos_de_Pago();
QWidget* frmABM_Claves_Productos_Servicios();
QWidget* frmABM_Claves_Unidades_Medidas();
QWidget* frmABM_Tipos_Relacion();

// Reports
QWidget* frmRptResumenDeVentas();
QWidget* frmRptArticulosVendidos();
QWidget* frmRptVentasMensuales();
QWidget* frmRptVentasPorClientes();
QWidget* frmRptListasDePrecios();

// Setup and administration
QWidget* frmSetUp();
QWidget* frmConfiguracionFolios();

// Setup and administration: the import of the earlier edition's data (a modal dialog, opened
// by the database-list window).
QWidget* frmImportaBD();

// Collections: receivables
QWidget* frmCtrlCxC();
QWidget* frmClientesFacturasRecibos();

// Collections: the documents tree shown in the main window on the customer `idCliente` (the
// customer window); an open tree is closed first.
void MostrarBitacora(int idCliente);

// Sales and invoicing screens
QWidget* frmABM_Ventas();

// Sales and invoicing screens: the sale window shown in the main window on the sale `idFactura`
// (the customer window, the counter invoice). With `reabrir` an open sale window is closed first
// (its own closing rules apply: it may refuse, and then nothing opens) so that a new one loads
// that sale; without it an open sale window comes forward unchanged.
void MostrarVenta(int idFactura, bool reabrir);

// Sales and invoicing screens: the counter invoice. It hands its new note to the sale window
// through frmMain::AbrirVentana(GenerarVentas), setting the property "Id_Factura" (the sale to
// show) on a sale window built then; an open sale window comes forward unchanged.
QWidget* frmFacturaMostrador();

// Collections, receipts and credit notes
QWidget* frmRegistrarCobros();
QWidget* frmNotasDeCreditos();

} // namespace Fabricas
