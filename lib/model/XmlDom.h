// The XML document component under the bindings: a document that is given a text and activated
// (parsed), and generic node views over its DOM (libxml2).
//
// Every node view shares ownership of the DOM it points into, so a view stays valid after its
// document was reloaded or destroyed; it then simply no longer belongs to that document.
// Texts are UTF-8 throughout.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace selvar::xml {

// Failure of the XML layer (parse errors, bind errors, conversion and index errors).
class XmlError : public std::runtime_error {
 public:
  explicit XmlError(const std::string& message, std::string argument = {})
      : std::runtime_error(message), argument_(std::move(argument)) {}
  // The message's argument where it has one (the element of a text-child error).
  const std::string& Argument() const { return argument_; }

 private:
  std::string argument_;
};

// Exact texts of the failures that callers and tests compare.
inline constexpr const char* kInterfaceNotSupported = "Interface not supported";
inline constexpr const char* kNoSingleTextNode = "Element does not contain a single text node";
std::string ListIndexOutOfBounds(int index);      // "List index out of bounds (%d)"
std::string CouldNotConvert(const char* from, const char* to);

// One parsed DOM. Nodes removed from the tree are parked here, not freed, so that views still
// holding them stay safe until the DOM goes.
class Dom {
 public:
  explicit Dom(_xmlDoc* doc) : doc_(doc) {}
  ~Dom();
  Dom(const Dom&) = delete;
  Dom& operator=(const Dom&) = delete;
  _xmlDoc* doc() const { return doc_; }
  void Park(_xmlNode* node) { parked_.push_back(node); }

 private:
  _xmlDoc* doc_;
  std::vector<_xmlNode*> parked_;
};

enum class XmlNodeType { Null, Element, Attribute, Text, CData, ProcessingInstruction, Comment, Other };

class NodeList;

// Generic view of one node: the plain node operations that every binding view also offers.
class Node {
 public:
  Node() = default;
  Node(std::shared_ptr<Dom> dom, _xmlNode* node) : dom_(std::move(dom)), node_(node) {}

  bool IsNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const Node& other) const { return node_ == other.node_; }

  XmlNodeType NodeType() const;
  std::string NodeName() const;      // qualified name; "#text", "#comment" for those
  std::string LocalName() const;
  std::string Prefix() const;
  std::string NamespaceURI() const;  // empty when in no namespace
  Node ParentNode() const;

  // Attribute by qualified name (or else local name); "xmlns" and "xmlns:p" read the namespace
  // declarations made on this element. No value when absent; nothing is created.
  std::optional<std::string> GetAttribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return GetAttribute(name).has_value(); }
  // Writes an attribute by qualified name: new attributes go after the existing ones, an existing
  // one keeps its place. "xmlns" / "xmlns:p" declare (or re-point) a namespace on this element.
  void SetAttribute(std::string_view name, std::string_view value) const;
  // Names of the attributes in document order (qualified), namespace declarations not included.
  std::vector<std::string> AttributeNames() const;

  NodeList ChildNodes() const;

  // Text content of the node (all descendant text); SetText replaces the children by one text.
  std::string Text() const;
  void SetText(std::string_view text) const;

  // The node serialised without XML declaration, with the namespace declarations it needs.
  std::string XML() const;

  _xmlNode* raw() const { return node_; }
  const std::shared_ptr<Dom>& dom() const { return dom_; }

 protected:
  void RequireNode() const;

  std::shared_ptr<Dom> dom_;
  _xmlNode* node_ = nullptr;
};

// The child nodes of one element (all kinds: elements, text, comments), as the platform lists them.
class NodeList {
 public:
  explicit NodeList(Node owner) : owner_(std::move(owner)) {}
  int Count() const;
  Node Nodes(int index) const;  // fails with the list index error outside 0 .. Count-1
  Node operator[](int index) const { return Nodes(index); }
  // Appends a node as the last child. A node of another document is copied in whole (with the
  // namespace declarations it needs); a node of this document is moved.
  Node Add(const Node& node) const;
  // First element child whose qualified or local name is `name`, in the owner's namespace.
  Node FindNode(std::string_view name) const;
  // The same in the namespace `ns`; an empty `ns` matches any namespace.
  Node FindNode(std::string_view name, std::string_view ns) const;
  void Delete(int index) const;
  // Remove the first child FindNode gives; false when there is none.
  bool Delete(std::string_view name) const;
  bool Delete(std::string_view name, std::string_view ns) const;
  void Clear() const;

 private:
  Node owner_;
};

// What Activate does with a run of blanks beside elements. Drop (the rule): such blanks are
// indentation, not data, and an indented file then reads as the same tree the bindings build.
// Keep: for a document whose every character may be under a seal.
// A blank-only text that is an element's only child is kept either way.
enum class Blanks { Drop, Keep };

// The document component: holds an XML text, parses it on Activate and keeps the DOM.
// Parsing never touches the network, never loads a DTD and never substitutes entities.
class XmlDocument {
 public:
  XmlDocument() = default;
  // A copy would share the DOM behind the caller's back; views are the way to share it.
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;
  XmlDocument(XmlDocument&&) = default;
  XmlDocument& operator=(XmlDocument&&) = default;

  // Sets the document's text and what its parse does with blanks; an active document is closed
  // first (its DOM released).
  void SetXML(std::string text, Blanks blanks = Blanks::Drop);
  // Parses the text. Failure raises XmlError with the parser's reason, "\nLine: <n>\n" and the
  // first 40 characters of the offending line; the document then stays inactive.
  // An empty text gives an empty document.
  void Activate();
  // SetXML followed by Activate.
  void LoadFromXML(std::string text, Blanks blanks = Blanks::Drop);
  // The same for a text this thread loads again and again (a complement's empty skeleton): its
  // first parse is kept and copied from then on. The copy writes out as the parse would.
  void LoadFromRepeatedXML(const std::string& text);
  void Close();
  bool Active() const { return dom_ != nullptr; }
  // Whether the text parsed began with an XML declaration (XML() then writes one).
  bool HasDeclaration() const { return declaration_; }
  // Whether Activate keeps blank text beside elements.
  bool KeepsBlanks() const { return blanks_ == Blanks::Keep; }

  // The whole document as text: the XML declaration when the document has one (always naming
  // UTF-8, the encoding of the returned text), then the content. Inactive: the text as set.
  std::string XML() const;
  // Writes the document to a file in the encoding its declaration names (UTF-8 when none).
  // Raises XmlError when the file cannot be written.
  void SaveToFile(const std::string& path) const;

  // Root element, or a null node when the document has none (or is inactive).
  Node DocumentElement() const;
  // Makes `root` (a new element of this document) the root element.
  Node CreateRootElement(std::string_view name, std::string_view ns, bool declareDefault);

  const std::shared_ptr<Dom>& dom() const { return dom_; }

 private:
  std::string text_;
  std::shared_ptr<Dom> dom_;
  bool declaration_ = false;
  Blanks blanks_ = Blanks::Drop;
};

// ASCII case-insensitive comparison (namespace names are compared this way).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// `text`, in `encoding` (as CodificacionNoUTF8 names it), in UTF-8 as Activate reads it, its
// declaration then naming UTF-8; nothing when iconv does not know the encoding or the text is not
// valid in it.
std::optional<std::string> TextInUTF8(const std::string& text, const std::string& encoding);

}  // namespace selvar::xml
