#include "model/ComercioExterior11_Obj.h"

namespace selvar::model {

TComercioExterior::TComercioExterior() : ComplementHolder("cce11", "ComercioExterior", std::string(kSatHost) + "/ComercioExterior11", false) { Reset(); }

void TComercioExterior::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.1", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
