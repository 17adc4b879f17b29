#include "model/detallista_Obj.h"

namespace selvar::model {

TDetallista::TDetallista() : ComplementHolder("detallista", "detallista", std::string(kSatHost) + "/detallista", false) { Reset(); }

void TDetallista::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
