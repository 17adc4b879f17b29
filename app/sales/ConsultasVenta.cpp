#include "sales/ConsultasVenta.h"

#include "core/ConsultaPaginada.h"
#include "core/Recordset.h"
#include "masterdata/Clientes.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ConsultasVenta {

namespace {

// The columns of the sales search, as the window shows them.
const char* const kColumnasDeVentas =
    "SELECT Ventas.Id, strftime('%d/%m/%Y', Ventas.Fecha) AS Fecha, Clientes.Cliente, "
    "Clientes.RFC, CASE WHEN EXISTS (SELECT 1 FROM IntentosDeTimbrado i WHERE i.Tipo = 'FACTURA' "
    "AND i.Id_Documento = Ventas.Id AND i.Estado IN ('PREPARADO', 'ENVIADO')) THEN 'TIMBRADO "
    "PENDIENTE' ELSE Ventas.Comprobante END AS Comprobante, Ventas.Folio, printf('%.*f', ?1, "
    "Ventas.Total / 10000.0) AS Total ";

// Of `total` sales, `halladas` are read through an index and put in order (each found row worked out
// whole before the sort) while few; many are found soon enough walking every sale in order, a page
// at a time (256 rows, each looked at in its one column). Found by Id (`enOrden`: a list of Ids
// gathered from an index, walked in order), a page costs gathering the Ids only, not the sort of
// every row: far more are read that way before the walk costs less.
bool PocasVentas(qint64 halladas, qint64 total, bool enOrden) {
  return halladas * halladas <= (enOrden ? 1000 : 50) * qMax<qint64>(total, 1);
}

// The full-text query that finds, in column `columna` of the texts' index, the sales whose text may
// hold `texto`: a phrase of its trigrams. Only for keys of three characters or more made of digits,
// points and minus signs, which no other character folds to under either the index's letter case
// or the search's: every sale the rule finds is among those the index gives.
std::optional<QString> FraseDeTextos(const QString& columna, const QString& texto) {
  if (texto.size() < 3) return std::nullopt;
  for (const QChar ch : texto)
    if (!(ch >= u'0' && ch <= u'9') && ch != u'.' && ch != u'-') return std::nullopt;
  return QStringLiteral("{%1} : \"%2\"").arg(columna, texto);
}

// Whether `texto` is made of digits, points and minus signs only (an empty key too).
bool SoloCifras(const QString& texto) {
  for (const QChar ch : texto)
    if (!(ch >= u'0' && ch <= u'9') && ch != u'.' && ch != u'-') return false;
  return true;
}

// Whether no sale holds a folio (box 0) or a total (box 1) stored as other than a whole number or
// nothing, whose shown text only the program works out; nothing when it could not be read.
std::optional<bool> SinRaras(int caja) {
  const QString sql = caja == 0 ? QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_FolioRaro "
                                                 "WHERE typeof(Folio) NOT IN ('integer', 'null'))")
                                : QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_TotalRaro "
                                                 "WHERE typeof(Total) NOT IN ('integer', 'null'))");
  Recordset r;
  {
    Conexion cx(*GestorBD);
    r = GestorBD->RetornarDatos(sql);
  }
  if (!r.Abierto() || r.Vacio()) return std::nullopt;
  return r.Campo(0, 0).Entero() != 0;
}

// The rows of `sql` on `p`; not open (after the data layer's message) when it failed. Each read
// opens the file anew: the fewer statements, the less it costs.
Recordset Leer(const QString& sql, const Parametros& p) {
  Conexion cx(*GestorBD);
  return GestorBD->RetornarDatos(sql, p);
}

