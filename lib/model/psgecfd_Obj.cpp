/*
 * Construction names the root and namespace before Reset loads the skeleton text.
 */
#include "model/psgecfd_Obj.h"

namespace selvar::model {

TPSGECFD::TPSGECFD()
    : ComplementHolder("psgecfd", psgecfd_Intf::kRootName, psgecfd_Intf::kNamespace, true) {
  Reset();
}

void TPSGECFD::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
