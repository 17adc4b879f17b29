#pragma once
#include "core/gui/FormularioABM.h"
#include "masterdata/FormasDePago.h"

class QCheckBox;
class QLineEdit;

// The payment forms. Any user who reaches the menu entry may change them.
class frmABM_FormasDePago : public FormularioABMDe<FormasDePago> {
public:
  explicit frmABM_FormasDePago(QWidget* padre = nullptr);

protected:
  void MostrarDatos() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;
  void Proponer() override;

private:
  QLineEdit* txtCodigo_;
  QLineEdit* txtFormaDePago_;
  QCheckBox* chkDefectoParaVentas_;
  QCheckBox* chkBancarizado_;
};
