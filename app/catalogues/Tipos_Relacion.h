#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_TIPOS_RELACION(X)                                                                              \
  X(Codigo, codigo, Texto)                                                                                             \
  X(Descripcion, Descripcion, Texto)

// A type of relation between CFDIs (table Tipos_Relacion); a credit note names its row by Id.
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class Tipos_Relacion : public EntidadBD {
  QUENTA_TABLA("Tipos_Relacion", "Codigo", QUENTA_COLUMNAS_TIPOS_RELACION)

  Tipos_Relacion();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
