/*
 * Delivers a stamped credit note's XML and PDF to its customer by mail or into a chosen folder.
 * Both routes load the note, take the XML from its row and match the stamp's UUID with the row's
 * before writing a file. The PDF comes from the caller's writer: the mail route prints it every
 * time, the copy route only when the documents folder has none. Each step runs only if the one
 * before succeeded, and files already replaced stay replaced when a later step fails.
 */
#include "collections/EnvioDeNotaDeCredito.h"

#include "collections/ImpresionNotaDeCredito.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "issuing/Mail.h"
#include "issuing/TrabajosCFDI.h"
#include "masterdata/Empresa.h"
#include "records/Notas_de_Creditos.h"
#include "sales/EnvioDeVenta.h"

#include <QCoreApplication>
#include <QFile>

namespace EnvioDeNotaDeCredito {

namespace {

// Lets the windows repaint between slow steps. Other handlers can run inside this call; without an
// application object it does nothing.
void Eventos() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// An id of zero or less is answered like a missing row, without trying to load it.
bool CargarNota(qint32 idNota, Notas_de_Creditos& n) {
  if (idNota > 0 && n.Cargar(idNota)) return true;
  MsgInformacion(QStringLiteral("No existe la nota de crédito %1").arg(idNota), TituloSistema);
  return false;
}

// The note's stored XML without its stored end, read through the working copy, which is removed
// afterwards. False, the user told, when there is none or it is not this note's stamped document.
bool XMLGuardado(const Notas_de_Creditos& n, QByteArray& documento) {
  const QString temporal = n.RecuperarXML();
  bool ok = !temporal.isEmpty() && QuitarFinDeArchivo(temporal);
  if (ok) {
    QFile f(temporal);
    ok = f.open(QIODevice::ReadOnly);
    if (ok) documento = f.readAll();
  }
  // Runs on the failure paths too, as long as a path was given. The reader above has gone out of
  // scope by now, so the file is closed before it is removed.
  if (!temporal.isEmpty()) QFile::remove(temporal);
  const QString nombre = n.Serie() + ImpresionNotaDeCredito::Folio8(n.Folio());
  if (!ok) {
    MsgCritico(QStringLiteral("No se pudo obtener el XML timbrado guardado de la nota de crédito ") + nombre,
               TituloSistema);
    return false;
  }
  const QString uuid = EnvioDeVenta::UUIDDelTimbre(documento);
  // The empty case is tested apart because an unstamped document and a row without UUID would
  // otherwise compare equal. `documento` is already filled when this fails, so callers may use it
  // only after true.
  if (uuid.isEmpty() || uuid.trimmed().compare(n.UUID().trimmed(), Qt::CaseInsensitive) != 0) {
    MsgCritico(QStringLiteral("El XML guardado de la nota de crédito ") + nombre +
                   QStringLiteral(" no es un comprobante timbrado válido. No se usó."),
               TituloSistema);
    return false;
  }
  return true;
}

// An empty std::function would throw if called, so a missing writer gives an empty path, which
// both callers take as a failed print.
QString ImprimirPdf(const EscritorPdf& pdf, qint32 idNota) {
  const QString ruta = pdf ? pdf(idNota) : QString();
  Eventos();
  return ruta;
}

} // namespace

// Trimming serves only the blank test; a typed subject is returned with its own spaces.
QString AsuntoDeNota(const QString& asunto, const QString& serie, qint32 folio, const Empresa& emisor) {
  if (!asunto.trimmed().isEmpty()) return asunto;
  return QStringLiteral("NOTA DE CRÉDITO CFDI ") + serie + ImpresionNotaDeCredito::Folio8(folio) +
         QStringLiteral(" de ") + emisor.Nombre();
}

QString CuerpoDeNota(const QString& serie, qint32 folio, const Empresa& emisor) {
  QString cuerpo = QStringLiteral("Adjunto archivos PDF y XML correspondiente a la NOTA DE CRÉDITO ") + serie +
                   ImpresionNotaDeCredito::Folio8(folio) + QStringLiteral("  -  ") +
                   QStringLiteral("NOTA DE CRÉDITO emitida por ") + emisor.Nombre();
  if (!emisor.Telefono().isEmpty())
    cuerpo += QStringLiteral(" TEL: ") + emisor.Telefono() + QStringLiteral(" ") + emisor.Email();
  // Must come before the notice is appended: the issuer's data may hold line breaks, and the only
  // one left in the body is the CR LF that opens the notice.
  cuerpo.remove(QStringLiteral("\r\n")).remove(u'\r').remove(u'\n');
  return cuerpo + QStringLiteral("\r\nNO RESPONDER A ESTE CORREO. NO SERA LEIDO. Esta cuenta de correo solo se "
                                 "utiliza para la entrega de comprobantes digitales de Korvex CFDI.");
}

Envio EnviarNotaPorCorreo(qint32 idNota, const QString& para, const QString& asunto, const EscritorPdf& pdf) {
  if (para.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe ingresar una dirección de mail"),
                   QStringLiteral("El cliente no tiene mail registrado"));
    return Envio::SinDestinatario;
  }
  // Checked before the note is loaded, since the XML is written into this folder.
  if (!ExisteArchivo(CarpetaComprobantes)) {
    MsgInformacion(QStringLiteral("No se encontró la carpeta ") + CarpetaComprobantes +
                       QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS "
                                      "PARA XMLs Y PDFs' para poder timbrar"),
                   QStringLiteral("Error de configuración"));
    return Envio::Detenido;
  }
  Notas_de_Creditos n;
  if (!CargarNota(idNota, n)) return Envio::Detenido;
  const QString xml =
      ImpresionNotaDeCredito::NombreArchivo(CarpetaComprobantes, n.Serie(), n.Folio(), QStringLiteral(".xml"));
  QByteArray documento;
  // The order matters: the folder's XML is replaced only after the stored document has passed its
  // check, so a bad one leaves the earlier file untouched.
  if (!XMLGuardado(n, documento) || !EnvioDeVenta::ReemplazarArchivo(xml, documento)) return Envio::Detenido;
  Eventos();
  // Printed again, so the mail never carries an older PDF (one printed before a cancellation).
  const QString rutaPdf = ImprimirPdf(pdf, idNota);
  if (rutaPdf.isEmpty()) return Envio::Detenido;

  Empresa emisor;
  emisor.Cargar(1);
  // Both attachments travel in one string, their paths joined by a semicolon. A return code of 0
  // is the only one taken as sent.
  const int codigo = EnviarCorreo(para, AsuntoDeNota(asunto, n.Serie(), n.Folio(), emisor),
                                  CuerpoDeNota(n.Serie(), n.Folio(), emisor), xml + u';' + rutaPdf);
  Eventos();
  return codigo == 0 ? Envio::Enviado : Envio::NoEnviado;
}

