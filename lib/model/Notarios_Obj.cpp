#include "model/Notarios_Obj.h"

namespace selvar::model {

TNotarios::TNotarios() : ComplementHolder("notariospublicos", "NotariosPublicos", std::string(kSatHost) + "/notariospublicos", false) { Reset(); }

void TNotarios::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.0", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
