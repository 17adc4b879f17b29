#pragma once
#include "collections/FacturaMostrada.h"
#include "collections/ImportesNotaDeCredito.h"
#include "collections/NotaMostrada.h"

#include <QWidget>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The credit-note issue window: the user chooses the customer, one of its stamped, active
// invoices with a balance, the relation type and the payment form, types the VAT rate and the
// total (VAT included); the window splits the total into base and VAT as the user types and,
// on "Generar Nota de Crédito", checks the entry and hands it to the stamping road
// (TimbradoDeNotaDeCredito). After a stamp it closes and shows the credit-note view modally.
//
// The choices live in the boxes' "tag" property (the record's Id as text). The split is kept as
// numbers, never read back from the formatted boxes.
class frmNotasDeCreditos : public QWidget {
public:
  explicit frmNotasDeCreditos(QWidget* padre = nullptr);

  // The checks before issuing; true when the entry may be issued.
  bool ValidarNotaDeCredito();

protected:
  void showEvent(QShowEvent* evento) override;

private:
  void ElegirCliente();
  void ElegirFactura();
  void ElegirTipoRelacion();
  void ElegirFormaDePago();
  void MostrarCliente(qint32 id);
  void MostrarFactura(qint32 id);
  // The chosen invoice's figures read afresh, and what the press checks them against; false when
  // it can no longer take a note (gone, cancelled or not stamped).
  bool MostrarImportes();
  // After a press that stamped nothing: the invoice as it is now, or none when it can take no note.
  void RefrescarFactura();
  // Every record the window shows read again (another user's change, a press that stamped
  // nothing); what the user typed stays.
  void Refrescar();
  void MostrarTipoRelacion(qint32 id);
  void MostrarFormaDePago(qint32 id);
  void LimpiarFactura();
  void LimpiarCampos();
  void CalcularImportes();
  void GenerarNotaDeCredito();
  // Shows whether the chosen invoice has a note whose stamping is not settled; while it has, the
  // only action offered is the one that finishes it (cmdTimbrarPendiente).
  void MostrarPendiente();
  void TimbrarPendiente();
  // After a stamped note: the window closes and the note's view opens.
  void AbrirNota(qint32 idNota);
  void Cerrar();

  std::optional<NotasDeCredito::Importes> importes_;
  FacturaMostrada factura_;  // the invoice as shown, which the note is checked against
  NotaMostrada mostrada_;    // the customer, currency and codes as shown, checked likewise
  bool cargada_ = false;
  bool enCurso_ = false;
  qint32 pendiente_ = 0;  // the invoice's note whose stamping is not settled
  bool conPendiente_ = false;  // the note's boxes show that note

  QLineEdit *txtId_Cliente_, *txtId_Venta_Madre_, *txtId_TipoRelacion_, *txtId_FormaDePago_;
  QLineEdit *txtSubTotal1_, *txtDescuento_, *txtSubTotalFina_, *txtIva_, *txtTotal_, *txtPagado_, *txtSaldo_, *dtFecha_,
      *txtUUID_, *txtFormaDePago_, *txtPagoEn_;
  QLineEdit *txtNC_Alicuota_, *txtNC_Total_, *txtNC_SubTotal_, *txtNC_IVA_;
  QPushButton *cmdSelCliente_, *cmdSelComprobante_, *btSelTipoRelacion_, *btSelFormaDePago_, *btNotaCredito_, *cmdTimbrarPendiente_,
      *cmdSalir_;
  QLabel *picQrCodeCFDI_, *lblPendiente_;
};
