// Binding runtime: typed views over XML elements, declared as data.
//
// How to declare a binding unit (one header per published schema, see cfdv33.h):
//
//   namespace selvar::model::Foo_Intf {
//   SELVAR_UNIT("http://www.sat.gob.mx/foo", ::selvar::xml::SetRule::SkipEmpty)
//
//   SELVAR_ELEMENT(IXMLBar)                       // an element view, leaves first
//     SELVAR_ATTR(Importe)                        // Get_Importe / Set_Importe, unit's setter rule
//     SELVAR_ATTR_ALWAYS(version)                 // setter writes the empty value too
//     SELVAR_ATTR_INT(noAutorizacion, ::selvar::xml::IntRule::SkipZero)
//     SELVAR_TEXT(Nota)                           // text child: Get_Nota / Set_Nota
//   SELVAR_END
//   SELVAR_COLLECTION(IXMLBares, Bar, IXMLBar)    // element whose children are repeated <Bar>:
//     SELVAR_ATTR(Total)                          //   Get_Bar(i), Add(), Insert(i), Count()...
//   SELVAR_END
//   SELVAR_LIST(IXMLBarList, Bar, IXMLBar)        // list over the <Bar> children of an element
//   SELVAR_END                                    //   that has other content too
//   SELVAR_TEXT_LIST(IXMLNameList, name)          // list of text values: Add(text), Get_name(i)
//   SELVAR_END
//   SELVAR_ELEMENT(IXMLFoo)
//     SELVAR_ATTR(Version)
//     SELVAR_CHILD(Bares, IXMLBares)              // Get_Bares(): child created when missing
//     SELVAR_LIST_OF(Bar, IXMLBarList)            // Get_Bar(): the list view
//     SELVAR_CONTAINER(Complemento)               // untyped container child (plain Element)
//   SELVAR_END
//   SELVAR_BIND_ROOT(IXMLFoo, "Foo")              // Foo_Intf::BindRoot(doc)
//   }
//
// Lines are written in the schema's order (attributes, then children). A class may override the
// unit's setter rule for all its attributes with `static constexpr auto kSetRule = ...;` as its
// first line. Accented attribute names are written as they stand (SELVAR_ATTR(Antigüedad)).
// Each view registers its members in a ViewInfo, so tests can walk any binding generically.
//
// Behaviour shared by every view: an attribute getter creates a missing attribute empty (after
// the existing ones); a child getter creates a missing child, last, with the parent's prefix and
// namespace; a collection's Add appends an item named with the prefix in scope for its namespace.
// Values are UTF-8 text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/XmlDom.h"

namespace selvar::xml {

enum class SetRule { SkipEmpty, Always };
enum class IntRule { Always, SkipZero };

// ---- Registry of what each view offers (for generic walks over a binding)

struct ViewInfo;
using InfoFn = const ViewInfo& (*)();
enum class MemberKind { Attribute, IntAttribute, Child, List, Text, Container };

struct MemberInfo {
  std::string_view name;
  MemberKind kind;
  std::string (*get)(const Node&) = nullptr;               // attributes, text children
  void (*set)(const Node&, std::string_view) = nullptr;   // attributes, text children
  Node (*child)(const Node&) = nullptr;                    // children, lists, containers
  InfoFn view = nullptr;                                   // the child's or list's view
};

struct ViewInfo {
  std::string_view name;
  std::vector<MemberInfo> members;  // in declaration order
  std::string_view item;            // collections and lists: the item element's name
  InfoFn itemView = nullptr;        // none for a list of text values
  const MemberInfo* Find(std::string_view member, bool attribute) const;
};

template <class V>
ViewInfo& InfoOf() {
  static ViewInfo info;
  return info;
}
template <class V>
const ViewInfo& Info() {
  return InfoOf<V>();
}

template <class V>
struct Registrar {
  explicit Registrar(std::string_view viewName) { InfoOf<V>().name = viewName; }
  explicit Registrar(const MemberInfo& member) { InfoOf<V>().members.push_back(member); }
  Registrar(std::string_view item, InfoFn itemView) {
    InfoOf<V>().item = item;
    InfoOf<V>().itemView = itemView;
  }
};

template <class V, auto Getter>
std::string CallGet(const Node& n) {
  return (V(n).*Getter)();
}
template <class V, auto Getter>
std::string CallGetInt(const Node& n) {
  return std::to_string((V(n).*Getter)());
}
template <class V, auto Setter>
void CallSet(const Node& n, std::string_view value) {
  (V(n).*Setter)(value);
}
template <class V, auto Getter>
Node CallChild(const Node& n) {
  return (V(n).*Getter)();
}

// ---- Views

// View of one element: the plain node operations plus the binding accessors by name, on which
// the declared Get_/Set_ members are built.
class Element : public Node {
 public:
  Element() = default;
  explicit Element(Node node) : Node(std::move(node)) {}

