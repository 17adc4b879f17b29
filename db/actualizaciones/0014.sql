-- The receivables control sums only the active sales that still owe or are owed something: the
-- balances' index keeps those alone (years of sales are mostly paid).
DROP INDEX IF EXISTS Ventas_Saldos;
CREATE INDEX IF NOT EXISTS Ventas_PorCobrar ON Ventas (Id_Cliente, Moneda, Saldo, Total_NC, Status)
  WHERE Status = 'ACTIVO' AND ifnull(Saldo, 0) <> ifnull(Total_NC, 0);
