#pragma once
// A recordset as text a test can compare at a glance: each row's fields joined by '|'.
#include "core/Recordset.h"

#include <QStringList>

inline QStringList FilasUnidas(const Recordset& r) {
  QStringList filas;
  for (int i = 0; i < r.Filas(); ++i) {
    QStringList campos;
    for (int j = 0; j < r.Columnas(); ++j) campos << r.Campo(i, j).Texto();
    filas << campos.join(u'|');
  }
  return filas;
}
