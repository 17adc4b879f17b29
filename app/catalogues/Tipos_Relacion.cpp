/*
 * Credit notes name a relation type by Id and receipts by code, so the delete guard tests both.
 */
#include "catalogues/Tipos_Relacion.h"

#include "catalogues/ReferenciasDeCatalogo.h"

Tipos_Relacion::Tipos_Relacion() : EntidadBD(TablaBD()) {}

bool Tipos_Relacion::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta Tipos_Relacion::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, Descripcion FROM Tipos_Relacion ORDER BY Id")};
}
