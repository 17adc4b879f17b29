/*
 * Gives the used-vehicle holder a clean document at construction and on Reset, with no customs
 * entries carried over from earlier use.
 */
#include "model/VehiculoUsado_Obj.h"

namespace selvar::model {

TVehiculoUsado::TVehiculoUsado()
    : ComplementHolder("vehiculousado", VehiculoUsado_Intf::kRootName, VehiculoUsado_Intf::kNamespace, false) {
  Reset();
}

void TVehiculoUsado::Reset() {
  LoadXML(SkeletonText());
  // The version goes on after the load, which would otherwise wipe it.
  Root.Set_Version("1.0");
}

}  // namespace selvar::model
