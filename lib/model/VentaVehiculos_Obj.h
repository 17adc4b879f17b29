// Holder of the vehicle sale concept complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/VentaVehiculos_Intf.h"

namespace selvar::model {

class TVentaVehiculos : public ComplementHolder<VentaVehiculos_Intf::IXMLVentaVehiculos> {
 public:
  TVentaVehiculos();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
