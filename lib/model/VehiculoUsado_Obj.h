// Holder of the used-vehicle complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/VehiculoUsado_Intf.h"

namespace selvar::model {

class TVehiculoUsado : public ComplementHolder<VehiculoUsado_Intf::IXMLVehiculoUsado> {
 public:
  TVehiculoUsado();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
