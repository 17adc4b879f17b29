// Holder of the digital stamp: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/Timbre11_Intf.h"

namespace selvar::model {

class TTimbre11 : public ComplementHolder<Timbre11_Intf::IXMLTimbreFiscalDigital> {
 public:
  TTimbre11();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
