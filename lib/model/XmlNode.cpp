/*
 * Reads, edits and serialises a libxml2 tree through light Node and NodeList views, each holding a
 * raw node pointer and the shared Dom it belongs to. Reads on an unbound view give an empty
 * result, while writes throw XmlError. Nodes taken out by SetText, Delete or Clear go through
 * Detach, which unlinks them and hands them to the Dom instead of freeing them, so other views may
 * still point at them. Text output goes through Dump, which writes in blocks and gives up with
 * PlazoAgotado once the call's deadline has passed.
 */
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <vector>


#include "model/Plazo.h"
#include "model/XmlDomInternal.h"

namespace selvar::xml {

namespace detail {

// Gives DOM-style names: fixed "#..." names for text, CDATA, comments and the document, and
// prefix:name for the rest when there is a prefix. The node must not be null; callers check first.
std::string QualifiedName(xmlNodePtr n) {
  switch (n->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    default: break;
  }
  std::string name = S(n->name);
  // Only elements and attributes are asked for ns, because other libxml2 structures that travel as
  // xmlNodePtr do not all have that field. A default namespace has a null prefix, so its elements
  // come out with the bare local name.
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix)
    return S(n->ns->prefix) + ":" + name;
  return name;
}

// Takes an xmlAttrPtr so that loops over a node's properties need no cast. An attribute stored
// without a namespace but with a colon in its own name still comes out whole, which SetAttribute
// relies on for undeclared prefixes.
std::string AttrQualifiedName(xmlAttrPtr a) {
  std::string name = S(a->name);
  if (a->ns && a->ns->prefix) return S(a->ns->prefix) + ":" + name;
  return name;
}

// For an element this is the text of all its descendants run together; for an attribute it is its
// value. xmlNodeGetContent returns an allocated copy that has to be released with xmlFree, and a
// null result becomes an empty string.
std::string Content(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string out = S(v);
  xmlFree(v);
  return out;
}

namespace {

// Where a serialisation goes: blocks of a megabyte, joined once it is done, so that no block is
// ever copied to make room (a text grown as it fills copies all it holds, at once). The call's
// deadline is read every so many pieces and between the blocks joined; once it has passed, the
// rest is refused, which makes libxml2 write nothing more.
struct Salida {
  // 1 << 20 is 1,048,576 bytes, the most that one block holds.
  static constexpr size_t kBloque = size_t{1} << 20;
  std::vector<std::string> bloques;
  unsigned piezas = 0;
  // Once set it stays set: Escribir refuses every later piece, and Dump reads it after closing to
  // tell a cut text from a complete one.
  bool vencido = false;
};

// Write callback for xmlSaveToIO: it must return the number of bytes taken, or -1 to report
// failure. A piece is either taken whole or refused whole.
int Escribir(void* contexto, const char* bytes, int largo) {
  auto* salida = static_cast<Salida*>(contexto);
  // The deadline is looked up on pieces 16, 32, 48 and so on, which keeps the check cheap. The
  // flag is tested first, so no lookup is made after a refusal.
  if (salida->vencido || (++salida->piezas % 16 == 0 && PlazoVencido())) {
    salida->vencido = true;
    return -1;
  }
  // Splits a piece over as many blocks as it needs. With 1,048,570 bytes in the last block and 10
  // arriving, the first pass appends 6 and fills it, and the second opens a new block for the
  // other 4. A piece of length zero skips the loop and adds no block.
  for (size_t hecho = 0, n = static_cast<size_t>(largo); hecho < n;) {
    if (salida->bloques.empty()) {
      salida->bloques.emplace_back();  // grows as it fills: a small document takes what it needs
    } else if (salida->bloques.back().size() == Salida::kBloque) {
      // Reached only when the text has outgrown a full block, so the next one reserves its whole
      // size at once and its appends never reallocate.
      salida->bloques.emplace_back();
      salida->bloques.back().reserve(Salida::kBloque);
    }
    std::string& bloque = salida->bloques.back();
    const size_t cabe = std::min(n - hecho, Salida::kBloque - bloque.size());
    bloque.append(bytes + hecho, cabe);
    hecho += cabe;
  }
  return largo;
}

// Swallows a libxml2 error; Dump installs it for as long as it is writing.
void Callar(void*, xmlErrorPtr) {}

}  // namespace

// Sends the node through Escribir into blocks and then joins them. When asDocument is true, n must
// really be an xmlDocPtr passed under a cast, since it is cast back for xmlSaveDoc.
std::string Dump(xmlNodePtr n, bool asDocument, bool declaration, const char* encoding) {
  Salida salida;
  // A write refused at the deadline is no error to print: the caller hears of it by PlazoAgotado.
  struct Silencio {
    // These initialisers run before the constructor body, so they capture the handler and context
    // that were in force before Callar replaces them. The destructor puts both back on every way
    // out, including the throws below.
    xmlStructuredErrorFunc antes = xmlStructuredError;
    void* contexto = xmlStructuredErrorContext;
    Silencio() { xmlSetStructuredErrorFunc(nullptr, Callar); }
    ~Silencio() { xmlSetStructuredErrorFunc(contexto, antes); }
  } silencio;
  int options = XML_SAVE_AS_XML | (declaration ? 0 : XML_SAVE_NO_DECL);
  // Created after silencio, so the complaint about an unknown encoding is muted too and the retry
  // in UTF-8 goes unnoticed. XML_SAVE_AS_XML keeps XML syntax whatever kind of document the node
  // comes from.
  xmlSaveCtxtPtr ctx = xmlSaveToIO(Escribir, nullptr, &salida, encoding, options);
  if (!ctx) ctx = xmlSaveToIO(Escribir, nullptr, &salida, "UTF-8", options);  // an encoding libxml2 cannot write
  if (!ctx) throw XmlError("Cannot serialise the XML document");
  if (asDocument)
    xmlSaveDoc(ctx, reinterpret_cast<xmlDocPtr>(n));
  else
    xmlSaveTree(ctx, n);
  // Closing flushes what libxml2 still buffers, which may call Escribir again. For that reason
  // vencido and the blocks are only looked at after this call.
  xmlSaveClose(ctx);
  if (salida.vencido) throw PlazoAgotado();
  // The common small document fits in one block, which is moved out without copying its text.
  if (salida.bloques.size() == 1) return std::move(salida.bloques.front());
  // Adding up the sizes first lets the result be allocated once. With no blocks at all, the total
  // is 0, the loop below does nothing and the result is an empty string.
  size_t total = 0;
  for (const std::string& b : salida.bloques) total += b.size();
  std::string out;
  out.reserve(total);
  for (std::string& b : salida.bloques) {
    RevisarPlazo();
    out += b;
    // Swapping with a temporary releases the block's memory as soon as it has been joined; clear()
    // would normally keep the capacity until the end.
    std::string().swap(b);
  }
  return out;
}

xmlDocPtr Utf8(xmlDocPtr doc) {
  // xmlFreeDoc frees the encoding, so it has to be an xmlStrdup copy and not a literal. A document
  // that already names an encoding keeps it, and null passes straight through.
  if (doc && !doc->encoding) doc->encoding = xmlStrdup(X("UTF-8"));
  return doc;
}

// Unlinking clears the node's parent and siblings but keeps its own subtree. The caller must not
// free the node afterwards, because the Dom now has charge of it.
void Detach(const std::shared_ptr<Dom>& dom, xmlNodePtr n) {
  xmlUnlinkNode(n);
  dom->Park(n);
}

}  // namespace detail

