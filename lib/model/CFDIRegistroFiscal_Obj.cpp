/*
 * Starts the holder on an empty registry root marked 1.0; text loaded later replaces that default
 * with its own content.
 */
#include "model/CFDIRegistroFiscal_Obj.h"

namespace selvar::model {

TCFDIRegistroFiscal::TCFDIRegistroFiscal()
    : ComplementHolder("registrofiscal", CFDIRegistroFiscal_Intf::kRootName, CFDIRegistroFiscal_Intf::kNamespace, false) {
  Reset();
}

void TCFDIRegistroFiscal::Reset() {
  LoadXML(SkeletonText());
  Root.Set_Version("1.0");
}

}  // namespace selvar::model
