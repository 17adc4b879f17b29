// Typed views of the partial construction services complement parcialesconstruccion 1.0
// (servicioparcialconstruccion.xsd).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::SPC_Intf {

// Both views follow SkipEmpty, so an address without NoInterior simply lacks the attribute. The
// address is a single child, Inmueble, not a list. The root's XML name is all lower-case, unlike
// the view's, and must stay so to match, as XML names are case-sensitive.
SELVAR_UNIT("http://www.sat.gob.mx/servicioparcialconstruccion", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLInmueble)
  SELVAR_ATTR(Calle)
  SELVAR_ATTR(NoExterior)
  SELVAR_ATTR(NoInterior)
  SELVAR_ATTR(Colonia)
  SELVAR_ATTR(Localidad)
  SELVAR_ATTR(Referencia)
  SELVAR_ATTR(Municipio)
  SELVAR_ATTR(Estado)
  SELVAR_ATTR(CodigoPostal)
SELVAR_END

SELVAR_ELEMENT(IXMLParcialesconstruccion)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(NumPerLicoAut)
  SELVAR_CHILD(Inmueble, IXMLInmueble)
SELVAR_END

SELVAR_BIND_ROOT(IXMLParcialesconstruccion, "parcialesconstruccion")

}  // namespace selvar::model::SPC_Intf
