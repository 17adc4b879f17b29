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

namespace {

// The expressions of a plain "SELECT a, b AS c, ... FROM ...", each as written without its alias,
// with the aliases apart; none for another kind of statement.
struct Seleccion {
  QStringList expresiones, alias;
};
Seleccion Seleccionadas(const QString& s) {
  static const QRegularExpression inicio(QStringLiteral(R"(^\s*SELECT\s+)"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression otra(QStringLiteral(R"(^(DISTINCT|ALL)\b)"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression como(QStringLiteral(R"(^(.*\S)\s+AS\s+([A-Za-z_]\w*)$)"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = inicio.match(s);
  if (!m.hasMatch() || otra.match(s.mid(m.capturedEnd())).hasMatch()) return {};
  Seleccion r;
  const auto agregar = [&](const QString& item) {
    const QRegularExpressionMatch a = como.match(item);
    r.expresiones << (a.hasMatch() ? a.captured(1) : item);
    r.alias << (a.hasMatch() ? a.captured(2) : QString());
  };
  int nivel = 0;
  qsizetype desde = m.capturedEnd();
  QChar cierre;
  for (qsizetype i = desde; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!cierre.isNull()) {
      if (c == cierre) cierre = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`') cierre = c;
    else if (c == u'[') cierre = u']';
    else if (c == u'(') ++nivel;
    else if (c == u')') --nivel;
    else if (nivel == 0 && c == u',') {
      agregar(s.mid(desde, i - desde).trimmed());
      desde = i + 1;
    } else if (nivel == 0 && c.isSpace() && s.mid(i + 1, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
               (i + 5 >= s.size() || s[i + 5].isSpace())) {
      agregar(s.mid(desde, i - desde).trimmed());
      return r;
    }
  }
  return {};
}

} // namespace

PaginasDeConsulta::PaginasDeConsulta(Consulta consulta, int total) : consulta_(std::move(consulta)), total_(total) {
  const QRegularExpressionMatch m = OrdenFinal().match(consulta_.sentencia);
  if (!m.hasMatch() || InvertirOrden(consulta_.sentencia).isEmpty()) return;
  static const QRegularExpression coma(QStringLiteral(R"(\s*,\s*)"));
  static const QRegularExpression blancos(QStringLiteral(R"(\s+)"));
  const QStringList terminos = m.captured(2).split(coma);
  // A column that may be empty anywhere but first would make the order's values skip its rows.
  if (terminos.size() > 2) return;
  const Seleccion sel = Seleccionadas(consulta_.sentencia);
  std::vector<int> columnas;
  std::optional<bool> descendente;
  for (const QString& t : terminos) {
    const QStringList partes = t.trimmed().split(blancos);
    const bool desc = partes.size() > 1 && partes[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    if (descendente && *descendente != desc) return;
    descendente = desc;
    // The order names the column as the query gives it, and no other column goes by that name.
    int hallada = -1;
    for (qsizetype i = 0; i < sel.expresiones.size(); ++i) {
      if (sel.alias[i].compare(partes[0], Qt::CaseInsensitive) == 0 &&
          sel.expresiones[i].compare(partes[0], Qt::CaseInsensitive) != 0)
        return;
      if (hallada < 0 && sel.expresiones[i].compare(partes[0], Qt::CaseInsensitive) == 0) hallada = static_cast<int>(i);
    }
    if (hallada < 0) return;
    columnas.push_back(hallada);
  }
  // The rows before a row are read in the opposite order: the query's own when it gives the same
  // columns, else the one turned from it.
  const Seleccion inv = Seleccionadas(consulta_.inversa);
  inversa_ = !consulta_.inversa.isEmpty() && inv.expresiones == sel.expresiones && inv.alias == sel.alias
                 ? consulta_.inversa
                 : InvertirOrden(consulta_.sentencia);
  columnas_ = std::move(columnas);
  descendente_ = descendente.value_or(false);
}

Recordset PaginasDeConsulta::Seguir(const QString& sentencia, const Parametros& desde, bool mayor, int cuantas) const {
  QStringList cs, marcas;
  for (int c : columnas_) {
    cs << QStringLiteral("c%1").arg(c);
    marcas << QStringLiteral("?");
  }
  const QString op = mayor ? QStringLiteral(" > ") : QStringLiteral(" < ");
  const QString condicion = cs.size() == 1 ? cs[0] + op + marcas[0]
                                           : u'(' + cs.join(QStringLiteral(", ")) + u')' + op + u'(' +
                                                 marcas.join(QStringLiteral(", ")) + u')';
  Parametros p = consulta_.parametros;
  p.insert(p.end(), desde.begin(), desde.end());
  p.emplace_back(static_cast<qint64>(cuantas));
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(Como("filas_en_orden", sentencia, anchura_) +
                                     QStringLiteral("SELECT * FROM filas_en_orden WHERE ") + condicion +
                                     QStringLiteral(" LIMIT ?"),
                                 p);
}

void PaginasDeConsulta::Guardar(int desde, const Recordset& r) {
  if (!PorClave() || r.Filas() == 0) return;
  anchura_ = r.Columnas();
  // A few thousand rows' values at most: beyond that the oldest are let go.
  if (bordes_.size() > 4096) bordes_.clear();
  for (const int f : {0, r.Filas() - 1}) {
    Parametros v;
    for (int c : columnas_) {
      if (c >= r.Columnas() || r.Campo(f, c).EsNulo()) break;
      v.push_back(r.Campo(f, c));
    }
    if (v.size() == columnas_.size()) bordes_[desde + f] = std::move(v);
  }
}

Recordset PaginasDeConsulta::Tramo(int desde, int cuantas) {
  desde = qMax(0, desde);
  cuantas = qMin(qMax(0, cuantas), total_ - desde);
  if (cuantas > 0 && PorClave()) {
    if (const auto b = bordes_.find(desde + cuantas); b != bordes_.end() && !inversa_.isEmpty()) {
      // The rows before the row below, read backwards from it.
      Recordset r = Seguir(inversa_, b->second, descendente_, cuantas);
      if (r.Abierto() && r.Filas() == cuantas) {
        r.InvertirFilas();
        Guardar(desde, r);
        return r;
      }
    }
    if (const auto a = bordes_.find(desde - 1); a != bordes_.end()) {
      Recordset r = Seguir(consulta_.sentencia, a->second, !descendente_, cuantas);
      if (r.Abierto() && r.Filas() == cuantas) {
        Guardar(desde, r);
        return r;
      }
    }
  }
  Recordset r = TramoDeConsulta(consulta_, desde, cuantas, total_);
  if (r.Abierto()) Guardar(desde, r);
  return r;
}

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

const QString kEnRango = QStringLiteral("%1 >= ?%2 AND %1 < ?%3");

// The ranges of `b`'s index whose texts show `forma` at their beginning, as terms of its `de`
// (their values appended to `p`); empty when one has no end.
QStringList RangosDeForma(const TextoIndexado& b, const QString& forma, Parametros& p) {
  QStringList r;
  for (const QString& desde : ConMarca(forma)) {
    const QString hasta = Siguiente(desde);
    if (hasta.isEmpty()) return {};
    p.emplace_back(desde);
    p.emplace_back(hasta);
    r << kEnRango.arg(b.clave).arg(p.size() - 1).arg(p.size());
  }
  return r;
}

// The ways of writing `texto`'s beginning that the search takes for it, a character at a time;
// while they are many, only those some row of `b` begins with go on. Empty when no row may begin
// so; nothing when they cannot be told (too many, a key of characters beyond the Basic
// Multilingual Plane, a failed read).
std::optional<QStringList> FormasDelPrincipio(const TextoIndexado& b, const QString& texto) {
  // (What is not UTF-8 shows as the replacement character, whatever its bytes sort as.)
  for (const QChar ch : texto)
    if (ch.isSurrogate() || ch.unicode() == 0xFFFD) return std::nullopt;
  QStringList formas{QString()};
  for (const QChar ch : texto) {
    QStringList nuevas;
    for (const QString& f : formas)
      for (const char16_t c : Iguales(ch.unicode())) nuevas << f + QChar(c);
    if (nuevas.size() > kMaximoDeFormas) return std::nullopt;
    if (nuevas.size() > 32) {
      QStringList terminos;
      Parametros p;
      for (const QString& f : nuevas) {
        QStringList existe;
        for (const QString& rango : RangosDeForma(b, f, p))
          existe << QStringLiteral("EXISTS (SELECT 1 ") + b.de + QStringLiteral(" AND ") + rango + u')';
        if (existe.isEmpty()) return std::nullopt;
        terminos << QStringLiteral("SELECT %1 WHERE ").arg(terminos.size()) + existe.join(QStringLiteral(" OR "));
      }
      const Recordset r = LeerOrden(terminos.join(QStringLiteral(" UNION ALL ")), p);
      if (!r.Abierto()) return std::nullopt;
      QStringList halladas;
      for (int i = 0; i < r.Filas(); ++i) halladas << nuevas.value(static_cast<qsizetype>(r.Campo(i, 0).Entero()));
      nuevas = halladas;
    }
    formas = nuevas;
    if (formas.isEmpty()) break;
  }
  return formas;
}

// `b`: the column searched, the list's own order (`o`) or another text an index keeps.
bool PrimeraPorTexto(const OrdenPorTexto& o, const TextoIndexado& b, const QString& columnaFiltro, const QString& filtro,
                     const QString& texto, int& posicion) {
  if (texto.isEmpty()) return false;
  if (!o.raras.isEmpty()) {
    const Recordset r = LeerOrden(o.raras, {});
    if (!r.Abierto() || r.Vacio() || r.Campo(0, 0).Entero() != 0) return false;
  }
  const auto halladas = FormasDelPrincipio(b, texto);
  if (!halladas) return false;
  const QStringList& formas = *halladas;
  if (formas.isEmpty()) {
    posicion = -1;
    return true;
  }
  // SQLite takes 500 terms in a compound statement.
  if (formas.size() > 200) return false;
  // The first row of each range that shows the key (and holds the filter's text); the first of them
  // all. In another column's index the rows of a range are not in the list's order: they are sorted.
  const bool filtrada = !columnaFiltro.isEmpty();
  Parametros p{texto};
  if (filtrada) p.emplace_back(filtro);
  QStringList terminos;
  for (const QString& f : formas) {
    const QStringList r = RangosDeForma(b, f, p);
    if (r.isEmpty()) return false;
    for (const QString& rango : r)
      terminos << QStringLiteral("SELECT * FROM (SELECT %1 AS k, %2 AS i ").arg(o.clave, o.id) + b.de +
                      QStringLiteral(" AND ") + rango + QStringLiteral(" AND empieza_texto(%1, ?1)").arg(b.mostrada) +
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
  // Its place: the rows without the text (first in the order) and those before it, counted in the
  // index. (Found in another column, the row may be one without the ordered text: then only those
  // of them before its Id.)
  const QString delFiltro = filtrada ? QStringLiteral(" AND contiene_texto(%1, ?3)").arg(columnaFiltro) : QString();
  Parametros valores{primera.Campo(0, 0), primera.Campo(0, 1)};
  if (filtrada) valores.emplace_back(filtro);
  const bool sinClave = primera.Campo(0, 0).EsNulo();
  Parametros deSinTexto = sinClave ? Parametros{primera.Campo(0, 1)} : Parametros{};
  if (filtrada) deSinTexto.emplace_back(filtro);
  // A list in the order of its Id alone has no row without it.
  const Recordset sinTexto =
      o.clave == o.id
          ? LeerOrden(QStringLiteral("SELECT 0"), {})
          : LeerOrden(QStringLiteral("SELECT count(*) ") + o.de + QStringLiteral(" AND %1 IS NULL").arg(o.clave) +
                          (sinClave ? QStringLiteral(" AND %1 < ?1").arg(o.id) : QString()) +
                          (filtrada ? QStringLiteral(" AND contiene_texto(%1, ?%2)").arg(columnaFiltro).arg(sinClave ? 2 : 1)
                                    : QString()),
                      deSinTexto);
  const Recordset antes =
      sinClave ? LeerOrden(QStringLiteral("SELECT 0"), {})
               : LeerOrden(QStringLiteral("SELECT count(*) ") + o.de +
                               QStringLiteral(" AND (%1, %2) < (?1, ?2)").arg(o.clave, o.id) + delFiltro,
                           valores);
  if (!sinTexto.Abierto() || sinTexto.Vacio() || !antes.Abierto() || antes.Vacio()) return false;
  posicion = static_cast<int>(sinTexto.Campo(0, 0).Entero() + antes.Campo(0, 0).Entero());
  return true;
}

} // namespace

std::optional<QString> PrincipiosEnIndice(const TextoIndexado& b, const QString& raras, const QString& texto,
                                          Parametros& p) {
  if (texto.isEmpty()) return std::nullopt;
  if (!raras.isEmpty()) {
    const Recordset r = LeerOrden(raras, {});
    if (!r.Abierto() || r.Vacio() || r.Campo(0, 0).Entero() != 0) return std::nullopt;
  }
  const auto formas = FormasDelPrincipio(b, texto);
  // SQLite takes some 32,000 values in a statement: four a way of writing.
  if (!formas || formas->size() > 200) return std::nullopt;
  if (formas->isEmpty()) return QStringLiteral("0");
  QStringList terminos;
  for (const QString& f : *formas) {
    const QStringList r = RangosDeForma(b, f, p);
    if (r.isEmpty()) return std::nullopt;
    for (const QString& rango : r) terminos << u'(' + rango + u')';
  }
  return u'(' + terminos.join(QStringLiteral(" OR ")) + u')';
}

std::function<bool(int, const QString&, int&)> PrimeraPorOrden(const OrdenPorTexto& orden, const QString& columnaFiltro,
                                                               const QString& filtro) {
  return [orden, columnaFiltro, filtro](int columna, const QString& texto, int& posicion) {
    if (columna == orden.columna)
      return PrimeraPorTexto(orden, {orden.columna, orden.de, orden.clave, orden.mostrada}, columnaFiltro, filtro, texto,
                             posicion);
    for (const TextoIndexado& otra : orden.otras)
      if (columna == otra.columna) return PrimeraPorTexto(orden, otra, columnaFiltro, filtro, texto, posicion);
    return false;
  };
}
