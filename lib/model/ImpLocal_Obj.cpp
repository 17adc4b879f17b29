/*
 * Gives the local taxes holder its prefix and namespace, then fills it through Reset, the same
 * path later callers use to start over.
 */
#include "model/ImpLocal_Obj.h"

namespace selvar::model {

// The last argument is true here, unlike in TINE or TNomina, so the constructors are not
// interchangeable.
TImpuestoLocal::TImpuestoLocal()
    : ComplementHolder("implocal", ImpLocal_Intf::kRootName, ImpLocal_Intf::kNamespace, true) {
  Reset();
}

void TImpuestoLocal::Reset() {
  LoadXML(SkeletonText());
  // The attribute is lower-case `version` in this complement; XML names are case-sensitive, so it
  // is not the `Version` of INE or Nomina.
  Root.Set_version("1.0");
}

}  // namespace selvar::model
