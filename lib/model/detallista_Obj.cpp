/*
 * Binds the holder to its unit's root and namespace, then loads the skeleton.
 */
#include "model/detallista_Obj.h"

namespace selvar::model {

TDetallista::TDetallista()
    : ComplementHolder("detallista", detallista_Intf::kRootName, detallista_Intf::kNamespace, false) {
  Reset();
}

void TDetallista::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
