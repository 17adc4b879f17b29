#pragma once
#include "core/Moneda.h"

#include <QString>

// Business helpers that read the issuer database afresh on every call: the issuer's and
// customers' texts, the numbering, totals and document checks.

// The statement that advances the counter of a document kind ("FACTURA", "NOTA DE VENTA";
// letter case and surrounding blanks ignored), to run in the caller's transaction; the empty
// text for every other kind. It moves the counter inside the database in one statement.
QString SqlIncrementarFolio(const QString& tipoComprobante);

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
