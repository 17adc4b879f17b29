#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_USO_CFDI(X)                                                                                    \
  X(Codigo, codigo, Texto)                                                                                             \
  X(Uso, Uso, Texto)                                                                                                   \
  X(P_Fisica, P_Fisica, Bandera)                                                                                       \
  X(P_Moral, P_Moral, Bandera)

// A use of a CFDI (table Uso_CFDI): its code, description, and whether natural and legal persons
// may use it (flags: 0 no, any other value yes).
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class Uso_CFDI : public EntidadBD {
  QUENTA_TABLA("Uso_CFDI", "Codigo", QUENTA_COLUMNAS_USO_CFDI)

  Uso_CFDI();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
