/*
 * Fills the payment receipt layout from one stored receipt and generates it, either as a document
 * in memory or as a PDF file. The receipt must load and its amounts, with those of its invoice,
 * must be numbers before the layout is touched. The QR picture and the cancelled mark are added
 * only when the receipt calls for them. EscribirPdf goes through GenerarReporteRecibo, so a
 * refusal there leaves no call to the file writer.
 */
#include "collections/gui/ImprimirRecibo.h"

#include "collections/ImpresionRecibo.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "issuing/QR_Code.h"
#include "platform/Carpetas.h"
#include "issuing/FormasNumericas.h"
#include "records/ImportesGuardados.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "reports/gui/rptRecibos.h"

#include <QFile>

namespace ImprimirRecibo {

bool GenerarReporteRecibo(qint32 idRecibo, const QString& concepto, Reportes::Documento& doc, QString* error) {
  Recibos r;
  if (!r.Cargar(idRecibo)) {
    if (error) *error = QStringLiteral("No se encontró el recibo de pago.");
    return false;
  }
  // A stored amount that is no number would print as another amount: the receipt's, or the
  // invoice's it shows.
  const QString noHecho = QStringLiteral("No se imprimió ni se generó su PDF.");
  QString aviso = ImporteNoNumericoDeFila(
      QStringLiteral("Recibos"), {QStringLiteral("ImpSaldoAnt"), QStringLiteral("ImpPagado"), QStringLiteral("ImpSaldoInsoluto")},
      idRecibo, QStringLiteral("El recibo de pago ") + r.Serie().trimmed() + FormasNumericas::FolioOchoDigitos(r.Folio()),
      noHecho);
  // Checked only when the receipt's own amounts passed, so the first problem found is the one
  // told. An invoice that does not load is passed over and does not stop the receipt.
  if (Ventas v; aviso.isEmpty() && v.Cargar(r.Id_Factura())) aviso = v.ValorNoNumerico({}, noHecho);
  if (!aviso.isEmpty()) {
    if (error) *error = aviso;
    return false;
  }
  Reportes::Reporte rpt = rptRecibo1_Calibri();
  const QMap<QString, QString> valores = ImpresionRecibo::Valores(idRecibo, concepto);
  for (auto it = valores.cbegin(); it != valores.cend(); ++it) rpt.PonerTexto(it.key(), it.value());
  rpt.PonerImagen(QStringLiteral("imgLogo"), RutaLogo());
  // The verification QR, made from the stored receipt each time.
  const QString qr = CarpetaTemporal + QStringLiteral("/qr_recibo.bmp");
  // A receipt without UUID gets no QR. The file only carries the picture into the layout and is
  // gone before Generar runs.
  if (!r.UUID().isEmpty() && EscribirQR(ImpresionRecibo::TextoQRRecibo(idRecibo), qr)) {
    rpt.PonerImagen(QStringLiteral("imgCBB"), qr);
    QFile::remove(qr);
  }
  rpt.marcaDeAgua = {};
  if (ImpresionRecibo::EstaCancelado(r)) {
    rpt.marcaDeAgua.imagen = QImage(Carpetas::Programa() + QStringLiteral("/cancelado.jpg"));
    rpt.marcaDeAgua.paginas = QStringLiteral("1,3,5,7,9");
  }
  // `doc` is assigned only here, so a false return leaves the caller's document as it was.
  doc = rpt.Generar();
  return true;
}

bool EscribirPdf(qint32 idRecibo, const QString& concepto, const QString& ruta, QString* error) {
  Reportes::Documento doc;
  if (!GenerarReporteRecibo(idRecibo, concepto, doc, error)) return false;
  return Reportes::Reporte::EscribirPdf(doc, ruta, error);
}

} // namespace ImprimirRecibo
