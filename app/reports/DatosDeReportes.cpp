#include "reports/DatosDeReportes.h"

#include "core/Config.h"
#include "core/ManejadorBD.h"
#include "core/NumeroGuardado.h"
#include "core/Regional.h"
#include "core/TareaLarga.h"
#include "masterdata/Empresa.h"
#include "records/ImportesGuardados.h"

#include <charconv>
#include <QHash>
#include <QLocale>
#include <algorithm>

namespace DatosDeReportes {

namespace {

// Stored dates carry their time of day: the range runs from midnight of the first day up to,
// not including, midnight after the last one, so every sale of the last day counts.
Parametros Rango(const QDate& desde, const QDate& hasta) {
  return {desde.toString(Qt::ISODate), hasta.addDays(1).toString(Qt::ISODate)};
}

// Open while a period is read in runs (RunsDeLectura): its statements share it.
int enRuns = 0;

Recordset Datos(const QString& sentencia, const Parametros& parametros = {}) {
  if (enRuns > 0) return GestorBD->RetornarDatos(sentencia, parametros);
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sentencia, parametros);
}

// The connection of a reading in runs: opening one for each statement costs more than a small
// run. It holds no statement or transaction between runs; once the task's box lets events run
// between them (other windows open and close the connection), each run opens it again.
class RunsDeLectura {
public:
  RunsDeLectura() : conexion_(std::in_place, *GestorBD) { ++enRuns; }
  ~RunsDeLectura() { --enRuns; }
  void TrasElPaso() {
    if (!TareaConCaja()) return;
    conexion_.reset();
    conexion_.emplace(*GestorBD);
  }

private:
  std::optional<Conexion> conexion_;
};

QDate FechaDe(const Valor& v) {
  if (auto f = Regional::LeerFechaBD(v.Texto())) return f->date();
  return {};
}

const QLocale& Espanol() {
  static const QLocale l(QLocale::Spanish, QLocale::Mexico);
  return l;
}

} // namespace

namespace {

// The first or the last sale date this program can read. A date another tool wrote in its own
// form ("31/12/2024", "hoy") is passed over, as the reports' ranges pass it over: the date index
// is walked from one end, among values that begin with a digit and look like "AAAA-MM-DD" with
// or without the time, and a value of that look that is no real day ("2024-02-30") is stepped
// past by the next look-up. A few seeks at either end, never a walk over every sale.
QDate FechaExtrema(bool ultima) {
  static const QString kForma = QStringLiteral(
      "(Fecha GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' OR "
      "Fecha GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')");
  const QString sentencia =
      ultima ? QStringLiteral("SELECT Fecha FROM Ventas WHERE Fecha < ? AND Fecha > '/' AND %1 ORDER BY Fecha DESC LIMIT 1")
                   .arg(kForma)
             : QStringLiteral("SELECT Fecha FROM Ventas WHERE Fecha > ? AND Fecha < ':' AND %1 ORDER BY Fecha LIMIT 1")
                   .arg(kForma);
  // '/' and ':' are the characters either side of the digits.
  QString desde = ultima ? QStringLiteral(":") : QStringLiteral("/");
  Conexion c(*GestorBD);
  for (;;) {
    const Recordset r = GestorBD->RetornarDatos(sentencia, {desde});
    if (r.Filas() == 0) return {};
    if (const QDate d = FechaDe(r.Campo(0, 0)); d.isValid()) return d;
    desde = r.Campo(0, 0).Texto();
  }
}

} // namespace

std::optional<std::pair<QDate, QDate>> FechasDeVentas() {
  const QDate primera = FechaExtrema(false);
  if (!primera.isValid()) return std::nullopt;
  return std::pair{primera, FechaExtrema(true)};
}

std::pair<QDate, QDate> AnioFiscal() {
  Empresa e;
  if (!e.Cargar(1)) return {Empresa::FechaSinDefinir(), Empresa::FechaSinDefinir()};
  return {e.InicioAñoFiscal().date(), e.FinAñoFiscal().date()};
}

QStringList CodigosVendidos() {
  // From one code to the next along the code index: a lookup per code, not a walk over every sale
  // line. Each is the index's first of its kind (codes equal but for case count once, as DISTINCT
  // has them); a line without a code gives one empty entry first, as DISTINCT does.
  Conexion c(*GestorBD);
  const Recordset sinCodigo =
      GestorBD->RetornarDatos(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Ventas_Detalles WHERE Codigo IS NULL)"));
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral(
      "WITH RECURSIVE c(Codigo) AS (SELECT (SELECT min(Codigo) FROM Ventas_Detalles) UNION ALL "
      "SELECT (SELECT min(Ventas_Detalles.Codigo) FROM Ventas_Detalles WHERE Ventas_Detalles.Codigo > c.Codigo) FROM c "
      "WHERE c.Codigo IS NOT NULL) SELECT Codigo FROM c WHERE Codigo IS NOT NULL"));
  QStringList codigos;
  if (sinCodigo.Filas() > 0 && sinCodigo.Campo(0, 0).Entero() != 0) codigos << QString();
  for (int f = 0; f < r.Filas(); ++f) codigos << r.Campo(f, 0).Texto();
  return codigos;
}

int ConsultaDeReporte::Filas() const {
  if (filasSabidas >= 0) return filasSabidas;
  if (!conteo.isEmpty()) return static_cast<int>(Datos(conteo, parametros).Campo(0, 0).Entero());
  const Recordset r = Datos(QStringLiteral("SELECT count(*) ") + (origenConteo.isEmpty() ? origen : origenConteo), parametros);
  return static_cast<int>(r.Campo(0, 0).Entero());
}

