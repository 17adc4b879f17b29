// The sales note: issuer and customer over the lines, the column captions on every page, the
// words, totals, payment data, notes and the notice that it is no fiscal document at the end.
#include "reports/ArchivoDeDatos.h"
#include "reports/gui/rptFacturas.h"

using namespace Reportes;

namespace {

// Each row describes one column of the lines: its caption, the data field it prints, its width and
// the alignment of its values. The order of the rows is the order on paper, left to right, because
// rptNotaDeVenta adds up the widths to find where each column starts.
constexpr struct {
  const char* titulo;
  const char* campo;
  int ancho;
  Alineacion alineacion;
} kColumnas[] = {
    {"Cant.", "Cantidad", 500, Alineacion::Centro},
    {"U. de Med", "UM", 992, Alineacion::Centro},
    {"Prod. Ser.", "ClaveProdServ", 800, Alineacion::Centro},
    {"Unidad", "ClaveUnMed", 567, Alineacion::Centro},
    {"Concepto", "Descripcion", 2268, Alineacion::Izquierda},
    {"P. Unitario", "PrecioUnitario", 1000, Alineacion::Derecha},
    {"Sub Total", "SubTotal", 1000, Alineacion::Derecha},
    {"Descuento", "Descuento", 1000, Alineacion::Derecha},
    {"Sub Tot. Final", "SubTotalFinal", 1134, Alineacion::Derecha},
    {"IVA", "IVA", 1000, Alineacion::Derecha},
    {"Total", "Importe", 1000, Alineacion::Derecha},
};
// This is the sum of the widths in kColumnas (500 + 992 + 800 + ... + 1000 = 11261). Nothing
// computes it, so a changed width must be carried over here, or the logo, the rule and the totals
// no longer end at the right edge of the last column.
constexpr int kAncho = 11261;
const QColor kGris(0xD9D9D9);

Control Texto(const char* nombre, QRect rect, const QString& texto, double puntos = 9, bool negrita = false,
              Alineacion al = Alineacion::Izquierda) {
  Control c = Etiqueta(QString::fromLatin1(nombre), rect, texto);
  c.puntos = puntos;
  c.negrita = negrita;
  c.alineacion = al;
  return c;
}

void Recuadro(Control& c) {
  c.borde.izquierdo = c.borde.superior = c.borde.derecho = c.borde.inferior = Trazo::Simple;
}

} // namespace

