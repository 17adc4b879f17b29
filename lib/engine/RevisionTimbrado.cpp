#include "engine/RevisionTimbrado.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <strings.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/OpenSSLUtils.h"
#include "engine/TextoPAC.h"
#include "engine/TransformacionSAT.h"
#include "engine/cfdCryptoUtils.h"
#include "engine/cfdUtils.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"
#include "model/XmlDomInternal.h"
#include "platform/ArchivoCompleto.h"

namespace selvar::pac {

const char* const kTimbreNoValido = "El PAC no devolvio un timbre valido para este CFDI";
const char* const kRespuestaNoEsXml = "el texto devuelto no es un XML bien formado";

namespace {

const char* const kNsCFDI = "http://www.sat.gob.mx/cfd/3";
const char* const kNsTFD = "http://www.sat.gob.mx/TimbreFiscalDigital";
const char* const kNsXSI = "http://www.w3.org/2001/XMLSchema-instance";

std::string Texto(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

bool Es(const xmlNode* n, const char* ns, const char* nombre) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href && xmlStrEqual(n->ns->href, BAD_CAST ns) &&
         xmlStrEqual(n->name, BAD_CAST nombre);
}

std::string Atributo(const xmlNode* n, const char* nombre) {
  xmlChar* v = n ? xmlGetNoNsProp(n, BAD_CAST nombre) : nullptr;
  const std::string s = Texto(v);
  xmlFree(v);
  return s;
}

xmlNode* RaizCFDI33(xmlDoc* d) {
  xmlNode* raiz = d ? xmlDocGetRootElement(d) : nullptr;
  return Es(raiz, kNsCFDI, "Comprobante") && Atributo(raiz, "Version") == "3.3" ? raiz : nullptr;
}

bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Blanco(const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return Blanco(c); }); }

// The same for a node's text, read where it is: a text of megabytes is never copied to be judged,
// and the call's deadline is read as it goes.
bool Blanco(const xmlChar* texto) {
  if (!texto) return true;
  const char* t = reinterpret_cast<const char*>(texto);
  for (std::size_t i = 0; t[i]; ++i) {
    if ((i & 0xFFFF) == 0xFFFF) RevisarPlazo();
    if (!Blanco(t[i])) return false;
  }
  return true;
}

using Atributos = std::vector<std::tuple<std::string, std::string, std::string>>;  // namespace, name, value

Atributos AtributosDe(xmlNode* n, bool raiz) {
  Atributos a;
  for (xmlAttr* p = n->properties; p; p = p->next) {
    const std::string ns = p->ns ? Texto(p->ns->href) : "";
    // Where the schemas live is no content: a provider may add the stamp's there.
    if (raiz && ns == kNsXSI && xmlStrEqual(p->name, BAD_CAST "schemaLocation")) continue;
    xmlChar* v = xmlNodeListGetString(n->doc, p->children, 1);
    a.emplace_back(ns, Texto(p->name), Texto(v));
    xmlFree(v);
  }
  std::sort(a.begin(), a.end());
  return a;
}

// One piece of an element's content: a child element, or a run of text that is not only blanks.
struct Pieza {
  xmlNode* elemento = nullptr;
  std::string texto;
};

bool EsComplementoDeRaiz(const xmlNode* n) {
  return Es(n, kNsCFDI, "Complemento") && n->parent && n->parent->parent &&
         n->parent->parent->type == XML_DOCUMENT_NODE;
}

// A Complemento that holds only stamps (and blanks), with their number.
bool SoloTimbres(const xmlNode* complemento, int& timbres) {
  if (complemento->properties) return false;
  int n = 0;
  for (xmlNode* c = complemento->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (!Blanco(c->content)) return false;
    } else if (c->type == XML_ELEMENT_NODE) {
      if (!Es(c, kNsTFD, "TimbreFiscalDigital")) return false;
      ++n;
    } else if (c->type == XML_ENTITY_REF_NODE) {
      return false;
    }
  }
  timbres += n;
  return true;
}

// The text of a run's node: a text or CDATA node's own, an entity reference's replacement.
std::string TextoDeNodo(xmlNode* c) {
  if (c->type != XML_ENTITY_REF_NODE) return Texto(c->content);
  xmlChar* v = xmlNodeGetContent(c);
  const std::string s = Texto(v);
  xmlFree(v);
  return s;
}

