-- Each table and trigger may be there already in a file that was made with them and given an
-- older version; the counts are worked out again whatever they held.
-- The customers with a stamped, active invoice left to credit (its stored balance above zero,
-- and above what its active and pending credit notes take): the credit-note window's customer
-- search. Kept by the database itself, in the transaction of every write, whichever program
-- writes: each customer's invoices of that kind by his Id (whether or not he exists, with his name
-- while he does, so that the list is read in its order from an index of its own), and how many of
-- the customers that exist have one, in the one row of ConteosPorAcreditar (Id 1).
CREATE TABLE IF NOT EXISTS ClientesPorAcreditar (
  Id_Cliente INTEGER PRIMARY KEY,
  Existe INTEGER NOT NULL,
  Cliente TEXT,
  Facturas INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ClientesPorAcreditar_Cliente ON ClientesPorAcreditar (Cliente, Id_Cliente)
  WHERE Existe AND Facturas > 0;
CREATE TABLE IF NOT EXISTS ConteosPorAcreditar (
  Id INTEGER PRIMARY KEY,
  Clientes INTEGER NOT NULL
);
CREATE TRIGGER IF NOT EXISTS ClientesPorAcreditar_Alta AFTER INSERT ON ClientesPorAcreditar
  WHEN NEW.Existe AND NEW.Facturas > 0 BEGIN
  UPDATE ConteosPorAcreditar SET Clientes = Clientes + 1 WHERE Id = 1;
END;
CREATE TRIGGER IF NOT EXISTS ClientesPorAcreditar_Baja AFTER DELETE ON ClientesPorAcreditar
  WHEN OLD.Existe AND OLD.Facturas > 0 BEGIN
  UPDATE ConteosPorAcreditar SET Clientes = Clientes - 1 WHERE Id = 1;
END;
CREATE TRIGGER IF NOT EXISTS ClientesPorAcreditar_Cambio AFTER UPDATE ON ClientesPorAcreditar
  WHEN (OLD.Existe AND OLD.Facturas > 0) IS NOT (NEW.Existe AND NEW.Facturas > 0) BEGIN
  UPDATE ConteosPorAcreditar SET Clientes = Clientes - (OLD.Existe AND OLD.Facturas > 0) +
    (NEW.Existe AND NEW.Facturas > 0) WHERE Id = 1;
END;
-- Whether a customer exists, and his name, are looked up again after each write that may change
-- them, so that a row put in place of another (REPLACE) counts once.
CREATE TRIGGER IF NOT EXISTS Clientes_PorAcreditar_Alta AFTER INSERT ON Clientes BEGIN
  UPDATE ClientesPorAcreditar SET Existe = EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente),
    Cliente = (SELECT c.Cliente FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente)
  WHERE Id_Cliente = NEW.Id;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_PorAcreditar_Baja AFTER DELETE ON Clientes BEGIN
  UPDATE ClientesPorAcreditar SET Existe = EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente),
    Cliente = (SELECT c.Cliente FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente)
  WHERE Id_Cliente = OLD.Id;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_PorAcreditar_Cambio AFTER UPDATE OF Id, Cliente ON Clientes
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Cliente IS NOT NEW.Cliente BEGIN
  UPDATE ClientesPorAcreditar SET Existe = EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente),
    Cliente = (SELECT c.Cliente FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente)
  WHERE Id_Cliente IN (OLD.Id, NEW.Id);
