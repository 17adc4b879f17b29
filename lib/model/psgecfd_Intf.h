// Typed view of the CFD service providers complement (read back only). Its root is matched by name
// alone, and every setter writes, the empty text and 0 included.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::psgecfd_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/psgecfd", ::selvar::xml::SetRule::Always)

SELVAR_ELEMENT(IXMLPrestadoresDeServiciosDeCFD)
  SELVAR_ATTR(nombre)
  SELVAR_ATTR(rfc)
  SELVAR_ATTR(noCertificado)
  SELVAR_ATTR(fechaAutorizacion)
  SELVAR_ATTR_INT(noAutorizacion, ::selvar::xml::IntRule::Always)
  SELVAR_ATTR(selloDelPSGECFD)
SELVAR_END

SELVAR_BIND_ROOT_BY_NAME(IXMLPrestadoresDeServiciosDeCFD, "PrestadoresDeServiciosDeCFD")

}  // namespace selvar::model::psgecfd_Intf
