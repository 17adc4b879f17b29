#include "collections/ConsultasRecibo.h"

#include "core/Config.h"
#include "core/ConsultaPaginada.h"
#include "core/Recordset.h"
#include "core/Regional.h"
#include "issuing/CFDI.h"
#include "masterdata/Clientes.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "sales/ConsultasVenta.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace ConsultasRecibo {

namespace {

// The open balance of the Ventas row of the statement, net of its active credit notes.
const QString kSaldoNeto = QStringLiteral(
    "(Ventas.Saldo - COALESCE((SELECT SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos "
    "WHERE Notas_de_Creditos.Id_Venta = Ventas.Id AND Notas_de_Creditos.Status = 'ACTIVO'), 0))");

Valor PrimerValor(const QString& sql, const Parametros& p) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(sql, p);
  return r.Filas() > 0 ? r.Campo(0, 0) : Valor();
}

// The sales that can still be paid. Written with the stamped-sales index's own condition, so that
// the searches read that index and not every sale with its stored files.
const QString kPorPagar = QStringLiteral("Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND ") + kSaldoNeto +
                          QStringLiteral(" > 0");

} // namespace

Consulta BusquedaDeClientes() {
  // Each customer is looked up in the sales owed the database keeps per customer (VentasPorCliente,
  // on the list's very condition, the one its count is kept by): one row, however many sales he
  // has, so that the rows a page skips cost a look-up each, not their sales.
  const QString porCobrar = QStringLiteral("EXISTS (SELECT 1 FROM VentasPorCliente WHERE VentasPorCliente.Id_Cliente = "
                                           "Clientes.Id AND VentasPorCliente.PorCobrar > 0)");
  const QString deLosClientes = QStringLiteral("FROM Clientes WHERE ") + porCobrar;
  // Ties of a name go by Id, as the names' index gives them: the order ends in the Id, so the last
  // rows are read from the end.
  Consulta c{QStringLiteral("SELECT Id, Codigo, Cliente, RFC ") + deLosClientes + QStringLiteral(" ORDER BY Cliente, Id")};
  // The database keeps how many they are (ConteosDeVentas); without its row, each is looked up.
  c.conteo = QStringLiteral("SELECT COALESCE((SELECT ClientesPorCobrar FROM ConteosDeVentas WHERE Id = 1), (SELECT "
                            "count(*) ") + deLosClientes + QStringLiteral("))");
  // The customers found by the find box are sorted by name, ties by Id as the names' index gives
  // them to the whole list.
  Clientes::ListaDeClientes l;
  l.columnas = QStringLiteral("SELECT Clientes.Id AS Id, Clientes.Codigo AS Codigo, Clientes.Cliente AS Cliente, "
                              "Clientes.RFC AS RFC");
  l.tablas = QStringLiteral("Clientes");
  l.trasPiezas = QStringLiteral("CROSS JOIN Clientes ON Clientes.Id = PiezasDeClientes.Id");
  l.condicion = porCobrar;
  l.orden = QStringLiteral("ORDER BY Clientes.Cliente, Clientes.Id");
  l.inversa = QStringLiteral("ORDER BY Clientes.Cliente DESC, Clientes.Id DESC");
  l.cajas = {-1, 0, 1, 2};
  l.conteoDePiezas = QStringLiteral("PorCobrar");
  l.total = c.conteo;
  l.general = Consulta(l.columnas + QStringLiteral(" FROM Clientes WHERE ") + l.condicion + u' ' + l.orden);
  l.general.inversa = l.columnas + QStringLiteral(" FROM Clientes WHERE ") + l.condicion + u' ' + l.inversa;
  // Buscar in the name finds its row in the names' index, the customers before it counted there; in
  // the code or the RFC, the customers whose text begins with the key are read in its own index.
  l.porTexto = Clientes::OrdenPorNombre(2, QStringLiteral("FROM Clientes INDEXED BY Clientes_Cliente WHERE ") + l.condicion,
                                        QStringLiteral("Clientes.Cliente"), QStringLiteral("Clientes.Id"));
  l.porTexto->otras.push_back({1, QStringLiteral("FROM Clientes INDEXED BY Clientes_Codigo WHERE ") + l.condicion,
                               QStringLiteral("Clientes.Codigo"), QStringLiteral("Clientes.Codigo")});
  l.porTexto->otras.push_back({3, QStringLiteral("FROM Clientes INDEXED BY Clientes_RFC WHERE ") + l.condicion,
                               QStringLiteral("Clientes.RFC"), QStringLiteral("Clientes.RFC")});
  c.primera = PrimeraPorOrden(*l.porTexto);
  c.filtro = Clientes::FiltroDeBusqueda(l);
  return c;
}