END;
-- A sale's part: one invoice to credit or none (the search's own condition); only a whole-number
-- customer Id ever matches a customer.
CREATE TRIGGER IF NOT EXISTS Ventas_PorAcreditar_Alta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO ClientesPorAcreditar (Id_Cliente, Existe, Cliente, Facturas)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = NEW.Id_Cliente),
    (SELECT c.Cliente FROM Clientes c WHERE c.Id = NEW.Id_Cliente), CASE WHEN NEW.Comprobante = 'FACTURA' AND COALESCE(NEW.UUID, '') <> '' AND TRIM(COALESCE(NEW.UUID, '')) <> '' AND NEW.Status = 'ACTIVO' AND NEW.Saldo > 0 AND COALESCE(NEW.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = NEW.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE 1
  ON CONFLICT (Id_Cliente) DO UPDATE SET Facturas = Facturas + excluded.Facturas;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_PorAcreditar_Baja AFTER DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - CASE WHEN OLD.Comprobante = 'FACTURA' AND COALESCE(OLD.UUID, '') <> '' AND TRIM(COALESCE(OLD.UUID, '')) <> '' AND OLD.Status = 'ACTIVO' AND OLD.Saldo > 0 AND COALESCE(OLD.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = OLD.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_PorAcreditar_Cambio AFTER UPDATE ON Ventas WHEN OLD.Id IS NOT NEW.Id OR
  OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Comprobante IS NOT NEW.Comprobante OR OLD.Status IS NOT NEW.Status OR
  OLD.UUID IS NOT NEW.UUID OR OLD.Saldo IS NOT NEW.Saldo BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - CASE WHEN OLD.Comprobante = 'FACTURA' AND COALESCE(OLD.UUID, '') <> '' AND TRIM(COALESCE(OLD.UUID, '')) <> '' AND OLD.Status = 'ACTIVO' AND OLD.Saldo > 0 AND COALESCE(OLD.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = OLD.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente AND typeof(OLD.Id_Cliente) = 'integer';
  INSERT INTO ClientesPorAcreditar (Id_Cliente, Existe, Cliente, Facturas)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = NEW.Id_Cliente),
    (SELECT c.Cliente FROM Clientes c WHERE c.Id = NEW.Id_Cliente), CASE WHEN NEW.Comprobante = 'FACTURA' AND COALESCE(NEW.UUID, '') <> '' AND TRIM(COALESCE(NEW.UUID, '')) <> '' AND NEW.Status = 'ACTIVO' AND NEW.Saldo > 0 AND COALESCE(NEW.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = NEW.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE typeof(NEW.Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Facturas = Facturas + excluded.Facturas;
END;
-- An active or pending credit note takes from its invoice's balance: the invoices it was and is
-- for are taken out as they were before the write and put back as they are after it.
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_PorAcreditar_AntesAlta BEFORE INSERT ON Notas_de_Creditos
  WHEN NEW.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - (SELECT count(*) FROM Ventas v WHERE v.Id = NEW.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta);
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_PorAcreditar_Alta AFTER INSERT ON Notas_de_Creditos
  WHEN NEW.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas + (SELECT count(*) FROM Ventas v WHERE v.Id = NEW.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta);
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_PorAcreditar_AntesBaja BEFORE DELETE ON Notas_de_Creditos
  WHEN OLD.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - (SELECT count(*) FROM Ventas v WHERE v.Id = OLD.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = OLD.Id_Venta);
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_PorAcreditar_Baja AFTER DELETE ON Notas_de_Creditos
  WHEN OLD.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas + (SELECT count(*) FROM Ventas v WHERE v.Id = OLD.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = OLD.Id_Venta);
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_PorAcreditar_AntesCambio BEFORE UPDATE ON Notas_de_Creditos
  WHEN (OLD.Status IN ('ACTIVO', 'PENDIENTE') OR NEW.Status IN ('ACTIVO', 'PENDIENTE')) AND (OLD.Id IS NOT NEW.Id OR
  OLD.Id_Venta IS NOT NEW.Id_Venta OR OLD.Status IS NOT NEW.Status OR OLD.Total IS NOT NEW.Total) BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - (SELECT count(*) FROM Ventas v WHERE
    v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta));
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_PorAcreditar_Cambio AFTER UPDATE ON Notas_de_Creditos
  WHEN (OLD.Status IN ('ACTIVO', 'PENDIENTE') OR NEW.Status IN ('ACTIVO', 'PENDIENTE')) AND (OLD.Id IS NOT NEW.Id OR
  OLD.Id_Venta IS NOT NEW.Id_Venta OR OLD.Status IS NOT NEW.Status OR OLD.Total IS NOT NEW.Total) BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas + (SELECT count(*) FROM Ventas v WHERE
    v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta));
END;
-- The invoices already there, read from the index of the stamped, active invoices alone (it holds
-- every column the condition reads), never from the rows of the sales.
DELETE FROM ClientesPorAcreditar;
DELETE FROM ConteosPorAcreditar;
INSERT INTO ConteosPorAcreditar (Id, Clientes) VALUES (1, 0);
INSERT INTO ClientesPorAcreditar (Id_Cliente, Existe, Cliente, Facturas)
SELECT v.Id_Cliente, EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = v.Id_Cliente),
  (SELECT c.Cliente FROM Clientes c WHERE c.Id = v.Id_Cliente), count(*)
FROM Ventas v INDEXED BY Ventas_PorAcreditar WHERE typeof(v.Id_Cliente) = 'integer' AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0
GROUP BY v.Id_Cliente;
