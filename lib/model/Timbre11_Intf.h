// Typed view of the digital stamp TimbreFiscalDigital 1.1 (TimbreFiscalDigitalv11.xsd).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::Timbre11_Intf {

// The stamp is one flat element with no children. An empty value, such as an absent Leyenda, is
// skipped instead of written as an empty attribute.
SELVAR_UNIT("http://www.sat.gob.mx/TimbreFiscalDigital", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLTimbreFiscalDigital)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(UUID)
  SELVAR_ATTR(FechaTimbrado)
  SELVAR_ATTR(RfcProvCertif)
  SELVAR_ATTR(Leyenda)
  SELVAR_ATTR(SelloCFD)
  SELVAR_ATTR(NoCertificadoSAT)
  SELVAR_ATTR(SelloSAT)
SELVAR_END

SELVAR_BIND_ROOT(IXMLTimbreFiscalDigital, "TimbreFiscalDigital")

}  // namespace selvar::model::Timbre11_Intf
