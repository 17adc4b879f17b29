/*
 * Builds the INE holder on a fresh skeleton, both at construction and at each Reset, so no caller
 * meets a root without its version.
 */
#include "model/INE_Obj.h"

namespace selvar::model {

TINE::TINE()
    : ComplementHolder("ine", INE_Intf::kRootName, INE_Intf::kNamespace, false) {
  Reset();
}

void TINE::Reset() {
  LoadXML(SkeletonText());
  // Set after the load, which replaces the whole document and would discard a version written
  // earlier.
  Root.Set_Version("1.1");
}

}  // namespace selvar::model
