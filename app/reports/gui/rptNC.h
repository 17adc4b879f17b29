#pragma once
// The printed credit note: no detail rows and no data file; the caller sets every value on a
// named control (ImpresionNotaDeCredito).
//
// Labels: lblNombreComercial, lblLeyendaComercial, lblComprobante, lblSerie_y_Folio,
// lblSerie_del_certificado_CSD (beside "Nº Certificado SAT"), lbl_CSD_Emisor (beside "Nº
// Certificado Emisor"), lblUUID, lblNombreEmisor, lblFRCEmisor, lblNombreCliente, lblRfcCliente,
// lblUsoCFDI, lblFechaHoraEmision, lblMoneda, lblLugarEmision, lblFormaDePago, lblMetodoDePago,
// lblTipoDeRelacion, lblPrecioUnitario, lblSubTotal, lblSubTotalFinal, lblTasaIVA, lblIVA,
// lblTotal, lblEnLetras, lbl_fact_Folio_Serie, lbl_fact_UUID, lbl_fact_FormaPago,
// lbl_fact_MetodoPago, lbl_fact_SubTotal, lbl_fact_Descuento, lbl_fact_SubTotalFinal,
// lbl_fact_IVA, lbl_fact_Total, lbl_fact_Pagado, lbl_fact_Saldo; fields lblDomicilioEmisor,
// lblRegimenFiscal, lblDireccionCliente, lblSelloCFDI, lblSelloSAT, lblCadenaOriginal; image
// imgCBB (the QR picture). Letter paper, portrait.
#include "reports/Reporte.h"

Reportes::Reporte rptNC();
