#pragma once
// What a provider hands back as a stamped CFDI is taken only when it is the document sent plus
// one stamp of that document's seal, and its seal still verifies over its own original string.

#include <string>

struct _xmlDoc;

namespace selvar::pac {

// The failure text that starts every refusal of a stamped document; the program reads it as
// "the provider may hold a stamp".
extern const char* const kTimbreNoValido;
// Why an answer (a stamped CFDI, a stamp, a download) that does not parse is refused, on every
// road: it is no XML at all.
extern const char* const kRespuestaNoEsXml;

// Why `timbrado` is not `enviado` (the CFDI as sent, root cfdi:Comprobante) plus exactly one
// TimbreFiscalDigital in its Complemento whose SelloCFD is the document's Sello, with that Sello
// verifying; empty when it is. Formatting between elements, namespace declarations and the
// root's xsi:schemaLocation are not content; everything else (elements, attributes, text) is.
std::string MotivoTimbradoAjeno(_xmlDoc* enviado, _xmlDoc* timbrado);

// The same for a downloaded document, which has nothing sent beside it: a CFDI 3.3 with exactly
// one stamp of its own Sello, and that Sello verifying over its original string with the
// document's own certificate.
std::string MotivoDescargaInvalida(_xmlDoc* timbrado);

// Why the stamp in a stamped CFDI is not taken: not exactly one TimbreFiscalDigital in the whole
// document, not in the root's single Complemento, or not in the form of its 1.1 schema (exactly
// its attributes, the required ones present, no content). Empty when it is taken.
std::string MotivoTimbreEnComprobante(_xmlDoc* timbrado);
std::string MotivoTimbreEnComprobante(const std::string& timbrado);
// The same form for a stamp given alone (its root the TimbreFiscalDigital).
std::string MotivoTimbreSolo(const std::string& xmlTimbre);
std::string MotivoTimbreSolo(_xmlDoc* timbre);

// The download's check, and what is stored of it: besides MotivoDescargaInvalida, the stamp is of
// `uuidPedido` (when one was asked for) and the document holds nothing that no seal covers and
// that no stamping provider ever received (an Addenda, any element, attribute or text beyond what
// the CFDI 3.3 and complement schemas define, schemas off the tax authority's site). When taken, `aGuardar` is the document in UTF-8 under a
// declaration that says so, without comments or processing instructions.
// With `enviado` (the CFDI the caller sent to be stamped, without its Addenda), the download must
// instead be that document plus its stamp, as on the stamping roads: what the document sent holds
// beyond the schemas is then taken as its own, and an Addenda is still refused.
std::string MotivoDescargaInvalida(const std::string& descargado, const std::string& uuidPedido,
                                   std::string& aGuardar, _xmlDoc* enviado = nullptr);

// Why a CFDI holds more than the CFDI 3.3 schema and its complements' schemas define (elements,
// attributes, text; their values aside), or an Addenda, as the download refuses it. Empty when not.
std::string MotivoFueraDeLosEsquemas(_xmlDoc* cfdi);

// The check of a stamped CFDI that a user saved (from the tax authority's portal, say) before it is
// stored: everything MotivoDescargaInvalida(texto, "", aGuardar) checks; with `certificadoEmisor`
// (the issuer's certificate as Base64 of its DER form) the document's Certificado is that one, so
// its seal verified with the issuer's certificate; and the stamp's SelloSAT verifies over the
// stamp's original string (as the tax authority's TFD 1.1 transform builds it, Leyenda included
// when the stamp has one) with the tax authority's certificate numbered NoCertificadoSAT, read from
// "<carpetaSAT>/<NoCertificadoSAT>.cer" (DER or PEM). Empty when all holds; `aGuardar` is then what
// MotivoDescargaInvalida gives, else empty. When that certificate is not there the reason is empty
// too, `aGuardar` empty and `faltante` the path where it was looked for. It is looked for only once
// every other check has passed, so a missing certificate means nothing else was found wrong.
std::string MotivoCFDIGuardado(const std::string& texto, const std::string& certificadoEmisor,
                               const std::string& carpetaSAT, std::string& aGuardar, std::string& faltante);

// Comments and processing instructions taken out: no seal covers them, and an instruction such
// as xml-stylesheet would send the program that opens the file elsewhere. Blank text that is the
// whole content of an element the schemas give no text goes too: no seal covers it either, and the
// stored file would fail its schema. Anything else stays: blank text beside elements, and inside
// an element the library knows no schema for or whose schema gives it text, as the seal covered
// it. An Addenda, the issuer's own, is left whole (its comments and instructions too).
void QuitarLoQueNingunSelloCubre(_xmlDoc* documento);

// The same two checks on texts; a text that does not parse (kRespuestaNoEsXml), or declares a
// document type, is refused. Past the call's deadline they throw PlazoAgotado.
std::string MotivoTimbradoAjeno(const std::string& enviado, _xmlDoc* timbrado);
std::string MotivoTimbradoAjeno(const std::string& enviado, const std::string& timbrado);
std::string MotivoDescargaInvalida(const std::string& timbrado);

}  // namespace selvar::pac
