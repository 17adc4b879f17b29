-- The invoices with an active credit note, by customer (how many such notes each has): the payment
-- window's balance is the stored one less those notes, and Buscar in it looks at them here and at
-- the rest in the index of the balances, never walking the customer's list. Kept by the database
-- itself; the customer is the sale's as it is, or nothing while the sale is missing.
CREATE TABLE IF NOT EXISTS VentasConNotas (
  Id_Venta NOT NULL UNIQUE,
  Id_Cliente,
  Notas INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS VentasConNotas_Cliente ON VentasConNotas (Id_Cliente, Id_Venta);
CREATE TRIGGER IF NOT EXISTS VentasConNotas_NotaAlta AFTER INSERT ON Notas_de_Creditos WHEN NEW.Status = 'ACTIVO' BEGIN
  INSERT INTO VentasConNotas (Id_Venta, Id_Cliente, Notas)
  VALUES (NEW.Id_Venta, (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta), 1)
  ON CONFLICT (Id_Venta) DO UPDATE SET Notas = Notas + 1;
END;
CREATE TRIGGER IF NOT EXISTS VentasConNotas_NotaBaja AFTER DELETE ON Notas_de_Creditos WHEN OLD.Status = 'ACTIVO' BEGIN
  UPDATE VentasConNotas SET Notas = Notas - 1 WHERE Id_Venta = OLD.Id_Venta;
  DELETE FROM VentasConNotas WHERE Id_Venta = OLD.Id_Venta AND Notas <= 0;
END;
CREATE TRIGGER IF NOT EXISTS VentasConNotas_NotaCambio AFTER UPDATE OF Status, Id_Venta ON Notas_de_Creditos
  WHEN (OLD.Status = 'ACTIVO' OR NEW.Status = 'ACTIVO') AND (OLD.Status IS NOT NEW.Status OR
  OLD.Id_Venta IS NOT NEW.Id_Venta) BEGIN
  UPDATE VentasConNotas SET Notas = Notas - 1 WHERE OLD.Status = 'ACTIVO' AND Id_Venta = OLD.Id_Venta;
  DELETE FROM VentasConNotas WHERE OLD.Status = 'ACTIVO' AND Id_Venta = OLD.Id_Venta AND Notas <= 0;
  INSERT INTO VentasConNotas (Id_Venta, Id_Cliente, Notas)
  SELECT NEW.Id_Venta, (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta), 1 WHERE NEW.Status = 'ACTIVO'
  ON CONFLICT (Id_Venta) DO UPDATE SET Notas = Notas + 1;
END;
CREATE TRIGGER IF NOT EXISTS VentasConNotas_VentaAlta AFTER INSERT ON Ventas BEGIN
  UPDATE VentasConNotas SET Id_Cliente = NEW.Id_Cliente WHERE Id_Venta = NEW.Id AND Id_Cliente IS NOT NEW.Id_Cliente;
END;
CREATE TRIGGER IF NOT EXISTS VentasConNotas_VentaBaja AFTER DELETE ON Ventas BEGIN
  UPDATE VentasConNotas SET Id_Cliente = NULL WHERE Id_Venta = OLD.Id AND Id_Cliente IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS VentasConNotas_VentaCambio AFTER UPDATE OF Id, Id_Cliente ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Id_Cliente IS NOT NEW.Id_Cliente BEGIN
  UPDATE VentasConNotas SET Id_Cliente = (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = VentasConNotas.Id_Venta)
  WHERE Id_Venta IN (OLD.Id, NEW.Id);
END;
-- Worked out again from the notes as they stand, whatever the table held.
DELETE FROM VentasConNotas;
INSERT INTO VentasConNotas (Id_Venta, Id_Cliente, Notas)
SELECT n.Id_Venta, (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = n.Id_Venta), count(*) FROM Notas_de_Creditos n
WHERE n.Status = 'ACTIVO' GROUP BY n.Id_Venta;
