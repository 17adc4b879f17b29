// Typed views of the tax legends complement LeyendasFiscales 1.0 (leyendasFisc.xsd); every setter
// writes, the empty text included.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::LeyendasFiscales_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/leyendasFiscales", ::selvar::xml::SetRule::Always)

SELVAR_ELEMENT(IXMLLeyenda)
  SELVAR_ATTR(disposicionFiscal)
  SELVAR_ATTR(norma)
  SELVAR_ATTR(textoLeyenda)
SELVAR_END

SELVAR_COLLECTION(IXMLLeyendasFiscales, Leyenda, IXMLLeyenda)
  SELVAR_ATTR(version)
SELVAR_END

SELVAR_BIND_ROOT(IXMLLeyendasFiscales, "LeyendasFiscales")

}  // namespace selvar::model::LeyendasFiscales_Intf
