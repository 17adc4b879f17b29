// Holder of the foreign-trade complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/ComercioExterior11_Intf.h"

namespace selvar::model {

class TComercioExterior : public ComplementHolder<ComercioExterior11_Intf::IXMLComercioExterior> {
 public:
  TComercioExterior();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
