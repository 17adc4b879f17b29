/*
 * Builds the file name, the QR text and the printed texts of a payment receipt from what is
 * stored. Valores does the main work: it goes from the receipt to its invoice and from there to
 * the customer, adds the issuer, and returns a map from control name to finished text, leaving it
 * to the caller to place the texts in the layout. NombreArchivo queries the other receipts to keep
 * two files from sharing a name. The functions keep no state between calls, so each result
 * reflects the rows as they are at that moment.
 */
#include "collections/ImpresionRecibo.h"

#include "catalogues/RegimenFiscal.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/ImporteEnLetras.h"
#include "core/ManejadorBD.h"
#include "core/Regional.h"
#include "issuing/FormasNumericas.h"
#include "issuing/QR_Code.h"
#include "issuing/Timbre.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "records/Ventas.h"

#include <QLocale>

namespace ImpresionRecibo {

namespace {

QString Importe(Moneda m) { return Regional::FormatoMoneda(m, 2); }

// Looks for a different receipt with the same series and folio. The folio is compared as a number,
// so "12" and "00000012" count as the same, just as they would in the padded file name. COALESCE
// turns a NULL series into an empty one, since a comparison with NULL would never match.
bool Compartido(const Recibos& r) {
  Conexion c(*GestorBD);
  const Recordset rs = GestorBD->RetornarDatos(
      QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE Id <> ?1 AND TRIM(COALESCE(Serie, '')) = ?2 AND "
                     "CAST(Folio AS INTEGER) = ?3"),
      {static_cast<qint64>(r.Id()), r.Serie().trimmed(), static_cast<qint64>(r.Folio().trimmed().toInt())});
  return rs.Filas() > 0 && rs.Campo(0, 0).Entero() > 0;
}

// "martes, 15 de diciembre de 2026", the long date of the program's regional setting.
QString FechaLarga(const QDate& d) { return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")); }

} // namespace

// Series "R" and folio 15 give RECIBO_DE_PAGO_R00000015. Because the answer of Compartido depends
// on the other rows, the same receipt can have the short name at first and the one with its UUID
// once another receipt shares its folio; do not assume that a name worked out earlier still holds.
QString NombreArchivo(const Recibos& r, const QString& carpeta, const QString& extension) {
  QString nombre = QStringLiteral("RECIBO_DE_PAGO_") + r.Serie().trimmed() + FormasNumericas::FolioOchoDigitos(r.Folio());
  // A receipt that is not stamped has no UUID to tell it apart, so it keeps the short name even
  // when the folio is shared.
  if (Compartido(r) && !r.UUID().trimmed().isEmpty()) nombre += u'_' + r.UUID().trimmed();
  return carpeta.trimmed() + u'/' + nombre + extension;
}

bool EstaCancelado(const Recibos& r) { return r.Status().trimmed() == QStringLiteral("CANCELADO"); }

// Gives an empty text when no stamped data can be read for the receipt, so callers should test for
// that before drawing a code.
QString TextoQRRecibo(qint32 idRecibo) {
  const std::optional<ComprobanteSellado> c = ComprobanteSelladoGuardado(QStringLiteral("Recibos"), idRecibo);
  return c ? TextoQR(*c) : QString();
}

// The keys must match the layout's control names letter by letter, including unusual spellings
// such as lbSaldoAnterior and lblCadenaOrigial; correcting one here alone would leave that control
// without its text.
QMap<QString, QString> Valores(qint32 idRecibo, const QString& concepto) {
  QMap<QString, QString> m;
  Recibos r;
  if (!r.Cargar(idRecibo)) return m;
  Ventas v;
  // The customer is reached through the invoice, so the invoice has to be loaded first. Neither
  // result is checked, and only a missing receipt stops the function.
  v.Cargar(r.Id_Factura());
  Clientes c;
  c.Cargar(v.Id_Cliente());
  Empresa e;
  e.Cargar(1);
  RegimenFiscal rf;
  rf.Cargar(e.Id_RegimenFiscal());
  const QString fechaPago = Regional::FormatoFecha(r.Fecha().date());
  m[QStringLiteral("lblNombreComercial")] = NombreComercial;
  m[QStringLiteral("lblLeyendaComercial")] = LeyendaComercial;
  m[QStringLiteral("lblSerieRecibo")] = r.Serie();
  m[QStringLiteral("lblFolioRecibo")] = FormasNumericas::FolioOchoDigitos(r.Folio());
  m[QStringLiteral("lblUUIDrecibo")] = r.UUID();
  m[QStringLiteral("lblFechaRecibo")] = r.FechaTimbrado();
  m[QStringLiteral("lblLugarExpedicionRecibo")] = LugarExpedicionRecibo(idRecibo);
  m[QStringLiteral("lblImporteAbonado")] = Importe(r.ImpPagado());
  m[QStringLiteral("lblParcialidadNumero")] = QString::number(r.NumParcialidad());
  m[QStringLiteral("lblFormaDePagoRecibo")] = r.FormaDePago();
  // The payment date appears twice in one box, first in the program's usual format and then
  // written out in brackets.
  m[QStringLiteral("lblFechaPagoRecibo")] = fechaPago + QStringLiteral(" - (") + FechaLarga(r.Fecha().date()) + u')';
  m[QStringLiteral("lblConcepto")] = concepto;
  // A stamped receipt prints the issuer and the receiver it was stamped with, whatever their rows say now.
  const std::optional<ComprobanteSellado> sellado =
      r.UUID().trimmed().isEmpty() ? std::nullopt : ComprobanteSelladoGuardado(QStringLiteral("Recibos"), idRecibo);
  // Capitals are applied after choosing between the stamped and the current value, so both sources
  // print alike. If the receipt has a UUID but its stamped data cannot be read, the current rows
  // are used.
  m[QStringLiteral("lblEmisor")] = (sellado ? sellado->nombreEmisor : e.Nombre()).toUpper();
  m[QStringLiteral("lblRFCEmisor")] = (sellado ? sellado->rfcEmisor : e.RFC()).toUpper();
  // The regime and the addresses come from the current rows even for a stamped receipt.
  m[QStringLiteral("lblRegimenFiscalEmisor")] = (rf.codigo() + QStringLiteral(" - ") + rf.Regimen()).toUpper();
  m[QStringLiteral("lblDomicilioEmisor")] = QStringLiteral("DOMICILIO: ") + DomicilioEmpresa().toUpper();
  m[QStringLiteral("lblReceptor")] = (sellado ? sellado->nombreReceptor : c.Cliente()).toUpper();
  m[QStringLiteral("lblRFCReceptor")] = (sellado ? sellado->rfcReceptor : c.RFC()).toUpper();
  m[QStringLiteral("lblDomicilioReceptor")] = QStringLiteral("DOMICILIO: ") + DomicilioCliente(c.Id()).toUpper();
  m[QStringLiteral("lblSerieComprobanteOriginal")] = v.Serie();
  m[QStringLiteral("lblFolioComprobanteOriginal")] = FormasNumericas::FolioOchoDigitos(v.Folio());
  m[QStringLiteral("lblUUIDComprobanteOriginal")] = v.UUID();
  m[QStringLiteral("lblSubTotalComprobanteOriginal")] = Importe(v.subtotal1());
  m[QStringLiteral("lblDescuentoComprobanteOriginal")] = Importe(v.Descuento());
  m[QStringLiteral("lblSubTotalFinalComprobanteOriginal")] = Importe(v.SubTotalFinal());
  m[QStringLiteral("lblIVAComprobanteOriginal")] = Importe(v.IVA());
  m[QStringLiteral("lblTotalComprobanteOriginal")] = Importe(v.Total());
  m[QStringLiteral("lblFormaDePagoComprobanteOriginal")] = v.FormaDePago();
  m[QStringLiteral("lblMetodoDePagoComprobanteOriginal")] = v.PagoEn();
  m[QStringLiteral("lblUsoDelCFDI")] = v.Uso_Del_CFDI();
  m[QStringLiteral("lbSaldoAnterior")] = Importe(r.ImpSaldoAnt());
  m[QStringLiteral("lblsaldoPagado")] = Importe(r.ImpPagado());
  m[QStringLiteral("lblSaldoInsoluto")] = Importe(r.ImpSaldoInsoluto());
  m[QStringLiteral("lblSelloDigitalDelCFDI")] = r.SellorEmisor();
  m[QStringLiteral("lblSelloDigitalDelSAT")] = r.SelloPAC();
  m[QStringLiteral("lblCadenaOrigial")] = r.CadenaPAC();
  // The words are for the amount paid by this receipt, not for the invoice total. They are
  // produced in pesos and then reworded for dollars, which relies on PESOS and M.N. being written
  // exactly so.
  QString letras = ImporteEnLetras(r.ImpPagado());
  if (r.moneda() == QStringLiteral("USD"))
    letras.replace(QStringLiteral("PESOS"), QStringLiteral("DOLARES")).replace(QStringLiteral("M.N."), QStringLiteral("U$D"));
  m[QStringLiteral("lblEnLetras")] = letras;
  // The exchange rate is added as the receipt holds it, without number formatting; for other
  // currencies the box shows just the code.
  m[QStringLiteral("lblMonedaRecibo")] =
      r.moneda() == QStringLiteral("USD") ? QStringLiteral("USD - Tipo de cambio ") + r.cotizacion() : r.moneda();
  return m;
}

} // namespace ImpresionRecibo
