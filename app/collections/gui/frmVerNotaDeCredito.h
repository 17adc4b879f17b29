#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The credit-note view: one stored, stamped credit note with the invoice it credits, and the one
// place from which a note is printed, turned into a PDF, cancelled, mailed, copied and looked up
// at the tax authority. The opener sets Id_NotaCredito and shows it modally (exec).
class frmVerNotaDeCredito : public QDialog {
public:
  explicit frmVerNotaDeCredito(QWidget* padre = nullptr);

  void setId_NotaCredito(qint32 id) { idNota_ = id; }

  // Fills every box from the stored note (the cancellation and the QR restore call it again).
  void CargarNotaDeCredito();
  // Closed while it reads (its Salir, its close button), it ends once the reading is over.
  void done(int resultado) override;

protected:
  void showEvent(QShowEvent* evento) override;

private:
  QLineEdit* Caja(const char* nombre, const QString& etiqueta, QWidget* padre, class QGridLayout* rejilla, int fila,
                  int columna, int ancho = 1);
  void Imprimir();
  void HacerPdf();
  void Cancelar();
  void EnviarMail();
  void SeleccionarCarpeta();
  void HacerCopia();
  void RestaurarQR();
  // The silent PDF print of the mail, the copy and the cancellation.
  QString PdfSilencioso(qint32 id);
  void MostrarPestanaCFDI();

  qint32 idNota_ = 0;
  bool cargada_ = false;

  QTabWidget* SSTab1_;
  QLabel *picCancelado_, *Label1_, *picQrCodeCFDI_;
  QLineEdit *txtReceptor_Nombre_, *txtReceptor_RFC_;
  QLineEdit *txtNC_Serie_, *txtNC_Folio_, *txtNC_UUID_, *txtNC_Fecha_, *txtNC_LugarExpedicion_, *txtNC_ComprobanteTipo_,
      *txtNC_Monto_, *txtNC_MetodoDePago_, *txtNC_Moneda_, *txtNC_Status_, *txtNC_TipoRelacion_,
      *txtNC_NumSerieCSD_Emisor_, *txtNC_FechaHoraExpedicion_, *txtNC_FormaPago_, *txtId_Empresa_, *txtNC_NumCertSAT_;
  QLineEdit *txtFactura_Serie_, *txtFactura_Folio_, *txtFactura_Fecha_, *txtFactura_UUID_, *txtFactura_SubTotal_,
      *txtFactura_Descuento_, *txtFactura_SubTotalFinal_, *txtFactura_IVA_, *txtFactura_Total_,
      *txtFactura_FormaDePago_, *txtFactura_MetodoPago_, *txtFactura_UsoDelCFDI_;
  QLineEdit *txtMailTo_, *txtMailAsunto_, *txtPathDestinoXML_;
  QPlainTextEdit *txtCadenaOriginalEmisor_, *txtCadenaOriginalPac_, *txtSelloPac_, *txtSelloEmisor_;
  QPushButton *cmdImprimir_, *cmdHacerPDF_, *cmdPathPDF_, *cmdCancelarComprobante_, *cmdSalir_, *cmdRestaurarQRCode_,
      *cmbCadenaValidacion_, *cmdConsultarEnSAT_, *cmdStatusSat_, *cmdEnviarMail_, *cmdSelCarpeta_, *cmdHacerCopia_;
};
