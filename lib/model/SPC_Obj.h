// Holder of the partial-construction services complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"

namespace selvar::model {

// Root is an untyped element view until this complement's typed binding is declared.
class TSPC : public ComplementHolder<xml::Element> {
 public:
  TSPC();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
