// Typed views of the retail-document complement detallista (detallista.xsd), read back only.
// Namesake elements at different places have views of their own, told apart by _0, _1, _2, _3 in
// the order the places occur. Some lists hold plain text values (SELVAR_TEXT_LIST). Where an
// element carries its own text beside attributes, that text is the node's Text()/SetText().
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::detallista_Intf {

// Maps the detallista complement as typed views, built from the leaves up to IXMLDetallista, which
// is bound to the "detallista" element at the end. Header parts, line items and totals meet in
// that root, and lineItem gathers the product, price, customs, allowance and tax views. Numbered
// namesakes differ in shape: IXMLNameAndAddress_0 holds lists of names and addresses, _1 single
// values and _2 just a name, so a field added to one does not reach the others. The line's number
// is the sole attribute declared as an integer, with a SkipZero rule of its own. Each type must
// stand before the parent that names it.
SELVAR_UNIT("http://www.sat.gob.mx/detallista", ::selvar::xml::SetRule::SkipEmpty)

// ---- Header parts

SELVAR_ELEMENT(IXMLRequestForPaymentIdentification)
  SELVAR_TEXT(entityType)
SELVAR_END

SELVAR_ELEMENT(IXMLSpecialInstruction)
  SELVAR_ATTR(code)
  SELVAR_TEXT(text)
SELVAR_END

SELVAR_LIST(IXMLSpecialInstructionList, specialInstruction, IXMLSpecialInstruction)
SELVAR_END

SELVAR_ELEMENT(IXMLReferenceIdentification_0)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_LIST(IXMLReferenceIdentification_0List, referenceIdentification, IXMLReferenceIdentification_0)
SELVAR_END

SELVAR_ELEMENT(IXMLOrderIdentification)
  SELVAR_LIST_OF(referenceIdentification, IXMLReferenceIdentification_0List)
  SELVAR_TEXT(ReferenceDate)
SELVAR_END

SELVAR_ELEMENT(IXMLReferenceIdentification_1)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_COLLECTION(IXMLAdditionalInformation_0, referenceIdentification, IXMLReferenceIdentification_1)
SELVAR_END

SELVAR_TEXT_LIST(IXMLReferenceIdentification_2List, referenceIdentification)
SELVAR_END

SELVAR_ELEMENT(IXMLDeliveryNote)
  SELVAR_LIST_OF(referenceIdentification, IXMLReferenceIdentification_2List)
  SELVAR_TEXT(ReferenceDate)
SELVAR_END

SELVAR_ELEMENT(IXMLPersonOrDepartmentName)
  SELVAR_TEXT(text)
SELVAR_END

SELVAR_ELEMENT(IXMLContactInformation)
  SELVAR_CHILD(personOrDepartmentName, IXMLPersonOrDepartmentName)
SELVAR_END

SELVAR_ELEMENT(IXMLBuyer)
  SELVAR_TEXT(gln)
  SELVAR_CHILD(contactInformation, IXMLContactInformation)
SELVAR_END

SELVAR_ELEMENT(IXMLAlternatePartyIdentification_0)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_ELEMENT(IXMLSeller)
  SELVAR_TEXT(gln)
  SELVAR_CHILD(alternatePartyIdentification, IXMLAlternatePartyIdentification_0)
SELVAR_END

SELVAR_TEXT_LIST(IXMLNameList, name)
SELVAR_END
SELVAR_TEXT_LIST(IXMLStreetAddressOneList, streetAddressOne)
SELVAR_END
SELVAR_TEXT_LIST(IXMLCityList, city)
SELVAR_END
SELVAR_TEXT_LIST(IXMLPostalCodeList, postalCode)
SELVAR_END

SELVAR_ELEMENT(IXMLNameAndAddress_0)
  SELVAR_LIST_OF(name, IXMLNameList)
  SELVAR_LIST_OF(streetAddressOne, IXMLStreetAddressOneList)
  SELVAR_LIST_OF(city, IXMLCityList)
  SELVAR_LIST_OF(postalCode, IXMLPostalCodeList)
SELVAR_END

SELVAR_ELEMENT(IXMLShipTo)
  SELVAR_TEXT(gln)
  SELVAR_CHILD(nameAndAddress, IXMLNameAndAddress_0)
SELVAR_END

SELVAR_ELEMENT(IXMLAlternatePartyIdentification_1)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_ELEMENT(IXMLNameAndAddress_1)
  SELVAR_TEXT(name)
  SELVAR_TEXT(streetAddressOne)
  SELVAR_TEXT(city)
  SELVAR_TEXT(postalCode)
SELVAR_END

SELVAR_ELEMENT(IXMLInvoiceCreator)
  SELVAR_TEXT(gln)
  SELVAR_CHILD(alternatePartyIdentification, IXMLAlternatePartyIdentification_1)
  SELVAR_CHILD(nameAndAddress, IXMLNameAndAddress_1)
SELVAR_END

SELVAR_ELEMENT(IXMLCustoms_0)
  SELVAR_TEXT(gln)
SELVAR_END

SELVAR_LIST(IXMLCustoms_0List, Customs, IXMLCustoms_0)
SELVAR_END

SELVAR_TEXT_LIST(IXMLCurrencyFunctionList, currencyFunction)
SELVAR_END

SELVAR_ELEMENT(IXMLCurrency)
  SELVAR_ATTR(currencyISOCode)
  SELVAR_LIST_OF(currencyFunction, IXMLCurrencyFunctionList)
  SELVAR_TEXT(rateOfChange)
SELVAR_END

SELVAR_LIST(IXMLCurrencyList, currency, IXMLCurrency)
SELVAR_END

SELVAR_ELEMENT(IXMLTimePeriodDue)
  SELVAR_ATTR(timePeriod)
  SELVAR_TEXT(value)
SELVAR_END

SELVAR_ELEMENT(IXMLPaymentTimePeriod)
  SELVAR_CHILD(timePeriodDue, IXMLTimePeriodDue)
SELVAR_END

SELVAR_ELEMENT(IXMLNetPayment)
  SELVAR_ATTR(netPaymentTermsType)
  SELVAR_CHILD(paymentTimePeriod, IXMLPaymentTimePeriod)
SELVAR_END

SELVAR_ELEMENT(IXMLDiscountPayment)
  SELVAR_ATTR(discountType)
  SELVAR_TEXT(percentage)
SELVAR_END

SELVAR_ELEMENT(IXMLPaymentTerms)
  SELVAR_ATTR(paymentTermsEvent)
  SELVAR_ATTR(PaymentTermsRelationTime)
  SELVAR_CHILD(netPayment, IXMLNetPayment)
  SELVAR_CHILD(discountPayment, IXMLDiscountPayment)
SELVAR_END

SELVAR_ELEMENT(IXMLShipmentDetail)
SELVAR_END

SELVAR_ELEMENT(IXMLRate)
  SELVAR_ATTR(base)
  SELVAR_TEXT(percentage)
SELVAR_END

SELVAR_ELEMENT(IXMLMonetaryAmountOrPercentage_0)
  SELVAR_CHILD(rate, IXMLRate)
SELVAR_END

SELVAR_ELEMENT(IXMLAllowanceCharge_0)
  SELVAR_ATTR(allowanceChargeType)
  SELVAR_ATTR(settlementType)
  SELVAR_ATTR(sequenceNumber)
  SELVAR_TEXT(specialServicesType)
  SELVAR_CHILD(monetaryAmountOrPercentage, IXMLMonetaryAmountOrPercentage_0)
SELVAR_END

SELVAR_LIST(IXMLAllowanceCharge_0List, allowanceCharge, IXMLAllowanceCharge_0)
SELVAR_END

// ---- Line items

SELVAR_ELEMENT(IXMLTradeItemIdentification)
  SELVAR_TEXT(gtin)
SELVAR_END

SELVAR_ELEMENT(IXMLAlternateTradeItemIdentification)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_LIST(IXMLAlternateTradeItemIdentificationList, alternateTradeItemIdentification,
            IXMLAlternateTradeItemIdentification)
SELVAR_END

SELVAR_ELEMENT(IXMLTradeItemDescriptionInformation)
  SELVAR_ATTR(language)
  SELVAR_TEXT(longText)
SELVAR_END

SELVAR_ELEMENT(IXMLInvoicedQuantity)
  SELVAR_ATTR(unitOfMeasure)
SELVAR_END

SELVAR_ELEMENT(IXMLAditionalQuantity)
  SELVAR_ATTR(QuantityType)
SELVAR_END

SELVAR_LIST(IXMLAditionalQuantityList, aditionalQuantity, IXMLAditionalQuantity)
SELVAR_END

SELVAR_ELEMENT(IXMLGrossPrice)
  SELVAR_TEXT(Amount)
SELVAR_END

SELVAR_ELEMENT(IXMLNetPrice)
  SELVAR_TEXT(Amount)
SELVAR_END

SELVAR_ELEMENT(IXMLReferenceIdentification_3)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_ELEMENT(IXMLAdditionalInformation_1)
  SELVAR_CHILD(referenceIdentification, IXMLReferenceIdentification_3)
SELVAR_END

SELVAR_ELEMENT(IXMLAlternatePartyIdentification_2)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_ELEMENT(IXMLNameAndAddress_2)
  SELVAR_TEXT(name)
SELVAR_END

SELVAR_ELEMENT(IXMLCustoms_1)
  SELVAR_TEXT(gln)
  SELVAR_CHILD(alternatePartyIdentification, IXMLAlternatePartyIdentification_2)
  SELVAR_TEXT(ReferenceDate)
  SELVAR_CHILD(nameAndAddress, IXMLNameAndAddress_2)
SELVAR_END

SELVAR_LIST(IXMLCustoms_1List, Customs, IXMLCustoms_1)
SELVAR_END

SELVAR_ELEMENT(IXMLSerialShippingContainerCode)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_ELEMENT(IXMLLogisticUnits)
  SELVAR_CHILD(serialShippingContainerCode, IXMLSerialShippingContainerCode)
SELVAR_END

SELVAR_ELEMENT(IXMLDescription)
  SELVAR_ATTR(type)
SELVAR_END

SELVAR_ELEMENT(IXMLTransport)
  SELVAR_TEXT(methodOfPayment)
SELVAR_END

SELVAR_ELEMENT(IXMLPalletInformation)
  SELVAR_TEXT(palletQuantity)
  SELVAR_CHILD(description, IXMLDescription)
  SELVAR_CHILD(transport, IXMLTransport)
SELVAR_END

SELVAR_ELEMENT(IXMLLotNumber)
  SELVAR_ATTR(productionDate)
SELVAR_END

SELVAR_ELEMENT(IXMLExtendedAttributes)
  SELVAR_CHILD(lotNumber, IXMLLotNumber)
SELVAR_END

SELVAR_ELEMENT(IXMLRatePerUnit)
  SELVAR_TEXT(amountPerUnit)
SELVAR_END

SELVAR_ELEMENT(IXMLMonetaryAmountOrPercentage_1)
  SELVAR_TEXT(percentagePerUnit)
  SELVAR_CHILD(ratePerUnit, IXMLRatePerUnit)
SELVAR_END

SELVAR_ELEMENT(IXMLAllowanceCharge_1)
  SELVAR_ATTR(allowanceChargeType)
  SELVAR_ATTR(settlementType)
  SELVAR_ATTR(sequenceNumber)
  SELVAR_TEXT(specialServicesType)
  SELVAR_CHILD(monetaryAmountOrPercentage, IXMLMonetaryAmountOrPercentage_1)
SELVAR_END

SELVAR_LIST(IXMLAllowanceCharge_1List, allowanceCharge, IXMLAllowanceCharge_1)
SELVAR_END

SELVAR_ELEMENT(IXMLTradeItemTaxAmount)
  SELVAR_TEXT(taxPercentage)
  SELVAR_TEXT(taxAmount)
SELVAR_END

SELVAR_ELEMENT(IXMLTradeItemTaxInformation)
  SELVAR_TEXT(taxTypeDescription)
  SELVAR_TEXT(referenceNumber)
  SELVAR_CHILD(tradeItemTaxAmount, IXMLTradeItemTaxAmount)
  SELVAR_TEXT(taxCategory)
SELVAR_END

SELVAR_LIST(IXMLTradeItemTaxInformationList, tradeItemTaxInformation, IXMLTradeItemTaxInformation)
SELVAR_END

SELVAR_ELEMENT(IXMLGrossAmount)
  SELVAR_TEXT(Amount)
SELVAR_END

SELVAR_ELEMENT(IXMLNetAmount)
  SELVAR_TEXT(Amount)
SELVAR_END

SELVAR_ELEMENT(IXMLTotalLineAmount)
  SELVAR_CHILD(grossAmount, IXMLGrossAmount)
  SELVAR_CHILD(netAmount, IXMLNetAmount)
SELVAR_END

SELVAR_ELEMENT(IXMLLineItem)
  SELVAR_ATTR(type)
  SELVAR_ATTR_INT(number, ::selvar::xml::IntRule::SkipZero)
  SELVAR_CHILD(tradeItemIdentification, IXMLTradeItemIdentification)
  SELVAR_LIST_OF(alternateTradeItemIdentification, IXMLAlternateTradeItemIdentificationList)
  SELVAR_CHILD(tradeItemDescriptionInformation, IXMLTradeItemDescriptionInformation)
  SELVAR_CHILD(invoicedQuantity, IXMLInvoicedQuantity)
  SELVAR_LIST_OF(aditionalQuantity, IXMLAditionalQuantityList)
  SELVAR_CHILD(grossPrice, IXMLGrossPrice)
  SELVAR_CHILD(netPrice, IXMLNetPrice)
  SELVAR_CHILD(AdditionalInformation, IXMLAdditionalInformation_1)
  SELVAR_LIST_OF(Customs, IXMLCustoms_1List)
  SELVAR_CHILD(LogisticUnits, IXMLLogisticUnits)
  SELVAR_CHILD(palletInformation, IXMLPalletInformation)
  SELVAR_CHILD(extendedAttributes, IXMLExtendedAttributes)
  SELVAR_LIST_OF(allowanceCharge, IXMLAllowanceCharge_1List)
  SELVAR_LIST_OF(tradeItemTaxInformation, IXMLTradeItemTaxInformationList)
  SELVAR_CHILD(totalLineAmount, IXMLTotalLineAmount)
SELVAR_END

SELVAR_LIST(IXMLLineItemList, lineItem, IXMLLineItem)
SELVAR_END

// ---- Totals

SELVAR_ELEMENT(IXMLTotalAmount)
  SELVAR_TEXT(Amount)
SELVAR_END

SELVAR_ELEMENT(IXMLTotalAllowanceCharge)
  SELVAR_ATTR(allowanceOrChargeType)
  SELVAR_TEXT(specialServicesType)
  SELVAR_TEXT(Amount)
SELVAR_END

SELVAR_LIST(IXMLTotalAllowanceChargeList, TotalAllowanceCharge, IXMLTotalAllowanceCharge)
SELVAR_END

SELVAR_ELEMENT(IXMLDetallista)
  SELVAR_ATTR(type)
  SELVAR_ATTR(contentVersion)
  SELVAR_ATTR(documentStructureVersion)
  SELVAR_ATTR(documentStatus)
  SELVAR_CHILD(requestForPaymentIdentification, IXMLRequestForPaymentIdentification)
  SELVAR_LIST_OF(specialInstruction, IXMLSpecialInstructionList)
  SELVAR_CHILD(orderIdentification, IXMLOrderIdentification)
  SELVAR_CHILD(AdditionalInformation, IXMLAdditionalInformation_0)
  SELVAR_CHILD(DeliveryNote, IXMLDeliveryNote)
  SELVAR_CHILD(buyer, IXMLBuyer)
  SELVAR_CHILD(seller, IXMLSeller)
  SELVAR_CHILD(shipTo, IXMLShipTo)
  SELVAR_CHILD(InvoiceCreator, IXMLInvoiceCreator)
  SELVAR_LIST_OF(Customs, IXMLCustoms_0List)
  SELVAR_LIST_OF(currency, IXMLCurrencyList)
  SELVAR_CHILD(paymentTerms, IXMLPaymentTerms)
  SELVAR_CHILD(shipmentDetail, IXMLShipmentDetail)
  SELVAR_LIST_OF(allowanceCharge, IXMLAllowanceCharge_0List)
  SELVAR_LIST_OF(lineItem, IXMLLineItemList)
  SELVAR_CHILD(totalAmount, IXMLTotalAmount)
  SELVAR_LIST_OF(TotalAllowanceCharge, IXMLTotalAllowanceChargeList)
SELVAR_END

SELVAR_BIND_ROOT(IXMLDetallista, "detallista")

}  // namespace selvar::model::detallista_Intf
