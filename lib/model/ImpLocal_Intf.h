// Typed views of the local taxes complement ImpuestosLocales 1.0 (implocal.xsd). The root is
// matched by name alone. The version and every attribute of the withholding and transfer rows are
// written even when empty; the two totals skip an empty value.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::ImpLocal_Intf {

SELVAR_UNIT("http://www.sat.gob.mx/implocal", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLRetencionesLocales)
  static constexpr auto kSetRule = ::selvar::xml::SetRule::Always;
  SELVAR_ATTR(ImpLocRetenido)
  SELVAR_ATTR(TasadeRetencion)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_LIST(IXMLRetencionesLocalesList, RetencionesLocales, IXMLRetencionesLocales)
SELVAR_END

SELVAR_ELEMENT(IXMLTrasladosLocales)
  static constexpr auto kSetRule = ::selvar::xml::SetRule::Always;
  SELVAR_ATTR(ImpLocTrasladado)
  SELVAR_ATTR(TasadeTraslado)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_LIST(IXMLTrasladosLocalesList, TrasladosLocales, IXMLTrasladosLocales)
SELVAR_END

SELVAR_ELEMENT(IXMLImpuestosLocales)
  SELVAR_ATTR_ALWAYS(version)
  SELVAR_ATTR(TotaldeRetenciones)
  SELVAR_ATTR(TotaldeTraslados)
  SELVAR_LIST_OF(RetencionesLocales, IXMLRetencionesLocalesList)
  SELVAR_LIST_OF(TrasladosLocales, IXMLTrasladosLocalesList)
SELVAR_END

SELVAR_BIND_ROOT_BY_NAME(IXMLImpuestosLocales, "ImpuestosLocales")

}  // namespace selvar::model::ImpLocal_Intf
