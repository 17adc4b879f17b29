#pragma once
// The printed payment receipt: the filled receipt layout, its preview and its PDF.
#include "reports/Reporte.h"

#include <QString>

namespace ImprimirRecibo {

// The receipt layout filled for receipt `idRecibo` with the concept `concepto`, generated; false
// with `error` when the receipt does not exist.
bool GenerarReporteRecibo(qint32 idRecibo, const QString& concepto, Reportes::Documento& doc, QString* error = nullptr);
// Writes the PDF at `ruta` (an older file replaced); false with `error`.
bool EscribirPdf(qint32 idRecibo, const QString& concepto, const QString& ruta, QString* error = nullptr);

} // namespace ImprimirRecibo
