#pragma once
#include "core/Moneda.h"

#include <QString>

// The configuration store: table Config (Clave, Valor) of the issuer database.

// Configuration globals: set only by CargarConfiguracion (0 and the empty text before it runs).
extern qint32 CantidadDecimales;
extern QString ServicioDeMail;
extern QString NombreComercial;
extern QString LeyendaComercial;
extern QString FormatoFactura;
extern Moneda CotizacionDolar;
extern qint32 TamanoCarta;             // -1 set, 0 not set
extern qint32 ImprimirAutomaticamente; // -1 or 0
extern QString ImpresoraFacturas;
extern QString ImpresoraNotasDeVenta;
extern QString CarpetaComprobantes;

// Loads the eleven globals from Config through GestorBD; a missing CANT_DECIMALES row is
// inserted with "2". A missing row of another key counts as a Null value. False, with every
// global left as it was, when a read failed (the data layer told why).
bool CargarConfiguracion();
// The value of a key; the empty text when the row is missing or its value is Null.
QString LeerConfig(const QString& clave);
// IVA_DEFAULT as a percentage; 0 when empty, missing or not a number.
double LeerIvaDefault();
// MAIL_COBRANZA; the empty text when empty or missing.
QString LeerMailCobranza();
// TIMBRADO_DE_PRUEBA: the issuer stamps against the providers' test services (a demo or a trial
// issuer; such stamps have no fiscal value). On only when the value is -1 or 1; off when missing.
bool TimbradoDePrueba();
// WEB_DISTRIBUIDOR with blanks trimmed; the built-in distributor page when that is empty.
QString LeerWebDistribuidor();