// Content of `n`; in the stamped document the stamps inside the root's Complemento are left out
// (and counted), and so is a Complemento that held nothing else when the sent root had none.
std::vector<Pieza> Piezas(xmlNode* n, bool timbrado, bool enviadoConComplemento, int& timbres) {
  std::vector<Pieza> piezas;
  // The run of text under way: its nodes, and whether all of it is blanks so far. A blank run is
  // formatting, left out without ever being copied, however long.
  std::vector<xmlNode*> corrida;
  bool blanca = true;
  auto cerrarTexto = [&] {
    if (!blanca) {
      std::string texto;
      for (xmlNode* c : corrida) texto += TextoDeNodo(c);
      piezas.push_back({nullptr, std::move(texto)});
    }
    corrida.clear();
    blanca = true;
  };
  const bool esComplemento = timbrado && EsComplementoDeRaiz(n);
  for (xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      corrida.push_back(c);
      blanca = blanca && Blanco(c->content);
      continue;
    }
    if (c->type == XML_ENTITY_REF_NODE) {
      corrida.push_back(c);
      blanca = blanca && Blanco(TextoDeNodo(c));
      continue;
    }
    if (c->type != XML_ELEMENT_NODE) continue;  // comments and processing instructions
    cerrarTexto();
    if (esComplemento && Es(c, kNsTFD, "TimbreFiscalDigital")) {
      ++timbres;
      continue;
    }
    if (timbrado && !enviadoConComplemento && EsComplementoDeRaiz(c) && SoloTimbres(c, timbres)) continue;
    piezas.push_back({c, ""});
  }
  cerrarTexto();
  return piezas;
}

// The comparison and the search read the call's deadline as they go.
void Paso() {
  thread_local VigiaDePlazo vigia(1024);
  vigia.Paso();
}

bool Iguales(xmlNode* a, xmlNode* b, bool enviadoConComplemento, int& timbres) {
  Paso();
  const bool raiz = !a->parent || a->parent->type == XML_DOCUMENT_NODE;
  if (!xmlStrEqual(a->name, b->name)) return false;
  if (Texto(a->ns ? a->ns->href : nullptr) != Texto(b->ns ? b->ns->href : nullptr)) return false;
  if (AtributosDe(a, raiz) != AtributosDe(b, raiz)) return false;
  int ignorados = 0;
  const auto pa = Piezas(a, false, enviadoConComplemento, ignorados);
  const auto pb = Piezas(b, true, enviadoConComplemento, timbres);
  if (pa.size() != pb.size()) return false;
  for (size_t i = 0; i < pa.size(); ++i) {
    if ((pa[i].elemento == nullptr) != (pb[i].elemento == nullptr)) return false;
    if (!pa[i].elemento) {
      if (pa[i].texto != pb[i].texto) return false;
    } else if (!Iguales(pa[i].elemento, pb[i].elemento, enviadoConComplemento, timbres)) {
      return false;
    }
  }
  return true;
}

// Every stamp anywhere in the document, counted, and the first one met.
void BuscarTimbres(xmlNode* n, int& cuantos, xmlNode*& primero) {
  for (xmlNode* c = n->children; c; c = c->next) {
    Paso();
    if (c->type != XML_ELEMENT_NODE) continue;
    if (Es(c, kNsTFD, "TimbreFiscalDigital")) {
      if (++cuantos == 1) primero = c;
    }
    BuscarTimbres(c, cuantos, primero);
  }
}

// An attribute's name as a reason may show it: short, and only plain characters.
std::string NombreLegible(const xmlNs* ns, const xmlChar* local) {
  std::string nombre;
  if (ns && ns->prefix) nombre = Texto(ns->prefix) + ":";
  nombre += Texto(local);
  std::string s;
  for (char c : nombre.substr(0, 40)) s += (c >= 0x21 && c <= 0x7e) ? c : '?';
  return nombre.size() > 40 ? s + "..." : s;
}
std::string NombreLegible(const xmlAttr* a) { return NombreLegible(a->ns, a->name); }
std::string NombreLegible(const xmlNode* n) { return NombreLegible(n->ns, n->name); }

// A value as the schema reads it (whiteSpace "collapse"): blanks at either end gone, every run of
// blanks inside one blank.
std::string Colapsado(const std::string& s) {
  std::string r;
  bool blanco = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blanco = !r.empty();
      continue;
    }
    if (blanco) r += ' ';
    blanco = false;
    r += c;
  }
  return r;
}

// The characters of a UTF-8 text (libxml2 hands only valid UTF-8 over).
std::u32string Caracteres(const std::string& s) {
  std::u32string r;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int largo = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = largo == 1 ? c : largo == 2 ? (c & 0x1F) : largo == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < largo && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r += v;
    i += largo;
  }
  return r;
}

bool Digito(char32_t c) { return c >= '0' && c <= '9'; }
bool Mayuscula(char32_t c) { return c >= 'A' && c <= 'Z'; }

// 8-4-4-4-12 hexadecimal digits, nothing around them: the folio also names files.
bool EsFolioFiscal(const std::string& uuid) {
  if (uuid.size() != 36) return false;
  for (size_t i = 0; i < uuid.size(); ++i) {
    const char c = uuid[i];
    const bool guion = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (guion ? c != '-' : !hex) return false;
  }
  return true;
}

