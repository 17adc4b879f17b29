/*
 * Reads the identifying values from a stored stamped CFDI, composes the verification text and
 * draws it as a QR bitmap. For sales and credit notes the Archivo_XML blob goes through
 * LeerComprobanteSellado to TextoQR, and GenerarQR draws the result. An absent or rejected XML
 * becomes an empty text, which yields no picture. Both kinds of document share one output path, so
 * a picture must be used before the next one is generated.
 */
#include "issuing/QR_Code.h"

#include "core/ManejadorBD.h"
#include "issuing/FormasNumericas.h"
#include "platform/ArchivoCompleto.h"
#include "records/ArchivosGuardados.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <memory>
#include <qrencode.h>

namespace {

// Pixels per module and the quiet zone in modules (the standard's four).
constexpr int kPixelesPorModulo = 4;
constexpr int kMargen = 4;

// A stored XML is small; anything far beyond that is no CFDI this program stored.
constexpr qsizetype kMaximoXML = 32 * 1024 * 1024;
constexpr QLatin1String kEspacioCFDI("http://www.sat.gob.mx/cfd/3");
constexpr QLatin1String kEspacioTimbre("http://www.sat.gob.mx/TimbreFiscalDigital");

QString RutaQR() { return ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("qr_temp.bmp")); }

QString GenerarQR(const QString& texto) {
  const QString ruta = RutaQR();
  // Without this removal, a document that has no stamped XML would appear with the picture of the
  // one generated before it.
  if (texto.isEmpty()) QFile::remove(ruta);
  else EscribirQR(texto, ruta);
  return ruta;
}

} // namespace

QString TotalQR(Moneda total) { return FormasNumericas::DosDecimales(total); }

QString TextoQR(const QString& uuid, const QString& rfcEmisor, const QString& rfcReceptor, Moneda total,
                const QString& selloEmisor) {
  // A seal ending in "AbCdEf12==" contributes "CdEf12=="; one shorter than eight characters goes
  // in whole.
  return QString::fromLatin1(kPaginaVerificacionCFDI) + QStringLiteral("?&id=") + uuid.trimmed() +
         QStringLiteral("&re=") + rfcEmisor.trimmed() + QStringLiteral("&rr=") + rfcReceptor.trimmed() +
         QStringLiteral("&tt=") + TotalQR(total) + QStringLiteral("&fe=") + selloEmisor.right(8).trimmed();
}

std::optional<ComprobanteSellado> LeerComprobanteSellado(const QByteArray& xml) {
  if (xml.size() > kMaximoXML) return std::nullopt;
  ComprobanteSellado c;
  bool comprobante = false, emisor = false, receptor = false, timbre = false, total = false;
  QXmlStreamReader r(xml);
  // Depth is 1 at the root and 2 at its direct children; it rises with each start element and
  // falls with each end element.
  int profundidad = 0;
  while (!r.atEnd()) {
    const QXmlStreamReader::TokenType t = r.readNext();
    // Stopping here keeps bytes after the root from raising a parse error. A document cut short
    // never returns to depth 0, so it runs into hasError below instead.
    if (t == QXmlStreamReader::EndElement && --profundidad == 0) break; // a blob's end mark may follow
    if (t != QXmlStreamReader::StartElement) continue;
    ++profundidad;
    const QXmlStreamAttributes a = r.attributes();
    if (profundidad == 1) {
      if (r.name() != QLatin1String("Comprobante") || r.namespaceUri() != kEspacioCFDI) return std::nullopt;
      comprobante = true;
      c.sello = a.value(QLatin1String("Sello")).toString();
      // The flag remembers whether Total could be read, which tells a missing or malformed amount
      // apart from a genuine zero; value_or merely fills the field.
      const std::optional<Moneda> m = Moneda::DesdeTexto(a.value(QLatin1String("Total")).toString());
      total = m.has_value();
      c.total = m.value_or(Moneda());
    } else if (profundidad == 2 && r.namespaceUri() == kEspacioCFDI && r.name() == QLatin1String("Emisor") && !emisor) {
      // Only a direct child of the root counts, and only the first, so an element of the same name
      // deeper down cannot replace the issuer.
      emisor = true;
      c.rfcEmisor = a.value(QLatin1String("Rfc")).toString();
      c.nombreEmisor = a.value(QLatin1String("Nombre")).toString();
    } else if (profundidad == 2 && r.namespaceUri() == kEspacioCFDI && r.name() == QLatin1String("Receptor") &&
               !receptor) {
      receptor = true;
      c.rfcReceptor = a.value(QLatin1String("Rfc")).toString();
      c.nombreReceptor = a.value(QLatin1String("Nombre")).toString();
    } else if (r.namespaceUri() == kEspacioTimbre && r.name() == QLatin1String("TimbreFiscalDigital")) {
      // One stamp only: a document with two is none this program stored.
      if (timbre) return std::nullopt;
      // The stamp is accepted at any depth below the root, because a CFDI carries it inside its
      // Complemento node.
      timbre = true;
      c.uuid = a.value(QLatin1String("UUID")).toString();
    }
  }
  // Sello and the two names are not required, so a caller may receive them empty.
  if (r.hasError() || !comprobante || !total || !timbre || c.uuid.trimmed().isEmpty() ||
      c.rfcEmisor.trimmed().isEmpty() || c.rfcReceptor.trimmed().isEmpty())
    return std::nullopt;
  return c;
}

