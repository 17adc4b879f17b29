#include "engine/TextoPAC.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cfdUtils.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"

namespace selvar::pac {

namespace {

const char* const kNsCFDI = "http://www.sat.gob.mx/cfd/3";
const char* const kNsTFD = "http://www.sat.gob.mx/TimbreFiscalDigital";

struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberarDoc>;

// Provider answers are outside input: judged on their bytes first, read within the call's time.
Doc Analizar(const std::string& xml) { return Doc(xml::AnalizarAcotado(xml, 0)); }

bool Es(const xmlNode* n, const char* ns, const char* nombre) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         xmlStrEqual(n->ns->href, BAD_CAST ns) && xmlStrEqual(n->name, BAD_CAST nombre);
}

std::string Atributo(const xmlNode* n, const char* nombre) {
  xmlChar* v = xmlGetNoNsProp(n, BAD_CAST nombre);
  if (!v) return "";
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

xmlNode* Hijo(xmlNode* padre, const char* ns, const char* nombre) {
  for (xmlNode* c = padre ? padre->children : nullptr; c; c = c->next)
    if (Es(c, ns, nombre)) return c;
  return nullptr;
}

xmlNode* RaizCFDI33(xmlDoc* d) {
  xmlNode* raiz = d ? xmlDocGetRootElement(d) : nullptr;
  if (!Es(raiz, kNsCFDI, "Comprobante") || Atributo(raiz, "Version") != "3.3") return nullptr;
  return raiz;
}

std::string Volcar(xmlDoc* d, xmlNode* n) {
  xmlBuffer* b = xmlBufferCreate();
  xmlNodeDump(b, d, n, 0, 0);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<size_t>(xmlBufferLength(b)));
  xmlBufferFree(b);
  return s;
}

// '<' when a value (an attribute's or an element's text) under `raiz` holds one, else '>' when one
// holds that, else 0: what a serialiser writes "&lt;" and "&gt;", whatever form the text gave them
// (a reference, a '>' as it stands). CDATA sections, comments and instructions are written as
// they are, and hold no value of the document's.
char MenorOMayorEnUnValor(const xmlNode* raiz) {
  bool menor = false, mayor = false;
  auto revisar = [&](const xmlNode* texto) {
    for (; texto; texto = texto->next) {
      if (texto->type != XML_TEXT_NODE || !texto->content) continue;
      const char* c = reinterpret_cast<const char*>(texto->content);
      menor = menor || std::strchr(c, '<') != nullptr;
      mayor = mayor || std::strchr(c, '>') != nullptr;
    }
  };
  VigiaDePlazo vigia(1024);
  std::vector<const xmlNode*> pendientes{raiz};
  while (!pendientes.empty() && !menor) {
    vigia.Paso();
    const xmlNode* n = pendientes.back();
    pendientes.pop_back();
    for (const xmlAttr* a = n->properties; a; a = a->next) revisar(a->children);
    revisar(n->children);
    for (const xmlNode* c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) pendientes.push_back(c);
  }
  return menor ? '<' : mayor ? '>' : 0;
}

std::string SelloDeNodoTimbre(const xmlNode* t) {
  if (!Es(t, kNsTFD, "TimbreFiscalDigital") || Atributo(t, "Version") != "1.1" || Atributo(t, "UUID").empty())
    return "";
  return Atributo(t, "SelloCFD");
}

}  // namespace

std::string Reemplazar(const std::string& texto, const std::string& patron, const std::string& por) {
  if (patron.empty()) return texto;
  std::string out;
  size_t desde = 0;
  for (;;) {
    const auto p = texto.find(patron, desde);
    if (p == std::string::npos) break;
    out.append(texto, desde, p - desde);
    out += por;
    desde = p + patron.size();
  }
  out.append(texto, desde, std::string::npos);
  return out;
}

