/*
 * Turns a stored sale into pages and then into a preview or a PDF. Each road loads the sale into a
 * VentaImpresa, and Generar writes its rows to the data file, fills the layout and returns the
 * pages as a Documento. ImprimirVenta and GuardarPDFVenta tell failures in message boxes, while
 * GenerarVenta and EscribirPDFVenta only hand the text back. The steps run in a fixed order, so a
 * sale that fails one reaches neither the preview nor the PDF.
 */
#include "sales/gui/ImprimirVenta.h"

#include "core/gui/GeneralVentanas.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "reports/ArchivoDeDatos.h"
#include "reports/gui/VistaPrevia.h"
#include "reports/gui/rptFacturas.h"
#include "sales/ImpresionVenta.h"

#include <QApplication>
#include <QDir>

namespace ImpresionVenta {

namespace {

QString SinCarpeta(const QString& carpeta) {
  return QStringLiteral("No se encontró la carpeta para almacenar los archivos PDFs timbrados") + carpeta +
         QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS PARA XMLs Y PDFs'");
}

void AvisarSinQR(const std::function<void()>& antes) {
  // `antes` may be empty; when given, it runs first, so that the window has already switched its
  // view when the box appears.
  if (antes) antes();
  MsgInformacion(QStringLiteral("Hubo un error al cargar la imágen QR Code para la representacion impresa de su CFDI"),
                 TituloSistema);
}

// Waits while the hourglass shows.
struct RelojDeArena {
  RelojDeArena() {
    // The override cursor belongs to QApplication, so under a plain QCoreApplication nothing is
    // set. The destructor makes the same test, which keeps every set paired with a restore, on
    // early returns too.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~RelojDeArena() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
  }
};

QString Titulo(const Ventas& venta) {
  return (EsNotaDeVenta(venta) ? QStringLiteral("NOTA DE VENTA ") : QStringLiteral("FACTURA ")) +
         SerieYFolio(venta.Serie(), venta.Folio());
}

// Hands the rows over through the data file, fills the layout and generates its pages.
bool Generar(const VentaImpresa& v, Reportes::Documento& doc, bool* sinQR, QString* error) {
  RelojDeArena reloj;
  if (!Reportes::GrabarArchivoDeDatos(v.filas, error)) return false;
  const bool nota = EsNotaDeVenta(v.venta);
  Reportes::Reporte r = nota ? rptNotaDeVenta() : Reportes::LayoutDeFactura(FormatoFactura);
  // Stays true for a sales note, whose filling returns no QR result, so a note does not report a
  // missing picture.
  bool conQR = true;
  if (nota) LlenarNotaDeVenta(r, v);
  else conQR = LlenarFactura(r, v);
  doc = r.Generar();
  // Lines that could not be read back are no printed sale.
  if (const QString fallo = r.FalloDeLectura(); !fallo.isEmpty()) {
    if (error) *error = fallo;
    // The pages are emptied so that a caller cannot show or write a document with lines missing.
    doc = {};
    return false;
  }
  if (sinQR) *sinQR = !conQR;
  return true;
}

} // namespace

bool GenerarVenta(qint32 idVenta, Reportes::Documento& doc, bool* esNota, bool* sinQR, QString* error) {
  VentaImpresa v;
  if (!Cargar(idVenta, v, error)) return false;
  // Set before the pages are made, so it is valid even when Generar fails.
  if (esNota) *esNota = EsNotaDeVenta(v.venta);
  return Generar(v, doc, sinQR, error);
}

PdfDeVenta EscribirPDFVenta(qint32 idVenta, const QString& carpeta) {
  PdfDeVenta res;
  VentaImpresa v;
  if (!Cargar(idVenta, v, &res.error)) return res;
  Reportes::Documento doc;
  if (!Generar(v, doc, &res.sinQR, &res.error)) return res;
  const QString ruta = NombrePdf(v.venta, carpeta);
  // `ruta` is filled only after the file is written; callers can take an empty path as failure.
  if (Reportes::Reporte::EscribirPdf(doc, ruta, &res.error)) res.ruta = ruta;
  return res;
}

QPrintPreviewDialog* ImprimirVenta(qint32 idVenta, QWidget* padre, const std::function<void()>& antesDeAvisarSinQR) {
  VentaImpresa v;
  QString error;
  if (!Cargar(idVenta, v, &error)) {
    MsgInformacion(error, TituloSistema);
    return nullptr;
  }
  const bool nota = EsNotaDeVenta(v.venta);
  if (!nota && !ExisteCarpetaPDF()) {
    MsgInformacion(SinCarpeta(CarpetaComprobantes), QStringLiteral("Error de configuración"));
    return nullptr;
  }
  Reportes::Documento doc;
  bool sinQR = false;
  if (!Generar(v, doc, &sinQR, &error)) {
    MsgCritico(error, TituloSistema);
    return nullptr;
  }
  if (sinQR) AvisarSinQR(antesDeAvisarSinQR);
  // Escape closes an invoice's preview, not a sales note's.
  return Reportes::MostrarVistaPrevia(std::move(doc), Titulo(v.venta), padre, !nota);
}

PdfDeVenta GuardarPDFVenta(qint32 idVenta, const QString& carpeta, bool silencioso, QWidget* padre,
                           const std::function<void()>& antesDeAvisarSinQR) {
  PdfDeVenta res;
  VentaImpresa v;
  if (!Cargar(idVenta, v, &res.error)) {
    MsgInformacion(res.error, TituloSistema);
    return res;
  }
  const bool nota = EsNotaDeVenta(v.venta);
  const QString destino = carpeta.isEmpty() ? CarpetaComprobantes : carpeta;
  // Only an invoice is stopped by a missing folder here; for a note, a path that cannot be written
  // shows up in EscribirPdf below.
  if (!nota && !ExisteRuta(destino.trimmed())) {
    res.error = SinCarpeta(destino);
    MsgInformacion(res.error, QStringLiteral("Error de configuración"));
    return res;
  }
  Reportes::Documento doc;
  if (!Generar(v, doc, &res.sinQR, &res.error)) {
    MsgCritico(res.error, TituloSistema);
    return res;
  }
  if (res.sinQR) AvisarSinQR(antesDeAvisarSinQR);
  const QString ruta = NombrePdf(v.venta, destino);
  if (!Reportes::Reporte::EscribirPdf(doc, ruta, &res.error)) {
    MsgCritico(res.error, TituloSistema);
    return res;
  }
  res.ruta = ruta;
  // `silencioso` hushes only an invoice's success box; the failures above are told in either case.
  if (nota || !silencioso) MsgInformacion(ruta + QStringLiteral(" generado"), TituloSistema);
  // The pages are moved away here, so this has to stay after EscribirPdf.
  if (nota) Reportes::MostrarVistaPrevia(std::move(doc), Titulo(v.venta), padre, false);
  return res;
}

void AbrirCarpetaPDF() {
  if (!ExisteCarpetaPDF()) {
    MsgInformacion(QStringLiteral("No existe la carpeta ") + CarpetaComprobantes +
                       QStringLiteral("\nDebe configurar la carpeta de almacenamiento de comprobantes PDFs desde Archivo/Setup"),
                   QStringLiteral("Error de Configuración"));
    return;
  }
  AbrirCarpetaOAvisar(CarpetaComprobantes);
}

} // namespace ImpresionVenta
