// The credit note: the document box and the issuer and customer in the report header, the
// note's data, its one concept line, taxes, total in words and the credited invoice in the page
// header, seals and original string in the report footer.
#include "reports/gui/rptNC.h"

using namespace Reportes;

namespace {

// Equals the sum of the nine concept columns: 1000 + 900 + 700 + 3155 + 1200 + 600 + 1200 + 1000 +
// 1600. Changing a column width means taking the difference from another or changing this too.
constexpr int kAncho = 11355;
const QColor kGris(0xD9D9D9);

Control Texto(const char* nombre, QRect rect, const QString& texto, double puntos = 8, bool negrita = false,
              Alineacion al = Alineacion::Izquierda) {
  Control c = Etiqueta(QString::fromLatin1(nombre), rect, texto);
  c.puntos = puntos;
  c.negrita = negrita;
  c.alineacion = al;
  return c;
}

// A caption on grey, bold at 9 points. Only the alignment is open to the caller; the concept
// captions lower the size afterwards.
Control Titulo(const char* nombre, QRect rect, const QString& texto, Alineacion al = Alineacion::Izquierda) {
  Control c = Texto(nombre, rect, texto, 9, true, al);
  c.colorFondo = kGris;
  return c;
}

// A field with an empty field name, tied to no data column. It is used for the addresses, the
// fiscal regime, the seals and the original string, whose text is not set here.
Control CampoTexto(const char* nombre, QRect rect, double puntos = 8) {
  Control c = Campo(QString::fromLatin1(nombre), rect, QString());
  c.puntos = puntos;
  return c;
}

void Recuadro(Control& c) {
  c.borde.izquierdo = c.borde.superior = c.borde.derecho = c.borde.inferior = Trazo::Simple;
}

} // namespace

