/*
 * Hands the payment-terms table to the record base class and builds the query of its search list.
 */
#include "masterdata/CondicionesDePago.h"

CondicionesDePago::CondicionesDePago() : EntidadBD(TablaBD()) {}

Consulta CondicionesDePago::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, CondicionesDePago FROM CondicionesDePago ORDER BY CondicionesDePago, Id")};
}
