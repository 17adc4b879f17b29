#include "issuing/QR_Code.h"

#include "issuing/FormasNumericas.h"
#include "issuing/TextoIni.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "platform/ArchivoCompleto.h"
#include "records/ArchivosGuardados.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <memory>
#include <qrencode.h>

namespace {

// Pixels per module and the quiet zone in modules (the standard's four).
constexpr int kPixelesPorModulo = 4;
constexpr int kMargen = 4;

QString RfcDelCliente(qint32 idCliente) {
  Clientes c;
  c.Cargar(idCliente);
  return c.RFC();
}

QString RfcDelEmisor() {
  Empresa e;
  e.Cargar(1);
  return e.RFC();
}

QString RutaQR() { return ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("qr_temp.bmp")); }

QString GenerarQR(const QString& texto) {
  const QString ruta = RutaQR();
  EscribirQR(texto, ruta);
  return ruta;
}

} // namespace

QString TotalQR(Moneda total) { return FormasNumericas::DosDecimales(total); }

QString TextoQR(const QString& uuid, const QString& rfcEmisor, const QString& rfcReceptor, Moneda total,
                const QString& selloEmisor) {
  return QString::fromLatin1(kPaginaVerificacionCFDI) + QStringLiteral("?&id=") + uuid.trimmed() +
         QStringLiteral("&re=") + rfcEmisor.trimmed() + QStringLiteral("&rr=") + rfcReceptor.trimmed() +
         QStringLiteral("&tt=") + TotalQR(total) + QStringLiteral("&fe=") + selloEmisor.right(8).trimmed();
}

QString TextoQRVenta(qint32 idVenta) {
  Ventas v;
  v.Cargar(idVenta);
  issuing_detalle::PunteroOcupado ocupado;
  return TextoQR(v.UUID(), RfcDelEmisor(), RfcDelCliente(v.Id_Cliente()), v.Total(), v.SelloEmisor());
}

QString TextoQRNotaCredito(qint32 idNotaCredito) {
  Notas_de_Creditos n;
  n.Cargar(idNotaCredito);
  Ventas v;
  v.Cargar(n.Id_Venta());
  issuing_detalle::PunteroOcupado ocupado;
  return TextoQR(n.UUID(), RfcDelEmisor(), RfcDelCliente(v.Id_Cliente()), n.Total(), n.Sello_Emisor());
}

bool EscribirQR(const QString& texto, const QString& ruta) {
  QFile::remove(ruta);
  const QByteArray bytes = texto.toUtf8();
  std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M),
                                                      &QRcode_free);
  if (!qr) return false;
  const int lado = (qr->width + 2 * kMargen) * kPixelesPorModulo;
  QImage imagen(lado, lado, QImage::Format_Mono);
  imagen.setColor(0, qRgb(255, 255, 255));
  imagen.setColor(1, qRgb(0, 0, 0));
  imagen.fill(0);
  for (int y = 0; y < qr->width; ++y)
    for (int x = 0; x < qr->width; ++x) {
      // Bit 0 of each module's byte is the module's colour (1 dark).
      if (!(qr->data[y * qr->width + x] & 1)) continue;
      for (int dy = 0; dy < kPixelesPorModulo; ++dy)
        for (int dx = 0; dx < kPixelesPorModulo; ++dx)
          imagen.setPixel((x + kMargen) * kPixelesPorModulo + dx, (y + kMargen) * kPixelesPorModulo + dy, 1);
    }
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
