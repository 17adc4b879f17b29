// Typed view of the foreign-currency complement Divisas 1.0 (read back only); both setters always
// write. The version attribute is spelled in lower case.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::Divisas_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/divisas", ::selvar::xml::SetRule::Always)

SELVAR_ELEMENT(IXMLDivisas)
  SELVAR_ATTR(version)
  SELVAR_ATTR(tipoOperacion)
SELVAR_END

SELVAR_BIND_ROOT(IXMLDivisas, "Divisas")

}  // namespace selvar::model::Divisas_Intf
