// The payment receipt: issuer and receipt data, receiver, the payment, the paid invoice and its
// balances, then the seals, the stamp's original string and the verification QR.
#include "reports/gui/rptRecibos.h"

using namespace Reportes;

namespace {

constexpr int kAncho = 11500;
const QColor kGris(0xD9D9D9);

Control Texto(const char* nombre, QRect rect, const QString& texto, double puntos = 8, bool negrita = false,
              Alineacion al = Alineacion::Izquierda) {
  Control c = Etiqueta(QString::fromLatin1(nombre), rect, texto);
  c.puntos = puntos;
  c.negrita = negrita;
  c.alineacion = al;
  return c;
}

Control Dato(const char* nombre, QRect rect, double puntos = 8, Alineacion al = Alineacion::Izquierda) {
  Control c = Campo(QString::fromLatin1(nombre), rect, QString());
  c.puntos = puntos;
  c.alineacion = al;
  return c;
}

Control Titulo(const char* nombre, QRect rect, const QString& texto) {
  Control c = Texto(nombre, rect, texto, 8, true);
  c.colorFondo = kGris;
  return c;
}

// A caption and its value on one line.
void Par(QList<Control>& cs, const char* titulo, const char* nombre, int x, int y, int anchoTitulo, int anchoValor,
         Alineacion al = Alineacion::Izquierda) {
  Control t = Texto("", {x, y, anchoTitulo, 220}, QString::fromUtf8(titulo), 8, true);
  t.nombre = QStringLiteral("tit_") + QString::fromLatin1(nombre);
  cs << t << Dato(nombre, {x + anchoTitulo, y, anchoValor, 220}, 8, al);
}

} // namespace