  // Attribute getter: the attribute's text; a missing attribute is created empty first.
  std::string ReadAttr(const char* name) const;
  // Attribute setter: with SkipEmpty, an empty value writes nothing.
  void WriteAttr(const char* name, std::string_view value, SetRule rule) const;
  // Integer getter: fails with "Could not convert variant of type (String) into type (Integer)"
  // for an empty or non-numeric text.
  int ReadIntAttr(const char* name) const;
  void WriteIntAttr(const char* name, int value, IntRule rule) const;
  // Child getter: the first child of that name in this element's namespace, created when missing.
  Node ChildElement(const char* name) const;
  // Text child: fails with "Element does not contain a single text node" when the child holds
  // anything but one text.
  std::string ReadTextChild(const char* name) const;
  void WriteTextChild(const char* name, std::string_view value, SetRule rule) const;
};

// The repeated <item> children of one element (a collection's own element, or the owner of a
// list): counted, indexed and added in the element's namespace.
class Collection : public Element {
 public:
  Collection(Node node, const char* item) : Element(std::move(node)), item_(item) {}

  int Count() const;
  void Clear() const;
  void Delete(int index) const;
  void Remove(const Node& item) const;

  Node ItemNode(int index) const;  // fails with "List index out of bounds (%d)"
  Node AddItem() const;
  // New item before the child at `index` among all children; index == child count appends.
  Node InsertItem(int index) const;
  const char* ItemName() const { return item_; }

 private:
  bool IsItem(_xmlNode* n) const;
  _xmlNode* NewItem() const;
  const char* item_;
};

// A list of text values: items are plain elements holding only a text, added with their text and
// read back as text. Reading an item whose text is empty fails with the conversion error.
class TextList : public Collection {
 public:
  TextList(Node node, const char* item) : Collection(std::move(node), item) {}
  std::string ItemText(int index) const;
  Node AddText(std::string_view text) const;
  Node InsertText(int index, std::string_view text) const;
};

// Binds the document's root element: activates the document, creates the root when there is
// none (bare name, `ns` as default namespace), and checks its name and namespace (namespace
// compared without regard to case; `byNameAlone` skips it). Fails with "Interface not supported".
Node BindRootNode(XmlDocument& doc, std::string_view rootName, std::string_view ns, bool byNameAlone);

}  // namespace selvar::xml

// ---- Declaration macros (see the header comment)

#define SELVAR_UNIT(NamespaceUri, Rule)                            \
  inline constexpr std::string_view kNamespace = NamespaceUri;     \
  inline constexpr ::selvar::xml::SetRule kSetRule = Rule;