// The first of the sales search's rows whose date (1), customer (2) or RFC (3) begins with `texto`,
// among the `halladas` rows whose column holds it (the list the window shows), without walking the
// sales: the first sale of each day or customer that begins so is found by its index, and its place
// is the count of the rows found before it (or after it, from the nearer end).
bool PrimeraVenta(int columna, const QString& texto, qint64 halladas, int& posicion) {
  if (columna < 1 || columna > 3 || texto.isEmpty()) return false;
  // The first sale that begins with the text and the last Id of all (which end it is nearer).
  Recordset primera;
  QString halladasAntes;  // the rows found whose Id is before or after ?1
  Parametros valores{qint64{0}, texto};
  if (columna == 1) {
    // The shown days that hold the text, and which of them begin with it.
    const Recordset dias = Leer(QStringLiteral("SELECT Dia, max(empieza_texto(Dia, ?)) FROM VentasPorDia WHERE "
                                               "contiene_texto(Dia, ?) AND Ventas > 0 GROUP BY Dia"),
                                {texto, texto});
    // SQLite takes some 32,000 values in a statement, and 500 terms of a compound one.
    if (!dias.Abierto() || dias.Filas() > 30000) return false;
    QStringList marcas, primeras;
    Parametros deLosDias;
    for (int i = 0; i < dias.Filas(); ++i) {
      valores.emplace_back(dias.Campo(i, 0).Texto());
      marcas << QStringLiteral("?%1").arg(valores.size());
      if (dias.Campo(i, 1).Entero() == 0) continue;
      // Each day named by its value: SQLite looks an indexed expression up for values it is given.
      deLosDias.emplace_back(dias.Campo(i, 0).Texto());
      primeras << QStringLiteral("SELECT (SELECT v.Id FROM Ventas AS v INDEXED BY Ventas_FechaMostrada CROSS JOIN "
                                 "Clientes ON Clientes.Id = v.Id_Cliente WHERE strftime('%d/%m/%Y', v.Fecha) = ?%1 ORDER "
                                 "BY v.Id LIMIT 1) AS Id")
                      .arg(deLosDias.size());
    }
    if (primeras.isEmpty()) {
      posicion = -1;
      return true;
    }
    // The days in runs of 400, each run in one statement; the earliest of their first sales.
    for (qsizetype desde = 0; desde < primeras.size(); desde += 400) {
      const qsizetype cuantos = qMin<qsizetype>(400, primeras.size() - desde);
      QStringList tramo = primeras.mid(desde, cuantos);
      // Their values numbered from 1 in each run.
      for (qsizetype k = 0; k < tramo.size(); ++k)
        tramo[k] = tramo[k].replace(QStringLiteral("?%1 ").arg(desde + k + 1), QStringLiteral("?%1 ").arg(k + 1));
      const Recordset r =
          Leer(QStringLiteral("SELECT min(Id), (SELECT max(Id) FROM Ventas) FROM (") +
                   tramo.join(QStringLiteral(" UNION ALL ")) + u')',
               Parametros(deLosDias.begin() + desde, deLosDias.begin() + desde + cuantos));
      if (!r.Abierto() || r.Vacio()) return false;
      if (primera.Abierto() && !primera.Vacio() && !primera.Campo(0, 0).EsNulo() &&
          (r.Campo(0, 0).EsNulo() || primera.Campo(0, 0).Entero() <= r.Campo(0, 0).Entero()))
        continue;
      primera = r;
    }
    halladasAntes = QStringLiteral("SELECT count(*) FROM Ventas INDEXED BY Ventas_FechaMostrada CROSS JOIN Clientes ON "
                                   "Clientes.Id = Ventas.Id_Cliente WHERE strftime('%d/%m/%Y', Ventas.Fecha) IN (") +
                    marcas.join(u',') + QStringLiteral(") AND Ventas.Id %1 ?1");
  } else {
    // Each customer whose text begins so, found in the index of that text; his first sale by the
    // customers' index.
    const QLatin1String campo = columna == 2 ? QLatin1String("Cliente") : QLatin1String("RFC");
    const QString indice = columna == 2 ? QStringLiteral("Clientes_Cliente") : QStringLiteral("Clientes_RFC");
    Parametros p{texto};
    const auto principio = PrincipiosEnIndice(
        {columna, QStringLiteral("FROM Clientes INDEXED BY %1 WHERE 1").arg(indice), QStringLiteral("Clientes.") + campo,
         QStringLiteral("Clientes.") + campo},
        Clientes::TextosRaros(), texto, p);
    if (!principio) return false;
    primera = Leer(QStringLiteral("SELECT min((SELECT Ventas.Id FROM Ventas INDEXED BY Ventas_Cliente WHERE "
                                  "Ventas.Id_Cliente = Clientes.Id ORDER BY Ventas.Id LIMIT 1)), (SELECT max(Id) FROM "
                                  "Ventas) FROM Clientes INDEXED BY %1 WHERE %2 AND empieza_texto(Clientes.%3, ?1)")
                       .arg(indice, *principio, campo),
                   p);
    halladasAntes = QStringLiteral("SELECT count(*) FROM Ventas INDEXED BY Ventas_Cliente WHERE Ventas.Id_Cliente IN "
                                   "(SELECT Id FROM Clientes WHERE contiene_texto(%1, ?2)) AND Ventas.Id %2 ?1")
                        .arg(campo, QStringLiteral("%1"));
  }
  if (!primera.Abierto() || primera.Vacio()) return false;
  if (primera.Campo(0, 0).EsNulo()) {
    posicion = -1;
    return true;
  }
  // Counted from the nearer end of the sales, by their Ids.
  const qint64 id = primera.Campo(0, 0).Entero();
  const bool desdeElFinal = id > primera.Campo(0, 1).Entero() / 2;
  valores[0] = id;
  const Recordset cuantas = Leer(halladasAntes.arg(desdeElFinal ? QLatin1String(">") : QLatin1String("<")), valores);
  if (!cuantas.Abierto() || cuantas.Vacio()) return false;
  const qint64 n = cuantas.Campo(0, 0).Entero();
  posicion = static_cast<int>(desdeElFinal ? halladas - 1 - n : n);
  return true;
}