Consulta BusquedaDeFacturas(qint32 idCliente, int decimales) {
  // The customer's candidates are walked in the stamped-sales index's own order (date, Id): a page
  // reads its rows whole and stops; the count reads the index alone. Named, so that no other index
  // of the customer's sales (narrower, but in another order) makes the page sort them all.
  const QString deCliente = QStringLiteral(" FROM Ventas INDEXED BY Ventas_Timbradas WHERE Id_Cliente = ?1 AND ") + kPorPagar;
  Consulta c{QStringLiteral("SELECT Id, strftime('%d/%m/%Y', Fecha) AS Fecha, Comprobante || ' ' || COALESCE(Serie, '') || "
                            "' ' || printf('%08d', Folio) AS Comprobante, printf('%.*f', ?2, Total / 10000.0) AS Total, "
                            "printf('%.*f', ?2, Pagado / 10000.0) AS Pagado, printf('%.*f', ?2, ") +
                 kSaldoNeto + QStringLiteral(" / 10000.0) AS Saldo") + deCliente +
                 // The stored date, not the column shown under its name (day first, it sorts by day).
                 QStringLiteral(" ORDER BY Ventas.Fecha, Ventas.Id"),
             {static_cast<qint64>(idCliente), static_cast<qint64>(decimales)}};
  c.conteo = QStringLiteral("SELECT count(*)") + deCliente;
  c.parametrosConteo = {static_cast<qint64>(idCliente)};
  const QString columnas = c.sentencia.left(c.sentencia.indexOf(deCliente));
  const QString orden = QStringLiteral("ORDER BY Ventas.Fecha, Ventas.Id");
  std::vector<ColumnaDeTextos> porTextos{
      {2, QStringLiteral("Comprobante || ' ' || COALESCE(Serie, '') || ' ' || printf('%08d', Folio)"), true}};
  // The indexes hold totals with two to six decimals.
  if (decimales >= 2 && decimales <= 6)
    porTextos.push_back({3, QStringLiteral("printf('%.*f', ?2, Total / 10000.0)"), false, decimales});
  const auto porDia = FiltroPorDia(c, columnas, kPorPagar, orden);
  const auto porTexto = FiltroPorTextos(c, columnas, kPorPagar, orden, std::move(porTextos));
  using Forma = ColumnaDeBuscar::Forma;
  c.filtro = ConBuscar(
      [porDia, porTexto](int columna, const QString& texto, Consulta& filtrada) {
        return columna == 1 ? porDia(columna, texto, filtrada) : porTexto(columna, texto, filtrada);
      },
      c, 6, kPorPagar,
      {{2, Forma::Comprobante, {}},
       {3, Forma::Total, QStringLiteral("printf('%.*f', ?2, Total / 10000.0)"), decimales},
       {4, Forma::Importe, {}, decimales},
       {5, Forma::SaldoNeto, QStringLiteral("printf('%.*f', ?2, ") + kSaldoNeto + QStringLiteral(" / 10000.0)"),
        decimales}});
  return c;
}

