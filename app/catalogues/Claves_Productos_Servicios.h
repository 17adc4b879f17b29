#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_CLAVES_PRODUCTOS_SERVICIOS(X)                                                                  \
  X(Clave, Clave, Texto)                                                                                               \
  X(Descripcion, Descripcion, Texto)

// A product or service key (table Claves_Productos_Servicios); articles store the key's text.
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class Claves_Productos_Servicios : public EntidadBD {
  QUENTA_TABLA("Claves_Productos_Servicios", "Clave", QUENTA_COLUMNAS_CLAVES_PRODUCTOS_SERVICIOS)

  Claves_Productos_Servicios();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
