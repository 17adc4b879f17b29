#pragma once
#include "catalogues/Uso_CFDI.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table Uso_CFDI.
class frmABM_Uso_CFDI : public FormularioCatalogo<Uso_CFDI> {
public:
  explicit frmABM_Uso_CFDI(QWidget* padre = nullptr);
};
