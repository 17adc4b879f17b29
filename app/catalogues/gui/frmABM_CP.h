#pragma once
#include "catalogues/CP.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table CP.
class frmABM_CP : public FormularioCatalogo<CP> {
public:
  explicit frmABM_CP(QWidget* padre = nullptr);
};