// The folios, as ranges of whole numbers, whose text begins with `clave`: a minus sign alone, every
// folio below zero; digits, those that write them and then any digits (0 only itself); none for
// any other key, as no whole number's text begins with it.
std::vector<std::pair<qint64, qint64>> RangosDeFolios(const QString& clave) {
  std::vector<std::pair<qint64, qint64>> rangos;
  const bool negativo = clave.startsWith(u'-');
  const QString cifras = negativo ? clave.mid(1) : clave;
  if (clave == QStringLiteral("-")) {
    rangos.emplace_back(std::numeric_limits<qint64>::min(), -1);
    return rangos;
  }
  if (cifras.isEmpty() || cifras.size() > 19) return rangos;
  for (const QChar ch : cifras)
    if (ch < u'0' || ch > u'9') return rangos;
  if (cifras.front() == u'0') {
    if (!negativo && cifras.size() == 1) rangos.emplace_back(0, 0);
    return rangos;
  }
  // In 128 bits: nineteen digits may write more than a 64-bit number holds, and the ranges end past
  // the 64-bit ones, whose ends are those of the folios.
  __int128 k = 0;
  for (const QChar ch : cifras) k = k * 10 + (ch.unicode() - u'0');
  const __int128 limite = negativo ? __int128(1) << 63 : (__int128(1) << 63) - 1;
  for (__int128 p = 1; k * p <= limite; p *= 10) {
    const __int128 desde = k * p, hasta = std::min<__int128>((k + 1) * p - 1, limite);
    if (negativo) rangos.emplace_back(static_cast<qint64>(-hasta), static_cast<qint64>(-desde));
    else rangos.emplace_back(static_cast<qint64>(desde), static_cast<qint64>(hasta));
  }
  return rangos;
}

// Each series and kind of the sales (each series' trimmed text, or nothing), in the next-folio
// index, every one found by a search in it; `cada` says whether to go on. False when it stopped,
// when a read failed, or past a thousand of them (a file only another tool could have written).
bool CadaSerieYTipo(const std::function<bool(const Valor& serie, const Valor& tipo)>& cada) {
  const QString de = QStringLiteral("FROM Ventas INDEXED BY Ventas_SiguienteFolio ");
  int grupos = 0;
  Recordset serie = Leer(QStringLiteral("SELECT TRIM(Serie) ") + de + QStringLiteral("ORDER BY TRIM(Serie) LIMIT 1"), {});
  for (;;) {
    if (!serie.Abierto() || ++grupos > 1000) return false;
    if (serie.Vacio()) return true;
    const Valor s = serie.Campo(0, 0);
    Recordset tipo = Leer(QStringLiteral("SELECT Comprobante ") + de +
                              QStringLiteral("WHERE TRIM(Serie) IS ?1 ORDER BY Comprobante LIMIT 1"),
                          {s});
    for (;;) {
      if (!tipo.Abierto() || ++grupos > 1000) return false;
      if (tipo.Vacio()) break;
      const Valor t = tipo.Campo(0, 0);
      if (!cada(s, t)) return false;
      tipo = t.EsNulo() ? Leer(QStringLiteral("SELECT Comprobante ") + de +
                                   QStringLiteral("WHERE TRIM(Serie) IS ?1 AND Comprobante IS NOT NULL ORDER BY "
                                                  "Comprobante LIMIT 1"),
                               {s})
                        : Leer(QStringLiteral("SELECT Comprobante ") + de +
                                   QStringLiteral("WHERE TRIM(Serie) IS ?1 AND Comprobante > ?2 ORDER BY Comprobante LIMIT 1"),
                               {s, t});
    }
    // TRIM gives a text or nothing: the first text after nothing is from '' on.
    serie = s.EsNulo() ? Leer(QStringLiteral("SELECT TRIM(Serie) ") + de +
                                  QStringLiteral("WHERE TRIM(Serie) >= '' ORDER BY TRIM(Serie) LIMIT 1"),
                              {})
                       : Leer(QStringLiteral("SELECT TRIM(Serie) ") + de +
                                  QStringLiteral("WHERE TRIM(Serie) > ?1 ORDER BY TRIM(Serie) LIMIT 1"),
                              {s});
  }
}

