#pragma once
// The printed payment receipt, a layout without data rows on Letter paper; the caller sets its
// named controls:
// labels lblNombreComercial, lblLeyendaComercial; image imgLogo; fields lblSerieRecibo,
// lblFolioRecibo, lblUUIDrecibo, lblFechaRecibo, lblLugarExpedicionRecibo, lblImporteAbonado,
// lblParcialidadNumero, lblFechaPagoRecibo, lblConcepto, lblEmisor, lblRFCEmisor,
// lblRegimenFiscalEmisor, lblDomicilioEmisor, lblReceptor, lblRFCReceptor, lblDomicilioReceptor,
// lblSerieComprobanteOriginal, lblFolioComprobanteOriginal, lblUUIDComprobanteOriginal,
// lblSubTotalComprobanteOriginal, lblDescuentoComprobanteOriginal,
// lblSubTotalFinalComprobanteOriginal, lblIVAComprobanteOriginal, lblTotalComprobanteOriginal,
// lblFormaDePagoComprobanteOriginal, lblMetodoDePagoComprobanteOriginal, lblUsoDelCFDI,
// lbSaldoAnterior, lblsaldoPagado, lblSaldoInsoluto, lblSelloDigitalDelCFDI,
// lblSelloDigitalDelSAT, lblCadenaOrigial; the payment's own form lblFormaDePagoRecibo; and,
// for the fiscal printout, the amount in words lblEnLetras, the currency lblMonedaRecibo and the
// verification QR picture imgCBB.
#include "reports/Reporte.h"

Reportes::Reporte rptRecibo1_Calibri();
// The second arrangement: a report header of 20 controls (lblNombreComercial,
// lblLeyendaComercial, imgLogo, the title, and the captions of lblSerieRecibo, lblFolioRecibo,
// lblUUIDrecibo, lblFechaPagoRecibo, lblReceptor, lblRFCReceptor, lblImporteAbonado and
// lblConcepto with those fields); nothing else. No window prints it.
Reportes::Reporte rptRecibo2_Calibri();
