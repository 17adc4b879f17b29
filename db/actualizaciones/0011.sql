-- The receivables balances, the statements and the report screens' counts, totals and monthly
-- sums are read from covering indexes; the date index they take in goes.
CREATE INDEX IF NOT EXISTS Ventas_Cuenta ON Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Total_NC,
  Status, Moneda);
CREATE INDEX IF NOT EXISTS Ventas_Saldos ON Ventas (Id_Cliente, Moneda, Saldo, Total_NC, Status) WHERE Status = 'ACTIVO';
CREATE INDEX IF NOT EXISTS Ventas_Fecha_Importes ON Ventas (Fecha, Status, Comprobante, Cotizacion, Total, Iva, Id_Cliente);
CREATE INDEX IF NOT EXISTS Ventas_Meses ON Ventas (CAST(strftime('%Y', Fecha) AS INTEGER), CAST(strftime('%m', Fecha) AS INTEGER),
  Comprobante, Status, Moneda, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, Fecha);
DROP INDEX IF EXISTS Ventas_Fecha;
