// Holder of the CFD service providers complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"

namespace selvar::model {

// Root is an untyped element view until this complement's typed binding is declared.
class TPSGECFD : public ComplementHolder<xml::Element> {
 public:
  TPSGECFD();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
