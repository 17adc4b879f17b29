/*
 * Starts the holder on a donation root that already carries its version and legend.
 */
#include "model/Donat_Obj.h"

namespace selvar::model {

const char* const TDonatarias::kLeyendaDonataria =
    "Este comprobante ampara un donativo, el cual será destinado por la donataria a los fines propios "
    "de su objeto social. En el caso de que los bienes donados hayan sido deducidos previamente para "
    "los efectos del impuesto sobre la renta, este donativo no es deducible. La reproducción no "
    "autorizada de este comprobante constituye un delito en los términos de las disposiciones fiscales.";

// The final true matches the root by name alone, so a Donatarias root in another namespace still
// binds.
TDonatarias::TDonatarias()
    : ComplementHolder("donat", Donat_Intf::kRootName, Donat_Intf::kNamespace, true) {
  Reset();
}

void TDonatarias::Reset() {
  LoadXML(SkeletonText());
  // Defaults follow the load, since it discards the previous content.
  Root.Set_version("1.1");
  Root.Set_leyenda(kLeyendaDonataria);
}

}  // namespace selvar::model
