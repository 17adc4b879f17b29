// The payment receipt: the receipt's series and folio, the issuer and the receiver, the paid
// invoice with its balances, the payment itself, the concept; the seals and the stamp's original
// string close the report.
#include "reports/gui/rptRecibos.h"

using namespace Reportes;

namespace {

constexpr int kAncho = 11205;
// The pitch of the text rows as well as their height: stacked captions and values follow one
// another without a gap.
constexpr int kFila = 220;
const QColor kGris(0x404040);
const QColor kFondo(0xD9D9D9);
const QColor kRojoOscuro(0x800000);

// A fixed caption: 9 pt bold grey.
Control Titulo(const QString& nombre, QRect rect, const QString& texto, Alineacion al = Alineacion::Izquierda) {
  Control c = Etiqueta(nombre, rect, texto);
  c.puntos = 9;
  c.negrita = true;
  c.colorTexto = kGris;
  c.alineacion = al;
  return c;
}

// A value set by the caller: 9 pt; the receipt's own in dark red.
Control Valor(const char* nombre, QRect rect, bool propio = false, Alineacion al = Alineacion::Izquierda) {
  Control c = Campo(QString::fromLatin1(nombre), rect, QString());
  c.puntos = 9;
  c.alineacion = al;
  if (propio) c.colorTexto = kRojoOscuro;
  return c;
}

// A block's heading across `ancho`, on grey.
Control Bloque(const char* nombre, int x, int y, int ancho, const QString& texto) {
  // 20 taller than a text row, so a heading takes 240.
  Control c = Titulo(QString::fromLatin1(nombre), {x, y, ancho, kFila + 20}, texto);
  c.colorFondo = kFondo;
  return c;
}

// A caption and its value on one line.
void Par(QList<Control>& cs, const QString& titulo, const char* nombre, int x, int y, int anchoTitulo, int anchoValor,
         bool propio = false, Alineacion al = Alineacion::Izquierda) {
  // The value begins where the caption ends, and the caption is named after it with "tit_" in
  // front. For SERIE, x = 0 with widths 900 and 1800 puts the value from 900 to 2700. The
  // alignment and the dark red apply to the value alone; the caption stays left-aligned and grey.
  cs << Titulo(QStringLiteral("tit_") + QString::fromLatin1(nombre), {x, y, anchoTitulo, kFila}, titulo)
     << Valor(nombre, {x + anchoTitulo, y, anchoValor, kFila}, propio, al);
}

} // namespace

