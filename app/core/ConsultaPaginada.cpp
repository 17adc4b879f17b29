#include "core/ConsultaPaginada.h"

#include <QRegularExpression>
#include <vector>

namespace {

// A closing ORDER BY of plain (perhaps qualified) columns, each perhaps ASC or DESC: nothing but
// its columns follows it, so it is the statement's own order, never a subquery's.
const QRegularExpression& OrdenFinal() {
  static const QRegularExpression e(
      QStringLiteral(R"(^(.*)\bORDER\s+BY\s+((?:[A-Za-z_]\w*\.)?[A-Za-z_]\w*(?:\s+(?:ASC|DESC))?)"
                     R"((?:\s*,\s*(?:[A-Za-z_]\w*\.)?[A-Za-z_]\w*(?:\s+(?:ASC|DESC))?)*)\s*;?\s*$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return e;
}

// The statement without its closing order, for a count (which needs no order, and a count over
// an ordered subquery works out every column of every row); the statement itself when its order
// is not a plain one.
QString SinOrden(const QString& sentencia) {
  const QRegularExpressionMatch m = OrdenFinal().match(sentencia);
  return m.hasMatch() ? m.captured(1) : sentencia;
}

QString Contar(const QString& sentencia) { return QStringLiteral("SELECT count(*) FROM (") + sentencia + u')'; }

} // namespace

QString InvertirOrden(const QString& sentencia) {
  const QRegularExpressionMatch m = OrdenFinal().match(sentencia);
  if (!m.hasMatch()) return {};
  static const QRegularExpression coma(QStringLiteral(R"(\s*,\s*)"));
  static const QRegularExpression blancos(QStringLiteral(R"(\s+)"));
  QStringList columnas;
  for (const QString& c : m.captured(2).split(coma)) {
    const QStringList partes = c.trimmed().split(blancos);
    const bool descendente = partes.size() > 1 && partes[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    columnas << partes[0] + (descendente ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
  }
  // Rows that tie would come back in an order of their own: only a last column that tells every
  // row apart makes the order turned around the same rows backwards.
  const QString ultima = columnas.last().section(u' ', 0, 0).section(u'.', -1);
  if (ultima.compare(QLatin1String("Id"), Qt::CaseInsensitive) != 0) return {};
  return m.captured(1) + QStringLiteral("ORDER BY ") + columnas.join(QStringLiteral(", "));
}

int ContarFilas(const Consulta& consulta) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = consulta.conteo.isEmpty() ? GestorBD->RetornarDatos(Contar(SinOrden(consulta.sentencia)), consulta.parametros)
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

Recordset TramoDeConsulta(const Consulta& consulta, int desde, int cuantas, int total) {
  desde = qMax(0, desde);
  cuantas = qMin(qMax(0, cuantas), total - desde);
  // The rows after the run: skipping them from the end costs less than skipping those before it.
  const int despues = total - desde - cuantas;
  if (cuantas > 0 && despues < desde) {
    const QString inversa = consulta.inversa.isEmpty() ? InvertirOrden(consulta.sentencia) : consulta.inversa;
    if (!inversa.isEmpty()) {
      Parametros p = consulta.parametros;
      p.emplace_back(static_cast<qint64>(cuantas));
      p.emplace_back(static_cast<qint64>(despues));
      Recordset r;
      {
        Conexion c(*GestorBD);
        r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM (") + inversa + QStringLiteral(") LIMIT ? OFFSET ?"), p);
      }
      r.InvertirFilas();
      return r;
    }
  }
  return TramoDeConsulta(consulta, desde, qMax(0, cuantas));
}

std::optional<QStringList> ColumnasDeConsulta(const Consulta& consulta) {
  Conexion c(*GestorBD);
  return GestorBD->NombresDeColumnas(consulta.sentencia, consulta.parametros);
}

namespace {

// The statement under `nombre` with its columns named c0, c1...: any column is named the same
// way whatever the query calls it (two of its columns may share a name). A filtered query is
// wrapped again under another name.
QString Como(const char* nombre, const QString& sentencia, int columnas) {
  QStringList nombres;
  for (int c = 0; c < qMax(1, columnas); ++c) nombres << QStringLiteral("c%1").arg(c);
  return QStringLiteral("WITH %1(%2) AS (%3) ").arg(QLatin1String(nombre), nombres.join(u','), sentencia);
}

} // namespace

Consulta FiltrarConsulta(const Consulta& consulta, int columnas, int columna, const QString& texto) {
  if (consulta.filtro) {
    Consulta propia(QString{});
    if (consulta.filtro(columna, texto, propia)) return propia;
  }
  Parametros p = consulta.parametros;
  p.emplace_back(texto);
  const QString donde = QStringLiteral("SELECT * FROM filas_filtradas WHERE contiene_texto(c%1, ?)").arg(columna);
  Consulta f(Como("filas_filtradas", consulta.sentencia, columnas) + donde, p);
  // Counted without the order, the rows are not worked out: only the column looked at is, on each row.
  f.conteo = QStringLiteral("SELECT count(*) FROM (") + Como("filas_filtradas", SinOrden(consulta.sentencia), columnas) +
             donde + u')';
  f.parametrosConteo = p;
  const QString inversa = consulta.inversa.isEmpty() ? InvertirOrden(consulta.sentencia) : consulta.inversa;
  if (!inversa.isEmpty()) f.inversa = Como("filas_filtradas", inversa, columnas) + donde;
  return f;
}

int PrimeraFilaQueEmpieza(const Consulta& consulta, int columnas, int columna, const QString& texto) {
  if (consulta.primera) {
    int posicion = -1;
    if (consulta.primera(columna, texto, posicion)) return posicion;
  }
  Parametros p = consulta.parametros;
  p.emplace_back(texto);
  // Rows are numbered in the query's order before the match is looked for.
  const QString sql = Como("filas_buscadas", consulta.sentencia, columnas) +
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

namespace {

// The characters of the Basic Multilingual Plane the search takes for `c` (those whose letter case
// folds as its does), in ascending order.
const QList<char16_t>& Iguales(char16_t c) {
  static const std::vector<QList<char16_t>> porPlegada = [] {
    std::vector<QList<char16_t>> v(0x10000);
    for (char32_t u = 0; u < 0x10000; ++u)
      if (!QChar::isSurrogate(u)) v[QChar::toCaseFolded(u)].append(static_cast<char16_t>(u));
    return v;
  }();
  return porPlegada[QChar::toCaseFolded(static_cast<char32_t>(c))];
}

// The texts that begin with `prefijo` are those from it up to this one: its last character the
// next one (UTF-8, as SQLite compares texts, keeps the characters' order). Empty when there is none.
QString Siguiente(const QString& prefijo) {
  const char16_t ultimo = prefijo.back().unicode();
  if (ultimo == 0xFFFF) return {};
  QString s = prefijo;
  s.back() = QChar(ultimo == 0xD7FF ? char16_t{0xE000} : static_cast<char16_t>(ultimo + 1));
  return s;
}

Recordset LeerOrden(const QString& sql, const Parametros& p) {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sql, p);
}

// Beyond this many ways of writing the key's beginning the rows are walked instead.
constexpr qsizetype kMaximoDeFormas = 400;

// A text's shown form drops a byte-order mark at its beginning: the rows that show `forma` at
// their beginning keep it there, or after that mark.
QStringList ConMarca(const QString& forma) { return {forma, QChar(0xFEFF) + forma}; }

bool PrimeraPorTexto(const OrdenPorTexto& o, const QString& columnaFiltro, const QString& filtro, const QString& texto,
                     int& posicion) {
  if (texto.isEmpty()) return false;
  // (What is not UTF-8 shows as the replacement character, whatever its bytes sort as.)
  for (const QChar ch : texto)
    if (ch.isSurrogate() || ch.unicode() == 0xFFFD) return false;
  if (!o.raras.isEmpty()) {
    const Recordset r = LeerOrden(o.raras, {});
    if (!r.Abierto() || r.Vacio() || r.Campo(0, 0).Entero() != 0) return false;
  }
  const QString enRango = QStringLiteral("%1 >= ?%2 AND %1 < ?%3");
  // The ranges of the index whose texts show `forma` at their beginning, as terms after `de`
  // (their values appended to `p`); empty when one has no end.
  const auto rangos = [&](const QString& forma, Parametros& p) {
    QStringList r;
    for (const QString& desde : ConMarca(forma)) {
      const QString hasta = Siguiente(desde);
      if (hasta.isEmpty()) return QStringList();
      p.emplace_back(desde);
      p.emplace_back(hasta);
      r << enRango.arg(o.clave).arg(p.size() - 1).arg(p.size());
    }
    return r;
  };
  // The beginnings of the key as the rows may write it, a character at a time; while they are many,
  // only those some row begins with go on.
  QStringList formas{QString()};
  for (const QChar ch : texto) {
    QStringList nuevas;
    for (const QString& f : formas)
      for (const char16_t c : Iguales(ch.unicode())) nuevas << f + QChar(c);
    if (nuevas.size() > kMaximoDeFormas) return false;
    if (nuevas.size() > 32) {
      QStringList terminos;
      Parametros p;
      for (const QString& f : nuevas) {
        QStringList existe;
        for (const QString& rango : rangos(f, p))
          existe << QStringLiteral("EXISTS (SELECT 1 ") + o.de + QStringLiteral(" AND ") + rango + u')';
        if (existe.isEmpty()) return false;
        terminos << QStringLiteral("SELECT %1 WHERE ").arg(terminos.size()) + existe.join(QStringLiteral(" OR "));
      }
      const Recordset r = LeerOrden(terminos.join(QStringLiteral(" UNION ALL ")), p);
      if (!r.Abierto()) return false;
      QStringList halladas;
      for (int i = 0; i < r.Filas(); ++i) halladas << nuevas.value(static_cast<qsizetype>(r.Campo(i, 0).Entero()));
      nuevas = halladas;
    }
    formas = nuevas;
    if (formas.isEmpty()) break;
  }
  if (formas.isEmpty()) {
    posicion = -1;
    return true;
  }
  // SQLite takes 500 terms in a compound statement.
  if (formas.size() > 200) return false;
  // The first row of each range that shows the key (and holds the filter's text); the first of them all.
  const bool filtrada = !columnaFiltro.isEmpty();
  Parametros p{texto};
  if (filtrada) p.emplace_back(filtro);
  QStringList terminos;
  for (const QString& f : formas) {
    const QStringList r = rangos(f, p);
    if (r.isEmpty()) return false;
    for (const QString& rango : r)
      terminos << QStringLiteral("SELECT * FROM (SELECT %1 AS k, %2 AS i ").arg(o.clave, o.id) + o.de +
                      QStringLiteral(" AND ") + rango + QStringLiteral(" AND empieza_texto(%1, ?1)").arg(o.mostrada) +
                      (filtrada ? QStringLiteral(" AND contiene_texto(%1, ?2)").arg(columnaFiltro) : QString()) +
                      QStringLiteral(" ORDER BY %1, %2 LIMIT 1)").arg(o.clave, o.id);
  }
  const Recordset primera = LeerOrden(QStringLiteral("SELECT k, i FROM (") + terminos.join(QStringLiteral(" UNION ALL ")) +
                                          QStringLiteral(") ORDER BY k, i LIMIT 1"),
                                      p);
  if (!primera.Abierto()) return false;
  if (primera.Vacio()) {
    posicion = -1;
    return true;
  }
  // Its place: the rows without the text (first in the order) and those before it, counted in the index.
  const QString delFiltro = filtrada ? QStringLiteral(" AND contiene_texto(%1, ?3)").arg(columnaFiltro) : QString();
  Parametros valores{primera.Campo(0, 0), primera.Campo(0, 1)};
  if (filtrada) valores.emplace_back(filtro);
  const Recordset sinTexto =
      LeerOrden(QStringLiteral("SELECT count(*) ") + o.de + QStringLiteral(" AND %1 IS NULL").arg(o.clave) +
                    (filtrada ? QStringLiteral(" AND contiene_texto(%1, ?1)").arg(columnaFiltro) : QString()),
                filtrada ? Parametros{filtro} : Parametros{});
  const Recordset antes = LeerOrden(
      QStringLiteral("SELECT count(*) ") + o.de + QStringLiteral(" AND (%1, %2) < (?1, ?2)").arg(o.clave, o.id) + delFiltro,
      valores);
  if (!sinTexto.Abierto() || sinTexto.Vacio() || !antes.Abierto() || antes.Vacio()) return false;
  posicion = static_cast<int>(sinTexto.Campo(0, 0).Entero() + antes.Campo(0, 0).Entero());
  return true;
}

} // namespace

std::function<bool(int, const QString&, int&)> PrimeraPorOrden(const OrdenPorTexto& orden, const QString& columnaFiltro,
                                                               const QString& filtro) {
  return [orden, columnaFiltro, filtro](int columna, const QString& texto, int& posicion) {
    return columna == orden.columna && PrimeraPorTexto(orden, columnaFiltro, filtro, texto, posicion);
  };
}
