#pragma once
#include "core/Valor.h"

#include <QStringList>
#include <algorithm>
#include <vector>

// The rows of a query, copied out of the database: readable after CerrarConexion.
// A query that failed gives a recordset that is not open and has no rows.
class Recordset {
public:
  Recordset() = default;

  bool Abierto() const { return abierto_; }
  int Filas() const { return static_cast<int>(filas_.size()); }
  int Columnas() const { return static_cast<int>(columnas_.size()); }
  bool Vacio() const { return filas_.empty(); }
  const QStringList& NombresColumnas() const { return columnas_; }
  // Column index by name, letter case ignored; -1 when there is no such column.
  int IndiceColumna(const QString& nombre) const;

  // A field; null for a row or column that does not exist.
  const Valor& Campo(int fila, int columna) const;
  const Valor& Campo(int fila, const QString& columna) const;

  // The rows in the opposite order (a run read backwards, put back in the query's order).
  void InvertirFilas() { std::reverse(filas_.begin(), filas_.end()); }

private:
  friend class ManejadorBD;
  bool abierto_ = false;
  QStringList columnas_;
  std::vector<std::vector<Valor>> filas_;
};
