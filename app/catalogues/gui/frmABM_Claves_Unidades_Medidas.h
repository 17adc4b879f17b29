#pragma once
#include "catalogues/Claves_Unidades_Medidas.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table Claves_Unidades_Medidas.
class frmABM_Claves_Unidades_Medidas : public FormularioCatalogo<Claves_Unidades_Medidas> {
public:
  explicit frmABM_Claves_Unidades_Medidas(QWidget* padre = nullptr);
};
