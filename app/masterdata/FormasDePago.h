#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#define QUENTA_COLUMNAS_FORMASDEPAGO(X)                                                              \
  X(Codigo, codigo, Texto)                                                                           \
  X(FormaDePago, FormaDePago, Texto)                                                                 \
  X(DefaultVentas, DefaultVentas, Bandera)                                                           \
  X(Bancarizado, Bancarizado, Texto)

// A payment form of the issuer (table FormasDePago): the tax authority's code, its name, whether
// it is proposed for new sales (DefaultVentas -1) and whether it goes through a bank
// (Bancarizado "SI" / "NO"). At most one row is the default: saving a row with DefaultVentas -1
// takes the flag from every other row in the same transaction.
class FormasDePago : public EntidadBD {
  QUENTA_TABLA("FormasDePago", "Codigo", QUENTA_COLUMNAS_FORMASDEPAGO)

  FormasDePago();

  // The search list: Id, code and name, by code.
  static Consulta ConsultaDeBusqueda();

  // With DefaultVentas -1, every other row loses the flag in the same transaction.
  bool Grabar() override;

protected:
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
