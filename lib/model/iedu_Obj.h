// Holder of the educational-institution concept complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"

namespace selvar::model {

// Root is an untyped element view until this complement's typed binding is declared.
class TIedu : public ComplementHolder<xml::Element> {
 public:
  TIedu();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
