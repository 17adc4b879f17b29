#pragma once
#include "core/Moneda.h"

#include <QString>

// Business helpers that read the issuer database afresh on every call: the numbering, totals and
// document checks. The issuer's and customers' texts, read through their record classes, are in
// masterdata/DatosDelEmisor.h.

// Nothing in the program calls LeerUltimoFolioFactura, LeerMaximoFacturacionAnual,
// FacturadoEnAnioFiscal nor ExcedeMaximoPorFactura any more: the stamping journal reads the
// invoice counter itself, and no sale window checks the billing limits (they are only kept with
// the issuer). They stay, tested, for a window that wants them.

// Series and last folios of the numbering row; the empty series and -1 when there is no row.
QString LeerSerieNotaDeVenta();
QString LeerSerieFactura();
qint32 LeerUltimoFolioNotaDeVenta();
qint32 LeerUltimoFolioFactura();
// The total of a sale's active credit notes.
Moneda TotalNotasDeCredito(qint32 idVenta);
// The annual billing limit (0: none).
Moneda LeerMaximoFacturacionAnual();
// The active invoices of the fiscal year, both ends included (the whole last day).
Moneda FacturadoEnAnioFiscal();
// Whether an invoice amount exceeds the per-invoice limit (0: none); shows the limit when it does.
bool ExcedeMaximoPorFactura(Moneda importe);

// The issuer certificate number in a stored original string: the field after the 7th bar when
// the document has a series, after the 6th when it has none; the empty text when there is none.
QString CertificadoEnCadenaOriginal(const QString& cadena, bool conSerie);

// Whether the date inside an RFC (12 or 13 characters) reads as a plausible year, month (up to
// 12) and day (up to 31).
bool ValidarFechaRFC(const QString& rfc);

// Whether a file or folder exists; false for the empty path.
bool ExisteRuta(const QString& ruta);
// Whether the documents folder (CarpetaComprobantes) exists.
bool ExisteCarpetaPDF();
