#include "engine/cfdCore33.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <libxml/tree.h>

#include "engine/TransformacionSAT.h"
#include "engine/cfdCryptoUtils.h"

namespace selvar {

namespace {

constexpr const char* kCFDI = "http://www.sat.gob.mx/cfd/3";
constexpr const char* kVacio =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\"/>";

const char* Texto(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

bool EsCFDI(const xmlNode* n, const char* local) {
  return n->type == XML_ELEMENT_NODE && n->ns && std::strcmp(Texto(n->ns->href), kCFDI) == 0 &&
         std::strcmp(Texto(n->name), local) == 0;
}

std::string NombreCalificado(const xmlNode* n) {
  std::string nombre = Texto(n->name);
  if (n->ns && n->ns->prefix) nombre = std::string(Texto(n->ns->prefix)) + ":" + nombre;
  return nombre;
}

std::string Atributo(const xmlNode* n, const char* nombre) {
  xmlChar* v = xmlGetProp(n, BAD_CAST nombre);
  std::string s = v ? Texto(v) : "";
  xmlFree(v);
  return s;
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

bool TCFD33::CargarDeTexto(const std::string& texto) {
  if (texto.empty()) return false;
  try {
    Document.LoadFromXML(texto);
    const std::string xml = Document.XML();
    if (xml.find("Comprobante") == std::string::npos || xml.find("Version=\"3.3\"") == std::string::npos)
      return false;
    Root = model::cfdv33::BindRoot(Document);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCFD33::CargarDeArchivo(const std::string& ruta) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ruta, ec)) return false;
  std::ifstream archivo(ruta, std::ios::binary);
  std::ostringstream contenido;
  contenido << archivo.rdbuf();
  return archivo.good() && CargarDeTexto(contenido.str());
}

std::string TCFD33::CadenaOriginal() const {
  return CadenaOriginalSAT(Document.dom()->doc());
}

std::string TCFD33::CadenaOriginalTFD() const {
  const xmlNode* raiz = Root.raw();
  const xmlNode* timbre = nullptr;
  for (const xmlNode* c = raiz ? raiz->children : nullptr; c; c = c->next) {
    if (!EsCFDI(c, "Complemento")) continue;
    // The last stamp found, as its holder would end up with it.
    for (const xmlNode* h = c->children; h; h = h->next)
      if (h->type == XML_ELEMENT_NODE && NombreCalificado(h).find("tfd:TimbreFiscalDigital") != std::string::npos)
        timbre = h;
    break;
  }
  if (!timbre) return {};
  std::string cadena = "|";
  for (const char* campo : {"Version", "UUID", "FechaTimbrado", "RfcProvCertif", "SelloCFD", "NoCertificadoSAT"})
    cadena += "|" + NormalizarEspacios(Atributo(timbre, campo));
  return cadena + "||";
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
  try {
    if (!(ahora > cert.NotBefore() && ahora < cert.NotAfter())) return "Certificado fuera de vigencia";
    if (!key.Corresponde(cert)) return "El Certificado y la Llave no se corresponden";
    Root.Set_NoCertificado(cert.SerialNumber());
    Root.Set_Certificado(cert.CertificateText());
    const std::string cadena = CadenaOriginal();
    const std::vector<unsigned char> firma = key.Firmar(cadena, kSHA256);
    // Only a signature the certificate verifies becomes the seal.
    if (!cert.VerificarFirma(cadena, firma, kSHA256)) throw EOpenSSL("Unable to sign with the private key.");
    Root.Set_Sello(BytesToBase64(firma));
    return "OK";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace selvar
