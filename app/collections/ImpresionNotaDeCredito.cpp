/*
 * Gathers a stored credit note with the records it refers to, turns them into display texts and
 * puts those into the named controls of a report layout. Cargar comes first, because it fills the
 * NotaImpresa that the currency, wording, checking and layout functions work from. Neither Cargar
 * nor Llenar calls ImporteNoNumerico, so a caller has to run that check itself after loading and
 * before printing. Llenar then reads the issuer, the stamped names, the addresses and the QR
 * picture on its own, so its result depends on the database at the time of the call as well as on
 * the loaded struct.
 */
#include "collections/ImpresionNotaDeCredito.h"

#include "issuing/QR_Code.h"

#include "catalogues/RegimenFiscal.h"
#include "catalogues/Tipos_Relacion.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/ImporteEnLetras.h"
#include "core/Regional.h"
#include "issuing/MonedaCFDI.h"
#include "masterdata/Empresa.h"
#include "masterdata/FormasDePago.h"
#include "platform/Carpetas.h"
#include "records/ImportesGuardados.h"
#include "records/ArchivosGuardados.h"

#include <QFile>
#include <QImage>

namespace ImpresionNotaDeCredito {

// Follows the chain note, invoice, customer, each Id coming from the record loaded just before, so
// the order of these loads matters. Only a missing note makes it fail; the results of loading the
// invoice and the customer are not checked.
bool Cargar(qint32 idNota, NotaImpresa& n, QString* error) {
  if (idNota <= 0 || !n.nota.Cargar(idNota)) {
    if (error) *error = QStringLiteral("No existe la nota de crédito %1").arg(idNota);
    return false;
  }
  n.factura.Cargar(n.nota.Id_Venta());
  n.cliente.Cargar(n.factura.Id_Cliente());
  Tipos_Relacion t;
  // When the relation type is not found the text keeps the value it had, so pass a fresh
  // NotaImpresa; the payment form below works the same way.
  if (t.Cargar(n.nota.Id_Tipo_Relacion())) n.tipoRelacion = t.codigo() + QStringLiteral(" - ") + t.Descripcion();
  FormasDePago f;
  if (f.Cargar(n.nota.Id_FormaDePago())) n.formaDePago = f.codigo() + QStringLiteral(" - ") + f.FormaDePago();
  const MonedaCFDI m = MonedaDeVenta(n.factura.moneda(), n.factura.cotizacion());
  // MonedaDeVenta may give no currency for what the invoice holds. The invoice's own text is then
  // kept, and TextoMoneda prints it unchanged instead of leaving the box blank.
  n.moneda = m.moneda.isEmpty() ? n.factura.moneda().trimmed() : m.moneda;
  n.tipoCambio = m.tipoCambio;
  n.certificadoEmisor = CampoCadenaOriginalNotaCredito(idNota);
  n.lugarDeExpedicion = LugarDeExpedicion();
  return true;
}

// Checks the note's row first and looks at the invoice only when the note has nothing to report,
// so the user gets one message at a time. An invoice that was not loaded has Id 0 and is skipped.
QString ImporteNoNumerico(const NotaImpresa& n) {
  // The note's amounts, and the invoice's it takes its rate from.
  const QString noHecho = QStringLiteral("No se imprimió ni se generó su PDF.");
  QString aviso = ImporteNoNumericoDeFila(QStringLiteral("Notas_de_Creditos"),
                                          {QStringLiteral("SubTotal"), QStringLiteral("IVA"), QStringLiteral("Total"),
                                           QStringLiteral("Alicuota")},
                                          n.nota.Id(),
                                          QStringLiteral("La nota de crédito ") + n.nota.Serie().trimmed() +
                                              Folio8(n.nota.Folio()),
                                          noHecho);
  if (aviso.isEmpty() && n.factura.Id() != 0) aviso = n.factura.ValorNoNumerico({}, noHecho);
  return aviso;
}

// Pads with zeros on the left and never cuts: 123 gives 00000123, while a folio of nine digits
// keeps all nine.
QString Folio8(qint32 folio) { return QString::number(folio).rightJustified(8, u'0'); }

// The folder is joined with a slash added here, so it should come without one at its end. Series
// "NC", folio 12 and extension ".pdf" give NOTA_DE_CREDITO_NC00000012.pdf inside that folder.
QString NombreArchivo(const QString& carpeta, const QString& serie, qint32 folio, const QString& extension) {
  return carpeta.trimmed() + QStringLiteral("/NOTA_DE_CREDITO_") + serie.trimmed() + Folio8(folio) + extension;
}

bool EstaCancelada(const Notas_de_Creditos& nota) { return nota.Status().trimmed() == QStringLiteral("CANCELADO"); }

QString ComoMoneda(Moneda m) { return Regional::FormatoMoneda(m, 2); }

// Compares the exact codes, which Cargar has left trimmed when they come straight from the
// invoice. Only the dollar text carries the exchange rate, with four decimals.
QString TextoMoneda(const NotaImpresa& n) {
  if (n.moneda == QStringLiteral("MXN")) return QStringLiteral("MXN - Peso Mexicano");
  if (n.moneda == QStringLiteral("USD"))
    return QStringLiteral("USD - Dólar americano, Tipo de Cambio: ") + Regional::FormatoNumero(n.tipoCambio, 4);
  return n.moneda;
}

// The formatter may group thousands with commas, and the tax line wants a plain number, so the
// commas are taken out before the percent sign is added.
QString TextoTasa(Moneda alicuota) { return Regional::FormatoNumero(alicuota, 6).remove(u',') + u'%'; }

// The words are first written for pesos and then changed by replacing the capitals PESOS and M.N.;
// if ImporteEnLetras changes those words, this replacement must change with it. Currencies other
// than USD keep the peso wording.
QString TotalEnLetras(const NotaImpresa& n) {
  QString t = ImporteEnLetras(n.nota.Total());
  if (n.moneda == QStringLiteral("USD"))
    t.replace(QStringLiteral("PESOS"), QStringLiteral("DOLARES")).replace(QStringLiteral("M.N."), QStringLiteral("U$D"));
  return t;
}

// Works by control name, so a control renamed in the layout has to be renamed here as well. The
// issuer is the Empresa row with Id 1.
bool Llenar(Reportes::Reporte& r, const NotaImpresa& n) {
  const Notas_de_Creditos& nota = n.nota;
  const Ventas& f = n.factura;
  Empresa e;
  e.Cargar(1);
  RegimenFiscal regimen;
  regimen.Cargar(e.Id_RegimenFiscal());
  const QString folio = Folio8(nota.Folio());
  const auto poner = [&r](const char* nombre, const QString& texto) { r.PonerTexto(QString::fromLatin1(nombre), texto); };

  poner("lblNombreComercial", e.Nombre());
  poner("lblLeyendaComercial", LeyendaComercial);
  // A stamped note prints the issuer and the receiver it was stamped with, whatever their rows say now.
  const std::optional<ComprobanteSellado> sellado =
      nota.UUID().trimmed().isEmpty() ? std::nullopt
                                      : ComprobanteSelladoGuardado(QStringLiteral("Notas_de_Creditos"), nota.Id());
  // With no UUID, or when no stamped data can be read back, the names and RFCs come from the
  // current rows. The tax regime and both addresses are taken from the current rows in either
  // case.
  poner("lblNombreEmisor", QStringLiteral("Nombre Emisor: ") + (sellado ? sellado->nombreEmisor : e.Nombre()));
  poner("lblFRCEmisor", QStringLiteral("RFC Emisor: ") + (sellado ? sellado->rfcEmisor : e.RFC()));
  poner("lblDomicilioEmisor", QStringLiteral("Domicilio: ") + DomicilioEmpresa());
  poner("lblRegimenFiscal",
        QStringLiteral("Régimen Fiscal Emisor: ") + regimen.codigo() + QStringLiteral(" - ") + regimen.Regimen());
  poner("lblNombreCliente", QStringLiteral("Receptor: ") + (sellado ? sellado->nombreReceptor : n.cliente.Cliente()));
  poner("lblRfcCliente", QStringLiteral("RFC: ") + (sellado ? sellado->rfcReceptor : n.cliente.RFC()));
  const QString domicilio = DomicilioCliente(n.cliente.Id());
  // The caption is added only when there is an address, so that an empty one does not leave a lone
  // "Domicilio: " on the page.
  poner("lblDireccionCliente", domicilio.trimmed().isEmpty() ? domicilio : QStringLiteral("Domicilio: ") + domicilio);
  poner("lblSerie_y_Folio", nota.Serie().trimmed().isEmpty() ? folio : nota.Serie() + QStringLiteral(" - ") + folio);
  // Each certificate number beside its own caption.
  poner("lblSerie_del_certificado_CSD", nota.NumCertificadoSAT());
  poner("lbl_CSD_Emisor", n.certificadoEmisor);
  poner("lblUUID", nota.UUID());
  poner("lblUsoCFDI", QStringLiteral("Uso CFDI: ") + nota.Uso_Del_CFDI());
  poner("lblFechaHoraEmision", QStringLiteral("Fecha y Hora de Emisión: ") + nota.Fecha_Timbrado());
  poner("lblMoneda", QStringLiteral("Moneda: ") + TextoMoneda(n));
  poner("lblLugarEmision", QStringLiteral("Lugar de Emisión: CP ") + n.lugarDeExpedicion);
  poner("lblFormaDePago", QStringLiteral("Forma de Pago: ") + n.formaDePago);
  poner("lblMetodoDePago", QStringLiteral("Método de Pago: PUE - Pago en una sola exhibición"));
  poner("lblTipoDeRelacion", QStringLiteral("Tipo de Relación: ") + n.tipoRelacion);
  // The note prints as a single line without a discount, so its unit price, its subtotal and its
  // final subtotal are the same amount.
  for (const char* c : {"lblPrecioUnitario", "lblSubTotal", "lblSubTotalFinal"}) poner(c, ComoMoneda(nota.SubTotal()));
  poner("lblTasaIVA", QStringLiteral("Traslado Impuesto 002 - Tasa IVA ") + TextoTasa(nota.Alicuota()));
  poner("lblIVA", ComoMoneda(nota.IVA()));
  poner("lblTotal", ComoMoneda(nota.Total()));
  poner("lblEnLetras", TotalEnLetras(n));
  poner("lblSelloCFDI", nota.Sello_Emisor());
  poner("lblSelloSAT", nota.Sello_Pac());
  poner("lblCadenaOriginal", nota.Cadena_Pac());
  // BuscarBanda gives null for a layout without this band, and the setting is then skipped.
  if (Reportes::Banda* pie = r.BuscarBanda(QStringLiteral("ReportFooter"))) pie->imprimirAlFinal = false;
  const QString folioFactura = Folio8(f.Folio());
  poner("lbl_fact_Folio_Serie", f.Serie().trimmed().isEmpty()
                                    ? QStringLiteral("Folio: ") + folioFactura
                                    : QStringLiteral("Serie y Folio: ") + f.Serie() + QStringLiteral(" - ") + folioFactura);
  poner("lbl_fact_FormaPago", QStringLiteral("Forma de Pago: ") + f.FormaDePago());
  poner("lbl_fact_MetodoPago", QStringLiteral("Método de Pago: ") + f.PagoEn());
  poner("lbl_fact_UUID", QStringLiteral("UUID: ") + f.UUID());
  poner("lbl_fact_SubTotal", QStringLiteral("Sub Total: ") + ComoMoneda(f.subtotal1()));
  poner("lbl_fact_Descuento", QStringLiteral("Descuento: ") + ComoMoneda(f.Descuento()));
  poner("lbl_fact_SubTotalFinal", QStringLiteral("Sub Total Final: ") + ComoMoneda(f.SubTotalFinal()));
  poner("lbl_fact_IVA", QStringLiteral("IVA: ") + ComoMoneda(f.IVA()));
  poner("lbl_fact_Total", QStringLiteral("Total: ") + ComoMoneda(f.Total()));
  poner("lbl_fact_Pagado", QStringLiteral("Pagado: ") + ComoMoneda(f.Pagado()));
  poner("lbl_fact_Saldo", QStringLiteral("Saldo: ") + ComoMoneda(f.Saldo()));

  // The QR picture passes through a private file that lives only while it is read.
  const QString qr =
      ArchivosGuardados::Recuperar(QStringLiteral("Notas_de_Creditos"), QStringLiteral("ArchivoQrCode"), nota.Id(),
                                   ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("qrcode_temporal.bmp")));
  // QImage reads the whole file in its constructor, so the file can be removed on the next line;
  // removing it earlier would lose the picture.
  const QImage imagen = qr.isEmpty() ? QImage() : QImage(qr);
  if (!qr.isEmpty()) QFile::remove(qr);
  // A null image is assigned too, which clears a picture left in the control by an earlier fill of
  // the same report.
  if (Reportes::Control* c = r.Buscar(QStringLiteral("imgCBB"))) c->imagen = imagen;

  // Reset before the test, so a report filled again for an active note does not keep the watermark
  // of a cancelled one.
  r.marcaDeAgua = {};
  if (EstaCancelada(nota)) {
    r.marcaDeAgua.imagen = QImage(Carpetas::Programa() + QStringLiteral("/cancelado.jpg"));
    r.marcaDeAgua.paginas = QStringLiteral("1,3,5,7,9");
  }
  // Speaks only of the QR picture. By this point the texts and the watermark are already set, so
  // false does not mean that the layout is unfilled.
  return !imagen.isNull();
}

} // namespace ImpresionNotaDeCredito
