#pragma once
#include "catalogues/Tipos_Relacion.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table Tipos_Relacion.
class frmABM_Tipos_Relacion : public FormularioCatalogo<Tipos_Relacion> {
public:
  explicit frmABM_Tipos_Relacion(QWidget* padre = nullptr);
};
