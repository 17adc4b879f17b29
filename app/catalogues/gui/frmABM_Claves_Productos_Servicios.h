#pragma once
#include "catalogues/Claves_Productos_Servicios.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table Claves_Productos_Servicios.
class frmABM_Claves_Productos_Servicios : public FormularioCatalogo<Claves_Productos_Servicios> {
public:
  explicit frmABM_Claves_Productos_Servicios(QWidget* padre = nullptr);
};
