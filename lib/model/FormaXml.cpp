#include "model/FormaXml.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "model/Plazo.h"

namespace selvar::xml {

namespace {

// Position just past `fin` from `desde`, or the text's end.
std::size_t Pasar(std::string_view t, std::size_t desde, std::string_view fin) {
  const std::size_t p = t.find(fin, desde);
  return p == std::string_view::npos ? t.size() : p + fin.size();
}

bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name from the text, as a reason may show it.
std::string Legible(std::string_view s) {
  std::string r;
  for (char c : s.substr(0, 40)) r += (c >= 0x21 && c <= 0x7e) ? c : '?';
  return s.size() > 40 ? r + "..." : r;
}

std::string Mayusculas(std::string_view s) {
  std::string r;
  for (char c : s) r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// The byte scan: why `t` is refused, or empty; `nodos` receives the tree's nodes it counts (see
// NodosDe) as far as it read. At most `maxNodos` of them, and those with the runs of text between
// tags at most one for each `bytesPorNodo` bytes of the text (kMinNodos at least).
std::string Escanear(std::string_view t, std::size_t maxNodos, std::size_t bytesPorNodo, std::size_t& nodos) {
  std::size_t profundidad = 0;
  std::size_t elementos = 0;
  std::size_t espacios = 0;
  std::size_t textos = 0;
  const std::size_t maxConTextos =
      bytesPorNodo == 0 ? static_cast<std::size_t>(-1) : std::max(kMinNodos, t.size() / bytesPorNodo);
  nodos = 0;
  std::size_t i = 0;
  // A run of text between the last construct and the next one is a node of its own.
  auto contar = [&](std::size_t abre, std::size_t sumar) -> bool {
    if (abre > i) ++textos;
    nodos += sumar;
    return nodos > maxNodos || nodos + textos > maxConTextos;
  };
  const std::string kDemasiados = "trae mas elementos y atributos que los que un CFDI de su tamano tiene";
  // Every step reads on from the last one's end; the deadline is read as it goes.
  VigiaDePlazo vigia(1 << 14);
  while (i < t.size()) {
    vigia.Paso();
    const std::size_t abre = t.find('<', i);
    if (abre == std::string_view::npos) {
      if (contar(t.size(), 0)) return kDemasiados;
      break;
    }
    const std::string_view resto = t.substr(abre);
    if (resto.starts_with("<!--")) {
      if (contar(abre, 1)) return kDemasiados;
      i = Pasar(t, abre + 4, "-->");
    } else if (resto.starts_with("<![CDATA[")) {
      if (contar(abre, 1)) return kDemasiados;
      i = Pasar(t, abre + 9, "]]>");
    } else if (resto.starts_with("<?")) {
      // The XML declaration is no node; any other instruction is.
      if (contar(abre, resto.starts_with("<?xml ") && elementos == 0 ? 0 : 1)) return kDemasiados;
      i = Pasar(t, abre + 2, "?>");
    } else if (resto.starts_with("<!")) {
      // <!DOCTYPE, <!ENTITY, <!ELEMENT...: no CFDI, stamp or answer has one.
      return "trae una declaracion de tipo de documento o de entidades (" + Legible(resto.substr(0, 9)) + ")";
    } else if (resto.starts_with("</")) {
      if (contar(abre, 0)) return kDemasiados;
      if (profundidad > 0) --profundidad;
      i = Pasar(t, abre + 2, ">");
    } else {
      // A start tag: every "=" outside quotes starts an attribute's value; a name that starts
      // with "xmlns" after a blank declares a namespace.
      std::size_t atributos = 0;
      std::size_t declaraciones = 0;
      char comilla = 0;
      std::size_t k = abre + 1;
      bool vacio = false;
      for (; k < t.size(); ++k) {
        vigia.Paso();
        const char c = t[k];
        if (comilla) {
          if (c == comilla) comilla = 0;
        } else if (c == '"' || c == '\'') {
          comilla = c;
        } else if (c == '=') {
          if (++atributos > kMaxAtributosPorElemento)
            return "un elemento trae mas de " + std::to_string(kMaxAtributosPorElemento) + " atributos";
        } else if (Blanco(c)) {
          if (t.compare(k + 1, 5, "xmlns") == 0 && k + 6 < t.size() &&
              (t[k + 6] == '=' || t[k + 6] == ':' || Blanco(t[k + 6]))) {
            if (++declaraciones > kMaxEspaciosPorElemento)
              return "un elemento declara mas de " + std::to_string(kMaxEspaciosPorElemento) +
                     " espacios de nombres";
          }
        } else if (c == '>') {
          vacio = k > abre + 1 && t[k - 1] == '/';
          break;
        } else if (c == '<') {
          break;  // not well formed: the parser says so
        }
      }
      ++elementos;
      espacios += declaraciones;
      // An attribute is two nodes of the tree: itself and its value's text.
      if (contar(abre, 1 + 2 * (atributos - std::min(atributos, declaraciones)))) return kDemasiados;
      if (espacios > elementos + kMaxEspaciosLibres)
        return "declara mas espacios de nombres que los que un CFDI usa";
      // An empty element stands one level down too, without staying there.
      if (profundidad + 1 > kMaxProfundidad)
        return "los elementos se anidan en mas de " + std::to_string(kMaxProfundidad) + " niveles";
      if (!vacio) ++profundidad;
      i = k < t.size() && t[k] == '>' ? k + 1 : k;
    }
  }
  return "";
}

}  // namespace

bool TramosDeLaRaiz(std::string_view t, Tramo& raiz, std::vector<Tramo>& hijos) {
  constexpr std::size_t npos = std::string_view::npos;
  hijos.clear();
  VigiaDePlazo vigia(1024);
  auto pasar = [&](std::size_t desde, std::string_view cierre) {
    const std::size_t p = t.find(cierre, desde);
    return p == npos ? npos : p + cierre.size();
  };
  // Past the '>' of the tag that starts at `desde`, its quoted values skipped.
  auto finDeEtiqueta = [&](std::size_t desde) {
    for (std::size_t j = desde + 1; j < t.size(); ++j) {
      if (t[j] == '"' || t[j] == '\'') {
        j = t.find(t[j], j + 1);
        if (j == npos) return npos;
      } else if (t[j] == '>') {
        return j + 1;
      }
    }
    return npos;
  };
  std::size_t i = 0;
  for (;;) {
    vigia.Paso();
    i = t.find('<', i);
    if (i == npos) return false;
    if (t.compare(i, 4, "<!--") == 0) {
      i = pasar(i + 4, "-->");
    } else if (t.compare(i, 2, "<?") == 0) {
      i = pasar(i + 2, "?>");
    } else if (t.compare(i, 2, "<!") == 0) {
      return false;
    } else {
      break;
    }
    if (i == npos) return false;
  }
  raiz.inicio = i;
  i = finDeEtiqueta(i);
  if (i == npos) return false;
  if (t[i - 2] == '/') {
    raiz.fin = i;
    return true;
  }
  std::size_t profundidad = 1;
  for (;;) {
    vigia.Paso();
    i = t.find('<', i);
    if (i == npos) return false;
    if (t.compare(i, 4, "<!--") == 0) {
      i = pasar(i + 4, "-->");
    } else if (t.compare(i, 9, "<![CDATA[") == 0) {
      i = pasar(i + 9, "]]>");
    } else if (t.compare(i, 2, "<?") == 0) {
      i = pasar(i + 2, "?>");
    } else if (t.compare(i, 2, "</") == 0) {
      const std::size_t e = finDeEtiqueta(i);
      if (e == npos) return false;
      if (--profundidad == 0) {
        raiz.fin = e;
        return true;
      }
      if (profundidad == 1) hijos.back().fin = e;
      i = e;
    } else {
      const std::size_t e = finDeEtiqueta(i);
      if (e == npos) return false;
      const bool vacio = t[e - 2] == '/';
      if (profundidad == 1) hijos.push_back({i, vacio ? e : npos});
      if (!vacio) ++profundidad;
      i = e;
    }
    if (i == npos) return false;
  }
}

std::size_t MaxNodosPorTamano(std::size_t bytes) { return std::max(kMinNodos, bytes / kMinBytesPorNodo); }

std::string MotivoFormaExcesiva(std::string_view t) { return MotivoFormaExcesiva(t, MaxNodosPorTamano(t.size())); }

std::string MotivoFormaExcesiva(std::string_view t, std::size_t maxNodos) {
  std::size_t nodos = 0;
  return Escanear(t, maxNodos, kMinBytesPorNodo, nodos);
}

std::size_t NodosDe(std::string_view t) {
  std::size_t nodos = 0;
  Escanear(t, static_cast<std::size_t>(-1), 0, nodos);
  return nodos;
}

std::string CodificacionNoUTF8(std::string_view t) {
  auto empieza = [&](const char* bytes, std::size_t n) { return t.size() >= n && t.compare(0, n, std::string_view(bytes, n)) == 0; };
  if (empieza("\xFF\xFE\0\0", 4) || empieza("<\0\0\0", 4)) return "UTF-32LE";
  if (empieza("\0\0\xFE\xFF", 4) || empieza("\0\0\0<", 4)) return "UTF-32BE";
  if (empieza("\xFF\xFE", 2) || empieza("<\0", 2)) return "UTF-16LE";
  if (empieza("\xFE\xFF", 2) || empieza("\0<", 2)) return "UTF-16BE";
  // EBCDIC's "<?xm".
  if (empieza("\x4C\x6F\xA7\x94", 4)) return "EBCDIC";
  std::size_t i = empieza("\xEF\xBB\xBF", 3) ? 3 : 0;
  while (i < t.size() && Blanco(t[i])) ++i;
  if (t.compare(i, 5, "<?xml") != 0) return "";
  const std::size_t fin = t.find("?>", i);
  const std::string_view declaracion = t.substr(i, fin == std::string_view::npos ? 200 : fin - i);
  const std::size_t e = declaracion.find("encoding");
  if (e == std::string_view::npos) return "";
  std::size_t k = e + 8;
  while (k < declaracion.size() && Blanco(declaracion[k])) ++k;
  if (k >= declaracion.size() || declaracion[k] != '=') return "?";
  ++k;
  while (k < declaracion.size() && Blanco(declaracion[k])) ++k;
  if (k >= declaracion.size() || (declaracion[k] != '"' && declaracion[k] != '\'')) return "?";
  const std::size_t cierre = declaracion.find(declaracion[k], k + 1);
  if (cierre == std::string_view::npos) return "?";
  const std::string_view nombre = declaracion.substr(k + 1, cierre - k - 1);
  const std::string m = Mayusculas(nombre);
  if (m == "UTF-8" || m == "UTF8" || m == "US-ASCII" || m == "ASCII") return "";
  return nombre.empty() ? "?" : Legible(nombre);
}

std::string MotivoNoLegible(std::string_view texto) {
  const std::string codificacion = CodificacionNoUTF8(texto);
  if (!codificacion.empty()) return "esta en una codificacion que no se acepta (" + codificacion + "); se espera UTF-8";
  return MotivoFormaExcesiva(texto);
}

namespace {

// The parser's own start-of-element and text callbacks, wrapped so that every so many of them
// the calling thread's deadline is read, and the parser stopped once it has passed; the text
// handed to the parser a piece at a time, the deadline read before each piece, and nothing more
// handed over after the first fatal error (libxml2 would otherwise go on reading to the end,
// calling nothing).
struct Vigilancia {
  xmlParserCtxtPtr ctxt = nullptr;
  startElementNsSAX2Func abrir = nullptr;
  charactersSAXFunc caracteres = nullptr;
  unsigned pasos = 0;
  bool vencido = false;
  std::string_view texto;
  std::size_t leidos = 0;
  // The first fatal error, as libxml2 wrote it: what follows it only echoes it.
  bool conError = false;
  std::string error;
  int lineaError = 0;
};

// Bytes handed over per read: the parser asks for a few kilobytes at a time.
constexpr int kTrozo = 64 * 1024;

bool Seguir(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* v = static_cast<Vigilancia*>(ctxt->_private);
  if (!v->vencido && ++v->pasos % 512 == 0 && PlazoVencido()) {
    v->vencido = true;
    xmlStopParser(ctxt);
  }
  return !v->vencido;
}

void AlAbrir(void* ctx, const xmlChar* local, const xmlChar* prefijo, const xmlChar* uri, int nEspacios,
             const xmlChar** espacios, int nAtributos, int nPorOmision, const xmlChar** atributos) {
  if (!Seguir(ctx)) return;
  auto* v = static_cast<Vigilancia*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  v->abrir(ctx, local, prefijo, uri, nEspacios, espacios, nAtributos, nPorOmision, atributos);
}

void AlTexto(void* ctx, const xmlChar* texto, int largo) {
  if (!Seguir(ctx)) return;
  static_cast<Vigilancia*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->caracteres(ctx, texto, largo);
}

void AlError(void* ctx, xmlErrorPtr e) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* v = ctxt ? static_cast<Vigilancia*>(ctxt->_private) : nullptr;
  if (!v || !e || e->level != XML_ERR_FATAL || v->conError) return;
  v->conError = true;
  v->error = e->message ? e->message : "";
  v->lineaError = e->line;
}

// The parser's input. Past the deadline, or once the text is known not to be well formed, the
// input ends: the parser then stops within the few kilobytes it already holds.
int Leer(void* contexto, char* destino, int largo) {
  auto* v = static_cast<Vigilancia*>(contexto);
  if (v->conError || !v->ctxt->wellFormed || v->leidos >= v->texto.size()) return 0;
  if (PlazoVencido()) {
    v->vencido = true;
    return 0;
  }
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(largo, 0)), static_cast<std::size_t>(kTrozo),
                                  v->texto.size() - v->leidos});
  std::memcpy(destino, v->texto.data() + v->leidos, n);
  v->leidos += n;
  return static_cast<int>(n);
}