std::string LlenarPlantilla(const std::string& plantilla, const std::map<std::string, std::string>& valores) {
  std::string out;
  size_t i = 0;
  while (i < plantilla.size()) {
    bool hecho = false;
    if (plantilla[i] == '%') {
      for (const auto& [nombre, valor] : valores) {
        const std::string marca = "%" + nombre + "%";
        if (plantilla.compare(i, marca.size(), marca) == 0) {
          out += valor;
          i += marca.size();
          hecho = true;
          break;
        }
      }
    }
    if (!hecho) out += plantilla[i++];
  }
  return out;
}

namespace {

char Minuscula(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Case aside. A text that repeats the first characters of `s` would cost a search of every
// start, each as long as `s`: still one pass, `s` being a short word.
bool ContieneSinMayusculas(const std::string& texto, const std::string& s) {
  VigiaDePlazo vigia(1 << 16);
  for (std::size_t i = 0; i + s.size() <= texto.size(); ++i) {
    vigia.Paso();
    std::size_t k = 0;
    while (k < s.size() && Minuscula(texto[i + k]) == Minuscula(s[k])) ++k;
    if (k == s.size()) return true;
  }
  return false;
}

bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool Digito(char c) { return c >= '0' && c <= '9'; }

// Where a leading code may start: past the blanks and one optional "(". The text's start only,
// never a search through it.
std::size_t InicioDeCodigo(const std::string& texto) {
  std::size_t i = 0;
  while (i < texto.size() && Blanco(texto[i])) ++i;
  if (i < texto.size() && texto[i] == '(') ++i;
  return i;
}

}  // namespace

bool TextoYaTimbrado(const std::string& texto) {
  for (const char* s : {"previamente", "ya fue timbrado", "ya ha sido timbrado", "ya se encuentra timbrado"})
    if (ContieneSinMayusculas(texto, s)) return true;
  // "307" first, as a whole word.
  const std::size_t i = InicioDeCodigo(texto);
  if (texto.compare(i, 3, "307") != 0) return false;
  const std::size_t j = i + 3;
  return j >= texto.size() || !(std::isalnum(static_cast<unsigned char>(texto[j])) || texto[j] == '_');
}

bool TextoDeRechazo(const std::string& texto) {
  if (texto.empty() || texto.find('<') != std::string::npos || TextoYaTimbrado(texto)) return false;
  for (const char* s : {"No existen Folios disponibles", "El contribuyente aun no tiene folios",
                        "Fecha fuera de rango para timbrado", "Emisor no encontrado", "no cuenta con el regimen"})
    if (ContieneSinMayusculas(texto, s)) return true;
  // A code of three or four digits first, and some text after it.
  const std::size_t i = InicioDeCodigo(texto);
  if (i + 3 > texto.size() || !Digito(texto[i]) || !Digito(texto[i + 1]) || !Digito(texto[i + 2])) return false;
  for (std::size_t k = i + 3; k < texto.size(); ++k)
    if (!Blanco(texto[k])) return true;
  return false;
}

std::string RespuestaSinMensaje(long estado, const std::string& cuerpo) {
  const std::string http = "HTTP " + std::to_string(estado);
  if (estado < 200 || estado > 299) return "El PAC respondio con el error " + http;
  if (cuerpo.empty()) return "El PAC respondio sin contenido (" + http + ")";
  return "El PAC respondio sin timbre ni mensaje de error (" + http + ")";
}

std::string TextoAcotado(std::string texto, std::size_t maximo) {
  if (texto.size() <= maximo) return texto;
  std::size_t corte = maximo;
  // Never half a UTF-8 character.
  while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
  const std::size_t largo = texto.size();
  texto.resize(corte);
  texto.shrink_to_fit();
  return texto + " ...(texto cortado: mide " + std::to_string(largo) + " bytes)";
}

std::string MotivoRespuestaIlegible(const std::string& cuerpo) {
  if (const std::string codificacion = xml::CodificacionNoUTF8(cuerpo); !codificacion.empty())
    return "El PAC respondio en una codificacion que no se acepta (" + codificacion + "); se espera UTF-8";
  if (cuerpo.find('\0') != std::string::npos) return "El PAC respondio con bytes nulos; no es un texto UTF-8";
  const std::string forma = xml::MotivoFormaExcesiva(cuerpo);
  if (!forma.empty()) return "El PAC respondio con una forma que ningun CFDI tiene: " + forma;
  return "";
}

DatosComprobante LeerComprobante(const std::string& xml) {
  DatosComprobante d = LeerComprobante(Analizar(xml).get());
  d.documento = nullptr;  // freed here
  return d;
}

DatosComprobante LeerComprobante(xmlDoc* documento) {
  DatosComprobante d;
  xmlNode* raiz = RaizCFDI33(documento);
  if (!raiz) return d;
  d.esCFDI33 = true;
  d.documento = documento;
  d.sello = Atributo(raiz, "Sello");
  d.rfcEmisor = Atributo(Hijo(raiz, kNsCFDI, "Emisor"), "Rfc");
  d.tieneAddenda = Hijo(raiz, kNsCFDI, "Addenda") != nullptr;
  d.caracterInvalido = MenorOMayorEnUnValor(raiz);
  return d;
}

bool QuitarAddenda(const std::string& xml, std::string& sinAddenda) {
  sinAddenda.clear();
  Doc doc = Analizar(xml);
  xmlNode* raiz = RaizCFDI33(doc.get());
  xmlNode* nodo = Hijo(raiz, kNsCFDI, "Addenda");
  if (!nodo) return false;
  xmlNode* deere = nullptr;
  for (xmlNode* c = raiz->children; c && !deere; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "DEERE")) deere = c;
  // Their places among the root's elements.
  std::size_t elementos = 0, enAddenda = 0, enDeere = static_cast<std::size_t>(-1);
  for (const xmlNode* c = raiz->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (c == nodo) enAddenda = elementos;
    if (c == deere) enDeere = elementos;
    ++elementos;
  }
  // Every other byte of the root as the text wrote it: the document sent is the one sealed.
  xml::Tramo tramo;
  std::vector<xml::Tramo> hijos;
  if (xml::TramosDeLaRaiz(xml, tramo, hijos) && hijos.size() == elementos) {
    std::size_t desde = tramo.inicio;
    for (std::size_t k = 0; k < hijos.size(); ++k) {
      if (k != enAddenda && k != enDeere) continue;
      sinAddenda.append(xml, desde, hijos[k].inicio - desde);
      desde = hijos[k].fin;
    }
    sinAddenda.append(xml, desde, tramo.fin - desde);
    return true;
  }
  xmlUnlinkNode(nodo);
  xmlFreeNode(nodo);
  if (deere) {
    xmlUnlinkNode(deere);
    xmlFreeNode(deere);
  }
  sinAddenda = Volcar(doc.get(), raiz);
  return true;
}

