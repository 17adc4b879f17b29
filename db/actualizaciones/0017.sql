-- The payment-receipt window lists a customer's invoices by date and Id: the stamped-sales index
-- gets the Id after the date, so the first page is read in that order without sorting every
-- candidate with its stored files.
DROP INDEX IF EXISTS Ventas_Timbradas;
CREATE INDEX Ventas_Timbradas ON Ventas (Id_Cliente, Fecha, Id, Comprobante, Saldo, Status, UUID)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '';
-- The credit-note window lists a customer's stamped invoices by Id: their own index, in that order.
CREATE INDEX IF NOT EXISTS Ventas_PorAcreditar ON Ventas (Id_Cliente, Id, Saldo, UUID, Comprobante, Status)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA';
-- Every start looks for the receipts whose stamping has not finished: a handful among years of
-- receipts, found without reading them all.
CREATE INDEX IF NOT EXISTS Recibos_SinTimbre ON Recibos (Id) WHERE status = 'ACTIVO' AND COALESCE(UUID, '') = '';
