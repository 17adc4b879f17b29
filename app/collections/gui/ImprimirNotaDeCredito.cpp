/*
 * Turns a stored credit note into a printable document, then previews it or writes it as a PDF.
 * GenerarNota does the rendering without any message and reports through its pointers;
 * GenerarReporteNotaDeCredito loads the note first for its own checks, series and folio, calls
 * GenerarNota, and shows the outcome in boxes.
 */
#include "collections/gui/ImprimirNotaDeCredito.h"

#include "collections/ImpresionNotaDeCredito.h"
#include "core/Config.h"
#include "core/Mensajes.h"
#include "reports/gui/VistaPrevia.h"
#include "reports/gui/rptNC.h"

#include <QApplication>
#include <QPrintPreviewDialog>

namespace ImpresionNotaDeCredito {

namespace {

// Holds the wait cursor for its scope, so every return restores it. Without a QApplication there
// is no cursor to change.
struct RelojDeArena {
  RelojDeArena() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~RelojDeArena() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
  }
};

} // namespace

// `doc` and `sinQR` are written only on success; `sinQR` and `error` may be null.
bool GenerarNota(qint32 idNota, Reportes::Documento& doc, bool* sinQR, QString* error) {
  NotaImpresa n;
  if (!Cargar(idNota, n, error)) return false;
  if (const QString aviso = ImporteNoNumerico(n); !aviso.isEmpty()) {
    if (error) *error = aviso;
    return false;
  }
  RelojDeArena reloj;
  Reportes::Reporte r = rptNC();
  const bool conQR = Llenar(r, n);
  doc = r.Generar();
  if (sinQR) *sinQR = !conQR;
  return true;
}

PdfDeNota GenerarReporteNotaDeCredito(qint32 idNota, bool generarPdf, bool silencioso, QWidget* padre,
                                      const std::function<void()>& antesDeAvisarSinQR) {
  PdfDeNota res;
  NotaImpresa n;
  if (!Cargar(idNota, n, &res.error)) {
    MsgInformacion(res.error, TituloSistema);
    return res;
  }
  // The assignment leaves res.error empty when the amounts are numbers.
  if (res.error = ImporteNoNumerico(n); !res.error.isEmpty()) {
    MsgExclamacion(res.error, TituloSistema);
    return res;
  }
  Reportes::Documento doc;
  if (!GenerarNota(idNota, doc, &res.sinQR, &res.error)) {
    MsgCritico(res.error, TituloSistema);
    return res;
  }
  // A missing QR does not stop the output: the user is told, and the preview or PDF still follows.
  if (res.sinQR) {
    if (antesDeAvisarSinQR) antesDeAvisarSinQR();
    MsgInformacion(
        QStringLiteral("Hubo un error al cargar la imágen QR Code para la representacion impresa de su CFDI"),
        TituloSistema);
    MsgInformacion(QStringLiteral("Intente recuperar el QR Code"), TituloSistema);
  }
  if (!generarPdf) {
    QPrintPreviewDialog* vista = Reportes::CrearVistaPrevia(
        std::move(doc), QStringLiteral("NOTA DE CRÉDITO ") + n.nota.Serie() + Folio8(n.nota.Folio()), padre);
    // Blocks until the preview closes; `ruta` stays empty on this path.
    vista->exec();
    return res;
  }
  const QString ruta = NombreArchivo(CarpetaComprobantes, n.nota.Serie(), n.nota.Folio(), QStringLiteral(".pdf"));
  if (!Reportes::Reporte::EscribirPdf(doc, ruta, &res.error)) {
    MsgCritico(res.error, TituloSistema);
    return res;
  }
  // Set only after the write succeeded, so a filled `ruta` means the PDF was written. `silencioso`
  // drops just the success box; errors are still shown.
  res.ruta = ruta;
  if (!silencioso) MsgInformacion(ruta + QStringLiteral(" generado"), TituloSistema);
  return res;
}

} // namespace ImpresionNotaDeCredito
