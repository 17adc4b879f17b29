/*
 * Starts the holder on an empty aieps root, already bound, which a later LoadXML can replace.
 */
#include "model/AcreditamientoIEPS_Obj.h"

namespace selvar::model {

TAcreditamientoIEPS::TAcreditamientoIEPS()
    : ComplementHolder("aieps", AcreditamientoIEPS_Intf::kRootName, AcreditamientoIEPS_Intf::kNamespace, false) {
  Reset();
}

void TAcreditamientoIEPS::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