std::optional<int> ConsultaDeReporte::FilasPorTramos(int filasPorTramo, int clientesPorTramo) const {
  if (filasSabidas >= 0) return filasSabidas;
  const QString origenDelConteo = origenConteo.isEmpty() ? origen : origenConteo;
  const qsizetype enClientes = clientesDelConteo.isEmpty() ? -1 : origenDelConteo.indexOf(clientesDelConteo);
  if (enClientes >= 0 && conteo.isEmpty()) {
    // Runs of customers by Id, each counting its customers' sales as the whole count would.
    const Recordset ids = Datos(QStringLiteral("SELECT min(Id), max(Id) FROM Clientes"));
    if (ids.Filas() == 0 || ids.Campo(0, 0).EsNulo()) return Filas();
    const qint64 primero = ids.Campo(0, 0).Entero(), ultimo = ids.Campo(0, 1).Entero();
    const QString inicio = QStringLiteral("SELECT count(*) ");
    QString sentencia = inicio + origenDelConteo;
    sentencia.insert(inicio.size() + enClientes + clientesDelConteo.size(),
                     QStringLiteral(" WHERE Clientes.Id >= ? AND Clientes.Id < ?"));
    qint64 filas = 0;
    const qint64 paso = qMax(1, clientesPorTramo);
    RunsDeLectura conexion;
    for (qint64 a = primero; a <= ultimo; a += paso) {
      Parametros p = parametros;
      p.emplace_back(a);
      p.emplace_back(a + paso);
      filas += Datos(sentencia, p).Campo(0, 0).Entero();
      if (!PasoDeTarea(a + paso - primero, ultimo - primero + 1)) return std::nullopt;
      conexion.TrasElPaso();
    }
    return static_cast<int>(filas);
  }
  if (!conteo.isEmpty() || !rangoDeVentas || parametros.size() < 2) {
    // One statement (a count from an index's pages): the task can still stop after it.
    const int n = Filas();
    if (!PasoDeTarea(1, 1)) return std::nullopt;
    return n;
  }
  const QString sentencia = QStringLiteral("SELECT count(*) ") + origenDelConteo;
  qint64 filas = 0;
  const bool hecho = PorTramosDeDias(parametros[0].Texto(), parametros[1].Texto(), filasPorTramo,
                                     [&](const QString& a, const QString& b) {
                                       Parametros p = parametros;
                                       p[0] = a;
                                       p[1] = b;
                                       const qint64 n = Datos(sentencia, p).Campo(0, 0).Entero();
                                       filas += n;
                                       return n;
                                     });
  if (!hecho) return std::nullopt;
  return static_cast<int>(filas);
}

namespace {

// The SELECT list of a run: the columns, then the key's values under names of their own.
QString ColumnasDeTramo(const ConsultaDeReporte& c) {
  QString s = c.columnas;
  for (qsizetype i = 0; i < c.clave.size(); ++i) s += QStringLiteral(", %1 AS Clave_De_Tramo_%2").arg(c.clave[i]).arg(i + 1);
  return s;
}

// "Fecha > ?" for a key of one expression, else "(Fecha, Id) > (?, ?)": after the key in the order.
QString DespuesDe(const QStringList& clave) {
  if (clave.size() == 1) return clave.first() + QStringLiteral(" > ?");
  QStringList marcas;
  for (qsizetype i = 0; i < clave.size(); ++i) marcas << QStringLiteral("?");
  return u'(' + clave.join(QStringLiteral(", ")) + QStringLiteral(") > (") + marcas.join(QStringLiteral(", ")) + u')';
}

} // namespace

Recordset ConsultaDeReporte::Tramo(int desde, int cuantas) const {
  Parametros p = parametros;
  p.emplace_back(static_cast<qint64>(qMax(0, cuantas)));
  p.emplace_back(static_cast<qint64>(qMax(0, desde)));
  if (!claves.isEmpty())
    return Datos(QStringLiteral("SELECT ") + ColumnasDeTramo(*this) + u' ' + origenPorClaves + QStringLiteral(" (") +
                     claves + u' ' + orden + QStringLiteral(" LIMIT ? OFFSET ?) ") + orden,
                 p);
  return Datos(QStringLiteral("SELECT ") + ColumnasDeTramo(*this) + u' ' + origen + u' ' + orden +
                   QStringLiteral(" LIMIT ? OFFSET ?"),
               p);
}

Parametros ConsultaDeReporte::ClaveDe(const Recordset& tramo, int fila) const {
  Parametros v;
  const int primera = tramo.Columnas() - static_cast<int>(clave.size());
  for (int i = 0; i < clave.size(); ++i) v.push_back(tramo.Campo(fila, primera + i));
  return v;
}

Recordset ConsultaDeReporte::TramoSiguiente(const Parametros& ultima, int desde, int cuantas) const {
  if (clave.isEmpty() || ultima.size() != static_cast<size_t>(clave.size()) ||
      std::any_of(ultima.begin(), ultima.end(), [](const Valor& v) { return v.EsNulo(); }))
    return Tramo(desde, cuantas);
  Parametros p = parametros;
  p.insert(p.end(), ultima.begin(), ultima.end());
  p.emplace_back(static_cast<qint64>(qMax(0, cuantas)));
  if (!claves.isEmpty())
    return Datos(QStringLiteral("SELECT ") + ColumnasDeTramo(*this) + u' ' + origenPorClaves + QStringLiteral(" (") +
                     claves + QStringLiteral(" AND ") + DespuesDe(clave) + u' ' + orden + QStringLiteral(" LIMIT ?) ") +
                     orden,
                 p);
  return Datos(QStringLiteral("SELECT ") + ColumnasDeTramo(*this) + u' ' +
                   (origenTrasClave.isEmpty() ? origen : origenTrasClave) + QStringLiteral(" AND ") + DespuesDe(clave) +
                   u' ' + orden + QStringLiteral(" LIMIT ?"),
               p);
}

