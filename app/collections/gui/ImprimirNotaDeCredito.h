#pragma once
// The printed credit note (the layout rptNC filled from the stored note): its preview, from which
// the user prints, and its PDF in the documents folder.
#include "reports/Reporte.h"

#include <QString>
#include <functional>

class QWidget;

namespace ImpresionNotaDeCredito {

struct PdfDeNota {
  QString ruta;        // the PDF written; empty when none was
  QString error;       // why none was written
  bool sinQR = false;  // printed without its QR picture
};

// The filled layout of a stored note, generated. False with `error` when the note does not exist.
bool GenerarNota(qint32 idNota, Reportes::Documento& doc, bool* sinQR = nullptr, QString* error = nullptr);

// GenerarReporteNotaDeCredito: with `generarPdf` the PDF "NOTA_DE_CREDITO_" + series + folio +
// ".pdf" in the documents folder (an older one replaced), then the path + " generado" unless
// `silencioso`; without, the modal preview. A note without its QR picture prints without it
// after `antesDeAvisarSinQR` ran and the user was told. A failed export is told (critical box)
// and gives an empty path.
PdfDeNota GenerarReporteNotaDeCredito(qint32 idNota, bool generarPdf, bool silencioso, QWidget* padre = nullptr,
                                      const std::function<void()>& antesDeAvisarSinQR = {});

} // namespace ImpresionNotaDeCredito
