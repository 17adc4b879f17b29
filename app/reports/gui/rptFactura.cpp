// The eight invoice layouts: one builder, two arrangements ("1": issuer on the left with the UUID
// and folio on the right; "2": issuer, document box and logo side by side), each layout naming
// its typeface, band heights and where the payment data print.
#include "reports/ArchivoDeDatos.h"
#include "reports/gui/rptFacturas.h"

#include <array>

using namespace Reportes;

namespace {

// The six payment-data fields, as bits of Diseno::pagoEnEncabezado.
enum Pago : unsigned { kMetodo = 1, kForma = 2, kCondiciones = 4, kLugar = 8, kFecha = 16, kRelacion = 32 };
// The union of the six bits, 1 + 2 + 4 + 8 + 16 + 32. Masking it with a complement picks the
// remaining fields: kTodoElPago & ~kForma is 61, that is, five fields without lblFormaDePago.
constexpr unsigned kTodoElPago = 63;

// Position i here belongs to bit 1 << i of Pago, and the samples and both caption lists follow the
// same order. A new or moved field has to change in all of them, or a cell gets another field's
// caption.
constexpr std::array<const char*, 6> kNombresPago = {"lblMetodoDePago", "lblFormaDePago", "lblCondicionesDePago",
                                                     "lblLugarExpedicion", "lblFecha", "lblTipoRelacion"};
constexpr std::array<const char*, 6> kMuestrasPago = {"PUE - Pago en una sola exhibición", "EN EFECTIVO",
                                                      "Credito a 30 dias", "06000", "FECHA: 2017-04-26 09:31:14",
                                                      "Comprobante Original"};
// lblTipoRelacion carries the kind of document ("Comp. de Ingreso Tipo I"): its caption says so.
constexpr std::array<const char*, 6> kTitulosPago = {"Método de Pago", "Forma de Pago", "Condiciones de Pago",
                                                     "Lugar de Expedición", "Fecha", "Tipo de Comprobante"};
constexpr std::array<const char*, 6> kTitulosPagoMayusculas = {"METODO DE PAGO", "FORMA DE PAGO", "CONDICIONES DE PAGO",
                                                               "LUGAR DE EXPEDICIÓN", "FECHA", "TIPO DE COMPROBANTE"};

// Index i means the same column in this list, in Diseno::titulos and in Diseno::anchos. The entry
// serves as the detail control's name and field, and as the ending of the caption's name, as in
// lblColCantidad.
constexpr std::array<const char*, 11> kCamposDetalle = {"Cantidad", "UM", "ClaveProdServ", "ClaveUnMed",
                                                        "Descripcion", "PrecioUnitario", "SubTotal", "Descuento",
                                                        "SubTotalFinal", "IVA", "Importe"};
constexpr std::array<const char*, 11> kTitulos = {"Cant.",       "U. de Med", "Prod. Ser.", "Unidad",
                                                  "Concepto",    "P. Unitario", "Sub Total", "Descuento",
                                                  "Sub Tot. Final", "IVA",     "Total"};
// rptFactura's columns; the other layouts use kAnchos2.
constexpr std::array<int, 11> kAnchos1 = {567, 850, 750, 567, 3118, 850, 851, 850, 1050, 1000, 992};
// These widths add up to 11450 twips, against 11445 for kAnchos1. The sum becomes the print width,
// and blocks aligned to the right edge are measured from it.
constexpr std::array<int, 11> kAnchos2 = {600, 950, 850, 650, 2400, 1000, 1000, 950, 1200, 850, 1000};

// Everything that differs between layouts. A builder starts from these defaults, overrides its own
// values and hands the result to Construir, which only reads it.
struct Diseno {
  const char* fuente = "Calibri";
  const char* fuenteDetalle = nullptr;  // nullptr: the layout's typeface
  // The base size for text that names none of its own. Other sizes derive from it: the document
  // title takes one point more and the folio three more.
  double puntos = 9, puntosNombre = 14, puntosDetalle = 8;
  bool nombreNegrita = true;
  // Starts as zeros, so each builder must set it. The first height also positions the column
  // captions, which sit 300 twips above the bottom of the report header.
  std::array<int, 4> altos{};  // report header, detail, page footer, report footer
  int disposicion = 1;
  // Meant for arrangement 1, where the name block shifts right to make room. Arrangement 2 starts
  // its text at x = 0 regardless, so a logo on the left would cover it.
  bool logoIzquierda = false;
  // Fields whose bit is clear go to the report footer instead, so each of the six prints exactly
  // once.
  unsigned pagoEnEncabezado = 0;
  const char* comprobante = "FACTURA ELECTRONICA CFDI 3.3";
  const char* emisor = "Emisor";
  const char* receptor = "Receptor";
  const char* uuid = "UUID";
  const char* folio = "Folio";
  const char* total = "Total:";
  std::array<const char*, 11> titulos = kTitulos;
  std::array<int, 11> anchos = kAnchos2;
  std::array<const char*, 6> titulosPago = kTitulosPago;
  bool letrasConTitulo = false;  // "Importe en Letras: " over a tall bordered lblEnLetras
  int ladoQR = 1842;
  // Added to both the height and the width of the logo: 500 turns 2100 by 1000 into 2600 by 1500.
  // In arrangement 1 the issuer and everything placed below it move down by the same amount.
  int arriba = 0;  // extra room under the logo
};

const QColor kGris(0xD9D9D9);
const QColor kRojo(0xA00000);

// Sums the column widths, so the bands, the captions and the print width agree without a separate
// constant.
int Ancho(const Diseno& d) {
  int w = 0;
  for (int a : d.anchos) w += a;
  return w;
}

// A label in the layout's typeface. A size of 0 or less means d.puntos, which lets callers reach
// the later arguments without repeating the base size.
Control Texto(const Diseno& d, const char* nombre, QRect rect, const QString& texto, double puntos = 0,
              bool negrita = false, Alineacion al = Alineacion::Izquierda) {
  Control c = Etiqueta(QString::fromLatin1(nombre), rect, texto);
  c.fuente = QString::fromLatin1(d.fuente);
  c.puntos = puntos > 0 ? puntos : d.puntos;
  c.negrita = negrita;
  c.alineacion = al;
  return c;
}

// The field counterpart of Texto: it is made by Campo with an empty field name, so it is tied to
// no data column and carries its text directly.
Control Caja(const Diseno& d, const char* nombre, QRect rect, const QString& texto, double puntos = 0,
             bool negrita = false, Alineacion al = Alineacion::Izquierda) {
  Control c = Campo(QString::fromLatin1(nombre), rect, QString());
  c.texto = texto;
  c.fuente = QString::fromLatin1(d.fuente);
  c.puntos = puntos > 0 ? puntos : d.puntos;
  c.negrita = negrita;
  c.alineacion = al;
  return c;
}

// A block caption: bold on grey, centred.
Control Titulo(const Diseno& d, const QString& nombre, QRect rect, const QString& texto) {
  Control c = Texto(d, "", rect, texto, d.puntos, true, Alineacion::Centro);
  c.nombre = nombre;
  c.colorFondo = kGris;
  return c;
}

void Recuadro(Control& c) {
  c.borde.izquierdo = c.borde.superior = c.borde.derecho = c.borde.inferior = Trazo::Simple;
}

// The payment data as rows of cells (caption over value) from `arriba` down, `porFila` cells a
// row; gives the bottom of the last row.
int AgregarPago(const Diseno& d, Banda& b, unsigned cuales, int x, int ancho, int arriba, int porFila,
                int altoValor) {
  // Indices are gathered from the lowest bit up, so the cells follow the order of kNombresPago
  // however the mask was written.
  QList<int> indices;
  for (int i = 0; i < 6; ++i)
    if (cuales & (1u << i)) indices << i;
  // With nothing to print, the starting position comes back unchanged and the caller's next block
  // moves up into the space.
  if (indices.isEmpty()) return arriba;
  const int celda = ancho / porFila;
  int y = arriba;
  for (int k = 0; k < indices.size(); ++k) {
    const int i = indices[k];
    const int col = k % porFila;
    // A new row begins when the column wraps to 0; the k > 0 test keeps the first row at `arriba`.
    // With values 230 high the step is 480, so six cells at two a row start at 0, 480 and 960 and
    // end 1420 below `arriba`.
    if (k > 0 && col == 0) y += 230 + altoValor + 20;
    const int cx = x + col * celda;
    QString titulo = QString::fromUtf8(d.titulosPago[i]);
    b.controles << Titulo(d, QStringLiteral("lblTit_") + QString::fromLatin1(kNombresPago[i]).mid(3),
                          {cx + 20, y, celda - 40, 220}, titulo);
    b.controles << Caja(d, kNombresPago[i], {cx + 20, y + 230, celda - 40, altoValor},
                        QString::fromUtf8(kMuestrasPago[i]), 0, false, Alineacion::Centro);
  }
  return y + 230 + altoValor;
}

// Fills the report header from the top down: logo, name and document box, issuer, receiver,
// payment data. The captions are placed from the bottom edge instead, and the payment cells are
// sized to the room left between the two.
void AgregarEncabezado(Reporte& r, const Diseno& d) {
  Banda& b = r.encabezadoReporte;
  const int W = Ancho(d);
  const int altoLogo = 1000 + d.arriba;
  const int anchoLogo = 2100 + d.arriba;
  b.controles << Imagen(QStringLiteral("imgLogo"),
                        d.logoIzquierda ? QRect(0, 0, anchoLogo, altoLogo) : QRect(W - anchoLogo, 0, anchoLogo, altoLogo));
  // The rectangle stays empty until the chosen arrangement sets it. The same holds for the folio,
  // the commercial name and the legend, whose text and style are common to both arrangements.
  Control comprobante = Texto(d, "lblComprobante", {}, QString::fromUtf8(d.comprobante), d.puntos + 1, true,
                              Alineacion::Centro);
  comprobante.colorFondo = kGris;
  Recuadro(comprobante);
  Control serie = Texto(d, "lblSerie_y_Folio", {}, QStringLiteral("A - 00000102"), d.puntos + 3, true, Alineacion::Centro);
  serie.colorTexto = kRojo;
  Control nombreComercial = Texto(d, "lblNombreComercial", {}, QStringLiteral("NOMBRE COMERCIAL"), d.puntosNombre,
                                  d.nombreNegrita, Alineacion::Centro);
  Control leyenda = Texto(d, "lblLeyendaComercial", {}, QStringLiteral("Leyenda comercial"), d.puntos, false,
                          Alineacion::Centro);
  leyenda.cursiva = true;
  const QString uuid = QStringLiteral("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX");

  // yEmisor and wEmisor have no initial value: a further arrangement must set both, because the
  // issuer and receiver blocks are placed from them.
  int yEmisor, xEmisor = 0, wEmisor;
  if (d.disposicion == 1) {
    // The name block takes the width the logo leaves, with a 100 gap. For rptFacturaArial the logo
    // is 2600 wide, so the text starts at 2700 and is 11450 - 2700 = 8750 wide.
    const int x0 = d.logoIzquierda ? anchoLogo + 100 : 0;
    const int w0 = (d.logoIzquierda ? W : W - anchoLogo - 100) - x0;
    nombreComercial.rect = {x0, 0, w0, 360 + static_cast<int>(d.puntosNombre * 4)};
    // QRect::bottom() is top + height - 1, hence the added 1. At 14 points the name is 360 + 56 =
    // 416 high and the legend starts at 416.
    const int yl = nombreComercial.rect.bottom() + 1;
    leyenda.rect = {x0, yl, w0, 240};
    comprobante.rect = {x0 + w0 / 6, yl + 280, w0 * 2 / 3, 280};
    const int y = altoLogo - 20;
    const int xd = 7200, wd = W - xd;
    b.controles << Titulo(d, QStringLiteral("lblTitUUID"), {xd, y, wd, 220}, QString::fromUtf8(d.uuid))
                << Texto(d, "lblUUID", {xd, y + 230, wd, 230}, uuid, 0, false, Alineacion::Centro)
                << Titulo(d, QStringLiteral("lblTitFolio"), {xd, y + 480, wd, 220}, QString::fromUtf8(d.folio));
    serie.rect = {xd, y + 710, wd, 300};
    yEmisor = y;
    wEmisor = 7000;
  } else {
    // The middle box gets what remains between the issuer and the logo: 11450 - 2100 - 100 - 5700
    // = 3550. Enlarging the logo through `arriba` narrows this box.
    const int wIzq = 5600, xm = 5700, wm = W - anchoLogo - 100 - xm;
    nombreComercial.rect = {0, 0, wIzq, 360 + static_cast<int>(d.puntosNombre * 4)};
    const int yl = nombreComercial.rect.bottom() + 1;
    leyenda.rect = {0, yl, wIzq, 240};
    comprobante.rect = {xm, 0, wm, 300};
    b.controles << Titulo(d, QStringLiteral("lblTitUUID"), {xm, 360, wm, 220}, QString::fromUtf8(d.uuid))
                << Texto(d, "lblUUID", {xm, 590, wm, 230}, uuid, d.puntos - 1, false, Alineacion::Centro)
                << Titulo(d, QStringLiteral("lblTitFolio"), {xm, 850, wm, 220}, QString::fromUtf8(d.folio));
    serie.rect = {xm, 1080, wm, 300};
    yEmisor = yl + 300;
    wEmisor = wIzq;
  }
  // The list holds copies, so these four are added only now that their rectangles are set; later
  // changes to the local variables would not reach the report.
  b.controles << nombreComercial << leyenda << comprobante << serie;

  b.controles << Titulo(d, QStringLiteral("lblTitEmisor"), {xEmisor, yEmisor, wEmisor, 220}, QString::fromUtf8(d.emisor))
              << Texto(d, "lblNombreEmisor", {xEmisor, yEmisor + 230, wEmisor, 230}, QStringLiteral("NOMBRE DEL EMISOR"),
                       0, true)
              << Texto(d, "lblFRCEmisor", {xEmisor, yEmisor + 460, wEmisor, 220}, QStringLiteral("RFC : XXX123456789"))
              << Texto(d, "lblRegimenFiscalEmisor", {xEmisor, yEmisor + 680, wEmisor, 220},
                       QStringLiteral("Regimen Fiscal 601 - General de Ley Personas Morales"))
              << Caja(d, "lblDomicilioEmisor", {xEmisor, yEmisor + 900, wEmisor, 440}, QStringLiteral("Domicilio del Emisor"));

  // The issuer block ends with its address at yEmisor + 1340, which leaves a gap of 40 before the
  // receiver.
  const int yr = yEmisor + 1380;
  const int xd = 7200, wd = W - xd;
  b.controles << Titulo(d, QStringLiteral("lblTitReceptor"), {0, yr, W, 220}, QString::fromUtf8(d.receptor))
              << Caja(d, "lblNombreCliente", {0, yr + 230, 7000, 230}, QStringLiteral("Cliente: NOMBRE DEL CLIENTE"), 0,
                      true)
              << Texto(d, "lblRfcCliente", {xd, yr + 230, wd, 230}, QStringLiteral("RFC: XXX123456789"))
              << Caja(d, "lblDomicilioReceptor", {0, yr + 460, 7000, 440}, QStringLiteral("Domicilio del Receptor"))
              << Texto(d, "lblUsoDelCFDI", {xd, yr + 460, wd, 230},
                       QStringLiteral("Uso del CFDI: G01 - Adquisición de mercancias"));

  // Payment data of the header, between the receiver and the column captions.
  const int yCaptions = d.altos[0] - 300;
  const int yPago = yr + 940;
  int filas = 0;
  // Counts the set bits, then rounds up to rows of three: 5 fields give (5 + 2) / 3 = 2 rows, and
  // none gives 0. The test below then also avoids dividing by zero.
  for (int i = 0; i < 6; ++i) filas += (d.pagoEnEncabezado >> i) & 1;
  filas = (filas + 2) / 3;
  if (filas > 0) {
    // Each row needs 250 besides its value: caption, inner gap and row gap. rptTimesNewRoman1 has
    // 1365 free for two rows, so 682 - 250 = 432. The limits act elsewhere: rptCalibri2 computes
    // 179 and gets 230, which still ends at 3496, above its captions at 3525, while
    // rptFacturaArial computes 960 and gets 450.
    const int libre = yCaptions - 60 - yPago;
    const int altoValor = std::clamp(libre / filas - 250, 230, 450);
    AgregarPago(d, b, d.pagoEnEncabezado, 0, W, yPago, 3, altoValor);
  }

  // The column captions, each over its column.
  int x = 0;
  // Advances x by the same widths as AgregarDetalle, which is what keeps each caption over its
  // cells.
  for (int i = 0; i < 11; ++i) {
    Control t = Texto(d, "", {x, yCaptions, d.anchos[i], 280}, QString::fromUtf8(d.titulos[i]), 8, true,
                      Alineacion::Centro);
    t.nombre = QStringLiteral("lblCol") + QString::fromLatin1(kCamposDetalle[i]);
    t.colorFondo = kGris;
    t.borde.inferior = Trazo::Simple;
    b.controles << t;
    x += d.anchos[i];
  }
  b.alto = d.altos[0];
  b.empujarAlCrecer = true;
}

// Creates one cell per column, edge to edge and as high as the band, and installs the hook that
// evens out the heights of each row.
void AgregarDetalle(Reporte& r, const Diseno& d) {
  int x = 0;
  for (int i = 0; i < 11; ++i) {
    Control c = Campo(QString::fromLatin1(kCamposDetalle[i]), {x, 0, d.anchos[i], d.altos[1]},
                      QString::fromLatin1(kCamposDetalle[i]));
    c.fuente = QString::fromLatin1(d.fuenteDetalle ? d.fuenteDetalle : d.fuente);
    c.puntos = d.puntosDetalle;
    // Columns 0 to 3, the quantity and the codes, are centred; column 4, the description, goes
    // left; the amounts from 5 on go right. The test is by position, so reordering the columns
    // changes it too.
    c.alineacion = i < 4 ? Alineacion::Centro : i == 4 ? Alineacion::Izquierda : Alineacion::Derecha;
    r.detalle.controles << c;
    x += d.anchos[i];
  }
  r.detalle.alto = d.altos[1];
  // Every cell of a row takes the height of the tallest, the wrapped description.
  r.antesDeImprimirDetalle = [](Banda& fila) {
    // Two passes are needed, since the tallest cell may come after shorter ones. Cells of 250
    // beside a description of 750 all become 750, and starting from the band's height keeps a row
    // from falling below it.
    int alto = fila.alto;
    for (const Control& c : fila.controles) alto = std::max(alto, c.rect.height());
    for (Control& c : fila.controles) c.rect.setHeight(alto);
  };
}

void AgregarPiePagina(Reporte& r, const Diseno& d) {
  const int W = Ancho(d);
  // The 20 above the text counts against the band: a footer of 220 or more gives 200, and a lower
  // one shrinks the text boxes to fit.
  const int y = 20, h = std::min(200, d.altos[2] - 20);
  auto pagina = [&](Control c) {
    c.fuente = QString::fromLatin1(d.fuente);
    c.puntos = 8;
    return c;
  };
  // The four pieces are measured back from the right edge and touch each other: caption at W -
  // 1700, page number at W - 1000, "de" at W - 700, total at W - 480. Changing one width means
  // moving its neighbours.
  Control de = Etiqueta(QStringLiteral("lblDe"), {W - 700, y, 220, h}, QStringLiteral("de"));
  de.alineacion = Alineacion::Centro;
  Control num = CampoDePagina(QStringLiteral("fldPagina"), {W - 1000, y, 300, h}, Tipo::NumeroDePagina);
  num.alineacion = Alineacion::Derecha;
  Control pag = Etiqueta(QStringLiteral("lblPagina"), {W - 1700, y, 700, h}, QStringLiteral("Página "));
  pag.alineacion = Alineacion::Derecha;
  r.piePagina.controles << pagina(pag) << pagina(num) << pagina(de)
                        << pagina(CampoDePagina(QStringLiteral("fldPaginas"), {W - 480, y, 480, h}, Tipo::TotalDePaginas));
  r.piePagina.alto = d.altos[2];
}

// Lays out three columns under a rule, QR picture, words and notes, and totals, then stacks the
// seals below whichever of the first two ends lower.
void AgregarPie(Reporte& r, const Diseno& d) {
  Banda& b = r.pieReporte;
  const int W = Ancho(d);
  b.controles << Linea(QStringLiteral("linPie"), {0, 20}, {W, 20});
  const int y0 = 80;
  b.controles << Imagen(QStringLiteral("imgCBB"), {0, y0, d.ladoQR, d.ladoQR});

  // Totals on the right.
  const int xt = 7800, wt = 1700, xv = xt + wt, wv = W - xv;
  // The last two captions are null because they come from elsewhere: the tax row uses Label31 with
  // its own text, and the final row uses d.total.
  const char* titulos[] = {"Sub Total:", "Descuento:", "Sub Total Final:", nullptr, nullptr};
  const char* nombres[] = {"lblSubTotal1", "lblDescuento", "lblSubTotalFinal", "lblIVA", "lblTotal"};
  for (int i = 0; i < 5; ++i) {
    const int y = y0 + i * 240;
    const bool total = i == 4;
    Control t = i == 3 ? Texto(d, "Label31", {xt, y, wt, 230}, QStringLiteral("IVA (16%): "), 0, true, Alineacion::Derecha)
                       : Texto(d, "", {xt, y, wt, 230}, QString::fromUtf8(total ? d.total : titulos[i]), 0, true,
                               Alineacion::Derecha);
    // Label31 keeps its own name, under which rptFacturas.h offers it to the caller. The others
    // derive theirs from the value's name: lblSubTotal1 gives lblTitSubTotal1.
    if (i != 3) t.nombre = QStringLiteral("lblTit") + QString::fromLatin1(nombres[i]).mid(3);
    Control v = Texto(d, nombres[i], {xv, y, wv, 230}, QStringLiteral("$0.00"), 0, total, Alineacion::Derecha);
    if (total) v.borde.superior = Trazo::Simple;
    b.controles << t << v;
  }

  // Words, notes and the footer's payment data between the QR picture and the totals.
  const int xm = d.ladoQR + 150, wm = xt - 150 - xm;
  int y = y0;
  // The two forms take different room, 800 with caption and frame and 480 without, and y carries
  // that on to the notes and the payment data.
  if (d.letrasConTitulo) {
    b.controles << Texto(d, "lblTitEnLetras", {xm, y, wm, 220}, QStringLiteral("Importe en Letras: "), 0, true);
    // The border is a frame of its own so the words keep a margin inside it.
    Control marco = Texto(d, "lblMarcoEnLetras", {xm, y + 230, wm, 520}, QString());
    Recuadro(marco);
    b.controles << marco
                << Texto(d, "lblEnLetras", {xm + 60, y + 260, wm - 120, 460}, QStringLiteral("CERO PESOS, 0/100 M.N."), 0, true);
    y += 800;
  } else {
    b.controles << Texto(d, "lblEnLetras", {xm, y, wm, 440}, QStringLiteral("CERO PESOS, 0/100 M.N."), 0, true);
    y += 480;
  }
  b.controles << Caja(d, "lblNotas", {xm, y, wm, 230}, QStringLiteral("OPCIONAL: NOTAS Y ACLARACIONES DE LA FACTURA"));
  y += 290;
  // The complement of the header's mask. rptFactura leaves all six fields for here, while
  // rptTimesNewRoman1 leaves none and y stays as it was.
  y = AgregarPago(d, b, kTodoElPago & ~d.pagoEnEncabezado, xm, wm, y, 2, 230);

  // The stamp block across the whole width.
  const int ys = std::max(y, y0 + d.ladoQR) + 100;
  const QString muestraSello = QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  // These control names are the keys listed in rptFacturas.h, lblCadenaOrigial with that exact
  // spelling, so renaming one breaks the callers that set it.
  const struct {
    const char* titulo;
    const char* nombre;
  } sellos[] = {{"Sello Digital del CFDI", "lblSelloDigitalDelCFDI"},
                {"Sello del SAT", "lblSelloDigitalDelSAT"},
                {"Cadena Original del complemento de certificación digital del SAT:", "lblCadenaOrigial"}};
  // With six payment fields the middle column ends at 850 + 1420 = 2270, past the QR picture's
  // 1922, so the seals start at 2370. With none, the picture decides and they start at 2022.
  int yy = ys;
  for (const auto& s : sellos) {
    b.controles << Texto(d, "", {0, yy, W, 210}, QString::fromUtf8(s.titulo), 8, true);
    // last() is the caption just added, so the name must be set before the seal's own box is
    // appended.
    b.controles.last().nombre = QStringLiteral("lblTit") + QString::fromLatin1(s.nombre).mid(3);
    b.controles << Caja(d, s.nombre, {0, yy + 210, W, 520}, muestraSello, 7);
    yy += 750;
  }
  b.controles << Caja(d, "lblLeyendaDetallesCFDI", {0, yy, W, 200},
                      QStringLiteral("CFDI V3.3 - Tipo I (Ingreso). Certificado de Emisor No. XXXXXXXXXXXXXXXXXXXX "
                                     "timbrado el YYYY-MM-DDTHH:mm:ss con Certificado SAT No. XXXXXXXXXXXXXXXXXXXX"),
                      7);
  b.controles << Texto(d, "lblRepresentacion", {0, yy + 230, W, 230},
                       QStringLiteral("Este documento es una representación impresa de un CFDI"), 8, true,
                       Alineacion::Centro);
  b.alto = d.altos[3];
  b.empujarAlCrecer = true;
}

// Assembles the parts shared by the eight layouts. Margins and band contents come from here, and a
// builder influences them only through its Diseno.
Reporte Construir(const Diseno& d) {
  Reporte r;
  r.orientacion = QPageLayout::Portrait;
  r.margenIzquierdo = 150, r.margenDerecho = 50, r.margenSuperior = 200, r.margenInferior = 600;
  r.anchoImpresion = Ancho(d);
  // The order is that of the values in a data row, as rptFacturas.h lists them, so it must change
  // together with whatever writes the rows.
  for (const char* c : {"Cantidad", "UM", "ClaveProdServ", "ClaveUnMed", "Descripcion", "PrecioUnitario", "Subtotal",
                        "Descuento", "SubTotalFinal", "iva", "Importe"})
    r.campos << QString::fromLatin1(c);
  AgregarEncabezado(r, d);
  AgregarDetalle(r, d);
  AgregarPiePagina(r, d);
  AgregarPie(r, d);
  LeerDeArchivoDeDatos(r);
  return r;
}

} // namespace

