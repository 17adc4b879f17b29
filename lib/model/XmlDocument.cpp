#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <memory>
#include <unordered_map>

#include "model/FormaXml.h"
#include "model/XmlDomInternal.h"

namespace selvar::xml {

using namespace detail;

namespace {

// First 40 characters (not bytes) of the given line of a text.
std::string SourceLine(const std::string& text, int line) {
  size_t pos = 0;
  for (int i = 1; i < line && pos != std::string::npos; ++i) {
    pos = text.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos || pos > text.size()) return {};
  size_t end = text.find_first_of("\r\n", pos);
  std::string src = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  size_t bytes = 0;
  for (int chars = 0; bytes < src.size() && chars < 40; ++chars) {
    ++bytes;
    while (bytes < src.size() && (static_cast<unsigned char>(src[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return src.substr(0, bytes);
}

bool StartsWithDeclaration(const std::string& text) {
  std::string_view t = text;
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  return t.substr(0, 5) == "<?xml" && t.size() > 5 &&
         (t[5] == ' ' || t[5] == '\t' || t[5] == '\r' || t[5] == '\n');
}

// `texto` in `codificacion` (a name CodificacionNoUTF8 gave) as UTF-8, its declaration then
// naming UTF-8; nothing when iconv does not know the encoding or the text is not valid in it.
std::optional<std::string> AUTF8(const std::string& texto, const std::string& codificacion) {
  const iconv_t conversor = ::iconv_open("UTF-8", codificacion.c_str());
  if (conversor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string salida;
  salida.resize(texto.size() * 2 + 16);
  char* entrada = const_cast<char*>(texto.data());
  size_t quedan = texto.size();
  size_t escritos = 0;
  bool ok = true;
  while (quedan > 0) {
    char* destino = salida.data() + escritos;
    size_t libres = salida.size() - escritos;
    const size_t r = ::iconv(conversor, &entrada, &quedan, &destino, &libres);
    escritos = salida.size() - libres;
    if (r == static_cast<size_t>(-1)) {
      if (errno != E2BIG) {
        ok = false;
        break;
      }
      salida.resize(salida.size() * 2);
    }
  }
  ::iconv_close(conversor);
  if (!ok) return std::nullopt;
  salida.resize(escritos);
  // The declaration names what the text now is.
  const size_t fin = salida.find("?>");
  const size_t inicio = salida.find("<?xml");
  if (inicio != std::string::npos && fin != std::string::npos && inicio < fin && inicio < 8) {
    const size_t e = salida.find("encoding", inicio);
    if (e != std::string::npos && e < fin) {
      size_t q = salida.find_first_of("\"'", e);
      const size_t cierre = q == std::string::npos ? q : salida.find(salida[q], q + 1);
      if (q != std::string::npos && cierre != std::string::npos && cierre < fin)
        salida.replace(q + 1, cierre - q - 1, "UTF-8");
    }
  }
  return salida;
}

}  // namespace

std::optional<std::string> TextInUTF8(const std::string& text, const std::string& encoding) {
  return AUTF8(text, encoding);
}

void XmlDocument::SetXML(std::string text, Blanks blanks) {
  Close();
  text_ = std::move(text);
  blanks_ = blanks;
}

void XmlDocument::Close() {
  dom_.reset();
  declaration_ = false;
}

void XmlDocument::LoadFromXML(std::string text, Blanks blanks) {
  SetXML(std::move(text), blanks);
  Activate();
}

void XmlDocument::LoadFromRepeatedXML(const std::string& text) {
  struct LiberarDoc {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
  };
  thread_local std::unordered_map<std::string, std::unique_ptr<xmlDoc, LiberarDoc>> parsed;
  auto it = parsed.find(text);
  if (it == parsed.end()) {
    LoadFromXML(text);
    std::unique_ptr<xmlDoc, LiberarDoc> copy(xmlCopyDoc(dom_->doc(), 1));
    if (!copy) return;  // kept as parsed; the next load tries again
    it = parsed.emplace(text, std::move(copy)).first;
  }
  // Every load gets a copy, the first too, so that all are alike.
  xmlDocPtr doc = xmlCopyDoc(it->second.get(), 1);
  if (!doc) throw XmlError("Out of memory copying the XML document");
  SetXML(text);
  dom_ = std::make_shared<Dom>(Utf8(doc));
  declaration_ = StartsWithDeclaration(text_);
}

void XmlDocument::Activate() {
  if (dom_) return;
  if (text_.empty()) {
    dom_ = std::make_shared<Dom>(Utf8(xmlNewDoc(X("1.0"))));
    declaration_ = false;
    return;
  }
  // A text in another encoding is read in UTF-8, so that the bounds below judge the characters
  // the parser would see (UTF-7 could hide any markup from a scan of its bytes); the document
  // keeps its encoding for saving.
  const std::string codificacion = CodificacionNoUTF8(text_);
  std::string convertido;
  if (!codificacion.empty()) {
    std::optional<std::string> utf8 = AUTF8(text_, codificacion);
    if (!utf8) throw XmlError("El XML no se puede leer: esta en una codificacion que no se conoce (" + codificacion + ")");
    convertido = std::move(*utf8);
  }
  const std::string& texto = codificacion.empty() ? text_ : convertido;
  // No network, no DTD loading, no entity substitution. Blank-only text between elements is
  // indentation, not data: it is dropped, so that an indented file gives the same tree as the one
  // the bindings build, unless the document keeps every character (one under a seal).
  std::string motivo;
  int line = 0;
  xmlDocPtr doc = AnalizarAcotado(texto, blanks_ == Blanks::Keep ? 0 : XML_PARSE_NOBLANKS, &motivo, &line);
  if (!doc) {
    if (line == 0) throw XmlError("El XML no se puede leer: " + motivo);
    throw XmlError(motivo + "\nLine: " + std::to_string(line) + "\n" + SourceLine(texto, line));
  }
  if (!codificacion.empty()) {
    xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(X(codificacion.c_str()));
  }
  dom_ = std::make_shared<Dom>(Utf8(doc));
  declaration_ = StartsWithDeclaration(texto);
}

std::string XmlDocument::XML() const {
  if (!dom_) return text_;
  return Dump(reinterpret_cast<xmlNodePtr>(dom_->doc()), true, declaration_);
}

void XmlDocument::SaveToFile(const std::string& path) const {
  if (!dom_) throw XmlError("Cannot save an inactive XML document");
  xmlDocPtr doc = dom_->doc();
  const char* encoding = doc->encoding ? C(doc->encoding) : "UTF-8";
  std::string bytes = Dump(reinterpret_cast<xmlNodePtr>(doc), true, declaration_, encoding);
  // Non-blocking, and only a regular file is written: a FIFO or a device never holds the caller.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) throw XmlError("Cannot write the file " + path);
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
  for (std::size_t hecho = 0; ok && hecho < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else hecho += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) throw XmlError("Cannot write the file " + path);
}

Node XmlDocument::DocumentElement() const {
  if (!dom_) return {};
  xmlNodePtr root = nullptr;
  for (xmlNodePtr c = dom_->doc()->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) root = c;
  return root ? Node(dom_, root) : Node();
}

Node XmlDocument::CreateRootElement(std::string_view name, std::string_view ns, bool declareDefault) {
  Activate();
  xmlDocPtr doc = dom_->doc();
  xmlNodePtr root = xmlNewDocNode(doc, nullptr, X(std::string(name).c_str()), nullptr);
  if (!ns.empty() && declareDefault) xmlSetNs(root, xmlNewNs(root, X(std::string(ns).c_str()), nullptr));
  if (xmlNodePtr old = xmlDocSetRootElement(doc, root)) dom_->Park(old);
  return Node(dom_, root);
}

}  // namespace selvar::xml