int Cerrar(void*) { return 0; }

}  // namespace

::_xmlDoc* AnalizarAcotado(std::string_view texto, int opciones, std::string* motivo, int* linea) {
  auto fallar = [&](std::string m, int l) -> ::_xmlDoc* {
    if (motivo) *motivo = std::move(m);
    if (linea) *linea = l;
    return nullptr;
  };
  const std::string agotado = "se agoto el tiempo de espera";
  if (texto.empty()) return fallar("el XML esta vacio", 0);
  if (texto.size() > 0x7fffffff) return fallar("el XML es demasiado grande", 0);
  try {
    if (std::string m = MotivoNoLegible(texto); !m.empty()) return fallar(std::move(m), 0);
  } catch (const PlazoAgotado&) {
    return fallar(agotado, 0);
  }
  if (PlazoVencido()) return fallar(agotado, 0);
  // Never network, DTD loading or entity substitution, whatever the caller asks. The byte scan
  // bounds what libxml2's own limits guard against (no entities, depth, attributes), and those
  // limits would refuse a genuine CFDI written on one line beyond 10 MB ("Huge input lookup").
  opciones &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE |
                XML_PARSE_SAX1);
  opciones |= XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt || !ctxt->sax) {
    if (ctxt) xmlFreeParserCtxt(ctxt);
    return fallar("no hay memoria para leer el XML", 0);
  }
  Vigilancia vigilancia;
  vigilancia.ctxt = ctxt;
  vigilancia.texto = texto;
  vigilancia.abrir = ctxt->sax->startElementNs;
  vigilancia.caracteres = ctxt->sax->characters;
  ctxt->_private = &vigilancia;
  ctxt->sax->startElementNs = AlAbrir;
  ctxt->sax->characters = AlTexto;
  ctxt->sax->serror = AlError;
  // Read from the text in place, a piece at a time: no copy of a large answer for the parser.
  xmlDocPtr doc = xmlCtxtReadIO(ctxt, Leer, Cerrar, &vigilancia, nullptr, nullptr, opciones);
  if (vigilancia.vencido || (doc && PlazoVencido())) {
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return fallar(agotado, 0);
  }
  if (!doc || !ctxt->wellFormed || vigilancia.conError) {
    std::string razon = vigilancia.conError ? vigilancia.error : "XML no valido";
    int l = vigilancia.lineaError;
    if (!vigilancia.conError) {
      if (xmlErrorPtr e = xmlCtxtGetLastError(ctxt)) {
        if (e->message) razon = e->message;
        l = e->line;
      }
    }
    while (!razon.empty() && (razon.back() == '\n' || razon.back() == '\r' || razon.back() == ' ')) razon.pop_back();
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return fallar(razon, l);
  }
  xmlFreeParserCtxt(ctxt);
  // The byte scan refused every declaration; a parser that still found one is not trusted.
  if (doc->intSubset || doc->extSubset) {
    xmlFreeDoc(doc);
    return fallar("trae una declaracion de tipo de documento", 0);
  }
  return doc;
}

}  // namespace selvar::xml