bool CopiarNota(qint32 idNota, const QString& carpeta, const EscritorPdf& pdf) {
  if (carpeta.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar la unidad de destino"), TituloSistema);
    return false;
  }
  Notas_de_Creditos n;
  if (!CargarNota(idNota, n)) return false;
  QByteArray documento;
  if (!XMLGuardado(n, documento)) return false;
  Eventos();
  QString origen =
      ImpresionNotaDeCredito::NombreArchivo(CarpetaComprobantes, n.Serie(), n.Folio(), QStringLiteral(".pdf"));
  // Runs even when the destination already has its PDF, so a failed print here stops the copy
  // before the XML is written.
  if (!ExisteArchivo(origen)) origen = ImprimirPdf(pdf, idNota);
  if (origen.isEmpty()) return false;
  // An older PDF copy in the destination is kept as it is.
  const QString copiaPdf = ImpresionNotaDeCredito::NombreArchivo(carpeta, n.Serie(), n.Folio(), QStringLiteral(".pdf"));
  QByteArray bytesPdf;
  // Evaluated left to right: a PDF already in the destination skips reading the source, and the
  // XML is written only once a PDF is in place. If the XML then fails, the PDF stays there but the
  // result is false.
  const bool hecho =
      (ExisteArchivo(copiaPdf) ||
       (EnvioDeVenta::LeerArchivo(origen, bytesPdf) && EnvioDeVenta::ReemplazarArchivo(copiaPdf, bytesPdf))) &&
      EnvioDeVenta::ReemplazarArchivo(
          ImpresionNotaDeCredito::NombreArchivo(carpeta, n.Serie(), n.Folio(), QStringLiteral(".xml")), documento);
  Eventos();
  if (hecho) MsgInformacion(QStringLiteral("Copia terminada"), TituloSistema);
  return hecho;
}

} // namespace EnvioDeNotaDeCredito
