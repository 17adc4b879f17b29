#pragma once
#include "reports/Reporte.h"

#include <QString>

// The invoice-format preview of the setup window: the layout of a FORMATO_FACTURA value filled
// with fixed sample data and the issuer's own name, RFC, CURP and logo, so that a format can be
// judged before it is saved. Nothing is written to the database; the sample rows go through the
// report data file of the private temporary folder, and no other file there is touched.
namespace VistaFormatoFactura {

struct Entradas {
  QString formato;           // "CALIBRI1" ... "CAMBRIA2"
  QString nombreComercial;
  QString leyendaComercial;
  bool tamanoCarta = false;  // the report footer at the bottom of the page
};

// The two sample detail rows, as the data file holds them.
QList<QStringList> FilasDeMuestra();

// Fills the layout and generates its pages; false with `error` when the data file cannot be
// written.
bool Generar(const Entradas& e, Reportes::Documento& doc, QString* error = nullptr);

} // namespace VistaFormatoFactura