std::optional<ComprobanteSellado> ComprobanteSelladoGuardado(const QString& tabla, qint32 id) {
  std::optional<QByteArray> blob;
  {
    // The inner block ends the connection's scope before parsing, which needs no database.
    Conexion con(*GestorBD);
    if (con.Abierta()) blob = GestorBD->LeerBlob(tabla, QStringLiteral("Archivo_XML"), id);
  }
  if (!blob) return std::nullopt;
  return LeerComprobanteSellado(ArchivosGuardados::SinFinDeArchivo(*blob));
}

QString TextoQR(const ComprobanteSellado& c) { return TextoQR(c.uuid, c.rfcEmisor, c.rfcReceptor, c.total, c.sello); }

QString TextoQRVenta(qint32 idVenta) {
  const std::optional<ComprobanteSellado> c = ComprobanteSelladoGuardado(QStringLiteral("Ventas"), idVenta);
  return c ? TextoQR(*c) : QString();
}

QString TextoQRNotaCredito(qint32 idNotaCredito) {
  const std::optional<ComprobanteSellado> c = ComprobanteSelladoGuardado(QStringLiteral("Notas_de_Creditos"), idNotaCredito);
  return c ? TextoQR(*c) : QString();
}

bool EscribirQR(const QString& texto, const QString& ruta) {
  // Removed first so that an early return leaves no former picture to be mistaken for this text's
  // code.
  QFile::remove(ruta);
  const QByteArray bytes = texto.toUtf8();
  // Version 0 lets the library choose the smallest symbol that holds the text at level M; a null
  // result means it could not encode it. The deleter frees the symbol on every way out.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M),
                                                      &QRcode_free);
  if (!qr) return false;
  // The quiet zone counts on both sides: a symbol 25 modules wide gives (25 + 8) * 4 = 132 pixels.
  const int lado = (qr->width + 2 * kMargen) * kPixelesPorModulo;
  QImage imagen(lado, lado, QImage::Format_Mono);
  imagen.setColor(0, qRgb(255, 255, 255));
  imagen.setColor(1, qRgb(0, 0, 0));
  // A new QImage has undefined contents. Filling with index 0 makes everything white, quiet zone
  // included, so the loop below draws only the dark modules.
  imagen.fill(0);
  for (int y = 0; y < qr->width; ++y)
    for (int x = 0; x < qr->width; ++x) {
      // Bit 0 of each module's byte is the module's colour (1 dark).
      if (!(qr->data[y * qr->width + x] & 1)) continue;
      // Each module becomes a 4 by 4 block shifted by the margin: module (0, 0) covers pixels 16
      // to 19 in both directions.
      for (int dy = 0; dy < kPixelesPorModulo; ++dy)
        for (int dx = 0; dx < kPixelesPorModulo; ++dx)
          imagen.setPixel((x + kMargen) * kPixelesPorModulo + dx, (y + kMargen) * kPixelesPorModulo + dy, 1);
    }
  // The bitmap is encoded in memory, so a failed encoding returns before anything is written to
  // ruta.
  QByteArray bmp;
  QBuffer salida(&bmp);
  salida.open(QIODevice::WriteOnly);
  if (!imagen.save(&salida, "BMP")) return false;
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(ruta).toStdString(),
                                    std::string_view(bmp.constData(), static_cast<size_t>(bmp.size())));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

QString GenerarQRVenta(qint32 idVenta) { return GenerarQR(TextoQRVenta(idVenta)); }

QString GenerarQRNotaCredito(qint32 idNotaCredito) { return GenerarQR(TextoQRNotaCredito(idNotaCredito)); }