std::string ReinsertarAddenda(const std::string& timbrado, const std::string& original) {
  Doc fuente = Analizar(original);
  Doc destino = Analizar(timbrado);
  xmlNode* addenda = Hijo(RaizCFDI33(fuente.get()), kNsCFDI, "Addenda");
  xmlNode* raiz = RaizCFDI33(destino.get());
  if (!addenda || !raiz) return timbrado;
  // The clone takes its namespaces from its new parent where that declares them, and declares
  // only what it used from its old ancestors and the new root lacks.
  xmlNode* copia = nullptr;
  if (xmlDOMWrapCloneNode(nullptr, fuente.get(), addenda, &copia, destino.get(), raiz, 1, 0) != 0 || !copia)
    return timbrado;
  if (!xmlAddChild(raiz, copia)) {
    xmlFreeNode(copia);
    return timbrado;
  }
  if (xmlDOMWrapReconcileNamespaces(nullptr, copia, 0) != 0) return timbrado;
  xmlChar* texto = nullptr;
  int largo = 0;
  xmlDocDumpMemoryEnc(destino.get(), &texto, &largo, "UTF-8");
  if (!texto) return timbrado;
  std::string s(reinterpret_cast<const char*>(texto), static_cast<size_t>(largo));
  xmlFree(texto);
  return s;
}

std::string SelloCFDDeTimbre(const std::string& xmlTimbre) { return SelloCFDDeTimbre(Analizar(xmlTimbre).get()); }