std::function<bool(int, const QString&, Consulta&)> FiltroPorDia(const Consulta& lista, const QString& columnas,
                                                                 const QString& condicion, const QString& orden) {
  Consulta general = lista;
  general.filtro = nullptr;
  return [=](int columna, const QString& texto, Consulta& filtrada) {
    const Parametros& valores = general.parametros;
    if (columna != 1) return false;
    // The days come from the days with sales, compared as the list compares its column: they
    // follow the years the file spans, not its sales.
    Recordset d;
    {
      Conexion cx(*GestorBD);
      d = GestorBD->RetornarDatos(QStringLiteral("SELECT Dia, (SELECT count(DISTINCT Dia) FROM VentasPorDia) FROM "
                                                 "VentasPorDia WHERE contiene_texto(Dia, ?) GROUP BY Dia"),
                                  {texto});
    }
    // SQLite takes some 32,000 values in a statement: more days than that are walked.
    if (!d.Abierto() || d.Filas() > 30000) return false;
    // The days named one by one: SQLite looks an indexed expression up for values it is given. A
    // balance left after the credit notes is a stored balance above zero (a note takes a positive
    // amount off): the term lets the index of the sales with one serve.
    const auto deLosDias = [&](Parametros& p) {
      QStringList marcas;
      for (int i = 0; i < d.Filas(); ++i) {
        p.emplace_back(d.Campo(i, 0).Texto());
        marcas << QStringLiteral("?%1").arg(p.size());
      }
      return QStringLiteral(" FROM Ventas INDEXED BY Ventas_DiaPorSaldar WHERE Id_Cliente = ?1 AND Saldo > 0 AND "
                            "strftime('%d/%m/%Y', Fecha) IN (") +
             (marcas.isEmpty() ? QStringLiteral("NULL") : marcas.join(u',')) + QStringLiteral(") AND ") + condicion;
    };
    Parametros cuenta{valores.front()};
    const QString contar = QStringLiteral("SELECT count(*)") + deLosDias(cuenta);
    Recordset n;
    {
      Conexion cx(*GestorBD);
      n = GestorBD->RetornarDatos(contar, cuenta);
    }
    if (!n.Abierto()) return false;
    // A key that keeps a good part of the list (a quarter or more) has its pages found walking the
    // list in its order, which stops after each page's rows, rather than sorting every row found for
    // each page. Only a key a quarter of the days show may: then the customer's entries are counted.
    bool enOrden = false;
    if (d.Filas() > 0 && 4 * d.Filas() >= d.Campo(0, 1).Entero()) {
      Recordset todas;
      {
        Conexion cx(*GestorBD);
        todas = GestorBD->RetornarDatos(
            QStringLiteral("SELECT count(*) FROM Ventas INDEXED BY Ventas_DiaPorSaldar WHERE Id_Cliente = ? AND "
                           "Saldo > 0 AND Status = 'ACTIVO' AND COALESCE(UUID, '') <> ''"),
            {valores.front()});
      }
      if (!todas.Abierto()) return false;
      enOrden = 4 * n.Campo(0, 0).Entero() >= todas.Campo(0, 0).Entero();
    }
    if (enOrden) {
      const std::optional<QStringList> nombres = ColumnasDeConsulta(general);
      if (!nombres) return false;
      filtrada = FiltrarConsulta(general, static_cast<int>(nombres->size()), columna, texto);
    } else {
      Parametros p = valores;
      const QString desde = deLosDias(p);
      filtrada = Consulta(columnas + desde + u' ' + orden, p);
    }
    // Counted above: the count is that number.
    filtrada.conteo = QStringLiteral("SELECT ?");
    filtrada.parametrosConteo = {n.Campo(0, 0).Entero()};
    return true;
  };
}

