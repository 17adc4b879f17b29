#pragma once
#include <QString>
#include <vector>

class QGroupBox;
class QWidget;

// One captioned read-only box of a group: `ancho` is the room it takes in caption-box pairs (2 for
// a text that is long by nature: a UUID, a catalogue's code and description, a name).
struct CajaDeGrupo {
  const char* caption;
  const char* nombre;
  int ancho = 1;
};

// A group of captioned read-only boxes, `pares` caption-box pairs to a row, in the order given; a
// box that does not fit in what is left of a row starts the next one.
QGroupBox* GrupoDeCajas(QWidget* padre, const QString& titulo, const std::vector<CajaDeGrupo>& cajas, int pares);
