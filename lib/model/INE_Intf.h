// Typed views of the electoral-process complement INE 1.1 (ine11.xsd): the root is the collection
// of its Entidad elements, each the collection of its Contabilidad elements.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::INE_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/ine", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLContabilidad)
  SELVAR_ATTR(IdContabilidad)
SELVAR_END

SELVAR_COLLECTION(IXMLEntidad, Contabilidad, IXMLContabilidad)
  SELVAR_ATTR(ClaveEntidad)
  SELVAR_ATTR(Ambito)
SELVAR_END

SELVAR_COLLECTION(IXMLINE, Entidad, IXMLEntidad)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(TipoProceso)
  SELVAR_ATTR(TipoComite)
  SELVAR_ATTR(IdContabilidad)
SELVAR_END

SELVAR_BIND_ROOT(IXMLINE, "INE")

}  // namespace selvar::model::INE_Intf
