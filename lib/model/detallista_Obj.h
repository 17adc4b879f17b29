// Holder of the retail-document complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/detallista_Intf.h"

namespace selvar::model {

class TDetallista : public ComplementHolder<detallista_Intf::IXMLDetallista> {
 public:
  TDetallista();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
