#pragma once
#include "collections/CancelacionDeRecibo.h"
#include "core/Moneda.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Cancelling a stamped payment receipt and issuing its substitute with the right data. The
// substitute is issued only after the provider confirmed the cancellation; for a receipt already
// cancelled (its substitute never stamped) the window issues the substitute alone.
class frmCancelarReciboPago : public QDialog {
public:
  explicit frmCancelarReciboPago(QWidget* padre = nullptr);

  void setId_Recibo(qint32 id) { idRecibo_ = id; }

  // Shows the window on receipt `idRecibo`, modally; the Id of the stamped substitute after
  // which it closed, 0 when none was stamped.
  static qint32 Mostrar(qint32 idRecibo, QWidget* padre = nullptr);

  // Ended while it fills itself (a substitute settled elsewhere, its close), it ends once the
  // fill is over.
  void done(int resultado) override;

protected:
  void showEvent(QShowEvent* evento) override;

private:
  void Construir();
  void CargarDatos();
  // The stored receipt and invoice shown again, what the user typed kept. `avisar`: an amount
  // typed over the new limit is told (and put back to 0), as when it is typed.
  void Refrescar(bool avisar = true);
  // When the pending substitute `id` was settled elsewhere: a stamped one is shown (the window
  // closes on it), a discarded one said. False while it is still pending.
  bool SaldadoEnOtroLado(qint32 id);
  void ActualizarSaldos(bool avisar = true);
  void ElegirFormaDePago();
  // Shows the payment form `id` ("code - name") as the substitute's.
  void CargarFormaDePago(qint32 id);
  void CancelarYSustituir();
  // Whether the substitute typed can be issued as the database stands now; otherwise the one
  // reason is told and the focus goes where it lies.
  bool Admisible();
  std::optional<Moneda> Importe() const;
  // A substitute sent before with no confirmed outcome: said, its amount and payment form shown
  // and kept, since the next press finishes that one.
  void MostrarPendiente();

  qint32 idRecibo_ = 0;
  qint32 idFactura_ = 0;  // the receipt's invoice, as last shown
  qint32 idNuevo_ = 0;
  qint32 pendiente_ = 0;  // the substitute shown as pending
  SaldosDeSustituto saldos_;  // those the substitute will carry, and its limit
  ReciboMostrado mostrado_;   // the invoice, its customer, the form and the receipt as shown
  qint32 idFormaDePago_ = 0;  // the payment form picked
  bool cancelado_ = false;
  bool ocupada_ = false;
  // "¿Confirma cancelar ...?" is open, or the window fills itself as it shows; a change of the
  // receipt or its invoice was told meanwhile.
  bool enPregunta_ = false;
  bool llenando_ = false;
  bool cambioAplazado_ = false;
  QLineEdit *txtRebSusImporte_, *txtRebSusFormaPago_, *txtFactura_SaldoAnterior_, *txtFactura_SaldoInsoluto_;
  QPushButton *cmdCancelarComprobante_, *cmdSelFormaDePago_;
  QLabel* lblPendiente_;
};
