/*
 * The issuer refers to a regime by Id, so the delete guard compares Ids and not codes.
 */
#include "catalogues/RegimenFiscal.h"

#include "catalogues/ReferenciasDeCatalogo.h"

RegimenFiscal::RegimenFiscal() : EntidadBD(TablaBD()) {}

bool RegimenFiscal::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta RegimenFiscal::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, Regimen FROM RegimenFiscal ORDER BY Codigo, Id")};
}
