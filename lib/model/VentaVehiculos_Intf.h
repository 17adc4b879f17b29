// Typed views of the vehicle sale concept complement VentaVehiculos 1.1 (ventavehiculos11.xsd).
// One view serves the customs entries under the root and under each Parte; it is this unit's own.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::VentaVehiculos_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/ventavehiculos", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLT_InformacionAduanera)
  SELVAR_ATTR(numero)
  SELVAR_ATTR(fecha)
  SELVAR_ATTR(aduana)
SELVAR_END

SELVAR_LIST(IXMLT_InformacionAduaneraList, InformacionAduanera, IXMLT_InformacionAduanera)
SELVAR_END

SELVAR_COLLECTION(IXMLParte, InformacionAduanera, IXMLT_InformacionAduanera)
  SELVAR_ATTR(cantidad)
  SELVAR_ATTR(unidad)
  SELVAR_ATTR(noIdentificacion)
  SELVAR_ATTR(descripcion)
  SELVAR_ATTR(valorUnitario)
  SELVAR_ATTR(importe)
SELVAR_END

SELVAR_LIST(IXMLParteList, Parte, IXMLParte)
SELVAR_END

SELVAR_ELEMENT(IXMLVentaVehiculos)
  SELVAR_ATTR(version)
  SELVAR_ATTR(ClaveVehicular)
  SELVAR_ATTR(Niv)
  SELVAR_LIST_OF(InformacionAduanera, IXMLT_InformacionAduaneraList)
  SELVAR_LIST_OF(Parte, IXMLParteList)
SELVAR_END

SELVAR_BIND_ROOT(IXMLVentaVehiculos, "VentaVehiculos")

}  // namespace selvar::model::VentaVehiculos_Intf
