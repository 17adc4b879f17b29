#include "core/ConsultaPaginada.h"

int ContarFilas(const Consulta& consulta) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM (") + consulta.sentencia + u')', consulta.parametros);
  }
  return r.Abierto() ? static_cast<int>(r.Campo(0, 0).Entero()) : -1;
}

Recordset TramoDeConsulta(const Consulta& consulta, int desde, int cuantas) {
  // The limits are bound after the query's own values.
  Parametros p = consulta.parametros;
  p.emplace_back(static_cast<qint64>(qMax(0, cuantas)));
  p.emplace_back(static_cast<qint64>(qMax(0, desde)));
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM (") + consulta.sentencia + QStringLiteral(") LIMIT ? OFFSET ?"), p);
}
