#pragma once
// A stamped invoice's files for its customer: its XML and PDF sent by mail, or copied into a
// folder the user chooses (the tab "Archivos" of the sale window). The XML always comes from the
// sale's row, never from the documents folder; the PDF is printed again through the writer that
// the sale window hands over. Every message goes through the dialog layer.
//
// The stamped XML in the documents folder is the file the stamping wrote (RutaXMLFactura): the
// mail replaces that very file, and only once its replacement is fully written and holds the
// sale's stamp (written beside it and renamed over it); a file there holding another invoice's
// stamp is never replaced. A copy never replaces a file with half a file either.
#include <QString>
#include <QtGlobal>
#include <functional>

class Empresa;

namespace EnvioDeVenta {

// Writes the invoice PDF of sale `idVenta` into the documents folder under its printed name
// ("FACTURA" + series + folio + ".pdf") and gives its path; the empty text when it could not,
// the user having been told why. The sale window passes the silent PDF print.
using EscritorPdf = std::function<QString(qint32 idVenta)>;

enum class Envio {
  SinDestinatario,  // no address typed: the window puts the focus in txtMailTo
  Detenido,         // stopped before sending, the user told why; nothing mailed
  Enviado,          // the server took the message
  NoEnviado,        // EnviarCorreo ran and showed why it failed
};

// "Enviar por mail": mails the invoice's XML and PDF of sale `idVenta` to `para` (addresses
// separated by ";" or ","). `asunto` blank gives the default subject. The documents folder's XML
// is rewritten from the stored one and its PDF printed again; both are attached from there.
Envio EnviarFacturaPorCorreo(qint32 idVenta, const QString& para, const QString& asunto, const EscritorPdf& pdf);

// "Hacer Copia": copies the invoice's PDF (printed first when the documents folder lacks it;
// an existing PDF copy in `carpeta` is kept) and its stored XML (replacing an older copy) into
// `carpeta`, then shows "Copia terminada". True when done: the window then empties
// txtPathDestinoXML. A blank `carpeta` asks for the destination and copies nothing.
bool CopiarFactura(qint32 idVenta, const QString& carpeta, const EscritorPdf& pdf);

// Replaces `destino` by `bytes`: written whole beside it, synced and read back, then renamed over
// it, so the old file stays as it was until the new one is complete. Never written in place: a
// folder that takes no new file leaves the old file untouched. False, the user told, on failure.
bool ReemplazarArchivo(const QString& destino, const QByteArray& bytes);

// The UUID of the stamp of a CFDI; empty when the text is not a whole XML document or has no stamp.
QString UUIDDelTimbre(const QByteArray& xml);

// The whole file into `bytes`; false, the user told "No se pudo leer el archivo", when it cannot.
bool LeerArchivo(const QString& ruta, QByteArray& bytes);

// "cmdCopiarXML": the folder dialog of the copy's destination; the empty text when cancelled.
QString ElegirCarpetaDeCopia();

// The subject: `asunto` when it is not blank, else "Factura CFDI " + series + folio (eight
// digits) + " de " + the issuer's name.
QString AsuntoDeFactura(const QString& asunto, const QString& serie, qint32 folio);
// The body: the invoice named, the issuer with its telephone and e-mail (both only when it has a
// telephone), every line break removed, then CR LF and the no-reply notice.
QString CuerpoDeFactura(const QString& serie, qint32 folio, const Empresa& emisor);

// The copy's names in `carpeta`: the XML under the stamped file's own name ("Factura_" + series
// + folio + ".xml"), the PDF under its printed name ("FACTURA" + series + folio + ".pdf").
QString RutaXMLDeCopia(const QString& carpeta, const QString& serie, qint32 folio);
QString RutaPDFDeCopia(const QString& carpeta, const QString& serie, qint32 folio);

} // namespace EnvioDeVenta
