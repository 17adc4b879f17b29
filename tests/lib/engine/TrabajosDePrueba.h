// Job files of the generation job as the program writes them (invoice, payment receipt, credit note),
// and a job file of n concepts for the benchmark.
#pragma once

#include <string>

namespace trabajos {

// Builds job texts in memory as sections of key=value lines ended by CR LF, and returns them as
// strings without writing a file. A job opens with the text of Parametros, goes on with the
// document's own header and the text of Partes, then the numbered concepts and, except in the
// payment receipt, a closing section of tax totals. The pieces share the certificate and key
// paths, which start at the directory given by the QUENTA_TEST_DATA macro, so the build must
// define it. Values are joined in as they come, with no escaping.
inline const std::string kCSD = std::string(QUENTA_TEST_DATA) + "/sat/csd/";
// Must stay below kCSD, since it copies that string while the program starts up and inline
// variables are initialised in their order of definition.
inline const std::string kCer = kCSD + "30001000000500003416.cer";
// Has the same base name as the certificate, and Parametros puts both in one job, so the two files
// have to be replaced as a pair.
inline const std::string kKey = kCSD + "30001000000500003416.key";
// Parametros writes the two paths but not this value, so a test that needs it has to hand it over
// apart from the job text.
constexpr const char* kClave = "12345678a";

// Names that must reach the document and the original string intact.
constexpr const char* kNombreEmisor = "Ñandú & Cía \"La <Estrella>\" S.A. de C.V.";
// Adds the apostrophe to the ampersand, angle brackets and double quotes of kNombreEmisor, so the
// two names together hold all five characters that XML has predefined entities for. They go into
// the job raw.
constexpr const char* kNombreReceptor = "José Pérez Ávila & Hijos <Único> 'Ñ'";

// The blank line before PAC does not end the section, so a reader has to carry on until the next
// bracketed header. The value of PAC is also the name of the section after it. A line break inside
// destino or transaccion would start a new line of the job. The closing blank line lets the caller
// append its header directly.
inline std::string Parametros(const std::string& destino, const std::string& transaccion) {
  return "[Parametros]\r\nCertificado=" + kCer + "\r\nLlavePrivada=" + kKey + "\r\nXMLDestino=" + destino +
         "\r\n\r\nPAC=ECODEX\r\n[ECODEX]\r\nServicio=Produccion\r\nTransaccionID=" + transaccion + "\r\n\r\n";
}

// Only uso differs between the kinds of document: G03 for invoices, G02 for the credit note, P01
// for the receipt. The first literal is wrapped in std::string because a literal and a const char*
// cannot be added together.
inline std::string Partes(const std::string& uso) {
  return std::string("[Emisor]\r\nRFC=EKU9003173C9\r\nNombre=") + kNombreEmisor +
         "\r\nRegimenFiscal=601\r\n\r\n[Receptor]\r\nRFC=XAXX010101000\r\nNombre=" + kNombreReceptor +
         "\r\nUsoCFDI=" + uso + "\r\n\r\n";
}

// An invoice in dollars with three concepts (transfers and retentions, customs number, property
// account, a discount) related to two earlier documents; no Fecha, as the program writes it.
inline std::string Factura(const std::string& destino) {
  // The amounts agree, so a change to one concept must be carried to the totals. Concepts give
  // 1000 + 300 + 200 = 1500, less the discount of 50 is 1450. Transfers are 160 + 48 + 24 = 232,
  // the last being 16% of 150, the amount after discount. Retentions are 106.67 + 100 = 206.67,
  // and 1450 + 232 - 206.67 = 1475.33. Tax numbering restarts in each section: retention 1 is tax
  // 002 in the first concept but 001 in the totals.
  return Parametros(destino, "123") +
         "[comprobante]\r\nVersion=3.3\r\nserie=F\r\nfolio=123\r\nFormaPago=03\r\n"
         "CondicionesDePago=Crédito a 30 días\r\nSubtotal=1500\r\nDescuento=50\r\nTipoCambio=19.5\r\nMoneda=USD\r\n"
         "total=1475.33\r\nTipoDeComprobante=I\r\nMetodoPago=PUE\r\nLugarExpedicion=06000\r\n"
         "TipoRelacion=04\r\nCfdiRelacionado1=5FB2822E-396D-4725-8521-CDC4BDD20CCF\r\n"
         "CfdiRelacionado2=6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D\r\n\r\n" +
         Partes("G03") +
         "[Concepto1]\r\nClaveProdServ=43211503\r\nNoIdentificacion=LAP-01\r\nCantidad=2.00\r\nClaveUnidad=H87\r\n"
         "Unidad=Pieza\r\nDescripcion=Computadora portátil \"Ñu\" 14\" & <accesorios>\r\nValorUnitario=500\r\n"
         "Importe=1000\r\n\r\nTrasladoBase1=1000\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
         "TrasladoTasaOCuota1=0.160000\r\nTrasladoImporte1=160\r\nRetencionBase1=1000\r\nRetencionImpuesto1=002\r\n"
         "RetencionTipoFactor1=Tasa\r\nRetencionTasaOCuota1=0.106667\r\nRetencionImporte1=106.67\r\n"
         "RetencionBase2=1000\r\nRetencionImpuesto2=001\r\nRetencionTipoFactor2=Tasa\r\n"
         "RetencionTasaOCuota2=0.100000\r\nRetencionImporte2=100\r\n\r\n"
         "[Concepto2]\r\nClaveProdServ=43211503\r\nNoIdentificacion=IMP-02\r\nCantidad=1.00\r\nClaveUnidad=H87\r\n"
         "Unidad=Pieza\r\nDescripcion=Impresora importada\r\nValorUnitario=300\r\nImporte=300\r\n\r\n"
         "TrasladoBase1=300\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\nTrasladoTasaOCuota1=0.160000\r\n"
         "TrasladoImporte1=48\r\nAduanaNumeroPedimento1=15  48  3009  0001234\r\n"
         "AduanaNumeroPedimento2=16  47  3108  0005678\r\n\r\n"
         "[Concepto3]\r\nClaveProdServ=80131500\r\nNoIdentificacion=REN-03\r\nCantidad=4.00\r\nClaveUnidad=E48\r\n"
         "Unidad=Servicio\r\nDescripcion=Arrendamiento de bodega\r\nValorUnitario=50\r\nImporte=200\r\n"
         "Descuento=50\r\n\r\nTrasladoBase1=150\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
         "TrasladoTasaOCuota1=0.160000\r\nTrasladoImporte1=24\r\nPredial=15083001001\r\n\r\n"
         "\r\n[Impuestos]\r\nTotalImpuestosRetenidos=206.67\r\nTotalImpuestosTrasladados=232.00\r\n"
         "RetencionImpuesto1=001\r\nRetencionImporte1=100.00\r\nRetencionImpuesto2=002\r\nRetencionImporte2=106.67\r\n"
         "TrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\nTrasladoTasaOCuota1=0.160000\r\n"
         "TrasladoImporte1=232.00\r\n";
}

// A payment receipt: a dollar payment against one invoice, and a second payment in pesos against two
// invoices with the payment's taxes; a substitution of an earlier receipt.
inline std::string Recibo(const std::string& destino) {
  // The document itself amounts to zero in currency XXX; the money is in the payment sections. In
  // the first, 3000 - 1500 leaves 1500 unpaid; in the second, 500 + 80 make up the 580 paid and
  // both balances end at 0. The peso payment has no TipoCambioP line. Related documents are
  // numbered afresh in each payment, and the second header follows the first payment without a
  // blank line.
  return Parametros(destino, "15") +
         "[comprobante]\r\nVersion=3.3\r\nserie=R\r\nFolio=15\r\nFecha=2026-12-10T09:30:00\r\nSubtotal=0\r\n"
         "moneda=XXX\r\ntotal=0\r\nTipoDeComprobante=P\r\nLugarExpedicion=06000\r\nTipoRelacion=04\r\n"
         "CfdiRelacionado1=7C1F0E2A-9B3D-4E5F-8A6B-1C2D3E4F5A6B\r\n\r\n" +
         Partes("P01") +
         "[Concepto1]\r\nClaveProdServ=84111506\r\nCantidad=1\r\nClaveUnidad=ACT\r\nDescripcion=Pago\r\n"
         "ValorUnitario=0\r\nImporte=0\r\n\r\n"
         "[RecepcionDePagos1]\r\nFechaPago=2026-12-09T00:00:00\r\nFormaDePagoP=03\r\nMonedaP=USD\r\n"
         "TipoCambioP=19.5\r\nMonto=1500.00\r\nNumOperacion=OP-0099\r\n\r\nRfcEmisorCtaOrd=BSM970519DU8\r\n"
         "CtaOrdenante=1234567890\r\nRfcEmisorCtaBen=BBA830831LJ2\r\nCtaBeneficiario=0987654321\r\n\r\n"
         "DocumentoRelacionado1IdDocumento=5FB2822E-396D-4725-8521-CDC4BDD20CCF\r\nDocumentoRelacionado1Serie=F\r\n"
         "DocumentoRelacionado1Folio=123\r\nDocumentoRelacionado1MonedaDR=USD\r\n"
         "DocumentoRelacionado1MetodoDePagoDR=PPD\r\nDocumentoRelacionado1NumParcialidad=1\r\n"
         "DocumentoRelacionado1ImpSaldoAnt=3000.00\r\nDocumentoRelacionado1ImpPagado=1500.00\r\n"
         "DocumentoRelacionado1ImpSaldoInsoluto=1500.00\r\n"
         "[RecepcionDePagos2]\r\nFechaPago=2026-12-09T12:00:00\r\nFormaDePagoP=01\r\nMonedaP=MXN\r\n"
         "Monto=580.00\r\nDocumentoRelacionado1IdDocumento=6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D\r\n"
         "DocumentoRelacionado1MonedaDR=MXN\r\nDocumentoRelacionado1MetodoDePagoDR=PPD\r\n"
         "DocumentoRelacionado1NumParcialidad=2\r\nDocumentoRelacionado1ImpSaldoAnt=500.00\r\n"
         "DocumentoRelacionado1ImpPagado=500.00\r\nDocumentoRelacionado1ImpSaldoInsoluto=0.00\r\n"
         "DocumentoRelacionado2IdDocumento=0E4A9C1B-2D3F-4B5A-8C7D-9E0F1A2B3C4D\r\n"
         "DocumentoRelacionado2MonedaDR=MXN\r\nDocumentoRelacionado2MetodoDePagoDR=PPD\r\n"
         "DocumentoRelacionado2NumParcialidad=1\r\nDocumentoRelacionado2ImpSaldoAnt=80.00\r\n"
         "DocumentoRelacionado2ImpPagado=80.00\r\nDocumentoRelacionado2ImpSaldoInsoluto=0.00\r\n"
         "Impuesto1TotalImpuestosRetenidos=10.00\r\nImpuesto1TotalImpuestosTrasladados=80.00\r\n"
         "Impuesto1Retencion1Impuesto=001\r\nImpuesto1Retencion1Importe=10.00\r\n"
         "Impuesto1Traslado1Impuesto=002\r\nImpuesto1Traslado1TipoFactor=Tasa\r\n"
         "Impuesto1Traslado1TasaOCuota=0.160000\r\nImpuesto1Traslado1Importe=80.00\r\n";
}

// A credit note related to an invoice, with a second concept that carries a retention.
inline std::string NotaDeCredito(const std::string& destino) {
  // The transaction id, 17, differs from the Folio, 5, while the other jobs use one number for
  // both. CondicionesDePago is present but empty. Amounts carry four decimals: 86.2069 + 100 =
  // 186.2069 and 13.7931 + 16 = 29.7931. Some names differ in case from those in Factura, such as
  // the [Comprobante] header.
  return Parametros(destino, "17") +
         "[Comprobante]\r\nVersion=3.3\r\nserie=NC\r\nFolio=5\r\nFormaPago=03\r\nCondicionesDePago=\r\n"
         "SubTotal=186.2069\r\nTipoCambio=1\r\nmoneda=MXN\r\nTotal=205.79\r\nTipoDeComprobante=E\r\n"
         "MetodoPago=PUE\r\nLugarExpedicion=06000\r\nTipoRelacion=01\r\n"
         "CfdiRelacionado1=5FB2822E-396D-4725-8521-CDC4BDD20CCF\r\n\r\n" +
         Partes("G02") +
         "[Concepto1]\r\nClaveProdServ=84111506\r\nNoIdentificacion=1\r\nCantidad=1\r\nClaveUnidad=ACT\r\n"
         "Unidad=NO APLICA\r\nDescripcion=DESCUENTO - Servicios de facturación\r\nValorUnitario=86.2069\r\n"
         "Importe=86.2069\r\nTrasladoBase1=86.2069\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
         "TrasladoTasaOCuota1=0.160000\r\nTrasladoImporte1=13.7931\r\n\r\n"
         "[Concepto2]\r\nClaveProdServ=84111506\r\nNoIdentificacion=2\r\nCantidad=1\r\nClaveUnidad=ACT\r\n"
         "Unidad=NO APLICA\r\nDescripcion=BONIFICACIÓN por pronto pago\r\nValorUnitario=100\r\nImporte=100\r\n"
         "TrasladoBase1=100\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
         "TrasladoTasaOCuota1=0.160000\r\nTrasladoImporte1=16\r\nRetencionBase1=100\r\nRetencionImpuesto1=001\r\n"
         "RetencionTipoFactor1=Tasa\r\nRetencionTasaOCuota1=0.100000\r\nRetencionImporte1=10\r\n\r\n"
         "[Impuestos]\r\nTotalImpuestosRetenidos=10\r\nTotalImpuestosTrasladados=29.7931\r\n"
         "RetencionImpuesto1=001\r\nRetencionImporte1=10\r\n"
         "TrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\nTrasladoTasaOCuota1=0.160000\r\n"
         "TrasladoImporte1=29.7931\r\n";
}

// An invoice of n concepts, each with its VAT transfer.
inline std::string FacturaDeConceptos(const std::string& destino, int n) {
  // The totals are worked out before any concept is written, from 100 plus 16 of tax apiece: n = 3
  // gives a subtotal of 300 and a total of 348. The products are int, so n must not exceed
  // 18512790, or 116 * n overflows.
  std::string texto = Parametros(destino, "1") +
                      "[comprobante]\r\nVersion=3.3\r\nserie=F\r\nfolio=1\r\nFormaPago=01\r\nSubtotal=" +
                      std::to_string(100 * n) + "\r\nMoneda=MXN\r\ntotal=" + std::to_string(116 * n) +
                      "\r\nTipoDeComprobante=I\r\nMetodoPago=PUE\r\nLugarExpedicion=06000\r\n\r\n" + Partes("G03");
  // Sections count from 1, hence the inclusive bound. With n = 0 no concept is written and the
  // totals are 0.
  for (int i = 1; i <= n; ++i) {
    // The counter goes into the section name, the NoIdentificacion and the description, so no two
    // concepts are alike. The tax keys keep the suffix 1 because they are numbered within their
    // own concept.
    texto += "[Concepto" + std::to_string(i) + "]\r\nClaveProdServ=01010101\r\nNoIdentificacion=ART-" +
             std::to_string(i) +
             "\r\nCantidad=1.00\r\nClaveUnidad=H87\r\nUnidad=Pieza\r\nDescripcion=Artículo número " +
             std::to_string(i) +
             ", acción y diseño\r\nValorUnitario=100\r\nImporte=100\r\n\r\nTrasladoBase1=100\r\n"
             "TrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\nTrasladoTasaOCuota1=0.160000\r\n"
             "TrasladoImporte1=16\r\n\r\n";
  }
  // One transfer line covers the whole invoice, since the concepts share tax and rate; its amount
  // therefore equals the total, 48 for n = 3. The 16 here has to match the TrasladoImporte1 of the
  // loop and the 116 of the header.
  texto += "\r\n[Impuestos]\r\nTotalImpuestosTrasladados=" + std::to_string(16 * n) +
           "\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\nTrasladoTasaOCuota1=0.160000\r\n"
           "TrasladoImporte1=" + std::to_string(16 * n) + "\r\n";
  return texto;
}

}  // namespace trabajos
