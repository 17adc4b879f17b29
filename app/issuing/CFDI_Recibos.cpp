// The payment-receipt and credit-note job texts.
#include "issuing/CFDI.h"

#include "masterdata/DatosDelEmisor.h"
#include "catalogues/RegimenFiscal.h"
#include "catalogues/Tipos_Relacion.h"
#include "core/Erp.h"
#include "core/Reloj.h"
#include "issuing/FormasNumericas.h"
#include "issuing/MonedaCFDI.h"
#include "issuing/TextoIni.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "masterdata/FormasDePago.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

using issuing_detalle::PunteroOcupado;
using issuing_detalle::TextoIni;
namespace F = FormasNumericas;

namespace {

// What differs between a receipt and its substitution.
struct Sustitucion {
  // Path the job names as XMLDestino instead of the one RutaXMLRecibo gives.
  QString xmlDestino;
  // Goes out as CfdiRelacionado1, the link from the substitute to the receipt it replaces.
  QString uuidCancelado;
  // The whole record is held because ArmarRecibo takes the payment's date, currency and rate from
  // it; the amounts and bank accounts still come from the new receipt.
  Recibos cancelado;
};

// Appends the complete receipt job to t. A null sustitucion means an ordinary receipt; otherwise
// it changes three things: the destination path, the relation lines, and the record that gives the
// payment's date, currency and rate. The caller loads recibo first and, for a substitution, fills
// in all three of its fields.
void ArmarRecibo(TextoIni& t, const Recibos& recibo, const Sustitucion* sustitucion) {
  Folios folios;
  folios.Cargar(1);
  Empresa empresa;
  empresa.Cargar(1);
  RegimenFiscal regimen;
  regimen.Cargar(empresa.Id_RegimenFiscal());
  Ventas factura;
  // The customer is reached through the invoice, so the invoice has to be loaded before its
  // Id_Cliente is read below.
  factura.Cargar(recibo.Id_Factura());
  Clientes cliente;
  cliente.Cargar(factura.Id_Cliente());

  // A line belongs to the last section opened, so moving one past a Seccion call changes its
  // meaning. The comprobante itself carries zero totals and currency XXX, as CFDI payment receipts
  // do; the real money goes in RecepcionDePagos1. TransaccionID starts as the folio; a text passed
  // through JobDelIntento gets the attempt's own number in its place.
  t.Seccion(QStringLiteral("Parametros"))
      .Valor(QStringLiteral("Certificado"), folios.RutaCer())
      .Valor(QStringLiteral("LlavePrivada"), folios.RutaKey())
      .Valor(QStringLiteral("XMLDestino"),
             sustitucion ? sustitucion->xmlDestino : RutaXMLRecibo(recibo.Serie(), recibo.Folio()))
      .Blanco()
      .Linea(QStringLiteral("PAC=ECODEX"))
      .Blanco()
      .Seccion(QStringLiteral("ECODEX"))
      .Valor(QStringLiteral("Servicio"), ServicioDeTimbrado())
      .Valor(QStringLiteral("TransaccionID"), recibo.Folio())
      .Blanco()
      .Seccion(QStringLiteral("comprobante"))
      .Linea(QStringLiteral("Version=3.3"))
      .Valor(QStringLiteral("serie"), recibo.Serie())
      .Valor(QStringLiteral("Folio"), recibo.Folio())
      .Valor(QStringLiteral("Fecha"), F::FechaHora(Ahora()))
      .Linea(QStringLiteral("Subtotal=0"))
      .Linea(QStringLiteral("moneda=XXX"))
      .Linea(QStringLiteral("total=0"))
      .Linea(QStringLiteral("TipoDeComprobante=P"))
      .Valor(QStringLiteral("LugarExpedicion"), empresa.CP());
  // Has to stay before the Emisor section opens, since these lines are part of comprobante. Code
  // 04 is the SAT catalogue's relation for replacing an earlier CFDI; an ordinary receipt gets
  // neither line.
  if (sustitucion)
    t.Linea(QStringLiteral("TipoRelacion=04")).Valor(QStringLiteral("CfdiRelacionado1"), sustitucion->uuidCancelado);
  // CuentaDelTexto reads the RFC back from Emisor, and Servicio from ECODEX, to learn which
  // account a stored job was sent with, so those section and key names must not change. The single
  // concept is fixed and worth zero, because the payment is described in the next section.
  t.Blanco()
      .Seccion(QStringLiteral("Emisor"))
      .Valor(QStringLiteral("RFC"), empresa.RFC().trimmed())
      .Valor(QStringLiteral("Nombre"), empresa.Nombre())
      .Valor(QStringLiteral("RegimenFiscal"), regimen.codigo().trimmed().toUpper())
      .Blanco()
      .Seccion(QStringLiteral("Receptor"))
      .Valor(QStringLiteral("RFC"), cliente.RFC())
      .Valor(QStringLiteral("Nombre"), cliente.Cliente())
      .Linea(QStringLiteral("UsoCFDI=P01"))
      .Blanco()
      .Seccion(QStringLiteral("Concepto1"))
      .Linea(QStringLiteral("ClaveProdServ=84111506"))
      .Linea(QStringLiteral("Cantidad=1"))
      .Linea(QStringLiteral("ClaveUnidad=ACT"))
      .Linea(QStringLiteral("Descripcion=Pago"))
      .Linea(QStringLiteral("ValorUnitario=0"))
      .Linea(QStringLiteral("Importe=0"))
      .Blanco();

  // The payment as it was made: a substitution keeps the cancelled receipt's date, currency and
  // rate (the window that stores the substitute knows none of them).
  const Recibos& pago = sustitucion ? sustitucion->cancelado : recibo;
  // Two records meet here: date and currency come from pago, the payment form from recibo. For an
  // ordinary receipt both are the same object.
  t.Seccion(QStringLiteral("RecepcionDePagos1"))
      .Valor(QStringLiteral("FechaPago"), F::FechaHora(pago.Fecha()))
      .Valor(QStringLiteral("FormaDePagoP"), CodigoDeCatalogo(recibo.FormaDePago()))
      .Valor(QStringLiteral("MonedaP"), pago.moneda());
  // The rate is written only when the stored currency is exactly USD: a receipt in USD with a
  // cotizacion of 18.5 gets a TipoCambioP line, one in MXN gets none. In a substitution both
  // values are the cancelled receipt's.
  if (pago.moneda() == QStringLiteral("USD")) t.Valor(QStringLiteral("TipoCambioP"), pago.cotizacion());
  // The sale window stores "MN" or "DOLAR"; anything else goes as stored.
  QString monedaDR = factura.moneda();
  // The invoice's currency is turned into its ISO code: an invoice stored as DOLAR goes out with
  // MonedaDR USD. The receipt's own currency above gets no such translation.
  if (monedaDR == QStringLiteral("MN")) monedaDR = QStringLiteral("MXN");
  else if (monedaDR == QStringLiteral("DOLAR")) monedaDR = QStringLiteral("USD");
  // One receipt pays one invoice, so Monto and ImpPagado are the same figure. The balances are
  // written as stored and not recomputed: a record with 1000 before, 400 paid and 600 left
  // supplies those three numbers, and whoever saves the receipt must keep them consistent.
  t.Valor(QStringLiteral("Monto"), F::DosDecimales(recibo.ImpPagado()))
      .Valor(QStringLiteral("NumOperacion"), recibo.NumOperacion())
      .Blanco()
      .Valor(QStringLiteral("RfcEmisorCtaOrd"), recibo.RfcEmisorCtaOrd())
      .Valor(QStringLiteral("CtaOrdenante"), recibo.CtaOrdenante())
      .Valor(QStringLiteral("RfcEmisorCtaBen"), recibo.RfcEmisorCtaBen())
      .Valor(QStringLiteral("CtaBeneficiario"), recibo.CtaBeneficiario())
      .Blanco()
      .Valor(QStringLiteral("DocumentoRelacionado1IdDocumento"), factura.UUID())
      .Valor(QStringLiteral("DocumentoRelacionado1Serie"), factura.Serie())
      .Valor(QStringLiteral("DocumentoRelacionado1Folio"), F::Folio(factura.Folio()))
      .Valor(QStringLiteral("DocumentoRelacionado1MonedaDR"), monedaDR)
      .Valor(QStringLiteral("DocumentoRelacionado1MetodoDePagoDR"), CodigoDeCatalogo(factura.PagoEn()))
      .Valor(QStringLiteral("DocumentoRelacionado1NumParcialidad"), QString::number(recibo.NumParcialidad()))
      .Valor(QStringLiteral("DocumentoRelacionado1ImpSaldoAnt"), F::DosDecimales(recibo.ImpSaldoAnt()))
      .Valor(QStringLiteral("DocumentoRelacionado1ImpPagado"), F::DosDecimales(recibo.ImpPagado()))
      .Valor(QStringLiteral("DocumentoRelacionado1ImpSaldoInsoluto"), F::DosDecimales(recibo.ImpSaldoInsoluto()));
}

} // namespace

