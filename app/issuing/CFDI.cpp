/*
 * Turns a stored sale into the job text for an invoice, names the XML files of the documents and
 * manages job files in the temporary folder. ArmarIniFactura loads the records, then appends
 * sections to one TextoIni in order: parameters, document, issuer, receiver, concepts and taxes.
 * The text is then written by GrabarArchivoIni, directly or through ArchivoIniTemporal, which also
 * deletes it. Paths depend on the shared CarpetaComprobantes and CarpetaTemporal.
 */
#include "issuing/CFDI.h"

#include "catalogues/RegimenFiscal.h"
#include "core/Config.h"
#include "core/General.h"
#include "issuing/FormasNumericas.h"
#include "issuing/TextoIni.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "platform/ArchivoCompleto.h"
#include "records/Folios.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <QFile>
#include <QFileInfo>

using issuing_detalle::PunteroOcupado;
using issuing_detalle::TextoIni;
namespace F = FormasNumericas;

namespace {

// The amount that discounts and taxes are compared with to choose which keys are written.
const Moneda kCero;

// The concept block of one sale line.
void AgregarConcepto(TextoIni& t, int n, const Ventas_Detalles& d, const QString& tasa) {
  // Amounts inside a concept use the configured number of decimals, while the document's totals
  // are written with 2.
  const int dec = CantidadDecimales;
  t.Seccion(QStringLiteral("Concepto%1").arg(n))
      .Valor(QStringLiteral("ClaveProdServ"), d.ClaveProdServ())
      .Valor(QStringLiteral("NoIdentificacion"), d.codigo())
      .Valor(QStringLiteral("Cantidad"), F::Cantidad(d.Cantidad()))
      .Valor(QStringLiteral("ClaveUnidad"), d.ClaveUnidad().trimmed())
      .Valor(QStringLiteral("Unidad"), d.Unidad().trimmed())
      .Valor(QStringLiteral("Descripcion"), d.articulo().trimmed())
      // The quantity and price as the sale holds them, so that Importe, their rounded product,
      // lies within the limits the tax authority derives from what the concept shows.
      .Valor(QStringLiteral("ValorUnitario"), F::ValorMoneda(d.precio()))
      .Valor(QStringLiteral("Importe"), F::Importe(d.subtotal1(), dec));
  if (d.Descuento() > kCero) t.Valor(QStringLiteral("Descuento"), F::Importe(d.Descuento(), dec));
  // The tax base is SubTotalFinal and not the subtotal1 shown as Importe.
  t.Blanco().Valor(QStringLiteral("TrasladoBase1"), F::Importe(d.SubTotalFinal(), dec));
  // A line with tax carries the sale's rate. A tax of exactly zero is still declared, at rate
  // 0.000000 with amount 0, instead of being left out.
  if (d.IVA() > kCero) {
    t.Linea(QStringLiteral("TrasladoImpuesto1=002"))
        .Linea(QStringLiteral("TrasladoTipoFactor1=Tasa"))
        .Valor(QStringLiteral("TrasladoTasaOCuota1"), tasa)
        .Valor(QStringLiteral("TrasladoImporte1"), F::Importe(d.IVA(), dec));
  } else if (d.IVA() == kCero) {
    t.Linea(QStringLiteral("TrasladoImpuesto1=002"))
        .Linea(QStringLiteral("TrasladoTipoFactor1=Tasa"))
        .Linea(QStringLiteral("TrasladoTasaOCuota1=0.000000"))
        .Linea(QStringLiteral("TrasladoImporte1=0"));
  }
  t.Blanco();
}

// Accepts only a name that stays inside its folder: "job.ini" passes, while "a/job.ini", ".." and
// an empty name do not. A zero character is refused because it would end the path early in C file
// calls.
bool EsNombreSimple(const QString& nombre) {
  return !nombre.isEmpty() && nombre != QStringLiteral(".") && nombre != QStringLiteral("..") &&
         !nombre.contains(u'/') && !nombre.contains(QChar(0));
}

// Gives the path in the byte encoding that the file system calls expect, for functions that take
// std::string.
std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }

} // namespace

QString ServicioDeTimbrado() {
  return TimbradoDePrueba() ? QStringLiteral("Prueba") : QStringLiteral("Produccion");
}

// Series " A " and folio 42 give "Factura_A00000042.xml" in the documents folder.
QString RutaXMLFactura(const QString& serie, qint32 folio) {
  return CarpetaComprobantes + QStringLiteral("/Factura_") + serie.trimmed() + F::FolioOchoDigitos(folio) +
         QStringLiteral(".xml");
}

QString RutaXMLRecibo(const QString& serie, const QString& folio) {
  return CarpetaComprobantes + QStringLiteral("/RECIBO_") + serie.trimmed() + F::FolioOchoDigitos(folio) +
         QStringLiteral(".xml");
}

