/*
 * Reads a stored sale and turns it into printable content, either an invoice or a sales note.
 * Cargar comes first: it gathers the sale, its customer and the detail rows, already formatted as
 * text, and refuses the sale when a read fails. LlenarFactura or LlenarNotaDeVenta then puts that
 * data into the labels, pictures and bands of the report the caller passes, both going through the
 * same helpers for issuer, watermark and totals. Decimals and issuer data come from program-wide
 * settings as they stand at that moment. The PDF names are built here too, with the same folio
 * digits as the paper.
 */
#include "sales/ImpresionVenta.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/FallosDeLectura.h"
#include "core/ImporteEnLetras.h"
#include "core/Regional.h"
#include "issuing/QR_Code.h"
#include "platform/Carpetas.h"
#include "records/ArchivosGuardados.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>

namespace ImpresionVenta {

namespace {

QString Importe(Moneda m) { return Regional::FormatoMoneda(m, CantidadDecimales); }

// An amount as the window's box holds it: rounded to the shown decimals.
Moneda ComoSeMuestra(Moneda m) {
  // The setting is held between 0 and 4 because an amount stores no more than four decimals.
  // Halves go away from zero here, unlike in Producto, where they go to even.
  return m.Redondear(std::clamp<int>(CantidadDecimales, 0, 4), Moneda::Redondeo::MitadLejosDeCero);
}

// The currency product, rounded to four decimals with halves to even.
Moneda Producto(Moneda a, Moneda b) {
  // Both factors count ten-thousandths, so their raw product can outgrow 64 bits before it is
  // scaled back. For 168.78 x 17.2345 it is 1687800 x 172345 = 290883891000; dividing by 10000
  // leaves q = 29088389 and r = 1000, which is under half, so the result is 2908.8389.
  const __int128 p = static_cast<__int128>(a.Diezmilesimos()) * b.Diezmilesimos();
  __int128 q = p / Moneda::Escala, r = p % Moneda::Escala;
  // Division truncates toward zero and the remainder takes the sign of p, so the half test needs
  // its magnitude.
  if (r < 0) r = -r;
  // The sign is taken from p because q may be 0 for a small negative product: p = -6000 gives q =
  // 0, and it must round to -1.
  const bool negativo = p < 0;
  // On an exact half only an odd q moves: p = 5000 stays at 0, while p = 15000 goes from 1 to 2.
  if (r * 2 > Moneda::Escala || (r * 2 == Moneda::Escala && (q % 2 != 0))) q += negativo ? -1 : 1;
  return Moneda::DesdeDiezmilesimos(static_cast<qint64>(q));
}

// A blank CURP drops its label as well, so the line ends after the RFC.
QString Rfc(const QString& rfcEmpresa, const QString& curp) {
  QString t = QStringLiteral("RFC : ") + rfcEmpresa;
  if (!curp.trimmed().isEmpty()) t += QStringLiteral(" CURP: ") + curp;
  return t;
}

// Any currency text other than MN counts as dollars, an empty one included; blanks around it do
// not matter.
bool EsDolar(const Ventas& venta) { return venta.moneda().trimmed() != QStringLiteral("MN"); }

// The cancelled watermark on pages 1, 3, 5, 7 and 9, centred at its own size; none otherwise.
void PonerMarca(Reportes::Reporte& r, const Ventas& venta, const QString& imagen) {
  // Cleared before the test, so a report filled a second time does not keep the watermark of an
  // earlier cancelled sale.
  r.marcaDeAgua = {};
  if (!EstaCancelada(venta)) return;
  r.marcaDeAgua.imagen = QImage(Carpetas::Programa() + u'/' + imagen);
  r.marcaDeAgua.paginas = QStringLiteral("1,3,5,7,9");
}

// The words, the totals and the notes of both documents; a sale not in pesos gets the rate, the
// peso total and its words in the notes and "U$D " for "$" in the totals.
void PonerTotales(Reportes::Reporte& r, const Ventas& venta) {
  // The peso total starts from the total rounded as it is printed, so a reader multiplying the
  // printed total by the stored rate reaches the same figure.
  const Moneda total = ComoSeMuestra(venta.Total());
  QString letras = TotalEnLetras(venta);
  QString notas = venta.Notas();
  QString importes[] = {Importe(venta.subtotal1()), Importe(venta.Descuento()), Importe(venta.SubTotalFinal()),
                        Importe(venta.IVA()), Importe(venta.Total())};
  if (EsDolar(venta)) {
    letras.replace(QStringLiteral("PESOS"), QStringLiteral("DOLARES")).replace(QStringLiteral("M.N."), QStringLiteral("U$D"));
    // The stored rate, the one the CFDI carries: rounding it to the shown decimals first would
    // change the peso total (168.78 at 17.2345 is 2,908.84, not 168.78 x 17.23).
    const Moneda cotizacion = venta.cotizacion();
    // Rounded to four decimals by Producto and then to the shown ones. The figure and the words
    // below both use this value, so they cannot disagree.
    const Moneda pesos = ComoSeMuestra(Producto(total, cotizacion));
    notas += QStringLiteral("\r\nCotización Dólar: ") + Regional::FormatoMonedaGuardada(cotizacion, CantidadDecimales) +
             QStringLiteral("\r\n");
    notas += QStringLiteral("Total en Moneda Nacional: ") + Importe(pesos) + QStringLiteral("\r\n");
    notas += u'(' + ImporteEnLetras(pesos) + u')';
    for (QString& t : importes) t.replace(u'$', QStringLiteral("U$D "));
  }
  r.PonerTexto(QStringLiteral("lblEnLetras"), letras);
  r.PonerTexto(QStringLiteral("lblNotas"), notas);
  const char* nombres[] = {"lblSubTotal1", "lblDescuento", "lblSubTotalFinal", "lblIVA", "lblTotal"};
  for (int i = 0; i < 5; ++i) r.PonerTexto(QString::fromLatin1(nombres[i]), importes[i]);
  r.PonerTexto(QStringLiteral("Label31"), QStringLiteral("IVA ") + venta.Alicuota().TextoPlano() + QStringLiteral("% :"));
}

// Writes the issuer as configured now. LlenarFactura must call it before placing the stamped
// issuer, since both write lblNombreEmisor and lblFRCEmisor and the last one wins.
void PonerComunes(Reportes::Reporte& r) {
  r.PonerTexto(QStringLiteral("lblNombreComercial"), NombreComercial);
  r.PonerTexto(QStringLiteral("lblLeyendaComercial"), LeyendaComercial);
  r.PonerTexto(QStringLiteral("lblNombreEmisor"), NombreEmpresa());
  r.PonerTexto(QStringLiteral("lblFRCEmisor"), Rfc(RfcEmpresa(), CurpEmpresa()));
}

// The stamp date in the short date when it reads as a date, else as stored.
QString FechaTimbrado(const QString& texto) {
  // ISO text is tried first, then the database's own date form; text that neither reads is printed
  // untouched rather than lost.
  QDateTime f = QDateTime::fromString(texto.trimmed(), Qt::ISODate);
  if (!f.isValid()) {
    if (auto bd = Regional::LeerFechaBD(texto.trimmed())) f = *bd;
  }
  return f.isValid() ? Regional::FormatoFecha(f.date()) : texto;
}

} // namespace

// Fills `v` for the Llenar methods. On false `v` may be half filled, with the new sale beside the
// rows of an earlier one, so it must not be printed; `error` may be null when the caller wants no
// text.
bool Cargar(qint32 idVenta, VentaImpresa& v, QString* error) {
  // A sale whose customer or lines could not be read is never printed without them: the caller
  // tells the fault in its one box.
  FallosDeLectura fallos(FallosDeLectura::Modo::Retener);
  // An Id of zero or less is refused without a read. Otherwise a failed read and a sale that does
  // not exist both end here, and the retained faults tell which message applies.
  if (idVenta <= 0 || !v.venta.Cargar(idVenta)) {
    if (error) *error = fallos.Hubo() ? fallos.Texto() : QStringLiteral("No existe la venta %1").arg(idVenta);
    return false;
  }
  // Reset first so a reused `v` does not carry the previous customer. The result of the load is
  // not checked: a customer that is simply not found does not stop the print, while a failed read
  // does, through `fallos`, after the lines are read too.
  v.cliente = Clientes();
  v.cliente.Cargar(v.venta.Id_Cliente());
  const std::vector<Ventas_Detalles> lineas = v.venta.Lineas();
  if (fallos.Hubo()) {
    if (error) *error = fallos.Texto();
    return false;
  }
  // A stored amount that is no number would print as another amount.
  if (const QString aviso = v.venta.ValorNoNumerico(lineas, QStringLiteral("No se imprimió ni se generó su PDF."));
      !aviso.isEmpty()) {
    if (error) *error = aviso;
    return false;
  }
  v.filas = FilasDelDetalle(lineas);
  return true;
}

// Compared exactly, without trimming, unlike the status and the currency.
bool EsNotaDeVenta(const Ventas& venta) { return venta.Comprobante() == QLatin1String(Ventas::kNotaDeVenta); }

bool EstaCancelada(const Ventas& venta) { return venta.Status().trimmed() == QStringLiteral("CANCELADO"); }

QList<QStringList> FilasDelDetalle(const std::vector<Ventas_Detalles>& lineas) {
  QList<QStringList> filas;
  // The quantity is written with a decimal point whatever the user's locale, and with no padding
  // zeros: 2.50 prints as 2.5. Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints
  // as 0.3.
  for (const Ventas_Detalles& l : lineas)
    filas << QStringList{QLocale::c().toString(l.Cantidad(), 'g', 15),
                         l.Unidad(),
                         l.ClaveProdServ(),
                         l.ClaveUnidad(),
                         l.articulo(),
                         // Every stored place of the price: quantity × price gives the amount printed.
                         Regional::FormatoMonedaGuardada(l.precio(), CantidadDecimales),
                         Importe(l.subtotal1()),
                         Importe(l.Descuento()),
                         Importe(l.SubTotalFinal()),
                         Importe(l.IVA()),
                         Importe(l.Total())};
  return filas;
}

// Pads to eight digits, 123 giving 00000123; a longer folio is kept whole. The PDF names use it
// too, so changing the width also changes where existing files are looked for.
QString FolioImpreso(qint32 folio) { return QStringLiteral("%1").arg(folio, 8, 10, QLatin1Char('0')); }

// Series A and folio 123 give "A - 00000123"; a blank series leaves the folio alone, without the
// dash.
QString SerieYFolio(const QString& serie, qint32 folio) {
  return serie.trimmed().isEmpty() ? FolioImpreso(folio) : serie + QStringLiteral(" - ") + FolioImpreso(folio);
}

// Series A and folio 123 give "/FACTURAA00000123.pdf" under the folder. The mail and the copy of
// an invoice rely on this same name.
QString NombrePdfFactura(const QString& carpeta, const QString& serie, qint32 folio) {
  return carpeta.trimmed() + QStringLiteral("/FACTURA") + serie.trimmed() + FolioImpreso(folio) + QStringLiteral(".pdf");
}

// Series B and folio 7 give "/NOTA DE VENTA_B_00000007.pdf"; without a series both underscores go
// as well. Blanks around the series stay in the name, unlike in the invoice's.
QString NombrePdfNotaDeVenta(const QString& carpeta, const QString& serie, qint32 folio) {
  const QString nombre = serie.trimmed().isEmpty()
                             ? carpeta + QStringLiteral("/NOTA DE VENTA") + FolioImpreso(folio)
                             : carpeta + QStringLiteral("/NOTA DE VENTA_") + serie + u'_' + FolioImpreso(folio);
  return nombre.trimmed() + QStringLiteral(".pdf");
}

// Whatever is not a sales note takes the invoice's name.
QString NombrePdf(const Ventas& venta, const QString& carpeta) {
  return EsNotaDeVenta(venta) ? NombrePdfNotaDeVenta(carpeta, venta.Serie(), venta.Folio())
                              : NombrePdfFactura(carpeta, venta.Serie(), venta.Folio());
}

// The amount is always spelled in pesos first and then reworded for dollars. The replacement is
// case-sensitive, so it depends on ImporteEnLetras writing exactly PESOS and M.N.
QString TotalEnLetras(const Ventas& venta) {
  QString t = ImporteEnLetras(venta.Total());
  if (EsDolar(venta))
    t.replace(QStringLiteral("PESOS"), QStringLiteral("DOLARES")).replace(QStringLiteral("M.N."), QStringLiteral("U$D"));
  return t;
}

// Expects `v` from a successful Cargar. False means only that the QR picture could not be loaded:
// the rest of the report is filled all the same, and the caller decides what to do with it.
bool LlenarFactura(Reportes::Reporte& r, const VentaImpresa& v) {
  const Ventas& venta = v.venta;
  PonerComunes(r);
  r.PonerTexto(QStringLiteral("lblUUID"), venta.UUID());
  r.PonerImagen(QStringLiteral("imgLogo"), RutaLogo());
  r.PonerTexto(QStringLiteral("lblSerie_y_Folio"), SerieYFolio(venta.Serie(), venta.Folio()));
  r.PonerTexto(QStringLiteral("lblRegimenFiscalEmisor"),
               QStringLiteral("Régimen Fiscal: ") + DescripcionRegimenFiscalEmpresa());
  r.PonerTexto(QStringLiteral("lblDomicilioEmisor"), QStringLiteral("Dirección: ") + DomicilioEmpresa());
  // A stamped invoice prints the issuer and the receiver it was stamped with, whatever their rows say now.
  const std::optional<ComprobanteSellado> sellado =
      venta.UUID().trimmed().isEmpty() ? std::nullopt : ComprobanteSelladoGuardado(QStringLiteral("Ventas"), venta.Id());
  // Overwrites what PonerComunes wrote. Without a UUID or a stored stamped document the current
  // rows remain in use; the CURP and both addresses come from current data in either case.
  if (sellado) {
    r.PonerTexto(QStringLiteral("lblNombreEmisor"), sellado->nombreEmisor);
    r.PonerTexto(QStringLiteral("lblFRCEmisor"), Rfc(sellado->rfcEmisor, CurpEmpresa()));
  }
  r.PonerTexto(QStringLiteral("lblNombreCliente"),
               QStringLiteral("Cliente: ") + (sellado ? sellado->nombreReceptor : v.cliente.Cliente()));
  r.PonerTexto(QStringLiteral("lblRfcCliente"), QStringLiteral("RFC: ") + (sellado ? sellado->rfcReceptor : v.cliente.RFC()));
  r.PonerTexto(QStringLiteral("lblUsoDelCFDI"), QStringLiteral("Uso del CFDI: ") + venta.Uso_Del_CFDI());
  r.PonerTexto(QStringLiteral("lblDomicilioReceptor"),
               QStringLiteral("Dirección: ") + DomicilioCliente(venta.Id_Cliente()));
  r.PonerTexto(QStringLiteral("lblSelloDigitalDelCFDI"), venta.SelloEmisor());
  r.PonerTexto(QStringLiteral("lblSelloDigitalDelSAT"), venta.SelloPAC());
  r.PonerTexto(QStringLiteral("lblCadenaOrigial"), venta.CadenaPAC());
  r.PonerTexto(QStringLiteral("lblLeyendaDetallesCFDI"),
               QStringLiteral("CFDI V3.3 - Tipo I (Ingreso). Certificado de Emisor No. ") +
                   CampoCadenaOriginalVenta(venta.Id()) + QStringLiteral(" timbrado el ") + venta.HoraTimbrado() +
                   QStringLiteral(" con Certificado SAT No. ") + venta.CertificadoPac());
  r.PonerTexto(QStringLiteral("lblLugarExpedicion"), LugarDeExpedicion());
  r.PonerTexto(QStringLiteral("lblMetodoDePago"), venta.PagoEn());
  r.PonerTexto(QStringLiteral("lblCondicionesDePago"), venta.CondicionesDePago());
  r.PonerTexto(QStringLiteral("lblFormaDePago"), venta.FormaDePago());
  r.PonerTexto(QStringLiteral("lblFecha"), FechaTimbrado(venta.HoraTimbrado()));
  r.PonerTexto(QStringLiteral("lblTipoRelacion"), QStringLiteral("Comp. de Ingreso Tipo I"));
  // A layout without this band is left alone; with it, the flag is set either way, so no earlier
  // value survives.
  if (Reportes::Banda* pie = r.BuscarBanda(QStringLiteral("ReportFooter"))) pie->imprimirAlFinal = TamanoCarta == -1;

  // The QR picture goes through its temporary file, as the stored row holds it.
  const QString qr = ArchivosGuardados::Recuperar(QStringLiteral("Ventas"), QStringLiteral("ArchivoQrCode"), venta.Id(),
                                                  ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("qrcode_temporal.bmp")));
  const QImage imagen = qr.isEmpty() ? QImage() : QImage(qr);
  // Assigned even when the image is null, so a report used again never shows the QR of another
  // invoice.
  if (Reportes::Control* c = r.Buscar(QStringLiteral("imgCBB"))) c->imagen = imagen;

