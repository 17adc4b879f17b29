// Holder of the payments complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/RecepcionDePagos_Intf.h"

namespace selvar::model {

class TRecepcionDePagos : public ComplementHolder<RecepcionDePagos_Intf::IXMLPagos> {
 public:
  TRecepcionDePagos();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();
};

}  // namespace selvar::model
