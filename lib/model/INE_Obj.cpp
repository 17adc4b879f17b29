#include "model/INE_Obj.h"

namespace selvar::model {

TINE::TINE() : ComplementHolder("ine", "INE", std::string(kSatHost) + "/ine", false) { Reset(); }

void TINE::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.1", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
