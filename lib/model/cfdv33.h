// Typed views of the CFDI 3.3 document (cfdv33.xsd). Declarations only: see XmlBinding.h.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::cfdv33 {

// Describes the element tree of a CFDI 3.3 invoice as typed views, declared from the leaves up
// because each parent names the types of its children, and ends by binding the root to
// "Comprobante". A wrapper element holding repeated items, such as Traslados with its Traslado, is
// a collection; items that repeat directly under Concepto, such as Parte, are lists. Taxes have
// separate types per concept and for the whole document, and only the former carry Base.
// Complemento, ComplementoConcepto and Addenda are declared as containers with no content type
// given here. A new type must precede its first use.
SELVAR_UNIT("http://www.sat.gob.mx/cfd/3", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLComprobante_CfdiRelacionados_CfdiRelacionado)
  SELVAR_ATTR(UUID)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_CfdiRelacionados, CfdiRelacionado, IXMLComprobante_CfdiRelacionados_CfdiRelacionado)
  SELVAR_ATTR(TipoRelacion)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Emisor)
  SELVAR_ATTR(Rfc)
  SELVAR_ATTR(Nombre)
  SELVAR_ATTR(RegimenFiscal)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Receptor)
  SELVAR_ATTR(Rfc)
  SELVAR_ATTR(Nombre)
  SELVAR_ATTR(ResidenciaFiscal)
  SELVAR_ATTR(NumRegIdTrib)
  SELVAR_ATTR(UsoCFDI)
SELVAR_END

// ---- Conceptos

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto_Impuestos_Traslados_Traslado)
  SELVAR_ATTR(Base)
  SELVAR_ATTR(Impuesto)
  SELVAR_ATTR(TipoFactor)
  SELVAR_ATTR(TasaOCuota)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_Conceptos_Concepto_Impuestos_Traslados, Traslado, IXMLComprobante_Conceptos_Concepto_Impuestos_Traslados_Traslado)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto_Impuestos_Retenciones_Retencion)
  SELVAR_ATTR(Base)
  SELVAR_ATTR(Impuesto)
  SELVAR_ATTR(TipoFactor)
  SELVAR_ATTR(TasaOCuota)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_Conceptos_Concepto_Impuestos_Retenciones, Retencion, IXMLComprobante_Conceptos_Concepto_Impuestos_Retenciones_Retencion)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto_Impuestos)
  SELVAR_CHILD(Traslados, IXMLComprobante_Conceptos_Concepto_Impuestos_Traslados)
  SELVAR_CHILD(Retenciones, IXMLComprobante_Conceptos_Concepto_Impuestos_Retenciones)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto_InformacionAduanera)
  SELVAR_ATTR(NumeroPedimento)
SELVAR_END

SELVAR_LIST(IXMLComprobante_Conceptos_Concepto_InformacionAduaneraList, InformacionAduanera, IXMLComprobante_Conceptos_Concepto_InformacionAduanera)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto_CuentaPredial)
  SELVAR_ATTR(Numero)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto_Parte_InformacionAduanera)
  SELVAR_ATTR(NumeroPedimento)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_Conceptos_Concepto_Parte, InformacionAduanera, IXMLComprobante_Conceptos_Concepto_Parte_InformacionAduanera)
  SELVAR_ATTR(ClaveProdServ)
  SELVAR_ATTR(NoIdentificacion)
  SELVAR_ATTR(Cantidad)
  SELVAR_ATTR(Unidad)
  SELVAR_ATTR(Descripcion)
  SELVAR_ATTR(ValorUnitario)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_LIST(IXMLComprobante_Conceptos_Concepto_ParteList, Parte, IXMLComprobante_Conceptos_Concepto_Parte)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Conceptos_Concepto)
  SELVAR_ATTR(ClaveProdServ)
  SELVAR_ATTR(NoIdentificacion)
  SELVAR_ATTR(Cantidad)
  SELVAR_ATTR(ClaveUnidad)
  SELVAR_ATTR(Unidad)
  SELVAR_ATTR(Descripcion)
  SELVAR_ATTR(ValorUnitario)
  SELVAR_ATTR(Importe)
  SELVAR_ATTR(Descuento)
  SELVAR_CHILD(Impuestos, IXMLComprobante_Conceptos_Concepto_Impuestos)
  SELVAR_LIST_OF(InformacionAduanera, IXMLComprobante_Conceptos_Concepto_InformacionAduaneraList)
  SELVAR_CHILD(CuentaPredial, IXMLComprobante_Conceptos_Concepto_CuentaPredial)
  SELVAR_CONTAINER(ComplementoConcepto)
  SELVAR_LIST_OF(Parte, IXMLComprobante_Conceptos_Concepto_ParteList)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_Conceptos, Concepto, IXMLComprobante_Conceptos_Concepto)
SELVAR_END

// ---- Impuestos of the document

SELVAR_ELEMENT(IXMLComprobante_Impuestos_Retenciones_Retencion)
  SELVAR_ATTR(Impuesto)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_Impuestos_Retenciones, Retencion, IXMLComprobante_Impuestos_Retenciones_Retencion)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Impuestos_Traslados_Traslado)
  SELVAR_ATTR(Impuesto)
  SELVAR_ATTR(TipoFactor)
  SELVAR_ATTR(TasaOCuota)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLComprobante_Impuestos_Traslados, Traslado, IXMLComprobante_Impuestos_Traslados_Traslado)
SELVAR_END

SELVAR_ELEMENT(IXMLComprobante_Impuestos)
  SELVAR_ATTR(TotalImpuestosRetenidos)
  SELVAR_ATTR(TotalImpuestosTrasladados)
  SELVAR_CHILD(Retenciones, IXMLComprobante_Impuestos_Retenciones)
  SELVAR_CHILD(Traslados, IXMLComprobante_Impuestos_Traslados)
SELVAR_END

// ---- Root

SELVAR_ELEMENT(IXMLComprobante)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(Serie)
  SELVAR_ATTR(Folio)
  SELVAR_ATTR(Fecha)
  SELVAR_ATTR(Sello)
  SELVAR_ATTR(FormaPago)
  SELVAR_ATTR(NoCertificado)
  SELVAR_ATTR(Certificado)
  SELVAR_ATTR(CondicionesDePago)
  SELVAR_ATTR(SubTotal)
  SELVAR_ATTR(Descuento)
  SELVAR_ATTR(Moneda)
  SELVAR_ATTR(TipoCambio)
  SELVAR_ATTR(Total)
  SELVAR_ATTR(TipoDeComprobante)
  SELVAR_ATTR(MetodoPago)
  SELVAR_ATTR(LugarExpedicion)
  SELVAR_ATTR(Confirmacion)
  SELVAR_CHILD(CfdiRelacionados, IXMLComprobante_CfdiRelacionados)
  SELVAR_CHILD(Emisor, IXMLComprobante_Emisor)
  SELVAR_CHILD(Receptor, IXMLComprobante_Receptor)
  SELVAR_CHILD(Conceptos, IXMLComprobante_Conceptos)
  SELVAR_CHILD(Impuestos, IXMLComprobante_Impuestos)
  SELVAR_CONTAINER(Complemento)
  SELVAR_CONTAINER(Addenda)
SELVAR_END

SELVAR_BIND_ROOT(IXMLComprobante, "Comprobante")

}  // namespace selvar::model::cfdv33
