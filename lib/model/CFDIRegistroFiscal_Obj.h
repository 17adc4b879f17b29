// Holder of the tax-registry complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/CFDIRegistroFiscal_Intf.h"

namespace selvar::model {

class TCFDIRegistroFiscal : public ComplementHolder<CFDIRegistroFiscal_Intf::IXMLCFDIRegistroFiscal> {
 public:
  TCFDIRegistroFiscal();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
