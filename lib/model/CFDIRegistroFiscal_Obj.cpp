#include "model/CFDIRegistroFiscal_Obj.h"

namespace selvar::model {

TCFDIRegistroFiscal::TCFDIRegistroFiscal() : ComplementHolder("registrofiscal", "CFDIRegistroFiscal", std::string(kSatHost) + "/registrofiscal", false) { Reset(); }

void TCFDIRegistroFiscal::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("Version", "1.0", xml::SetRule::SkipEmpty);
}

}  // namespace selvar::model
