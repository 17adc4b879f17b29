#pragma once
#include "core/Moneda.h"

#include <QString>

// Business helpers that read the issuer database afresh on every call: the issuer's and
// customers' texts, the numbering, totals and document checks.

// The issuer's texts, read from its row at each call; the empty text when there is no row.
QString NombreEmpresa();
QString RfcEmpresa();
QString CurpEmpresa();
// The logo file's path, or the empty text when none is set or the file does not exist.
QString RutaLogo();
// The expedition postcode: the branch postcode when set, else the main one.
QString LugarDeExpedicion();
// The tax-regime code, and the code with " - " and its description.
QString RegimenFiscalEmpresa();
QString DescripcionRegimenFiscalEmpresa();
// The address block (a line break before the reference when there is contact data).
QString DomicilioEmpresa();
// The contact line, short ("Tel.", "Fax.") and long ("Teléfono", "Fax") forms.
QString ContactoEmpresa();
QString DatosDeContactoEmpresa();
// A customer's address in one line; the empty text without street and neighbourhood.
QString DomicilioCliente(qint32 idCliente);

// Series and last folios of the numbering row; the empty series and -1 when there is no row.
QString LeerSerieNotaDeVenta();
QString LeerSerieFactura();
qint32 LeerUltimoFolioNotaDeVenta();
qint32 LeerUltimoFolioFactura();
// Raises the invoice counter by one in the database (after a successful stamp).
void IncrementarFolioFactura();

// The statement that advances the counter of a document kind ("FACTURA", "NOTA DE VENTA";
// letter case and surrounding blanks ignored), to run in the caller's transaction; the empty
// text for every other kind. It moves the counter inside the database in one statement.
QString SqlIncrementarFolio(const QString& tipoComprobante);

// The total of a sale's active credit notes.
Moneda TotalNotasDeCredito(qint32 idVenta);
// The issuer certificate number in the stored original string of a sale or a credit note.
QString CampoCadenaOriginalVenta(qint32 idVenta);
QString CampoCadenaOriginalNotaCredito(qint32 idNotaCredito);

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
