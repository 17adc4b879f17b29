#pragma once
#include "core/Moneda.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The verification text of a stamped invoice or credit note (the address of the tax authority's
// public verification page with the document's UUID, both RFCs, the total and the seal's last
// eight characters) and its QR picture.

// The verification page, before the query.
inline constexpr const char* kPaginaVerificacionCFDI = "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx";

// The total as the verification text writes it: two decimals, "." whatever the locale, no
// grouping ("1234.50", "0.50").
QString TotalQR(Moneda total);
// The verification text from its values (trimmed here; the seal's last eight characters taken).
QString TextoQR(const QString& uuid, const QString& rfcEmisor, const QString& rfcReceptor, Moneda total,
                const QString& selloEmisor);

// What a stamped CFDI says of itself where the verification needs it, read from its stamped XML:
// never from the rows of the customer or the issuer, which may have changed since it was stamped.
struct ComprobanteSellado {
  QString uuid;           // the stamp's (TimbreFiscalDigital) UUID
  QString rfcEmisor;      // cfdi:Emisor's Rfc
  QString nombreEmisor;   // cfdi:Emisor's Nombre
  QString rfcReceptor;    // cfdi:Receptor's Rfc
  QString nombreReceptor; // cfdi:Receptor's Nombre
  Moneda total;           // cfdi:Comprobante's Total
  QString sello;          // cfdi:Comprobante's Sello
};
// The values of the stamped XML `xml` (a stored blob's end mark allowed after its root); nothing
// when the bytes hold no stamped CFDI (no stamp, no receiver or issuer RFC, not well formed).
std::optional<ComprobanteSellado> LeerComprobanteSellado(const QByteArray& xml);
// The same of the stamped XML stored in column Archivo_XML of row `id` of `tabla` (Ventas,
// Notas_de_Creditos, Recibos); nothing when there is none.
std::optional<ComprobanteSellado> ComprobanteSelladoGuardado(const QString& tabla, qint32 id);
// The verification text of a stamped CFDI.
QString TextoQR(const ComprobanteSellado& c);

// The verification text of a sale (Ventas) and of a credit note (Notas_de_Creditos), from the
// stamped XML each row stores; empty when the row holds none.
QString TextoQRVenta(qint32 idVenta);
QString TextoQRNotaCredito(qint32 idNotaCredito);

// Writes the QR picture (BMP) of `texto` to `ruta`, replacing any file there. False when the
// text cannot be encoded or the file not written (nothing is left at `ruta` then).
bool EscribirQR(const QString& texto, const QString& ruta);

// Writes the QR picture of the document's verification text to "qr_temp.bmp" in the temporary
// folder and gives that path, whether or not the picture could be written (the caller's
// storing of the picture then reports the missing file). A document without a stamped XML
// stored gets no picture.
QString GenerarQRVenta(qint32 idVenta);
QString GenerarQRNotaCredito(qint32 idNotaCredito);