// AAAA-MM-DDThh:mm:ss of the years 2010 to 2099, and a day that the month has.
bool EsFechaHora(const std::string& f) {
  if (f.size() != 19) return false;
  for (size_t i = 0; i < f.size(); ++i) {
    const char esperado = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
    if (esperado == '0' ? !Digito(static_cast<unsigned char>(f[i])) : f[i] != esperado) return false;
  }
  auto numero = [&](size_t p, size_t n) { return std::stoi(f.substr(p, n)); };
  const int anio = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
  if (anio < 2010 || anio > 2099 || mes < 1 || mes > 12 || dia < 1) return false;
  const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
  const int dias[] = {31, bisiesto ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return dia <= dias[mes - 1] && numero(11, 2) <= 23 && numero(14, 2) <= 59 && numero(17, 2) <= 59;
}

// The RFC of a legal person: [A-Z&Ñ]{3}, a date YYMMDD as the pattern writes it, [A-Z0-9]{2}, [0-9A].
bool EsRfcPersonaMoral(const std::string& rfc) {
  const std::u32string c = Caracteres(rfc);
  if (c.size() != 12) return false;
  for (size_t i = 0; i < 3; ++i)
    if (!Mayuscula(c[i]) && c[i] != U'&' && c[i] != U'\u00D1') return false;
  for (size_t i = 3; i < 9; ++i)
    if (!Digito(c[i])) return false;
  const int mes = (c[5] - '0') * 10 + (c[6] - '0'), dia = (c[7] - '0') * 10 + (c[8] - '0');
  if (mes < 1 || mes > 12 || dia < 1 || dia > 31) return false;
  for (size_t i = 9; i < 11; ++i)
    if (!Mayuscula(c[i]) && !Digito(c[i])) return false;
  return Digito(c[11]) || c[11] == U'A';
}

// 12 to 150 of the characters the schema lets a Leyenda hold.
bool EsLeyenda(const std::string& leyenda) {
  static const std::u32string kOtros = U" \u00D1\u00F1!\"%&'\u00B4-:;>=<@_,{}`~\u00E1\u00E9\u00ED\u00F3\u00FA"
                                       U"\u00C1\u00C9\u00CD\u00D3\u00DA\u00FC\u00DC";
  const std::u32string c = Caracteres(leyenda);
  if (c.size() < 12 || c.size() > 150) return false;
  return std::all_of(c.begin(), c.end(), [](char32_t x) {
    return Mayuscula(x) || (x >= 'a' && x <= 'z') || Digito(x) || kOtros.find(x) != std::u32string::npos;
  });
}

bool EsBase64(const std::string& s) {
  std::vector<unsigned char> bytes;
  return Base64ToBytes(s, bytes) && !bytes.empty();
}

// The longest seal taken: 4096 Base64 characters, a signature of 3072 bytes (an RSA key of 24,576
// bits). A real SelloSAT is 344 characters (2048 bits); an issuer's seal from a key of 4096 bits is
// 684 and from 8192 bits 1368. Anything longer is no seal, whatever the schema's plain string allows.
constexpr std::size_t kMaxSello = 4096;

std::string MotivoSello(const xmlNode* t, const char* nombre) {
  const std::string sello = Atributo(t, nombre);
  if (sello.size() > kMaxSello)
    return std::string("el ") + nombre + " del timbre mide " + std::to_string(sello.size()) +
           " caracteres, mas que cualquier sello (hasta " + std::to_string(kMaxSello) + ")";
  if (!EsBase64(sello)) return std::string("el ") + nombre + " del timbre no es un texto en Base64";
  return "";
}

// Every value of the stamp in the type its schema gives it: a stamp that a validator refuses is
// never stored.
std::string MotivoValoresTimbre(const xmlNode* t) {
  if (!EsFolioFiscal(Atributo(t, "UUID")))
    return "el UUID del timbre no es un folio fiscal (36 caracteres hexadecimales en grupos 8-4-4-4-12)";
  if (!EsFechaHora(Colapsado(Atributo(t, "FechaTimbrado"))))
    return "la FechaTimbrado del timbre no es una fecha y hora valida en la forma AAAA-MM-DDThh:mm:ss";
  if (!EsRfcPersonaMoral(Colapsado(Atributo(t, "RfcProvCertif"))))
    return "el RfcProvCertif del timbre no es un RFC de persona moral";
  if (xmlHasNsProp(t, BAD_CAST "Leyenda", nullptr) && !EsLeyenda(Colapsado(Atributo(t, "Leyenda"))))
    return "la Leyenda del timbre no es de 12 a 150 de los caracteres que el esquema permite";
  std::string sello = MotivoSello(t, "SelloCFD");
  if (!sello.empty()) return sello;
  const std::string certificado = Colapsado(Atributo(t, "NoCertificadoSAT"));
  if (certificado.size() != 20 || !std::all_of(certificado.begin(), certificado.end(), [](char c) { return Digito(static_cast<unsigned char>(c)); }))
    return "el NoCertificadoSAT del timbre no son 20 digitos";
  return MotivoSello(t, "SelloSAT");
}

const char* const kAtributosTimbre[] = {"Version",  "UUID",     "FechaTimbrado",    "RfcProvCertif",
                                        "Leyenda",  "SelloCFD", "NoCertificadoSAT", "SelloSAT"};

// The stamp document: the tax authority's TimbreFiscalDigital 1.1 element as its schema defines it.
std::string MotivoFormaTimbre(const xmlNode* t) {
  if (!Es(t, kNsTFD, "TimbreFiscalDigital")) return "no es un TimbreFiscalDigital";
  const bool conVersion = xmlHasNsProp(t, BAD_CAST "Version", nullptr) != nullptr;
  if ((!conVersion && xmlHasNsProp(t, BAD_CAST "version", nullptr)) || (conVersion && Atributo(t, "Version") != "1.1"))
    return "el timbre no es de la version 1.1";
  for (const xmlAttr* a = t->properties; a; a = a->next) {
    bool conocido = false;
    if (!a->ns) {
      for (const char* nombre : kAtributosTimbre) conocido |= xmlStrEqual(a->name, BAD_CAST nombre) != 0;
    } else {
      conocido = xmlStrEqual(a->ns->href, BAD_CAST kNsXSI) && xmlStrEqual(a->name, BAD_CAST "schemaLocation");
    }
    if (!conocido) return "el timbre trae el atributo " + NombreLegible(a) + ", que no es del TimbreFiscalDigital 1.1";
  }
  for (const char* nombre : kAtributosTimbre) {
    if (std::string(nombre) == "Leyenda") continue;
    if (!xmlHasNsProp(t, BAD_CAST nombre, nullptr)) return std::string("al timbre le falta el atributo ") + nombre;
  }
  for (const xmlNode* c = t->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) return "el timbre trae elementos dentro";
    if (c->type == XML_PI_NODE) return "el timbre trae una instruccion de procesamiento dentro";
    if (c->type != XML_COMMENT_NODE) return "el timbre trae texto dentro";
  }
  return MotivoValoresTimbre(t);
}

