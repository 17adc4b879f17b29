/*
 * Sets up the notaries holder with the version alone; property, deed and party data are left for
 * the caller to add after construction or Reset.
 */
#include "model/Notarios_Obj.h"

namespace selvar::model {

TNotarios::TNotarios()
    : ComplementHolder("notariospublicos", Notarios_Intf::kRootName, Notarios_Intf::kNamespace, false) {
  Reset();
}

void TNotarios::Reset() {
  LoadXML(SkeletonText());
  // Comes after the load, since the new document starts without what was set on the old one.
  Root.Set_Version("1.0");
}

}  // namespace selvar::model
