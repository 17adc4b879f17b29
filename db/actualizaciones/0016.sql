-- The payment-receipt and credit-note searches look only at the stamped, active sales: an index
-- of those alone, holding what their conditions read, so a customer's candidates are found
-- without reading every sale of his with its stored files.
CREATE INDEX IF NOT EXISTS Ventas_Timbradas ON Ventas (Id_Cliente, Fecha, Comprobante, Saldo, Status, UUID)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '';
-- Those searches list customers by name: their first page is read in that order, without working
-- out every customer first.
CREATE INDEX IF NOT EXISTS Clientes_Cliente ON Clientes (Cliente);
