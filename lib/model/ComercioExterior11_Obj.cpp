/*
 * Starts the holder on an empty cce11 root at version 1.1, written after the load because loading
 * replaces Root.
 */
#include "model/ComercioExterior11_Obj.h"

namespace selvar::model {

TComercioExterior::TComercioExterior()
    : ComplementHolder("cce11", ComercioExterior11_Intf::kRootName, ComercioExterior11_Intf::kNamespace, false) {
  Reset();
}

void TComercioExterior::Reset() {
  LoadXML(SkeletonText());
  Root.Set_Version("1.1");
}

}  // namespace selvar::model
