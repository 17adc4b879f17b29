// Holder of the foreign-currency complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/Divisas_Intf.h"

namespace selvar::model {

class TDivisas : public ComplementHolder<Divisas_Intf::IXMLDivisas> {
 public:
  TDivisas();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