// The default layout, also used for an unknown format name. It alone takes kAnchos1, whose
// description column is 3118 wide instead of 2400.
Reporte rptFactura() {
  Diseno d;
  d.altos = {3825, 250, 285, 4395};
  d.anchos = kAnchos1;
  return Construir(d);
}

// Headings print in Arial but the detail rows in Calibri. The enlarged logo on the left pushes the
// issuer and document blocks down to 1480 from the usual 980.
Reporte rptFacturaArial() {
  Diseno d;
  d.fuente = "Arial";
  d.fuenteDetalle = "Calibri";
  d.puntos = 8.5;
  d.altos = {5370, 250, 220, 4635};
  d.logoIzquierda = true;
  d.arriba = 500;
  d.pagoEnEncabezado = kRelacion;
  return Construir(d);
}

// All the payment data print in the header, in two rows of three, so the footer's payment block is
// empty.
Reporte rptTimesNewRoman1() {
  Diseno d;
  d.fuente = "Times New Roman";
  d.puntosNombre = 12;
  d.altos = {5025, 255, 220, 4545};
  d.pagoEnEncabezado = kTodoElPago;
  d.titulosPago = kTitulosPagoMayusculas;
  d.folio = "FOLIO";
  d.titulos[1] = "U. de Med.";
  d.titulos[3] = "Clave Un.";
  return Construir(d);
}

