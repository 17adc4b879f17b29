#pragma once
#include "core/ManejadorBD.h"

#include <QFile>
#include <QString>

#include <memory>

// The receivables benchmarks' data: 100,000 sales of 2,000 customers with receipts and credit notes.
// Customer 1 holds 5,000 documents; the other 95,000 are spread over customers 2..2000. One sale in
// three is in dollars, one in fifty cancelled; every fourth has a receipt, every tenth a credit note.
inline const char* kSemilla = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, 'C' || i, 'CLIENTE ' || (i % 1500), 'XAXX010101000' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Status, Moneda, Cotizacion, Pagado, Total_NC, Saldo)
SELECT i, CASE WHEN i <= 5000 THEN 1 ELSE 2 + (i % 1999) END, date('2020-01-01', '+' || (i % 2000) || ' days'),
  CASE WHEN i % 2 THEN 'FACTURA' ELSE 'NOTA DE VENTA' END, 'A', i, 1000000, 0, 1000000, 160000, 1160000,
  CASE WHEN i % 50 = 0 THEN 'CANCELADO' ELSE 'ACTIVO' END, CASE WHEN i % 3 = 0 THEN 'USD' ELSE 'MN' END, 10000,
  CASE WHEN i % 4 = 0 THEN 500000 ELSE 0 END, CASE WHEN i % 10 = 0 THEN 100000 ELSE 0 END,
  1160000 - CASE WHEN i % 4 = 0 THEN 500000 ELSE 0 END FROM n;
INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto)
SELECT Id, Fecha, 'RECIBO', 'P', Id, 'ACTIVO', Moneda, 1160000, 500000, 660000 FROM Ventas WHERE Id % 4 = 0;
INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Serie, Folio, SubTotal, IVA, Total, Status)
SELECT Id, Fecha, 'NC', Id, 86207, 13793, 100000, 'ACTIVO' FROM Ventas WHERE Id % 10 = 0;
)";

// A copy of the template at `ruta` with that data, opened as the program's database.
inline bool AbrirBaseDeCuentas(const QString& ruta) {
  QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta);
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
  GestorBD = std::make_unique<ManejadorBD>(ruta);
  Transaccion t(*GestorBD);
  for (const QString& s : QString::fromLatin1(kSemilla).split(u';', Qt::SkipEmptyParts))
    if (!s.trimmed().isEmpty() && !t.Ejecutar(s)) return false;
  t.Confirmar();
  return true;
}
