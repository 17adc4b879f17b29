/*
 * The delete guard looks for this key by its text, not its Id, in the ClaveProdServ column of the
 * sales lines.
 */
#include "catalogues/Claves_Productos_Servicios.h"

#include "catalogues/ReferenciasDeCatalogo.h"

Claves_Productos_Servicios::Claves_Productos_Servicios() : EntidadBD(TablaBD()) {}

bool Claves_Productos_Servicios::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta Claves_Productos_Servicios::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Clave, Descripcion FROM Claves_Productos_Servicios ORDER BY Id")};
}
