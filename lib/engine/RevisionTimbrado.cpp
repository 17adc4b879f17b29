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

bool Iguales(xmlNode* a, xmlNode* b, bool enviadoConComplemento, int& timbres) {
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

int TimbresEnComplemento(xmlNode* raiz) {
  int n = 0;
  for (xmlNode* c = raiz->children; c; c = c->next)
    if (Es(c, kNsCFDI, "Complemento"))
      for (xmlNode* t = c->children; t; t = t->next) n += Es(t, kNsTFD, "TimbreFiscalDigital") ? 1 : 0;
  return n;
}

xmlNode* Timbre(xmlNode* raiz) {
  for (xmlNode* c = raiz->children; c; c = c->next)
    if (Es(c, kNsCFDI, "Complemento"))
      for (xmlNode* t = c->children; t; t = t->next)
        if (Es(t, kNsTFD, "TimbreFiscalDigital")) return t;
  return nullptr;
}

// The stamp is of this document's seal, and the seal verifies with the document's certificate.
std::string RevisarSelloYTimbre(xmlDoc* documento, xmlNode* raiz) {
  if (TimbresEnComplemento(raiz) != 1) return "el CFDI devuelto no trae exactamente un timbre";
  const std::string sello = Atributo(raiz, "Sello");
  if (sello.empty() || Atributo(Timbre(raiz), "SelloCFD") != sello) return "el timbre no es del sello de este CFDI";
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

// Outside input: no network, no document type (its entities could multiply the text).
Doc Analizar(const std::string& xml) {
  if (xml.empty() || xml.size() > 0x7fffffff || TieneDTD(xml)) return nullptr;
  Doc d(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (d && (d->intSubset || d->extSubset)) return nullptr;
  return d;
}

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

std::string MotivoDescargaInvalida(xmlDoc* timbrado) {
  xmlNode* raiz = RaizCFDI33(timbrado);
  if (!raiz) return "lo descargado no es un CFDI 3.3";
  return RevisarSelloYTimbre(timbrado, raiz);
}

}  // namespace selvar::pac
