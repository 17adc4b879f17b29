// Holder of the electoral-process complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/INE_Intf.h"

namespace selvar::model {

class TINE : public ComplementHolder<INE_Intf::IXMLINE> {
 public:
  TINE();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
