#pragma once
// Printing a stored sale: the preview of its invoice (the layout FORMATO_FACTURA names) or sales
// note, its PDF in the documents folder, and opening that folder. The sale window calls these.
#include "reports/Reporte.h"

#include <QString>
#include <functional>

class QPrintPreviewDialog;
class QWidget;

namespace ImpresionVenta {

struct PdfDeVenta {
  QString ruta;    // the PDF written; empty when none was
  QString error;   // why none was written
  bool sinQR = false;  // an invoice printed without its QR picture
};

// The filled layout of a stored sale, generated: its pages. False with `error` when the sale
// does not exist.
bool GenerarVenta(qint32 idVenta, Reportes::Documento& doc, bool* esNota = nullptr, bool* sinQR = nullptr,
                  QString* error = nullptr);

// Writes the sale's PDF into `carpeta` under its document name (an older file is replaced),
// without any message.
PdfDeVenta EscribirPDFVenta(qint32 idVenta, const QString& carpeta);

// The "Imprimir" button: the preview of the sale (non-modal; Escape closes an invoice's). An
// invoice needs the documents folder; one without its QR picture is previewed after
// `antesDeAvisarSinQR` ran and the user was told. nullptr when nothing is shown.
QPrintPreviewDialog* ImprimirVenta(qint32 idVenta, QWidget* padre = nullptr,
                                   const std::function<void()>& antesDeAvisarSinQR = {});

// The "Pdf" button and the silent reprint before mailing, copying or after cancelling: the PDF
// in `carpeta` (the documents folder when empty), then the path + " generado" unless `silencioso`.
// A sales note always tells and then shows its preview too.
PdfDeVenta GuardarPDFVenta(qint32 idVenta, const QString& carpeta = {}, bool silencioso = false,
                           QWidget* padre = nullptr, const std::function<void()>& antesDeAvisarSinQR = {});

// The "Pdf - Xml" button: opens the documents folder in the file browser.
void AbrirCarpetaPDF();

} // namespace ImpresionVenta
