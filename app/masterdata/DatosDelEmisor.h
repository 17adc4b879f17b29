#pragma once
#include <QString>
#include <functional>

// The issuer's and customers' texts and the numbering's counter statements, read afresh on every
// call through their record classes.

// The issuer's texts, read from its row at each call; the empty text when there is no row.
QString NombreEmpresa();
QString RfcEmpresa();
QString CurpEmpresa();
// The logo file's path, or the empty text when none is set or the file does not exist.
QString RutaLogo();
// What the issuer's window tells after a save that changed the RFC: the box's text, empty when
// there is nothing to tell. Set at start-up by the layer that stamps (documents sent with the
// former RFC are settled with it).
void EstablecerAvisoDeCambioDeRfc(std::function<QString()> aviso);
QString AvisoDeCambioDeRfc();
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

// Nothing in the program calls IncrementarFolioFactura and SqlIncrementarFolio any more: an
// invoice's folio is taken and the counter raised by the stamping journal
// (issuing/DiarioDeTimbrado.h), a sales note's when its row is stored (Ventas::Grabar, through
// Folios::Incrementar). They stay for the numbering tests and as the counters' one statement.

// Raises the invoice counter by one in the database (after a successful stamp).
void IncrementarFolioFactura();

// The statement that advances the counter of a document kind ("FACTURA", "NOTA DE VENTA";
// letter case and surrounding blanks ignored), to run in the caller's transaction; the empty
// text for every other kind. It moves the counter inside the database in one statement.
QString SqlIncrementarFolio(const QString& tipoComprobante);

// The issuer certificate number in the stored original string of a sale or a credit note.
QString CampoCadenaOriginalVenta(qint32 idVenta);
QString CampoCadenaOriginalNotaCredito(qint32 idNotaCredito);
