/*
 * Hands the units' table to the record base class and builds the query of its search list.
 */
#include "masterdata/Medidas.h"

Medidas::Medidas() : EntidadBD(TablaBD()) {}

Consulta Medidas::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, Medida FROM Medidas ORDER BY Codigo, Medida, Id")};
}