// Whether no sale shows a folio that begins with `clave`: in each series and kind, none of the
// folios' ranges that write such a text holds a sale. False when some may, or when it cannot be
// told (a folio stored as other than a whole number, a failed read).
bool NingunFolioEmpieza(const QString& clave) {
  const auto sana = SinRaras(0);
  if (!sana || !*sana) return false;
  const std::vector<std::pair<qint64, qint64>> rangos = RangosDeFolios(clave);
  if (rangos.empty()) return true;
  QStringList rango;
  for (std::size_t i = 0; i < rangos.size(); ++i)
    rango << QStringLiteral("EXISTS (SELECT 1 FROM Ventas INDEXED BY Ventas_SiguienteFolio WHERE TRIM(Serie) IS ?1 AND "
                            "Comprobante IS ?2 AND Folio BETWEEN ?%1 AND ?%2)")
                 .arg(3 + 2 * i)
                 .arg(4 + 2 * i);
  const QString sql = QStringLiteral("SELECT ") + rango.join(QStringLiteral(" OR "));
  return CadaSerieYTipo([&](const Valor& serie, const Valor& tipo) {
    Parametros p{serie, tipo};
    for (const auto& [desde, hasta] : rangos) {
      p.emplace_back(desde);
      p.emplace_back(hasta);
    }
    const Recordset hay = Leer(sql, p);
    return hay.Abierto() && !hay.Vacio() && hay.Campo(0, 0).Entero() == 0;
  });
}

// Whether no sale shows a kind that begins with `clave`: none of the sales' kinds (in the next-folio
// index, by series), nor "TIMBRADO PENDIENTE" while an invoice's stamping is under way. False when
// some may, or when it cannot be told.
bool NingunTipoEmpieza(const QString& clave) {
  const Recordset pendiente = Leer(
      QStringLiteral("SELECT empieza_texto('TIMBRADO PENDIENTE', ?1) AND EXISTS (SELECT 1 FROM IntentosDeTimbrado "
                     "INDEXED BY IntentosDeTimbrado_Estado WHERE Estado IN ('PREPARADO', 'ENVIADO') AND Tipo = 'FACTURA')"),
      {clave});
  if (!pendiente.Abierto() || pendiente.Vacio() || pendiente.Campo(0, 0).Entero() != 0) return false;
  // The kind as the list shows it, compared as the search compares it.
  return CadaSerieYTipo(
      [&](const Valor&, const Valor& tipo) { return !tipo.Texto().startsWith(clave, Qt::CaseInsensitive); });
}


} // namespace

bool TotalPuedeEmpezar(const QString& clave, int decimales) {
  enum { Signo, Entero, TrasCero, Cifras, Fraccion } estado = Signo;
  int fraccion = 0;
  for (const QChar ch : clave) {
    const bool cifra = ch >= u'0' && ch <= u'9';
    switch (estado) {
      case Signo:
        if (ch == u'-') estado = Entero;
        else if (ch == u'0') estado = TrasCero;
        else if (cifra) estado = Cifras;
        else return false;
        break;
      case Entero:
        if (ch == u'0') estado = TrasCero;
        else if (cifra) estado = Cifras;
        else return false;
        break;
      case TrasCero:
      case Cifras:
        if (ch == u'.') estado = Fraccion;
        else if (!cifra || estado == TrasCero) return false;
        break;
      case Fraccion:
        if (!cifra || ++fraccion > decimales) return false;
        break;
    }
  }
  return true;
}

std::optional<QString> FraseDelPrincipio(const QString& clave, int decimales) {
  if (!TotalPuedeEmpezar(clave, decimales)) return std::nullopt;
  QStringList principios;
  const std::function<void(const QString&)> alargar = [&](const QString& s) {
    if (!TotalPuedeEmpezar(s, decimales)) return;
    if (s.size() >= 3) {
      principios << QStringLiteral("^\"%1\"").arg(s);
      return;
    }
    for (const QChar ch : QStringLiteral("0123456789.-")) alargar(s + ch);
  };
  alargar(clave);
  if (principios.isEmpty()) return std::nullopt;
  const QString columna = decimales == 2 ? QStringLiteral("Total") : QStringLiteral("Total%1").arg(decimales);
  return QStringLiteral("{%1} : (%2)").arg(columna, principios.join(QStringLiteral(" OR ")));
}

