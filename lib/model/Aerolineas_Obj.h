// Holder of the airline complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/Aerolineas_Intf.h"

namespace selvar::model {

class TAerolineas : public ComplementHolder<Aerolineas_Intf::IXMLAerolineas> {
 public:
  TAerolineas();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
