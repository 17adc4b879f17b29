/*
 * Builds the original string of a CFDI by running XSLT stylesheets as a small rule tree. On first
 * use the embedded main stylesheet and its includes are parsed and compiled into nested
 * instructions and element templates; constructs the compiler does not recognise raise an error
 * there. Each call then walks the document from its root template: paths are resolved by a
 * recursive selector that calls back for each node found, and the callbacks write a field, run a
 * nested body or apply a template. Output gathers in one string per run, while the compiled rules
 * are shared between runs and only read.
 */
#include "engine/TransformacionSAT.h"

#include "model/Plazo.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include <libxml/parser.h>

#include "engine/ErrTrap.h"

namespace selvar {

namespace {

constexpr const char* kXSL = "http://www.w3.org/1999/XSL/Transform";
constexpr const char* kPrincipal = "cadenaoriginal_3_3.xslt";

// One step of the few XPath forms the stylesheets use: "./a:B", ".//a:B", "./*", "./@A", ".", "/a:B".
struct Paso {
  // For kYo and kCualquierHijo, uri and local stay empty. Elsewhere local is the name after the
  // prefix and uri its namespace, empty when the name has no prefix.
  enum Eje { kYo, kHijo, kDescendiente, kCualquierHijo, kAtributo, kRaiz } eje = kYo;
  std::string uri;
  std::string local;
};
using Ruta = std::vector<Paso>;

// ruta is set for all kinds but kTexto. cuerpo is filled for kParaCada and kSi only; kAplicar
// finds its body at run time from the element it meets.
struct Instruccion {
  enum Tipo { kRequerido, kOpcional, kParaCada, kAplicar, kSi, kTexto } tipo = kTexto;
  Ruta ruta;
  bool comparar = false;  // test "ruta='literal'"
  std::string literal;    // the compared literal, or the text of kTexto
  std::vector<Instruccion> cuerpo;
};
using Cuerpo = std::vector<Instruccion>;

struct Plantilla {
  std::string uri;
  Cuerpo cuerpo;
};

// With the transparent comparator of the map, this lets PlantillaDe look up a string_view without
// building a std::string for each element visited.
struct HashTexto {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct LiberaDoc { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };

// Being noreturn, it can close an else-if chain or a null check, and the code after it may rely on
// the condition.
[[noreturn]] void Falla(const std::string& detalle) {
  throw SelvarError(kErrorGeneral, "Original-string transform: " + detalle, "");
}

const char* Texto(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// The namespace is compared by URI, so the prefix a stylesheet binds to XSLT does not matter.
bool EsXSL(const xmlNode* n, const char* local) {
  return n->type == XML_ELEMENT_NODE && n->ns && std::strcmp(Texto(n->ns->href), kXSL) == 0 &&
         std::strcmp(Texto(n->name), local) == 0;
}

// A missing attribute and an empty one both give "". Compilar relies on this to pass over
// templates that have no match. xmlGetProp returns a copy, which must be freed here.
std::string Atributo(const xmlNode* n, const char* nombre) {
  xmlChar* v = xmlGetProp(n, BAD_CAST nombre);
  std::string s = v ? Texto(v) : "";
  xmlFree(v);
  return s;
}

std::string Recortar(std::string_view s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return {};
  return std::string(s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1));
}

// The stylesheets' compiled rules: the root template of the main stylesheet and the element templates.
class Reglas {
public:
  Reglas() { Compilar(kPrincipal, true); }

  const Cuerpo& Raiz() const { return raiz_; }

  // Templates are found by local name first, then told apart by namespace URI. Null tells Aplicar
  // to use the built-in rule. The pointer refers into plantillas_, which no longer changes once
  // the constructor ends.
  const Cuerpo* PlantillaDe(const xmlNode* elemento) const {
    const auto it = plantillas_.find(std::string_view(Texto(elemento->name)));
    if (it == plantillas_.end()) return nullptr;
    const char* uri = elemento->ns ? Texto(elemento->ns->href) : "";
    // Among templates of equal precedence the last one declared wins.
    for (auto p = it->second.rbegin(); p != it->second.rend(); ++p)
      if (p->uri == uri) return &p->cuerpo;
    return nullptr;
  }

private:
  void Compilar(const std::string& nombre, bool principal) {
    const std::string_view fuente = TextoXSLT(nombre);
    if (fuente.empty()) Falla("missing stylesheet " + nombre);
    // The parsed stylesheet is freed when this call returns, so the rules copy names, URIs and
    // literals into strings and keep no pointer into it.
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(fuente.data(), static_cast<int>(fuente.size()),
                                                         nombre.c_str(), nullptr,
                                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) Falla("unreadable stylesheet " + nombre);
    for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next) {
      if (EsXSL(n, "include")) {
        // An include is compiled at the place where it stands, so templates are stored in
        // declaration order, which the reverse search in PlantillaDe needs. The href is used as
        // the embedded file name as it is, with no path or URL resolution.
        Compilar(Atributo(n, "href"), false);
      } else if (EsXSL(n, "template")) {
        const std::string match = Atributo(n, "match");
        if (match.empty()) continue;  // named helpers (Requerido, Opcional, ...) are native
        if (match == "/") {
          // Only the main stylesheet's root template counts: it is declared after the includes.
          if (principal) raiz_ = CompilarCuerpo(n);
          continue;
        }
        const Paso paso = CompilarPaso(n, match);
        if (paso.eje != Paso::kHijo) Falla("unsupported match " + match);
        plantillas_[paso.local].push_back({paso.uri, CompilarCuerpo(n)});
      }
    }
  }

