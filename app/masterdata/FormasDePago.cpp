#include "masterdata/FormasDePago.h"

FormasDePago::FormasDePago() : EntidadBD(TablaBD()) {}

bool FormasDePago::AntesDeGrabar() {
  if (DefaultVentas() != -1) return true;
  return GestorBD->EjecutarSQL(QStringLiteral("UPDATE FormasDePago SET DefaultVentas = 0 WHERE DefaultVentas <> 0"));
}

Consulta FormasDePago::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, FormaDePago FROM FormasDePago ORDER BY Codigo")};
}