Reporte rptCalibri2() {
  Diseno d;
  d.altos = {3825, 250, 250, 4800};
  d.disposicion = 2;
  d.pagoEnEncabezado = kFecha | kRelacion;
  d.titulosPago = kTitulosPagoMayusculas;
  d.folio = "FOLIO";
  return Construir(d);
}

// Five payment fields go in the header and lblFormaDePago alone in the footer. The titulosPago
// indices are bit positions, so [1] is the caption of that footer cell. The larger QR picture
// narrows the words and notes beside it from 5658 to 5516.
Reporte rptFacturaArial2() {
  Diseno d;
  d.fuente = "Arial";
  d.puntos = 8;
  d.puntosNombre = 10;
  d.puntosDetalle = 8.5;
  d.altos = {5220, 220, 220, 4560};
  d.disposicion = 2;
  d.pagoEnEncabezado = kTodoElPago & ~kForma;
  d.comprobante = "FACTURA CFDI 3.3";
  d.uuid = "Folio UUID";
  d.emisor = "EMISOR";
  d.receptor = "RECEPTOR";
  d.total = "Total Final:";
  d.titulosPago[1] = "Forma de Pago:";
  d.titulosPago[2] = "Cond. de Pago";
  d.titulosPago[3] = "CP Expedición";
  d.letrasConTitulo = true;
  d.ladoQR = 1984;
  return Construir(d);
}

