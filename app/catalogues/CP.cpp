/*
 * Refuses deletion while the issuer's CP or SucCP holds this postal code's text.
 */
#include "catalogues/CP.h"

#include "catalogues/ReferenciasDeCatalogo.h"

CP::CP() : EntidadBD(TablaBD()) {}

bool CP::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta CP::ConsultaDeBusqueda() { return {QStringLiteral("SELECT id, CP, Estado FROM CP ORDER BY Id")}; }
