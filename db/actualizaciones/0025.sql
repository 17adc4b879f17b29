-- Each index may be there already in a file that was made with it and given an older version.
-- The counter invoice lists the paid sales notes by date and folio a page at a time: its pages and
-- its count are read from this index, which holds only those notes, in that order, with the
-- customer the count checks and the columns of its condition (the count reads no sale).
CREATE INDEX IF NOT EXISTS Ventas_NotasPagadas ON Ventas (Fecha, Folio, Id, Id_Cliente, Comprobante, Saldo)
  WHERE Comprobante = 'NOTA DE VENTA' AND Saldo = 0;
-- The payment window offers the customers with a stamped, active sale still owed: the sales owed,
-- by customer, so that each customer is looked up in a few rows and not in all his sales.
CREATE INDEX IF NOT EXISTS Ventas_ConSaldo ON Ventas (Id_Cliente, Saldo)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Saldo > 0;
-- The last receipt and credit note issued in a series, stamped or not (a counter may not go below
-- it): read at the end of these indexes, which hold the count's own expressions.
CREATE INDEX IF NOT EXISTS Recibos_UltimoEmitido ON Recibos (TRIM(Serie), CAST(Folio AS INTEGER));
CREATE INDEX IF NOT EXISTS Notas_de_Creditos_UltimoEmitido ON Notas_de_Creditos (TRIM(Serie), Folio);
