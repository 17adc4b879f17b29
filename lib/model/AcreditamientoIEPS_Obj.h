// Holder of the IEPS crediting concept complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/AcreditamientoIEPS_Intf.h"

namespace selvar::model {

class TAcreditamientoIEPS : public ComplementHolder<AcreditamientoIEPS_Intf::IXMLAcreditamientoIEPS> {
 public:
  TAcreditamientoIEPS();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
