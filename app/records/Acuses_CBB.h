#pragma once
#include "core/EntidadBD.h"

#define QUENTA_COLUMNAS_ACUSES_CBB(X)                                                                \
  X(Comprobante, Comprobante, Texto)                                                                 \
  X(Aprobacion, Aprobacion, Texto)                                                                   \
  X(Fecha_Aprobacion, Fecha_Aprobacion, Fecha)                                                       \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio_Del, Folio_Del, Entero)                                                                    \
  X(Folio_Al, Folio_Al, Entero)                                                                      \
  X(UltimoFolioEmitido, UltimoFolioEmitido, Entero)                                                  \
  X(Imagen, Imagen, Texto)

// The tax authority's approval of a folio range for printed invoices with a bar code (table
// Acuses_CBB), per kind of document (Comprobante, the code column).
class Acuses_CBB : public EntidadBD {
  QUENTA_TABLA("Acuses_CBB", "Comprobante", QUENTA_COLUMNAS_ACUSES_CBB)

  Acuses_CBB();

protected:
  // A Null approval date loads as 1 January 1900.
  void DefectosAlCargar(std::vector<Valor>& fila) const override;
};