// Exactly one stamp in the whole document, in the root's one Complemento, in its schema's form.
std::string MotivoUbicacionTimbre(xmlNode* raiz, xmlNode*& timbre) {
  int cuantos = 0;
  timbre = nullptr;
  BuscarTimbres(raiz, cuantos, timbre);
  if (cuantos != 1) return "el CFDI devuelto no trae exactamente un timbre";
  int complementos = 0;
  for (xmlNode* c = raiz->children; c; c = c->next) complementos += Es(c, kNsCFDI, "Complemento") ? 1 : 0;
  if (complementos != 1) return "el CFDI devuelto trae " + std::to_string(complementos) + " nodos Complemento";
  if (!EsComplementoDeRaiz(timbre->parent)) return "el timbre no esta en el Complemento del CFDI";
  return MotivoFormaTimbre(timbre);
}

// The tax authority's own addresses of its schemas.
const char* const kSitioSAT = "http://www.sat.gob.mx/sitio_internet/";

std::vector<std::string> Palabras(const std::string& s) {
  std::vector<std::string> palabras;
  std::string p;
  for (char c : s + " ") {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!p.empty()) palabras.push_back(p);
      p.clear();
    } else {
      p += c;
    }
  }
  return palabras;
}

// Every schema address that `n` and the elements inside it name (xsi:schemaLocation's second
// words, xsi:noNamespaceSchemaLocation).
void UbicacionesDeEsquemas(const xmlNode* n, std::vector<std::string>& ubicaciones) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
      if (!a->ns || !xmlStrEqual(a->ns->href, BAD_CAST kNsXSI)) continue;
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      const std::vector<std::string> palabras = Palabras(Texto(v));
      xmlFree(v);
      if (xmlStrEqual(a->name, BAD_CAST "schemaLocation")) {
        for (size_t i = 1; i < palabras.size(); i += 2) ubicaciones.push_back(palabras[i]);
      } else if (xmlStrEqual(a->name, BAD_CAST "noNamespaceSchemaLocation")) {
        ubicaciones.insert(ubicaciones.end(), palabras.begin(), palabras.end());
      }
    }
    UbicacionesDeEsquemas(n->children, ubicaciones);
  }
}

// A stored CFDI never sends the program that opens it elsewhere: every schema it names is on the
// tax authority's site, or was already named by the document sent.
std::string MotivoEsquemasAjenos(const xmlNode* raiz, const std::vector<std::string>& enviadas) {
  std::vector<std::string> ubicaciones;
  UbicacionesDeEsquemas(raiz, ubicaciones);
  for (const std::string& u : ubicaciones) {
    if (u.rfind(kSitioSAT, 0) == 0 || std::find(enviadas.begin(), enviadas.end(), u) != enviadas.end()) continue;
    return "el CFDI devuelto pide esquemas fuera del sitio del SAT";
  }
  return "";
}