namespace {

// The series of the sales (s: each series' trimmed text, and nothing), and each one's kinds (k: from
// the least, whatever its type), each found by the index of the next folio from the one before it:
// they are few. A WITH clause, to be followed by the statement that reads them.
const QString kSeriesYTipos = QStringLiteral(
    "WITH RECURSIVE s(v) AS (SELECT '' UNION ALL SELECT (SELECT TRIM(Serie) FROM Ventas INDEXED BY "
    "Ventas_SiguienteFolio WHERE TRIM(Serie) > s.v ORDER BY TRIM(Serie) LIMIT 1) FROM s WHERE s.v IS NOT NULL "
    "LIMIT 1000), "
    "k(v, c) AS (SELECT v, (SELECT Comprobante FROM Ventas INDEXED BY Ventas_SiguienteFolio WHERE TRIM(Serie) IS "
    "x.v AND Comprobante IS NOT NULL ORDER BY Comprobante LIMIT 1) FROM (SELECT v FROM s WHERE v IS NOT NULL UNION "
    "ALL SELECT NULL) AS x UNION ALL SELECT v, (SELECT Comprobante FROM Ventas INDEXED BY Ventas_SiguienteFolio "
    "WHERE TRIM(Serie) IS k.v AND Comprobante > k.c ORDER BY Comprobante LIMIT 1) FROM k WHERE k.c IS NOT NULL "
    "LIMIT 10000) ");

// Whether no sale's series or kind shows a digit, so that a key of digits can only be in a
// Comprobante column's folio; nothing when it could not be read. A kind stored as a number shows
// its digits.
std::optional<bool> SeriesYTiposSinCifras() {
  static const QString kSql =
      kSeriesYTipos +
      QStringLiteral("SELECT (SELECT count(*) FROM s) < 1000 AND (SELECT count(*) FROM k) < 10000 AND NOT EXISTS (SELECT 1 "
                     "FROM s WHERE v GLOB '*[0-9]*') AND NOT EXISTS (SELECT 1 FROM k WHERE c GLOB '*[0-9]*')");
  Recordset r;
  {
    Conexion cx(*GestorBD);
    r = GestorBD->RetornarDatos(kSql);
  }
  if (!r.Abierto() || r.Vacio()) return std::nullopt;
  return r.Campo(0, 0).Entero() != 0;
}

// Whether `texto` is made of digits only (`conSignos`: points and minus signs too).
bool SoloCifras(const QString& texto, bool conSignos) {
  for (const QChar ch : texto)
    if (!(ch >= u'0' && ch <= u'9') && !(conSignos && (ch == u'.' || ch == u'-'))) return false;
  return true;
}

// The kinds of the file's sales (each series' kinds found one by one in the next-folio index,
// from the one before it); nothing when they could not be told: a read failed, too many, or a kind
// stored as other than a text, whose shown form SQLite's conversion gives.
std::optional<QStringList> TiposDeVentas() {
  static const QString kSql =
      kSeriesYTipos +
      QStringLiteral("SELECT (SELECT count(*) FROM s) < 1000 AND (SELECT count(*) FROM k) < 10000 AND NOT EXISTS (SELECT 1 "
                     "FROM k WHERE typeof(c) NOT IN ('text', 'null')), c FROM (SELECT NULL AS c UNION SELECT c FROM k "
                     "WHERE c IS NOT NULL)");
  Recordset r;
  {
    Conexion cx(*GestorBD);
    r = GestorBD->RetornarDatos(kSql);
  }
  if (!r.Abierto() || r.Vacio() || r.Campo(0, 0).Entero() == 0) return std::nullopt;
  QStringList tipos;
  for (int i = 0; i < r.Filas(); ++i)
    if (!r.Campo(i, 1).EsNulo()) tipos << r.Campo(i, 1).Texto();
  return tipos;
}

// Whether no "kind series 00000000" of the file's sales may begin with `clave` (a kind, a blank, the
// rest): the key is none of the kinds' beginnings, and begins with none of them and its blank.
// False when some may, or when it cannot be told.
bool NingunComprobanteEmpieza(const QString& clave) {
  const std::optional<QStringList> tipos = TiposDeVentas();
  if (!tipos) return false;
  for (const QString& tipo : *tipos) {
    const QString principio = tipo + u' ';
    if (clave.size() <= principio.size() ? principio.startsWith(clave, Qt::CaseInsensitive)
                                         : clave.startsWith(principio, Qt::CaseInsensitive))
      return false;
  }
  return true;
}

// The stored amounts (ten-thousandths, zero or above) whose text with `decimales` decimals may begin
// with `clave`, as ranges a little wider than the exact ones (the text is rounded): each amount
// shown so is in one of them. `clave` a beginning such a text may have.
std::vector<std::pair<qint64, qint64>> RangosDeImportes(const QString& clave, int decimales) {
  std::vector<std::pair<qint64, qint64>> rangos;
  if (clave.startsWith(u'-')) return rangos;
  const qsizetype punto = clave.indexOf(u'.');
  const QString entero = punto < 0 ? clave : clave.left(punto);
  const QString fraccion = punto < 0 ? QString() : clave.mid(punto + 1);
  if (entero.isEmpty() || entero.size() > 18 || fraccion.size() > 6) return rangos;
  __int128 e = 0, f = 0;
  for (const QChar ch : entero) e = e * 10 + (ch.unicode() - u'0');
  for (const QChar ch : fraccion) f = f * 10 + (ch.unicode() - u'0');
  // In millionths: the shown text is the amount rounded to its decimals, within half of the last.
  __int128 escala = 1;
  for (qsizetype i = fraccion.size(); i < 6; ++i) escala *= 10;
  __int128 medio = 5;
  for (int i = decimales; i < 5; ++i) medio *= 10;
  const __int128 limite = std::numeric_limits<qint64>::max();
  const auto agregar = [&](__int128 desde, __int128 hasta) {
    // Millionths to ten-thousandths, outward.
    const __int128 a = desde - medio, b = hasta + medio;
    const __int128 inicio = a < 0 ? 0 : a / 100, fin = (b + 99) / 100;
    if (inicio > limite) return false;
    rangos.emplace_back(static_cast<qint64>(inicio), static_cast<qint64>(std::min(fin, limite)));
    return true;
  };
  __int128 millon = 1000000;
  if (punto >= 0) {
    // The whole part is the key's; the decimals begin with its own.
    const __int128 desde = e * millon + f * escala;
    agregar(desde, desde + escala);
  } else if (entero == QStringLiteral("0")) {
    agregar(0, millon);
  } else {
    // The whole part's digits begin with the key's: the key's number, then any digits after it.
    for (__int128 p = 1; p <= __int128(1000000000000000000LL); p *= 10)
      if (!agregar(e * p * millon, (e + 1) * p * millon)) break;
  }
  return rangos;
}

} // namespace

