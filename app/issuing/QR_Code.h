#pragma once
#include "core/Moneda.h"

#include <QString>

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

// The verification text of a sale (Ventas) and of a credit note (Notas_de_Creditos, its
// receiver being the customer of the credited sale). Values not found are left empty.
QString TextoQRVenta(qint32 idVenta);
QString TextoQRNotaCredito(qint32 idNotaCredito);

// Writes the QR picture (BMP) of `texto` to `ruta`, replacing any file there. False when the
// text cannot be encoded or the file not written (nothing is left at `ruta` then).
bool EscribirQR(const QString& texto, const QString& ruta);

// Writes the QR picture of the document's verification text to "qr_temp.bmp" in the temporary
// folder and gives that path, whether or not the picture could be written (the caller's
// storing of the picture then reports the missing file).
QString GenerarQRVenta(qint32 idVenta);
QString GenerarQRNotaCredito(qint32 idNotaCredito);