// The stamp is of this document's seal, and the seal verifies with the document's certificate.
std::string RevisarSelloYTimbre(xmlDoc* documento, xmlNode* raiz) {
  xmlNode* timbre = nullptr;
  const std::string forma = MotivoUbicacionTimbre(raiz, timbre);
  if (!forma.empty()) return forma;
  const std::string sello = Atributo(raiz, "Sello");
  if (sello.empty() || Atributo(timbre, "SelloCFD") != sello) return "el timbre no es del sello de este CFDI";
  std::vector<unsigned char> firma;
  if (!Base64ToBytes(sello, firma) || firma.empty()) return "el sello del CFDI devuelto no es legible";
  try {
    TX509Certificate certificado;
    certificado.LoadFromText(Atributo(raiz, "Certificado"));
    if (!certificado.VerificarFirma(CadenaOriginalSAT(documento), firma, kSHA256))
      return "el sello del CFDI devuelto no corresponde a su contenido";
  } catch (const std::exception&) {
    return "el certificado del CFDI devuelto no es legible";
  }
  return "";
}

// The nodes of a parsed document as xml::NodosDe counts them in its text.
std::size_t NodosDelArbol(xmlDoc* d) {
  std::size_t n = 0;
  std::vector<xmlNode*> pendientes{reinterpret_cast<xmlNode*>(d)};
  while (!pendientes.empty()) {
    xmlNode* p = pendientes.back();
    pendientes.pop_back();
    for (xmlNode* c = p->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) {
        ++n;
        for (xmlAttr* a = c->properties; a; a = a->next) n += 2;
        pendientes.push_back(c);
      } else if (c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE || c->type == XML_CDATA_SECTION_NODE) {
        ++n;
      }
    }
  }
  return n;
}

struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberarDoc>;

// Outside input: judged on its bytes first (no document type, whose entities could multiply the
// text), read within the call's time.
Doc Analizar(const std::string& xml) { return Doc(xml::AnalizarAcotado(xml, 0)); }

// The same for an answer whose failure to parse is its refusal; a parse cut by the deadline is
// the deadline's.
Doc AnalizarRespuesta(const std::string& xml) {
  Doc d = Analizar(xml);
  if (!d) RevisarPlazo();
  return d;
}

}  // namespace

std::string MotivoTimbradoAjeno(const std::string& enviado, xmlDoc* timbrado) {
  const Doc a = Analizar(enviado);
  if (timbrado && (timbrado->intSubset || timbrado->extSubset)) return "el PAC no devolvio un CFDI 3.3";
  return MotivoTimbradoAjeno(a.get(), timbrado);
}

std::string MotivoTimbradoAjeno(const std::string& enviado, const std::string& timbrado) {
  const Doc b = AnalizarRespuesta(timbrado);
  if (!b) return kRespuestaNoEsXml;
  return MotivoTimbradoAjeno(enviado, b.get());
}

std::string MotivoDescargaInvalida(const std::string& timbrado) {
  const std::string forma = xml::MotivoFormaExcesiva(timbrado);
  if (!forma.empty()) return "lo descargado no se puede leer: " + forma;
  const Doc d = AnalizarRespuesta(timbrado);
  if (!d) return kRespuestaNoEsXml;
  return MotivoDescargaInvalida(d.get());
}

std::string MotivoTimbradoAjeno(xmlDoc* enviado, xmlDoc* timbrado) {
  xmlNode* a = RaizCFDI33(enviado);
  xmlNode* b = RaizCFDI33(timbrado);
  if (!a || !b) return "el PAC no devolvio un CFDI 3.3";
  bool conComplemento = false;
  for (xmlNode* c = a->children; c; c = c->next) conComplemento |= Es(c, kNsCFDI, "Complemento");
  int timbres = 0;
  if (!Iguales(a, b, conComplemento, timbres)) return "el CFDI devuelto no es el que se envio";
  if (timbres != 1) return "el CFDI devuelto no trae exactamente un timbre";
  std::vector<std::string> enviadas;
  UbicacionesDeEsquemas(a, enviadas);
  const std::string esquemas = MotivoEsquemasAjenos(b, enviadas);
  if (!esquemas.empty()) return esquemas;
  return RevisarSelloYTimbre(timbrado, b);
}

std::string MotivoTimbreEnComprobante(xmlDoc* timbrado) {
  xmlNode* raiz = RaizCFDI33(timbrado);
  if (!raiz) return "el PAC no devolvio un CFDI 3.3";
  xmlNode* timbre = nullptr;
  return MotivoUbicacionTimbre(raiz, timbre);
}

std::string MotivoTimbreEnComprobante(const std::string& timbrado) {
  const std::string forma = xml::MotivoFormaExcesiva(timbrado);
  if (!forma.empty()) return "el CFDI devuelto no se puede leer: " + forma;
  const Doc d = AnalizarRespuesta(timbrado);
  if (!d) return kRespuestaNoEsXml;
  return MotivoTimbreEnComprobante(d.get());
}

