// Holder of the CFD service providers complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/psgecfd_Intf.h"

namespace selvar::model {

class TPSGECFD : public ComplementHolder<psgecfd_Intf::IXMLPrestadoresDeServiciosDeCFD> {
 public:
  TPSGECFD();
  // Reloads the skeleton root; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