namespace {

// The key's expressions in the reverse order: "Fecha DESC, Id DESC".
QString OrdenInverso(const QStringList& clave) {
  return QStringLiteral("ORDER BY ") + clave.join(QStringLiteral(" DESC, ")) + QStringLiteral(" DESC");
}

// The key's columns of a run, in the order: a run read backwards is put back in it.
QString OrdenDeLasClaves(const ConsultaDeReporte& c) {
  QStringList columnas;
  for (qsizetype i = 0; i < c.clave.size(); ++i) columnas << QStringLiteral("Clave_De_Tramo_%1").arg(i + 1);
  return QStringLiteral("ORDER BY ") + columnas.join(QStringLiteral(", "));
}

// "Fecha < ?" or "(Fecha, Id) < (?, ?)": before the key in the order.
QString AntesDe(const QStringList& clave) {
  if (clave.size() == 1) return clave.first() + QStringLiteral(" < ?");
  QStringList marcas;
  for (qsizetype i = 0; i < clave.size(); ++i) marcas << QStringLiteral("?");
  return u'(' + clave.join(QStringLiteral(", ")) + QStringLiteral(") < (") + marcas.join(QStringLiteral(", ")) + u')';
}

} // namespace

Recordset ConsultaDeReporte::TramoAnterior(const Parametros& primera, int cuantas) const {
  if (clave.isEmpty() || primera.size() != static_cast<size_t>(clave.size()) ||
      std::any_of(primera.begin(), primera.end(), [](const Valor& v) { return v.EsNulo(); }))
    return {};
  Parametros p = parametros;
  p.insert(p.end(), primera.begin(), primera.end());
  p.emplace_back(static_cast<qint64>(qMax(0, cuantas)));
  if (!claves.isEmpty())
    return Datos(QStringLiteral("SELECT ") + ColumnasDeTramo(*this) + u' ' + origenPorClaves + QStringLiteral(" (") +
                     claves + QStringLiteral(" AND ") + AntesDe(clave) + u' ' + OrdenInverso(clave) +
                     QStringLiteral(" LIMIT ?) ") + orden,
                 p);
  // The range's end kept off the index as the start is after a key: the index is entered at the key.
  const QString antes = QString(origenTrasClave.isEmpty() ? origen : origenTrasClave)
                            .replace(QStringLiteral(" AND Ventas.Fecha < ?"), QStringLiteral(" AND +Ventas.Fecha < ?"));
  return Datos(QStringLiteral("SELECT * FROM (SELECT ") + ColumnasDeTramo(*this) + u' ' + antes + QStringLiteral(" AND ") +
                   AntesDe(clave) + u' ' + OrdenInverso(clave) + QStringLiteral(" LIMIT ?) ") + OrdenDeLasClaves(*this),
               p);
}

Recordset ConsultaDeReporte::TramoDesdeElFinal(int desde, int cuantas, int total) const {
  if (clave.isEmpty()) return Tramo(desde, cuantas);
  const int hasta = qMin(total, desde + qMax(0, cuantas));
  Parametros p = parametros;
  p.emplace_back(static_cast<qint64>(qMax(0, hasta - desde)));
  p.emplace_back(static_cast<qint64>(qMax(0, total - hasta)));
  if (!claves.isEmpty())
    return Datos(QStringLiteral("SELECT ") + ColumnasDeTramo(*this) + u' ' + origenPorClaves + QStringLiteral(" (") +
                     claves + u' ' + OrdenInverso(clave) + QStringLiteral(" LIMIT ? OFFSET ?) ") + orden,
                 p);
  return Datos(QStringLiteral("SELECT * FROM (SELECT ") + ColumnasDeTramo(*this) + u' ' + origen + u' ' +
                   OrdenInverso(clave) + QStringLiteral(" LIMIT ? OFFSET ?) ") + OrdenDeLasClaves(*this),
               p);
}

Recordset ConsultaDeReporte::Todo() const {
  return Datos(QStringLiteral("SELECT ") + columnas + u' ' + origen + u' ' + orden, parametros);
}

namespace {

// The sales of the summary: the range, and the kind and state unless they are "TODOS". `porId`:
// rows listed by Id, read in their key's order (the date index, which does not give that order,
// would sort the whole range again for every page).
std::pair<QString, Parametros> FiltroDeResumen(const Parametros& rango, const QString& comprobante,
                                               const QString& status, bool porId = false) {
  QString sql = porId ? QStringLiteral("FROM Ventas WHERE +Ventas.Fecha >= ? AND +Ventas.Fecha < ?")
                      : QStringLiteral("FROM Ventas WHERE Ventas.Fecha >= ? AND Ventas.Fecha < ?");
  Parametros p = rango;
  if (comprobante != QLatin1String("TODOS")) {
    sql += QStringLiteral(" AND Ventas.Comprobante = ?");
    p.emplace_back(comprobante);
  }
  if (status == QLatin1String("ACTIVO") || status == QLatin1String("CANCELADO")) {
    sql += QStringLiteral(" AND Ventas.Status = ?");
    p.emplace_back(status);
  }
  return {sql, p};
}

std::pair<QString, Parametros> FiltroDeResumen(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                               const QString& status, bool porId = false) {
  return FiltroDeResumen(Rango(desde, hasta), comprobante, status, porId);
}

} // namespace

