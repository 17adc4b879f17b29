// Holder of the local taxes complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/ImpLocal_Intf.h"

namespace selvar::model {

class TImpuestoLocal : public ComplementHolder<ImpLocal_Intf::IXMLImpuestosLocales> {
 public:
  TImpuestoLocal();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
