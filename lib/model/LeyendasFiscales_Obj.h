// Holder of the tax legends complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/LeyendasFiscales_Intf.h"

namespace selvar::model {

class TLeyendasFiscales : public ComplementHolder<LeyendasFiscales_Intf::IXMLLeyendasFiscales> {
 public:
  TLeyendasFiscales();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
