// libxml2 helpers shared by the DOM and binding sources (not part of the model's interface).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

#include "model/XmlDom.h"

namespace selvar::xml::detail {

inline const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
inline const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
inline std::string S(const xmlChar* s) { return s ? std::string(C(s)) : std::string(); }
inline std::string NsOf(xmlNodePtr n) { return (n && n->ns) ? S(n->ns->href) : std::string(); }

std::string QualifiedName(xmlNodePtr n);
std::string AttrQualifiedName(xmlAttrPtr a);
std::string Content(xmlNodePtr n);  // text content, raw
// Serialises a node (or, with asDocument, a whole document) in the given encoding.
std::string Dump(xmlNodePtr n, bool asDocument, bool declaration, const char* encoding = "UTF-8");
// libxml2 writes non-ASCII characters of attribute values as character references unless the
// document names an encoding; ours are UTF-8 throughout.
xmlDocPtr Utf8(xmlDocPtr doc);
// Takes a node out of its tree; the DOM keeps it until it goes.
void Detach(const std::shared_ptr<Dom>& dom, xmlNodePtr n);

}  // namespace selvar::xml::detail
