/*
 * Builds a sample invoice in a chosen format. Generar takes the layout, writes the sample rows to
 * the report data file, points the report at that file, fills the header and footer controls, and
 * only then produces the pages. Literal sample text is mixed with the issuer's stored name, RFC,
 * CURP and logo. A failure can appear at two points: when the rows are written, before anything is
 * filled, or when they are read back, which is known only after the pages have been generated.
 */
#include "admin/gui/VistaFormatoFactura.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/ImporteEnLetras.h"
#include "core/Regional.h"
#include "issuing/QR_Code.h"
#include "platform/Carpetas.h"
#include "reports/ArchivoDeDatos.h"
#include "reports/gui/rptFacturas.h"

#include <QFile>
#include <QImage>

namespace VistaFormatoFactura {

namespace {

const QString kSelloCFDI = QStringLiteral(
    "kQ3d9Lr2bXw7PpT1sV8mYc4nH6zJ0aFgE5uRiO2tKlMxNqWe3yBv1CoDs7AhGjZf9UkLpIr4nTq8mXw2Vb6Ys0Ec5Rd1Ft3Gu7Hi9Jo2Kp4Lq6"
    "Mr8Ns0Ot2Pu4Qv6Rw8Sx0Ty2Uz4Va6Wb8Xc0Yd2Ze4af6bg8ch0di2ej4fk6==");
const QString kCadenaOriginal = QStringLiteral(
    "Zx8Yw7Vu6Ts5Rq4Po3Nm2Lk1Ji0Hg9Fe8Dc7Ba6zy5xw4vu3ts2rq1po0nm9lk8ji7hg6fe5dc4ba3ZY2XW1VU0TS9RQ8PO7NM6LK5JI4HG3FE"
    "2DC1BA0zY9xW8vU7tS6rQ5pO4nM3lK2jI1hG0fE9dC8bA7ZyXwVuTsRqPoNm==");

QString SelloDelSAT() {
  // "||1.0|" UUID "|" date "|" seal "|" certificate number "||".
  return QStringLiteral("||1.0|99D0043A-4CA6-4D81-86E1-69A837BE8FE2|2018-01-16T12:00:00|") + kSelloCFDI +
         QStringLiteral("|20001000000300022323||");
}

// The sample two-dimensional barcode: the program's picture when it ships one, else one drawn
// here from a sample verification text (through a file of our own in the private folder).
QImage CodigoDeMuestra() {
  // A missing or unreadable picture loads as a null image, and that is what selects the drawn
  // barcode.
  const QImage enPrograma(Carpetas::Programa() + QStringLiteral("/cbb1.jpg"));
  if (!enPrograma.isNull()) return enPrograma;
  const QString ruta = ObtenerCarpetaTemporal() + QStringLiteral("/muestra_formato_qr.bmp");
  QImage imagen;
  if (EscribirQR(QStringLiteral("?re=XAXX010101000&rr=XXX123456789&tt=1265.400000&id=99D0043A-4CA6-4D81-86E1-"
                                "69A837BE8FE2"),
                 ruta))
    imagen.load(ruta);
  // The pixels are already in memory, so the file can go. It is removed even when the writing or
  // loading failed, and the result is then a null image.
  QFile::remove(ruta);
  return imagen;
}

} // namespace

// Each row holds eleven texts already formatted, in the order the data file expects, so nothing is
// calculated from them. The amounts still agree with each other: 16% of $86.21 is $13.79, and
// together they make $100.00.
QList<QStringList> FilasDeMuestra() {
  const auto fila = [](const QString& descripcion) {
    return QStringList{QStringLiteral("1"),       QStringLiteral("NO APLICA"), QStringLiteral("70101501"),
                       QStringLiteral("E48"),     descripcion,                 QStringLiteral("$86.21"),
                       QStringLiteral("$86.21"),  QStringLiteral("$0.00"),     QStringLiteral("$86.21"),
                       QStringLiteral("$13.79"),  QStringLiteral("$100.00")};
  };
  return {fila(QStringLiteral("CONCEPTO DE EJEMPLO CON UNA LARGA DESCRIPCIÓN PARA PODER VER COMO QUEDA EL FORMATO DE "
                              "LA FACTURA")),
          fila(QStringLiteral("OTRO CONCEPTO DE EJEMPLO"))};
}

bool Generar(const Entradas& e, Reportes::Documento& doc, QString* error) {
  Reportes::Reporte r = Reportes::LayoutDeFactura(e.formato);
  if (!Reportes::GrabarArchivoDeDatos(FilasDeMuestra(), error)) return false;
  Reportes::LeerDeArchivoDeDatos(r);
  // Lets the header stretch when its texts need more height than the layout gives. The band is
  // looked up by name, and a layout without it is left as it is.
  if (Reportes::Banda* cabecera = r.BuscarBanda(QStringLiteral("PageHeader"))) cabecera->puedeCrecer = true;

  r.PonerTexto(QStringLiteral("lblNombreComercial"), e.nombreComercial);
  r.PonerTexto(QStringLiteral("lblLeyendaComercial"), e.leyendaComercial);
  r.PonerVisible(QStringLiteral("imgCBB"), true);
  if (Reportes::Control* c = r.Buscar(QStringLiteral("imgCBB"))) c->imagen = CodigoDeMuestra();
  r.PonerTexto(QStringLiteral("lblComprobante"), QStringLiteral("FACTURA CFDI"));
  r.PonerTexto(QStringLiteral("lblFormaDePago"), QStringLiteral("EN EFECTIVO"));
  r.PonerTexto(QStringLiteral("lblSerie_y_Folio"), QStringLiteral("00000102"));
  r.PonerTexto(QStringLiteral("lblNombreEmisor"), NombreEmpresa());
  QString rfc = QStringLiteral("RFC : ") + RfcEmpresa();
  // The CURP is added only when the issuer has one, so that no bare label is printed.
  if (const QString curp = CurpEmpresa(); !curp.isEmpty()) rfc += QStringLiteral(" CURP: ") + curp;
  r.PonerTexto(QStringLiteral("lblFRCEmisor"), rfc);
  r.PonerTexto(QStringLiteral("lblNombreCliente"), QStringLiteral("Cliente: NOMBRE DEL CLIENTE"));
  r.PonerTexto(QStringLiteral("lblRfcCliente"), QStringLiteral("RFC: XXX123456789"));
  r.PonerTexto(QStringLiteral("lblUUID"), QStringLiteral("99D0043A-4CA6-4D81-86E1-69A837BE8FE2"));
  r.PonerTexto(QStringLiteral("lblSelloDigitalDelCFDI"), kSelloCFDI);
  r.PonerTexto(QStringLiteral("lblSelloDigitalDelSAT"), SelloDelSAT());
  r.PonerTexto(QStringLiteral("lblCadenaOrigial"), kCadenaOriginal);
  const QString cero = Regional::FormatoMoneda(Moneda(), CantidadDecimales);
  for (const char* total : {"lblSubTotal1", "lblDescuento", "lblSubTotalFinal", "lblIVA", "lblTotal"})
    r.PonerTexto(QString::fromLatin1(total), cero);
  r.PonerTexto(QStringLiteral("lblNotas"), QStringLiteral("OPCIONAL: NOTAS Y ACLARACIONES DE LA FACTURA"));
  // The amount is passed as text, so it does not go through a binary double. It is the same
  // 1265.40 that the sample barcode text carries.
  r.PonerTexto(QStringLiteral("lblEnLetras"), ImporteEnLetras(QVariant(QStringLiteral("1265.4"))));
  if (const QString logo = RutaLogo(); !logo.isEmpty()) r.PonerImagen(QStringLiteral("imgLogo"), logo);
  if (Reportes::Banda* pie = r.BuscarBanda(QStringLiteral("ReportFooter"))) pie->imprimirAlFinal = e.tamanoCarta;
  r.PonerTexto(QStringLiteral("Label31"), QStringLiteral("IVA (16%): "));
  // The document is assigned before the read failure is checked, so on a false result it may
  // already have been replaced. Callers must go by the return value, not by whether there are
  // pages.
  doc = r.Generar();
  if (const QString fallo = r.FalloDeLectura(); !fallo.isEmpty()) {
    if (error) *error = fallo;
    return false;
  }
  return true;
}

} // namespace VistaFormatoFactura
