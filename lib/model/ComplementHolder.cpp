/*
 * Turns a prefix, root name and namespace into a skeleton element, and loads either that or a
 * caller's text into the holder's document before binding its root.
 */
#include "model/ComplementHolder.h"

namespace selvar::model {

HolderBase::HolderBase(std::string_view prefix, std::string_view rootName, std::string_view ns,
                       bool byNameAlone)
    : prefix_(prefix),
      rootName_(rootName),
      namespace_(ns),
      qualifiedRoot_(std::string(prefix) + ":" + std::string(rootName)),
      byNameAlone_(byNameAlone) {}

std::string HolderBase::SkeletonText() const {
  return "<" + qualifiedRoot_ + " xmlns:" + prefix_ + "=\"" + namespace_ + "\" />";
}

xml::Node HolderBase::LoadAndBind(std::string_view text) {
  const std::string skeleton = SkeletonText();
  // The match is byte for byte: an equivalent root with different spacing takes the ordinary path
  // below.
  if (text == skeleton) {
    Document.LoadFromRepeatedXML(skeleton);  // every new holder loads it
  } else {
    Document.SetXML(std::string(text));
    Document.Activate();
  }
  return xml::BindRootNode(Document, rootName_, namespace_, byNameAlone_);
}

}  // namespace selvar::model
