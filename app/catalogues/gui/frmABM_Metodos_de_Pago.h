#pragma once
#include "catalogues/Metodos_de_Pago.h"
#include "catalogues/gui/FormularioCatalogo.h"

// The maintenance window of the table Metodos_de_Pago.
class frmABM_Metodos_de_Pago : public FormularioCatalogo<Metodos_de_Pago> {
public:
  explicit frmABM_Metodos_de_Pago(QWidget* padre = nullptr);
};
