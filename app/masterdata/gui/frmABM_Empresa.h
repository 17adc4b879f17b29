#pragma once
#include "core/gui/FormularioABM.h"
#include "masterdata/Empresa.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The issuer's fiscal data: the one row of Empresa, edited and saved; no navigation, no search
// and no deletion. Needs the user's Config_Empresa right.
class frmABM_Empresa : public FormularioABMDe<Empresa> {
public:
  explicit frmABM_Empresa(QWidget* padre = nullptr);

  // Shows a tab of SSTab1 (the setup window opens the window on tab 2, "Logo").
  void SeleccionarPestana(int indice);

protected:
  void MostrarDatos() override;
  void Proponer() override;
  void AlEditar() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;
  bool GrabarRegistro() override;
  void DespuesDeGrabar() override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  void MostrarRegimenFiscal(qint32 id);
  void ElegirRegimenFiscal();
  void AgregarLeyenda(const QString& buscada, const QString& agregada);
  void ElegirLogo();
  void MostrarLogo();
  void ProponerAnioFiscal(bool siempre);
  bool SucursalCompleta() const;
  // A failed check on tab `pestana`.
  bool RechazarEn(int pestana, QWidget* control, const QString& texto);

  QTabWidget* SSTab1_;
  QLineEdit *txtRFC_, *txtNombre_, *txtCalle_, *txtNumExterior_, *txtNumInterior_, *txtColonia_, *txtLocalidad_,
      *txtReferencia_, *txtMunicipio_, *txtEstado_, *txtPais_, *txtCP_, *txtCurp_, *txtTelefono_, *txtEmail_,
      *txtFax_, *txtId_Regimen_Fiscal_;
  QPushButton* cmdSelRegimenFiscal_;
  QPlainTextEdit* txtLeyenda_;
  QLineEdit* txtPath_Logo_;
  QLabel* imgLogo_;
  QDateEdit *dtInicio_, *dtFin_;
  QLineEdit *txtMaximaFacturacionAnual_, *txtMaximoPorFactura_;
  // The save just made changed the issuer's RFC.
  bool rfcCambiado_ = false;
  QLineEdit *txtSucCalle_, *txtSucColonia_, *txtSucLocalidad_, *txtSucMunicipio_, *txtSucEstado_, *txtSucPais_,
      *txtSucCP_;
};
