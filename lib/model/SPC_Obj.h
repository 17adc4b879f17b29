// Holder of the partial construction services complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/SPC_Intf.h"

namespace selvar::model {

class TSPC : public ComplementHolder<SPC_Intf::IXMLParcialesconstruccion> {
 public:
  TSPC();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
