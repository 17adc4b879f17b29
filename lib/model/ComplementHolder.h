// Base of the complement holders: each owns one standalone document whose root is its complement,
// and the typed view of that root.
//
// A holder is a small class over ComplementHolder<RootView>: its constructor names the prefix,
// root and namespace (the binding unit's kRootName and kNamespace where the unit exists) and
// calls Reset; Reset is LoadXML(SkeletonText()) followed by the root view's setters of the
// defaults. A holder whose binding unit is not declared yet uses xml::Element as its root view.
#pragma once

#include <string>
#include <string_view>

#include "model/XmlBinding.h"

namespace selvar::model {

// Namespaces of the complements live under the tax authority's published host.
inline constexpr std::string_view kSatHost = "http://www.sat.gob.mx";

class HolderBase {
 public:
  HolderBase(const HolderBase&) = delete;
  HolderBase& operator=(const HolderBase&) = delete;
  virtual ~HolderBase() = default;

  // The holder's own document.
  xml::XmlDocument Document;

  // The skeleton: one empty element `<prefix:root xmlns:prefix="namespace" />`.
  std::string SkeletonText() const;
  std::string_view Namespace() const { return namespace_; }
  std::string_view QualifiedRootName() const { return qualifiedRoot_; }

 protected:
  HolderBase(std::string_view prefix, std::string_view rootName, std::string_view ns, bool byNameAlone);
  // Makes `text` the document's content, parses it and binds the root. A parse failure leaves the
  // document closed; a root of another name (or namespace) fails with "Interface not supported"
  // and leaves the new text loaded. Either way the caller's Root is left as it was.
  xml::Node LoadAndBind(std::string_view text);

 private:
  std::string prefix_, rootName_, namespace_, qualifiedRoot_;
  bool byNameAlone_;
};

template <class RootView>
class ComplementHolder : public HolderBase {
 public:
  // The typed view of Document's root; replaced only by a successful LoadXML or Reset.
  RootView Root;

  // Replaces the document's content by `text` and binds Root. Failures reach the caller.
  void LoadXML(std::string_view text) { Root = RootView(LoadAndBind(text)); }

 protected:
  using HolderBase::HolderBase;
};

}  // namespace selvar::model
