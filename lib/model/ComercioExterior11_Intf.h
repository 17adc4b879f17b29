// Typed views of the foreign-trade complement ComercioExterior 1.1 (ComercioExterior11.xsd).
// The address Domicilio has one view per parent (Emisor, Receptor, Destinatario).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::ComercioExterior11_Intf {

// The views run from leaf to root because a view must be declared before another can name it as a
// child, item or list. Propietario and Destinatario repeat directly under the root, so each goes
// through a list type, while Mercancia items sit inside one Mercancias element, each holding its
// own DescripcionesEspecificas. Destinatario is itself a collection of Domicilio, so one recipient
// can carry several addresses, whereas Emisor and Receptor have a single Domicilio child. The root
// is bound by name and namespace together, so a ComercioExterior root under a namespace other than
// this one does not bind.
SELVAR_UNIT("http://www.sat.gob.mx/ComercioExterior11", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLComercioExterior_Emisor_Domicilio)
  SELVAR_ATTR(Calle)
  SELVAR_ATTR(NumeroExterior)
  SELVAR_ATTR(NumeroInterior)
  SELVAR_ATTR(Colonia)
  SELVAR_ATTR(Localidad)
  SELVAR_ATTR(Referencia)
  SELVAR_ATTR(Municipio)
  SELVAR_ATTR(Estado)
  SELVAR_ATTR(Pais)
  SELVAR_ATTR(CodigoPostal)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior_Emisor)
  SELVAR_ATTR(Curp)
  SELVAR_CHILD(Domicilio, IXMLComercioExterior_Emisor_Domicilio)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior_Propietario)
  SELVAR_ATTR(NumRegIdTrib)
  SELVAR_ATTR(ResidenciaFiscal)
SELVAR_END

SELVAR_LIST(IXMLComercioExterior_PropietarioList, Propietario, IXMLComercioExterior_Propietario)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior_Receptor_Domicilio)
  SELVAR_ATTR(Calle)
  SELVAR_ATTR(NumeroExterior)
  SELVAR_ATTR(NumeroInterior)
  SELVAR_ATTR(Colonia)
  SELVAR_ATTR(Localidad)
  SELVAR_ATTR(Referencia)
  SELVAR_ATTR(Municipio)
  SELVAR_ATTR(Estado)
  SELVAR_ATTR(Pais)
  SELVAR_ATTR(CodigoPostal)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior_Receptor)
  SELVAR_ATTR(NumRegIdTrib)
  SELVAR_CHILD(Domicilio, IXMLComercioExterior_Receptor_Domicilio)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior_Destinatario_Domicilio)
  SELVAR_ATTR(Calle)
  SELVAR_ATTR(NumeroExterior)
  SELVAR_ATTR(NumeroInterior)
  SELVAR_ATTR(Colonia)
  SELVAR_ATTR(Localidad)
  SELVAR_ATTR(Referencia)
  SELVAR_ATTR(Municipio)
  SELVAR_ATTR(Estado)
  SELVAR_ATTR(Pais)
  SELVAR_ATTR(CodigoPostal)
SELVAR_END

SELVAR_COLLECTION(IXMLComercioExterior_Destinatario, Domicilio, IXMLComercioExterior_Destinatario_Domicilio)
  SELVAR_ATTR(NumRegIdTrib)
  SELVAR_ATTR(Nombre)
SELVAR_END

SELVAR_LIST(IXMLComercioExterior_DestinatarioList, Destinatario, IXMLComercioExterior_Destinatario)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior_Mercancias_Mercancia_DescripcionesEspecificas)
  SELVAR_ATTR(Marca)
  SELVAR_ATTR(Modelo)
  SELVAR_ATTR(SubModelo)
  SELVAR_ATTR(NumeroSerie)
SELVAR_END

SELVAR_COLLECTION(IXMLComercioExterior_Mercancias_Mercancia, DescripcionesEspecificas,
                  IXMLComercioExterior_Mercancias_Mercancia_DescripcionesEspecificas)
  SELVAR_ATTR(NoIdentificacion)
  SELVAR_ATTR(FraccionArancelaria)
  SELVAR_ATTR(CantidadAduana)
  SELVAR_ATTR(UnidadAduana)
  SELVAR_ATTR(ValorUnitarioAduana)
  SELVAR_ATTR(ValorDolares)
SELVAR_END

SELVAR_COLLECTION(IXMLComercioExterior_Mercancias, Mercancia, IXMLComercioExterior_Mercancias_Mercancia)
SELVAR_END

SELVAR_ELEMENT(IXMLComercioExterior)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(MotivoTraslado)
  SELVAR_ATTR(TipoOperacion)
  SELVAR_ATTR(ClaveDePedimento)
  SELVAR_ATTR(CertificadoOrigen)
  SELVAR_ATTR(NumCertificadoOrigen)
  SELVAR_ATTR(NumeroExportadorConfiable)
  SELVAR_ATTR(Incoterm)
  SELVAR_ATTR(Subdivision)
  SELVAR_ATTR(Observaciones)
  SELVAR_ATTR(TipoCambioUSD)
  SELVAR_ATTR(TotalUSD)
  SELVAR_CHILD(Emisor, IXMLComercioExterior_Emisor)
  SELVAR_LIST_OF(Propietario, IXMLComercioExterior_PropietarioList)
  SELVAR_CHILD(Receptor, IXMLComercioExterior_Receptor)
  SELVAR_LIST_OF(Destinatario, IXMLComercioExterior_DestinatarioList)
  SELVAR_CHILD(Mercancias, IXMLComercioExterior_Mercancias)
SELVAR_END

SELVAR_BIND_ROOT(IXMLComercioExterior, "ComercioExterior")

}  // namespace selvar::model::ComercioExterior11_Intf
