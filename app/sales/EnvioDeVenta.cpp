/*
 * Sends a stamped sale invoice by mail, or copies its XML and PDF to a folder the user picks. Both
 * paths load the sale, take its stored XML and check the stamp before writing any invoice file;
 * they then settle the PDF through the writer the caller passes in. Files are put in place by a
 * write, verify and rename sequence, so a failed write does not spoil what was there. The steps
 * run in order and the first failure ends the operation, with later steps left undone.
 */
#include "sales/EnvioDeVenta.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "issuing/CFDI.h"
#include "issuing/Mail.h"
#include "masterdata/Empresa.h"
#include "records/ArchivosGuardados.h"
#include "records/Ventas.h"
#include "sales/ImpresionVenta.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <cstdio>
#include <unistd.h>

namespace EnvioDeVenta {

namespace {

// The stamp element is matched by this namespace and its local name, so the prefix used in the
// document does not matter.
const QString kTimbre = QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital");

// Lets pending window events run between slow steps, and does nothing when there is no application
// object. Handlers may therefore run in the middle of a send or copy.
void Eventos() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString NoSePudoEscribir(const QString& ruta) { return QStringLiteral("No se pudo escribir el archivo %1").arg(ruta); }

// Ids of zero or less are turned down without asking the records, and get the same message as an
// id that does not load.
bool CargarVenta(qint32 idVenta, Ventas& v) {
  if (idVenta > 0 && v.Cargar(idVenta)) return true;
  MsgInformacion(QStringLiteral("No existe la venta %1").arg(idVenta), TituloSistema);
  return false;
}

// The sale's stored XML, written to temp_fact.xml in the temporary folder without the stored
// end (the two zero bytes; the document's own last bytes are kept). False, the user told, when
// there is none or it is not this sale's stamped document: nothing may be replaced by it then.
bool XMLGuardado(const Ventas& v, QByteArray& documento, QString* uuidDelDocumento = nullptr) {
  const QString temporal = v.RecuperarXML();
  QFile f(temporal);
  if (temporal.isEmpty() || !f.open(QIODevice::ReadOnly)) {
    MsgCritico(QStringLiteral("No se pudo obtener el XML timbrado guardado de la factura ") + v.Serie() +
                   ImpresionVenta::FolioImpreso(v.Folio()),
               TituloSistema);
    return false;
  }
  documento = f.readAll();
  const QString uuid = UUIDDelTimbre(documento);
  const QString propio = v.UUID().trimmed();
  // A sale with no UUID of its own accepts any stamped document; otherwise the two must agree,
  // ignoring case and outer spaces.
  if (uuid.isEmpty() || (!propio.isEmpty() && uuid.trimmed().compare(propio, Qt::CaseInsensitive) != 0)) {
    MsgCritico(QStringLiteral("El XML guardado de la factura ") + v.Serie() + ImpresionVenta::FolioImpreso(v.Folio()) +
                   QStringLiteral(" no es un comprobante timbrado válido. No se usó."),
               TituloSistema);
    return false;
  }
  if (uuidDelDocumento) *uuidDelDocumento = uuid;
  return true;
}

// Whether the file at `ruta` holds the stamp of a document other than `uuid`: another invoice
// under the same name (two issuers sharing the folder), which nothing may write over.
bool GuardaOtroTimbre(const QString& ruta, const QString& uuid) {
  QFile f(ruta);
  // A file that cannot be opened, as when none exists yet, does not block the write.
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QString otro = UUIDDelTimbre(f.readAll());
  // A file with no readable stamp, such as an XML cut short, does not count as another invoice and
  // may be replaced.
  if (otro.isEmpty() || otro.trimmed().compare(uuid.trimmed(), Qt::CaseInsensitive) == 0) return false;
  MsgCritico(QStringLiteral("El archivo ") + ruta + QStringLiteral(" guarda otra factura timbrada (UUID ") + otro +
                 QStringLiteral("). No se reemplazó."),
             TituloSistema);
  return true;
}

// Returns the path the writer gives, or empty text when there is no PDF. The message here covers
// only a missing writer; an empty path from the writer itself is passed on without one.
QString ImprimirPdf(const EscritorPdf& pdf, qint32 idVenta) {
  const QString ruta = pdf ? pdf(idVenta) : QString();
  if (!pdf) MsgCritico(QStringLiteral("No se pudo generar el PDF de la factura"), TituloSistema);
  Eventos();
  return ruta;
}

} // namespace

// Keeps the first stamp's UUID but still reads to the end of the document: an error anywhere, even
// after the stamp, gives empty text. A truncated XML thus counts as unstamped for the checks that
// call this.
QString UUIDDelTimbre(const QByteArray& xml) {
  QXmlStreamReader r(xml);
  QString uuid;
  while (!r.atEnd()) {
    if (r.readNext() == QXmlStreamReader::StartElement && uuid.isEmpty() && r.name() == u"TimbreFiscalDigital" &&
        r.namespaceUri() == kTimbre)
      uuid = r.attributes().value(QLatin1String("UUID")).toString();
  }
  return r.hasError() ? QString() : uuid;
}

bool LeerArchivo(const QString& ruta, QByteArray& bytes) {
  QFile f(ruta);
  if (f.open(QIODevice::ReadOnly)) {
    bytes = f.readAll();
    // readAll returns whatever it could read, so a failure halfway shows only in the file's error
    // state.
    if (f.error() == QFileDevice::NoError) return true;
  }
  MsgCritico(QStringLiteral("No se pudo leer el archivo %1").arg(ruta), TituloSistema);
  return false;
}

// Builds the new content in a temporary file and renames it over the destination as the last step.
// Until then the old file is untouched, and on failure the temporary file is removed when it goes
// out of scope.
bool ReemplazarArchivo(const QString& destino, const QByteArray& bytes) {
  const QFileInfo info(destino);
  // It sits in the destination's own folder because a rename cannot cross file systems.
  QTemporaryFile nuevo(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  // The order matters: flush hands Qt's buffer to the system, and only then can fsync push those
  // bytes to the device.
  bool ok = nuevo.open() && nuevo.write(bytes) == bytes.size() && nuevo.flush() && ::fsync(nuevo.handle()) == 0;
  if (ok) {
    QFile leido(nuevo.fileName());
    ok = leido.open(QIODevice::ReadOnly) && leido.readAll() == bytes;
  }
  // A temporary file is created for its owner only, so a replaced file's permissions are carried
  // over to keep its other readers.
  if (ok && info.isFile()) nuevo.setPermissions(info.permissions());  // refused on a stick without permissions: harmless
  if (ok)
    ok = std::rename(QFile::encodeName(nuevo.fileName()).constData(), QFile::encodeName(destino).constData()) == 0;
  if (!ok) {
    MsgCritico(NoSePudoEscribir(destino), TituloSistema);
    return false;
  }
  // After the rename the file is the destination, so it no longer belongs to the temporary object.
  nuevo.setAutoRemove(false);
  return true;
}

// A subject with any visible text is returned exactly as typed; only a blank one gets the default.
QString AsuntoDeFactura(const QString& asunto, const QString& serie, qint32 folio) {
  if (!asunto.trimmed().isEmpty()) return asunto;
  return QStringLiteral("Factura CFDI ") + serie + ImpresionVenta::FolioImpreso(folio) + QStringLiteral(" de ") +
         NombreEmpresa();
}

QString CuerpoDeFactura(const QString& serie, qint32 folio, const Empresa& emisor) {
  QString cuerpo = QStringLiteral("Adjunto archivos PDF y XML correspondiente a la factura ") + serie +
                   ImpresionVenta::FolioImpreso(folio) + QStringLiteral("  -  ");
  cuerpo += QStringLiteral("Factura emitida por ") + emisor.Nombre();
  if (!emisor.Telefono().isEmpty())
    cuerpo += QStringLiteral(" TEL: ") + emisor.Telefono() + QStringLiteral(" ") + emisor.Email();
  // A stored line break may be a lone LF here: it goes too.
  cuerpo.remove(QStringLiteral("\r\n")).remove(u'\r').remove(u'\n');
  // Added after the breaks are stripped, so this is the one line break left in the body.
  return cuerpo + QStringLiteral("\r\nNO RESPONDER A ESTE CORREO. NO SERA LEIDO. Esta cuenta de correo solo se "
                                 "utiliza para la entrega de comprobantes digitales de Korvex CFDI.");
}

QString RutaXMLDeCopia(const QString& carpeta, const QString& serie, qint32 folio) {
  return carpeta + u'/' + NombreDeArchivo(RutaXMLFactura(serie, folio));
}

// The folder is passed empty because only the file name is used.
QString RutaPDFDeCopia(const QString& carpeta, const QString& serie, qint32 folio) {
  return carpeta + u'/' + NombreDeArchivo(ImpresionVenta::NombrePdfFactura(QString(), serie, folio));
}

QString ElegirCarpetaDeCopia() {
  return SeleccionarCarpeta(QStringLiteral("Seleccione la unidad de destino y carpeta para copiar factura CFDI"));
}

Envio EnviarFacturaPorCorreo(qint32 idVenta, const QString& para, const QString& asunto, const EscritorPdf& pdf) {
  if (para.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe ingresar una dirección de mail"),
                   QStringLiteral("El cliente no tiene mail registrado"));
    return Envio::SinDestinatario;
  }
  if (!ExisteArchivo(CarpetaComprobantes)) {
    MsgInformacion(QStringLiteral("No se encontró la carpeta ") + CarpetaComprobantes +
                       QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS "
                                      "PARA XMLs Y PDFs' para poder timbrar"),
                   QStringLiteral("Error de configuración"));
    return Envio::Detenido;
  }
  Ventas v;
  if (!CargarVenta(idVenta, v)) return Envio::Detenido;

