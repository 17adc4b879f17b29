#pragma once
// A stamped credit note's files for its customer: its XML and PDF sent by mail, or copied into a
// folder the user chooses (the view's tab "CFDI"). The XML always comes from the note's row; the
// PDF is printed again through the writer the view hands over. Files are named by the note's
// series and folio ("NOTA_DE_CREDITO_" + series + folio8 + ".xml" / ".pdf"); a file is only ever
// replaced by a complete new one, never deleted first. Every message goes through the dialog
// layer.
#include <QString>
#include <QtGlobal>
#include <functional>

class Empresa;

namespace EnvioDeNotaDeCredito {

// Writes the note's PDF into the documents folder and gives its path; empty when it could not
// (the user told why).
using EscritorPdf = std::function<QString(qint32 idNota)>;

enum class Envio {
  SinDestinatario,  // no address typed: the view puts the focus in txtMailTo
  Detenido,         // stopped before sending, the user told why
  Enviado,          // the server took the message
  NoEnviado,        // EnviarCorreo ran and showed why it failed
};

// "Enviar por mail": the documents folder's XML rewritten from the stored one and its PDF printed
// anew, both attached. `asunto` blank gives the default subject.
Envio EnviarNotaPorCorreo(qint32 idNota, const QString& para, const QString& asunto, const EscritorPdf& pdf);

// "Hacer Copia": the PDF (printed first when the documents folder lacks it; an existing copy in
// `carpeta` is kept) and the stored XML (replacing an older copy) into `carpeta`, then
// "Copia terminada". True when done.
bool CopiarNota(qint32 idNota, const QString& carpeta, const EscritorPdf& pdf);

// The subject: `asunto` unless blank, else "NOTA DE CRÉDITO CFDI " + series + folio8 + " de " +
// the issuer's name.
QString AsuntoDeNota(const QString& asunto, const QString& serie, qint32 folio, const Empresa& emisor);
// The body: the note named, the issuer with its telephone and e-mail (only when it has a
// telephone), every line break removed, then CR LF and the no-reply notice.
QString CuerpoDeNota(const QString& serie, qint32 folio, const Empresa& emisor);

} // namespace EnvioDeNotaDeCredito
