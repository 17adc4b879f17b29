/*
 * Construction and Reset share one path: both load the skeleton text.
 */
#include "model/iedu_Obj.h"

namespace selvar::model {

TIedu::TIedu()
    : ComplementHolder("iedu", iedu_Intf::kRootName, iedu_Intf::kNamespace, false) {
  Reset();
}

void TIedu::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
