#pragma once
// The receivables statements, each a new instance for one printing. The caller sets the named
// controls and gives the rows in the layout's field order. Amounts of different currencies are
// never added: each row names its currency and the totals are given per currency.
#include "reports/Reporte.h"

// Fields: Cliente; Moneda; Saldo. Named controls: imgLogo, lblNombreComercial, lblLeyendaComercial,
// lblNombreEmisor, lblFRCEmisor, lblDomicilioEmisor, lblFechaReporte, lblTotal.
Reportes::Reporte rptCuentaPorCobrar();
// Fields: Fecha; Comprobante; Moneda; SubTotal; Descuento; SubTotalFinal; IVA; Total; Pagado;
// NotasDeCredito; Saldo. Named controls: those of rptCuentaPorCobrar but lblTotal, and lblCliente,
// lblRFC, lblTotales.
Reportes::Reporte rptCuentaCliente();
// Fields: Fecha; Comprobante; Moneda; Total; Pagado; Saldo. Named controls: imgLogo,
// lblNombreComercial, lblSlogan, lblDomicilioEmpresa, lblInformacionDeContacto, lblFechaEmision,
// lblCliente, lblRFC, lblMensaje (a field, line breaks kept), lblTotal, lblPagado, lblSaldo.
Reportes::Reporte rptClienteMoroso();
