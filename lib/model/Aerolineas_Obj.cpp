/*
 * Starts the holder on an empty airline root; the version default follows the load, which replaces
 * Root.
 */
#include "model/Aerolineas_Obj.h"

namespace selvar::model {

TAerolineas::TAerolineas()
    : ComplementHolder("aerolineas", Aerolineas_Intf::kRootName, Aerolineas_Intf::kNamespace, false) {
  Reset();
}

void TAerolineas::Reset() {
  LoadXML(SkeletonText());
  Root.Set_Version("1.0");
}

}  // namespace selvar::model