// Builds a layout with no data fields and no row source: the single concept line is made of named
// labels in the page header. Controls created with QString() start blank and have to be filled by
// name, while those with a literal print it unless it is replaced.
Reporte rptNC() {
  Reporte r;
  r.margenIzquierdo = 105, r.margenDerecho = 150, r.margenSuperior = 350, r.margenInferior = 600;
  r.anchoImpresion = kAncho;

  // Report header.
  Banda& e = r.encabezadoReporte;
  // Kept in a variable because the italic style must be set before the control is copied into the
  // band.
  Control leyenda = Texto("lblLeyendaComercial", {0, 300, 6500, 300}, QString(), 11, true);
  leyenda.cursiva = true;
  e.controles << Texto("lblNombreComercial", {0, 0, 6500, 300}, QString(), 11, true) << leyenda;
  const int xd = 6700, ad = kAncho - xd;
  Control comprobante = Titulo("lblComprobante", {xd, 0, ad, 280}, QStringLiteral("NOTA DE CRÉDITO CFDI"), Alineacion::Centro);
  Recuadro(comprobante);
  // The frame spans the whole document box. The last line inside, the UUID, ends at 1730 + 230 =
  // 1960, within its 1980; another caption and value would need 460 more here and would run into
  // the blocks at 2100.
  Control marco = Texto("shpDocumento", {xd, 0, ad, 1980}, QString());
  Recuadro(marco);
  e.controles << marco << comprobante
              << Texto("lblSerie_y_Folio", {xd, 300, ad, 260}, QString(), 10, true, Alineacion::Centro)
              << Titulo("lblTitCertificadoSAT", {xd, 580, ad, 230}, QStringLiteral("Nº Certificado SAT"), Alineacion::Centro)
              << Texto("lblSerie_del_certificado_CSD", {xd, 810, ad, 230}, QString(), 8, false, Alineacion::Centro)
              << Titulo("lblTitCertificadoEmisor", {xd, 1040, ad, 230}, QStringLiteral("Nº Certificado Emisor"),
                        Alineacion::Centro)
              << Texto("lbl_CSD_Emisor", {xd, 1270, ad, 230}, QString(), 8, false, Alineacion::Centro)
              << Titulo("lblTitUUID", {xd, 1500, ad, 230}, QStringLiteral("UUID"), Alineacion::Centro)
              << Texto("lblUUID", {xd, 1730, ad, 230}, QString(), 8, false, Alineacion::Centro);

  // Issuer and customer stand side by side, 0 to 5500 and 5800 to the right edge, with matching
  // rows down to the address. The fiscal regime is an extra row on the issuer's side only.
  e.controles << Titulo("lblTitEmisor", {0, 2100, 5500, 250}, QStringLiteral("EMISOR"))
              << Texto("lblNombreEmisor", {0, 2380, 5500, 230}, QString())
              << Texto("lblFRCEmisor", {0, 2610, 5500, 230}, QString())
              << CampoTexto("lblDomicilioEmisor", {0, 2840, 5500, 460})
              << CampoTexto("lblRegimenFiscal", {0, 3320, 5500, 230})
              << Titulo("lblTitCliente", {5800, 2100, kAncho - 5800, 250}, QStringLiteral("CLIENTE"))
              << Texto("lblNombreCliente", {5800, 2380, kAncho - 5800, 230}, QString())
              << Texto("lblRfcCliente", {5800, 2610, kAncho - 5800, 230}, QString())
              << CampoTexto("lblDireccionCliente", {5800, 2840, kAncho - 5800, 460});
  // The lowest control ends at 3550, so 710 twips stay free before the band's end.
  e.alto = 4260;
  e.empujarAlCrecer = true;

  // Page header: the note's data, its concept, taxes, and the credited invoice.
  Banda& p = r.encabezadoPagina;
  p.controles << Titulo("lblTitNota", {0, 0, kAncho, 280}, QStringLiteral("NOTA DE CRÉDITO"), Alineacion::Centro)
              << Texto("lblUsoCFDI", {0, 330, 5600, 230}, QString())
              << Texto("lblFechaHoraEmision", {0, 560, 5600, 230}, QString())
              << Texto("lblMoneda", {0, 790, 5600, 230}, QString())
              << Texto("lblLugarEmision", {0, 1020, 5600, 230}, QString())
              << Texto("lblFormaDePago", {5800, 330, kAncho - 5800, 230}, QString())
              << Texto("lblMetodoDePago", {5800, 560, kAncho - 5800, 230}, QString())
              << Texto("lblTipoDeRelacion", {5800, 790, kAncho - 5800, 230}, QString())
              << Texto("lblEfecto", {5800, 1020, kAncho - 5800, 230}, QStringLiteral("Efecto de Comprobante: EGRESO"));
  // One entry gives a column's caption, its value label, the starting text, the width and the
  // value's alignment. The empty texts are the amounts that vary from note to note; the rest are
  // fixed wording of this layout.
  const struct {
    const char* titulo;
    const char* nombre;
    const char* valor;
    int ancho;
    Alineacion al;
  } columnas[] = {
      {"Un. de Med.", "lblUnidad", "NO APLICA", 1000, Alineacion::Centro},
      {"Prod/Serv.", "lblProdServ", "84111506", 900, Alineacion::Centro},
      {"Clave Un.", "lblClaveUnidad", "ACT", 700, Alineacion::Centro},
      {"Concepto", "lblConcepto", "DESCUENTO - Servicios de facturación", 3155, Alineacion::Izquierda},
      {"P. Unitario", "lblPrecioUnitario", "", 1200, Alineacion::Derecha},
      {"Cant.", "lblCantidad", "1", 600, Alineacion::Centro},
      {"Sub Total", "lblSubTotal", "", 1200, Alineacion::Derecha},
      {"Des.", "lblDescuento", "$ 0.00", 1000, Alineacion::Derecha},
      {"Sub Tot. Final", "lblSubTotalFinal", "", 1600, Alineacion::Derecha},
  };
  int x = 0;
  // x accumulates the widths, placing caption and value of a column at the same spot: the concept
  // starts at 1000 + 900 + 700 = 2600 and ends at 5755.
  for (const auto& c : columnas) {
    Control t = Titulo("", {x, 1350, c.ancho, 250}, QString::fromUtf8(c.titulo), Alineacion::Centro);
    // The caption's name comes from the value's, so lblConcepto gives lblTitConcepto. Titulo was
    // called with an empty name because this one is built as a QString.
    t.nombre = QStringLiteral("lblTit") + QString::fromLatin1(c.nombre).mid(3);
    t.puntos = 8;
    p.controles << t << Texto(c.nombre, {x, 1620, c.ancho, 230}, QString::fromUtf8(c.valor), 8, false, c.al);
    x += c.ancho;
  }
  // The rate is literal text, not worked out from the amount in lblIVA, so a note at another rate
  // needs lblTasaIVA replaced as well.
  p.controles << Linea(QStringLiteral("linConcepto"), {0, 1880}, {kAncho, 1880})
              << Texto("lblTasaIVA", {0, 1930, 6000, 230}, QStringLiteral("Traslado Impuesto 002 - Tasa IVA 16.000000%"))
              << Texto("lblTitIVA", {7600, 1930, 1400, 230}, QStringLiteral("IVA"), 9, true, Alineacion::Derecha)
              << Texto("lblIVA", {9000, 1930, kAncho - 9000, 230}, QString(), 9, false, Alineacion::Derecha)
              << Texto("lblTitTotal", {7600, 2180, 1400, 250}, QStringLiteral("Total"), 10, true, Alineacion::Derecha)
              << Texto("lblTotal", {9000, 2180, kAncho - 9000, 250}, QString(), 10, true, Alineacion::Derecha);
  // Ends at x = 7500, short of the totals' captions at 7600, and at y = 2640, above the related
  // invoice at 2750.
  Control letras = Texto("lblEnLetras", {0, 2180, 7500, 460}, QString(), 9, true);
  Recuadro(letras);
  p.controles << letras;

  // Every position in the related-invoice block is relative to this, so the block moves as a
  // whole; p.alto has to follow by the same amount.
  const int yr = 2750;
  p.controles << Titulo("lblTitRelacionado", {0, yr, kAncho, 250}, QStringLiteral("CFDI Relacionado"))
              << Imagen(QStringLiteral("imgCBB"), {0, yr + 300, 1842, 1842})
              << Texto("lblTitFactura", {2000, yr + 300, 5400, 250}, QStringLiteral("Comprobante de Ingreso (Factura)"),
                       9, true)
              << Texto("lbl_fact_Folio_Serie", {2000, yr + 600, 5400, 230}, QString())
              << Texto("lbl_fact_UUID", {2000, yr + 830, 5400, 230}, QString())
              << Texto("lbl_fact_FormaPago", {2000, yr + 1060, 5400, 230}, QString())
              << Texto("lbl_fact_MetodoPago", {2000, yr + 1290, 5400, 230}, QString());
  // Listed in print order. The loop's count of 7 is written separately, so a name added here
  // prints only if that changes too.
  const char* factura[] = {"lbl_fact_SubTotal", "lbl_fact_Descuento", "lbl_fact_SubTotalFinal", "lbl_fact_IVA",
                           "lbl_fact_Total", "lbl_fact_Pagado", "lbl_fact_Saldo"};
  // Rows are 250 apart and 240 high, which leaves a white line of 10 between the grey bars. The
  // last ends at 4790, above the bottom of the QR picture at 4892.
  for (int i = 0; i < 7; ++i) {
    Control c = Texto(factura[i], {7600, yr + 300 + i * 250, kAncho - 7600, 240}, QString(), 8, false, Alineacion::Derecha);
    c.colorFondo = kGris;
    p.controles << c;
  }
  p.alto = 5175;

  // No detail rows and no page footer: the note's content lives in the report header, the page
  // header and the report footer.
  r.detalle.alto = 0;
  r.piePagina.alto = 0;

  // Report footer.
  Banda& f = r.pieReporte;
  // Created first but added last, once its background, typeface and border are set. At y = 1500 it
  // sits below the original string, which ends at 1420.
  Control aviso = Texto("lblRepresentacion", {0, 1500, kAncho, 330},
                        QStringLiteral("Este documento es una representación impresa de un CFDI"), 12, false,
                        Alineacion::Centro);
  aviso.colorFondo = kGris;
  aviso.fuente = QStringLiteral("Calibri");
  Recuadro(aviso);
  // Three pairs repeat every 480 twips: a caption of 230, a field of 230 and a gap of 20.
  f.controles << Texto("lblTitSelloCFDI", {0, 0, kAncho, 230}, QStringLiteral("Sello Digital del CFDI"), 8, true)
              << CampoTexto("lblSelloCFDI", {0, 230, kAncho, 230})
              << Texto("lblTitSelloSAT", {0, 480, kAncho, 230}, QStringLiteral("Sello Digital del SAT"), 8, true)
              << CampoTexto("lblSelloSAT", {0, 710, kAncho, 230})
              << Texto("lblTitCadena", {0, 960, kAncho, 230},
                       QStringLiteral("Cadena Original del complemento digital del SAT"), 8, true)
              << CampoTexto("lblCadenaOriginal", {0, 1190, kAncho, 230}) << aviso;
  f.alto = 1875;
  // Set on the two bands that hold CampoTexto fields; the page header has none and keeps the
  // default.
  f.empujarAlCrecer = true;
  return r;
}
