#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_CP(X)                                                                                          \
  X(CP, cp, Texto)                                                                                                     \
  X(Estado, estado, Texto)

// A postal code (table CP) and its state. The code's property is cp, not CP: a member may not
// bear its class's name.
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class CP : public EntidadBD {
  QUENTA_TABLA("CP", "CP", QUENTA_COLUMNAS_CP)

  CP();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