std::function<bool(int, const QString&, Consulta&)> ConBuscar(std::function<bool(int, const QString&, Consulta&)> filtro,
                                                              const Consulta& lista, int columnas,
                                                              const QString& condicion,
                                                              std::vector<ColumnaDeBuscar> cuales) {
  Consulta general = lista;
  general.filtro = nullptr;
  return [=](int columna, const QString& texto, Consulta& filtrada) {
    if (!filtro || !filtro(columna, texto, filtrada)) filtrada = FiltrarConsulta(general, columnas, columna, texto);
    const auto c = std::find_if(cuales.begin(), cuales.end(),
                                [columna](const ColumnaDeBuscar& b) { return b.columna == columna; });
    if (c == cuales.end()) return true;
    const ColumnaDeBuscar buscada = *c;
    const Parametros valores = general.parametros;
    filtrada.primera = [buscada, texto, valores, condicion](int col, const QString& t, int& posicion) {
      if (col != buscada.columna || t != texto || t.isEmpty() || t.front().isSpace()) return false;
      // The key as the statements compare it (bound as UTF-8, read back without a leading mark).
      const QString clave = QString::fromUtf8(t.toUtf8());
      bool ninguna = false;
      if (buscada.forma == ColumnaDeBuscar::Forma::Comprobante) {
        ninguna = NingunComprobanteEmpieza(clave);
      } else {
        // An amount's text is made of digits, a point and a minus sign; any other key is walked
        // (an amount stored out of range may show otherwise).
        if (!SoloCifras(clave, true)) return false;
        if (!ConsultasVenta::TotalPuedeEmpezar(clave, buscada.decimales)) {
          ninguna = true;
        } else if (buscada.forma == ColumnaDeBuscar::Forma::Total) {
          const auto frase = ConsultasVenta::FraseDelPrincipio(clave, buscada.decimales);
          if (!frase || buscada.decimales < 2 || buscada.decimales > 6) return false;
          const QString indice = buscada.decimales == 2 ? QStringLiteral("VentasTextos") : QStringLiteral("VentasTotales");
          Parametros p = valores;
          p.emplace_back(clave);
          const qsizetype k = p.size();
          p.emplace_back(*frase);
          const qsizetype f = p.size();
          // The sales the index gives, up to an eighth of the customer's own (as the find box
          // counts them): past that, his list is walked. Each is checked as the list shows it.
          const QString tope = QStringLiteral(
              "max(16, coalesce((SELECT Ventas FROM VentasPorCliente WHERE Id_Cliente = ?1), 0) / 8)");
          // The second term only runs when the first holds.
          const QString pocas =
              QStringLiteral("NOT EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_TotalRaro WHERE typeof(Total) NOT IN "
                             "('integer', 'null')) AND (SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ?%2 LIMIT %3 "
                             "+ 1)) <= %3")
                  .arg(indice)
                  .arg(f)
                  .arg(tope);
          const QString ningunaDelCliente =
              QStringLiteral("NOT EXISTS (SELECT 1 FROM (SELECT rowid AS Hallada FROM %1 WHERE %1 MATCH ?%2) AS Halladas "
                             "CROSS JOIN Ventas INDEXED BY Ventas_Textos ON Ventas.Id = Halladas.Hallada WHERE "
                             "Ventas.Id_Cliente = ?1 AND %3 AND empieza_texto(%4, ?%5))")
                  .arg(indice)
                  .arg(f)
                  .arg(condicion, buscada.mostrada)
                  .arg(k);
          Recordset r;
          {
            Conexion cx(*GestorBD);
            r = GestorBD->RetornarDatos(
                QStringLiteral("SELECT CASE WHEN %1 THEN %2 END").arg(pocas, ningunaDelCliente), p);
          }
          if (!r.Abierto() || r.Vacio() || r.Campo(0, 0).EsNulo()) return false;
          ninguna = r.Campo(0, 0).Entero() != 0;
        } else if (buscada.forma != ColumnaDeBuscar::Forma::Importe) {
          // The stored balance, or that less the active credit notes: an invoice without one shows
          // its stored balance, found in the ranges; those with one are few, and each is looked at.
          const bool neto = buscada.forma == ColumnaDeBuscar::Forma::SaldoNeto;
          const std::vector<std::pair<qint64, qint64>> rangos = RangosDeImportes(clave, buscada.decimales);
          Parametros p = valores;
          p.emplace_back(clave);
          const qsizetype k = p.size();
          QStringList hay;
          for (const auto& [desde, hasta] : rangos) {
            p.emplace_back(desde);
            p.emplace_back(hasta);
            hay << QStringLiteral("EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_ConSaldo WHERE Id_Cliente = ?1 AND "
                                  "Saldo > 0 AND Saldo BETWEEN ?%1 AND ?%2 AND %3 AND empieza_texto(%4, ?%5))")
                       .arg(p.size() - 1)
                       .arg(p.size())
                       .arg(condicion, buscada.mostrada)
                       .arg(k);
          }
          if (neto)
            hay << QStringLiteral("EXISTS (SELECT 1 FROM VentasConNotas INDEXED BY VentasConNotas_Cliente CROSS JOIN Ventas ON "
                                  "Ventas.Id = VentasConNotas.Id_Venta WHERE VentasConNotas.Id_Cliente = ?1 AND "
                                  "Ventas.Id_Cliente = ?1 AND %1 AND empieza_texto(%2, ?%3))")
                       .arg(condicion, buscada.mostrada)
                       .arg(k);
          // A balance stored as other than a number in range is compared otherwise: then the list is walked.
          const QString sql =
              QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_NoNumericas WHERE Status = "
                             "'ACTIVO' AND (typeof(Saldo) IN ('text', 'blob') OR (typeof(Saldo) = 'real' AND NOT abs(Saldo) "
                             "< 9223372036854775808.0) OR typeof(Total_NC) IN ('text', 'blob') OR (typeof(Total_NC) = "
                             "'real' AND NOT abs(Total_NC) < 9223372036854775808.0))), ") +
              (hay.isEmpty() ? QStringLiteral("0") : hay.join(QStringLiteral(" OR ")));
          Recordset r;
          {
            Conexion cx(*GestorBD);
            r = GestorBD->RetornarDatos(sql, p);
          }
          if (!r.Abierto() || r.Vacio() || r.Campo(0, 0).Entero() == 0) return false;
          ninguna = r.Campo(0, 1).Entero() == 0;
        }
      }
      if (!ninguna) return false;
      posicion = -1;
      return true;
    };
    return true;
  };
}

