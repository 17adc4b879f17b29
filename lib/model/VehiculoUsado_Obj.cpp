#include "model/VehiculoUsado_Obj.h"

namespace selvar::model {

TVehiculoUsado::TVehiculoUsado() : ComplementHolder("vehiculousado", "VehiculoUsado", std::string(kSatHost) + "/vehiculousado", false) { Reset(); }

void TVehiculoUsado::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.0", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