namespace {

// The first of the sales search's rows whose total (shown with 2 to 6 decimals) begins with `clave`,
// among the `halladas` rows whose total holds it: the first sale whose text begins so, by the index
// of the totals' texts, and its place the count of the rows found before it (or after it, from the
// nearer end) by `antes` (its bound ?N past `valores`, its comparison %1). False when it cannot be
// told so (a total stored as other than a whole number, a failed read).
bool PrimerTotal(const QString& clave, int decimales, qint64 halladas, const QString& antes, Parametros valores,
                 int& posicion) {
  if (decimales < 2 || decimales > 6 || clave.isEmpty() || !SoloCifras(clave)) return false;
  const auto sana = SinRaras(1);
  if (!sana || !*sana) return false;
  const auto frase = FraseDelPrincipio(clave, decimales);
  if (!frase) {
    posicion = -1;
    return true;
  }
  const QLatin1String indice(decimales == 2 ? "VentasTextos" : "VentasTotales");
  // Each sale the index gives, in order, checked against the text the list shows and its customer.
  const Recordset primera =
      Leer(QStringLiteral("SELECT v.Id, (SELECT max(Id) FROM Ventas) FROM %1 CROSS JOIN Ventas AS v INDEXED BY "
                          "Ventas_Textos ON v.Id = %1.rowid CROSS JOIN Clientes ON Clientes.Id = v.Id_Cliente WHERE %1 "
                          "MATCH ?2 AND empieza_texto(printf('%.*f', ?1, v.Total / 10000.0), ?3) ORDER BY %1.rowid "
                          "LIMIT 1")
               .arg(indice),
           {static_cast<qint64>(decimales), *frase, clave});
  if (!primera.Abierto()) return false;
  if (primera.Vacio()) {
    posicion = -1;
    return true;
  }
  const qint64 id = primera.Campo(0, 0).Entero();
  const bool desdeElFinal = id > primera.Campo(0, 1).Entero() / 2;
  valores.emplace_back(id);
  const Recordset cuantas = Leer(antes.arg(desdeElFinal ? QLatin1String(">") : QLatin1String("<")), valores);
  if (!cuantas.Abierto() || cuantas.Vacio()) return false;
  const qint64 n = cuantas.Campo(0, 0).Entero();
  posicion = static_cast<int>(desdeElFinal ? halladas - 1 - n : n);
  return true;
}

} // namespace

