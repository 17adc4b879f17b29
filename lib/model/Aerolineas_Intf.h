// Typed views of the airline complement Aerolineas 1.0 (read back only).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::Aerolineas_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/aerolineas", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLCargo)
  SELVAR_ATTR(CodigoCargo)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLOtrosCargos, Cargo, IXMLCargo)
  SELVAR_ATTR(TotalCargos)
SELVAR_END

SELVAR_ELEMENT(IXMLAerolineas)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(TUA)
  SELVAR_CHILD(OtrosCargos, IXMLOtrosCargos)
SELVAR_END

SELVAR_BIND_ROOT(IXMLAerolineas, "Aerolineas")

}  // namespace selvar::model::Aerolineas_Intf
