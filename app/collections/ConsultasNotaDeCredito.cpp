#include "collections/ConsultasNotaDeCredito.h"

#include "collections/ConsultasRecibo.h"

namespace ConsultasNotaDeCredito {

namespace {

// A stamped, active invoice with something left to credit. Its first term is implied by the rest; it
// is the stamped-sales index's own condition, so that the searches read that index and not every sale.
const QString kFacturaConSaldo = QStringLiteral(
    "COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA' AND TRIM(COALESCE(UUID, '')) <> '' AND Status = 'ACTIVO' AND "
    "COALESCE(Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = Ventas.Id AND "
    "n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0");

} // namespace

Consulta Clientes() {
  // A balance left after the credit notes is a stored balance above zero: each customer's invoices
  // with one are read from their own index, never the ones he has paid.
  return {QStringLiteral("SELECT Id, Cliente, RFC FROM Clientes WHERE EXISTS (SELECT 1 FROM Ventas INDEXED BY "
                         "Ventas_FacturasConSaldo WHERE Ventas.Id_Cliente = Clientes.Id AND Saldo > 0 AND ") +
          kFacturaConSaldo + QStringLiteral(") ORDER BY Cliente")};
}

Consulta Facturas(qint32 idCliente) {
  // The customer's stamped invoices are walked in their own index's order (Id): a page reads its
  // rows whole and stops; the count reads the index alone. Named, so that no other index of the
  // customer's sales makes the page read or sort them all.
  const QString candidatas =
      QStringLiteral("FROM Ventas INDEXED BY Ventas_PorAcreditar WHERE Id_Cliente = ? AND ") + kFacturaConSaldo;
  Consulta c{QStringLiteral("SELECT Id, strftime('%d/%m/%Y', Fecha) AS Fecha, Comprobante || ' ' || COALESCE(Serie, '') || "
                            "' ' || printf('%08d', Folio) AS Compr, printf('%.2f', Total / 10000.0) AS Total, "
                            "printf('%.2f', COALESCE(Pagado, 0) / 10000.0) AS Pagado, "
                            "printf('%.2f', COALESCE(Saldo, 0) / 10000.0) AS Saldo ") +
                 candidatas + QStringLiteral(" ORDER BY Ventas.Id"),
             {static_cast<qint64>(idCliente)}};
  c.conteo = QStringLiteral("SELECT count(*) ") + candidatas;
  c.parametrosConteo = {static_cast<qint64>(idCliente)};
  c.filtro = ConsultasRecibo::FiltroPorDia(c, c.sentencia.left(c.sentencia.indexOf(QStringLiteral(" FROM Ventas"))),
                                           kFacturaConSaldo, QStringLiteral("ORDER BY Ventas.Id"));
  return c;
}

Consulta TiposDeRelacion() { return {QStringLiteral("SELECT Id, Codigo, Descripcion FROM Tipos_Relacion ORDER BY Id")}; }

Consulta FormasDePago() {
  return {QStringLiteral("SELECT Id, Codigo, FormaDePago FROM FormasDePago ORDER BY Codigo")};
}

} // namespace ConsultasNotaDeCredito
