// Typed view of the educational institutions concept complement instEducativas 1.0 (iedu.xsd);
// every setter writes, the empty text included.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::iedu_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/iedu", ::selvar::xml::SetRule::Always)

SELVAR_ELEMENT(IXMLInstEducativas)
  SELVAR_ATTR(version)
  SELVAR_ATTR(nombreAlumno)
  SELVAR_ATTR(CURP)
  SELVAR_ATTR(nivelEducativo)
  SELVAR_ATTR(autRVOE)
  SELVAR_ATTR(rfcPago)
SELVAR_END

SELVAR_BIND_ROOT(IXMLInstEducativas, "instEducativas")

}  // namespace selvar::model::iedu_Intf
