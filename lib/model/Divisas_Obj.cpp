/*
 * Starts the holder on an empty divisas root whose lower-case version attribute is set after
 * loading.
 */
#include "model/Divisas_Obj.h"

namespace selvar::model {

TDivisas::TDivisas()
    : ComplementHolder("divisas", Divisas_Intf::kRootName, Divisas_Intf::kNamespace, false) {
  Reset();
}

void TDivisas::Reset() {
  LoadXML(SkeletonText());
  Root.Set_version("1.0");
}

}  // namespace selvar::model
