// Typed view of the tax-registry complement CFDIRegistroFiscal 1.0 (read back only).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::CFDIRegistroFiscal_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/registrofiscal", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLCFDIRegistroFiscal)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(Folio)
SELVAR_END

SELVAR_BIND_ROOT(IXMLCFDIRegistroFiscal, "CFDIRegistroFiscal")

}  // namespace selvar::model::CFDIRegistroFiscal_Intf
