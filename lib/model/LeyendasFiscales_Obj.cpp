#include "model/LeyendasFiscales_Obj.h"

namespace selvar::model {

TLeyendasFiscales::TLeyendasFiscales() : ComplementHolder("leyendasFisc", "LeyendasFiscales", std::string(kSatHost) + "/leyendasFiscales", false) { Reset(); }

void TLeyendasFiscales::Reset() {
  LoadXML(SkeletonText());
  Root.WriteAttr("version", "1.0", xml::SetRule::Always);
}

}  // namespace selvar::model
