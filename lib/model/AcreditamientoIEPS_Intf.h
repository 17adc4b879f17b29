// Typed view of the IEPS crediting concept complement acreditamientoIEPS 1.0 (read back only).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::AcreditamientoIEPS_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/acreditamiento", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLAcreditamientoIEPS)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(TAR)
SELVAR_END

SELVAR_BIND_ROOT(IXMLAcreditamientoIEPS, "acreditamientoIEPS")

}  // namespace selvar::model::AcreditamientoIEPS_Intf
