#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_REGIMENFISCAL(X)                                                                               \
  X(Codigo, codigo, Texto)                                                                                             \
  X(Regimen, Regimen, Texto)

// A tax regime (table RegimenFiscal): its code and description. The issuer's regime is a row of it.
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class RegimenFiscal : public EntidadBD {
  QUENTA_TABLA("RegimenFiscal", "Codigo", QUENTA_COLUMNAS_REGIMENFISCAL)

  RegimenFiscal();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
