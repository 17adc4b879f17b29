/*
 * Prepares an empty payroll document marked as version 1.2, for a new holder and for one being
 * reused.
 */
#include "model/Nomina_Obj.h"

namespace selvar::model {

TNomina::TNomina()
    : ComplementHolder("nomina12", Nomina_Intf::kRootName, Nomina_Intf::kNamespace, false) {
  Reset();
}

void TNomina::Reset() {
  LoadXML(SkeletonText());
  // The version is written on the newly loaded root; before LoadXML it would go to the document
  // being replaced.
  Root.Set_Version("1.2");
}

}  // namespace selvar::model
