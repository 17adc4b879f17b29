#pragma once
// Data like a real issuer's for the screen benchmarks, at any number of sales: three lines a sale,
// two invoices in three stamped (UUID, seals, the stored XML), one sale in twenty cancelled, one in
// ten in dollars at a rate with four decimals, 16 % of the sales with a payment receipt and 6.5 %
// with a credit note (both stamped), 2,000 customers (one per 50 sales above 100,000), customer 1
// holding one sale in twenty (two in three of them stamped invoices with a balance, which the
// payment-receipt window lists). Four years of sales, each at its time of day.
// What years of stamping leave beside them: the counters at the last folios, one "TIMBRADO" attempt
// in the stamping journal for every stamped invoice, receipt and credit note (the journal never
// deletes one), one document in 250 with a "DESHECHO" attempt before it (a refusal, its folio given
// back and taken again), and 1,000 folios seen held by another document's stamp.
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
UPDATE Folios SET SerieFactura = 'A', SerieNotaDeVenta = 'N', SerieComplementoPago = 'P', SerieNotaCredito = 'NC',
  UltimoFolioFactura = (SELECT MAX(Folio) FROM Ventas WHERE Comprobante = 'FACTURA'),
  UltimoFolioNotaDeVenta = (SELECT MAX(Folio) FROM Ventas WHERE Comprobante = 'NOTA DE VENTA'),
  UltimoFolioComplementoPago = (SELECT MAX(CAST(Folio AS INTEGER)) FROM Recibos),
  UltimoFolioNotaCredito = (SELECT MAX(Folio) FROM Notas_de_Creditos) WHERE Id = 1;
-- The journal as stamping leaves it, in the order the documents were stamped: an invoice a few
-- minutes after its sale (it was the sales note of its own number), a credit note ten days and a
-- receipt twenty days later. The job files lie in the issuer's documents folder; a settled attempt
-- has no owner and no sealed copy.
CREATE TEMP TABLE Timbrados AS
SELECT 'FACTURA' AS Tipo, Id AS Id_Documento, Serie, Folio, 'Factura_A' || printf('%08d', Folio) AS Archivo,
  'N' AS SerieAnterior, Folio AS FolioAnterior, datetime(Fecha, '+4 minutes') AS Fecha
FROM Ventas WHERE Comprobante = 'FACTURA'
UNION ALL
SELECT 'PAGO', Id, Serie, CAST(Folio AS INTEGER), 'RECIBO_P' || printf('%08d', CAST(Folio AS INTEGER)), NULL, NULL,
  datetime(Fecha, '-1 minutes') FROM Recibos
UNION ALL
SELECT 'NOTA_CREDITO', Id, Serie, Folio, 'NOTA_DE_CREDITO_NC' || printf('%08d', Folio), NULL, NULL,
  datetime(Fecha, '-1 minutes') FROM Notas_de_Creditos;
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, Estado, SerieAnterior,
  FolioAnterior, Fecha, Detalle, Datos, Dueno)
SELECT Tipo, Id_Documento, Serie, Folio, '/home/caja/Documentos/Comprobantes/' || Archivo || '.xml',
  CAST(100000000000000000 + k * 2654435761 AS TEXT), Estado, SerieAnterior, FolioAnterior, Fecha, Detalle, '', ''
FROM (SELECT row_number() OVER (ORDER BY Fecha, Intento, Tipo, Id_Documento) AS k, * FROM (
  SELECT 1 AS Intento, t.*, 'TIMBRADO' AS Estado, '' AS Detalle FROM Timbrados t
  UNION ALL
  SELECT 0, Tipo, Id_Documento, Serie, Folio, Archivo, SerieAnterior, FolioAnterior, datetime(Fecha, '-2 minutes'),
    'DESHECHO', 'CFDI33132 - Este RFC del receptor no existe en la lista de RFC inscritos no cancelados del SAT.'
  FROM Timbrados WHERE (Id_Documento * 7 + length(Tipo)) % 250 = 3))
ORDER BY k;
DROP TABLE Timbrados;
-- Folios another document's stamp was seen to hold, among those each counter gave out: the
-- invoices' between the invoices (on the sales notes' numbers), a few of the receipts' and the
-- credit notes'.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
INSERT INTO FoliosTimbradosAjenos (Tipo, Serie, Folio, UUID, Fecha)
SELECT CASE WHEN i <= 850 THEN 'FACTURA' WHEN i <= 950 THEN 'PAGO' ELSE 'NOTA_CREDITO' END,
  CASE WHEN i <= 850 THEN 'A' WHEN i <= 950 THEN 'P' ELSE 'NC' END,
  CASE WHEN i <= 850 THEN 3 * (1 + (i - 1) * (%1 / 3 - 1) / 850) WHEN i <= 950 THEN 6 * (i - 851) * (%1 / 600) + 5
    ELSE 15 * (i - 951) * (%1 / 750) + 6 END,
  printf('%08X-%04X-4%03X-8%03X-%012X', i * 2246822519 % 4294967296, i % 65536, i % 4096, i * 13 % 4096,
    i * 3266489917 % 281474976710656),
  datetime('2022-01-01 09:00:00', '+' || (i * 126144 / 1000 * 1000) || ' seconds')
FROM n;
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
