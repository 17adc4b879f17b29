#pragma once
#include "reports/gui/PantallaDeReporte.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One customer's open documents, their totals per currency and a collection text; the summary is
// printed, exported to PDF, or mailed to the customer as a PDF with the text as the body.
class frmClienteMoroso : public PantallaDeReporte {
  Q_OBJECT
public:
  explicit frmClienteMoroso(qint32 idCliente);

  qint32 Id_Cliente() const { return idCliente_; }
  // cmdSendMail: the summary written to a PDF, read back, and only then mailed.
  void EnviarMail();

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  std::optional<std::pair<int, int>> ColumnasDelDetalle() const override;
  bool AntesDeImprimir() override { return true; }
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;

private:
  // `avisar`: a customer without open documents is told so (when the window opens).
  void CargarSaldosPendientes(bool avisar);
  // The configured collection text (MAIL_COBRANZA) into the message box.
  void CargarMensajeCobranza();
  // Whether the e-mail box holds an address the mail can go to.
  bool EmailValido() const;
  void ProponerNombre();
  QLineEdit* Caja(const char* nombre);

  qint32 idCliente_;
  // A summed amount is stored as no number: no totals, and no summary sent with them.
  bool sinTotales_ = false;
  QLineEdit *txtCliente_, *txtRFC_, *txtContacto_, *txtTelefono_, *txtcelular_, *txtEmail_;
  QLineEdit *txtTotal_, *txtTotalCobrado_, *txtTotalSaldo_;
  QPlainTextEdit* txtMailCobranza_;
  QPushButton *cmdSendMail_, *cmdImprimir_, *cmdExportarPdf_;
};
