#pragma once
#include "catalogues/RegimenFiscal.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table RegimenFiscal.
class frmABM_RegimenFiscal : public FormularioCatalogo<RegimenFiscal> {
public:
  explicit frmABM_RegimenFiscal(QWidget* padre = nullptr);
};
