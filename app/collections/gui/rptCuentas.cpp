/*
 * Builds the layouts of three receivables reports: the balances of the customers, the pending
 * detail of one customer, and a statement with a message for one customer. Each function returns a
 * Reporte whose controls have names, places and formats; apart from titles, their texts are left
 * empty, so the names are what a caller has to fill them by. AgregarColumnas makes the column
 * controls from a table, and the functions restyle them afterwards. ConSangria comes last on a
 * band, once lines and shades are set, because it moves them from the texts to separate frames.
 */
#include "collections/gui/rptCuentas.h"

#include "reports/gui/Listados.h"

using namespace Reportes;

namespace {

const QColor kGris(0x404040), kGrisClaro(0xE0E0E0);
// How far a text in a ruled box sits from its side lines (twips).
constexpr int kSangria = 45;

// Ruled boxes keep their texts clear of the lines: the box (lines and shade) becomes a frame of
// its own, drawn first, and the text sits inside it, set in from both sides.
void ConSangria(QList<Control>& controles, const QStringList& nombres = {}) {
  QList<Control> marcos;
  for (Control& c : controles) {
    // An empty list of names means that every control gets a frame.
    if (!nombres.isEmpty() && !nombres.contains(c.nombre)) continue;
    // The frame takes the full rectangle, so it has to be made before the text is set in below.
    // The frame of lblTotal is named lblTotalMarco.
    Control marco = Etiqueta(c.nombre + QStringLiteral("Marco"), c.rect, QString());
    marco.borde = c.borde, marco.colorFondo = c.colorFondo;
    // Lines and shade now belong to the frame; left on the text too, they would be drawn a second
    // time, inside the box.
    c.borde = {}, c.colorFondo = QColor();
    // A text at 4500 with a width of 7272 moves to 4545 and keeps 7182, 45 less on each side.
    c.rect.adjust(kSangria, 0, -kSangria, 0);
    marcos << marco;
  }
  // Frames go in front of all the texts, so that their shade is drawn under them. The last control
  // of the list is still the last text, but a loop over the list now meets the frames too.
  controles = marcos + controles;
}

Control Texto(const char* nombre, QRect rect, double puntos, Alineacion alineacion = Alineacion::Izquierda) {
  Control c = Etiqueta(QString::fromLatin1(nombre), rect, QString());
  c.puntos = puntos, c.colorTexto = kGris, c.alineacion = alineacion;
  return c;
}

// The boxed title over the report date: top box with its title, bottom box with the date.
void TituloYFecha(Reporte& r, const QString& titulo, QRect arriba, QColor colorTitulo) {
  Control t = Etiqueta(QStringLiteral("lblTituloReporte"), arriba, titulo);
  t.puntos = 12, t.negrita = true, t.cursiva = true, t.alineacion = Alineacion::Centro;
  t.colorTexto = colorTitulo, t.colorFondo = kGrisClaro;
  t.borde.superior = t.borde.izquierdo = t.borde.derecho = Trazo::Simple;
  // Copied once the title has all its format, so both boxes look alike; only name, text, place and
  // lines change below.
  Control f = t;
  f.nombre = QStringLiteral("lblFechaReporte"), f.texto.clear();
  // QRect::bottom is the last row inside the box, hence the + 1. A title box at 0 with a height of
  // 283 has its bottom at 282, so the date box starts at 283 and is 284 high.
  f.rect = QRect(arriba.left(), arriba.bottom() + 1, arriba.width(), arriba.height() + 1);
  // Drops the lines copied from the title. The title keeps its top and sides and the date gets its
  // sides and bottom, so the two make one outline with no line between them.
  f.borde = {};
  f.borde.izquierdo = f.borde.derecho = f.borde.inferior = Trazo::Simple;
  r.encabezadoReporte.controles << t << f;
}

// The two numbers are left edge and width, and each column starts where the one before ends: 142 +
// 7512 = 7654, 7654 + 1417 = 9071. The last one ends at 10913, the right edge also used by the
// header and the total. A changed width means moving the columns after it.
constexpr Columna kSaldos[] = {
    {"Cliente", "Cliente", 142, 7512, Alineacion::Izquierda},
    {"Moneda", "Moneda", 7654, 1417, Alineacion::Centro},
    {"Saldo", "Saldo", 9071, 1842, Alineacion::Derecha},
};

// Narrower than the stored columns, which ran past the edge of a landscape Letter page.
constexpr Columna kCuenta[] = {
    {"Fecha", "Fecha", 142, 1100, Alineacion::Centro},
    {"Comprobante", "Comprobante", 1242, 2900, Alineacion::Izquierda},
    {"Moneda", "Moneda", 4142, 700, Alineacion::Centro},
    {"Sub Total", "SubTotal", 4842, 1100, Alineacion::Derecha},
    {"Descuento", "Descuento", 5942, 1100, Alineacion::Derecha},
    {"Sub Total Final", "SubTotalFinal", 7042, 1300, Alineacion::Derecha},
    {"IVA", "IVA", 8342, 1100, Alineacion::Derecha},
    {"Total", "Total", 9442, 1200, Alineacion::Derecha},
    {"Pagado", "Pagado", 10642, 1200, Alineacion::Derecha},
    {"Notas de Crédito", "NotasDeCredito", 11842, 1500, Alineacion::Derecha},
    {"Saldo", "Saldo", 13342, 1300, Alineacion::Derecha},
};

} // namespace

