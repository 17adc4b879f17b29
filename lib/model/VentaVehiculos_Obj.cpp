#include "model/VentaVehiculos_Obj.h"

namespace selvar::model {

TVentaVehiculos::TVentaVehiculos() : ComplementHolder("ventavehiculos", "VentaVehiculos", std::string(kSatHost) + "/ventavehiculos", false) { Reset(); }

void TVentaVehiculos::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("version", "1.1", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