std::string MotivoTimbreSolo(const std::string& xmlTimbre) {
  const std::string forma = xml::MotivoFormaExcesiva(xmlTimbre);
  if (!forma.empty()) return "el timbre no se puede leer: " + forma;
  const Doc d = AnalizarRespuesta(xmlTimbre);
  if (!d) return kRespuestaNoEsXml;
  return MotivoTimbreSolo(d.get());
}

std::string MotivoTimbreSolo(xmlDoc* timbre) {
  xmlNode* raiz = timbre ? xmlDocGetRootElement(timbre) : nullptr;
  if (!raiz) return kRespuestaNoEsXml;
  const std::string motivo = MotivoFormaTimbre(raiz);
  if (motivo == "no es un TimbreFiscalDigital") return "lo devuelto no es un TimbreFiscalDigital";
  return motivo.empty() ? MotivoEsquemasAjenos(raiz, {}) : motivo;
}

std::string MotivoDescargaInvalida(xmlDoc* timbrado) {
  xmlNode* raiz = RaizCFDI33(timbrado);
  if (!raiz) return "lo descargado no es un CFDI 3.3";
  return RevisarSelloYTimbre(timbrado, raiz);
}

namespace {

// The elements and attributes that the CFDI 3.3 schema and its complements' schemas define; their
// values are not judged here (a catalogue may gain codes).
struct NodoEsquema {
  const char* ns;
  const char* nombre;
  std::vector<const char*> atributos;
  std::vector<int> hijos;
  bool texto;    // text content
  bool comodin;  // any element a schema declares at its top level (Complemento, ComplementoConcepto)
};

#include "engine/EstructuraCFDI.inc"

bool EsDe(const xmlNode* n, const NodoEsquema& d) {
  return n->ns && n->ns->href && xmlStrEqual(n->ns->href, BAD_CAST d.ns) && xmlStrEqual(n->name, BAD_CAST d.nombre);
}

const NodoEsquema* Definicion(const xmlNode* n, const NodoEsquema* padre) {
  if (padre && !padre->comodin) {
    for (int h : padre->hijos)
      if (EsDe(n, kNodosEsquema[h])) return &kNodosEsquema[h];
    return nullptr;
  }
  for (int g : kGlobalesEsquema) {
    const NodoEsquema& d = kNodosEsquema[g];
    // The document's root is no complement of itself.
    if (padre && std::string_view(d.ns) == kNsCFDI) continue;
    if (EsDe(n, d)) return &d;
  }
  return nullptr;
}

// What a download holds beyond what the schemas define: no seal's transform reads the
// attributes of elements it does not know, so such text would be shown and sent as if sealed.
// An Addenda is never sent to be stamped, so the provider has none to give back.
std::string MotivoFueraDelEsquema(const xmlNode* n, const NodoEsquema& d) {
  Paso();
  for (const xmlAttr* a = n->properties; a; a = a->next) {
    if (a->ns) {
      if (!(xmlStrEqual(a->ns->href, BAD_CAST kNsXSI) && xmlStrEqual(a->name, BAD_CAST "schemaLocation")))
        return "lo descargado trae el atributo " + NombreLegible(a) + ", que no es del CFDI";
      continue;
    }
    const bool definido = std::any_of(d.atributos.begin(), d.atributos.end(),
                                      [&](const char* nombre) { return xmlStrEqual(a->name, BAD_CAST nombre) != 0; });
    if (!definido)
      return "lo descargado trae el atributo " + NombreLegible(a) + " en " + NombreLegible(n) +
             ", que el CFDI no define";
  }
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (!d.texto && !Blanco(c->content)) return "lo descargado trae texto dentro de " + NombreLegible(n);
      continue;
    }
    if (c->type != XML_ELEMENT_NODE) continue;  // comments and instructions are taken out
    if (Es(c, kNsCFDI, "Addenda")) return "lo descargado trae una Addenda, que nunca se envio a timbrar";
    const NodoEsquema* hijo = Definicion(c, &d);
    if (!hijo) {
      const std::string ns = c->ns ? Texto(c->ns->href) : "";
      if (ns.rfind("http://www.sat.gob.mx/", 0) != 0) return "lo descargado trae elementos que no son del SAT";
      return "lo descargado trae el elemento " + NombreLegible(c) + " en " + NombreLegible(n) +
             ", que ni el CFDI ni sus complementos definen";
    }
    std::string motivo = MotivoFueraDelEsquema(c, *hijo);
    if (!motivo.empty()) return motivo;
  }
  return "";
}

}  // namespace

std::string MotivoFueraDeLosEsquemas(xmlDoc* cfdi) {
  xmlNode* raiz = RaizCFDI33(cfdi);
  const NodoEsquema* d = raiz ? Definicion(raiz, nullptr) : nullptr;
  return d ? MotivoFueraDelEsquema(raiz, *d) : "lo descargado no es un CFDI 3.3";
}

