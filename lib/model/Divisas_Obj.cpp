#include "model/Divisas_Obj.h"

namespace selvar::model {

TDivisas::TDivisas() : ComplementHolder("divisas", "Divisas", std::string(kSatHost) + "/divisas", false) { Reset(); }

void TDivisas::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("version", "1.0", xml::SetRule::Always);
}

}  // namespace selvar::model
