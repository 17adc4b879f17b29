#include "collections/ConsultasNotaDeCredito.h"

#include "collections/ConsultasRecibo.h"
#include "masterdata/Clientes.h"

namespace ConsultasNotaDeCredito {

namespace {

// A stamped, active invoice with a stored balance and something of it left to credit. Its first term
// is implied by the rest; it is the stamped-sales index's own condition, so that the searches read
// that index and not every sale. The database keeps each customer's count of them (ClientesPorAcreditar).
const QString kFacturaConSaldo = QStringLiteral(
    "COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA' AND TRIM(COALESCE(UUID, '')) <> '' AND Status = 'ACTIVO' AND "
    "Saldo > 0 AND COALESCE(Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = Ventas.Id AND "
    "n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0");

} // namespace

Consulta Clientes() {
  // The database keeps the customers who have such an invoice, with their names (ClientesPorAcreditar)
  // and how many they are (ConteosPorAcreditar): a page is read in the list's order from their own
  // index, whatever the customers hold or have paid. Ties of a name go by Id, as the customers'
  // index by name gives them.
  const QString de = QStringLiteral(
      "FROM ClientesPorAcreditar INDEXED BY ClientesPorAcreditar_Cliente CROSS JOIN Clientes ON Clientes.Id = "
      "ClientesPorAcreditar.Id_Cliente WHERE ClientesPorAcreditar.Existe AND ClientesPorAcreditar.Facturas > 0");
  const QString columnas = QStringLiteral("SELECT Clientes.Id AS Id, Clientes.Cliente AS Cliente, Clientes.RFC AS RFC ");
  Consulta c{columnas + de + QStringLiteral(" ORDER BY ClientesPorAcreditar.Cliente, ClientesPorAcreditar.Id_Cliente")};
  c.inversa = columnas + de + QStringLiteral(" ORDER BY ClientesPorAcreditar.Cliente DESC, ClientesPorAcreditar.Id_Cliente DESC");
  c.conteo = QStringLiteral("SELECT COALESCE((SELECT Clientes FROM ConteosPorAcreditar WHERE Id = 1), (SELECT count(*) ") +
             de + QStringLiteral("))");
  // Its find box reads the customers' texts index or their pieces, as every customer search does.
  ::Clientes::ListaDeClientes l;
  l.columnas = columnas;
  l.tablas = QStringLiteral("Clientes JOIN ClientesPorAcreditar ON ClientesPorAcreditar.Id_Cliente = Clientes.Id");
  l.trasPiezas = QStringLiteral("CROSS JOIN ClientesPorAcreditar ON ClientesPorAcreditar.Id_Cliente = PiezasDeClientes.Id "
                                "CROSS JOIN Clientes ON Clientes.Id = PiezasDeClientes.Id");
  l.condicion = QStringLiteral("ClientesPorAcreditar.Existe AND ClientesPorAcreditar.Facturas > 0");
  l.orden = QStringLiteral("ORDER BY ClientesPorAcreditar.Cliente, ClientesPorAcreditar.Id_Cliente");
  l.inversa = QStringLiteral("ORDER BY ClientesPorAcreditar.Cliente DESC, ClientesPorAcreditar.Id_Cliente DESC");
  l.cajas = {-1, 1, 2};
  l.conteoDePiezas = QStringLiteral("PorAcreditar");
  l.total = c.conteo;
  l.general = c;
  // Buscar in the name finds its row in the list's own index; in the RFC, the customers whose RFC
  // begins with the key are read in the RFCs' index.
  l.porTexto = ::Clientes::OrdenPorNombre(1, de, QStringLiteral("ClientesPorAcreditar.Cliente"),
                                          QStringLiteral("ClientesPorAcreditar.Id_Cliente"));
  l.porTexto->otras.push_back(
      {2,
       QStringLiteral("FROM Clientes INDEXED BY Clientes_RFC CROSS JOIN ClientesPorAcreditar ON "
                      "ClientesPorAcreditar.Id_Cliente = Clientes.Id WHERE ") + l.condicion,
       QStringLiteral("Clientes.RFC"), QStringLiteral("Clientes.RFC")});
  c.primera = PrimeraPorOrden(*l.porTexto);
  c.filtro = ::Clientes::FiltroDeBusqueda(l);
  return c;
}

Consulta Facturas(qint32 idCliente) {
  // The customer's stamped invoices are walked in their own index's order (Id): a page reads its
  // rows whole and stops; the count is the one the database keeps. Named, so that no other index of
  // the customer's sales makes the page read or sort them all.
  const QString candidatas =
      QStringLiteral("FROM Ventas INDEXED BY Ventas_PorAcreditar WHERE Id_Cliente = ? AND ") + kFacturaConSaldo;
  Consulta c{QStringLiteral("SELECT Id, strftime('%d/%m/%Y', Fecha) AS Fecha, Comprobante || ' ' || COALESCE(Serie, '') || "
                            "' ' || printf('%08d', Folio) AS Compr, printf('%.2f', Total / 10000.0) AS Total, "
                            "printf('%.2f', COALESCE(Pagado, 0) / 10000.0) AS Pagado, "
                            "printf('%.2f', COALESCE(Saldo, 0) / 10000.0) AS Saldo ") +
                 candidatas + QStringLiteral(" ORDER BY Ventas.Id"),
             {static_cast<qint64>(idCliente)}};
  c.conteo = QStringLiteral("SELECT COALESCE((SELECT Facturas FROM ClientesPorAcreditar WHERE Id_Cliente = ?), 0)");
  c.parametrosConteo = {static_cast<qint64>(idCliente)};
  const QString columnas = c.sentencia.left(c.sentencia.indexOf(QStringLiteral(" FROM Ventas")));
  const QString orden = QStringLiteral("ORDER BY Ventas.Id");
  const auto porDia = ConsultasRecibo::FiltroPorDia(c, columnas, kFacturaConSaldo, orden);
  const auto porTexto = ConsultasRecibo::FiltroPorTextos(
      c, columnas, kFacturaConSaldo, orden,
      {{2, QStringLiteral("Comprobante || ' ' || COALESCE(Serie, '') || ' ' || printf('%08d', Folio)"), true},
       {3, QStringLiteral("printf('%.2f', Total / 10000.0)"), false}});
  using Forma = ConsultasRecibo::ColumnaDeBuscar::Forma;
  c.filtro = ConsultasRecibo::ConBuscar(
      [porDia, porTexto](int columna, const QString& texto, Consulta& filtrada) {
        return columna == 1 ? porDia(columna, texto, filtrada) : porTexto(columna, texto, filtrada);
      },
      c, 6, kFacturaConSaldo,
      {{2, Forma::Comprobante, {}},
       {3, Forma::Total, QStringLiteral("printf('%.2f', Total / 10000.0)")},
       {4, Forma::Importe, {}},
       {5, Forma::SaldoGuardado, QStringLiteral("printf('%.2f', COALESCE(Saldo, 0) / 10000.0)")}});
  return c;
}

Consulta TiposDeRelacion() { return {QStringLiteral("SELECT Id, Codigo, Descripcion FROM Tipos_Relacion ORDER BY Id")}; }

Consulta FormasDePago() {
  return {QStringLiteral("SELECT Id, Codigo, FormaDePago FROM FormasDePago ORDER BY Codigo, Id")};
}

} // namespace ConsultasNotaDeCredito
