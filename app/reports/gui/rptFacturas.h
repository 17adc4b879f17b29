#pragma once
// The printed invoice and sales note. Each call gives a new layout on Letter paper that reads its
// detail rows from the report data file (ArchivoDeDatos.h); the caller sets the named controls.
//
// Data fields, in row order: Cantidad; UM; ClaveProdServ; ClaveUnMed; Descripcion;
// PrecioUnitario; Subtotal; Descuento; SubTotalFinal; iva; Importe. A row's cells take the height
// of its tallest (wrapped) cell.
//
// Named controls of the eight invoice layouts: labels lblNombreComercial, lblLeyendaComercial,
// lblUUID, lblSerie_y_Folio, lblNombreEmisor, lblFRCEmisor, lblRegimenFiscalEmisor,
// lblRfcCliente, lblUsoDelCFDI, lblEnLetras, lblSubTotal1, lblDescuento, lblSubTotalFinal, lblIVA,
// Label31, lblTotal, lblComprobante; fields lblDomicilioEmisor, lblNombreCliente,
// lblDomicilioReceptor, lblSelloDigitalDelCFDI, lblSelloDigitalDelSAT, lblCadenaOrigial,
// lblNotas, lblLeyendaDetallesCFDI, lblLugarExpedicion, lblMetodoDePago, lblCondicionesDePago,
// lblFormaDePago, lblFecha, lblTipoRelacion; images imgLogo, imgCBB. The column captions print
// once, in the report header; the page footer reads "Página n de m".
#include "reports/Reporte.h"

#include <QString>
#include <QStringList>

Reportes::Reporte rptFactura();
Reportes::Reporte rptFacturaArial();
Reportes::Reporte rptTimesNewRoman1();
Reportes::Reporte rptCalibri2();
Reportes::Reporte rptFacturaArial2();
Reportes::Reporte rptTimesNewRoman2();
Reportes::Reporte rptFacturaCambria1();
Reportes::Reporte rptFacturaCambria2();

// The sales note: labels lblComprobante, lblNombreComercial, lblLeyendaComercial, lblNombreEmisor,
// lblFRCEmisor, lblNombreCliente, lblRfcCliente, lblEnLetras, the five totals and Label31,
// lblFormaDePago, lblMetodoDePago, lblFecha; fields lblDomicilioEmisor, lblNotas; image imgLogo.
// Its column captions repeat on every page; it has no page numbers.
Reportes::Reporte rptNotaDeVenta();

namespace Reportes {

// The invoice layout of a FORMATO_FACTURA value, compared exactly ("CALIBRI1", "ARIAL1",
// "TIMESNEWROMAN1", "CALIBRI2", "ARIAL2", "TIMESNEWROMAN2", "CAMBRIA1", "CAMBRIA2"); rptFactura
// for any other text.
Reporte LayoutDeFactura(const QString& formato);
// The layout names in that order, for tests and the setup window's choice.
QStringList FormatosDeFactura();

} // namespace Reportes
