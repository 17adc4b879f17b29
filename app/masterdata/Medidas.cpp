#include "masterdata/Medidas.h"

const EntidadBD::Tabla& Medidas::TablaMedidas() {
  static const Tabla tabla{"Medidas", "Codigo", {{"Codigo", Tipo::Texto}, {"Medida", Tipo::Texto}}};
  return tabla;
}

Medidas::Medidas() : EntidadBD(TablaMedidas()) {}
