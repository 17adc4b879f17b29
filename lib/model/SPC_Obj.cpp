/*
 * Creates the construction services document with its version in place; the permit number and the
 * Inmueble address remain to be filled.
 */
#include "model/SPC_Obj.h"

namespace selvar::model {

TSPC::TSPC()
    : ComplementHolder("servicioparcial", SPC_Intf::kRootName, SPC_Intf::kNamespace, false) {
  Reset();
}

void TSPC::Reset() {
  LoadXML(SkeletonText());
  // Written last because the load before it drops everything the previous root held.
  Root.Set_Version("1.0");
}

}  // namespace selvar::model