Reporte rptRecibo1_Calibri() {
  Reporte r;
  r.margenIzquierdo = 360, r.margenDerecho = 360, r.margenSuperior = 360, r.margenInferior = 360;
  r.anchoImpresion = kAncho;
  Banda& e = r.encabezadoReporte;
  QList<Control>& cs = e.controles;

  // The issuer's trade name and the receipt's box.
  cs << Imagen(QStringLiteral("imgLogo"), {0, 0, 1700, 1100})
     << Texto("lblNombreComercial", {1800, 0, 5600, 380}, QStringLiteral("NOMBRE COMERCIAL"), 14, true, Alineacion::Centro)
     << Texto("lblLeyendaComercial", {1800, 380, 5600, 300}, QStringLiteral("Leyenda comercial"), 10, false,
              Alineacion::Centro);
  Control caja = Texto("lblTituloRecibo", {7600, 0, 3900, 260}, QStringLiteral("RECIBO DE PAGO (CFDI TIPO P)"), 9, true,
                       Alineacion::Centro);
  caja.colorFondo = kGris;
  cs << caja;
  Par(cs, "Serie:", "lblSerieRecibo", 7600, 280, 1300, 2600);
  Par(cs, "Folio:", "lblFolioRecibo", 7600, 500, 1300, 2600);
  Par(cs, "Fecha timbrado:", "lblFechaRecibo", 7600, 720, 1300, 2600);
  Par(cs, "Expedido en:", "lblLugarExpedicionRecibo", 7600, 940, 1300, 2600);
  Par(cs, "UUID:", "lblUUIDrecibo", 4300, 1180, 700, 3300);
  Par(cs, "Moneda:", "lblMonedaRecibo", 8400, 1180, 800, 3100);

  // Issuer and receiver.
  cs << Titulo("lblTitEmisor", {0, 1460, 5650, 220}, QStringLiteral("EMISOR"))
     << Titulo("lblTitReceptor", {5850, 1460, 5650, 220}, QStringLiteral("RECEPTOR"))
     << Dato("lblEmisor", {0, 1700, 5650, 220}) << Dato("lblRFCEmisor", {0, 1920, 5650, 220})
     << Dato("lblRegimenFiscalEmisor", {0, 2140, 5650, 220}) << Dato("lblDomicilioEmisor", {0, 2360, 5650, 440})
     << Dato("lblReceptor", {5850, 1700, 5650, 220}) << Dato("lblRFCReceptor", {5850, 1920, 5650, 220})
     << Dato("lblDomicilioReceptor", {5850, 2140, 5650, 440});

  // The payment.
  cs << Titulo("lblTitPago", {0, 2880, kAncho, 220}, QStringLiteral("INFORMACIÓN DEL PAGO"));
  Par(cs, "Fecha de pago:", "lblFechaPagoRecibo", 0, 3120, 1300, 4400);
  Par(cs, "Parcialidad Nº:", "lblParcialidadNumero", 6000, 3120, 1400, 700);
  Par(cs, "Importe abonado:", "lblImporteAbonado", 8300, 3120, 1500, 1700, Alineacion::Derecha);
  cs << Texto("lblTitLetras", {0, 3360, 1300, 220}, QStringLiteral("Importe con letra:"), 8, true)
     << Dato("lblEnLetras", {1300, 3360, kAncho - 1300, 220})
     << Texto("lblTitConcepto", {0, 3600, 1300, 220}, QStringLiteral("Concepto:"), 8, true)
     << Dato("lblConcepto", {1300, 3600, kAncho - 1300, 220});

  // The paid invoice and the balances.
  cs << Titulo("lblTitDocumento", {0, 3900, kAncho, 220}, QStringLiteral("DOCUMENTO RELACIONADO (COMPROBANTE ORIGINAL)"));
  Par(cs, "Serie:", "lblSerieComprobanteOriginal", 0, 4140, 600, 1000);
  Par(cs, "Folio:", "lblFolioComprobanteOriginal", 1700, 4140, 600, 1200);
  Par(cs, "UUID:", "lblUUIDComprobanteOriginal", 3600, 4140, 600, 3500);
  Par(cs, "Uso del CFDI:", "lblUsoDelCFDI", 7800, 4140, 1100, 2600);
  Par(cs, "Forma de pago:", "lblFormaDePagoComprobanteOriginal", 0, 4360, 1300, 4300);
  Par(cs, "Método de pago:", "lblMetodoDePagoComprobanteOriginal", 5800, 4360, 1300, 4400);
  const char* totales[][2] = {{"Sub Total:", "lblSubTotalComprobanteOriginal"},
                              {"Descuento:", "lblDescuentoComprobanteOriginal"},
                              {"Sub Total Final:", "lblSubTotalFinalComprobanteOriginal"},
                              {"IVA:", "lblIVAComprobanteOriginal"},
                              {"Total:", "lblTotalComprobanteOriginal"}};
  for (int i = 0; i < 5; ++i) Par(cs, totales[i][0], totales[i][1], 0, 4620 + i * 220, 1400, 1600, Alineacion::Derecha);
  const char* saldos[][2] = {{"Saldo anterior:", "lbSaldoAnterior"},
                             {"Importe pagado:", "lblsaldoPagado"},
                             {"Saldo insoluto:", "lblSaldoInsoluto"}};
  for (int i = 0; i < 3; ++i) Par(cs, saldos[i][0], saldos[i][1], 4200, 4620 + i * 220, 1400, 1600, Alineacion::Derecha);
  cs << Imagen(QStringLiteral("imgCBB"), {9700, 4600, 1800, 1800});

  // Seals and the stamp's original string.
  cs << Titulo("lblTitSelloCFDI", {0, 6500, kAncho, 220}, QStringLiteral("Sello digital del CFDI"))
     << Dato("lblSelloDigitalDelCFDI", {0, 6720, kAncho, 220}, 7)
     << Titulo("lblTitSelloSAT", {0, 7000, kAncho, 220}, QStringLiteral("Sello digital del SAT"))
     << Dato("lblSelloDigitalDelSAT", {0, 7220, kAncho, 220}, 7)
     << Titulo("lblTitCadena", {0, 7500, kAncho, 220},
               QStringLiteral("Cadena original del complemento de certificación digital del SAT"))
     << Dato("lblCadenaOrigial", {0, 7720, kAncho, 220}, 7)
     << Texto("lblLeyendaCFDI", {0, 8000, kAncho, 220},
              QStringLiteral("Este documento es una representación impresa de un CFDI"), 8, false, Alineacion::Centro);
  e.alto = 8250;
  e.empujarAlCrecer = true;
  r.piePagina.alto = 0;
  return r;
}
