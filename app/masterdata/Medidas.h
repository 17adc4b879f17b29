#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_MEDIDAS(X)                                                                   \
  X(Codigo, codigo, Texto)                                                                           \
  X(Medida, Medida, Texto)

// A unit of measure of the issuer (table Medidas): a code and its name. Nothing keeps codes
// unique; callers that must avoid a second row ask getExisteCodigo first.
class Medidas : public EntidadBD {
  QUENTA_TABLA("Medidas", "Codigo", QUENTA_COLUMNAS_MEDIDAS)

  Medidas();

  // The search list: Id, code and name, by code and name.
  static Consulta ConsultaDeBusqueda();
};