std::function<bool(int, const QString&, Consulta&)> FiltroPorTextos(const Consulta& lista, const QString& columnas,
                                                                    const QString& condicion, const QString& orden,
                                                                    std::vector<ColumnaDeTextos> porTextos) {
  Consulta general = lista;
  general.filtro = nullptr;
  return [=](int columna, const QString& texto, Consulta& filtrada) {
    const auto c = std::find_if(porTextos.begin(), porTextos.end(),
                                [columna](const ColumnaDeTextos& t) { return t.columna == columna; });
    if (c == porTextos.end() || texto.isEmpty()) return false;
    // What the index is asked for: every sale whose shown text holds the key holds it there.
    QString buscado;
    if (c->esFolio) {
      // A key of digits in "kind series 00001234" is in the folio as printf pads it: past its
      // leading zeros, it is in the folio's own digits (its sign aside).
      if (!SoloCifras(texto, false)) return false;
      qsizetype ceros = 0;
      while (ceros < texto.size() && texto[ceros] == u'0') ++ceros;
      buscado = texto.mid(ceros);
      if (buscado.size() < 3) return false;
      Recordset raras;
      {
        Conexion cx(*GestorBD);
        raras = GestorBD->RetornarDatos(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_FolioRaro "
                                                       "WHERE typeof(Folio) NOT IN ('integer', 'null'))"));
      }
      if (!raras.Abierto() || raras.Vacio() || raras.Campo(0, 0).Entero() == 0) return false;
      const std::optional<bool> sinCifras = SeriesYTiposSinCifras();
      if (!sinCifras || !*sinCifras) return false;
    } else {
      // The index holds the total as the list shows it, in the column of its decimals.
      if (texto.size() < 3 || !SoloCifras(texto, true) || c->decimales < 2 || c->decimales > 6) return false;
      buscado = texto;
    }
    const bool otrosDecimales = !c->esFolio && c->decimales != 2;
    const QString indice = otrosDecimales ? QStringLiteral("VentasTotales") : QStringLiteral("VentasTextos");
    const QString frase = QStringLiteral("{%1} : \"%2\"").arg(c->esFolio         ? QStringLiteral("Folio")
                                                             : otrosDecimales ? QStringLiteral("Total%1").arg(c->decimales)
                                                                              : QStringLiteral("Total"),
                                                             buscado);
    const Valor cliente = general.parametros.front();
    // The sales the index gives, up to an eighth of the customer's own sales (the kept count): each
    // costs some six times a step of his list, so beyond that his list is walked, and what was
    // read to know it stays below an eighth of that walk.
    Recordset cuantas;
    {
      Conexion cx(*GestorBD);
      cuantas = GestorBD->RetornarDatos(
          QStringLiteral("SELECT (SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ?1 LIMIT "
                         "max(16, coalesce((SELECT Ventas FROM VentasPorCliente WHERE Id_Cliente = ?2), 0) / 8) + 1)) <= "
                         "max(16, coalesce((SELECT Ventas FROM VentasPorCliente WHERE Id_Cliente = ?2), 0) / 8)")
              .arg(indice),
          {frase, cliente});
    }
    if (!cuantas.Abierto() || cuantas.Vacio() || cuantas.Campo(0, 0).Entero() == 0) return false;
    // Each sale given found by its Id (the index first, by CROSS JOIN: never the customer's sales,
    // which would read his every one), its customer looked at in a narrow index by Id rather than in
    // the sale with its stored files; then checked as the list checks it.
    Parametros p = general.parametros;
    p.emplace_back(texto);
    const qsizetype clave = p.size();
    p.emplace_back(frase);
    const QString desde =
        QStringLiteral(" FROM (SELECT rowid AS Hallada FROM %2 WHERE %2 MATCH ?%1) AS Halladas "
                       "CROSS JOIN Ventas INDEXED BY Ventas_Textos ON Ventas.Id = Halladas.Hallada WHERE Id_Cliente = ?1 AND ")
            .arg(p.size())
            .arg(indice) +
        condicion + QStringLiteral(" AND contiene_texto(%1, ?%2)").arg(c->mostrada).arg(clave);
    Recordset n;
    {
      Conexion cx(*GestorBD);
      n = GestorBD->RetornarDatos(QStringLiteral("SELECT count(*)") + desde, p);
    }
    if (!n.Abierto() || n.Vacio()) return false;
    filtrada = Consulta(columnas + desde + u' ' + orden, p);
    // Counted above: the count is that number.
    filtrada.conteo = QStringLiteral("SELECT ?");
    filtrada.parametrosConteo = {n.Campo(0, 0).Entero()};
    return true;
  };
}