std::string MotivoDescargaInvalida(const std::string& descargado, const std::string& uuidPedido,
                                   std::string& aGuardar, xmlDoc* enviado) {
  aGuardar.clear();
  // Before any tree is built: no more than a genuine CFDI of its size holds, and with the document
  // sent, no more than it and a stamp; so a download never costs more than a genuine one.
  const std::string forma =
      xml::MotivoFormaExcesiva(descargado, enviado ? NodosDelArbol(enviado) + kNodosDelTimbre : static_cast<std::size_t>(-1));
  if (!forma.empty()) return enviado ? "el CFDI devuelto no es el que se envio" : "lo descargado no se puede leer: " + forma;
  const Doc d = AnalizarRespuesta(descargado);
  if (!d) return kRespuestaNoEsXml;
  xmlNode* raiz = RaizCFDI33(d.get());
  if (!raiz) return "lo descargado no es un CFDI 3.3";
  std::string motivo = RevisarSelloYTimbre(d.get(), raiz);
  if (!motivo.empty()) return motivo;
  if (!enviado) {
    motivo = MotivoFueraDeLosEsquemas(d.get());
    if (!motivo.empty()) return motivo;
    motivo = MotivoEsquemasAjenos(raiz, {});
    if (!motivo.empty()) return motivo;
  } else {
    // What the document sent holds beyond the schemas (an element of a namespace the library
    // does not know, with blanks under its seal) is the issuer's own: the comparison below takes
    // exactly that. An Addenda never went to the provider.
    for (const xmlNode* c = raiz->children; c; c = c->next)
      if (Es(c, kNsCFDI, "Addenda")) return "lo descargado trae una Addenda, que nunca se envio a timbrar";
  }
  int cuantos = 0;
  xmlNode* timbre = nullptr;
  BuscarTimbres(raiz, cuantos, timbre);
  const std::string uuid = Atributo(timbre, "UUID");
  if (!uuidPedido.empty() && (uuid.size() != uuidPedido.size() || ::strncasecmp(uuid.c_str(), uuidPedido.c_str(), uuid.size()) != 0))
    return "lo descargado es el CFDI de otro UUID que el pedido";
  if (enviado) {
    motivo = MotivoTimbradoAjeno(enviado, d.get());
    if (!motivo.empty()) return motivo;
  }
  QuitarLoQueNingunSelloCubre(d.get());
  aGuardar = xml::detail::Dump(reinterpret_cast<xmlNode*>(d.get()), true, true, "UTF-8");
  return "";
}

namespace {

// Whether an element may hold text of its own: the structure table gives its name text, or does
// not know it at all (another namespace, or a name its namespace's schema lacks). Only where the
// table says an element holds no text is its blank text certain to be outside every seal: the
// original-string transform copies the text of elements it has no rule for.
bool LlevaTexto(const xmlNode* n) {
  using Nombre = std::pair<std::string_view, std::string_view>;
  // Each name once, with text when any of its places in the schemas has it.
  static const std::vector<std::pair<Nombre, bool>> nombres = [] {
    std::vector<std::pair<Nombre, bool>> v;
    for (const NodoEsquema& d : kNodosEsquema) v.push_back({{d.ns, d.nombre}, d.texto});
    std::sort(v.begin(), v.end());
    return v;
  }();
  if (!n->ns || !n->ns->href) return true;
  const Nombre buscado(reinterpret_cast<const char*>(n->ns->href), reinterpret_cast<const char*>(n->name));
  // Sorted with false before true: the last entry of the name says whether any place gives it text.
  const auto fin = std::upper_bound(nombres.begin(), nombres.end(), std::pair<Nombre, bool>(buscado, true));
  return fin == nombres.begin() || std::prev(fin)->first != buscado || std::prev(fin)->second;
}

// Blanks are the whole content of an element that holds neither elements nor text of its own.
bool SoloBlancos(const xmlNode* n) {
  bool alguno = false;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE && Blanco(c->content)) {
      alguno = true;
    } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
      return false;
    }
  }
  return alguno && !LlevaTexto(n);
}

}  // namespace

void QuitarLoQueNingunSelloCubre(xmlDoc* documento) {
  std::vector<xmlNode*> quitar;
  std::vector<xmlNode*> pendientes{reinterpret_cast<xmlNode*>(documento)};
  while (!pendientes.empty()) {
    Paso();
    xmlNode* n = pendientes.back();
    pendientes.pop_back();
    // Blank text inside an element the schema gives no content (<cfdi:Emisor ...> </cfdi:Emisor>)
    // would make the stored file fail its schema; no seal covers it, so it goes.
    const bool blancos = n->type == XML_ELEMENT_NODE && SoloBlancos(n);
    for (xmlNode* c = n->children; c; c = c->next) {
      if (c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE || (blancos && c->type == XML_TEXT_NODE)) {
        quitar.push_back(c);
      } else if (c->type == XML_ELEMENT_NODE && !Es(c, kNsCFDI, "Addenda")) {
        // The Addenda is the issuer's own, for its customer's system: left as it came, its
        // blanks, comments, instructions and CDATA sections too.
        pendientes.push_back(c);
      }
    }
  }
  for (xmlNode* n : quitar) {
    xmlUnlinkNode(n);
    xmlFreeNode(n);
  }
}


