#include "model/AcreditamientoIEPS_Obj.h"

namespace selvar::model {

TAcreditamientoIEPS::TAcreditamientoIEPS() : ComplementHolder("aieps", "acreditamientoIEPS", std::string(kSatHost) + "/acreditamiento", false) { Reset(); }

void TAcreditamientoIEPS::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