Consulta BusquedaDeFormasDePago() {
  return {QStringLiteral("SELECT Id, Codigo, FormaDePago, Bancarizado FROM FormasDePago WHERE Codigo <> 'NA' ORDER BY Codigo, Id")};
}

Consulta BusquedaDeFormasDePagoSustituto() {
  return {QStringLiteral("SELECT Id, Codigo, FormaDePago, Bancarizado FROM FormasDePago WHERE Codigo <> '99' ORDER BY Codigo, Id")};
}

Moneda SaldoNeto(qint32 idVenta, bool sinPendientes) {
  QString sql = QStringLiteral("SELECT ") + kSaldoNeto;
  if (sinPendientes)
    sql += QStringLiteral(" - COALESCE((SELECT SUM(ImpPagado) FROM Recibos WHERE Recibos.Id_Factura = Ventas.Id AND "
                          "Recibos.status = 'ACTIVO' AND COALESCE(Recibos.UUID, '') = ''), 0) - "
                          "COALESCE((SELECT SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE "
                          "Notas_de_Creditos.Id_Venta = Ventas.Id AND Notas_de_Creditos.Status = 'PENDIENTE'), 0)");
  sql += QStringLiteral(" FROM Ventas WHERE Id = ?");
  return PrimerValor(sql, {static_cast<qint64>(idVenta)}).Importe();
}

