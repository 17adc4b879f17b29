/*
 * Ties the record to its table and replaces a Null approval date.
 */
#include "records/Acuses_CBB.h"

Acuses_CBB::Acuses_CBB() : EntidadBD(TablaBD()) {}

void Acuses_CBB::DefectosAlCargar(std::vector<Valor>& fila) const {
  Valor& fecha = fila[cFecha_Aprobacion];
  if (fecha.EsNulo()) fecha = QStringLiteral("1900-01-01 00:00:00");
}
