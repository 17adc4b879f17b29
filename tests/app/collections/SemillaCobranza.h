#pragma once
#include <QString>
// A receivables fixture: peso and dollar invoices and sales notes of four customers, two of them
// with the same name; receipts (one cancelled and substituted) and credit notes (one cancelled).
// Ventas.Pagado / Total_NC / Saldo agree with the active receipts and credit notes, so the
// balances can be checked against sums over the receipts and credit notes themselves.
// Amounts in ten-thousandths.
inline const char* kSemillaCobranza = R"(
UPDATE Empresa SET Nombre = 'EMPRESA DE PRUEBA SA', RFC = 'EKU9003173C9', Calle = 'AV. JUAREZ', NumExterior = '100',
  Colonia = 'CENTRO', Municipio = 'CUAUHTEMOC', Estado = 'CIUDAD DE MEXICO', CP = '06000' WHERE Id = 1;
INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Contacto, Telefono, celular, Email) VALUES
  (1, 'C001', 'ACME', 'AAA010101AAA', 'Ana Uno', '5550001', '5510001', 'uno@acme.mx'),
  (2, 'C002', 'ACME', 'BBB010101BBB', 'Beto Dos', '5550002', '5510002', 'dos@acme.mx'),
  (3, 'C003', 'BETA', 'CCC010101CCC', '', '', '', ''),
  (4, 'C004', 'ZETA', 'DDD010101DDD', '', '', '', '');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Status, Moneda, Cotizacion, Pagado, Total_NC, Saldo) VALUES
  (1, 1, '2026-11-05 10:00:00', 'FACTURA', 'A', 1, 10000000, 0, 10000000, 1600000, 11600000, 'ACTIVO', 'MN', 10000, 0, 1600000, 11600000),
  (2, 1, '2026-11-06 00:00:00', 'NOTA DE VENTA', '', 45, 5000000, 500000, 4500000, 720000, 5220000, 'ACTIVO', 'MN', 10000, 2000000, 0, 3220000),
  (3, 1, '2026-11-07 00:00:00', 'FACTURA', 'A', 2, 1000000, 0, 1000000, 160000, 1160000, 'ACTIVO', 'USD', 175000, 160000, 0, 1000000),
  (4, 2, '2026-11-08 00:00:00', 'FACTURA', 'A', 3, 5000000, 0, 5000000, 800000, 5800000, 'ACTIVO', 'MN', 10000, 0, 0, 5800000),
  (5, 2, '2026-11-09 00:00:00', 'FACTURA', 'A', 4, 8620600, 0, 8620600, 1379300, 9999900, 'CANCELADO', 'MN', 10000, 0, 0, 9999900),
  (6, 3, '2026-11-10 00:00:00', 'FACTURA', 'A', 5, 2000000, 0, 2000000, 320000, 2320000, 'ACTIVO', 'USD', 175000, 2320000, 0, 0),
  (7, 3, '2026-11-11 00:00:00', 'FACTURA', 'A', 6, 862100, 0, 862100, 137900, 1000000, 'ACTIVO', 'MN', 10000, 0, 1000000, 1000000),
  (8, 4, '2026-11-12 00:00:00', 'FACTURA', 'A', 7, 2586200, 0, 2586200, 413800, 3000000, 'CANCELADO', 'MN', 10000, 0, 0, 3000000),
  (9, 1, '2026-11-13 00:00:00', 'NOTA DE VENTA', '', 46, 105000, 0, 105000, 0, 105000, 'ACTIVO', NULL, NULL, 0, 0, 105000);
INSERT INTO Recibos (Id, Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto) VALUES
  (1, 2, '2026-11-20 00:00:00', 'RECIBO', 'P', '1', 'CANCELADO', 'MN', 5220000, 1000000, 4220000),
  (2, 2, '2026-11-21 00:00:00', 'RECIBO', 'P', '2', 'ACTIVO', 'MN', 5220000, 2000000, 3220000),
  (3, 3, '2026-11-22 00:00:00', 'RECIBO', 'P', '3', 'ACTIVO', 'USD', 1160000, 160000, 1000000),
  (4, 6, '2026-11-23 00:00:00', 'RECIBO', 'P', '4', 'ACTIVO', 'USD', 2320000, 2320000, 0);
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Fecha, Serie, Folio, SubTotal, IVA, Total, Status) VALUES
  (1, 1, '2026-11-25 00:00:00', 'NC', 1, 1379300, 220700, 1600000, 'ACTIVO'),
  (2, 4, '2026-11-26 00:00:00', 'NC', 2, 689700, 110300, 800000, 'CANCELADO'),
  (3, 7, '2026-11-27 00:00:00', 'NC', 3, 862100, 137900, 1000000, 'ACTIVO');
)";

// What the active documents of one currency still owe, from the documents' totals less the active
// receipts and the active credit notes (not from the balances stored on the sales).
inline QString SqlPorCobrar(const QString& moneda, const QString& condicion = QStringLiteral("1")) {
  const QString m = QStringLiteral("ifnull(nullif(trim(v.Moneda), ''), 'MN') = '%1' AND v.Status = 'ACTIVO' AND (%2)")
                        .arg(moneda, condicion);
  return QStringLiteral("SELECT (SELECT ifnull(sum(v.Total), 0) FROM Ventas v WHERE %1)"
                        " - (SELECT ifnull(sum(r.ImpPagado), 0) FROM Recibos r JOIN Ventas v ON v.Id = r.Id_Factura"
                        " WHERE r.status = 'ACTIVO' AND %1)"
                        " - (SELECT ifnull(sum(n.Total), 0) FROM Notas_de_Creditos n JOIN Ventas v ON v.Id = n.Id_Venta"
                        " WHERE n.Status = 'ACTIVO' AND %1)")
      .arg(m);
}
