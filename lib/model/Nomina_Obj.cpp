#include "model/Nomina_Obj.h"

namespace selvar::model {

TNomina::TNomina() : ComplementHolder("nomina12", "Nomina", std::string(kSatHost) + "/nomina12", false) { Reset(); }

void TNomina::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.2", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