ConsultaDeReporte ConsultaResumenDeVentas(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                          const QString& status) {
  auto [origen, p] = FiltroDeResumen(desde, hasta, comprobante, status, true);
  ConsultaDeReporte c{QStringLiteral("Ventas.Id, Ventas.Fecha, Ventas.Comprobante || ' ' || ifnull(Ventas.Serie, '') || "
                         "printf('%08d', Ventas.Folio) AS Comprobante, Ventas.SubTotal1, Ventas.Descuento, "
                         "Ventas.SubTotalFinal, Ventas.Iva, Ventas.Total, Ventas.Status, Ventas.Moneda, Ventas.Cotizacion"),
          origen, QStringLiteral("ORDER BY Ventas.Id"), p};
  c.clave = {QStringLiteral("Ventas.Id")};
  c.origenConteo = FiltroDeResumen(desde, hasta, comprobante, status).first;
  c.rangoDeVentas = true;
  // A range that leaves sales out: its runs by Id are read through the date index (the Ids of the
  // range sorted, then their rows), as the sales in Id order would be read from the first one,
  // those before the range too. A range of every sale is read in Id order straight away.
  const auto fechas = FechasDeVentas();
  if (fechas && (desde > fechas->first || hasta < fechas->second)) {
    c.claves = QStringLiteral("SELECT Ventas.Id ") + c.origenConteo;
    c.origenPorClaves = QStringLiteral("FROM Ventas WHERE Ventas.Id IN");
  }
  return c;
}

Recordset ResumenDeVentas(const QDate& desde, const QDate& hasta, const QString& comprobante, const QString& status) {
  return ConsultaResumenDeVentas(desde, hasta, comprobante, status).Todo();
}

namespace {

// `x` × Cotizacion kept to ten-thousandths, halves to even (as PorCotizacion), in 64-bit integers:
// halves away from zero, then a half whose quotient came out odd goes back one (p % 20000 = ±5000
// is a half above an even quotient). A product or a half past 64 bits comes out as a real number.
QString Convertido(const char* x) {
  const QString p = QStringLiteral("(Ventas.%1 * Ventas.Cotizacion)").arg(QLatin1String(x));
  return QStringLiteral("CASE WHEN %1 >= 0 THEN (%1 + 5000) / 10000 - (%1 % 20000 = 5000) "
                        "ELSE (%1 - 5000) / 10000 + (%1 % 20000 = -5000) END")
      .arg(p);
}

// The documents at another rate whose products fit in 64 bits with the half added: both stored
// as integers, and |x| ≤ (2^63 − 1 − 5000) / |rate| (the smallest integer, whose abs() fails, is
// left out first).
QString Cabe(const char* x) {
  return QStringLiteral("(typeof(Ventas.%1) = 'integer' AND typeof(Ventas.Cotizacion) = 'integer' AND "
                        "Ventas.%1 > -9223372036854775807 - 1 AND Ventas.Cotizacion > -9223372036854775807 - 1 AND "
                        "abs(Ventas.%1) <= 9223372036854770807 / max(abs(Ventas.Cotizacion), 1))")
      .arg(QLatin1String(x));
}

// The totals when some amount is not a plain integer or a product does not fit: in pesos as they
// are; those at another rate that fit converted by the database; the others here, one by one.
void TotalesUnoAUno(const QString& origen, const Parametros& p, TotalesDelResumen& t) {
  const QString activo = QStringLiteral("Ventas.Status = 'ACTIVO'");
  const QString enPesos = activo + QStringLiteral(" AND ifnull(Ventas.Cotizacion, 10000) = 10000");
  const QString otra = activo + QStringLiteral(" AND ifnull(Ventas.Cotizacion, 10000) <> 10000");
  const QString cabe = QStringLiteral("%1 AND %2").arg(Cabe("Total"), Cabe("Iva"));
  const Recordset r = Datos(
      QStringLiteral("SELECT sum(CASE WHEN %1 THEN Ventas.Total END), sum(CASE WHEN %1 THEN Ventas.Iva END), "
                     "sum(CASE WHEN %2 AND %3 THEN %4 END), sum(CASE WHEN %2 AND %3 THEN %5 END), "
                     "count(CASE WHEN %2 AND NOT (%3) THEN 1 END) ")
              .arg(enPesos, otra, cabe, Convertido("Total"), Convertido("Iva")) +
          origen,
      p);
  t.total = r.Campo(0, 0).Importe() + r.Campo(0, 2).Importe();
  t.iva = r.Campo(0, 1).Importe() + r.Campo(0, 3).Importe();
  if (r.Campo(0, 4).Entero() > 0) {
    const Recordset otras = Datos(QStringLiteral("SELECT Ventas.Total, Ventas.Iva, Ventas.Cotizacion ") + origen +
                                      QStringLiteral(" AND %1 AND NOT (%2)").arg(otra, cabe),
                                  p);
    for (int f = 0; f < otras.Filas(); ++f) {
      const Moneda cotizacion = otras.Campo(f, 2).Importe();
      t.total += PorCotizacion(otras.Campo(f, 0).Importe(), cotizacion);
      t.iva += PorCotizacion(otras.Campo(f, 1).Importe(), cotizacion);
    }
  }
}

} // namespace

