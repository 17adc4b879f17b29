// Typed views of the used-vehicle complement VehiculoUsado 1.0 (vehiculousado.xsd): the root is
// the collection of its customs entries. Its IXMLT_InformacionAduanera is this unit's own.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::VehiculoUsado_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/vehiculousado", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLT_InformacionAduanera)
  SELVAR_ATTR(numero)
  SELVAR_ATTR(fecha)
  SELVAR_ATTR(aduana)
SELVAR_END

SELVAR_COLLECTION(IXMLVehiculoUsado, InformacionAduanera, IXMLT_InformacionAduanera)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(montoAdquisicion)
  SELVAR_ATTR(montoEnajenacion)
  SELVAR_ATTR(claveVehicular)
  SELVAR_ATTR(marca)
  SELVAR_ATTR(tipo)
  SELVAR_ATTR(modelo)
  SELVAR_ATTR(numeroMotor)
  SELVAR_ATTR(numeroSerie)
  SELVAR_ATTR(NIV)
  SELVAR_ATTR(valor)
SELVAR_END

SELVAR_BIND_ROOT(IXMLVehiculoUsado, "VehiculoUsado")

}  // namespace selvar::model::VehiculoUsado_Intf
