#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_CONDICIONESDEPAGO(X) X(CondicionesDePago, Condiciones, Texto)

// A payment-terms text (table CondicionesDePago), which the sale window copies into a sale.
// The text is its own key; the setter only replaces "'" by "´" (no trimming). Its property is
// Condiciones: C++ gives a member named like its class to the constructor.
class CondicionesDePago : public EntidadBD {
  QUENTA_TABLA("CondicionesDePago", "CondicionesDePago", QUENTA_COLUMNAS_CONDICIONESDEPAGO)

  CondicionesDePago();

  // The search list: Id and text, in alphabetical order.
  static Consulta ConsultaDeBusqueda();

protected:
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
