// Typed views of the payments complement Pagos 1.0 (Pagos10.xsd).
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::RecepcionDePagos_Intf {

// Each view name spells its path from the root, which keeps the Impuesto rows of withholdings and
// transfers apart: a Retencion has only Impuesto and Importe, while a Traslado adds TipoFactor and
// TasaOCuota. Pagos is the collection of its Pago elements, and each Pago has two lists,
// DoctoRelacionado and Impuestos. One payment settling two invoices is therefore one Pago with two
// DoctoRelacionado rows, each with its own balances. Impuestos is a list too, so its totals belong
// to one entry, not to the Pago. Under SkipEmpty, empty optional data such as CertPago or
// SelloPago writes no attribute.
SELVAR_UNIT("http://www.sat.gob.mx/Pagos", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLPagos_Pago_DoctoRelacionado)
  SELVAR_ATTR(IdDocumento)
  SELVAR_ATTR(Serie)
  SELVAR_ATTR(Folio)
  SELVAR_ATTR(MonedaDR)
  SELVAR_ATTR(TipoCambioDR)
  SELVAR_ATTR(MetodoDePagoDR)
  SELVAR_ATTR(NumParcialidad)
  SELVAR_ATTR(ImpSaldoAnt)
  SELVAR_ATTR(ImpPagado)
  SELVAR_ATTR(ImpSaldoInsoluto)
SELVAR_END

SELVAR_LIST(IXMLPagos_Pago_DoctoRelacionadoList, DoctoRelacionado, IXMLPagos_Pago_DoctoRelacionado)
SELVAR_END

SELVAR_ELEMENT(IXMLPagos_Pago_Impuestos_Retenciones_Retencion)
  SELVAR_ATTR(Impuesto)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLPagos_Pago_Impuestos_Retenciones, Retencion, IXMLPagos_Pago_Impuestos_Retenciones_Retencion)
SELVAR_END

SELVAR_ELEMENT(IXMLPagos_Pago_Impuestos_Traslados_Traslado)
  SELVAR_ATTR(Impuesto)
  SELVAR_ATTR(TipoFactor)
  SELVAR_ATTR(TasaOCuota)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLPagos_Pago_Impuestos_Traslados, Traslado, IXMLPagos_Pago_Impuestos_Traslados_Traslado)
SELVAR_END

SELVAR_ELEMENT(IXMLPagos_Pago_Impuestos)
  SELVAR_ATTR(TotalImpuestosRetenidos)
  SELVAR_ATTR(TotalImpuestosTrasladados)
  SELVAR_CHILD(Retenciones, IXMLPagos_Pago_Impuestos_Retenciones)
  SELVAR_CHILD(Traslados, IXMLPagos_Pago_Impuestos_Traslados)
SELVAR_END

SELVAR_LIST(IXMLPagos_Pago_ImpuestosList, Impuestos, IXMLPagos_Pago_Impuestos)
SELVAR_END

SELVAR_ELEMENT(IXMLPagos_Pago)
  SELVAR_ATTR(FechaPago)
  SELVAR_ATTR(FormaDePagoP)
  SELVAR_ATTR(MonedaP)
  SELVAR_ATTR(TipoCambioP)
  SELVAR_ATTR(Monto)
  SELVAR_ATTR(NumOperacion)
  SELVAR_ATTR(RfcEmisorCtaOrd)
  SELVAR_ATTR(NomBancoOrdExt)
  SELVAR_ATTR(CtaOrdenante)
  SELVAR_ATTR(RfcEmisorCtaBen)
  SELVAR_ATTR(CtaBeneficiario)
  SELVAR_ATTR(TipoCadPago)
  SELVAR_ATTR(CertPago)
  SELVAR_ATTR(CadPago)
  SELVAR_ATTR(SelloPago)
  SELVAR_LIST_OF(DoctoRelacionado, IXMLPagos_Pago_DoctoRelacionadoList)
  SELVAR_LIST_OF(Impuestos, IXMLPagos_Pago_ImpuestosList)
SELVAR_END

SELVAR_COLLECTION(IXMLPagos, Pago, IXMLPagos_Pago)
  SELVAR_ATTR(Version)
SELVAR_END

SELVAR_BIND_ROOT(IXMLPagos, "Pagos")

}  // namespace selvar::model::RecepcionDePagos_Intf