Reporte rptCuentaPorCobrar() {
  Reporte r = NuevoListado(QPageLayout::Portrait, 11205, {300, 300, 300, 600}, {2235, 315, 300, 360, 360});
  Control domicilio = Campo(QStringLiteral("lblDomicilioEmisor"), {2268, 1759, 8645, 250}, QString());
  domicilio.puntos = 9, domicilio.colorTexto = kGris, domicilio.alineacion = Alineacion::Centro;
  r.encabezadoReporte.controles << Imagen(QStringLiteral("imgLogo"), {142, 50, 1984, 1984})
                                << Texto("lblNombreComercial", {2268, 650, 8645, 300}, 14, Alineacion::Centro)
                                << Texto("lblLeyendaComercial", {2268, 959, 8645, 300}, 14, Alineacion::Centro)
                                << Texto("lblNombreEmisor", {2268, 1259, 8645, 250}, 9, Alineacion::Centro)
                                << Texto("lblFRCEmisor", {2268, 1509, 8645, 250}, 9, Alineacion::Centro) << domicilio
                                << Linea(QStringLiteral("linEncabezado"), {142, 2126}, {10913, 2126}, Trazo::Simple,
                                         QColor(0x800000));
  // The box covers the Moneda and Saldo columns exactly: it starts at 7654, and its width is 1417
  // + 1842 = 3259.
  TituloYFecha(r, QStringLiteral("Reporte de Saldos de Clientes"), {7654, 0, 3259, 283}, QColor(0x400000));
  AgregarColumnas(r, kSaldos, {.puntosTitulo = 10, .puntosCampo = 10, .alto = 283});
  // Right-aligned and ending at 2268 + 8645 = 10913, so the total lines up with the right edge of
  // the Saldo column.
  Control total = Etiqueta(QStringLiteral("lblTotal"), {2268, 0, 8645, 283}, QString());
  total.negrita = true, total.alineacion = Alineacion::Derecha;
  r.pieReporte.controles << total;
  return r;
}

Reporte rptCuentaCliente() {
  Reporte r = NuevoListado(QPageLayout::Landscape, 15140, {350, 300, 350, 600}, {2175, 400, 250, 360, 360});
  TituloYFecha(r, QStringLiteral("Detalle de saldos pendientes"), {142, 0, 4110, 283}, Qt::black);
  Control domicilio = Campo(QStringLiteral("lblDomicilioEmisor"), {142, 1209, 12900, 250}, QString());
  domicilio.puntos = 9, domicilio.colorTexto = kGris;
  // Makes one half of the customer box. The upper half gets the top line and the lower one the
  // bottom line; since 1559 + 250 = 1809, they touch and look like a single box.
  auto cliente = [](const char* nombre, QRect rect, bool arriba) {
    Control c = Etiqueta(QString::fromLatin1(nombre), rect, QString());
    c.puntos = 9, c.negrita = true, c.colorFondo = kGrisClaro;
    c.borde.izquierdo = c.borde.derecho = Trazo::Simple;
    (arriba ? c.borde.superior : c.borde.inferior) = Trazo::Simple;
    return c;
  };
  r.encabezadoReporte.controles << Texto("lblNombreComercial", {4394, 0, 8500, 283}, 14)
                                << Texto("lblLeyendaComercial", {4394, 283, 8500, 284}, 14)
                                << Texto("lblNombreEmisor", {142, 709, 12900, 250}, 9)
                                << Texto("lblFRCEmisor", {142, 959, 12900, 250}, 9) << domicilio
                                << cliente("lblCliente", {142, 1559, 12900, 250}, true)
                                << cliente("lblRFC", {142, 1809, 12900, 250}, false)
                                << Imagen(QStringLiteral("imgLogo"), {13000, 142, 1984, 1984});
  // Called once both halves are in the list, and with their names, so that the logo and the
  // issuer's texts get no frame.
  ConSangria(r.encabezadoReporte.controles, {QStringLiteral("lblCliente"), QStringLiteral("lblRFC")});
  AgregarColumnas(r, kCuenta, {.puntosTitulo = 10, .puntosCampo = 9, .alto = 250});
  for (Control& c : r.encabezadoPagina.controles) c.rect.moveTop(142);
  // Ends at 142 + 14500 = 14642, where the Saldo column of kCuenta ends (13342 + 1300).
  Control totales = Etiqueta(QStringLiteral("lblTotales"), {142, 60, 14500, 283}, QString());
  totales.negrita = true, totales.alineacion = Alineacion::Derecha;
  r.pieReporte.controles << totales;
  return r;
}

