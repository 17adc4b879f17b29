#pragma once
#include <QString>
#include <optional>

// The stamp's fields taken from the original strings the library returns, and the counts of an
// invoice's receipts and credit notes that the sale and payment windows check.

// Field n (from 1) of an original string: the text after its n-th "|" up to the next "|" or the
// end. The empty text for an empty field and for a string with fewer than n bars.
QString CampoCadenaOriginal(const QString& cadena, int n);

// From the stamp's original string ("||1.1|UUID|date|provider RFC|seal|SAT certificate||").
QString ExtraerUUID(const QString& cadenaTimbre);
QString ExtraerFechaTimbrado(const QString& cadenaTimbre);
QString ExtraerNumCertificadoSAT(const QString& cadenaTimbre);

// A receipt's expedition postcode from its stored issuer original string (field 11 with a
// series, 10 without); the empty text when the receipt or its string is missing or blank.
QString LugarExpedicionRecibo(qint32 idRecibo);

// Credit notes of a sale in state "ACTIVO"; 0 when none. Nothing when the count could not be
// read (after the data layer's error box): a caller that would act on "none" must stop.
std::optional<qint32> CantidadNotasDeCreditoActivas(qint32 idVenta);
// Receipts of an invoice, whatever their state; nothing when the count could not be read.
std::optional<qint32> CantidadRecibosDeFactura(qint32 idVenta);
std::optional<qint32> CantidadRecibos(qint32 idVenta);