namespace {

TotalesDelResumen LeerTotales(const Parametros& rango, const QString& comprobante, const QString& status) {
  auto [origen, p] = FiltroDeResumen(rango, comprobante, status);
  // One pass over the date index: the rows listed, and per amount one sum of the active ones, those
  // in pesos (no rate stored, or a rate of 1) as they are, those at another rate converted one by
  // one, each rounded as it is. Integer sums are exact; a real one means some amount was not a plain
  // integer or some product did not fit, and the totals are then read document by document.
  const QString enPesos = QStringLiteral("ifnull(Ventas.Cotizacion, 10000) = 10000");
  const QString activa = QStringLiteral("Ventas.Status = 'ACTIVO'");
  const QString sumas = QStringLiteral("SELECT count(*), sum(CASE WHEN %1 THEN Ventas.Total ELSE %2 END) FILTER (WHERE %4), "
                                       "sum(CASE WHEN %1 THEN Ventas.Iva ELSE %3 END) FILTER (WHERE %4)")
                            .arg(enPesos, Convertido("Total"), Convertido("Iva"), activa);
  auto exacta = [](const Valor& v) { return v.EsNulo() || v.EsEntero(); };
  TotalesDelResumen t;
  {
    // SQLite's sum is an integer only when every value it adds is one, so integer sums show that no
    // amount in pesos is a text, a blob or a real. An amount at another rate is multiplied first,
    // which takes a text in as 0: those rows' types are counted. With both, no sale needs naming,
    // and the second pass's checks of every row (most of its time) are left out.
    const QString noEntero = QStringLiteral("typeof(Ventas.%1) IN ('text', 'blob', 'real')");
    const Recordset r = Datos(sumas + QStringLiteral(", count(*) FILTER (WHERE %1 AND NOT %2 AND (%3 OR %4 OR %5)) ")
                                          .arg(activa, enPesos, noEntero.arg(QLatin1String("Total")),
                                               noEntero.arg(QLatin1String("Iva")), noEntero.arg(QLatin1String("Cotizacion"))) +
                                  origen,
                              p);
    if (exacta(r.Campo(0, 1)) && exacta(r.Campo(0, 2)) && r.Campo(0, 3).Entero() == 0) {
      t.filas = static_cast<int>(r.Campo(0, 0).Entero());
      t.total = r.Campo(0, 1).Importe();
      t.iva = r.Campo(0, 2).Importe();
      return t;
    }
  }
  // Otherwise a second pass, with the first active sale whose amounts are not all numbers: SQLite's
  // sum reads a text as 0 and an infinite real makes the sum no number.
  const QString noNumerica = QStringLiteral("%1 OR %2 OR %3").arg(CondicionNoNumerica(QStringLiteral("Ventas.Total")),
                                                                  CondicionNoNumerica(QStringLiteral("Ventas.Iva")),
                                                                  CondicionNoNumerica(QStringLiteral("Ventas.Cotizacion")));
  const Recordset r =
      Datos(sumas + QStringLiteral(", min(CASE WHEN %1 THEN Ventas.Id END) FILTER (WHERE %2) ").arg(noNumerica, activa) + origen, p);
  t.filas = static_cast<int>(r.Campo(0, 0).Entero());
  // Named by the caller once the period's reading is over: naming it reads the sale on a
  // connection of its own, which a reading in runs must not close under itself.
  if (!r.Campo(0, 3).EsNulo()) {
    t.idNoNumerico = static_cast<qint32>(r.Campo(0, 3).Entero());
    return t;
  }
  if (exacta(r.Campo(0, 1)) && exacta(r.Campo(0, 2))) {
    t.total = r.Campo(0, 1).Importe();
    t.iva = r.Campo(0, 2).Importe();
  } else {
    TotalesUnoAUno(origen, p, t);
  }
  return t;
}

} // namespace

TotalesDelResumen LeerTotalesDelResumen(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                        const QString& status) {
  TotalesDelResumen t = LeerTotales(Rango(desde, hasta), comprobante, status);
  if (t.idNoNumerico != 0) t.noNumerico = VentaNoNumerica(t.idNoNumerico);
  return t;
}