// Job text of an ordinary receipt, with its own date, currency and rate. It only loads the record
// and returns the text; writing the job file is left to the caller.
QString ArmarIniRecibo(qint32 idRecibo) {
  // Not used again by name: it matters through its lifetime, which spans the loading and the
  // building until the function returns.
  PunteroOcupado ocupado;
  Recibos recibo;
  recibo.Cargar(idRecibo);
  TextoIni t;
  ArmarRecibo(t, recibo, nullptr);
  return t.Texto();
}

// Job text for the receipt idNuevo that replaces idCancelado. The order of the arguments matters:
// swapped, the relation would point at the new receipt and the amounts would come from the
// cancelled one.
QString ArmarIniReciboSustituto(qint32 idNuevo, qint32 idCancelado) {
  PunteroOcupado ocupado;
  Recibos nuevo;
  nuevo.Cargar(idNuevo);
  Sustitucion s;
  s.cancelado.Cargar(idCancelado);
  // Read after the cancelled receipt is loaded, since the UUID comes from that record.
  s.uuidCancelado = s.cancelado.UUID();
  // Built from the new receipt's series, folio and Id, where an ordinary receipt's path uses only
  // series and folio.
  s.xmlDestino = RutaXMLReciboSustituto(nuevo.Serie(), nuevo.Folio(), nuevo.Id());
  TextoIni t;
  ArmarRecibo(t, nuevo, &s);
  return t.Texto();
}

