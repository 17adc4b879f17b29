-- The stamped, active invoices that still hold a balance, by customer: the credit-note window's
-- customer search reads one entry of a customer who has one, and none of a customer who has none,
-- however many invoices either has paid.
CREATE INDEX IF NOT EXISTS Ventas_FacturasConSaldo ON Ventas (Id_Cliente)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA' AND Saldo > 0;
