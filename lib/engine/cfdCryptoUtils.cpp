/*
 * Encodes and decodes Base64, hashes bytes through OpenSSL, and builds an enveloped XML signature
 * as text. FirmaXML ties the pieces together: it digests the canonical document, writes that
 * digest into a SignedInfo template, splices the result into a copy of the document, and
 * canonicalises and signs it there. That copy is used only to compute the signature; the caller
 * gets the Signature element alone and has to insert it before the root's end tag. Apart from
 * constant templates no state is shared, so calls need no set order.
 */
#include "engine/cfdCryptoUtils.h"

#include "model/FormaXml.h"

#include "engine/cfdUtils.h"

#include <array>
#include <memory>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/evp.h>

namespace selvar {

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlfabeto, so the two must change together. It gives -1 for "=" and blanks too, which
// is why Base64ToBytes handles those before calling it.
int ValorBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

const EVP_MD* Algoritmo(int type) { return AlgoritmoDigest(static_cast<TipoDigest>(type)); }

}  // namespace

std::string BytesToBase64(const unsigned char* bytes, size_t count) {
  std::string out;
  // Groups of three bytes, rounded up, at four characters each: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += kAlfabeto[(v >> 6) & 63];
    out += kAlfabeto[v & 63];
  }
  // A lone last byte still needs two symbols, its low bits filled with zeros: 0x4D gives the
  // indexes 19 and 16, so "TQ==".
  if (count - i == 1) {
    const unsigned v = bytes[i] << 16;
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += "==";
  } else if (count - i == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += kAlfabeto[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string BytesToBase64(const std::vector<unsigned char>& bytes) {
  return BytesToBase64(bytes.data(), bytes.size());
}

// Whatever was decoded before a failure stays in out, so its content counts only when the result
// is true.
bool Base64ToBytes(std::string_view text, std::vector<unsigned char>& out) {
  out.clear();
  unsigned acumulado = 0;
  int bits = 0;
  int relleno = 0;
  size_t simbolos = 0;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '=') {
      ++relleno;
      ++simbolos;
      continue;
    }
    const int v = ValorBase64(c);
    if (v < 0 || relleno > 0) return false;  // nothing may follow the padding
    // Old bits may run off the top of the accumulator without harm, since only the lowest bits + 6
    // are still unread.
    acumulado = (acumulado << 6) | static_cast<unsigned>(v);
    bits += 6;
    ++simbolos;
    // The pending bit count goes 6, 12 to 4, 10 to 2, 8 to 0, so a symbol completes at most one
    // byte and four symbols yield three.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((acumulado >> bits) & 0xFF));
    }
  }
  // Padding counts as symbols: "TQ==" has four and passes, "TQ" has two and fails. Empty or
  // all-blank text passes with no bytes.
  return simbolos % 4 == 0 && relleno <= 2;
}

std::vector<unsigned char> Digest(std::string_view data, TipoDigest tipo) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned len = 0;
  if (EVP_Digest(data.data(), data.size(), md.data(), &len, Algoritmo(tipo), nullptr) != 1)
    throw EOpenSSL("Digest failed.");
  // The buffer fits the largest digest OpenSSL has; len cuts it to the real size, 20 bytes for
  // SHA-1.
  return {md.begin(), md.begin() + len};
}

std::string HexDigest(std::string_view text, int type) {
  const auto corte = text.find('\0');
  if (corte != std::string_view::npos) text = text.substr(0, corte);
  const auto md = Digest(text, static_cast<TipoDigest>(type));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : md) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Hashes the whole view, zero bytes included, so for text with an embedded zero it covers other
// bytes than HexDigest does.
std::string Base64Digest(std::string_view text, int type) {
  return BytesToBase64(Digest(text, static_cast<TipoDigest>(type)));
}


namespace {

constexpr std::string_view kSignedInfo =
    "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
    "<Reference URI=\"\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
    "<DigestValue>%DigestValue%</DigestValue></Reference></SignedInfo>";

constexpr std::string_view kValorYLlave =
    "<SignatureValue>%SignatureValue%</SignatureValue><KeyInfo><X509Data><X509IssuerSerial>"
    "<X509IssuerName>%IssuerName%</X509IssuerName><X509SerialNumber>%SerialNumber%</X509SerialNumber>"
    "</X509IssuerSerial><X509Certificate>%cerb64%</X509Certificate></X509Data></KeyInfo>";

constexpr std::string_view kAperturaFirma = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";

// These deleters release the libxml2 objects on every exit, including the throws below.
struct LiberaDoc { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
struct LiberaXPathCtx { void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); } };
struct LiberaXPathObj { void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); } };
using DocPtr = std::unique_ptr<xmlDoc, LiberaDoc>;

// Replaces the first occurrence only, and returns the text unchanged when the mark is absent.
std::string Reemplazar(std::string texto, std::string_view marca, std::string_view valor) {
  const auto pos = texto.find(marca);
  if (pos != std::string::npos) texto.replace(pos, marca.size(), valor);
  return texto;
}

