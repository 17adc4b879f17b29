#pragma once
#include "collections/FacturaMostrada.h"
#include "collections/ReciboMostrado.h"
#include "core/Moneda.h"

#include <QDate>
#include <QWidget>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The payment window: the user picks a customer with open stamped invoices, one of its invoices,
// the payment (date, form, amount, concept, bank data) and issues the payment receipt
// (EmisionDeRecibo). After a stamped receipt the window closes and the receipt viewer opens on it.
class frmRegistrarCobros : public QWidget {
public:
  explicit frmRegistrarCobros(QWidget* padre = nullptr);

  // Checks before issuing; false after the message of the first failing check.
  bool ValidarRecibo();

protected:
  void changeEvent(QEvent* evento) override;

private:
  void Construir();
  void LimpiarDatos();
  void ElegirCliente();
  void MostrarCliente(qint32 idCliente);
  // The customer's box as the invoice's customer was last read (mostrado_), else as stored now.
  void MostrarReceptor();
  // Another computer's change (the file's notice) or a return to the window: the customer, the
  // invoice and the payment form are shown as they are now, what is typed kept.
  void Seguir();
  void ElegirComprobante();
  void CargarFactura(qint32 idVenta);
  // The invoice's figures read afresh, and what the press checks them against; false when the
  // invoice can no longer be paid (gone, cancelled or not stamped).
  bool MostrarImportes();
  void VaciarFactura();
  void ElegirFormaDePago();
  void MostrarFormaDePago(qint32 idFormaDePago);
  void AbrirComprobanteOriginal();
  void CalcularSaldoInsoluto(bool avisar = true);
  // After a press that stamped nothing: the balance, the pending receipt and the figures afresh.
  void RefrescarSaldo();
  void Explicar(int boton);
  void GenerarRecibo();
  // Shows whether the chosen invoice has a receipt whose stamping is not settled; while it has,
  // the only action offered is the one that finishes it (cmdTimbrarPendiente).
  void MostrarPendiente();
  // The folio, series and instalment of the receipt the next press issues.
  void MostrarSiguienteRecibo();
  void TimbrarPendiente();
  // After a stamped receipt: the window closes and the viewer opens on it.
  void AbrirRecibo(qint32 idRecibo);
  void Cerrar();
  // The amount of the payment: the balance itself when the box shows it, else the typed number.
  std::optional<Moneda> Importe() const;
  QString Texto(Moneda m) const;

  qint32 idCliente_ = 0, idVenta_ = 0;
  Moneda saldo_;           // the balance the receipt works with (net of credit notes)
  FacturaMostrada factura_;  // the invoice as shown, which the receipt starts from
  ReciboMostrado mostrado_;  // its data, its customer and the payment form as shown
  qint32 idFormaDePago_ = 0;  // the payment form picked
  QDate fechaFactura_;
  bool montoBloqueado_ = false;
  bool emitiendo_ = false;
  qint32 pendiente_ = 0;   // the invoice's receipt whose stamping is not settled
  bool conPendiente_ = false;  // the receipt's boxes show that receipt

  QLineEdit *txtId_Cliente_, *txtId_Venta_Madre_, *dtFecha_, *txtUUID_, *txtFormaDePago_, *txtPagoEn_, *txtSubTotal1_,
      *txtDescuento_, *txtSubTotalFina_, *txtIva_, *txtTotal_, *txtPagado_, *txtSaldo_, *txtTotalNotasCredito_;
  QDateEdit* txtFecha_;
  QLineEdit *txtFormaDePagoDelRecibo_, *txtNumParcialidad_, *txtFolioRecibo_, *txtSerieRecibo_, *txtSaldoRecibo_,
      *txtImporteRecibo_, *txtSaldoInsolutoRecibo_;
  QPlainTextEdit* txtConceptoRecibo_;
  QLineEdit *txtNomBancoOrdExt_, *txtRfcEmisorCtaOrd_, *txtCtaOrdenante_, *txtRfcEmisorCtaBen_, *txtCtaBeneficiario_,
      *txtNumOperacion_;
  QPushButton *cmdSelCliente_, *cmdSelComprobante_, *cmdAbrirComprobanteOriginal_, *cmdSelFormaDePago_,
      *cmdGenerarRecibo_, *cmdTimbrarPendiente_, *cmdSalir_;
  QLabel* lblPendiente_;
  QTabWidget* SSTab1_;
};