std::string SelloCFDDeTimbre(xmlDoc* timbre) { return timbre ? SelloDeNodoTimbre(xmlDocGetRootElement(timbre)) : ""; }

std::string SelloCFDDeComprobanteTimbrado(const std::string& xmlComprobante) {
  return SelloCFDDeComprobanteTimbrado(Analizar(xmlComprobante).get());
}

std::string SelloCFDDeComprobanteTimbrado(xmlDoc* documento) {
  xmlNode* complemento = Hijo(RaizCFDI33(documento), kNsCFDI, "Complemento");
  for (xmlNode* c = complemento ? complemento->children : nullptr; c; c = c->next)
    if (Es(c, kNsTFD, "TimbreFiscalDigital")) return SelloDeNodoTimbre(c);
  return "";
}

}  // namespace selvar::pac

namespace selvar::pac {

namespace {

// The UTF-8 bytes of the character a reference's body names ("60", "x3C"), or empty when it names
// none an XML document may hold.
std::string CaracterReferido(std::string_view cuerpo) {
  const bool hex = !cuerpo.empty() && (cuerpo[0] == 'x' || cuerpo[0] == 'X');
  if (hex) cuerpo.remove_prefix(1);
  if (cuerpo.empty() || cuerpo.size() > 8) return "";
  unsigned long v = 0;
  for (char c : cuerpo) {
    const int d = c >= '0' && c <= '9' ? c - '0'
                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : -1;
    if (d < 0) return "";
    v = v * (hex ? 16 : 10) + static_cast<unsigned long>(d);
  }
  const bool permitido = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                         (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
  if (!permitido) return "";
  std::string s;
  AgregarUTF8(s, static_cast<char32_t>(v));
  return s;
}

}  // namespace

constexpr std::size_t kTramoSinReferencias = std::size_t{1} << 20;

std::string TextoDeContenidoXML(const std::string& contenido) {
  static const std::pair<std::string_view, char> kPredefinidas[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  std::string salida;
  salida.reserve(contenido.size());
  VigiaDePlazo vigia;
  std::size_t i = 0;
  while (i < contenido.size()) {
    vigia.Paso();
    // The next reference or line end is looked for a megabyte at a time: a long run without one
    // is copied a piece at a time, the deadline read between them.
    const std::size_t ventana = std::min(contenido.size(), i + kTramoSinReferencias);
    std::size_t amp = i;
    while (amp < ventana && contenido[amp] != '&' && contenido[amp] != '\r') ++amp;
    salida.append(contenido, i, amp - i);
    if (amp == ventana) {
      i = ventana;
      if (i < contenido.size()) RevisarPlazo();
      continue;
    }
    if (contenido[amp] == '\r') {
      // A line end of the text (CR LF, or a CR alone, as the answer's lines were ended) is one LF
      // to a parser, before any reference is read: a CR written "&#13;" just before it stays a CR
      // of its own, never a second line end.
      salida += '\n';
      i = amp + (amp + 1 < contenido.size() && contenido[amp + 1] == '\n' ? 2 : 1);
      continue;
    }
    // A reference is short: its end is looked for only a few characters ahead, so the pass stays
    // linear whatever the text holds.
    const std::size_t hasta = std::min(contenido.size(), amp + 12);
    const void* pc = std::memchr(contenido.data() + amp + 1, ';', hasta - (amp + 1));
    const std::size_t fin = pc ? static_cast<std::size_t>(static_cast<const char*>(pc) - contenido.data())
                               : std::string::npos;
    std::string reemplazo;
    if (fin != std::string::npos) {
      const std::string_view cuerpo(contenido.data() + amp + 1, fin - amp - 1);
      if (!cuerpo.empty() && cuerpo[0] == '#') {
        reemplazo = CaracterReferido(cuerpo.substr(1));
      } else {
        for (const auto& [nombre, c] : kPredefinidas)
          if (cuerpo == nombre) reemplazo = std::string(1, c);
      }
    }
    if (reemplazo.empty()) {
      salida += '&';
      i = amp + 1;
    } else {
      salida += reemplazo;
      i = fin + 1;
    }
  }
  return salida;
}

}  // namespace selvar::pac
