/*
 * The delete guard matches the key's text with ClaveUnidad in the sales lines; the search list
 * leaves out Descripcion and Simbolo.
 */
#include "catalogues/Claves_Unidades_Medidas.h"

#include "catalogues/ReferenciasDeCatalogo.h"

Claves_Unidades_Medidas::Claves_Unidades_Medidas() : EntidadBD(TablaBD()) {}

bool Claves_Unidades_Medidas::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta Claves_Unidades_Medidas::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Clave, Nombre FROM Claves_Unidades_Medidas ORDER BY Id")};
}
