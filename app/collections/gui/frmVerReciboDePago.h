#pragma once
#include "collections/ConsultasRecibo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The receipt viewer: one stamped payment receipt with its invoice and customer. The user
// corrects the concept (the only column it writes), previews and prints the receipt, writes its
// PDF, copies or mails the XML and PDF, and starts the cancellation with substitution; a
// cancelled receipt still without substitute can get one from here.
class frmVerReciboDePago : public QDialog {
public:
  explicit frmVerReciboDePago(QWidget* padre = nullptr);

  void setId_Recibo(qint32 id) { idRecibo_ = id; }
  qint32 Id_Recibo() const { return idRecibo_; }

  // Closes an open viewer, then shows one on receipt `idRecibo`, modally.
  static void MostrarModal(qint32 idRecibo, QWidget* padre = nullptr);
  // The viewer open now, if any.
  static frmVerReciboDePago* Abierto();

  // Loads the receipt, invoice and customer and fills every field.
  void MostrarRecibo();
  // Closed while it reads (its Salir, another viewer opening), it ends once the reading is over.
  void done(int resultado) override;

protected:
  void showEvent(QShowEvent* evento) override;
  void changeEvent(QEvent* evento) override;

private:
  void Construir();
  void ActualizarConcepto();
  void Imprimir();
  void HacerPDF();
  void AbrirCarpeta();
  void SeleccionarCarpetaDestino();
  void HacerCopia();
  void EnviarMail();
  void CancelarComprobante();
  void Sustituir();
  // Writes the stored XML, without its stored end, to `destino`; false with `error`.
  bool EscribirXML(const QString& destino, QString* error);

  qint32 idRecibo_ = 0;
  // The receipt as last shown: "Grabar Concepto" writes only over it.
  ConsultasRecibo::ReciboMostrado mostrado_;
  QTabWidget* SSTab1_;
  QLabel* lblCancelado_;
  QPlainTextEdit* txtReciboConcepto_;
  QLineEdit *txtPathDestinoXML_, *txtMailTo_, *txtMailAsunto_;
  QPushButton *cmdCancelarComprobante_, *cmdSustituir_, *cmdEnviarMail_;
};
