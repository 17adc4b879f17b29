// Holder of the donations complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"
#include "model/Donat_Intf.h"

namespace selvar::model {

class TDonatarias : public ComplementHolder<Donat_Intf::IXMLDonatarias> {
 public:
  TDonatarias();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();

  // Legend written into `leyenda` by Reset.
  static const char* const kLeyendaDonataria;
};

}  // namespace selvar::model
