#pragma once
#include <QString>

// Notes the faults of the data layer met by the reads made under it: those of nested scopes (a
// screen's, AvisosDePantalla::Ambito) too, not those of other work that the data layer's event
// loops run meanwhile. A read that failed gives no rows, which a reader must never take for the
// end of its rows: this says whether that happened.
//
// An output's scope (an export, a print, a listing) also keeps the faults from the data layer's
// boxes: whatever a screen has told before, the output stops, writes nothing as complete and
// tells the fault in its own one box. The one-box rule of a screen quiets its scrolls and fills,
// never an output.
//
// Defined with the data layer (ManejadorBD.cpp), which tells it each fault.
class FallosDeLectura {
public:
  enum class Modo {
    Anotar,   // the faults are noted and shown as they would be without it
    Retener,  // noted and not shown: the caller tells them
  };
  explicit FallosDeLectura(Modo modo = Modo::Anotar);
  ~FallosDeLectura();
  FallosDeLectura(const FallosDeLectura&) = delete;
  FallosDeLectura& operator=(const FallosDeLectura&) = delete;

  bool Hubo() const { return !texto_.isEmpty(); }
  // The sentence of the first fault met, as the data layer's box gives it.
  const QString& Texto() const { return texto_; }

  // For the data layer, as a fault is met: notes `texto` in every scope the read is under; false
  // when one of them keeps it from being shown.
  static bool PorMostrar(const QString& texto);

private:
  Modo modo_;
  QString texto_;
};
