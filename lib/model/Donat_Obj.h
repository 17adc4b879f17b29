// Holder of the donations complement: its own document with the complement as root.
#pragma once

#include "model/ComplementHolder.h"

namespace selvar::model {

// Root is an untyped element view until this complement's typed binding is declared.
class TDonatarias : public ComplementHolder<xml::Element> {
 public:
  TDonatarias();
  // Reloads the skeleton root and sets its defaults; discards what the holder held.
  void Reset();

  // Legend written into `leyenda` by Reset.
  static const char* const kLeyendaDonataria;
};

}  // namespace selvar::model