Reporte rptTimesNewRoman2() {
  Diseno d;
  d.fuente = "Times New Roman";
  d.puntosNombre = 12;
  d.altos = {3555, 250, 220, 4905};
  d.disposicion = 2;
  d.folio = "FOLIO";
  d.titulos[2] = "Prod. Serv.";
  return Construir(d);
}

Reporte rptFacturaCambria1() {
  Diseno d;
  d.fuente = "Cambria";
  d.puntos = 8.5;
  d.nombreNegrita = false;
  d.altos = {4125, 250, 220, 4665};
  d.pagoEnEncabezado = kFecha | kRelacion;
  d.comprobante = "FACTURA CFDI 3.3";
  d.emisor = "EMISOR";
  d.receptor = "RECEPTOR";
  d.titulos[3] = "Clave";
  return Construir(d);
}

// Shares the payment split of rptFacturaArial2, but with the default captions and the words in
// their plain, unframed form.
Reporte rptFacturaCambria2() {
  Diseno d;
  d.fuente = "Cambria";
  d.puntos = 8.5;
  d.altos = {4980, 250, 220, 4350};
  d.disposicion = 2;
  d.pagoEnEncabezado = kTodoElPago & ~kForma;
  d.emisor = "EMISOR";
  d.receptor = "RECEPTOR";
  return Construir(d);
}

namespace Reportes {

QStringList FormatosDeFactura() {
  return {QStringLiteral("CALIBRI1"), QStringLiteral("ARIAL1"),        QStringLiteral("TIMESNEWROMAN1"),
          QStringLiteral("CALIBRI2"), QStringLiteral("ARIAL2"),        QStringLiteral("TIMESNEWROMAN2"),
          QStringLiteral("CAMBRIA1"), QStringLiteral("CAMBRIA2")};
}

// Looks the name up in FormatosDeFactura and calls the builder at the same position. The match is
// case-sensitive, so "calibri2" or an empty text gives rptFactura.
Reporte LayoutDeFactura(const QString& formato) {
  using Fabrica = Reporte (*)();
  // Must stay parallel to FormatosDeFactura. A name added there without a builder here would index
  // past the end of this array.
  static constexpr Fabrica fabricas[] = {rptFactura,        rptFacturaArial,    rptTimesNewRoman1,
                                         rptCalibri2,       rptFacturaArial2,   rptTimesNewRoman2,
                                         rptFacturaCambria1, rptFacturaCambria2};
  const qsizetype i = FormatosDeFactura().indexOf(formato);
  return i >= 0 ? fabricas[i]() : rptFactura();
}

} // namespace Reportes