Reporte rptClienteMoroso() {
  Reporte r = NuevoListado(QPageLayout::Portrait, 11760, {50, 300, 50, 600}, {3360, 435, 285, 0, 1035});
  auto campo = [](const char* nombre, QRect rect, double puntos, bool negrita) {
    Control c = Campo(QString::fromLatin1(nombre), rect, QString());
    c.puntos = puntos, c.negrita = negrita, c.alineacion = Alineacion::Centro;
    return c;
  };
  Control logo = Imagen(QStringLiteral("imgLogo"), {142, 142, 1984, 1984});
  logo.borde = {Trazo::Simple, Trazo::Simple, Trazo::Simple, Trazo::Simple};
  Control contacto = campo("lblInformacionDeContacto", {2268, 1701, 9496, 425}, 9, false);
  contacto.borde.inferior = Trazo::Simple, contacto.borde.color = QColor(0x800000);
  Control fecha = Etiqueta(QStringLiteral("lblFechaEmision"), {7512, 0, 4252, 283}, QString());
  fecha.negrita = true, fecha.alineacion = Alineacion::Centro, fecha.colorTexto = kGris, fecha.colorFondo = kGrisClaro;
  fecha.borde = {Trazo::Simple, Trazo::Simple, Trazo::Simple, Trazo::Simple};
  Control cliente = Etiqueta(QStringLiteral("lblCliente"), {142, 2268, 7795, 283}, QString());
  cliente.puntos = 9, cliente.negrita = true;
  // Shares the format of the customer's name and sits right under it, as 2268 + 283 = 2551.
  Control rfc = cliente;
  rfc.nombre = QStringLiteral("lblRFC"), rfc.rect = QRect(142, 2551, 7795, 284);
  // The lowest control of this band, so nothing here lies below the one marked `crece`.
  Control mensaje = Campo(QStringLiteral("lblMensaje"), {142, 2976, 11622, 284}, QString());
  mensaje.crece = true;
  mensaje.borde.superior = mensaje.borde.inferior = Trazo::Simple, mensaje.borde.color = QColor(0x800000);
  r.encabezadoReporte.controles << logo << campo("lblNombreComercial", {2268, 425, 9496, 284}, 12, true)
                                << campo("lblSlogan", {2268, 709, 9496, 283}, 12, true)
                                << campo("lblDomicilioEmpresa", {2268, 1276, 9496, 425}, 9, false) << contacto << fecha
                                << cliente << rfc << mensaje;
  // The columns are contiguous and end at 10346 + 1418 = 11764, the same right edge as the message
  // (142 + 11622) and the date box (7512 + 4252).
  static constexpr Columna columnas[] = {
      {"Fecha", "Fecha", 142, 1275, Alineacion::Centro},
      {"Comprobante", "Comprobante", 1417, 5245, Alineacion::Izquierda},
      {"Moneda", "Moneda", 6662, 850, Alineacion::Centro},
      {"Total", "Total", 7512, 1417, Alineacion::Derecha},
      {"Pagado", "Pagado", 8929, 1417, Alineacion::Derecha},
      {"Saldo", "Saldo", 10346, 1418, Alineacion::Derecha},
  };
  AgregarColumnas(r, columnas, {.puntosTitulo = 10, .puntosCampo = 9, .alto = 283});
  // Each title draws no right line, because the left line of the next one closes it; drawing both
  // would double the rule.
  for (Control& c : r.encabezadoPagina.controles) {
    c.rect.moveTop(142);
    c.colorFondo = kGrisClaro;
    c.borde.superior = c.borde.izquierdo = c.borde.inferior = Trazo::Simple;
  }
  // The rows have no top line: the titles, or the row above, already draw it as their bottom line.
  for (Control& c : r.detalle.controles) {
    c.borde.izquierdo = c.borde.inferior = Trazo::Simple;
    c.borde.color = QColor(0x808080);
  }
  // The last column has no neighbour to close it, so it gets its right line here. For the detail
  // this has to come before ConSangria: afterwards last() is the set-in text, and the line would
  // fall inside the frame.
  r.encabezadoPagina.controles.last().borde.derecho = Trazo::Simple;
  r.detalle.controles.last().borde.derecho = Trazo::Simple;
  ConSangria(r.detalle.controles);
  // Makes one of three stacked boxes with side lines only. At 142, 392 and 642, each 250 high,
  // they touch; the top line of the first and the bottom line of the last, added below, close them
  // into one box.
  auto caja = [](const char* nombre, int arriba) {
    Control c = Etiqueta(QString::fromLatin1(nombre), {4500, arriba, 7272, 250}, QString());
    c.negrita = true, c.alineacion = Alineacion::Derecha, c.colorFondo = kGrisClaro;
    c.borde.izquierdo = c.borde.derecho = Trazo::Simple;
    return c;
  };
  Control total = caja("lblTotal", 142), pagado = caja("lblPagado", 392), saldo = caja("lblSaldo", 642);
  total.borde.superior = Trazo::Simple;
  saldo.borde.inferior = Trazo::Simple;
  r.pieReporte.controles << total << pagado << saldo;
  // With no names given, all three boxes get their frame, which is why the top and bottom lines
  // are set before this call.
  ConSangria(r.pieReporte.controles);
  return r;
}