// Everything is placed in two bands: the report header holds the receipt from title to concept,
// the report footer the seals and the legend. The detail has no height, since there are no rows to
// print. Vertical positions are absolute within a band, so inserting a row means moving each block
// below it and raising the band's height.
Reporte rptRecibo1_Calibri() {
  Reporte r;
  r.margenIzquierdo = 300, r.margenDerecho = 300, r.margenSuperior = 300, r.margenInferior = 600;
  r.anchoImpresion = kAncho;
  r.encabezadoPagina.alto = 15;
  r.detalle.alto = 0;
  r.piePagina.alto = 0;

  Banda& e = r.encabezadoReporte;
  e.alto = 7155;
  e.empujarAlCrecer = true;
  // A reference into r, so that the controls added through cs land in the report itself; a copy
  // would be lost.
  QList<Control>& cs = e.controles;

  // The document's name with its series and folio, the trade name and legend, the logo.
  Control caption = Titulo(QStringLiteral("lblTituloRecibo"), {0, 0, 2700, 300}, QStringLiteral("COMPLEMENTO PAGO"),
                           Alineacion::Centro);
  caption.puntos = 12;
  caption.colorFondo = kFondo;
  cs << caption;
  Par(cs, QStringLiteral("SERIE"), "lblSerieRecibo", 0, 340, 900, 1800, true);
  Par(cs, QStringLiteral("FOLIO"), "lblFolioRecibo", 0, 560, 900, 1800, true);
  Control nombre = Etiqueta(QStringLiteral("lblNombreComercial"), {2800, 60, 6200, 380}, QStringLiteral("NOMBRE COMERCIAL"));
  nombre.puntos = 14, nombre.negrita = true, nombre.alineacion = Alineacion::Centro;
  Control leyenda = Etiqueta(QStringLiteral("lblLeyendaComercial"), {2800, 460, 6200, 320}, QStringLiteral("Leyenda comercial"));
  leyenda.puntos = 12, leyenda.negrita = true, leyenda.alineacion = Alineacion::Centro;
  cs << nombre << leyenda << Imagen(QStringLiteral("imgLogo"), {9205, 0, 2000, 1050});

  // Issuer and receiver.
  const int mitad = 5500, derecha = kAncho - mitad;
  // Two blocks of 5500 with the second starting at 11205 - 5500 = 5705, which leaves a gap of 205
  // between them.
  cs << Bloque("lblTitEmisor", 0, 1150, mitad, QStringLiteral("EMISOR"))
     << Bloque("lblTitReceptor", derecha, 1150, mitad, QStringLiteral("RECEPTOR"));
  Par(cs, QStringLiteral("NOMBRE"), "lblEmisor", 0, 1420, 1700, mitad - 1700);
  Par(cs, QStringLiteral("RFC"), "lblRFCEmisor", 0, 1640, 1700, mitad - 1700);
  Par(cs, QStringLiteral("RÉGIMEN FISCAL"), "lblRegimenFiscalEmisor", 0, 1860, 1700, mitad - 1700);
  // Two rows high for a long address, ending at 2520, before the next heading at 2600.
  cs << Valor("lblDomicilioEmisor", {0, 2080, mitad, 2 * kFila});
  Par(cs, QStringLiteral("NOMBRE"), "lblReceptor", derecha, 1420, 900, mitad - 900);
  Par(cs, QStringLiteral("RFC"), "lblRFCReceptor", derecha, 1640, 900, mitad - 900);
  // The receiver has no tax regime row, so the address starts one row higher than the issuer's.
  cs << Valor("lblDomicilioReceptor", {derecha, 1860, mitad, 2 * kFila});

  // The paid invoice: its identity and payment terms at the left, its amounts at the right.
  cs << Bloque("lblTitComprobanteOriginal", 0, 2600, kAncho, QStringLiteral("COMPROBANTE ORIGINAL"));
  const std::pair<const char*, const char*> original[] = {{"SERIE", "lblSerieComprobanteOriginal"},
                                                          {"FOLIO", "lblFolioComprobanteOriginal"},
                                                          {"UUID", "lblUUIDComprobanteOriginal"},
                                                          {"FORMA DE PAGO", "lblFormaDePagoComprobanteOriginal"},
                                                          {"MÉTODO DE PAGO", "lblMetodoDePagoComprobanteOriginal"},
                                                          {"USO DEL CFDI", "lblUsoDelCFDI"}};
  // Six rows from 2870 end at 2870 + 6 * 220 = 4190, clear of the balances at 4240. The values
  // stop at 7000, left of the amounts that start at 7200. The captions go through fromUtf8 because
  // of the accent in MÉTODO.
  for (int i = 0; i < 6; ++i)
    Par(cs, QString::fromUtf8(original[i].first), original[i].second, 0, 2870 + i * kFila, 1700, 5300);
  const std::pair<const char*, const char*> importes[] = {{"SUB TOTAL: ", "lblSubTotalComprobanteOriginal"},
                                                          {"DESCUENTO: ", "lblDescuentoComprobanteOriginal"},
                                                          {"SUB TOTAL FINAL: ", "lblSubTotalFinalComprobanteOriginal"},
                                                          {"IVA: ", "lblIVAComprobanteOriginal"},
                                                          {"TOTAL: ", "lblTotalComprobanteOriginal"}};
  for (int i = 0; i < 5; ++i) {
    // Built without Par because the caption must be right-aligned too, and Par aligns the value
    // only. The value ends at 9200 + 2005 = 11205, the full width.
    cs << Titulo(QStringLiteral("tit_") + QString::fromLatin1(importes[i].second), {7200, 2870 + i * kFila, 2000, kFila},
                 QString::fromLatin1(importes[i].first), Alineacion::Derecha)
       << Valor(importes[i].second, {9200, 2870 + i * kFila, 2005, kFila}, false, Alineacion::Derecha);
  }

  // The balances the payment moves, on one grey row.
  const std::pair<const char*, const char*> saldos[] = {
      {"SALDO ANTERIOR", "lbSaldoAnterior"}, {"IMPORTE PAGADO", "lblsaldoPagado"}, {"SALDO INSOLUTO", "lblSaldoInsoluto"}};
  // Each balance gets a third of the width, 3735. In the second one the caption starts at 3795,
  // the value runs from 5595 to 7170, and 300 stay free before the next third at 7470.
  const int tercio = kAncho / 3;
  Control fondo = Etiqueta(QStringLiteral("lblFondoSaldos"), {0, 4240, kAncho, 260}, QString());
  fondo.colorFondo = kFondo;
  // Added before the captions and values that lie over it.
  cs << fondo;
  // The names lbSaldoAnterior and lblsaldoPagado are irregular, but rptRecibos.h announces them to
  // callers in this spelling; change them only together with the code that sets them.
  for (int i = 0; i < 3; ++i)
    cs << Titulo(QStringLiteral("tit_") + QString::fromLatin1(saldos[i].second), {i * tercio + 60, 4240, 1800, 260},
                 QString::fromLatin1(saldos[i].first))
       << Valor(saldos[i].second, {i * tercio + 1860, 4240, tercio - 2160, 260}, true, Alineacion::Derecha);

  // The payments complement: the receipt itself.
  cs << Bloque("lblTitComplemento", 0, 4620, kAncho, QStringLiteral("COMPLEMENTO DE PAGO"));
  // From here to the amount in words, rows are counted from 4890 in steps of kFila. The first four
  // values end at 2400 + 3500 = 5900, because the second column of captions starts at 5950.
  Par(cs, QStringLiteral("UUID"), "lblUUIDrecibo", 0, 4890, 2400, 3500, true);
  cs << Titulo(QStringLiteral("lblTitTipoDeComprobante"), {0, 4890 + kFila, 2400, kFila}, QStringLiteral("TIPO DE COMPROBANTE"));
  Control tipo = Valor("lblTipoDeComprobante", {2400, 4890 + kFila, 3500, kFila}, true);
  // The type is the same on each receipt, so the value is turned from a field into a label with
  // its own text. It starts from Valor to keep the look of its neighbours.
  tipo.tipo = Tipo::Etiqueta;
  tipo.texto = QStringLiteral("P - PAGO");
  cs << tipo;
  Par(cs, QStringLiteral("FECHA Y HORA DE EMISIÓN"), "lblFechaRecibo", 0, 4890 + 2 * kFila, 2400, 3500, true);
  Par(cs, QStringLiteral("MONEDA"), "lblMonedaRecibo", 0, 4890 + 3 * kFila, 2400, 3500, true);
  // This row and the next lie below the three rows of the second column, so their values can be
  // wider and reach 7000.
  Par(cs, QStringLiteral("FECHA DE PAGO"), "lblFechaPagoRecibo", 0, 4890 + 4 * kFila, 2400, 4600, true);
  Par(cs, QStringLiteral("FORMA DE PAGO"), "lblFormaDePagoRecibo", 0, 4890 + 5 * kFila, 2400, 4600, true);
  Par(cs, QStringLiteral("IMPORTE ABONADO"), "lblImporteAbonado", 5950, 4890, 1900, 1600, true, Alineacion::Derecha);
  Par(cs, QStringLiteral("PARCIALIDAD Nº"), "lblParcialidadNumero", 5950, 4890 + kFila, 1900, 1600, true,
      Alineacion::Derecha);
  Par(cs, QStringLiteral("LUGAR DE EXPEDICIÓN"), "lblLugarExpedicionRecibo", 5950, 4890 + 2 * kFila, 1900, 1600, true,
      Alineacion::Derecha);
  // The picture fills the right edge, 9605 to 11205. The second column ends at 9450 and the amount
  // in words at 9500, so neither runs into it.
  cs << Imagen(QStringLiteral("imgCBB"), {9605, 4890, 1600, 1600});
  // 60 more than the row pitch sets this line apart: it starts at 6270 and ends at 6490, level
  // with the bottom of the QR picture.
  Par(cs, QStringLiteral("IMPORTE CON LETRA"), "lblEnLetras", 0, 4890 + 6 * kFila + 60, 2400, 7100, true);

  // The concept, framed.
  Control concepto = Valor("lblConcepto", {0, 6620, kAncho, 2 * kFila});
  // The frame ends at 6620 + 440 = 7060, inside the header's height of 7155.
  concepto.negrita = true;
  concepto.borde.izquierdo = concepto.borde.superior = concepto.borde.derecho = concepto.borde.inferior = Trazo::Simple;
  cs << concepto;

  // The seals and the stamp's original string, then the legend.
  Banda& pie = r.pieReporte;
  pie.alto = 3855;
  pie.empujarAlCrecer = true;
  QList<Control>& ps = pie.controles;
  // Adds a heading and, 20 below it, a full-width value of the given height. With y = 100 and alto
  // = 700 the value runs from 340 to 1040, so the next block can start at 1100. It writes through
  // ps straight into the footer band.
  auto sello = [&](const char* titulo, const char* nombre, const QString& texto, int y, int alto) {
    ps << Titulo(QString::fromLatin1(titulo), {0, y, kAncho, kFila}, texto) << Valor(nombre, {0, y + kFila + 20, kAncho, alto});
  };
  sello("lblTitSelloCFDI", "lblSelloDigitalDelCFDI", QStringLiteral("Sello Digital del CFDI"), 100, 700);
  sello("lblTitSelloSAT", "lblSelloDigitalDelSAT", QStringLiteral("Sello del SAT"), 1100, 700);
  // The control's name is spelled lblCadenaOrigial in rptRecibos.h as well, and a caller finds it
  // only under that spelling.
  sello("lblTitCadena", "lblCadenaOrigial",
        QStringLiteral("Cadena Original del complemento de certificación digital del SAT:"), 2100, 900);
  // Starts below the original string, which ends at 2340 + 900 = 3240, and ends at 3740 within the
  // band's 3855.
  Control leyendaCfdi = Etiqueta(QStringLiteral("lblLeyendaCFDI"), {0, 3400, kAncho, 340},
                                 QStringLiteral("Este documento es una representación impresa de un CFDI"));
  leyendaCfdi.puntos = 11, leyendaCfdi.negrita = true, leyendaCfdi.alineacion = Alineacion::Centro;
  leyendaCfdi.borde.izquierdo = leyendaCfdi.borde.superior = leyendaCfdi.borde.derecho = leyendaCfdi.borde.inferior =
      Trazo::Simple;
  ps << leyendaCfdi;
  return r;
}
