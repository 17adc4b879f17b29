#include "masterdata/FormasDePago.h"

FormasDePago::FormasDePago() : EntidadBD(TablaBD()) {}

bool FormasDePago::Grabar() {
  if (DefaultVentas() != -1) return EntidadBD::Grabar();
  Transaccion t(*GestorBD);
  // The row's own save joins the transaction, so a failed save leaves the old default in place.
  return t.Ejecutar(QStringLiteral("UPDATE FormasDePago SET DefaultVentas = 0 WHERE DefaultVentas <> 0")) &&
         EntidadBD::Grabar() && t.Confirmar();
}

Consulta FormasDePago::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, FormaDePago FROM FormasDePago ORDER BY Codigo")};
}
