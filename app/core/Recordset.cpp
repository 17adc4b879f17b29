/*
 * Looks up fields in the copied rows, answering a position or name that does not exist with one
 * shared null value.
 */
#include "core/Recordset.h"

namespace {
const Valor nulo;
}

int Recordset::IndiceColumna(const QString& nombre) const {
  for (int i = 0; i < columnas_.size(); ++i)
    if (columnas_[i].compare(nombre, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const Valor& Recordset::Campo(int fila, int columna) const {
  if (fila < 0 || fila >= Filas() || columna < 0 || columna >= Columnas()) return nulo;
  return filas_[static_cast<size_t>(fila)][static_cast<size_t>(columna)];
}

const Valor& Recordset::Campo(int fila, const QString& columna) const {
  // An unknown name gives -1, which the range check turns into null.
  return Campo(fila, IndiceColumna(columna));
}
