#pragma once
#include "admin/gui/VentanaDeConfiguracion.h"

#include "admin/ConfiguracionGeneral.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The general setup ("Set Up"): the printers, automatic printing, the collection e-mail text,
// the documents folder, the default VAT rate and VAT withholding, the letter-size flag, the
// dollar rate, the decimals of amounts, the trade name and legend and the invoice layout, as the
// thirteen Config keys hold them. "Aceptar" checks the entries, writes the thirteen keys in one
// transaction, reloads the configuration and closes; "Ver Formato" previews the chosen layout
// with the entries as they stand. Needs the user's Admin_Setup right. It also switches the issuer's
// test mode (TIMBRADO_DE_PRUEBA), asking first before stamps without fiscal value are made.
class frmSetUp : public VentanaDeConfiguracion {
  Q_OBJECT
public:
  explicit frmSetUp(QWidget* padre = nullptr);

  // The click handlers, as the buttons run them.
  void Aceptar();
  void SeleccionarCarpeta();
  void VerFormato();
  void CambiarBases();
  void MostrarLogo();
  // The fill from the stored keys.
  void MostrarConfiguracion();
  // The FORMATO_FACTURA value of the selected option.
  QString FormatoElegido() const;

protected:
  void AlActivar() override;

private:
  void CargarImpresoras();
  void AutoImpresion();
  bool Rechazar(QWidget* control, const QString& texto);

  QTabWidget* SSTab1;
  QComboBox* cmbImpFacturas;
  QComboBox* cmbImpNotasDeVenta;
  QCheckBox* chkImprimir;
  QCheckBox* chkTimbradoDePrueba;
  QLineEdit* txtPath_PDFs;
  QPushButton* cmdSelCarpeta;
  QLineEdit* txtIvaDefault;
  QLineEdit* txtPorcRetencionIVA;
  QLineEdit* txtCotizacion;
  QLineEdit* txt_Cant_Decimales;
  QLineEdit* txtNombreComercial;
  QLineEdit* txtLeyendaComercial;
  std::array<QRadioButton*, 8> opciones_{};
  QCheckBox* chkTamanoCarta;
  QPushButton* cmdVerFormato;
  QPushButton* Command1;
  QPushButton* cmdPathDB;
  QPlainTextEdit* txtMailCobranza;
  QPushButton* cmdAceptar;
  QPushButton* cmdSalir;
  bool mostrada_ = false;
  // The keys as the window read them: a save writes each only while it still holds that.
  ConfiguracionGeneral::Leidos leidos_{};
};
