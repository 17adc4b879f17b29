#include "core/ConsultaPaginada.h"

int ContarFilas(const Consulta& consulta) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = consulta.conteo.isEmpty()
            ? GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM (") + consulta.sentencia + u')', consulta.parametros)
            : GestorBD->RetornarDatos(consulta.conteo, consulta.parametrosConteo);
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

std::optional<QStringList> ColumnasDeConsulta(const Consulta& consulta) {
  Conexion c(*GestorBD);
  return GestorBD->NombresDeColumnas(consulta.sentencia, consulta.parametros);
}

namespace {

// The query under `nombre` with its columns named c0, c1...: any column is named the same way
// whatever the query calls it (two of its columns may share a name). A filtered query is
// wrapped again under another name.
QString Como(const char* nombre, const Consulta& consulta, int columnas) {
  QStringList nombres;
  for (int c = 0; c < qMax(1, columnas); ++c) nombres << QStringLiteral("c%1").arg(c);
  return QStringLiteral("WITH %1(%2) AS (%3) ").arg(QLatin1String(nombre), nombres.join(u','), consulta.sentencia);
}

} // namespace

Consulta FiltrarConsulta(const Consulta& consulta, int columnas, int columna, const QString& texto) {
  Parametros p = consulta.parametros;
  p.emplace_back(texto);
  return {Como("filas_filtradas", consulta, columnas) +
              QStringLiteral("SELECT * FROM filas_filtradas WHERE contiene_texto(c%1, ?)").arg(columna),
          p};
}

int PrimeraFilaQueEmpieza(const Consulta& consulta, int columnas, int columna, const QString& texto) {
  Parametros p = consulta.parametros;
  p.emplace_back(texto);
  // Rows are numbered in the query's order before the match is looked for.
  const QString sql = Como("filas_buscadas", consulta, columnas) +
                      QStringLiteral("SELECT n - 1 FROM (SELECT row_number() OVER () AS n, c%1 AS v FROM filas_buscadas) "
                                     "WHERE empieza_texto(v, ?) LIMIT 1")
                          .arg(columna);
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(sql, p);
  }
  return r.Filas() > 0 ? static_cast<int>(r.Campo(0, 0).Entero()) : -1;
}
