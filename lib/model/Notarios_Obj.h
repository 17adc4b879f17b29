// Holder of the notaries complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/Notarios_Intf.h"

namespace selvar::model {

class TNotarios : public ComplementHolder<Notarios_Intf::IXMLNotariosPublicos> {
 public:
  TNotarios();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
