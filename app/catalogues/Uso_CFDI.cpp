/*
 * The delete guard looks for the code before "-" in sales and alone in receipts.
 */
#include "catalogues/Uso_CFDI.h"

#include "catalogues/ReferenciasDeCatalogo.h"

Uso_CFDI::Uso_CFDI() : EntidadBD(TablaBD()) {}

bool Uso_CFDI::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta Uso_CFDI::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, Uso FROM Uso_CFDI ORDER BY Codigo, Id")};
}
