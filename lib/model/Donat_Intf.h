// Typed view of the donation receipts complement Donatarias 1.1 (donat11.xsd); the root is matched
// by name alone.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::Donat_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/donat", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLDonatarias)
  SELVAR_ATTR(version)
  SELVAR_ATTR(noAutorizacion)
  SELVAR_ATTR(fechaAutorizacion)
  SELVAR_ATTR(leyenda)
SELVAR_END

SELVAR_BIND_ROOT_BY_NAME(IXMLDonatarias, "Donatarias")

}  // namespace selvar::model::Donat_Intf