  // Prefixes are resolved with the declarations in scope at the stylesheet node, so a document may
  // bind the same namespace to another prefix. For "cfdi:Emisor" the colon is at 4: the prefix
  // "cfdi" gives uri, and local is "Emisor".
  static Paso CompilarPaso(const xmlNode* contexto, std::string_view texto) {
    Paso p;
    if (texto == ".") return p;
    if (texto == "*") {
      p.eje = Paso::kCualquierHijo;
      return p;
    }
    p.eje = Paso::kHijo;
    if (texto.front() == '@') {
      p.eje = Paso::kAtributo;
      texto.remove_prefix(1);
    }
    const auto dos = texto.find(':');
    if (dos == std::string_view::npos) {
      // As in XPath 1.0, a name without a prefix means no namespace, even if the stylesheet
      // declares a default one.
      p.local = texto;
      return p;
    }
    const std::string prefijo(texto.substr(0, dos));
    const xmlNs* ns = xmlSearchNs(contexto->doc, const_cast<xmlNode*>(contexto), BAD_CAST prefijo.c_str());
    if (!ns) Falla("unknown prefix " + prefijo);
    p.uri = Texto(ns->href);
    p.local = texto.substr(dos + 1);
    return p;
  }

  // The opening of the path sets the axis of its first step only. ".//a:B/@C" is cut to "a:B/@C"
  // and gives a kDescendiente step for a:B, then a kAtributo step for C.
  static Ruta CompilarRuta(const xmlNode* contexto, std::string texto) {
    texto = Recortar(texto);
    Ruta ruta;
    Paso::Eje siguiente = Paso::kHijo;
    if (texto.starts_with(".//")) {
      texto.erase(0, 3);
      siguiente = Paso::kDescendiente;
    } else if (texto.starts_with("./")) {
      texto.erase(0, 2);
    } else if (texto.starts_with("/")) {
      texto.erase(0, 1);
      siguiente = Paso::kRaiz;
    }
    size_t inicio = 0;
    // The bound includes size() so that the last step, which no slash ends, is read too. With
    // "a:B/@C" (size 6) fin is 3, then 6, and inicio becomes 7, which ends the loop.
    while (inicio <= texto.size()) {
      const auto fin = std::min(texto.find('/', inicio), texto.size());
      Paso paso = CompilarPaso(contexto, std::string_view(texto).substr(inicio, fin - inicio));
      if (paso.eje == Paso::kHijo && siguiente != Paso::kHijo) paso.eje = siguiente;
      else if (siguiente != Paso::kHijo) Falla("unsupported path " + texto);
      siguiente = Paso::kHijo;
      ruta.push_back(std::move(paso));
      inicio = fin + 1;
    }
    return ruta;
  }

