/*
 * Declares the customer window as a form over one Clientes record: the overrides are the points
 * where the base form hands over control, and the private methods serve the CFDI use and the two
 * grids.
 */
#pragma once
#include "core/gui/FormularioABM.h"
#include "masterdata/Clientes.h"

class Grilla;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The customers: fiscal and contact data, the default CFDI use, and the customer's documents in
// force and lines sold. Needs the user's Abm_Clientes right.
class frmABM_Clientes : public FormularioABMDe<Clientes> {
public:
  explicit frmABM_Clientes(QWidget* padre = nullptr);

protected:
  void Preparar() override;
  void MostrarDatos() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;
  void Proponer() override;
  void BotonPropio(Boton boton) override;

private:
  void MostrarUsoCFDI(qint32 id);
  void ElegirUsoCFDI();
  void FormatearGrillaComprobantes();
  void FormatearGrillaConceptos();
  void LlenarComprobantesCliente();
  void LlenarConceptosCliente();
  void VerComprobante();

  // The constructor fills in all the widget pointers; Qt parents own the widgets, so nothing here
  // deletes them.
  QLineEdit *txtCodigo_, *txtCliente_, *txtEmail_;
  QDateEdit* dtFecha_;
  QTabWidget* SSTab1_;
  // txtId_UsoDefaultCFDI_ shows text only; its "tag" property carries the Id that is saved.
  QLineEdit *txtRFC_, *txtCalle_, *txtNumExterior_, *txtNumInterior_, *txtColonia_, *txtLocalidad_, *txtMunicipio_,
      *txtEstado_, *txtPais_, *txtCP_, *txtId_UsoDefaultCFDI_;
  QPlainTextEdit* txtReferencia_;
  QPushButton *cmdSelUsoCFDI_, *cmdBorrarUsoCFDI_;
  QLineEdit *txtContacto_, *txtTelefono_, *txtcelular_, *txtFax_, *txturl_;
  QPlainTextEdit* txtNotas_;
  Grilla *vsComprobantes_, *vsConceptos_;
  QPushButton* cmdVerComprobante_;
};
