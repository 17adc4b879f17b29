#include "engine/RevisionTimbrado.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/OpenSSLUtils.h"
#include "engine/TransformacionSAT.h"
#include "engine/cfdCryptoUtils.h"
#include "engine/cfdUtils.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"

namespace selvar::pac {

const char* const kTimbreNoValido = "El PAC no devolvio un timbre valido para este CFDI";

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

bool Blanco(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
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
      if (!Blanco(Texto(c->content))) return false;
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

// Content of `n`; in the stamped document the stamps inside the root's Complemento are left out
// (and counted), and so is a Complemento that held nothing else when the sent root had none.
std::vector<Pieza> Piezas(xmlNode* n, bool timbrado, bool enviadoConComplemento, int& timbres) {
  std::vector<Pieza> piezas;
  std::string texto;
  auto cerrarTexto = [&] {
    if (!Blanco(texto)) piezas.push_back({nullptr, texto});
    texto.clear();
  };
  const bool esComplemento = timbrado && EsComplementoDeRaiz(n);
  for (xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      texto += Texto(c->content);
      continue;
    }
    if (c->type == XML_ENTITY_REF_NODE) {
      xmlChar* v = xmlNodeGetContent(c);
      texto += Texto(v);
      xmlFree(v);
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
std::string NombreLegible(const xmlAttr* a) {
  std::string nombre;
  if (a->ns && a->ns->prefix) nombre = Texto(a->ns->prefix) + ":";
  nombre += Texto(a->name);
  std::string s;
  for (char c : nombre.substr(0, 40)) s += (c >= 0x21 && c <= 0x7e) ? c : '?';
  return nombre.size() > 40 ? s + "..." : s;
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
    if (c->type != XML_COMMENT_NODE) return "el timbre trae texto dentro";
  }
  return "";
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

struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberarDoc>;

// Outside input: judged on its bytes first (no document type, whose entities could multiply the
// text), read within the call's time.
Doc Analizar(const std::string& xml) { return Doc(xml::AnalizarAcotado(xml, 0)); }

}  // namespace

std::string MotivoTimbradoAjeno(const std::string& enviado, xmlDoc* timbrado) {
  const Doc a = Analizar(enviado);
  if (timbrado && (timbrado->intSubset || timbrado->extSubset)) return "el PAC no devolvio un CFDI 3.3";
  return MotivoTimbradoAjeno(a.get(), timbrado);
}

std::string MotivoTimbradoAjeno(const std::string& enviado, const std::string& timbrado) {
  const Doc b = Analizar(timbrado);
  return MotivoTimbradoAjeno(enviado, b.get());
}

std::string MotivoDescargaInvalida(const std::string& timbrado) {
  const std::string forma = xml::MotivoFormaExcesiva(timbrado);
  if (!forma.empty()) return "lo descargado no se puede leer: " + forma;
  const Doc d = Analizar(timbrado);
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
  const Doc d = Analizar(timbrado);
  return MotivoTimbreEnComprobante(d.get());
}

std::string MotivoTimbreSolo(const std::string& xmlTimbre) {
  const std::string forma = xml::MotivoFormaExcesiva(xmlTimbre);
  if (!forma.empty()) return "el timbre no se puede leer: " + forma;
  const Doc d = Analizar(xmlTimbre);
  xmlNode* raiz = d ? xmlDocGetRootElement(d.get()) : nullptr;
  if (!raiz) return "el timbre devuelto no es XML";
  const std::string motivo = MotivoFormaTimbre(raiz);
  return motivo == "no es un TimbreFiscalDigital" ? "lo devuelto no es un TimbreFiscalDigital" : motivo;
}

std::string MotivoDescargaInvalida(xmlDoc* timbrado) {
  xmlNode* raiz = RaizCFDI33(timbrado);
  if (!raiz) return "lo descargado no es un CFDI 3.3";
  return RevisarSelloYTimbre(timbrado, raiz);
}

}  // namespace selvar::pac
