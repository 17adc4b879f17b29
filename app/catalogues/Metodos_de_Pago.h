#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_METODOS_DE_PAGO(X)                                                                             \
  X(Codigo, codigo, Texto)                                                                                             \
  X(Metodo, Metodo, Texto)                                                                                             \
  X(Genera_CxC, Genera_CxC, Bandera)

// A payment method (table Metodos_de_Pago). Genera_CxC not 0: a sale paid by this method becomes
// a receivable.
// A row that the issuer or a stored document names cannot be deleted (ReferenciasDeCatalogo).
class Metodos_de_Pago : public EntidadBD {
  QUENTA_TABLA("Metodos_de_Pago", "Codigo", QUENTA_COLUMNAS_METODOS_DE_PAGO)

  Metodos_de_Pago();

  // The maintenance window's search list: Id, key and description.
  static Consulta ConsultaDeBusqueda();

protected:
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