// Series "A", folio 42 and record 7 give "RECIBO_A00000042_S7.xml", so the new file cannot
// overwrite the cancelled receipt's.
QString RutaXMLReciboSustituto(const QString& serie, const QString& folio, qint32 idNuevo) {
  return CarpetaComprobantes + QStringLiteral("/RECIBO_") + serie.trimmed() + F::FolioOchoDigitos(folio) +
         QStringLiteral("_S%1.xml").arg(idNuevo);
}

QString CodigoDeCatalogo(const QString& texto) { return CodigoDeCombo(texto); }

QString ArmarIniFactura(qint32 idVenta) {
  PunteroOcupado ocupado;
  Folios folios;
  // Folios and Empresa are both read from record 1. The regime and the client come after the
  // company and the sale, because their Ids are taken from those records.
  folios.Cargar(1);
  Ventas venta;
  venta.Cargar(idVenta);
  Empresa empresa;
  empresa.Cargar(1);
  RegimenFiscal regimen;
  regimen.Cargar(empresa.Id_RegimenFiscal());
  Clientes cliente;
  cliente.Cargar(venta.Id_Cliente());
  // The rate the sale was computed with, not today's default.
  const QString tasa = F::TasaDePorcentaje(venta.Alicuota());

  TextoIni t;
  t.Seccion(QStringLiteral("Parametros"))
      .Valor(QStringLiteral("Certificado"), folios.RutaCer())
      .Valor(QStringLiteral("LlavePrivada"), folios.RutaKey())
      .Valor(QStringLiteral("XMLDestino"), RutaXMLFactura(venta.Serie(), venta.Folio()))
      .Blanco()
      .Linea(QStringLiteral("PAC=ECODEX"))
      .Seccion(QStringLiteral("ECODEX"))
      .Valor(QStringLiteral("Servicio"), ServicioDeTimbrado())
      .Valor(QStringLiteral("TransaccionID"), F::Folio(venta.Folio()))
      .Blanco()
      .Seccion(QStringLiteral("comprobante"))
      .Linea(QStringLiteral("Version=3.3"))
      .Valor(QStringLiteral("serie"), venta.Serie())
      .Valor(QStringLiteral("folio"), F::Folio(venta.Folio()))
      .Valor(QStringLiteral("FormaPago"), CodigoDeCatalogo(venta.FormaDePago().trimmed()).toUpper())
      .Valor(QStringLiteral("CondicionesDePago"), venta.CondicionesDePago().trimmed())
      .Valor(QStringLiteral("Subtotal"), F::Importe(venta.subtotal1(), 2));
  if (venta.Descuento() > kCero) t.Valor(QStringLiteral("Descuento"), F::ImporteSinRedondeo(venta.Descuento()));
  // "MN" becomes MXN with the fixed rate 1; any other stored value is written as USD with the
  // sale's own exchange rate.
  if (venta.moneda() == QStringLiteral("MN")) {
    t.Linea(QStringLiteral("TipoCambio=1")).Linea(QStringLiteral("Moneda=MXN"));
  } else {
    t.Valor(QStringLiteral("TipoCambio"), F::ValorMoneda(venta.cotizacion())).Linea(QStringLiteral("Moneda=USD"));
  }
  t.Valor(QStringLiteral("total"), F::Importe(venta.Total(), 2));
  // The account key is optional and is left out altogether when the sale has none.
  if (!venta.NumCtaPago().isEmpty()) t.Valor(QStringLiteral("NumCtaPago"), venta.NumCtaPago().trimmed()).Blanco();
  t.Linea(QStringLiteral("TipoDeComprobante=I"))
      .Valor(QStringLiteral("MetodoPago"), CodigoDeCatalogo(venta.PagoEn().trimmed()).toUpper())
      .Valor(QStringLiteral("LugarExpedicion"), empresa.CP())
      .Blanco()
      .Seccion(QStringLiteral("Emisor"))
      .Valor(QStringLiteral("RFC"), empresa.RFC().trimmed())
      .Valor(QStringLiteral("Nombre"), empresa.Nombre())
      .Valor(QStringLiteral("RegimenFiscal"), regimen.codigo().trimmed().toUpper())
      .Blanco()
      .Seccion(QStringLiteral("Receptor"))
      .Valor(QStringLiteral("RFC"), cliente.RFC().trimmed())
      .Valor(QStringLiteral("Nombre"), cliente.Cliente())
      .Valor(QStringLiteral("UsoCFDI"), CodigoDeCatalogo(venta.Uso_Del_CFDI().trimmed()))
      .Blanco();

  int n = 0;
  // Raised before use, the counter numbers the sections Concepto1, Concepto2 and so on without
  // gaps.
  for (const Ventas_Detalles& linea : Ventas_Detalles::DeLaVenta(idVenta)) AgregarConcepto(t, ++n, linea, tasa);

  t.Blanco().Seccion(QStringLiteral("Impuestos"));
  // Uses the same cases as the concepts, so the summary declares the tax in the same form as the
  // lines. The total appears twice because one rate covers the whole sale.
  if (venta.IVA() > kCero) {
    t.Valor(QStringLiteral("TotalImpuestosTrasladados"), F::Importe(venta.IVA(), 2))
        .Linea(QStringLiteral("TrasladoImpuesto1=002"))
        .Linea(QStringLiteral("TrasladoTipoFactor1=Tasa"))
        .Valor(QStringLiteral("TrasladoTasaOCuota1"), tasa)
        .Valor(QStringLiteral("TrasladoImporte1"), F::Importe(venta.IVA(), 2));
  } else if (venta.IVA() == kCero) {
    t.Linea(QStringLiteral("TotalImpuestosTrasladados=0"))
        .Linea(QStringLiteral("TrasladoImpuesto1=002"))
        .Linea(QStringLiteral("TrasladoTipoFactor1=Tasa"))
        .Linea(QStringLiteral("TrasladoTasaOCuota1=0.000000"))
        .Linea(QStringLiteral("TrasladoImporte1=0"));
  }
  return t.Texto();
}

