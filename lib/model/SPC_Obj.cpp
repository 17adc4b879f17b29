#include "model/SPC_Obj.h"

namespace selvar::model {

TSPC::TSPC() : ComplementHolder("servicioparcial", "parcialesconstruccion", std::string(kSatHost) + "/servicioparcialconstruccion", false) { Reset(); }

void TSPC::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.0", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
