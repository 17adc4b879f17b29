// Holder of the payroll complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/Nomina_Intf.h"

namespace selvar::model {

class TNomina : public ComplementHolder<Nomina_Intf::IXMLNomina> {
 public:
  TNomina();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
