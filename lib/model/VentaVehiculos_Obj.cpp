/*
 * Prepares a vehicle sale document with its version only; customs entries and Parte rows are added
 * to it afterwards.
 */
#include "model/VentaVehiculos_Obj.h"

namespace selvar::model {

TVentaVehiculos::TVentaVehiculos()
    : ComplementHolder("ventavehiculos", VentaVehiculos_Intf::kRootName, VentaVehiculos_Intf::kNamespace, false) {
  Reset();
}

void TVentaVehiculos::Reset() {
  LoadXML(SkeletonText());
  // Lower-case `version`, as the view declares it, unlike the `Version` of VehiculoUsado; set once
  // the new root is loaded.
  Root.Set_version("1.1");
}

}  // namespace selvar::model
