#include "model/psgecfd_Obj.h"

namespace selvar::model {

TPSGECFD::TPSGECFD() : ComplementHolder("psgecfd", "PrestadoresDeServiciosDeCFD", std::string(kSatHost) + "/psgecfd", true) { Reset(); }

void TPSGECFD::Reset() {
  LoadXML(SkeletonText());
}

}  // namespace selvar::model