  // The stamped file itself, spelled as the stamping wrote it: one file, however its name is cased.
  const QString xml = RutaXMLFactura(v.Serie(), v.Folio());
  QByteArray documento;
  QString uuid;
  // Evaluated left to right: the stored XML must prove to be this sale's, then the file on disk
  // must not be another invoice's, and only then is it replaced.
  if (!XMLGuardado(v, documento, &uuid) || GuardaOtroTimbre(xml, uuid) || !ReemplazarArchivo(xml, documento))
    return Envio::Detenido;
  Eventos();

  // Printed again, so the mail never carries an older PDF (one printed before a cancellation).
  const QString anterior = ImpresionVenta::NombrePdfFactura(CarpetaComprobantes, v.Serie(), v.Folio());
  if (ExisteArchivo(anterior)) {
    QFile::remove(anterior);
    Eventos();
  }
  const QString rutaPdf = ImprimirPdf(pdf, idVenta);
  if (rutaPdf.isEmpty()) return Envio::Detenido;

  Empresa emisor;
  emisor.Cargar(1);
  // The attachments go as one text, XML first, separated by a comma.
  const int codigo = EnviarCorreo(para, AsuntoDeFactura(asunto, v.Serie(), v.Folio()),
                                  CuerpoDeFactura(v.Serie(), v.Folio(), emisor), xml + u',' + rutaPdf);
  Eventos();
  return codigo == 0 ? Envio::Enviado : Envio::NoEnviado;
}

