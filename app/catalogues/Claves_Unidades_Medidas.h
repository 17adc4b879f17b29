#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_CLAVES_UNIDADES_MEDIDAS(X)                                                                     \
  X(Clave, Clave, Texto)                                                                                               \
  X(Nombre, Nombre, Texto)                                                                                             \
  X(Descripcion, Descripcion, Texto)                                                                                   \
  X(Simbolo, Simbolo, Texto)

// A unit key (table Claves_Unidades_Medidas); articles store the key's text.
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class Claves_Unidades_Medidas : public EntidadBD {
  QUENTA_TABLA("Claves_Unidades_Medidas", "Clave", QUENTA_COLUMNAS_CLAVES_UNIDADES_MEDIDAS)

  Claves_Unidades_Medidas();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
