-- The stamped, active sales that still hold a balance, by customer and by the day the searches
-- show (day/month/year): a key in the date column of the receipt and credit-note invoice searches
-- finds the customer's sales of the days that show it, without walking every sale he owes. It may
-- be there already in a file made with it at an older version.
CREATE INDEX IF NOT EXISTS Ventas_DiaPorSaldar
  ON Ventas (Id_Cliente, strftime('%d/%m/%Y', Fecha), Id, Saldo, Comprobante, Status, UUID)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Saldo > 0;
