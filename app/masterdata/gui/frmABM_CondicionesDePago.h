#pragma once
#include "core/gui/FormularioABM.h"
#include "masterdata/CondicionesDePago.h"

class QLineEdit;

// The payment terms. Any user who reaches the menu entry may change them.
class frmABM_CondicionesDePago : public FormularioABMDe<CondicionesDePago> {
public:
  explicit frmABM_CondicionesDePago(QWidget* padre = nullptr);

protected:
  void MostrarDatos() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;

private:
  QLineEdit* txtCondicionesDePago_;
};
