#include "model/iedu_Obj.h"

namespace selvar::model {

TIedu::TIedu() : ComplementHolder("iedu", "instEducativas", std::string(kSatHost) + "/iedu", false) { Reset(); }

void TIedu::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