using namespace detail;

namespace {

// Accepts the name with or without its prefix: an element cfdi:Emisor answers to "cfdi:Emisor" and
// to "Emisor", but not to "otro:Emisor". The namespace itself is checked separately by FindNode.
bool NameMatches(xmlNodePtr n, std::string_view name) {
  return QualifiedName(n) == name || (n->name && C(n->name) == name);
}

}  // namespace

// The index goes in as given, so a negative one reads "List index out of bounds (-1)".
std::string ListIndexOutOfBounds(int index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

// Neither name may be null, as both are appended as C strings.
std::string CouldNotConvert(const char* from, const char* to) {
  return std::string("Could not convert variant of type (") + from + ") into type (" + to + ")";
}

// Folds only A to Z, independently of the locale: 'S' is 83, and 83 - 65 + 97 gives 115, 's'.
// Bytes of accented UTF-8 letters are compared exactly, so "É" and "é" differ. Sizes are compared
// first, which also keeps std::equal from reading past the end of b.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

Dom::~Dom() {
  // A node can be parked, put back and parked again: free each once.
  std::sort(parked_.begin(), parked_.end());
  // std::unique only drops neighbouring repeats, so it depends on the sort just above.
  parked_.erase(std::unique(parked_.begin(), parked_.end()), parked_.end());
  for (xmlNodePtr n : parked_)
    if (n->parent == nullptr) xmlFreeNode(n);
  // The document goes last because xmlFreeNode looks at the node's document for its string
  // dictionary while releasing names.
  xmlFreeDoc(doc_);
}

// ---------------------------------------------------------------- Node

void Node::RequireNode() const {
  // Guards the writing methods. The reading ones do not call it and return an empty value for an
  // unbound view instead.
  if (!node_) throw XmlError("Invalid node: the view is not bound to an element");
}

XmlNodeType Node::NodeType() const {
  if (!node_) return XmlNodeType::Null;
  switch (node_->type) {
    case XML_ELEMENT_NODE: return XmlNodeType::Element;
    case XML_ATTRIBUTE_NODE: return XmlNodeType::Attribute;
    case XML_TEXT_NODE: return XmlNodeType::Text;
    case XML_CDATA_SECTION_NODE: return XmlNodeType::CData;
    case XML_PI_NODE: return XmlNodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return XmlNodeType::Comment;
    // Documents, entity references, DTD parts and other libxml2 kinds end up here; an unbound view
    // is Null, not Other.
    default: return XmlNodeType::Other;
  }
}

// Unlike LocalName, this includes the prefix and the "#text" style names.
std::string Node::NodeName() const { return node_ ? QualifiedName(node_) : std::string(); }
std::string Node::LocalName() const { return node_ ? S(node_->name) : std::string(); }
std::string Node::Prefix() const {
  // Empty for anything but an element, so a view of an attribute shows its prefix through NodeName
  // only. It is also empty for an element in a default namespace, whose prefix is null.
  return (node_ && node_->type == XML_ELEMENT_NODE && node_->ns) ? S(node_->ns->prefix) : std::string();
}
std::string Node::NamespaceURI() const {
  return (node_ && node_->type == XML_ELEMENT_NODE) ? NsOf(node_) : std::string();
}

Node Node::ParentNode() const {
  // The root's parent is the document, not an element, so walking upwards ends with an unbound
  // Node at the root. A detached node gives the same result.
  if (!node_ || !node_->parent || node_->parent->type != XML_ELEMENT_NODE) return {};
  return Node(dom_, node_->parent);
}

// Returns nullopt when the attribute is absent and an empty string when it is present but empty,
// so callers can tell the two apart.
std::optional<std::string> Node::GetAttribute(std::string_view name) const {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return std::nullopt;
  // libxml2 keeps namespace declarations in nsDef, apart from the ordinary attributes, so these
  // names need a lookup of their own. "xmlns:cfdi" leaves the prefix "cfdi" after its first 6
  // characters; plain "xmlns" leaves an empty one, which matches the null prefix of a default
  // declaration. Only declarations made on this very element are seen, not inherited ones.
  if (name == "xmlns" || name.substr(0, 6) == "xmlns:") {
    std::string prefix = name.size() > 6 ? std::string(name.substr(6)) : std::string();
    for (xmlNsPtr ns = node_->nsDef; ns; ns = ns->next)
      if (S(ns->prefix) == prefix) return S(ns->href);
    return std::nullopt;
  }
  // The exact qualified name is tried over all attributes before the bare local name. With
  // x:id="1" id="2", asking for "id" gives "2"; with x:id="1" alone, the second pass gives "1".
  for (xmlAttrPtr a = node_->properties; a; a = a->next)
    if (AttrQualifiedName(a) == name) return Content(reinterpret_cast<xmlNodePtr>(a));
  for (xmlAttrPtr a = node_->properties; a; a = a->next)
    if (C(a->name) == name) return Content(reinterpret_cast<xmlNodePtr>(a));
  return std::nullopt;
}

void Node::SetAttribute(std::string_view name, std::string_view value) const {
  RequireNode();
  std::string v(value);
  if (name == "xmlns" || name.substr(0, 6) == "xmlns:") {
    std::string prefix = name.size() > 6 ? std::string(name.substr(6)) : std::string();
    for (xmlNsPtr ns = node_->nsDef; ns; ns = ns->next) {
      if (S(ns->prefix) == prefix) {
        // The xmlNs record owns its href, so the old string is freed and a fresh copy put in.
        // Elements and attributes that point at this record move to the new URI with it, since
        // they share the record and hold no URI of their own.
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(X(v.c_str()));
        return;
      }
    }
    // An empty prefix is passed as null, which is how libxml2 marks a default namespace. This only
    // adds the declaration: the element's own ns pointer stays as it was.
    xmlNewNs(node_, X(v.c_str()), prefix.empty() ? nullptr : X(prefix.c_str()));
    return;
  }
  std::string qname(name);
  // An attribute already present keeps its place whatever its prefix.
  for (xmlAttrPtr a = node_->properties; a; a = a->next) {
    // Compares the full name only, unlike GetAttribute. Setting "id" on an element that has just
    // x:id therefore adds a separate plain attribute and leaves x:id alone.
    if (AttrQualifiedName(a) == qname) {
      xmlSetNsProp(node_, a->ns, a->name, X(v.c_str()));
      return;
    }
  }
  // A prefix declared on the element or an ancestor is resolved to its namespace record, and the
  // attribute is stored under its local name.
  size_t colon = qname.find(':');
  if (colon != std::string::npos) {
    std::string prefix = qname.substr(0, colon), local = qname.substr(colon + 1);
    if (xmlNsPtr ns = xmlSearchNs(node_->doc, node_, X(prefix.c_str()))) {
      xmlSetNsProp(node_, ns, X(local.c_str()), X(v.c_str()));
      return;
    }
  }
  // Also reached when the prefix is declared nowhere in scope. The whole text, such as "a:b", is
  // then stored as the name, and GetAttribute("a:b") still finds it because AttrQualifiedName
  // returns it unchanged.
  xmlSetNsProp(node_, nullptr, X(qname.c_str()), X(v.c_str()));
}

// Names come in document order and leave out xmlns declarations, which are not in the properties
// list.
std::vector<std::string> Node::AttributeNames() const {
  std::vector<std::string> out;
  if (node_ && node_->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = node_->properties; a; a = a->next) out.push_back(AttrQualifiedName(a));
  return out;
}

// The list is a live view and no snapshot: its methods walk the owner's children anew on each
// call, so later edits show up at once.
NodeList Node::ChildNodes() const { return NodeList(*this); }

// Includes the text of nested elements, not just that of direct children.
std::string Node::Text() const {
  if (!node_) return {};
  xmlChar* v = xmlNodeGetContent(node_);
  std::string out = S(v);
  xmlFree(v);
  return out;
}

// Replaces all children, elements as well as text, with a single text node. The old ones are
// detached and not freed, so views of them keep a node to point at.
void Node::SetText(std::string_view text) const {
  RequireNode();
  while (xmlNodePtr c = node_->children) Detach(dom_, c);
  // The text is stored raw, so "&" and "<" need no escaping by the caller and are escaped when
  // written out. An empty text still adds a text node, so the child count becomes 1. The temporary
  // string lives until the whole statement ends, by which time libxml2 has made its copy.
  xmlAddChild(node_, xmlNewDocTextLen(node_->doc, X(std::string(text).c_str()), static_cast<int>(text.size())));
}

std::string Node::XML() const {
  if (!node_) return {};
  // An element directly under the document has no ancestor elements to take declarations from, and
  // other node kinds are written as they stand. Any other element, including a detached one, is
  // copied first.
  bool needsCopy = node_->type == XML_ELEMENT_NODE &&
                   !(node_->parent && node_->parent->type == XML_DOCUMENT_NODE);
  if (!needsCopy) return Dump(node_, false, false);
  // Copying into a document of its own brings along the declarations of the prefixes the
  // element uses that are made on its ancestors, so its text parses on its own.
  xmlDocPtr tmp = Utf8(xmlNewDoc(X("1.0")));
  // The 1 asks for a deep copy with attributes and namespaces. The original tree is not altered.
  xmlNodePtr copy = xmlDocCopyNode(node_, tmp, 1);
  xmlDocSetRootElement(tmp, copy);
  std::string out = Dump(copy, false, false);
  xmlFreeDoc(tmp);
  return out;
}

// ---------------------------------------------------------------- NodeList

int NodeList::Count() const {
  int n = 0;
  if (owner_.raw())
    for (xmlNodePtr c = owner_.raw()->children; c; c = c->next) ++n;
  return n;
}

// Walks from the first child each time, so a loop over all indexes costs quadratic time on long
// lists. A negative index, one past the end and an unbound owner all end in the same exception.
Node NodeList::Nodes(int index) const {
  if (owner_.raw() && index >= 0) {
    int i = 0;
    for (xmlNodePtr c = owner_.raw()->children; c; c = c->next, ++i)
      if (i == index) return Node(owner_.dom(), c);
  }
  throw XmlError(ListIndexOutOfBounds(index));
}

// Within one document the node itself is moved; from another document a deep copy is added and the
// source stays where it was. Callers should go on with the returned Node, which is the one in this
// tree.
Node NodeList::Add(const Node& node) const {
  xmlNodePtr parent = owner_.raw();
  if (!parent || !node.raw()) throw XmlError("Invalid node: nothing to append");
  xmlNodePtr n = node.raw();
  if (n->doc == parent->doc) {
    // Climbs from the new parent to the top. Meeting n on the way, or n being the parent itself,
    // would close the tree into a loop. The copying branch needs no such check, as a fresh copy
    // cannot be an ancestor.
    for (xmlNodePtr p = parent; p; p = p->parent)
      if (p == n) throw XmlError("Hierarchy request error: a node cannot hold itself");
    xmlUnlinkNode(n);
  } else {
    n = xmlDocCopyNode(n, parent->doc, 1);
    if (!n) throw XmlError("Could not copy the node");
  }
  xmlNodePtr added = xmlAddChild(parent, n);
  // xmlAddChild may merge a text node into a text already at the end and free the one passed in,
  // so the pointer it returns is the one to wrap.
  return Node(owner_.dom(), added ? added : n);
}

// Looks in the owner's own namespace, so a child from another namespace is missed unless the
// overload with an explicit ns is used. An owner without a namespace passes an empty string, which
// matches children of any namespace.
Node NodeList::FindNode(std::string_view name) const {
  return FindNode(name, owner_.NamespaceURI());
}

Node NodeList::FindNode(std::string_view name, std::string_view ns) const {
  if (!owner_.raw()) return {};
  for (xmlNodePtr c = owner_.raw()->children; c; c = c->next) {
    // Only elements can match; text, comments and processing instructions are passed over.
    if (c->type != XML_ELEMENT_NODE || !NameMatches(c, name)) continue;
    // The first match in document order wins. Namespace URIs are compared without regard to ASCII
    // case, which is looser than XML's own rule of exact comparison.
    if (ns.empty() || SameTextIgnoringCase(NsOf(c), ns)) return Node(owner_.dom(), c);
  }
  return {};
}

// Nodes throws on a bad index before anything is detached. Later siblings move down one place, so
// deleting several by index is simplest from the end.
void NodeList::Delete(int index) const { Detach(owner_.dom(), Nodes(index).raw()); }

bool NodeList::Delete(std::string_view name) const {
  return Delete(name, owner_.NamespaceURI());
}

// Removes only the first match, so repeated elements take one call each until it returns false.
// Not finding the name is no error here, unlike a bad index.
bool NodeList::Delete(std::string_view name, std::string_view ns) const {
  Node found = FindNode(name, ns);
  if (!found) return false;
  Detach(owner_.dom(), found.raw());
  return true;
}

// Detach unlinks the first child, which makes the next one first, so the loop ends when none are
// left. The owner keeps its attributes.
void NodeList::Clear() const {
  if (!owner_.raw()) return;
  while (xmlNodePtr c = owner_.raw()->children) Detach(owner_.dom(), c);
}

// ---------------------------------------------------------------- XmlDocument
}  // namespace selvar::xml
