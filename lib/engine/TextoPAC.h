#pragma once
// Text and document helpers shared by the two provider clients (beside cfdUtils).

#include <cstddef>
#include <map>
#include <string>

struct _xmlDoc;

namespace selvar::pac {

// Every occurrence of `patron` replaced, left to right, without rescanning what was inserted.
std::string Reemplazar(const std::string& texto, const std::string& patron, const std::string& por);
// Fills "%name%" placeholders in one pass: a value that itself holds a placeholder's text is
// never rewritten.
std::string LlenarPlantilla(const std::string& plantilla, const std::map<std::string, std::string>& valores);

// The text of an answer that refused without a message of the provider's: an HTTP error status
// is named as such (never the page's markup), an empty answer as empty, anything else by its status.
std::string RespuestaSinMensaje(long estado, const std::string& cuerpo);

// Why an answer's body is not read at all, as the failure's text: an encoding other than UTF-8
// (named), NUL bytes, or a shape beyond the bounds that keep its parse linear. Empty when it may be read.
std::string MotivoRespuestaIlegible(const std::string& cuerpo);

// The text of an XML element's content as a parser gives it: each line end (CR LF, or a CR alone)
// one LF, each predefined entity (&lt; &gt; &amp; &quot; &apos;) and character reference replaced
// once, in one pass, so a document carried escaped inside another comes out exactly as it was
// written ("&amp;lt;" is "&lt;", never "<"; "&#13;" and a line end, CR LF). A reference that names
// no character is left as written; the document's own parse refuses it.
std::string TextoDeContenidoXML(const std::string& contenido);

// What a stamp brings into a document beyond what was sent, as the byte scan counts the tree's
// nodes (xml::NodosDe): a Complemento, the TimbreFiscalDigital and its attributes, and room for a
// provider's xsi:schemaLocation. A stamp answered alone holds no more.
inline constexpr std::size_t kNodosDelTimbre = 48;

// The failure's text when a call's total time-out passed while its answer was being read, checked
// or written.
inline constexpr const char* kPlazoAgotadoAlRevisar =
    "Error de Conexion: se agoto el tiempo de espera al revisar la respuesta del PAC";

// A cancellation whose answer could not be read within the call's time-out: it may have happened.
inline constexpr const char* kCancelacionIncierta =
    "Error de Conexion: se agoto el tiempo de espera al revisar la respuesta del PAC; no se sabe si cancelo el CFDI";
// Ends the text of a cancellation request that was sent and got no whole answer (a time-out, a
// connection cut): the provider may have cancelled.
inline constexpr const char* kSinSaberSiCancelo = "; no se sabe si cancelo el CFDI";

// What a provider's text (a message, a status, a refusal) may hold once read: far more than any
// genuine one. Beyond it the text is cut, with its length, as the log does: it goes into the
// job file and the caller's box.
inline constexpr std::size_t kMaxTextoDelPAC = 8192;
std::string TextoAcotado(std::string texto, std::size_t maximo = kMaxTextoDelPAC);
// A cancellation acknowledgement (the tax authority's signed answer, a few kilobytes) is never
// larger than this; a larger one is no acknowledgement.
inline constexpr std::size_t kMaxAcuse = 64 * 1024;
// A value of an account summary or a balance (a number, a date) is never longer than this.
inline constexpr std::size_t kMaxValorDeSaldo = 64;

// How a stamping request that brought no stamp ended. Only after NoEnviado or Rechazo can no
// stamp exist at that provider, so only then may another provider be asked for one.
enum class FalloTimbrado {
  NoEnviado,  // the request never left this machine
  Rechazo,    // the provider answered with a refusal of this document in its protocol's terms
  Incierto,   // anything else: an error page, a garbled or empty answer, a cut or late answer,
              // "already stamped", a stamp that does not fit
};
// A provider's refusal text that rules a stamp out: coded ("(302) ...", "302 - ...",
// "302.Sello ...") or one of the known refusals, and never "already stamped".
bool TextoDeRechazo(const std::string& texto);
// "Already stamped" in any of the providers' wordings (code 307).
bool TextoYaTimbrado(const std::string& texto);

// What the clients read of a CFDI 3.3 given as XML text.
struct DatosComprobante {
  bool esCFDI33 = false;
  std::string rfcEmisor;
  std::string sello;
  bool tieneAddenda = false;
  // '<' when a value of the document (an attribute, an element's text) holds that character,
  // else '>' when one holds that, else 0: whatever form the text wrote it in.
  char caracterInvalido = 0;
  // The parsed document it was read from, when it was read from one (owned by the caller, who
  // keeps it for the call): the sent document's tree for the comparison with the answer, so it
  // is not parsed again.
  ::_xmlDoc* documento = nullptr;
};
DatosComprobante LeerComprobante(const std::string& xml);
// The same, read from a document already parsed (the text it would write out gives the same).
DatosComprobante LeerComprobante(::_xmlDoc* documento);

// The root element's XML text without its cfdi:Addenda (and without a root child DEERE, which
// goes with it): every other byte of the root as `xml` wrote it. False when the text is no CFDI or
// has no Addenda.
bool QuitarAddenda(const std::string& xml, std::string& sinAddenda);
// `timbrado` with the Addenda of `original` appended as its root's last child, after the
// stamp's Complemento. `timbrado` unchanged when either has no CFDI root or `original` no Addenda.
std::string ReinsertarAddenda(const std::string& timbrado, const std::string& original);

// SelloCFD of a stamp given as the stamp's own XML (root tfd:TimbreFiscalDigital 1.1 with a
// UUID), or of the stamp inside a stamped CFDI's Complemento. Empty when there is no such stamp.
std::string SelloCFDDeTimbre(const std::string& xmlTimbre);
std::string SelloCFDDeTimbre(::_xmlDoc* timbre);
std::string SelloCFDDeComprobanteTimbrado(const std::string& xmlComprobante);
std::string SelloCFDDeComprobanteTimbrado(::_xmlDoc* documento);

}  // namespace selvar::pac
