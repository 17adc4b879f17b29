#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <fstream>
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

}  // namespace

void XmlDocument::SetXML(std::string text) {
  Close();
  text_ = std::move(text);
}

void XmlDocument::Close() {
  dom_.reset();
  declaration_ = false;
}

void XmlDocument::LoadFromXML(std::string text) {
  SetXML(std::move(text));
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
  // The parser's cost is quadratic in one element's attributes: an outside text beyond a CFDI's
  // shape is refused before it.
  const std::string forma = MotivoFormaExcesiva(text_);
  if (!forma.empty()) throw XmlError("El XML no se puede leer: " + forma);
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw XmlError("Out of memory creating the XML parser");
  // No network, no DTD loading, no entity substitution; blank-only text between elements is
  // dropped, as the original component did.
  const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text_.data(), static_cast<int>(text_.size()), nullptr,
                                    nullptr, options);
  if (!doc || !ctxt->wellFormed) {
    std::string reason = "Invalid XML";
    int line = 0;
    if (xmlErrorPtr e = xmlCtxtGetLastError(ctxt)) {
      if (e->message) reason = e->message;
      line = e->line;
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
      reason.pop_back();
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    throw XmlError(reason + "\nLine: " + std::to_string(line) + "\n" + SourceLine(text_, line));
  }
  xmlFreeParserCtxt(ctxt);
  dom_ = std::make_shared<Dom>(Utf8(doc));
  declaration_ = StartsWithDeclaration(text_);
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw XmlError("Cannot write the file " + path);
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
