#include "sales/ConsultasVenta.h"

#include "core/Recordset.h"

namespace ConsultasVenta {

Consulta BusquedaDeVentas(int decimales) {
  // Amounts are ten-thousandths and dates "YYYY-MM-DD ...": shown as the window shows them.
  // A sale whose invoice stamping is not settled shows so, not as an ordinary sales note.
  Consulta c{QStringLiteral("SELECT Ventas.Id, strftime('%d/%m/%Y', Ventas.Fecha) AS Fecha, Clientes.Cliente, "
                         "Clientes.RFC, CASE WHEN EXISTS (SELECT 1 FROM IntentosDeTimbrado i WHERE i.Tipo = 'FACTURA' "
                         "AND i.Id_Documento = Ventas.Id AND i.Estado IN ('PREPARADO', 'ENVIADO')) THEN 'TIMBRADO "
                         "PENDIENTE' ELSE Ventas.Comprobante END AS Comprobante, Ventas.Folio, printf('%.*f', ?1, "
                         "Ventas.Total / 10000.0) AS Total FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = "
                         "Clientes.Id ORDER BY Ventas.Id"),
              {static_cast<qint64>(decimales)}};
  // One row per sale with its customer: the join alone counts them, walking the narrowest index
  // that holds the customer and finding each customer by Id. Both are fixed (the index named, the
  // sales first by CROSS JOIN), because sampled statistics (the program's own, gathered on close
  // and after an upgrade) can rate a wider index of the sales as smaller, or prefer a search per
  // customer, and either makes the count slower.
  c.conteo = QStringLiteral("SELECT count(*) FROM Ventas INDEXED BY Ventas_Cliente CROSS JOIN Clientes ON "
                            "Ventas.Id_Cliente = Clientes.Id");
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