// Job text of a credit note. The amounts, tax rate and destination path come from the note; the
// currency, exchange rate, related UUID and customer come from the invoice it credits.
QString ArmarIniNotaDeCredito(qint32 idNotaCredito) {
  PunteroOcupado ocupado;
  Notas_de_Creditos nota;
  nota.Cargar(idNotaCredito);
  // The rate the note was computed with, not today's default.
  const QString tasa = F::TasaDePorcentaje(nota.Alicuota());
  // Each stays empty when its catalogue row can't be loaded; the build goes on all the same.
  QString formaDePago, tipoRelacion;
  {
    FormasDePago forma;
    if (forma.Cargar(nota.Id_FormaDePago())) formaDePago = forma.codigo();
    Tipos_Relacion tipo;
    if (tipo.Cargar(nota.Id_Tipo_Relacion())) tipoRelacion = tipo.codigo();
  }
  Ventas factura;
  factura.Cargar(nota.Id_Venta());
  // The invoice's currency and rate: the note credits it in its own money.
  const MonedaCFDI moneda = MonedaDeVenta(factura.moneda(), factura.cotizacion());
  Clientes cliente;
  cliente.Cargar(factura.Id_Cliente());
  Folios folios;
  folios.Cargar(1);
  const QString rfcEmpresa = RfcEmpresa();
  // Formatted once and reused, so that the figures which have to agree are identical text. A note
  // with a SubTotal of 1000 and an IVA of 160 puts 1000 in SubTotal, ValorUnitario, Importe and
  // TrasladoBase1, and 160 in both TrasladoImporte1 lines and TotalImpuestosTrasladados.
  const QString subtotal = F::ValorMoneda(nota.SubTotal());
  const QString iva = F::ValorMoneda(nota.IVA());

  TextoIni t;
  // One particular issuer RFC is sent to the test service whatever ServicioDeTimbrado answers.
  // TransaccionID is the note's row Id, not its folio. In MXN the exchange rate is the literal 1
  // and the stored rate is ignored. The tax lines appear twice on purpose: first for the concept,
  // then as the document's totals under Impuestos; a change to one needs the same change in the
  // other.
  t.Seccion(QStringLiteral("Parametros"))
      .Valor(QStringLiteral("Certificado"), folios.RutaCer())
      .Valor(QStringLiteral("LlavePrivada"), folios.RutaKey())
      .Valor(QStringLiteral("XMLDestino"), nota.RutaXML())
      .Linea(QStringLiteral("PAC = ECODEX"))
      .Blanco()
      .Seccion(QStringLiteral("ECODEX"))
      .Valor(QStringLiteral("Servicio"),
             rfcEmpresa == QStringLiteral("LAN7008173R5") ? QStringLiteral("Prueba") : ServicioDeTimbrado())
      .Valor(QStringLiteral("TransaccionID"), QString::number(nota.Id()))
      .Blanco()
      .Seccion(QStringLiteral("Comprobante"))
      .Linea(QStringLiteral("Version=3.3"))
      .Valor(QStringLiteral("serie"), nota.Serie().trimmed())
      .Valor(QStringLiteral("Folio"), F::Folio(nota.Folio()))
      .Valor(QStringLiteral("FormaPago"), formaDePago)
      .Linea(QStringLiteral("CondicionesDePago="))
      .Valor(QStringLiteral("SubTotal"), subtotal)
      .Valor(QStringLiteral("TipoCambio"), moneda.moneda == QStringLiteral("MXN") ? QStringLiteral("1")
                                                                               : F::ValorMoneda(moneda.tipoCambio))
      .Valor(QStringLiteral("moneda"), moneda.moneda)
      .Valor(QStringLiteral("Total"), F::ValorMoneda(nota.Total()))
      .Linea(QStringLiteral("TipoDeComprobante=E"))
      .Linea(QStringLiteral("MetodoPago=PUE"))
      .Valor(QStringLiteral("LugarExpedicion"), LugarDeExpedicion())
      .Valor(QStringLiteral("TipoRelacion"), tipoRelacion)
      .Valor(QStringLiteral("CfdiRelacionado1"), factura.UUID())
      .Blanco()
      .Seccion(QStringLiteral("Emisor"))
      .Valor(QStringLiteral("RFC"), rfcEmpresa)
      .Valor(QStringLiteral("Nombre"), NombreEmpresa())
      .Valor(QStringLiteral("RegimenFiscal"), RegimenFiscalEmpresa())
      .Blanco()
      .Seccion(QStringLiteral("Receptor"))
      .Valor(QStringLiteral("RFC"), cliente.RFC())
      .Valor(QStringLiteral("Nombre"), cliente.Cliente())
      .Linea(QStringLiteral("UsoCFDI=G02"))
      .Blanco()
      .Seccion(QStringLiteral("Concepto1"))
      .Linea(QStringLiteral("ClaveProdServ=84111506"))
      .Linea(QStringLiteral("NoIdentificacion=1"))
      .Linea(QStringLiteral("Cantidad=1"))
      .Linea(QStringLiteral("ClaveUnidad=ACT"))
      .Linea(QStringLiteral("Unidad=NO APLICA"))
      .Linea(QStringLiteral("Descripcion=DESCUENTO - Servicios de facturación"))
      .Valor(QStringLiteral("ValorUnitario"), subtotal)
      .Valor(QStringLiteral("Importe"), subtotal)
      .Valor(QStringLiteral("TrasladoBase1"), subtotal)
      .Linea(QStringLiteral("TrasladoImpuesto1=002"))
      .Linea(QStringLiteral("TrasladoTipoFactor1=Tasa"))
      .Valor(QStringLiteral("TrasladoTasaOCuota1"), tasa)
      .Valor(QStringLiteral("TrasladoImporte1"), iva)
      .Blanco()
      .Seccion(QStringLiteral("Impuestos"))
      .Valor(QStringLiteral("TotalImpuestosTrasladados"), iva)
      .Linea(QStringLiteral("TrasladoImpuesto1=002"))
      .Linea(QStringLiteral("TrasladoTipoFactor1=Tasa"))
      .Valor(QStringLiteral("TrasladoTasaOCuota1"), tasa)
      .Valor(QStringLiteral("TrasladoImporte1"), iva);
  return t.Texto();
}
