// Holder of the retail-document complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"

namespace selvar::model {

// Root is an untyped element view until this complement's typed binding is declared.
class TDetallista : public ComplementHolder<xml::Element> {
 public:
  TDetallista();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
