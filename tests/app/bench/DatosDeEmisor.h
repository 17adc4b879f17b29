#pragma once
// Data like a real issuer's for the screen benchmarks, at any number of sales: three lines a sale,
// two invoices in three stamped (UUID, seals, the stored XML), one sale in twenty cancelled, one in
// ten in dollars at a rate with four decimals, 16 % of the sales with a payment receipt and 6.5 %
// with a credit note (both stamped), 2,000 customers (one per 50 sales above 100,000), customer 1
// holding one sale in twenty (two in three of them stamped invoices with a balance, which the
// payment-receipt window lists). Four years of sales, each at its time of day.
#include <QFile>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

namespace DatosDeEmisor {

inline int Clientes(int ventas) { return ventas > 100000 ? ventas / 50 : 2000; }

// The sales of customer 1: one in twenty.
inline int VentasDelClienteGrande(int ventas) { return ventas / 20; }

inline QString Sql(int ventas) {
  return QStringLiteral(R"(
BEGIN;
UPDATE Empresa SET Nombre = 'EMPRESA DE PRUEBA SA' WHERE Id = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Email) SELECT i, printf('C%05d', i),
  'CLIENTE NÚMERO ' || (i % 1500) || ' SA DE CV', printf('XAX%06d%03d', i, i % 1000), printf('cliente%d@ejemplo.mx', i) FROM n;
-- The lines' prices and quantities, as functions of the sale and the line.
CREATE TEMP TABLE Montos AS
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
SELECT i, (5 + (i * 3) % 200) * 10000 AS p0, 1 + i % 5 AS q0, (5 + (i * 3 + 1) % 200) * 10000 AS p1, 1 + (i + 1) % 5 AS q1,
  (5 + (i * 3 + 2) % 200) * 10000 AS p2, 1 + (i + 2) % 5 AS q2 FROM n;
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Alicuota, IVA_Retenido, Status, Moneda, Cotizacion, FormaDePago, PagoEn, Uso_Del_CFDI, UUID, FechaTimbrado,
  NumCertificadoSAT, SellorEmisor, SelloPac, CadenaPac, Pagado, Saldo, Total_NC, Archivo_XML)
SELECT i, CASE WHEN i % 20 = 1 THEN 1 ELSE 2 + (i * 7919) % (%2 - 1) END,
  datetime('2022-01-01 08:00:00', '+' || (i * 126144000 / %1) || ' seconds'),
  CASE WHEN i % 3 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, CASE WHEN i % 3 = 0 THEN 'N' ELSE 'A' END, i,
  s, 0, s, s * 16 / 100, s * 116 / 100, 16, 0,
  CASE WHEN i % 20 = 7 THEN 'CANCELADO' ELSE 'ACTIVO' END, CASE WHEN i % 10 = 3 THEN 'USD' ELSE 'MN' END,
  CASE WHEN i % 10 = 3 THEN 175321 ELSE 10000 END, '03 - Transferencia electrónica de fondos',
  CASE WHEN i % 6 = 1 THEN 'PPD' ELSE 'PUE' END, 'G03',
  CASE WHEN i % 3 <> 0 THEN printf('%08x-%04x-4%03x-a%03x-%012x', i, i % 65536, i % 4096, (i * 7) % 4096, i * 2654435761 % 281474976710656) END,
  CASE WHEN i % 3 <> 0 THEN datetime('2022-01-01 08:05:00', '+' || (i * 126144000 / %1) || ' seconds') END,
  CASE WHEN i % 3 <> 0 THEN '00001000000504465028' END,
  CASE WHEN i % 3 <> 0 THEN substr(hex(zeroblob(172)), 1, 344) END,
  CASE WHEN i % 3 <> 0 THEN substr(hex(zeroblob(172)), 1, 344) END,
  CASE WHEN i % 3 <> 0 THEN '||1.1|' || i || '|2022-01-01T08:05:00|SPR190613I52|' || substr(hex(zeroblob(40)), 1, 80) || '||' END,
  -- Receipts pay half of a PPD invoice; PUE sales are paid when made; credit notes take a tenth.
  CASE WHEN i % 6 = 1 THEN s * 58 / 100 WHEN i % 6 = 5 THEN 0 ELSE s * 116 / 100 END,
  CASE WHEN i % 6 = 1 THEN s * 58 / 100 WHEN i % 6 = 5 THEN s * 116 / 100 ELSE 0 END,
  CASE WHEN i % 15 = 5 THEN s * 116 / 1000 ELSE 0 END,
  CASE WHEN i % 3 <> 0 THEN zeroblob(1800) END
FROM (SELECT i, p0 * q0 + p1 * q1 + p2 * q2 AS s FROM Montos);
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, PrecioUnitario,
  Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total)
SELECT i, printf('ART%04d', (i * 3 + k) % 200), '31161500', 'H87', 'PZA', 'Artículo de ferretería ' || ((i * 3 + k) % 200),
  p, q, p * q, 0, p * q, p * q * 16 / 100, p * q * 116 / 100
FROM (SELECT i, 0 AS k, p0 AS p, q0 AS q FROM Montos UNION ALL SELECT i, 1, p1, q1 FROM Montos
      UNION ALL SELECT i, 2, p2, q2 FROM Montos) ORDER BY i, k;
INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, Cotizacion, UUID, FechaTimbrado,
  FormaDePago, NumParcialidad, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto, Archivo_XML)
SELECT Id, datetime(Fecha, '+20 days'), 'RECIBO', 'P', Id, CASE WHEN Id % 40 = 13 THEN 'CANCELADO' ELSE 'ACTIVO' END,
  Moneda, Cotizacion, printf('%08x-0000-4000-b000-%012x', Id, Id), datetime(Fecha, '+20 days'), '03', 1, Total, Pagado,
  Total - Pagado, zeroblob(1500)
FROM Ventas WHERE Id % 6 = 1 AND Id % 25 <> 1;
INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Serie, Folio, SubTotal, IVA, Total, Alicuota, Status, UUID,
  Fecha_Timbrado, Id_Tipo_Relacion, Id_FormaDePago, Archivo_XML)
SELECT Id, datetime(Fecha, '+10 days'), 'NC', Id, Total_NC * 100 / 116, Total_NC - Total_NC * 100 / 116, Total_NC, 16,
  CASE WHEN Id % 30 = 20 THEN 'CANCELADO' ELSE 'ACTIVO' END, printf('%08x-0000-4000-c000-%012x', Id, Id),
  datetime(Fecha, '+10 days'), 1, 1, zeroblob(1500)
FROM Ventas WHERE Total_NC > 0;
DROP TABLE Montos;
COMMIT;

)")
      .arg(ventas)
      .arg(Clientes(ventas));
}

// A copy of the template at `ruta` holding `ventas` sales of that data.
inline bool Crear(const QString& plantilla, const QString& ruta, int ventas) {
  QFile::remove(ruta);
  if (!QFile::copy(plantilla, ruta)) return false;
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) return false;
  char* error = nullptr;
  const bool bien = sqlite3_exec(db, Sql(ventas).toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!bien) std::fprintf(stderr, "%s\n", error);
  sqlite3_free(error);
  sqlite3_close(db);
  return bien;
}

} // namespace DatosDeEmisor
