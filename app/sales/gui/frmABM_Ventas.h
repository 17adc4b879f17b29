#pragma once
#include "core/gui/FormularioABM.h"
#include "records/Ventas.h"
#include "sales/AccionesVenta.h"
#include "sales/ConsultasVenta.h"
#include "sales/LineaVenta.h"

#include <functional>
#include <optional>
#include <vector>

class Grilla;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

// The sale window: a sale is entered as a sales note with its customer, payment choices and
// lines, saved with its lines in one transaction, browsed, edited while it is a note and deleted
// with its lines. Stamping, cancelling, downloading, printing, mail and copies are actions of
// other files (AccionesVenta) that its buttons call. Needs the user's Vende right. The lines it
// read stay noted in the record apart from the grid's edits: a save or delete reaches the note only
// while its row and every line are as read, and a shown note another user changed in any column
// or line is read again at the next notice of a change.
//
// What other windows and the stamping code use:
//   setId_Factura(id) before the first show: the sale shown at load (else the first one);
//   IdVentaActual(): the sale shown (0 when none is stored);
//   Recargar(): the shown sale read again from the database and shown in browse mode;
//   Ocupada(): true while a piece of the window's work runs (then no button acts and the
//   window cannot move to another sale); EjecutarAccionLarga(accion) runs a long action so.
class frmABM_Ventas : public FormularioABMDe<Ventas> {
public:
  explicit frmABM_Ventas(QWidget* padre = nullptr);

  void setId_Factura(qint32 id) { idFactura_ = id; }
  qint32 IdVentaActual() const;
  void Recargar();
  using FormularioABM::Ocupada;
  // False, nothing run, when other work of the window is under way.
  bool EjecutarAccionLarga(const std::function<void()>& accion);

  // The sale window's routines by their own names; most are the work of a button.
  void NuevaVenta();   // button 5: a new sales note
  bool ValidarVenta(); // the checks of button 8, in order; false after the first refusal
  bool GrabarVenta();  // the save of button 8 once validated: the sale and its lines in one transaction
  void BorrarVenta();  // button 7: the question, then the note and its lines deleted
  void BuscarVenta();  // button 4: the search window, then the chosen sale
  void CargarDetalle();   // the shown sale's stored lines into the grid
  void CargarArticulos(); // the article cache read again
  // Buttons 11 and 12: the preview (pdf false) or the PDF of the shown sale; a sales note goes
  // to ImprimirNotaDeVenta.
  void ImprimirFactura(bool pdf, bool sinMensaje);
  void ImprimirNotaDeVenta(bool pdf);
  // The grid's lines into the report data file temp.txt; false when it could not be written.
  bool GrabarDetalleParaReporte();

protected:
  void Preparar() override;
  void PrimeraCarga() override;
  void AlActivar() override;
  void MostrarDatos() override;
  void Proponer() override;
  bool PuedeEditarse() override;
  void AlEditar() override;
  bool ValidarDatos() override;
  void CopiarAlRegistro() override;
  bool GrabarRegistro() override;
  void DespuesDeGrabar() override;
  bool ConfirmarEliminacion() override;
  bool PuedeEliminarse() override;
  Busqueda DatosDeBusqueda() const override;
  void BotonPropio(Boton boton) override;
  void closeEvent(QCloseEvent* evento) override;

private:
  void Construir();
  QWidget* ConstruirEncabezado();
  QWidget* ConstruirTotales();
  QWidget* ConstruirConceptos();
  QWidget* ConstruirNotas();
  QWidget* ConstruirCertificacion();
  QWidget* ConstruirArchivos();
  void Conectar();

  void MostrarVenta();
  // Another window changed a stored sale (a receipt, a credit note, a cancellation).
  void AlCambiarDocumento(const QString& tabla, qint64 id);
  // The shown customer as stored now: when another user changed its code, name or RFC, or deleted
  // it, the note is shown again (while it is edited only the customer's box, what is typed stays).
  // Nothing while work of the window is under way. True when it had changed.
  bool SeguirCliente();
  void HabilitarHerramientasCFDI(bool on);
  void AplicarPermisos();
  void CambiarCotizacion(bool on);