  static Cuerpo CompilarCuerpo(const xmlNode* plantilla) {
    Cuerpo cuerpo;
    for (const xmlNode* n = plantilla->children; n; n = n->next) {
      Instruccion ins;
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        // Whitespace-only text of a stylesheet is stripped.
        const std::string texto = Texto(n->content);
        if (texto.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        // tipo is already kTexto by default. The text is kept whole, surrounding blanks included,
        // because it goes into the output as it stands.
        ins.literal = texto;
      } else if (EsXSL(n, "call-template")) {
        const std::string nombre = Atributo(n, "name");
        // The helper is recognised by its name alone; its body in the stylesheet is never
        // compiled, and Ejecutar does its work.
        if (nombre == "Requerido") ins.tipo = Instruccion::kRequerido;
        else if (nombre == "Opcional") ins.tipo = Instruccion::kOpcional;
        else Falla("unsupported call-template " + nombre);
        const xmlNode* param = n->children;
        while (param && !EsXSL(param, "with-param")) param = param->next;
        if (!param) Falla("call-template without parameter");
        ins.ruta = CompilarRuta(param, Atributo(param, "select"));
      } else if (EsXSL(n, "for-each") || EsXSL(n, "apply-templates")) {
        ins.tipo = EsXSL(n, "for-each") ? Instruccion::kParaCada : Instruccion::kAplicar;
        ins.ruta = CompilarRuta(n, Atributo(n, "select"));
        if (ins.tipo == Instruccion::kParaCada) ins.cuerpo = CompilarCuerpo(n);
      } else if (EsXSL(n, "if")) {
        ins.tipo = Instruccion::kSi;
        std::string prueba = Atributo(n, "test");
        // For "./@A = 'x'" the literal becomes "x" and prueba is cut to "./@A ", whose last blank
        // CompilarRuta trims. Without an equals sign the test only asks whether the path selects
        // something.
        const auto igual = prueba.find('=');
        if (igual != std::string::npos) {
          ins.comparar = true;
          ins.literal = Recortar(prueba.substr(igual + 1));
          // The size check comes first because a lone quote would pass as both the opening and the
          // closing one.
          if (ins.literal.size() < 2 || ins.literal.front() != '\'' || ins.literal.back() != '\'')
            Falla("unsupported test " + prueba);
          ins.literal = ins.literal.substr(1, ins.literal.size() - 2);
          prueba.resize(igual);
        }
        ins.ruta = CompilarRuta(n, prueba);
        ins.cuerpo = CompilarCuerpo(n);
      } else if (n->type == XML_ELEMENT_NODE) {
        Falla(std::string("unsupported instruction ") + Texto(n->name));
      } else {
        continue;  // comments
      }
      cuerpo.push_back(std::move(ins));
    }
    return cuerpo;
  }

  Cuerpo raiz_;
  std::unordered_map<std::string, std::vector<Plantilla>, HashTexto, std::equal_to<>> plantillas_;
};

// The static is built on the first call, and the language makes concurrent first calls wait for
// it. If compiling throws, the next call tries again.
const Reglas& ReglasSAT() {
  static const Reglas reglas;
  return reglas;
}

bool Coincide(const xmlNode* n, const Paso& p) {
  if (std::strcmp(Texto(n->name), p.local.c_str()) != 0) return false;
  const char* uri = n->ns ? Texto(n->ns->href) : "";
  return p.uri == uri;
}

// Calls f on every node the path selects from the context, in document order.
template <typename F>
void Seleccionar(const xmlNode* ctx, const Ruta& ruta, size_t i, F& f) {
  // i is the next step to take; once the steps are used up, ctx is itself a selected node.
  if (i == ruta.size()) {
    f(ctx);
    return;
  }
  const Paso& p = ruta[i];
  switch (p.eje) {
    case Paso::kYo:
      Seleccionar(ctx, ruta, i + 1, f);
      return;
    case Paso::kRaiz: {
      const xmlNode* raiz = xmlDocGetRootElement(ctx->doc);
      if (raiz && Coincide(raiz, p)) Seleccionar(raiz, ruta, i + 1, f);
      return;
    }
    case Paso::kAtributo:
      // The context may be the document node, which has no properties field, so the type must be
      // checked before reading it.
      if (ctx->type != XML_ELEMENT_NODE) return;
      for (const xmlAttr* a = ctx->properties; a; a = a->next) {
        const char* uri = a->ns ? Texto(a->ns->href) : "";
        if (p.uri == uri && std::strcmp(Texto(a->name), p.local.c_str()) == 0) {
          // libxml2 gives xmlAttr and xmlNode the same leading fields, so the callback may read
          // type and children through this pointer. Attribute names are unique in an element,
          // hence the stop at the first match.
          Seleccionar(reinterpret_cast<const xmlNode*>(a), ruta, i + 1, f);
          return;
        }
      }
      return;
    case Paso::kHijo:
    case Paso::kCualquierHijo:
      for (const xmlNode* h = ctx->children; h; h = h->next)
        if (h->type == XML_ELEMENT_NODE && (p.eje == Paso::kCualquierHijo || Coincide(h, p)))
          Seleccionar(h, ruta, i + 1, f);
      return;
    case Paso::kDescendiente:
      for (const xmlNode* h = ctx->children; h; h = h->next) {
        if (h->type != XML_ELEMENT_NODE) continue;
        // A match does not end the descent: with a B inside a B, both are selected, the outer one
        // first.
        if (Coincide(h, p)) Seleccionar(h, ruta, i + 1, f);
        Seleccionar(h, ruta, i, f);  // and deeper, still in document order
      }
      return;
  }
}

// XPath string value of an element or attribute.
std::string ValorDe(const xmlNode* n) {
  // The common attribute, held in one text node, is read directly and spares libxml2's allocated
  // copy. Others, such as an empty attribute, take the general way below.
  if (n->type == XML_ATTRIBUTE_NODE && n->children && !n->children->next && n->children->type == XML_TEXT_NODE)
    return Texto(n->children->content);
  xmlChar* v = xmlNodeGetContent(n);
  std::string s = v ? Texto(v) : "";
  xmlFree(v);
  return s;
}

class Ejecucion {
public:
  explicit Ejecucion(const Reglas& reglas) : reglas_(reglas) {}