DocPtr Analizar(std::string_view xml) {
  DocPtr doc(xml::AnalizarAcotado(xml, 0));
  if (!doc) throw EOpenSSL("XMLSignature. Invalid XML document.");
  return doc;
}

// Canonical form of the whole document, or of the subtree selected by an XPath node-set expression.
std::string Canonico(xmlDoc* doc, const char* expresion) {
  // The node set belongs to nodos and conjunto merely borrows it, so both owners are declared out
  // here to outlive the canonicalisation call.
  std::unique_ptr<xmlXPathContext, LiberaXPathCtx> ctx;
  std::unique_ptr<xmlXPathObject, LiberaXPathObj> nodos;
  xmlNodeSet* conjunto = nullptr;
  if (expresion != nullptr) {
    ctx.reset(xmlXPathNewContext(doc));
    if (!ctx) throw EOpenSSL("XMLSignature. Canonicalization failed.");
    // XPath 1.0 takes an unprefixed name as having no namespace, so the expression needs this
    // prefix even though the document declares the namespace as its default.
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
    nodos.reset(xmlXPathEvalExpression(BAD_CAST expresion, ctx.get()));
    if (!nodos || !nodos->nodesetval || nodos->nodesetval->nodeNr == 0)
      throw EOpenSSL("XMLSignature. Canonicalization failed.");
    conjunto = nodos->nodesetval;
  }
  xmlChar* salida = nullptr;
  // A null node set means the whole document, and the 0 leaves comments out. The result is the
  // byte length, negative on failure.
  const int n = xmlC14NDocDumpMemory(doc, conjunto, XML_C14N_1_0, nullptr, 0, &salida);
  if (n < 0 || salida == nullptr) throw EOpenSSL("XMLSignature. Canonicalization failed.");
  std::string texto(reinterpret_cast<const char*>(salida), static_cast<size_t>(n));
  xmlFree(salida);
  return texto;
}

}  // namespace

std::string CanonicalXML(std::string_view xml) {
  DocPtr doc = Analizar(xml);
  return Canonico(doc.get(), nullptr);
}

std::string FirmaXML(std::string_view xml, std::string_view certificado, std::string_view llave) {
  if (certificado.empty()) throw EOpenSSL("XMLSignature. Error en Certificado");
  if (llave.empty()) throw EOpenSSL("XMLSignature. Error en Llave");

  // Enveloped transform then C14N: the document without its signature, canonicalised.
  const std::string digest = BytesToBase64(Digest(CanonicalXML(xml), kSHA1));
  // This same string goes into both the signed copy and the returned element; if they differed,
  // the signature would not verify.
  const std::string signedInfo = Reemplazar(std::string(kSignedInfo), "%DigestValue%", digest);

  TX509Certificate cert;
  cert.LoadFromText(certificado);
  TPKCS8 key;
  key.LoadFromText(llave);

  // SignedInfo is signed in its canonical form at its final place, with the namespaces in scope there.
  const auto cierre = xml.rfind("</");
  // The last "</" is taken as the root's end tag: in "<a><b/></a>" it is at 7, and the signature
  // goes between "<b/>" and "</a>". A self-closed root such as "<a/>" has none and is refused.
  if (cierre == std::string_view::npos) throw EOpenSSL("XMLSignature. Invalid XML document.");
  std::string firmado(xml.substr(0, cierre));
  firmado.append(kAperturaFirma).append(signedInfo).append("</Signature>").append(xml.substr(cierre));
  DocPtr doc = Analizar(firmado);
  // Canonicalisation writes only the nodes in the set, so attributes and namespace nodes are
  // selected explicitly along with elements and text. SignatureValue can be missing from the copy
  // because it lies outside SignedInfo.
  const std::string canonico =
      Canonico(doc.get(), "(//. | //@* | //namespace::*)[ancestor-or-self::ds:SignedInfo]");

  const std::string valor = BytesToBase64(key.Firmar(canonico, kSHA1));
  std::string resto = Reemplazar(std::string(kValorYLlave), "%SignatureValue%", valor);
  // The issuer and serial number become element text, so markup characters in them must be
  // escaped.
  resto = Reemplazar(std::move(resto), "%IssuerName%", XMLEscape(cert.IssuerName()));
  resto = Reemplazar(std::move(resto), "%SerialNumber%", XMLEscape(cert.SerialNumber()));
  resto = Reemplazar(std::move(resto), "%cerb64%", cert.CertificateText());
  return std::string(kAperturaFirma) + signedInfo + resto + "</Signature>";
}

// Empty inputs are answered before any signing work, the certificate first, so that message wins
// when both are empty.
std::string XMLSignature(std::string_view xml, std::string_view certificado, std::string_view llave) {
  if (certificado.empty()) return "<error>XMLSignature. Error en Certificado</error>";
  if (llave.empty()) return "<error>XMLSignature. Error en Llave</error>";
  try {
    return FirmaXML(xml, certificado, llave);
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace selvar