  // Header choices.
  void ElegirCliente();
  void ElegirUsoCFDI();
  void ElegirFormaDePago();
  void ElegirMetodoDePago();
  void ElegirCondicionesDePago();
  void MostrarCliente(qint32 id);
  void MostrarUsoCFDI(qint32 id);
  void MostrarFormaDePago(qint32 id);
  void MostrarMetodoDePago(qint32 id);
  void MostrarCondicionesDePago(qint32 id);
  void CargarFormaDePagoDefault();

  // Lines.
  void FormatearGrilla();
  void MostrarLineas();
  void ElegirArticulo();
  void CargarArticulo(qint32 id);
  void BuscarArticuloPorCodigo(const QString& codigo);
  void CalcularImportesLinea();
  void AgregarLinea();
  void EditarLinea();
  void QuitarLinea();
  void LimpiarEntrada();

  // Totals, currency, legends.
  void CalcularTotales();
  void SeleccionarDolar();
  void SeleccionarPesos();
  void Leyenda(int opcion);

  // Runs an action of AccionesVenta on the shown sale; `recargar` shows the sale again after.
  void Accion(const AccionesVenta::Accion& accion, bool recargar);
  void CancelarCFDI();
  // Runs `accion` with the exchange files kept (the window already busy).
  void DuranteAccionLarga(const std::function<void()>& accion);
  ContextoVenta Contexto() const;
  QString TextoImporte(Moneda m) const;

  qint32 idFactura_ = 0;
  ArticulosDeVenta articulos_;
  std::vector<LineaVenta> lineas_;
  // The customer the customer box shows, as read (no row: none that exists).
  Clientes cliente_;

  TotalesVenta totales_;
  Moneda pagado_, saldo_;
  // The amounts of the line in the entry boxes, as last computed.
  std::optional<ImportesLinea> entrada_;
  // The stored line taken into the entry boxes to be edited: added back, it is that line.
  qint32 idEnEdicion_ = 0;
  // A library call or other long action is under way: the exchange files stay.
  bool accionLarga_ = false;

  QTabWidget* SSTab1_;
  QLineEdit *cmbComprobante_, *txtSerie_, *txtFolio_, *txtFecha_, *txtId_Cliente_, *txtId_UsoDefaultCFDI_,
      *txtFormaDePago_, *txtMetodoDePago_, *txtCondicionesDePago_, *txtAlicuota_;
  QPushButton *cmdSelCliente_, *cmdSelUsoCFDI_, *cmdSelFormaDePago_, *cmdSelMetodoDePago_, *cmdSelCondicionesDePago_;
  QLineEdit *txtSubTotal1_, *txtDescuento_, *txtSubTotalFina_, *txtIva_, *txtTotal_, *txtPagado_, *txtSaldo_, *txtUUID_;
  QLabel *lblTotalVenta_, *lblCancelado_;
  QLineEdit *txtArtCodigo_, *txtArtDescripcion_, *txtArtCantidad_, *txtArtimporte_, *txtArtSubTotal1_,
      *txtArtDescuento_, *txtArtSubTotalFinal_, *txtArtIVA_, *txtArtTotal_;
  QCheckBox* chkArticuloSinIva_;
  QPushButton *cmdBuscarArticulo_, *cmdNuevoDetalle_, *cmdEliminarDetalle_, *cmdEditarDetalle_;
  Grilla* vsGrilla_;
  QPlainTextEdit* txtNotas_;
  QRadioButton* Option_[8] = {};
  QRadioButton *optMN_, *optDolar_;
  QLineEdit* txtCotizacion_;
  QLabel* SkinLabel16_;
  QPlainTextEdit *txtCadenaOriginalEmisor_, *txtSelloEmisor_, *txtCadenaOriginalPac_, *txtSelloPac_;
  QLabel* picQrCodeCFDI_;
  QPushButton *cmdRestaurarQRCode_, *cmdStatusSat_, *cmdConsultarEnSAT_, *cmbCadenaValidacion_;
  QGroupBox *fraArchivosCFDI_, *fraRecuperar_;
  QLabel *lblCopiarA_, *lblMailTo_, *lblMailAsunto_, *lblPathRecuperar_;
  QLineEdit *txtPathDestinoXML_, *txtMailTo_, *txtMailAsunto_, *txtPathRecuperar_;
  QPushButton *cmdCopiarXML_, *cmdHacerCopiaXML_, *cmdEnviarMail_, *cmdRecuperarXml_;
};