  std::string Resultado(const xmlDoc* doc) {
    Ejecutar(reglas_.Raiz(), reinterpret_cast<const xmlNode*>(doc));
    // The output is moved out, so an Ejecucion serves for one run.
    return std::move(salida_);
  }

private:
  // The separator goes before the value: " A  B " is written as "|A B". A null node writes the bar
  // alone, which keeps the place of a missing required field.
  void Campo(const xmlNode* n) {
    salida_ += '|';
    if (n) salida_ += NormalizarEspacios(ValorDe(n));
  }

  void Ejecutar(const Cuerpo& cuerpo, const xmlNode* ctx) {
    for (const Instruccion& ins : cuerpo) {
      // Inside a provider call the walk stops once the call's time is up.
      vigia_.Paso();
      switch (ins.tipo) {
        case Instruccion::kTexto:
          salida_ += ins.literal;
          break;
        case Instruccion::kRequerido:
        case Instruccion::kOpcional: {
          const xmlNode* primero = nullptr;
          // Only the first node in document order gives the field's value; later ones are ignored.
          auto f = [&](const xmlNode* n) { if (!primero) primero = n; };
          Seleccionar(ctx, ins.ruta, 0, f);
          // When the path selects nothing, Requerido still writes "|" and Opcional writes nothing.
          // An attribute that is present but empty writes "|" in both cases.
          if (primero || ins.tipo == Instruccion::kRequerido) Campo(primero);
          break;
        }
        case Instruccion::kParaCada: {
          auto f = [&](const xmlNode* n) { Ejecutar(ins.cuerpo, n); };
          Seleccionar(ctx, ins.ruta, 0, f);
          break;
        }
        case Instruccion::kAplicar: {
          auto f = [&](const xmlNode* n) { Aplicar(n); };
          Seleccionar(ctx, ins.ruta, 0, f);
          break;
        }
        case Instruccion::kSi: {
          bool cumple = false;
          // One equal node among those selected is enough, as in XPath. The value is compared as
          // it is, without normalising its blanks.
          auto f = [&](const xmlNode* n) { cumple = cumple || !ins.comparar || ValorDe(n) == ins.literal; };
          Seleccionar(ctx, ins.ruta, 0, f);
          // The body runs on the context of the test, not on the node the test found.
          if (cumple) Ejecutar(ins.cuerpo, ctx);
          break;
        }
      }
    }
  }

  // Template of the element, else XSLT's built-in rule: the children's templates, text copied.
  void Aplicar(const xmlNode* n) {
    vigia_.Paso();
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      // Text copied by the built-in rule gets neither a separator nor normalised blanks, unlike a
      // value written by Campo.
      salida_ += Texto(n->content);
      return;
    }
    if (n->type == XML_ATTRIBUTE_NODE) {
      salida_ += ValorDe(n);
      return;
    }
    if (n->type != XML_ELEMENT_NODE) return;
    if (const Cuerpo* cuerpo = reglas_.PlantillaDe(n)) {
      Ejecutar(*cuerpo, n);
      return;
    }
    // Attributes are not among libxml2's children, so an element without a template contributes no
    // attribute values, only what its descendants give.
    for (const xmlNode* h = n->children; h; h = h->next) Aplicar(h);
  }

  const Reglas& reglas_;
  std::string salida_;
  // One watcher serves the whole run; Aplicar steps it too, so stretches of elements without a
  // template are also covered.
  VigiaDePlazo vigia_;
};

}  // namespace

std::string NormalizarEspacios(std::string_view valor) {
  std::string out;
  out.reserve(valor.size());
  bool blanco = false;
  for (char c : valor) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank is only noted here and written before the next other character. Leading ones are
      // dropped because out is still empty, trailing ones because nothing follows: " A \t B "
      // gives "A B".
      blanco = !out.empty();
      continue;
    }
    if (blanco) out += ' ';
    blanco = false;
    out += c;
  }
  return out;
}

std::string CadenaOriginalSAT(const xmlDoc* documento) {
  Ejecucion ejecucion(ReglasSAT());
  return ejecucion.Resultado(documento);
}

}  // namespace selvar