// Unlike the mail, this reuses a PDF already in the invoices folder and prints one only when it is
// missing.
bool CopiarFactura(qint32 idVenta, const QString& carpeta, const EscritorPdf& pdf) {
  if (carpeta.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar la unidad de destino"), TituloSistema);
    return false;
  }
  Ventas v;
  if (!CargarVenta(idVenta, v)) return false;

  // The stored XML is checked before anything is copied.
  const QString temporal = ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("temp_fact.xml"));
  // Clears a leftover from an earlier operation before the stored XML is written out again.
  if (ExisteArchivo(temporal)) {
    QFile::remove(temporal);
    Eventos();
  }
  QByteArray documento;
  const bool conXML = XMLGuardado(v, documento);
  Eventos();
  bool hecho = false;
  if (conXML) {
    QString origen = ImpresionVenta::NombrePdfFactura(CarpetaComprobantes, v.Serie(), v.Folio());
    if (!ExisteArchivo(origen)) origen = ImprimirPdf(pdf, idVenta);
    // An older PDF copy in the destination is kept as it is.
    const QString copiaPdf = RutaPDFDeCopia(carpeta, v.Serie(), v.Folio());
    QByteArray bytesPdf;
    // The XML goes last, so a missing or failed PDF leaves it uncopied. When the destination
    // already has the PDF, the source is not even read.
    hecho = !origen.isEmpty() &&
            (ExisteArchivo(copiaPdf) || (LeerArchivo(origen, bytesPdf) && ReemplazarArchivo(copiaPdf, bytesPdf))) &&
            ReemplazarArchivo(RutaXMLDeCopia(carpeta, v.Serie(), v.Folio()), documento);
  }
  Eventos();
  // The content is already in memory, so the temporary file goes whether or not the copy
  // succeeded.
  if (ExisteArchivo(temporal)) {
    QFile::remove(temporal);
    Eventos();
  }
  if (hecho) MsgInformacion(QStringLiteral("Copia terminada"), TituloSistema);
  return hecho;
}

} // namespace EnvioDeVenta