bool PorTramosDeDias(const QString& inicio, const QString& fin, int filasPorTramo,
                     const std::function<qint64(const QString&, const QString&)>& leer) {
  const QDate primero = QDate::fromString(inicio, Qt::ISODate), ultimo = QDate::fromString(fin, Qt::ISODate);
  if (!primero.isValid() || !ultimo.isValid()) {
    leer(inicio, fin);
    return PasoDeTarea(1, 1);
  }
  const qint64 objetivo = qMax(1, filasPorTramo);
  RunsDeLectura conexion;
  qint64 dias = 1;
  for (QDate a = primero; a < ultimo;) {
    const QDate b = qMin(a.addDays(dias), ultimo);
    const qint64 filas = leer(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
    if (!PasoDeTarea(primero.daysTo(b), primero.daysTo(ultimo))) return false;
    conexion.TrasElPaso();
    if (filas * 2 < objetivo) dias *= 2;
    else if (filas > objetivo) dias = qMax<qint64>(1, dias / 2);
    a = b;
  }
  return true;
}

std::optional<TotalesDelResumen> LeerTotalesDelResumenPorTramos(const QDate& desde, const QDate& hasta,
                                                               const QString& comprobante, const QString& status,
                                                               int filasPorTramo) {
  const Parametros rango = Rango(desde, hasta);
  TotalesDelResumen t;
  const bool hecho = PorTramosDeDias(rango[0].Texto(), rango[1].Texto(), filasPorTramo,
                                     [&](const QString& a, const QString& b) {
                                       const TotalesDelResumen parte = LeerTotales({a, b}, comprobante, status);
                                       t.filas += parte.filas;
                                       t.total += parte.total;
                                       t.iva += parte.iva;
                                       if (t.idNoNumerico == 0) t.idNoNumerico = parte.idNoNumerico;
                                       return static_cast<qint64>(parte.filas);
                                     });
  if (!hecho) return std::nullopt;
  if (t.idNoNumerico != 0) t.noNumerico = VentaNoNumerica(t.idNoNumerico);
  return t;
}

std::pair<Moneda, Moneda> TotalesActivosEnPesos(const QDate& desde, const QDate& hasta, const QString& comprobante,
                                                const QString& status) {
  const TotalesDelResumen t = LeerTotalesDelResumen(desde, hasta, comprobante, status);
  return {t.total, t.iva};
}

ConsultaDeReporte ConsultaArticulosVendidos(const QDate& desde, const QDate& hasta, const QString& codigo) {
  auto origenDe = [&](const char* inicio) {
    QString o = QStringLiteral("FROM Ventas INNER JOIN Ventas_Detalles ON Ventas.Id = Ventas_Detalles.Id_Venta WHERE ") +
                QLatin1String(inicio) + QStringLiteral(" >= ? AND Ventas.Fecha < ?");
    if (codigo != QLatin1String("TODOS")) o += QStringLiteral(" AND Ventas_Detalles.Codigo = ?");
    return o;
  };
  const QString origen = origenDe("Ventas.Fecha");
  Parametros p = Rango(desde, hasta);
  if (codigo != QLatin1String("TODOS")) p.emplace_back(codigo);
  ConsultaDeReporte c{
      QStringLiteral("Ventas.Fecha, Ventas_Detalles.Codigo, Ventas_Detalles.ClaveProdServ, Ventas_Detalles.Articulo, "
                     "Ventas_Detalles.PrecioUnitario, Ventas_Detalles.Cantidad, Ventas_Detalles.SubTotal1, "
                     "Ventas_Detalles.Descuento, Ventas_Detalles.SubTotalFinal, Ventas_Detalles.IVA, Ventas_Detalles.Total"),
      // Lines of one moment sale by sale, each sale's in their order: the date index and then the
      // lines' sale index give that order, so a page is read without sorting the range.
      origen, QStringLiteral("ORDER BY Ventas.Fecha, Ventas.Id, Ventas_Detalles.Id"), p};
  // That order is unique, and the range leaves out a sale without date, so every listed row has a
  // whole key: the next run starts from the date index right after the last line read.
  c.clave = {QStringLiteral("Ventas.Fecha"), QStringLiteral("Ventas.Id"), QStringLiteral("Ventas_Detalles.Id")};
  c.origenTrasClave = origenDe("+Ventas.Fecha");
  c.rangoDeVentas = true;
  // Every line belongs to a sale (Id_Venta is a required foreign key, and a deleted sale takes its
  // lines). When the range holds the first and last readable sale dates (the screen opens on
  // them), the lines listed are all of them but those of the few sales left out: without a date,
  // or with one unreadable that sorts outside the range. So the lines' count the database keeps,
  // less those few, each kind sought at its end of the date index and then its lines (the sales
  // first: CROSS JOIN keeps that order, and one range to a count keeps the planner from walking
  // the whole index for an OR of them): a few look-ups, however many lines there are. Right for
  // any range; only its cost needs the range to hold nearly every sale.
  if (codigo == QLatin1String("TODOS")) {
    const auto fechas = FechasDeVentas();
    if (fechas && desde <= fechas->first && hasta >= fechas->second) {
      const QString fuera = QStringLiteral(
          "(SELECT count(*) FROM Ventas CROSS JOIN Ventas_Detalles ON Ventas_Detalles.Id_Venta = Ventas.Id WHERE %1)");
      c.conteo = QStringLiteral("SELECT (SELECT Conceptos FROM ConteoDeConceptos WHERE Id = 1) - ") +
                 fuera.arg(QStringLiteral("Ventas.Fecha IS NULL")) + QStringLiteral(" - ") +
                 fuera.arg(QStringLiteral("Ventas.Fecha < ?1")) + QStringLiteral(" - ") +
                 fuera.arg(QStringLiteral("Ventas.Fecha >= ?2"));
    }
  }
  return c;
}

Recordset ArticulosVendidos(const QDate& desde, const QDate& hasta, const QString& codigo) {
  return ConsultaArticulosVendidos(desde, hasta, codigo).Todo();
}

Recordset VentasMensuales() {
  // The database keeps the sums per month, kind, state and currency (VentasPorMes, moved by the
  // sales' triggers): a few rows per month, added up here per month, kind and state. An amount
  // no sale of a group has adds nothing, so a month whose amounts are all missing shows none.
  return Datos(QStringLiteral(
      "SELECT Anio, NumMes, Comprobante, Status, Sum(CASE WHEN ConSubTotal1 > 0 THEN SubTotal1 END) AS SubTotal1, "
      "Sum(CASE WHEN ConDescuento > 0 THEN Descuento END) AS Descuento, "
      "Sum(CASE WHEN ConSubTotalFinal > 0 THEN SubTotalFinal END) AS SubTotalFinal, "
      "Sum(CASE WHEN ConIva > 0 THEN Iva END) AS Iva, Sum(CASE WHEN ConTotal > 0 THEN Total END) AS Total, "
      "Sum(CASE WHEN ConIVA_Retenido > 0 THEN IVA_Retenido END) AS IVA_Retenido, "
      "Sum(Cantidad_Ventas) AS Cantidad_Ventas, group_concat(DISTINCT Moneda) AS Monedas FROM VentasPorMes "
      "GROUP BY Anio, NumMes, Comprobante, Status ORDER BY Anio, NumMes, Comprobante, Status"));
}

VentaNoNumericaDelMes VentaNoNumericaEnLosMeses() {
  // The partial index's own condition, so that the index serves it.
  QStringList condiciones;
  for (const char* c : {"SubTotal1", "Descuento", "SubTotalFinal", "Iva", "Total", "IVA_Retenido"})
    condiciones << CondicionNoNumerica(QString::fromLatin1(c));
  const Recordset r = Datos(QStringLiteral("SELECT Id, CAST(strftime('%Y', Fecha) AS INTEGER), CAST(strftime('%m', Fecha) AS "
                                           "INTEGER), Comprobante, Status FROM Ventas INDEXED BY Ventas_ImportesNoNumericos "
                                           "WHERE %1 LIMIT 1")
                                .arg(condiciones.join(QStringLiteral(" OR "))));
  if (r.Filas() == 0) return {};
  return {static_cast<qint32>(r.Campo(0, 0).Entero()), r.Campo(0, 1).Entero(), r.Campo(0, 2).Entero(),
          r.Campo(0, 3).Texto(), r.Campo(0, 4).Texto()};
}

namespace {

// The sales with their customer in a range that holds the first and last readable sale dates (the
// screen opens on them, and "Todas las fechas" sets them): the database's kept count of every sale
// with its customer, less those of the few sales left out (without a date, or one that sorts
// outside the range), each kind sought at its end of the date index and then its customer (the
// sales first: CROSS JOIN keeps that order). Right for any range; only its cost needs the range to
// hold nearly every sale, so any other range is counted as the list's own rows. Empty then.
QString ConteoDeTodasLasFechas(const QDate& desde, const QDate& hasta) {
  const auto fechas = FechasDeVentas();
  if (!fechas || desde > fechas->first || hasta < fechas->second) return {};
  const QString fuera =
      QStringLiteral("(SELECT count(*) FROM Ventas CROSS JOIN Clientes ON Clientes.Id = Ventas.Id_Cliente WHERE %1)");
  return QStringLiteral("SELECT (SELECT Ventas FROM ConteosDeVentas WHERE Id = 1) - ") +
         fuera.arg(QStringLiteral("Ventas.Fecha IS NULL")) + QStringLiteral(" - ") +
         fuera.arg(QStringLiteral("Ventas.Fecha < ?1")) + QStringLiteral(" - ") +
         fuera.arg(QStringLiteral("Ventas.Fecha >= ?2"));
}

} // namespace

ConsultaDeReporte ConsultaVentasPorClientes(const QDate& desde, const QDate& hasta, std::optional<qint32> idCliente) {
  auto origenDe = [&](const char* inicio) {
    QString o = QStringLiteral("FROM Clientes INNER JOIN Ventas ON Clientes.Id = Ventas.Id_Cliente WHERE ") +
                QLatin1String(inicio) + QStringLiteral(" >= ? AND Ventas.Fecha < ?");
    if (idCliente) o += QStringLiteral(" AND Ventas.Id_Cliente = ?");
    return o;
  };
  const QString origen = origenDe("Ventas.Fecha");
  Parametros p = Rango(desde, hasta);
  if (idCliente) p.emplace_back(static_cast<qint64>(*idCliente));
  ConsultaDeReporte c{
      QStringLiteral("Ventas.Fecha, Clientes.Codigo, Clientes.Cliente, Ventas.Comprobante, Ventas.Serie, Ventas.Folio, "
                     "Ventas.Status, Ventas.SubTotal1, Ventas.Descuento, Ventas.SubTotalFinal, Ventas.Iva, Ventas.Total, "
                     "Ventas.IVA_Retenido"),
      origen, QStringLiteral("ORDER BY Ventas.Fecha, Ventas.Id"), p,
      // The same sales counted without a lookup of each one's customer: the sales of the range
      // (and customer) whose customer exists, found through the index by customer and date.
      QStringLiteral("FROM Ventas WHERE Ventas.Fecha >= ? AND Ventas.Fecha < ?") +
          (idCliente ? QStringLiteral(" AND Ventas.Id_Cliente = ?") : QString()) +
          QStringLiteral(" AND Ventas.Id_Cliente IN (SELECT Clientes.Id FROM Clientes)")};
  // One customer's sales are counted at once; all customers', a run of customers at a time.
  if (!idCliente) c.clientesDelConteo = QStringLiteral("IN (SELECT Clientes.Id FROM Clientes");
  if (!idCliente) c.conteo = ConteoDeTodasLasFechas(desde, hasta);
  // A unique order; the range leaves out a sale without date, so every listed row has a whole key
  // and the next run starts from the date index right after the last sale read.
  c.clave = {QStringLiteral("Ventas.Fecha"), QStringLiteral("Ventas.Id")};
  c.origenTrasClave = origenDe("+Ventas.Fecha");
  c.rangoDeVentas = true;
  return c;
}

Recordset VentasPorClientes(const QDate& desde, const QDate& hasta, std::optional<qint32> idCliente) {
  return ConsultaVentasPorClientes(desde, hasta, idCliente).Todo();
}

Recordset ArticulosParaLista() {
  return Datos(QStringLiteral("SELECT id, codigo, articulo, precio, cantidad FROM Articulos ORDER BY Codigo, Articulo"));
}

const Valor& CamposDeTramo::operator()(const Recordset& r, int fila, const char* nombre) {
  if (r.Columnas() != columnas_) {
    indices_.clear();
    columnas_ = r.Columnas();
  }
  for (const auto& [n, i] : indices_)
    if (n == nombre) return r.Campo(fila, i);
  const int i = r.IndiceColumna(QString::fromLatin1(nombre));
  indices_.emplace_back(nombre, i);
  return r.Campo(fila, i);
}

// A stored amount that is no number is shown as such, never as the 0 it would read as.
QString Importe(const Valor& v) {
  if (!EsNumeroGuardado(v)) return QString::fromLatin1(kNoCalculable);
  return Regional::FormatoMoneda(v.Importe(), CantidadDecimales);
}

QString ImporteGuardado(const Valor& v) {
  if (!EsNumeroGuardado(v)) return QString::fromLatin1(kNoCalculable);
  return Regional::FormatoMonedaGuardada(v.Importe(), CantidadDecimales);
}

namespace {
bool LeerFechaCanonica(const QString& t, QDate& d, QTime& h);
bool DiaSinCambioDeHora(const QDate& dia);
} // namespace

QString Fecha(const Valor& v) {
  const QString t = v.Texto();
  QDate d;
  QTime h;
  // A stored date in its usual form, on a day without a change of clock, reads as it is written:
  // no trip through the machine's time zone for each of years of rows.
  if (LeerFechaCanonica(t, d, h) && DiaSinCambioDeHora(d))
    return h == QTime(0, 0) ? Regional::FormatoFecha(d) : Regional::FormatoFechaHora(d, h);
  const auto f = Regional::LeerFechaBD(t);
  if (!f) return v.Texto();
  return f->time() == QTime(0, 0) ? Regional::FormatoFecha(f->date()) : Regional::FormatoFechaHora(*f);
}

Reportes::Celda CeldaDeImporte(const Valor& v) {
  if (!EsNumeroGuardado(v)) return Reportes::Celda(QString::fromLatin1(kNoCalculable));
  return Reportes::Celda::DeImporte(v.Importe(), CantidadDecimales);
}

Reportes::Celda CeldaDeImporteGuardado(const Valor& v) {
  if (!EsNumeroGuardado(v)) return Reportes::Celda(QString::fromLatin1(kNoCalculable));
  return Reportes::Celda::DeImporte(v.Importe(), Regional::DecimalesGuardados(v.Importe(), CantidadDecimales));
}

namespace {

// Whether every time of day of `dia` exists once on this machine's clock (no change of offset
// that day): then a stored time reads back as itself. The last days asked are remembered, as a
// report lists its sales a day after another.
bool DiaSinCambioDeHora(const QDate& dia) {
  static QHash<qint64, bool> dias;
  if (auto i = dias.constFind(dia.toJulianDay()); i != dias.cend()) return *i;
  if (dias.size() > 4096) dias.clear();
  const int inicio = dia.startOfDay().offsetFromUtc();
  const bool igual = inicio == QDateTime(dia, QTime(12, 0)).offsetFromUtc() && inicio == dia.endOfDay().offsetFromUtc() &&
                     dia.startOfDay().time() == QTime(0, 0);
  dias.insert(dia.toJulianDay(), igual);
  return igual;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" exactly, digits where digits go.
bool LeerFechaCanonica(const QString& t, QDate& d, QTime& h) {
  if (t.size() != 10 && t.size() != 19) return false;
  auto n = [&](int desde, int cifras) {
    int v = 0;
    for (int i = desde; i < desde + cifras; ++i) {
      const char16_t u = t[i].unicode();
      if (u < u'0' || u > u'9') return -1;
      v = v * 10 + (u - u'0');
    }
    return v;
  };
  if (t[4] != u'-' || t[7] != u'-') return false;
  const int anio = n(0, 4), mes = n(5, 2), dia = n(8, 2);
  if (anio < 1000 || mes < 0 || dia < 0) return false;
  d = QDate(anio, mes, dia);
  h = QTime(0, 0);
  if (t.size() == 19) {
    if (t[10] != u' ' || t[13] != u':' || t[16] != u':') return false;
    const int hh = n(11, 2), mm = n(14, 2), ss = n(17, 2);
    if (hh < 0 || mm < 0 || ss < 0) return false;
    h = QTime(hh, mm, ss);
  }
  return d.isValid() && h.isValid();
}

} // namespace

Reportes::Celda CeldaDeFecha(const Valor& v) {
  const QString t = v.Texto();
  QDate d;
  QTime h;
  // A stored date in its usual form, on a day without a change of clock, is read as it is
  // written; anything else is read as Fecha reads it.
  if (LeerFechaCanonica(t, d, h) && DiaSinCambioDeHora(d)) return Reportes::Celda::DeFecha(d, h);
  const auto f = Regional::LeerFechaBD(t);
  if (!f) return Reportes::Celda(t);
  return Reportes::Celda::DeFecha(f->date(), f->time());
}

QString Numero(const Valor& v) {
  if (v.EsNulo()) return {};
  if (v.EsEntero()) {
    // Years of rows each show a quantity: its digits without the general formatter.
    char t[24];
    const auto r = std::to_chars(t, t + sizeof t, v.Entero());
    return QString::fromLatin1(t, r.ptr - t);
  }
  return QString::number(v.Real(), 'g', 15);
}

QString Monedas(const Valor& v) {
  QStringList m = v.Texto().split(u',', Qt::SkipEmptyParts);
  if (m.isEmpty()) return QStringLiteral("MN");
  std::sort(m.begin(), m.end());
  return m.join(u'+');
}

QString MesYAnio(int anio, int mes) {
  return Espanol().standaloneMonthName(mes, QLocale::LongFormat).toLower() + u' ' + QString::number(anio);
}

QString FechaLarga(const QDate& fecha) {
  return Espanol().toString(fecha, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
}

Moneda PorCotizacion(Moneda importe, Moneda cotizacion) {
  const __int128 producto = static_cast<__int128>(importe.Diezmilesimos()) * cotizacion.Diezmilesimos();
  __int128 cociente = producto / Moneda::Escala;
  const __int128 resto = producto % Moneda::Escala;
  const __int128 doble = (resto < 0 ? -resto : resto) * 2;
  if (doble > Moneda::Escala || (doble == Moneda::Escala && (cociente % 2 != 0))) cociente += producto < 0 ? -1 : 1;
  return Moneda::DesdeDiezmilesimos(static_cast<qint64>(cociente));
}

} // namespace DatosDeReportes
