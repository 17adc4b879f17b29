/*
 * Starts the tax legends holder from the skeleton with the version set and no Leyenda added;
 * construction and Reset share that one path.
 */
#include "model/LeyendasFiscales_Obj.h"

namespace selvar::model {

TLeyendasFiscales::TLeyendasFiscales()
    : ComplementHolder("leyendasFisc", LeyendasFiscales_Intf::kRootName, LeyendasFiscales_Intf::kNamespace, false) {
  Reset();
}

void TLeyendasFiscales::Reset() {
  LoadXML(SkeletonText());
  // Must follow LoadXML, which replaces the root this writes to.
  Root.Set_version("1.0");
}

}  // namespace selvar::model
