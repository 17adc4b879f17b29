#pragma once
// Documents whose stamping was sent and is still unconfirmed, as a lost answer leaves them: the
// document's row with the job text it was sent with (the provider's service and the issuer's RFC
// in it) and its journal attempt, sent and owned by no running program.
#include <QString>

namespace pendientes {

// A stamping job's text as the program writes it, down to what names the service and the issuer.
inline QString TextoDeJob(const QString& servicio, const QString& rfc) {
  return QStringLiteral("[Parametros]\r\nXMLDestino=/sin/archivo.xml\r\n\r\nPAC=ECODEX\r\n[ECODEX]\r\nServicio=%1\r\n"
                        "TransaccionID=1\r\n\r\n[comprobante]\r\nVersion=3.3\r\n\r\n[Emisor]\r\nRFC=%2\r\n")
      .arg(servicio, rfc);
}

inline QString Intento(const char* tipo, const char* serie, int folio) {
  return QStringLiteral("INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, "
                        "Estado, Fecha, Detalle, Dueno) VALUES ('%1', last_insert_rowid(), '%2', %3, "
                        "'/sin/archivo_%2%3.xml', '7000000000000%3', 'ENVIADO', '2026-12-10 11:00:00', "
                        "'Ecodex: Error de Conexion: la respuesta no llego', '');")
      .arg(QLatin1String(tipo), QLatin1String(serie))
      .arg(folio);
}

// The statements of an invoice A<folio> pending: its sale and its attempt.
inline QString Factura(int folio, const QString& servicio, const QString& rfc) {
  return QStringLiteral("INSERT INTO Ventas (Fecha, Comprobante, Serie, Folio, Status, Total, Saldo, Archivo_txt) VALUES "
                        "('2026-12-10 11:00:00', 'NOTA DE VENTA', 'A', %1, 'ACTIVO', 1160000, 1160000, '%2');")
             .arg(folio)
             .arg(TextoDeJob(servicio, rfc)) +
         Intento("FACTURA", "A", folio);
}

// The statements of a payment receipt P<folio> pending on the latest sale: its row and its attempt.
inline QString Recibo(int folio, const QString& servicio, const QString& rfc) {
  return QStringLiteral("INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, ImpPagado, "
                        "Archivo_txt) VALUES ((SELECT MAX(Id) FROM Ventas), '2026-12-10 11:00:00', 'RECIBO DE PAGO', "
                        "'P', '%1', 'ACTIVO', 300000, '%2');")
             .arg(folio)
             .arg(TextoDeJob(servicio, rfc)) +
         Intento("PAGO", "P", folio);
}

}  // namespace pendientes
