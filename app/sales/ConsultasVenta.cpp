#include "sales/ConsultasVenta.h"

#include "core/ConsultaPaginada.h"
#include "core/Recordset.h"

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
// at a time (256 rows, each looked at in its one column).
bool PocasVentas(qint64 halladas, qint64 total) { return halladas * halladas <= 50 * qMax<qint64>(total, 1); }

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
  // among the customers, and their sales by the customer index. The date, the folio and the total
  // are in the account index, far narrower than the sales with their stored files: the sales that
  // show the text are found there. Either way the sales found are counted there too, however many
  // years of sales the file holds.
  const Consulta base = c;
  c.filtro = [base, decimales](int columna, const QString& texto, Consulta& filtrada) {
    QString conteo, hallar;
    if (columna == 2 || columna == 3) {
      const QString clientes = QStringLiteral("SELECT Id FROM Clientes WHERE contiene_texto(%1, ?2)")
                                   .arg(columna == 2 ? QLatin1String("Cliente") : QLatin1String("RFC"));
      conteo = QStringLiteral("SELECT count(*), (SELECT max(Id) FROM Ventas) FROM Ventas INDEXED BY Ventas_Cliente "
                              "WHERE Id_Cliente IN (") + clientes + u')';
      hallar = QStringLiteral("FROM Ventas INDEXED BY Ventas_Cliente INNER JOIN Clientes ON Ventas.Id_Cliente = "
                              "Clientes.Id WHERE Ventas.Id_Cliente IN (") + clientes + QStringLiteral(") ORDER BY Ventas.Id");
    } else if (columna == 1 || columna == 5 || columna == 6) {
      // The column as the list shows it.
      const QString mostrada = columna == 1   ? QStringLiteral("strftime('%d/%m/%Y', Ventas.Fecha)")
                               : columna == 5 ? QStringLiteral("Ventas.Folio")
                                              : QStringLiteral("printf('%.*f', ?1, Ventas.Total / 10000.0)");
      conteo = QStringLiteral("SELECT count(*), (SELECT max(Id) FROM Ventas) FROM Ventas INDEXED BY Ventas_Cuenta "
                              "CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE contiene_texto(%1, ?2)")
                   .arg(mostrada);
      hallar = QStringLiteral("FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE Ventas.Id IN "
                              "(SELECT Id FROM Ventas INDEXED BY Ventas_Cuenta WHERE contiene_texto(%1, ?2)) ORDER BY "
                              "Ventas.Id")
                   .arg(mostrada);
    } else {
      return false;
    }
    const Parametros valores{static_cast<qint64>(decimales), texto};
    Recordset r;
    {
      Conexion cx(*GestorBD);
      r = GestorBD->RetornarDatos(conteo, valores);
    }
    if (!r.Abierto()) return false;
    const qint64 halladas = r.Campo(0, 0).Entero();
    if (PocasVentas(halladas, r.Campo(0, 1).Entero())) {
      filtrada = Consulta(QString::fromLatin1(kColumnasDeVentas) + hallar, valores);
    } else {
      Consulta general = base;
      general.filtro = nullptr;
      filtrada = FiltrarConsulta(general, 7, columna, texto);
    }
    // Counted above: the count is that number.
    filtrada.conteo = QStringLiteral("SELECT ?");
    filtrada.parametrosConteo = {halladas};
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
