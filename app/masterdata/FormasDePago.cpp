#include "masterdata/FormasDePago.h"

FormasDePago::FormasDePago() : EntidadBD(TablaBD()) {}

bool FormasDePago::Grabar() {
  if (DefaultVentas() != -1) return EntidadBD::Grabar();
  // The object as it was, put back when the transaction does not commit: the row is then still
  // as this object read it.
  const FormasDePago antes = *this;
  bool hecho = false;
  {
    Transaccion t(*GestorBD);
    // The row's own mark stays for its own save, which expects it as read. The save joins the
    // transaction, so a failed save leaves the old default in place.
    hecho = t.Ejecutar(QStringLiteral("UPDATE FormasDePago SET DefaultVentas = 0 WHERE DefaultVentas <> 0 AND Id <> ?"),
                       {static_cast<qint64>(Id())}) &&
            EntidadBD::Grabar() && t.Confirmar();
  }
  if (!hecho) {
    const bool perdida = FilaPerdida();
    *this = antes;
    AnotarFilaPerdida(perdida);
  }
  return hecho;
}

Consulta FormasDePago::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, FormaDePago FROM FormasDePago ORDER BY Codigo, Id")};
}
