// Typed views of the notaries complement NotariosPublicos 1.0 (notariospublicos.xsd).
// The root lists its repeated DescInmuebles, each a collection of DescInmueble.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::Notarios_Intf {

// SkipEmpty holds for every view here, so an empty NoInterior leaves the attribute out. Seller and
// buyer have parallel shapes: DatosEnajenante and DatosAdquiriente each carry CoproSocConyugalE,
// one child for a single person and one collection for several. The views declare both children
// side by side and do not tie either to the flag, so the code that fills them has to keep the
// three consistent. Rows of the collections add Porcentaje to the person's fields: two co-owners
// at half each are two rows, each with its own share. CURP and RFC are upper-case here, while
// Nomina spells Curp; XML tells the two apart.
SELVAR_UNIT("http://www.sat.gob.mx/notariospublicos", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLDescInmueble)
  SELVAR_ATTR(TipoInmueble)
  SELVAR_ATTR(Calle)
  SELVAR_ATTR(NoExterior)
  SELVAR_ATTR(NoInterior)
  SELVAR_ATTR(Colonia)
  SELVAR_ATTR(Localidad)
  SELVAR_ATTR(Referencia)
  SELVAR_ATTR(Municipio)
  SELVAR_ATTR(Estado)
  SELVAR_ATTR(Pais)
  SELVAR_ATTR(CodigoPostal)
SELVAR_END

SELVAR_COLLECTION(IXMLDescInmuebles, DescInmueble, IXMLDescInmueble)
SELVAR_END

SELVAR_LIST(IXMLDescInmueblesList, DescInmuebles, IXMLDescInmuebles)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosOperacion)
  SELVAR_ATTR(NumInstrumentoNotarial)
  SELVAR_ATTR(FechaInstNotarial)
  SELVAR_ATTR(MontoOperacion)
  SELVAR_ATTR(Subtotal)
  SELVAR_ATTR(IVA)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosNotario)
  SELVAR_ATTR(CURP)
  SELVAR_ATTR(NumNotaria)
  SELVAR_ATTR(EntidadFederativa)
  SELVAR_ATTR(Adscripcion)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosUnEnajenante)
  SELVAR_ATTR(Nombre)
  SELVAR_ATTR(ApellidoPaterno)
  SELVAR_ATTR(ApellidoMaterno)
  SELVAR_ATTR(RFC)
  SELVAR_ATTR(CURP)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosEnajenanteCopSC)
  SELVAR_ATTR(Nombre)
  SELVAR_ATTR(ApellidoPaterno)
  SELVAR_ATTR(ApellidoMaterno)
  SELVAR_ATTR(RFC)
  SELVAR_ATTR(CURP)
  SELVAR_ATTR(Porcentaje)
SELVAR_END

SELVAR_COLLECTION(IXMLDatosEnajenantesCopSC, DatosEnajenanteCopSC, IXMLDatosEnajenanteCopSC)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosEnajenante)
  SELVAR_ATTR(CoproSocConyugalE)
  SELVAR_CHILD(DatosUnEnajenante, IXMLDatosUnEnajenante)
  SELVAR_CHILD(DatosEnajenantesCopSC, IXMLDatosEnajenantesCopSC)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosUnAdquiriente)
  SELVAR_ATTR(Nombre)
  SELVAR_ATTR(ApellidoPaterno)
  SELVAR_ATTR(ApellidoMaterno)
  SELVAR_ATTR(RFC)
  SELVAR_ATTR(CURP)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosAdquirienteCopSC)
  SELVAR_ATTR(Nombre)
  SELVAR_ATTR(ApellidoPaterno)
  SELVAR_ATTR(ApellidoMaterno)
  SELVAR_ATTR(RFC)
  SELVAR_ATTR(CURP)
  SELVAR_ATTR(Porcentaje)
SELVAR_END

SELVAR_COLLECTION(IXMLDatosAdquirientesCopSC, DatosAdquirienteCopSC, IXMLDatosAdquirienteCopSC)
SELVAR_END

SELVAR_ELEMENT(IXMLDatosAdquiriente)
  SELVAR_ATTR(CoproSocConyugalE)
  SELVAR_CHILD(DatosUnAdquiriente, IXMLDatosUnAdquiriente)
  SELVAR_CHILD(DatosAdquirientesCopSC, IXMLDatosAdquirientesCopSC)
SELVAR_END

SELVAR_ELEMENT(IXMLNotariosPublicos)
  SELVAR_ATTR(Version)
  SELVAR_LIST_OF(DescInmuebles, IXMLDescInmueblesList)
  SELVAR_CHILD(DatosOperacion, IXMLDatosOperacion)
  SELVAR_CHILD(DatosNotario, IXMLDatosNotario)
  SELVAR_CHILD(DatosEnajenante, IXMLDatosEnajenante)
  SELVAR_CHILD(DatosAdquiriente, IXMLDatosAdquiriente)
SELVAR_END

SELVAR_BIND_ROOT(IXMLNotariosPublicos, "NotariosPublicos")

}  // namespace selvar::model::Notarios_Intf
