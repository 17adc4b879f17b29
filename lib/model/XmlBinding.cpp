/*
 * Implements the run-time calls behind the accessors that the binding macros declare, working
 * directly on the libxml2 tree. Element reads and writes attributes and child elements, and its
 * getters add what they don't find, so reading can change the document. Collection finds its items
 * by scanning the children on each call and caches nothing, and TextList adds text values on top.
 * BindRootNode is where a document becomes a first view; the views reached from it share its DOM.
 */
#include "model/XmlBinding.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "model/XmlDomInternal.h"

namespace selvar::xml {

using namespace detail;

namespace {

bool NameIs(xmlNodePtr n, std::string_view name) { return QualifiedName(n) == name || C(n->name) == name; }

// The attribute a getter reads: qualified name, or else local name, in any namespace.
xmlAttrPtr FindAttr(xmlNodePtr n, std::string_view name) {
  // Two passes, so an exact qualified match wins over a local one wherever it stands: with p:Total
  // before Total, asking for "Total" gives the second.
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    if (AttrQualifiedName(a) == name) return a;
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    if (C(a->name) == name) return a;
  return nullptr;
}

void RequireElement(const Node& n) {
  if (!n.raw() || n.raw()->type != XML_ELEMENT_NODE)
    throw XmlError("Invalid node: the view is not bound to an element");
}

// A child that may carry a text: none or exactly one text node.
xmlNodePtr SingleTextOrNull(xmlNodePtr child, const char* name) {
  xmlNodePtr c = child->children;
  if (!c) return nullptr;
  // A comment, a child element or a second text node next to the first all fail here; the child's
  // name travels as the error's argument.
  if (c->next || (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE))
    throw XmlError(kNoSingleTextNode, name);
  return c;
}

}  // namespace

// With `attribute` false this matches children, lists, texts and containers alike. The result
// points into `members`, so registering another member may invalidate it.
const MemberInfo* ViewInfo::Find(std::string_view member, bool attribute) const {
  for (const MemberInfo& m : members) {
    bool isAttribute = m.kind == MemberKind::Attribute || m.kind == MemberKind::IntAttribute;
    if (m.name == member && isAttribute == attribute) return &m;
  }
  return nullptr;
}

// ---------------------------------------------------------------- Element

std::string Element::ReadAttr(const char* name) const {
  RequireElement(*this);
  if (xmlAttrPtr a = FindAttr(node_, name)) return Content(reinterpret_cast<xmlNodePtr>(a));
  xmlNewProp(node_, X(name), X(""));
  return {};
}

void Element::WriteAttr(const char* name, std::string_view value, SetRule rule) const {
  // Returns before the node check, so a skipped empty value keeps the old attribute and doesn't
  // fail even on a null view.
  if (rule == SetRule::SkipEmpty && value.empty()) return;
  RequireElement(*this);
  // xmlSetNsProp changes an existing attribute in place and appends a new one last.
  xmlSetNsProp(node_, nullptr, X(name), X(std::string(value).c_str()));
}

// A missing attribute also ends in the conversion error, and ReadAttr has by then added it empty.
int Element::ReadIntAttr(const char* name) const {
  std::string text = ReadAttr(name);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long v = text.empty() ? 0 : std::strtol(begin, &end, 10);
  // The empty test comes first because `end` is still null then. "12a" stops at the 'a' and fails;
  // 2147483648 fits a 64-bit long without ERANGE, so the INT_MAX test is what rejects it.
  if (text.empty() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    throw XmlError(CouldNotConvert("String", "Integer"));
  return static_cast<int>(v);
}

void Element::WriteIntAttr(const char* name, int value, IntRule rule) const {
  if (rule == IntRule::SkipZero && value == 0) return;
  WriteAttr(name, std::to_string(value), SetRule::Always);
}

Node Element::ChildElement(const char* name) const {
  RequireElement(*this);
  std::string ns = NsOf(node_);
  for (xmlNodePtr c = node_->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && NameIs(c, name) && SameTextIgnoringCase(NsOf(c), ns))
      return Node(dom_, c);
  // Same prefix and namespace as this element; the declaration stays where it is, higher up.
  xmlNodePtr child = xmlNewDocNode(node_->doc, node_->ns, X(name), nullptr);
  xmlAddChild(node_, child);
  return Node(dom_, child);
}

std::string Element::ReadTextChild(const char* name) const {
  Node child = ChildElement(name);
  xmlNodePtr text = SingleTextOrNull(child.raw(), name);
  return text ? Content(text) : std::string();
}

void Element::WriteTextChild(const char* name, std::string_view value, SetRule rule) const {
  if (rule == SetRule::SkipEmpty && value.empty()) return;
  Node child = ChildElement(name);
  // Called only for its exception: without it SetText would replace child elements or comments
  // held there.
  SingleTextOrNull(child.raw(), name);
  child.SetText(value);
}

// ---------------------------------------------------------------- Collection

bool Collection::IsItem(xmlNodePtr n) const {
  return n->type == XML_ELEMENT_NODE && C(n->name) == std::string_view(item_) &&
         SameTextIgnoringCase(NsOf(n), NsOf(node_));
}

int Collection::Count() const {
  if (!node_) return 0;
  int count = 0;
  for (xmlNodePtr c = node_->children; c; c = c->next)
    if (IsItem(c)) ++count;
  return count;
}

Node Collection::ItemNode(int index) const {
  if (node_ && index >= 0) {
    int i = 0;
    // `i` advances only on items, so other children don't shift the index.
    for (xmlNodePtr c = node_->children; c; c = c->next)
      if (IsItem(c) && i++ == index) return Node(dom_, c);
  }
  throw XmlError(ListIndexOutOfBounds(index));
}

// The item is returned unlinked; the caller must place it in the tree.
xmlNodePtr Collection::NewItem() const {
  RequireElement(*this);
  std::string ns = NsOf(node_);
  xmlNodePtr item = xmlNewDocNode(node_->doc, nullptr, X(item_), nullptr);
  if (!ns.empty()) {
    // The prefix of the declaration in scope; none in scope: the item declares it as default.
    xmlNsPtr decl = xmlSearchNsByHref(node_->doc, node_, X(ns.c_str()));
    if (!decl) decl = xmlNewNs(item, X(ns.c_str()), nullptr);
    xmlSetNs(item, decl);
  }
  return item;
}

Node Collection::AddItem() const {
  xmlNodePtr item = NewItem();
  xmlAddChild(node_, item);
  return Node(dom_, item);
}

Node Collection::InsertItem(int index) const {
  RequireElement(*this);
  int children = 0;
  xmlNodePtr before = nullptr;
  // Counts every child, unlike ItemNode. With a comment followed by two items, index 1 inserts
  // before the first item, while ItemNode(1) gives the second.
  for (xmlNodePtr c = node_->children; c; c = c->next, ++children)
    if (children == index) before = c;
  if (index < 0 || index > children) throw XmlError(ListIndexOutOfBounds(index));
  xmlNodePtr item = NewItem();
  if (before)
    xmlAddPrevSibling(before, item);
  else
    xmlAddChild(node_, item);
  return Node(dom_, item);
}

// Removes items only; other children stay.
void Collection::Clear() const {
  while (Count() > 0) Delete(0);
}

void Collection::Delete(int index) const {
  xmlNodePtr n = ItemNode(index).raw();
  xmlUnlinkNode(n);
  // Parked rather than freed, because other views may still point to this node.
  dom_->Park(n);
}

void Collection::Remove(const Node& item) const {
  xmlNodePtr n = item.raw();
  // Anything that isn't an item directly under this element is ignored without an error.
  if (!n || !node_ || n->parent != node_ || !IsItem(n)) return;
  xmlUnlinkNode(n);
  dom_->Park(n);
}

// ---------------------------------------------------------------- TextList

std::string TextList::ItemText(int index) const {
  std::string text = Content(ItemNode(index).raw());
  if (text.empty()) throw XmlError(CouldNotConvert("Null", "OleStr"));  // an empty item has no value
  return text;
}

Node TextList::AddText(std::string_view text) const {
  Node item = AddItem();
  // An item added with empty text stays childless, and ItemText later fails on it.
  if (!text.empty()) item.SetText(text);
  return item;
}

Node TextList::InsertText(int index, std::string_view text) const {
  Node item = InsertItem(index);
  if (!text.empty()) item.SetText(text);
  return item;
}

// ---------------------------------------------------------------- BindRoot

Node BindRootNode(XmlDocument& doc, std::string_view rootName, std::string_view ns, bool byNameAlone) {
  doc.Activate();
  Node root = doc.DocumentElement();
  // When matching by name alone, the new root gets no namespace at all.
  if (!root) root = doc.CreateRootElement(rootName, byNameAlone ? std::string_view() : ns, !byNameAlone);
  bool nameOk = root.NodeName() == rootName || root.LocalName() == rootName;
  bool nsOk = byNameAlone || SameTextIgnoringCase(root.NamespaceURI(), ns);
  if (!nameOk || !nsOk) throw XmlError(kInterfaceNotSupported);
  return root;
}

}  // namespace selvar::xml
