// Holder of the educational institutions concept complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/iedu_Intf.h"

namespace selvar::model {

class TIedu : public ComplementHolder<iedu_Intf::IXMLInstEducativas> {
 public:
  TIedu();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
