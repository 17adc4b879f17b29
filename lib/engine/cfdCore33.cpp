#include "engine/cfdCore33.h"

#include <algorithm>
#include "engine/cfdUtils.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include "engine/TransformacionSAT.h"
#include "engine/cfdCryptoUtils.h"
#include "platform/ArchivoCompleto.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"
#include "model/XmlDomInternal.h"

namespace selvar {

namespace {

constexpr const char* kVacio =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\"/>";

// Where the first element starts in a document's text: after its declaration, processing
// instructions and comments.
size_t InicioDeRaiz(const std::string& documento) {
  size_t inicio = 0;
  while (inicio < documento.size()) {
    if (documento.compare(inicio, 2, "<?") == 0) {
      inicio = documento.find("?>", inicio);
      inicio = inicio == std::string::npos ? documento.size() : inicio + 2;
    } else if (documento.compare(inicio, 4, "<!--") == 0) {
      inicio = documento.find("-->", inicio);
      inicio = inicio == std::string::npos ? documento.size() : inicio + 3;
    } else if (documento[inicio] == '<') {
      break;
    } else {
      ++inicio;
    }
  }
  return inicio;
}

// Line breaks outside the root element become CR LF; the root's own text is left as it is.
std::string FinesDeLineaCRLF(const std::string& documento, std::string_view raiz) {
  size_t inicio = InicioDeRaiz(documento);
  if (raiz.empty() || documento.compare(inicio, raiz.size(), raiz) != 0) inicio = documento.size();
  const size_t fin = inicio == documento.size() ? inicio : inicio + raiz.size();
  auto crlf = [](std::string_view parte) {
    std::string s;
    for (size_t i = 0; i < parte.size(); ++i) {
      if (parte[i] == '\n' && (i == 0 || parte[i - 1] != '\r')) s += '\r';
      s += parte[i];
    }
    return s;
  };
  std::string salida = crlf(std::string_view(documento).substr(0, inicio));
  std::string cola = crlf(std::string_view(documento).substr(fin));
  if (cola.size() < 2 || cola.compare(cola.size() - 2, 2, "\r\n") != 0) cola += "\r\n";
  salida.reserve(salida.size() + (fin - inicio) + cola.size());
  // The root's text, a document's whole size, is copied a megabyte at a time, the deadline read
  // between the pieces.
  constexpr size_t kTramo = size_t{1} << 20;
  for (size_t i = inicio; i < fin; i += kTramo) {
    if (i > inicio) RevisarPlazo();
    salida.append(documento, i, std::min(kTramo, fin - i));
  }
  salida += cola;
  return salida;
}

// The UTF-8 text in another encoding, through iconv; nothing when iconv does not know it or
// cannot write the text in it.
std::optional<std::string> DeUTF8(const std::string& texto, const char* codificacion) {
  const iconv_t conversor = ::iconv_open(codificacion, "UTF-8");
  if (conversor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string salida(texto.size() * 4 + 16, '\0');
  char* entrada = const_cast<char*>(texto.data());
  size_t quedan = texto.size();
  char* destino = salida.data();
  size_t libres = salida.size();
  const bool ok = ::iconv(conversor, &entrada, &quedan, &destino, &libres) != static_cast<size_t>(-1) &&
                  ::iconv(conversor, nullptr, nullptr, &destino, &libres) != static_cast<size_t>(-1);
  ::iconv_close(conversor);
  if (!ok) return std::nullopt;
  salida.resize(salida.size() - libres);
  return salida;
}

// Whether the encoding writes ASCII byte for byte, so that line breaks can be found in its bytes
// (UTF-8, ISO-8859-1, Windows-1252); UTF-16 and the like do not.
bool EscribeASCIITalCual(const char* codificacion) {
  if (::strcasecmp(codificacion, "UTF-8") == 0) return true;
  const std::string prueba = "<?\r\n-->";
  const std::optional<std::string> escrito = DeUTF8(prueba, codificacion);
  return !escrito || *escrito == prueba;
}

// Writes beside the target and renames over it, so a failed write never leaves half a document.
// Within a provider call the write reads the call's deadline and, once it has passed, stops with
// PlazoAgotado, the file as it was.
void EscribirReemplazando(const std::string& ruta, const std::string& bytes) {
  try {
    selvar::EscribirArchivoCompleto(ruta, bytes, 0666, RevisarPlazo);
  } catch (const PlazoAgotado&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw xml::XmlError(e.what());
  }
}

std::string AtributoDeHijo(const model::cfdv33::IXMLComprobante& raiz, const char* hijo, const char* atributo) {
  const xml::Node nodo = raiz.ChildNodes().FindNode(hijo);
  return nodo ? nodo.GetAttribute(atributo).value_or("") : std::string();
}

}  // namespace

TCFD33::TCFD33() {
  Document.LoadFromXML(kVacio);
  Root = model::cfdv33::BindRoot(Document);
  Root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  Root.SetAttribute("xsi:schemaLocation",
                    "http://www.sat.gob.mx/cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd");
  Root.Set_Version("3.3");
}

namespace {

// A root named ...Comprobante... with Version="3.3" puts both marks into the document's text, so
// the text need not be written out to look for them.
bool RaizComprobante33(const xmlDoc* doc) {
  const xmlNode* raiz = xmlDocGetRootElement(doc);
  if (!raiz || !raiz->name || !std::strstr(reinterpret_cast<const char*>(raiz->name), "Comprobante")) return false;
  for (const xmlAttr* a = raiz->properties; a; a = a->next) {
    const xmlNode* valor = a->children;
    if (xmlStrEqual(a->name, BAD_CAST "Version") && valor && !valor->next && valor->type == XML_TEXT_NODE &&
        xmlStrEqual(valor->content, BAD_CAST "3.3"))
      return true;
  }
  return false;
}

}  // namespace

bool TCFD33::CargarDeTexto(const std::string& texto) {
  xml::XmlDocument ninguno;
  return CargarDeTexto(texto, std::move(ninguno));
}

bool TCFD33::CargarDeTexto(const std::string& texto, xml::XmlDocument&& analizado) {
  raizEscrita_.reset();
  leidoTalCual_ = false;
  if (texto.empty() || TieneDTD(texto)) return false;
  try {
    // Every character of a loaded CFDI may be under its seal (the transform copies the text of
    // elements it has no rule for, blanks beside their children too): none is dropped.
    if (analizado.Active() && analizado.KeepsBlanks()) {
      Document = std::move(analizado);
      leidoTalCual_ = true;
    } else {
      try {
        Document.LoadFromXML(texto, xml::Blanks::Keep);
        leidoTalCual_ = true;
      } catch (const xml::XmlError&) {
        // A document written in the ANSI code page under a declaration that names UTF-8.
        Document.LoadFromXML(DeWindows1252(texto), xml::Blanks::Keep);
      }
    }
    // A declaration the prolog scan could not see (another encoding): refused all the same.
    const xmlDoc* doc = Document.dom()->doc();
    if (doc->intSubset || doc->extSubset) return false;
    if (!RaizComprobante33(doc)) {
      const std::string xml = Document.XML();
      if (xml.find("Comprobante") == std::string::npos || xml.find("Version=\"3.3\"") == std::string::npos)
        return false;
    }
    Root = model::cfdv33::BindRoot(Document);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCFD33::CargarDeArchivo(const std::string& ruta, bool conservarRaiz) {
  addendaEscrita_.reset();
  raizEscrita_.reset();
  std::string texto;
  try {
    // No larger than any file the library reads whole, and only a regular file (never a FIFO
    // that would hold the job).
    bool existe = false;
    texto = LeerArchivoCompleto(ruta, &existe);
    if (!existe) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (!CargarDeTexto(texto)) return false;
  RecordarAddendaEscrita(texto);
  if (conservarRaiz) RecordarRaizEscrita(texto);
  return true;
}

void TCFD33::RecordarRaizEscrita(const std::string& texto) {
  raizEscrita_.reset();
  // Only UTF-8 read as it stands: a provider reads the document sent as UTF-8, and a file in
  // another encoding, or read as Windows-1252, is sent as the library writes it.
  if (!leidoTalCual_ || !xml::CodificacionNoUTF8(texto).empty()) return;
  xml::Tramo raiz;
  std::vector<xml::Tramo> hijos;
  if (!xml::TramosDeLaRaiz(texto, raiz, hijos)) return;
  raizEscrita_ = texto.substr(raiz.inicio, raiz.fin - raiz.inicio);
}

namespace {

std::string ValorDeAtributo(const std::string& v) {
  std::string s;
  for (char c : v) {
    if (c == '&') s += "&amp;";
    else if (c == '<') s += "&lt;";
    else if (c == '"') s += "&quot;";
    else s += c;
  }
  return s;
}

}  // namespace

void TCFD33::RecordarAddendaEscrita(const std::string& texto) {
  addendaEscrita_.reset();
  const xml::Node addenda = Root.ChildNodes().FindNode("Addenda");
  if (!addenda) return;
  try {
    // The text as the parser read it: in UTF-8.
    std::optional<std::string> convertido;
    if (const std::string codificacion = xml::CodificacionNoUTF8(texto); !codificacion.empty()) {
      convertido = xml::TextInUTF8(texto, codificacion);
      if (!convertido) return;
    } else if (!xmlCheckUTF8(reinterpret_cast<const xmlChar*>(texto.c_str()))) {
      convertido = DeWindows1252(texto);
    }
    const std::string& utf8 = convertido ? *convertido : texto;
    std::size_t indice = 0;
    for (const xmlNode* c = Root.raw()->children; c && c != addenda.raw(); c = c->next)
      indice += c->type == XML_ELEMENT_NODE ? 1 : 0;
    xml::Tramo raiz;
    std::vector<xml::Tramo> hijos;
    if (!xml::TramosDeLaRaiz(utf8, raiz, hijos) || indice >= hijos.size()) return;
    AddendaEscrita escrita;
    escrita.bytes = utf8.substr(hijos[indice].inicio, hijos[indice].fin - hijos[indice].inicio);
    // Those bytes read under the root's own namespace bindings must be the Addenda just loaded.
    std::string envoltura = "<e";
    bool defecto = false;
    for (const xmlNs* ns = Root.raw()->nsDef; ns; ns = ns->next) {
      const std::string prefijo = xml::detail::S(ns->prefix), href = xml::detail::S(ns->href);
      escrita.espacios.emplace_back(prefijo, href);
      envoltura += " xmlns" + (prefijo.empty() ? "" : ":" + prefijo) + "=\"" + ValorDeAtributo(href) + "\"";
      defecto = defecto || prefijo.empty();
    }
    if (!defecto) escrita.espacios.emplace_back("", "");
    envoltura += ">" + escrita.bytes + "</e>";
    xml::XmlDocument leida;
    leida.LoadFromXML(std::move(envoltura), xml::Blanks::Keep);
    xmlNode* hijo = leida.DocumentElement().raw()->children;
    while (hijo && hijo->type != XML_ELEMENT_NODE) hijo = hijo->next;
    if (!hijo || hijo->next) return;
    escrita.forma = addenda.XML();
    if (xml::Node(leida.dom(), hijo).XML() != escrita.forma) return;
    addendaEscrita_ = std::move(escrita);
  } catch (const PlazoAgotado&) {
    throw;
  } catch (const std::exception&) {
    // Saved as its tree then.
  }
}

std::optional<std::string> TCFD33::ConAddendaEscrita(bool declaracion) const {
  if (!addendaEscrita_ || !Root) return std::nullopt;
  xmlDoc* doc = Document.dom()->doc();
  xmlNode* raiz = Root.raw();
  if (raiz->next) return std::nullopt;
  const xml::Node addenda = Root.ChildNodes().FindNode("Addenda");
  if (!addenda) return std::nullopt;
  for (const xmlNode* c = addenda.raw()->next; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return std::nullopt;
  for (const auto& [prefijo, href] : addendaEscrita_->espacios) {
    const xmlNs* ns = xmlSearchNs(doc, raiz, prefijo.empty() ? nullptr : BAD_CAST prefijo.c_str());
    if (href.empty() ? ns != nullptr : (!ns || xml::detail::S(ns->href) != href)) return std::nullopt;
  }
  if (addenda.XML() != addendaEscrita_->forma) return std::nullopt;
  // The Addenda written as a comment that nothing else can hold, then its bytes in its place.
  std::random_device azar;
  std::string marca = "selvar-addenda-";
  for (int k = 0; k < 4; ++k) {
    char trozo[9];
    std::snprintf(trozo, sizeof trozo, "%08x", static_cast<unsigned>(azar()));
    marca += trozo;
  }
  xmlNode* lugar = xmlNewDocComment(doc, BAD_CAST marca.c_str());
  if (!lugar) return std::nullopt;
  xmlReplaceNode(addenda.raw(), lugar);
  struct Devolver {
    xmlNode* addenda;
    xmlNode* lugar;
    ~Devolver() {
      xmlReplaceNode(lugar, addenda);
      xmlFreeNode(lugar);
    }
  } devolver{addenda.raw(), lugar};
  const std::string todo = xml::detail::Dump(reinterpret_cast<xmlNode*>(doc), true, declaracion, "UTF-8");
  const std::string comentario = "<!--" + marca + "-->";
  const std::size_t p = todo.find(comentario);
  if (p == std::string::npos || todo.find(comentario, p + 1) != std::string::npos) return std::nullopt;
  std::string salida;
  salida.reserve(todo.size() - comentario.size() + addendaEscrita_->bytes.size());
  // A document's whole size, copied a megabyte at a time with the deadline read between the pieces.
  auto copiar = [&](std::string_view parte) {
    constexpr std::size_t kTramo = std::size_t{1} << 20;
    for (std::size_t i = 0; i < parte.size(); i += kTramo) {
      RevisarPlazo();
      salida.append(parte.substr(i, kTramo));
    }
  };
  copiar(std::string_view(todo).substr(0, p));
  copiar(addendaEscrita_->bytes);
  copiar(std::string_view(todo).substr(p + comentario.size()));
  return salida;
}

void TCFD33::GuardarEnArchivoUTF8(const std::string& ruta) const { Guardar(ruta, true); }

void TCFD33::GuardarEnArchivo(const std::string& ruta) const { Guardar(ruta, false); }

void TCFD33::Guardar(const std::string& ruta, bool siempreUTF8) const {
  if (!Document.Active()) throw xml::XmlError("Cannot save an inactive XML document");
  xmlDoc* doc = Document.dom()->doc();
  const char* codificacion = doc->encoding && !siempreUTF8 ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  // What XML() would begin with: its declaration, or a first processing instruction named xml….
  const xmlNode* primero = doc->children;
  const bool declaracion = siempreUTF8 || Document.HasDeclaration() ||
                           (primero && primero->type == XML_PI_NODE && primero->name &&
                            std::strncmp(reinterpret_cast<const char*>(primero->name), "xml", 3) == 0);
  if (EscribeASCIITalCual(codificacion)) {
    std::optional<std::string> escrito;
    if (::strcasecmp(codificacion, "UTF-8") == 0) escrito = ConAddendaEscrita(declaracion);
    const std::string todo =
        escrito ? std::move(*escrito) : xml::detail::Dump(reinterpret_cast<xmlNode*>(doc), true, declaracion, codificacion);
    // The document's text writes each top-level node followed by a line break: a root that is
    // the last node is the rest of the text but that break, with no need to write it again.
    std::string aparte;
    std::string_view raiz;
    if (Root && Root.raw()->next == nullptr && !todo.empty() && todo.back() == '\n') {
      const size_t inicio = InicioDeRaiz(todo);
      if (inicio < todo.size()) raiz = std::string_view(todo).substr(inicio, todo.size() - 1 - inicio);
    } else if (Root) {
      aparte = xml::detail::Dump(Root.raw(), false, false, codificacion);
      raiz = aparte;
    }
    EscribirReemplazando(ruta, FinesDeLineaCRLF(todo, raiz));
    return;
  }
  // A line break of UTF-16 is more than one byte: the breaks are set in the UTF-8 form, which is
  // then written whole in the document's encoding. Such a file needs a declaration that names
  // its encoding to be read again.
  const std::string enUTF8 = xml::detail::Dump(reinterpret_cast<xmlNode*>(doc), true, true, "UTF-8");
  std::string todo = enUTF8;
  const std::string utf8 = "encoding=\"UTF-8\"";
  if (const size_t p = todo.find(utf8); p != std::string::npos && p < todo.find("?>"))
    todo.replace(p, utf8.size(), "encoding=\"" + std::string(codificacion) + "\"");
  const std::string raiz = Root ? xml::detail::Dump(Root.raw(), false, false, "UTF-8") : std::string();
  const std::optional<std::string> bytes = DeUTF8(FinesDeLineaCRLF(todo, raiz), codificacion);
  if (!bytes) throw xml::XmlError("Cannot write the file " + ruta + " in the encoding " + codificacion);
  // A file whose first bytes do not tell a reader its encoding (UTF-7, for one) could never be
  // read again: such a document is written in UTF-8.
  if (bytes->size() < 4 ||
      xmlDetectCharEncoding(reinterpret_cast<const xmlChar*>(bytes->data()), 4) == XML_CHAR_ENCODING_NONE)
    return EscribirReemplazando(ruta, FinesDeLineaCRLF(enUTF8, raiz));
  EscribirReemplazando(ruta, *bytes);
}

std::string TCFD33::CadenaOriginal() const {
  return CadenaOriginalSAT(Document.dom()->doc());
}

std::string TCFD33::CadenaOriginalTFD() const {
  if (!TieneTimbre()) return {};
  const auto& t = Timbre11.Root;
  std::string cadena = "|";
  for (const std::string& campo : {t.Get_Version(), t.Get_UUID(), t.Get_FechaTimbrado(), t.Get_RfcProvCertif(),
                                   t.Get_SelloCFD(), t.Get_NoCertificadoSAT()})
    cadena += "|" + NormalizarEspacios(campo);
  return cadena + "||";
}

bool TCFD33::TieneTimbre() const { return CargarComplemento("tfd:TimbreFiscalDigital"); }

bool TCFD33::TieneAddenda() const { return static_cast<bool>(Root.ChildNodes().FindNode("Addenda")); }

void TCFD33::QuitarAddenda() {
  raizEscrita_.reset();
  Root.ChildNodes().Delete("Addenda");
  Root.ChildNodes().Delete("DEERE", "");
}

void TCFD33::AddendaAlFinal() {
  const xml::Node addenda = Root.ChildNodes().FindNode("Addenda");
  if (!addenda) return;
  xmlNode* nodo = addenda.raw();
  // Only an element after it moves it: the blank text that closes the root stays where it is.
  bool elementoDespues = false;
  for (const xmlNode* c = nodo->next; c && !elementoDespues; c = c->next) elementoDespues = c->type == XML_ELEMENT_NODE;
  if (!elementoDespues) return;
  raizEscrita_.reset();
  xmlUnlinkNode(nodo);
  xmlAddChild(Root.raw(), nodo);
}

std::string TCFD33::CalcularTransaccionID() const {
  std::string semilla = Root.GetAttribute("Folio").has_value() ? Root.GetAttribute("Folio").value()
                                                                : Root.GetAttribute("Fecha").value_or("");
  semilla += AtributoDeHijo(Root, "Emisor", "Rfc");
  semilla += AtributoDeHijo(Root, "Receptor", "Rfc");
  semilla += Root.GetAttribute("Total").value_or("");
  return DigitosDeTransaccion(HexDigest(semilla, kSHA1));
}

std::string DigitosDeTransaccion(const std::string& digestoHex) {
  std::string digitos;
  std::string digesto = digestoHex;
  for (int vuelta = 0; vuelta < 64; ++vuelta) {
    for (char c : digesto) {
      if (c >= '1' && c <= '9') digitos += c;
      if (digitos.size() == 8) return digitos;
    }
    digesto = HexDigest(digesto, kSHA1);
  }
  // Unreachable in practice: 64 digests without eight digits among them.
  digitos.resize(8, '1');
  return digitos;
}

std::string TCFD33::Sellar(const std::string& certificado, const std::string& llave) {
  return Sellar(certificado, llave, std::chrono::system_clock::now());
}

std::string TCFD33::Sellar(const std::string& certificado, const std::string& llave, FechaUTC ahora) {
  try {
    TX509Certificate cert;
    TPKCS8 key;
    cert.LoadFromText(certificado);
    key.LoadFromText(llave);
    return Sellar(cert, key, ahora);
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string TCFD33::Sellar(const TX509Certificate& cert, const TPKCS8& key, FechaUTC ahora) {
  cadenaSellada_.clear();
  raizEscrita_.reset();
  try {
    // NoCertificado is the serial's bytes read as characters: only digits make one.
    const std::string serie = cert.SerialNumber();
    if (serie.empty() || !std::all_of(serie.begin(), serie.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return "El numero de serie del certificado no esta formado por digitos: no puede ser el NoCertificado del CFDI";
    if (!(ahora > cert.NotBefore() && ahora < cert.NotAfter())) return "Certificado fuera de vigencia";
    if (!key.Corresponde(cert)) return "El Certificado y la Llave no se corresponden";
    Root.Set_NoCertificado(serie);
    Root.Set_Certificado(cert.CertificateText());
    const std::string cadena = CadenaOriginal();
    // Only a signature the certificate verifies becomes the seal.
    const std::vector<unsigned char> firma = key.FirmarVerificado(cadena, kSHA256, cert);
    Root.Set_Sello(BytesToBase64(firma));
    cadenaSellada_ = cadena;
    return "OK";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace selvar
