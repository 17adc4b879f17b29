#include "model/Aerolineas_Obj.h"

namespace selvar::model {

TAerolineas::TAerolineas() : ComplementHolder("aerolineas", "Aerolineas", std::string(kSatHost) + "/aerolineas", false) { Reset(); }

void TAerolineas::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.0", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
