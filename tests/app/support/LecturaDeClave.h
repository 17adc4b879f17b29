#pragma once
// A key typed in a search's find box, read as the window reads it: the filtered list's count, its
// first page and its last one (from the end, as Ctrl+End reads it), with the steps the program's
// statements took for them all.
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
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

// `leer(sentencias)` on a connection of the program's own, opened anew on `ruta` as a window
// opened anew would find it, with the statements recorded; the file reopened after, so that
// nothing read stays cached for the next measure. The connection closes before the file does.
template <class Leer>
auto MedirEnConexionNueva(const QString& ruta, Leer leer) {
  SentenciasSqlite sentencias;
  GestorBD = std::make_unique<ManejadorBD>(ruta);
  decltype(leer(sentencias)) r;
  {
    Conexion abierta(*GestorBD);
    r = leer(sentencias);
  }
  GestorBD.reset();
  GestorBD = std::make_unique<ManejadorBD>(ruta);
  return r;
}
