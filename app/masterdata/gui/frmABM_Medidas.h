#pragma once
#include "masterdata/Medidas.h"
#include "core/gui/FormularioABM.h"

class QLineEdit;

// The issuer's units of measure. Any user who reaches the menu entry may change them.
class frmABM_Medidas : public FormularioABMDe<Medidas> {
public:
  explicit frmABM_Medidas(QWidget* padre = nullptr);

protected:
  void MostrarDatos() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;
  void Proponer() override;
  void AlEditar() override;

private:
  QLineEdit* txtCodigo_;
  QLineEdit* txtMedida_;
};