namespace {

// A certificate file is a couple of kilobytes: nothing larger is read as one.
constexpr std::size_t kMaxArchivoCertificado = 64 * 1024;

std::string SinBlancos(const std::string& s) {
  std::string r;
  for (char c : s)
    if (!Blanco(c)) r += c;
  return r;
}

// The stamp's original string as the tax authority's TFD 1.1 transform builds it: "|", then "|"
// and each value space-normalised (Leyenda only when the stamp has that attribute), then "||".
std::string CadenaDelTimbre(const xmlNode* t) {
  std::string c = "|";
  auto campo = [&](const char* nombre) { c += "|" + NormalizarEspacios(Atributo(t, nombre)); };
  campo("Version");
  campo("UUID");
  campo("FechaTimbrado");
  campo("RfcProvCertif");
  if (xmlHasNsProp(t, BAD_CAST "Leyenda", nullptr)) campo("Leyenda");
  campo("SelloCFD");
  campo("NoCertificadoSAT");
  return c + "||";
}

// The Base64 text of a certificate file's DER bytes, or of the body of its PEM form.
std::string TextoDeCertificado(const std::string& bytes) {
  const std::string inicio = "-----BEGIN CERTIFICATE-----", fin = "-----END CERTIFICATE-----";
  const auto a = bytes.find(inicio);
  if (a != std::string::npos) {
    const auto b = bytes.find(fin, a);
    if (b != std::string::npos) return SinBlancos(bytes.substr(a + inicio.size(), b - a - inicio.size()));
  }
  return BytesToBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The stamp's SelloSAT verified with the tax authority's certificate that its NoCertificadoSAT
// names, from `carpeta`; a certificate that is not there leaves its path in `faltante`.
std::string MotivoSelloSAT(const xmlNode* t, const std::string& carpeta, std::string& faltante) {
  const std::string numero = Colapsado(Atributo(t, "NoCertificadoSAT"));
  const std::string ruta = carpeta + "/" + numero + ".cer";
  std::string bytes;
  bool existe = false;
  try {
    bytes = LeerArchivoCompleto(ruta, &existe, kMaxArchivoCertificado, nullptr, false);
  } catch (const std::exception& e) {
    return std::string("el certificado del SAT no se pudo leer: ") + e.what();
  }
  if (!existe) {
    faltante = ruta;
    return "";
  }
  TX509Certificate certificado;
  try {
    certificado.LoadFromText(TextoDeCertificado(bytes));
  } catch (const std::exception&) {
    return "el archivo " + ruta + " no es un certificado";
  }
  if (certificado.SerialNumber() != numero) return "el archivo " + ruta + " no es el certificado del SAT numero " + numero;
  std::vector<unsigned char> firma;
  if (!Base64ToBytes(Atributo(t, "SelloSAT"), firma) || firma.empty())
    return "el SelloSAT del timbre no es un texto en Base64";
  bool verifica = false;
  try {
    verifica = certificado.VerificarFirma(CadenaDelTimbre(t), firma, kSHA256);
  } catch (const std::exception&) {
    verifica = false;
  }
  if (!verifica) return "el sello del SAT (SelloSAT) no corresponde a los datos del timbre";
  return "";
}

}  // namespace

std::string MotivoCFDIGuardado(const std::string& texto, const std::string& certificadoEmisor,
                               const std::string& carpetaSAT, std::string& aGuardar, std::string& faltante) {
  aGuardar.clear();
  faltante.clear();
  std::string motivo = MotivoDescargaInvalida(texto, "", aGuardar);
  if (!motivo.empty()) return motivo;
  // What is checked further is what would be stored: the same document, read once more.
  const Doc d = AnalizarRespuesta(aGuardar);
  xmlNode* raiz = RaizCFDI33(d.get());
  if (!raiz) {
    aGuardar.clear();
    return "lo descargado no es un CFDI 3.3";
  }
  if (!certificadoEmisor.empty() && SinBlancos(Atributo(raiz, "Certificado")) != SinBlancos(certificadoEmisor))
    motivo = "el CFDI devuelto no esta sellado con el certificado del emisor";
  if (motivo.empty()) {
    int cuantos = 0;
    xmlNode* timbre = nullptr;
    BuscarTimbres(raiz, cuantos, timbre);
    motivo = MotivoSelloSAT(timbre, carpetaSAT, faltante);
  }
  if (!motivo.empty() || !faltante.empty()) aGuardar.clear();
  return motivo;
}

}  // namespace selvar::pac
