#include "model/ImpLocal_Obj.h"

namespace selvar::model {

TImpuestoLocal::TImpuestoLocal() : ComplementHolder("implocal", "ImpuestosLocales", std::string(kSatHost) + "/implocal", true) { Reset(); }

void TImpuestoLocal::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("version", "1.0", xml::SetRule::Always);
}

}  // namespace selvar::model