  PonerMarca(r, venta, QStringLiteral("cancelado.jpg"));
  PonerTotales(r, venta);
  return !imagen.isNull();
}

// Takes the issuer and the customer from their current rows, and returns nothing because no
// picture is required here.
void LlenarNotaDeVenta(Reportes::Reporte& r, const VentaImpresa& v) {
  const Ventas& venta = v.venta;
  PonerComunes(r);
  const QString logo = RutaLogo();
  // Without a logo path the control keeps whatever picture the layout gives it; the invoice passes
  // the path on even when it is empty.
  if (!logo.isEmpty()) r.PonerImagen(QStringLiteral("imgLogo"), logo);
  r.PonerTexto(QStringLiteral("lblComprobante"), QStringLiteral("NOTA DE VENTA ") + SerieYFolio(venta.Serie(), venta.Folio()));
  r.PonerTexto(QStringLiteral("lblFecha"), QStringLiteral("Fecha: ") + Regional::FormatoFecha(venta.Fecha().date()));
  r.PonerTexto(QStringLiteral("lblDomicilioEmisor"), DomicilioEmpresa());
  r.PonerTexto(QStringLiteral("lblNombreCliente"), QStringLiteral("Cliente: ") + v.cliente.Cliente());
  r.PonerTexto(QStringLiteral("lblRfcCliente"), QStringLiteral("RFC: ") + v.cliente.RFC());
  r.PonerTexto(QStringLiteral("lblFormaDePago"), QStringLiteral("Forma de Pago: ") + venta.FormaDePago());
  r.PonerTexto(QStringLiteral("lblMetodoDePago"), QStringLiteral("Método de Pago: ") + venta.PagoEn());
  if (Reportes::Banda* pie = r.BuscarBanda(QStringLiteral("ReportFooter"))) pie->imprimirAlFinal = TamanoCarta == -1;
  PonerMarca(r, venta, QStringLiteral("cancelado2.jpg"));
  PonerTotales(r, venta);
}

} // namespace ImpresionVenta
