/*
 * Looks for stored amounts that are not numbers and builds the Spanish text that names the
 * document, the column and the value. The invoice check goes from the invoice's own row to its
 * receipts and then its credit notes, and stops at the first bad value. The checks on rows already
 * read share EsNumeroGuardado, while CondicionNoNumerica puts a like test into SQL. Except in
 * VentaNoNumerica, which always gives a name, an empty text means that nothing was found.
 */
#include "records/ImportesGuardados.h"

#include "core/ManejadorBD.h"
#include "core/NumeroGuardado.h"
#include "core/Recordset.h"
#include "records/Ventas.h"

namespace {

// "Columna = «valor»", the value cut short.
QString ValorMostrado(const QString& columna, const Valor& v) {
  QString texto = v.EsBlob() ? QStringLiteral("(datos binarios)") : v.Texto();
  // A text of 25 characters shows its first 20 and the ellipsis; one of exactly 20 is shown whole.
  if (texto.size() > 20) texto = texto.left(20) + QStringLiteral("…");
  return QStringLiteral("%1 = «%2»").arg(columna, texto);
}

// The first row of `r` holding, from column `desde` on, an amount that is no number, and that
// amount as the box shows it; row -1 when there is none.
std::pair<int, QString> PrimeroNoNumerico(const Recordset& r, int desde) {
  // Goes row by row, so the result follows the query's ORDER BY and, within a row, its column
  // order.
  for (int f = 0; f < r.Filas(); ++f)
    for (int c = desde; c < r.Columnas(); ++c)
      if (!EsNumeroGuardado(r.Campo(f, c))) return {f, ValorMostrado(r.NombresColumnas()[c], r.Campo(f, c))};
  return {-1, {}};
}

} // namespace

QString ImporteNoNumericoDeFactura(qint32 idVenta, const QString& noHecho) {
  Ventas v;
  // An invoice that cannot be loaded gives the same empty answer as one whose amounts are all
  // numbers.
  if (!v.Cargar(idVenta)) return {};
  // The invoice's own row, as the sale's save names it.
  if (QString aviso = v.ValorNoNumerico({}, noHecho); !aviso.isEmpty()) return aviso;
  // Named as the sale's own box names it.
  const QString serie = v.Serie().trimmed();
  const QString factura = QStringLiteral("la %1 %2%3").arg(v.Comprobante().trimmed().toLower(),
                                                           serie.isEmpty() ? QString() : serie + u' ',
                                                           QString::number(v.Folio()));
  // Declared outside the block because both results are still read after the connection object is
  // gone.
  Recordset recibos, notas;
  {
    Conexion c(*GestorBD);
    // The column order matters here and in the notes query: nombre reads series and folio from
    // columns 0 and 1, and the amounts are checked from column 2 on.
    recibos = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Serie, Folio, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto FROM Recibos WHERE Id_Factura = ? "
                       "AND status = 'ACTIVO' ORDER BY Id"),
        {static_cast<qint64>(idVenta)});
    // Pending notes are included as well as active ones, whereas receipts count only while active.
    notas = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Serie, Folio, SubTotal, IVA, Total FROM Notas_de_Creditos WHERE Id_Venta = ? AND Status "
                       "IN ('ACTIVO', 'PENDIENTE') ORDER BY Id"),
        {static_cast<qint64>(idVenta)});
  }
  // The folio as printed: eight digits when it is a whole number.
  auto nombre = [](const Recordset& r, int f) {
    const QString folio = r.Campo(f, 1).Texto().trimmed();
    bool entero = false;
    const qint64 n = folio.toLongLong(&entero);
    // The minus sign is put before the padding so that eight digits always follow it: 101 becomes
    // 00000101 and -5 becomes -00000005. A folio that is not a whole number stays as stored.
    const QString ocho = entero ? (n < 0 ? QStringLiteral("-%1").arg(-n, 8, 10, QLatin1Char('0'))
                                         : QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')))
                                : folio;
    return folio.isEmpty() ? QStringLiteral("sin folio")
                           : r.Campo(f, 0).Texto().trimmed() + ocho;
  };
  if (const auto [f, valor] = PrimeroNoNumerico(recibos, 2); f >= 0)
    return QStringLiteral("El recibo de pago %1 de %2 guarda un valor que no es un número: %3. %4")
        .arg(nombre(recibos, f), factura, valor, noHecho);
  if (const auto [f, valor] = PrimeroNoNumerico(notas, 2); f >= 0)
    return QStringLiteral("La nota de crédito %1 de %2 guarda un valor que no es un número: %3. %4")
        .arg(nombre(notas, f), factura, valor, noHecho);
  return {};
}

QString ImporteNoNumericoDeFila(const QString& tabla, const QStringList& columnas, qint32 id, const QString& documento,
                                const QString& noHecho) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    // Table and column names cannot be bound as parameters, so they go into the statement as given
    // and must be valid SQL names; only the id is bound. An id with no row leaves the result
    // empty, and so the answer too.
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?").arg(columnas.join(QStringLiteral(", ")), tabla),
                                {static_cast<qint64>(id)});
  }
  if (const auto [f, valor] = PrimeroNoNumerico(r, 0); f >= 0)
    return QStringLiteral("%1 guarda un valor que no es un número: %2. %3").arg(documento, valor, noHecho);
  return {};
}

QString VentaNoNumerica(qint32 idVenta) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Ventas WHERE Id = ?"), {static_cast<qint64>(idVenta)});
  }
  // Without a row there is no series or folio to name, so the id stands in: "la venta 57".
  if (r.Filas() == 0) return QStringLiteral("la venta %1").arg(idVenta);
  const QString serie = r.Campo(0, QStringLiteral("Serie")).Texto().trimmed();
  const QString nombre = QStringLiteral("la %1 %2%3").arg(r.Campo(0, QStringLiteral("Comprobante")).Texto().trimmed().toLower(),
                                                          serie.isEmpty() ? QString() : serie + u' ',
                                                          QString::number(r.Campo(0, QStringLiteral("Folio")).Entero()));
  // The amount columns in the record's order.
  for (const EntidadBD::Columna& c : Ventas::TablaBD().columnas) {
    // Only amount and real columns are checked; a bad value in a column of another type is not
    // reported here.
    if (c.tipo != EntidadBD::Tipo::Importe && c.tipo != EntidadBD::Tipo::Real) continue;
    const QString columna = QString::fromLatin1(c.nombre);
    const int k = r.IndiceColumna(columna);
    // A column of the record that the table lacks gives a negative index and is passed over.
    if (k >= 0 && !EsNumeroGuardado(r.Campo(0, k))) return nombre + QStringLiteral(" (%1)").arg(ValorMostrado(columna, r.Campo(0, k)));
  }
  return nombre;
}

QString AvisoDeSumaNoCalculable(const QString& venta) {
  return QStringLiteral("Los totales no se pueden calcular: %1 guarda un valor que no es un número donde va un "
                        "importe. Corrija esa venta y vuelva a consultar.")
      .arg(venta);
}

QString CondicionNoNumerica(const QString& columna) {
  // Integers and NULL fail both halves, so they count as no problem: 150.5 gives false, 'NaN' kept
  // as text gives true, and 1e19 gives true because it is not below the limit. The column name is
  // put in at all three places.
  return QStringLiteral("(typeof(%1) IN ('text', 'blob') OR (typeof(%1) = 'real' AND NOT abs(%1) < "
                        "9223372036854775808.0))")
      .arg(columna);
}
