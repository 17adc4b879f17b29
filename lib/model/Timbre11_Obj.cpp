/*
 * Starts a stamp document under the prefix tfd that carries only its version, ready for the UUID,
 * seals and dates to be set.
 */
#include "model/Timbre11_Obj.h"

namespace selvar::model {

TTimbre11::TTimbre11() : ComplementHolder("tfd", Timbre11_Intf::kRootName, Timbre11_Intf::kNamespace, false) { Reset(); }

void TTimbre11::Reset() {
  LoadXML(SkeletonText());
  // Follows LoadXML so that the version lands on the new root.
  Root.Set_Version("1.1");
}

}  // namespace selvar::model
