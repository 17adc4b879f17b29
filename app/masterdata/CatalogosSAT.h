#pragma once
#include "core/ManejadorBD.h"

#include <QStringList>

// The tax authority's catalogues as the master-data windows pick from them: the search lists and
// the picked row's texts. A database without a catalogue's table gives an empty list and empty
// texts, so the windows work the same before and after the catalogues are loaded.
namespace CatalogosSAT {

enum class Catalogo { UsoCFDI, RegimenFiscal, ClavesProductosServicios, ClavesUnidadesMedidas };

// Id and the two shown columns: Uso_CFDI (Codigo, Uso) and RegimenFiscal (Codigo, Regimen) by
// code, Claves_Productos_Servicios (Clave, Descripcion) by key, Claves_Unidades_Medidas
// (Clave, Nombre) by Id.
Consulta Busqueda(Catalogo catalogo);
// The two shown columns of row `id`; two empty texts when there is no such row.
QStringList Fila(Catalogo catalogo, qint32 id);
// The unit key whose name is `nombre` (letter case aside), empty when none or several have it.
QString ClaveUnidadDeNombre(const QString& nombre);

} // namespace CatalogosSAT