#define SELVAR_VIEW_COMMON_(C) \
 public:                       \
  using Self = C;              \
  inline static const ::selvar::xml::Registrar<C> selvar_view_{std::string_view(#C)};

#define SELVAR_ELEMENT(C)                                                     \
  class C : public ::selvar::xml::Element {                                   \
    SELVAR_VIEW_COMMON_(C)                                                    \
    C() = default;                                                            \
    explicit C(::selvar::xml::Node node) : ::selvar::xml::Element(std::move(node)) {}

#define SELVAR_COLLECTION(C, Item, ItemView)                                                     \
  class C : public ::selvar::xml::Collection {                                                   \
    SELVAR_VIEW_COMMON_(C)                                                                       \
    C() : ::selvar::xml::Collection({}, #Item) {}                                                \
    explicit C(::selvar::xml::Node node) : ::selvar::xml::Collection(std::move(node), #Item) {}  \
    ItemView Get_##Item(int index) const { return ItemView(ItemNode(index)); }                   \
    ItemView Add() const { return ItemView(AddItem()); }                                         \
    ItemView Insert(int index) const { return ItemView(InsertItem(index)); }                     \
    inline static const ::selvar::xml::Registrar<C> selvar_items_{#Item, &::selvar::xml::Info<ItemView>};

// A list shares its owner's node and has no accessors beyond the item ones.
#define SELVAR_LIST(C, Item, ItemView) SELVAR_COLLECTION(C, Item, ItemView)

// A list of text values (see TextList): Add(text), Insert(index, text), Get_<Item>(index) -> text.
#define SELVAR_TEXT_LIST(C, Item)                                                                   \
  class C : public ::selvar::xml::TextList {                                                        \
    SELVAR_VIEW_COMMON_(C)                                                                          \
    C() : ::selvar::xml::TextList({}, #Item) {}                                                     \
    explicit C(::selvar::xml::Node node) : ::selvar::xml::TextList(std::move(node), #Item) {}       \
    std::string Get_##Item(int index) const { return ItemText(index); }                             \
    ::selvar::xml::Node Add(std::string_view text) const { return AddText(text); }                  \
    ::selvar::xml::Node Insert(int index, std::string_view text) const { return InsertText(index, text); } \
    inline static const ::selvar::xml::Registrar<C> selvar_items_{#Item, nullptr};

#define SELVAR_END \
  }                \
  ;

#define SELVAR_MEMBER_(Var, ...) \
  inline static const ::selvar::xml::Registrar<Self> Var{::selvar::xml::MemberInfo{__VA_ARGS__}};

#define SELVAR_ATTR_RULE_(Name, Rule)                                                          \
  std::string Get_##Name() const { return ReadAttr(#Name); }                                   \
  void Set_##Name(std::string_view value) const { WriteAttr(#Name, value, Rule); }             \
  SELVAR_MEMBER_(selvar_attr_##Name, #Name, ::selvar::xml::MemberKind::Attribute,              \
                 &::selvar::xml::CallGet<Self, &Self::Get_##Name>,                             \
                 &::selvar::xml::CallSet<Self, &Self::Set_##Name>)

#define SELVAR_ATTR(Name) SELVAR_ATTR_RULE_(Name, kSetRule)
#define SELVAR_ATTR_ALWAYS(Name) SELVAR_ATTR_RULE_(Name, ::selvar::xml::SetRule::Always)

#define SELVAR_ATTR_INT(Name, Rule)                                                            \
  int Get_##Name() const { return ReadIntAttr(#Name); }                                        \
  void Set_##Name(int value) const { WriteIntAttr(#Name, value, Rule); }                       \
  SELVAR_MEMBER_(selvar_attr_##Name, #Name, ::selvar::xml::MemberKind::IntAttribute,           \
                 &::selvar::xml::CallGetInt<Self, &Self::Get_##Name>)

#define SELVAR_TEXT(Name)                                                                      \
  std::string Get_##Name() const { return ReadTextChild(#Name); }                              \
  void Set_##Name(std::string_view value) const { WriteTextChild(#Name, value, kSetRule); }    \
  SELVAR_MEMBER_(selvar_text_##Name, #Name, ::selvar::xml::MemberKind::Text,                   \
                 &::selvar::xml::CallGet<Self, &Self::Get_##Name>,                             \
                 &::selvar::xml::CallSet<Self, &Self::Set_##Name>)

#define SELVAR_CHILD(Name, View)                                                               \
  View Get_##Name() const { return View(ChildElement(#Name)); }                                \
  SELVAR_MEMBER_(selvar_child_##Name, #Name, ::selvar::xml::MemberKind::Child, nullptr,        \
                 nullptr, &::selvar::xml::CallChild<Self, &Self::Get_##Name>,                  \
                 &::selvar::xml::Info<View>)

// Untyped container child (Complemento, Addenda, ComplementoConcepto): plain node operations.
#define SELVAR_CONTAINER(Name)                                                                 \
  ::selvar::xml::Element Get_##Name() const { return ::selvar::xml::Element(ChildElement(#Name)); } \
  SELVAR_MEMBER_(selvar_child_##Name, #Name, ::selvar::xml::MemberKind::Container, nullptr,    \
                 nullptr, &::selvar::xml::CallChild<Self, &Self::Get_##Name>)

#define SELVAR_LIST_OF(Name, ListView)                                                         \
  ListView Get_##Name() const { return ListView(static_cast<const ::selvar::xml::Node&>(*this)); } \
  SELVAR_MEMBER_(selvar_list_##Name, #Name, ::selvar::xml::MemberKind::List, nullptr, nullptr, \
                 &::selvar::xml::CallChild<Self, &Self::Get_##Name>,                           \
                 &::selvar::xml::Info<ListView>)

#define SELVAR_BIND_ROOT(View, RootName)                                                       \
  inline View BindRoot(::selvar::xml::XmlDocument& document) {                                 \
    return View(::selvar::xml::BindRootNode(document, RootName, kNamespace, false));           \
  }                                                                                            \
  inline constexpr std::string_view kRootName = RootName;

// For the units whose root is matched by name alone, in any namespace.
#define SELVAR_BIND_ROOT_BY_NAME(View, RootName)                                               \
  inline View BindRoot(::selvar::xml::XmlDocument& document) {                                 \
    return View(::selvar::xml::BindRootNode(document, RootName, kNamespace, true));            \
  }                                                                                            \
  inline constexpr std::string_view kRootName = RootName;
