#pragma once
#include "reports/Reporte.h"

#include <QString>

class QPrintPreviewDialog;
class QWidget;

namespace Reportes {

// Opens the modeless preview of a generated report, from which the user prints; it owns its copy
// of the pages and deletes itself when closed. Escape closes it only when `escapeCierra`.
QPrintPreviewDialog* MostrarVistaPrevia(Documento doc, const QString& titulo, QWidget* padre = nullptr,
                                        bool escapeCierra = true);
// The same preview, not shown yet (a caller that waits for it runs exec()).
QPrintPreviewDialog* CrearVistaPrevia(Documento doc, const QString& titulo, QWidget* padre = nullptr,
                                        bool escapeCierra = true);

} // namespace Reportes
