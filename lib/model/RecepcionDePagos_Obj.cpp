/*
 * Opens the payments holder under the prefix pago10 with no Pago in it; Reset brings a used holder
 * back to that state.
 */
#include "model/RecepcionDePagos_Obj.h"

namespace selvar::model {

TRecepcionDePagos::TRecepcionDePagos() : ComplementHolder("pago10", RecepcionDePagos_Intf::kRootName, RecepcionDePagos_Intf::kNamespace, false) { Reset(); }

void TRecepcionDePagos::Reset() {
  LoadXML(SkeletonText());
  // Needs the root that LoadXML has just put in place.
  Root.Set_Version("1.0");
}

}  // namespace selvar::model