qint32 SiguienteParcialidad(qint32 idVenta) {
  const Valor v = PrimerValor(QStringLiteral("SELECT COALESCE(MAX(NumParcialidad), 0) FROM Recibos WHERE Id_Factura = ? "
                                             "AND status = 'ACTIVO'"),
                              {static_cast<qint64>(idVenta)});
  return static_cast<qint32>(v.Entero()) + 1;
}

bool PagoEnUnaSolaExhibicion(const QString& pagoEn) {
  return pagoEn.trimmed() == QStringLiteral("Pago en una sola exhibición") ||
         CodigoDeCatalogo(pagoEn).compare(QStringLiteral("PUE"), Qt::CaseInsensitive) == 0;
}

bool GrabarConcepto(qint32 idRecibo, const QString& concepto, ReciboMostrado& mostrado) {
  Recibos r;
  r.setConcepto(concepto);
  const Valor nuevo = r.Concepto();
  // The concept as read is left as stored, byte for byte.
  const bool igual = mostrado.concepto.SinCambio(nuevo);
  QString sql = QStringLiteral("UPDATE Recibos SET Concepto = ");
  Parametros p;
  if (igual) {
    sql += QStringLiteral("Concepto");
  } else {
    sql += QStringLiteral("?");
    p.push_back(nuevo);
  }
  sql += QStringLiteral(" WHERE Id = ?");
  p.push_back(static_cast<qint64>(idRecibo));
  // The condition is part of the write: a receipt deleted, stamped, cancelled or given another
  // concept since the viewer read it reaches no row.
  for (const auto& [columna, leido] : {std::pair{"Concepto", &mostrado.concepto}, std::pair{"status", &mostrado.status},
                                       std::pair{"UUID", &mostrado.uuid}}) {
    sql += QStringLiteral(" AND ") + CondicionComoSeGuardo(QLatin1String(columna));
    p.push_back(*leido);
  }
  bool hecho = false;
  {
    Conexion c(*GestorBD);
    hecho = GestorBD->EjecutarEnFila(sql, p);
  }
  if (hecho && !igual) mostrado.concepto = nuevo;
  return hecho;
}

QString ConceptoPropuesto(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return {};
  return QStringLiteral("Abono al comprobante original Folio ") + QString::number(v.Folio()).rightJustified(8, u'0') +
         QStringLiteral(", emitido con fecha ") + Regional::FormatoFecha(v.Fecha().date()) +
         QStringLiteral(", por un total de ") + Regional::FormatoMoneda(v.Total(), 2) + QStringLiteral(", con el UUID ") +
         v.UUID() + QStringLiteral(", con Método de pago '") + v.PagoEn().toUpper() +
         QStringLiteral("', con forma de pago '") + v.FormaDePago().toUpper() + QStringLiteral("'");
}

bool RecalcularPagosFactura(qint64 idVenta) {
  return GestorBD->EjecutarSQL(
             QStringLiteral("UPDATE Ventas SET Pagado = (SELECT COALESCE(SUM(ImpPagado), 0) FROM Recibos WHERE "
                            "Id_Factura = ?1 AND status = 'ACTIVO' AND COALESCE(UUID, '') <> '') WHERE Id = ?1"),
             {idVenta}) &&
         GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Saldo = MAX(Total - Pagado, 0) WHERE Id = ?1"), {idVenta});
}

} // namespace ConsultasRecibo