Consulta BusquedaDeVentas(int decimales) {
  // Amounts are ten-thousandths and dates "YYYY-MM-DD ...": shown as the window shows them.
  // A sale whose invoice stamping is not settled shows so, not as an ordinary sales note.
  Consulta c{QString::fromLatin1(kColumnasDeVentas) +
                 QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id ORDER BY Ventas.Id"),
             {static_cast<qint64>(decimales)}};
  // One row per sale with its customer: the database keeps that count (ConteosDeVentas). Without
  // its row, the join counts them, walking the narrowest index that holds the customer and finding
  // each customer by Id; both fixed (the index named, the sales first by CROSS JOIN), because
  // sampled statistics can rate a wider index of the sales as smaller, or prefer a search per
  // customer, and either makes that count slower.
  c.conteo = QStringLiteral("SELECT COALESCE((SELECT Ventas FROM ConteosDeVentas WHERE Id = 1), (SELECT count(*) FROM "
                            "Ventas INDEXED BY Ventas_Cliente CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id))");
  // The customer and RFC columns are the customer's: the customers that show the text are found
  // among the customers, and their sales by the customer index. The date and the kind are counted
  // over the days and kinds (the sales of each shown day and kind are kept counted), and the sales
  // of the days found are read by their shown day. The folio and the total are looked up in the
  // index of their texts by every three characters, each sale found checked against the rule; one
  // of one or two characters among the kept pieces of those texts (VentasCortas), in order and
  // counted; one of other characters finds nothing, since whole-number folios and totals show none.
  // A total shown with three to six decimals is looked up by every three characters in an index of
  // those texts (VentasTotales), and by one or two among their kept pieces (VentasCortasDecimales).
  // While a sale holds a folio or total stored otherwise (only another tool writes one), and for a
  // short key in a total shown with no decimal or one, the keys no index serves are matched in the
  // account index, far narrower than the sales with their stored files. Either way the sales found
  // are counted first.
  const Consulta base = c;
  c.filtro = [base, decimales](int columna, const QString& texto, Consulta& filtrada) {
    QString conteo, hallar, dias;
    // The total: the rows found before or after the sale bound past the values (%1 the comparison).
    QString antes;
    // The rows found are read in order whatever their number (no walk is ever cheaper).
    bool siempre = false;
    Parametros valores{static_cast<qint64>(decimales), texto};
    // The sales found come as a list of Ids gathered from an index (not by customer, nor by a walk).
    bool enOrden = columna == 1 || columna == 4;
    if (columna == 2 || columna == 3) {
      const QString clientes = QStringLiteral("SELECT Id FROM Clientes WHERE contiene_texto(%1, ?2)")
                                   .arg(columna == 2 ? QLatin1String("Cliente") : QLatin1String("RFC"));
      conteo = QStringLiteral("SELECT count(*), (SELECT max(Id) FROM Ventas) FROM Ventas INDEXED BY Ventas_Cliente "
                              "WHERE Id_Cliente IN (") + clientes + u')';
      hallar = QStringLiteral("FROM Ventas INDEXED BY Ventas_Cliente INNER JOIN Clientes ON Ventas.Id_Cliente = "
                              "Clientes.Id WHERE Ventas.Id_Cliente IN (") + clientes + QStringLiteral(") ORDER BY Ventas.Id");
    } else if (columna == 1) {
      conteo = QStringLiteral("SELECT coalesce(sum(Ventas), 0), (SELECT max(Id) FROM Ventas) FROM VentasPorDia "
                              "WHERE contiene_texto(Dia, ?2)");
      dias = QStringLiteral("SELECT Dia, sum(Ventas) FROM VentasPorDia WHERE contiene_texto(Dia, ?) GROUP BY Dia "
                            "HAVING sum(Ventas) > 0");
      // The days' sales are found below, by the days found named one by one: SQLite looks an
      // indexed expression up for values it is given, never for those of a subquery or a join.
      hallar = QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN "
                              "(SELECT Id FROM Ventas INDEXED BY Ventas_FechaMostrada WHERE strftime('%d/%m/%Y', Fecha) "
                              "IN (%1)) ORDER BY Ventas.Id");
    } else if (columna == 4) {
      // The kinds of each day, less the sales whose stamping is under way (they show so instead of
      // their kind: few, found by the journal's state, never among every invoice's attempts), plus
      // the sales whose date cannot be read (they have no day).
      const QString pendientes = QStringLiteral(
          "SELECT Id_Documento FROM IntentosDeTimbrado INDEXED BY IntentosDeTimbrado_Estado WHERE Estado IN ('PREPARADO', "
          "'ENVIADO') AND Tipo = 'FACTURA'");
      const QString mostrado = QStringLiteral(
          "CASE WHEN Ventas.Id IN (%1) THEN 'TIMBRADO PENDIENTE' ELSE Ventas.Comprobante END").arg(pendientes);
      conteo = QStringLiteral(
                   "SELECT (SELECT coalesce(sum(Ventas), 0) FROM VentasPorDia WHERE contiene_texto(Comprobante, ?2)) - "
                   "(SELECT count(*) FROM Ventas CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id "
                   "IN (%1) AND strftime('%d/%m/%Y', Ventas.Fecha) IS NOT NULL AND contiene_texto(Ventas.Comprobante, ?2)) + "
                   "(SELECT count(*) FROM Ventas CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id "
                   "IN (%1) AND contiene_texto('TIMBRADO PENDIENTE', ?2)) + "
                   "(SELECT count(*) FROM Ventas INDEXED BY Ventas_FechaMostrada CROSS JOIN Clientes ON "
                   "Ventas.Id_Cliente = Clientes.Id WHERE strftime('%d/%m/%Y', Ventas.Fecha) IS NULL AND Ventas.Id NOT "
                   "IN (%1) AND contiene_texto(Ventas.Comprobante, ?2)), (SELECT max(Id) FROM Ventas)")
                   .arg(pendientes);
      dias = QStringLiteral("SELECT Dia, sum(Ventas) FROM VentasPorDia WHERE Dia IN (SELECT Dia FROM VentasPorDia WHERE "
                            "contiene_texto(Comprobante, ?) AND Ventas > 0) GROUP BY Dia");
      hallar = QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN "
                              "(SELECT Id FROM Ventas INDEXED BY Ventas_FechaMostrada WHERE strftime('%d/%m/%Y', Fecha) "
                              "IN (%1) OR strftime('%d/%m/%Y', Fecha) IS NULL UNION ") + pendientes +
               QStringLiteral(") AND contiene_texto(") + mostrado + QStringLiteral(", ?2) ORDER BY Ventas.Id");
    } else if (columna == 5 || columna == 6) {
      // The column as the list shows it.
      const QString mostrada = columna == 5 ? QStringLiteral("Ventas.Folio")
                                            : QStringLiteral("printf('%.*f', ?1, Ventas.Total / 10000.0)");
      const int caja = columna == 5 ? 0 : 1;
      const auto sana = SinRaras(caja);
      if (!sana) return false;
      if (*sana && !SoloCifras(texto)) {
        // Whole-number folios and totals show only digits, points and minus signs: no sale is read.
        filtrada = Consulta(QString::fromLatin1(kColumnasDeVentas) +
                                QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id "
                                               "WHERE 0 ORDER BY Ventas.Id"),
                            {static_cast<qint64>(decimales)});
        filtrada.conteo = QStringLiteral("SELECT 0");
        filtrada.parametrosConteo = {};
        return true;
      } else if (*sana && !texto.isEmpty() && texto.size() <= 2 && columna == 6 && decimales >= 3 && decimales <= 6) {
        // A piece of one or two characters of a total shown with three to six decimals: the sales
        // whose text with those decimals holds it, kept in order (with the decimals of each text that
        // holds it) and counted for each of them.
        siempre = true;
        conteo = QStringLiteral("SELECT coalesce((SELECT Ventas FROM ConteosDeCortasDecimales WHERE Decimales = ?1 AND "
                                "Grama = ?2), 0), 0");
        hallar = QStringLiteral("FROM VentasCortasDecimales CROSS JOIN Ventas ON Ventas.Id = VentasCortasDecimales.Id CROSS "
                                "JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE VentasCortasDecimales.Grama = ?2 "
                                "AND VentasCortasDecimales.Mascara & (1 << ?1) ORDER BY VentasCortasDecimales.Id");
        antes = QStringLiteral("SELECT count(*) FROM VentasCortasDecimales WHERE Grama = ?2 AND Mascara & (1 << ?1) AND "
                               "Id %1 ?3");
      } else if (*sana && !texto.isEmpty() && texto.size() <= 2 && (columna == 5 || decimales == 2)) {
        // A piece of one or two characters: the sales that hold it, kept in order and counted.
        siempre = true;
        conteo = QStringLiteral("SELECT coalesce((SELECT Ventas FROM ConteosDeCortas WHERE Caja = %1 AND Grama = ?2), 0), 0")
                     .arg(caja);
        hallar = QStringLiteral("FROM VentasCortas CROSS JOIN Ventas ON Ventas.Id = VentasCortas.Id CROSS JOIN Clientes ON "
                                "Ventas.Id_Cliente = Clientes.Id WHERE VentasCortas.Caja = %1 AND VentasCortas.Grama = ?2 "
                                "ORDER BY VentasCortas.Id")
                     .arg(caja);
        // The pieces are kept only for sales with a customer, as their count above takes them.
        if (columna == 6)
          antes = QStringLiteral("SELECT count(*) FROM VentasCortas WHERE Caja = 1 AND Grama = ?2 AND Id %1 ?3");
      } else if (auto frase = FraseDeTextos(columna == 5    ? QStringLiteral("Folio")
                                            : decimales == 2 ? QStringLiteral("Total")
                                                             : QStringLiteral("Total%1").arg(decimales),
                                            texto);
                 frase && (columna == 5 || (decimales >= 2 && decimales <= 6))) {
        valores.emplace_back(*frase);
        enOrden = true;
        // The total with other than two decimals is in an index of its own, a column per decimals.
        const QLatin1String indice(columna == 6 && decimales != 2 ? "VentasTotales" : "VentasTextos");
        // Each sale the index gives is checked and its customer found in a narrow index by Id, not in
        // the sale with its stored files.
        const QString halladas = QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?3").arg(indice);
        conteo = QStringLiteral("SELECT count(*), (SELECT max(Id) FROM Ventas) FROM Ventas INDEXED BY Ventas_Textos "
                                "CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN (%1) AND "
                                "contiene_texto(%2, ?2)")
                     .arg(halladas, mostrada);
        hallar = QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN "
                                "(%1) AND contiene_texto(%2, ?2) ORDER BY Ventas.Id")
                     .arg(halladas, mostrada);
        if (columna == 6)
          antes = QStringLiteral("SELECT count(*) FROM Ventas INDEXED BY Ventas_Textos CROSS JOIN Clientes ON "
                                 "Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN (SELECT rowid FROM %1 WHERE %1 MATCH "
                                 "?3 AND rowid %3 ?4) AND contiene_texto(%2, ?2)")
                      .arg(indice, mostrada, QStringLiteral("%1"));
      } else {
        conteo = QStringLiteral("SELECT count(*), (SELECT max(Id) FROM Ventas) FROM Ventas INDEXED BY Ventas_Cuenta "
                                "CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE contiene_texto(%1, ?2)")
                     .arg(mostrada);
        hallar = QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN "
                                "(SELECT Id FROM Ventas INDEXED BY Ventas_Cuenta WHERE contiene_texto(%1, ?2)) ORDER BY "
                                "Ventas.Id")
                     .arg(mostrada);
        // Those before or after a sale, in the narrow index that begins with the Id.
        if (columna == 6)
          antes = QStringLiteral("SELECT count(*) FROM Ventas INDEXED BY Ventas_Textos CROSS JOIN Clientes ON "
                                 "Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id %2 ?3 AND contiene_texto(%1, ?2)")
                      .arg(mostrada, QStringLiteral("%1"));
      }
    } else {
      return false;
    }
    Recordset r;
    {
      Conexion cx(*GestorBD);
      r = GestorBD->RetornarDatos(conteo, valores);
    }
    if (!r.Abierto()) return false;
    const qint64 halladas = r.Campo(0, 0).Entero(), total = r.Campo(0, 1).Entero();
    // The days found, with the sales of those days (all of them are gathered to look at).
    Recordset d;
    qint64 leidas = halladas;
    if (!dias.isEmpty() && PocasVentas(halladas, total, enOrden)) {
      {
        Conexion cx(*GestorBD);
        d = GestorBD->RetornarDatos(dias, {texto});
      }
      if (!d.Abierto()) return false;
      leidas = 0;
      for (int i = 0; i < d.Filas(); ++i) leidas += d.Campo(i, 1).Entero();
    }
    // SQLite takes some 32,000 values in a statement: more days than that are walked.
    if (siempre || (PocasVentas(leidas, total, enOrden) && d.Filas() <= 30000)) {
      if (!dias.isEmpty()) {
        QStringList marcas;
        for (int i = 0; i < d.Filas(); ++i) {
          valores.emplace_back(d.Campo(i, 0).Texto());
          marcas << QStringLiteral("?%1").arg(valores.size());
        }
        // No day: no sale (an empty list is no list to SQLite). The date's statement then has no
        // marker past the decimals, and a statement given more values than it has fails: the key
        // is not bound (the kind's statement still compares it).
        hallar = hallar.arg(marcas.isEmpty() ? QStringLiteral("NULL") : marcas.join(u','));
        if (marcas.isEmpty() && columna == 1) valores.erase(valores.begin() + 1, valores.end());
      }
      filtrada = Consulta(QString::fromLatin1(kColumnasDeVentas) + hallar, valores);
    } else {
      Consulta general = base;
      general.filtro = nullptr;
      filtrada = FiltrarConsulta(general, 7, columna, texto);
    }
    // Counted above: the count is that number.
    filtrada.conteo = QStringLiteral("SELECT ?");
    filtrada.parametrosConteo = {halladas};
    // Buscar, over the rows found: the first that begins with the same text.
    if (columna >= 1 && columna <= 3)
      filtrada.primera = [columna, texto, halladas](int c, const QString& t, int& posicion) {
        return c == columna && t == texto && PrimeraVenta(c, t, halladas, posicion);
      };
    // The kind and the folio: a key that no sale's text begins with, however many hold it, is told
    // from the indexes; otherwise the rows found are walked to the first that begins with it.
    if (columna == 4 || columna == 5)
      filtrada.primera = [columna, texto](int c, const QString& t, int& posicion) {
        if (c != columna || t != texto || t.isEmpty()) return false;
        // The key as the statements compare it (bound as UTF-8, read back without a leading mark).
        const QString clave = QString::fromUtf8(t.toUtf8());
        if (!(columna == 4 ? NingunTipoEmpieza(clave) : NingunFolioEmpieza(clave))) return false;
        posicion = -1;
        return true;
      };
    // The total: the first sale that begins with the key, by the index of the totals' texts.
    if (columna == 6 && !antes.isEmpty())
      filtrada.primera = [texto, halladas, antes, decimales, valores](int c, const QString& t, int& posicion) {
        return c == 6 && t == texto && PrimerTotal(QString::fromUtf8(t.toUtf8()), decimales, halladas, antes, valores, posicion);
      };
    return true;
  };
  return c;
}

QString FormaDePagoDefault() {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Codigo, FormaDePago FROM FormasDePago WHERE DefaultVentas = -1 ORDER BY Id"));
  }
  if (r.Vacio()) return {};
  return r.Campo(0, 0).Texto() + QStringLiteral(" - ") + r.Campo(0, 1).Texto();
}

} // namespace ConsultasVenta

bool ArticulosDeVenta::Cargar() {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT Codigo, Articulo, Precio, IVA FROM Articulos ORDER BY Codigo"));
  }
  porCodigo_.clear();
  if (!r.Abierto()) return false;
  for (int i = 0; i < r.Filas(); ++i) {
    const QString codigo = r.Campo(i, 0).Texto();
    // The first of equal codes, as a forward search finds it.
    if (!porCodigo_.contains(codigo)) porCodigo_.insert(codigo, {r.Campo(i, 1).Texto(), r.Campo(i, 2).Importe(), r.Campo(i, 3).Importe()});
  }
  return true;
}

std::optional<ArticulosDeVenta::Articulo> ArticulosDeVenta::Buscar(const QString& codigo) const {
  const auto it = porCodigo_.constFind(codigo);
  if (it == porCodigo_.constEnd()) return std::nullopt;
  return *it;
}
