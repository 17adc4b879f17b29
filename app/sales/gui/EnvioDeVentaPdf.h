#pragma once
// The PDF writer that the mail and the copy of an invoice use: the silent PDF print of the sale
// into the documents folder (its own messages: the folder missing, the QR picture missing, a
// file that cannot be written).
#include "sales/EnvioDeVenta.h"
#include "sales/gui/ImprimirVenta.h"

#include <functional>

class QWidget;

namespace EnvioDeVenta {

// `antesDeAvisarSinQR` runs before the user is told that the invoice prints without its QR
// picture (the sale window shows its certification tab then).
inline EscritorPdf PdfDeLaVenta(QWidget* padre = nullptr, std::function<void()> antesDeAvisarSinQR = {}) {
  return [padre, antesDeAvisarSinQR](qint32 idVenta) {
    return ImpresionVenta::GuardarPDFVenta(idVenta, QString(), true, padre, antesDeAvisarSinQR).ruta;
  };
}

} // namespace EnvioDeVenta