QString RutaArchivoIni(const QString& nombre) {
  if (!EsNombreSimple(nombre)) return {};
  // A folder already set is reused; otherwise one is requested. If there is still none the path
  // stays empty, which callers treat as a refusal.
  const QString carpeta = CarpetaTemporal.isEmpty() ? ObtenerCarpetaTemporal() : CarpetaTemporal;
  if (carpeta.isEmpty()) return {};
  return carpeta + u'/' + nombre;
}

bool GrabarArchivoIni(const QString& texto, const QString& nombre, QString* error) {
  PunteroOcupado ocupado;
  const QString ruta = RutaArchivoIni(nombre);
  // Stores the reason if the caller asked for one and returns false, so each failure is a single
  // return.
  auto falla = [&](const QString& motivo) {
    if (error) *error = motivo;
    return false;
  };
  if (ruta.isEmpty()) return falla(QStringLiteral("No se puede escribir el archivo %1 en la carpeta temporal.").arg(nombre));
  // A new file, never an older one rewritten: it gets mode 0600 and nothing of the old text.
  const QFileInfo previo(ruta);
  // exists() follows links and is false for a link whose target is gone, hence the separate
  // isSymLink test.
  if (previo.exists() || previo.isSymLink()) {
    // A real folder is never removed. A link to a folder goes on to the removal, which deletes the
    // link and not its target.
    if (previo.isDir() && !previo.isSymLink()) return falla(QStringLiteral("%1 es una carpeta.").arg(ruta));
    if (!QFile::remove(ruta)) return falla(QStringLiteral("No se pudo borrar el archivo %1").arg(ruta));
  }
  const QByteArray bytes = texto.toUtf8();
  try {
    // The view points into bytes, which must stay alive during the call. The explicit size writes
    // exactly those bytes.
    selvar::EscribirArchivoCompleto(Local(ruta), std::string_view(bytes.constData(), size_t(bytes.size())), 0600);
  } catch (const std::exception& e) {
    // Exceptions end here as an error text, so callers need only test the result.
    return falla(QString::fromUtf8(e.what()));
  }
  return true;
}

bool BorrarArchivoIni(const QString& nombre) {
  const QString ruta = RutaArchivoIni(nombre);
  if (ruta.isEmpty()) return false;
  // A file that was not there also counts as deleted; only one that still exists gives false.
  return QFile::remove(ruta) || !QFileInfo(ruta).exists();
}

bool QuitarFinDeArchivo(const QString& ruta, QString* error) {
  const QFileInfo info(ruta);
  // A missing path or a folder is a success with nothing to do.
  if (!info.isFile()) return true;
  PunteroOcupado ocupado;
  try {
    std::string bytes = selvar::LeerArchivoCompleto(Local(ruta));
    // The length is given because a view built from the literal alone would stop at the first zero
    // byte and be empty.
    static const std::string_view kCeros("\0\0", 2);
    // At most one pair is cut: a file of 102 bytes ending in CR LF becomes 100. With any other
    // ending the file is not rewritten.
    if (std::string_view(bytes).ends_with(kCeros) || std::string_view(bytes).ends_with("\r\n")) {
      bytes.resize(bytes.size() - 2);
      selvar::EscribirArchivoCompleto(Local(ruta), bytes);
    }
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

ArchivoIniTemporal::ArchivoIniTemporal(const QString& texto, const QString& nombre)
    : ruta_(RutaArchivoIni(nombre)) {
  // A failed write does not throw, so Escrito must be tested before Ruta is handed on.
  escrito_ = GrabarArchivoIni(texto, nombre, &error_);
}

// Runs even if the write failed, which clears anything left at that path. An empty path means the
// name was refused, so there is nothing to delete.
ArchivoIniTemporal::~ArchivoIniTemporal() {
  if (!ruta_.isEmpty()) QFile::remove(ruta_);
}
