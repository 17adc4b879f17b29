#pragma once
// A key typed in a search's find box, read as the window reads it: the filtered list's count, its
// first page and its last one (from the end, as Ctrl+End reads it), with the steps the program's
// statements took for them all.
#include "core/ConsultaPaginada.h"
#include "support/SentenciasSqlite.h"

#include <algorithm>

struct LecturaDeClave {
  qint64 pasos = 0;
  int filas = 0;
  Recordset primera, ultima;
};

inline LecturaDeClave LeerClave(const SentenciasSqlite& sentencias, const Consulta& consulta, int columnas, int columna,
                                const QString& clave, int pagina = 50) {
  LecturaDeClave r;
  const qint64 antes = sentencias.PasosDelPrograma();
  const Consulta f = FiltrarConsulta(consulta, columnas, columna, clave);
  r.filas = ContarFilas(f);
  r.primera = TramoDeConsulta(f, 0, pagina);
  if (r.filas > 0) {
    const int desde = std::max(0, r.filas - pagina);
    r.ultima = TramoDeConsulta(f, desde, r.filas - desde, r.filas);
  }
  r.pasos = sentencias.PasosDelPrograma() - antes;
  return r;
}