// Builds the layout band by band and hands it back by value. Positions are fixed numbers inside
// each band, so a control that gets taller or moves needs the ones below it and the band's height
// adjusted by hand. The texts are placeholders for the named controls, apart from fixed captions
// such as the document's title and the closing notice.
Reporte rptNotaDeVenta() {
  Reporte r;
  r.margenIzquierdo = 150, r.margenDerecho = 150, r.margenSuperior = 300, r.margenInferior = 600;
  r.anchoImpresion = 11505;

  // Report header: the document, the issuer and the customer.
  Banda& e = r.encabezadoReporte;
  // Centred over the columns: 3200 is left free on both sides, since 3200 + 4861 + 3200 = 11261.
  // The issuer's lines below do the same with 1500, which leaves room for the logo at the right.
  Control comprobante = Texto("lblComprobante", {3200, 0, 4861, 300}, QStringLiteral("NOTA DE VENTA"), 11, true,
                              Alineacion::Centro);
  comprobante.colorFondo = kGris;
  Recuadro(comprobante);
  Control domicilio = Campo(QStringLiteral("lblDomicilioEmisor"), {1500, 1600, 8261, 440}, QString());
  // The third argument of Campo is the data column, left empty here because the address does not
  // come from the rows; the sample text therefore has to be set separately.
  domicilio.texto = QStringLiteral("Domicilio del Emisor");
  domicilio.puntos = 9;
  domicilio.alineacion = Alineacion::Centro;
  e.controles << comprobante
              << Texto("lblNombreComercial", {1500, 380, 8261, 380}, QStringLiteral("NOMBRE COMERCIAL"), 14, true,
                       Alineacion::Centro)
              << Texto("lblLeyendaComercial", {1500, 760, 8261, 360}, QStringLiteral("Leyenda comercial"), 14, false,
                       Alineacion::Centro)
              << Imagen(QStringLiteral("imgLogo"), {kAncho - 1500, 0, 1500, 1100})
              << Texto("lblNombreEmisor", {1500, 1140, 8261, 230}, QStringLiteral("NOMBRE DEL EMISOR"), 9, true,
                       Alineacion::Centro)
              << Texto("lblFRCEmisor", {1500, 1370, 8261, 230}, QStringLiteral("RFC : XXX123456789"), 9, false,
                       Alineacion::Centro)
              << domicilio
              << Texto("lblNombreCliente", {0, 2070, 7500, 230}, QStringLiteral("Cliente: NOMBRE DEL CLIENTE"), 9, true)
              << Texto("lblRfcCliente", {0, 2300, 7500, 230}, QStringLiteral("RFC: XXX123456789"), 9, true);
  // The customer's RFC ends at 2300 + 230 = 2530, just inside this height.
  e.alto = 2535;
  e.empujarAlCrecer = true;

  // The column captions on every page, each over its detail field.
  int x = 0;
  // One pass makes both the caption and the detail field from the same x and width, so the two
  // bands cannot drift apart. x runs 0, 500, 1492 and so on.
  for (const auto& c : kColumnas) {
    Control t = Texto("", {x, 0, c.ancho, 250}, QString::fromUtf8(c.titulo), 8, true, Alineacion::Centro);
    // The name is put together here because Texto takes only a plain C string; the prefix keeps
    // the caption's name apart from its field's, as in lblColCantidad over Cantidad.
    t.nombre = QStringLiteral("lblCol") + QString::fromLatin1(c.campo);
    t.colorFondo = kGris;
    r.encabezadoPagina.controles << t;
    Control v = Campo(QString::fromLatin1(c.campo), {x, 0, c.ancho, 250}, QString::fromLatin1(c.campo));
    v.puntos = 8;
    v.alineacion = c.alineacion;
    r.detalle.controles << v;
    x += c.ancho;
  }
  r.encabezadoPagina.alto = 250;
  r.detalle.alto = 250;
  for (const char* c : {"Cantidad", "UM", "ClaveProdServ", "ClaveUnMed", "Descripcion", "PrecioUnitario", "Subtotal",
                        "Descuento", "SubTotalFinal", "iva", "Importe"})
    r.campos << QString::fromLatin1(c);
  // Gives all cells of a row the height of the tallest, starting from the band's own height so
  // that none ends up shorter. With a band of 250 and one cell of 500, all become 500. It takes
  // two passes because the maximum must be known before any cell is changed. The lambda captures
  // nothing, so it stays valid after r is returned.
  r.antesDeImprimirDetalle = [](Banda& fila) {
    int alto = fila.alto;
    for (const Control& c : fila.controles) alto = std::max(alto, c.rect.height());
    for (Control& c : fila.controles) c.rect.setHeight(alto);
  };
  r.encabezadoGrupo.presente = r.pieGrupo.presente = true;
  r.piePagina.alto = 0;

  // Report footer: words, totals, payment data, notes and the notice.
  Banda& p = r.pieReporte;
  // The border is a frame of its own so the words keep a margin inside it.
  Control marco = Texto("lblMarcoEnLetras", {0, 80, 7300, 480}, QString());
  Recuadro(marco);
  // Inset from the frame by 60 at the sides and 30 above and below: 7300 - 120 = 7180 wide, 480 -
  // 60 = 420 high. Change both rectangles together.
  const Control letras = Texto("lblEnLetras", {60, 110, 7180, 420}, QStringLiteral("CERO PESOS, 0/100 M.N."), 10, true);
  Control notas = Campo(QStringLiteral("lblNotas"), {0, 1310, 7300, 230}, QString());
  notas.puntos = 9;
  p.controles << Linea(QStringLiteral("linPie"), {0, 20}, {kAncho, 20}) << marco << letras
              << Texto("lblFormaDePago", {0, 620, 7300, 230}, QStringLiteral("Forma de Pago: "), 9, true)
              << Texto("lblMetodoDePago", {0, 850, 7300, 230}, QStringLiteral("Método de Pago: "), 9, true)
              << Texto("lblFecha", {0, 1080, 7300, 230}, QStringLiteral("Fecha: "), 9, true) << notas;
  // The two arrays run in parallel. The null entry belongs to the IVA row, whose caption is built
  // separately in the loop; that index must never reach QString::fromLatin1(titulos[i]).
  const char* titulos[] = {"Sub Total:", "Descuento:", "Sub Total Final:", nullptr, "Total:"};
  const char* nombres[] = {"lblSubTotal1", "lblDescuento", "lblSubTotalFinal", "lblIVA", "lblTotal"};
  for (int i = 0; i < 5; ++i) {
    // Rows are 240 apart, giving 80, 320, 560, 800 and 1040.
    const int y = 80 + i * 240;
    Control t = i == 3 ? Texto("Label31", {7600, y, 2000, 230}, QStringLiteral("IVA (16%): "), 9, true, Alineacion::Derecha)
                       : Texto("", {7600, y, 2000, 230}, QString::fromLatin1(titulos[i]), 9, true, Alineacion::Derecha);
    // mid(3) drops the "lbl" of the value's name, so lblTotal gets the caption lblTitTotal. The
    // IVA caption keeps the name Label31.
    if (i != 3) t.nombre = QStringLiteral("lblTit") + QString::fromLatin1(nombres[i]).mid(3);
    Control v = Texto(nombres[i], {9600, y, kAncho - 9600, 230}, QStringLiteral("$0.00"), 9, i == 4, Alineacion::Derecha);
    if (i == 4) v.borde.superior = Trazo::Simple;
    p.controles << t << v;
  }
  // Centred at 5630, half of kAncho, and placed below the notes, which end at 1540.
  Control aviso = Texto("lblNoValido", {2630, 1700, 6000, 320},
                        QStringLiteral("DOCUMENTO NO VALIDO COMO COMPROBANTE FISCAL"), 10, true, Alineacion::Centro);
  Recuadro(aviso);
  p.controles << aviso;
  p.alto = 2130;
  p.empujarAlCrecer = true;

  LeerDeArchivoDeDatos(r);
  return r;
}
