-- Each table and trigger may be there already in a file that was made with them and given an older
-- version: their rows are worked out anew from the sales.
-- How many documents in force and how many article lines each customer has, kept by the database
-- itself: the customer window shows both counts without counting years of sales. A customer whose
-- stored Id is not a whole number has no row (no window looks him up). A sale's lines are counted
-- for its customer whatever its state; deleting a sale takes its lines off before they go with it.
CREATE TABLE IF NOT EXISTS ConteosDelCliente (
  Id_Cliente INTEGER PRIMARY KEY,
  Comprobantes INTEGER NOT NULL,
  Conceptos INTEGER NOT NULL
);
CREATE TRIGGER IF NOT EXISTS ConteosDelCliente_VentaAlta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  VALUES (NEW.Id_Cliente, NEW.Status IS 'ACTIVO', (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = NEW.Id))
  ON CONFLICT (Id_Cliente) DO UPDATE SET Comprobantes = Comprobantes + excluded.Comprobantes,
    Conceptos = Conceptos + excluded.Conceptos;
END;
CREATE TRIGGER IF NOT EXISTS ConteosDelCliente_VentaBaja BEFORE DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE ConteosDelCliente SET Comprobantes = Comprobantes - (OLD.Status IS 'ACTIVO'),
    Conceptos = Conceptos - (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = OLD.Id)
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER IF NOT EXISTS ConteosDelCliente_VentaCambio AFTER UPDATE OF Id_Cliente, Status ON Ventas
  WHEN OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Status IS NOT NEW.Status BEGIN
  UPDATE ConteosDelCliente SET Comprobantes = Comprobantes - (OLD.Status IS 'ACTIVO'),
    Conceptos = Conceptos - (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = OLD.Id)
  WHERE typeof(OLD.Id_Cliente) = 'integer' AND Id_Cliente = OLD.Id_Cliente;
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT NEW.Id_Cliente, NEW.Status IS 'ACTIVO', (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = NEW.Id)
  WHERE typeof(NEW.Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Comprobantes = Comprobantes + excluded.Comprobantes,
    Conceptos = Conceptos + excluded.Conceptos;
END;
-- A line whose sale is gone already (deleted with it) finds no customer and changes nothing.
CREATE TRIGGER IF NOT EXISTS ConteosDelCliente_ConceptoAlta AFTER INSERT ON Ventas_Detalles BEGIN
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT Id_Cliente, 0, 1 FROM Ventas WHERE Id = NEW.Id_Venta AND typeof(Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Conceptos = Conceptos + 1;
END;
CREATE TRIGGER IF NOT EXISTS ConteosDelCliente_ConceptoBaja AFTER DELETE ON Ventas_Detalles BEGIN
  UPDATE ConteosDelCliente SET Conceptos = Conceptos - 1
  WHERE Id_Cliente = (SELECT Id_Cliente FROM Ventas WHERE Id = OLD.Id_Venta AND typeof(Id_Cliente) = 'integer');
END;
CREATE TRIGGER IF NOT EXISTS ConteosDelCliente_ConceptoCambio AFTER UPDATE OF Id_Venta ON Ventas_Detalles
  WHEN OLD.Id_Venta IS NOT NEW.Id_Venta BEGIN
  UPDATE ConteosDelCliente SET Conceptos = Conceptos - 1
  WHERE Id_Cliente = (SELECT Id_Cliente FROM Ventas WHERE Id = OLD.Id_Venta AND typeof(Id_Cliente) = 'integer');
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT Id_Cliente, 0, 1 FROM Ventas WHERE Id = NEW.Id_Venta AND typeof(Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Conceptos = Conceptos + 1;
END;
-- Every customer's counts as the sales stand now; the lines are read from the sales' index.
DELETE FROM ConteosDelCliente;
INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
SELECT v.Id_Cliente, sum(v.Status IS 'ACTIVO'), sum((SELECT count(*) FROM Ventas_Detalles d WHERE d.Id_Venta = v.Id))
FROM Ventas v WHERE typeof(v.Id_Cliente) = 'integer' GROUP BY v.Id_Cliente;
-- What each customer owes per currency (as the lists show it: blank or missing is "MN"), kept by
-- the database itself from the active sales' balances less their credit notes, and what all the
-- customers on file owe per currency with how many of them owe it: the receivables control shows
-- its count, its first page and its totals without summing years of sales. A customer's row stays
-- when his balance comes to nothing; only a balance above zero counts in the totals.
CREATE TABLE IF NOT EXISTS SaldosPorCobrar (
  Id_Cliente INTEGER NOT NULL,
  Moneda TEXT NOT NULL,
  PorCobrar INTEGER NOT NULL,
  PRIMARY KEY (Id_Cliente, Moneda)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS TotalesPorCobrar (
  Moneda TEXT PRIMARY KEY,
  Total INTEGER NOT NULL,
  Filas INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS SaldosPorCobrar_VentaAlta AFTER INSERT ON Ventas
  WHEN typeof(NEW.Id_Cliente) = 'integer' AND NEW.Status = 'ACTIVO' AND ifnull(NEW.Saldo, 0) <> ifnull(NEW.Total_NC, 0) BEGIN
  INSERT INTO SaldosPorCobrar (Id_Cliente, Moneda, PorCobrar)
  VALUES (NEW.Id_Cliente, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), (CASE WHEN abs(ifnull(NEW.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(NEW.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(NEW.Saldo, 0) - ifnull(NEW.Total_NC, 0) ELSE 0 END))
  ON CONFLICT (Id_Cliente, Moneda) DO UPDATE SET PorCobrar = PorCobrar + excluded.PorCobrar;
END;
CREATE TRIGGER IF NOT EXISTS SaldosPorCobrar_VentaBaja AFTER DELETE ON Ventas
  WHEN typeof(OLD.Id_Cliente) = 'integer' AND OLD.Status = 'ACTIVO' AND ifnull(OLD.Saldo, 0) <> ifnull(OLD.Total_NC, 0) BEGIN
  UPDATE SaldosPorCobrar SET PorCobrar = PorCobrar - ((CASE WHEN abs(ifnull(OLD.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(OLD.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(OLD.Saldo, 0) - ifnull(OLD.Total_NC, 0) ELSE 0 END))
  WHERE Id_Cliente = OLD.Id_Cliente AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
END;
CREATE TRIGGER IF NOT EXISTS SaldosPorCobrar_VentaCambio AFTER UPDATE OF Id_Cliente, Status, Moneda, Saldo, Total_NC ON Ventas
  WHEN OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Status IS NOT NEW.Status OR OLD.Moneda IS NOT NEW.Moneda
  OR OLD.Saldo IS NOT NEW.Saldo OR OLD.Total_NC IS NOT NEW.Total_NC BEGIN
  UPDATE SaldosPorCobrar SET PorCobrar = PorCobrar - ((CASE WHEN abs(ifnull(OLD.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(OLD.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(OLD.Saldo, 0) - ifnull(OLD.Total_NC, 0) ELSE 0 END))
  WHERE typeof(OLD.Id_Cliente) = 'integer' AND OLD.Status = 'ACTIVO' AND ifnull(OLD.Saldo, 0) <> ifnull(OLD.Total_NC, 0)
    AND Id_Cliente = OLD.Id_Cliente AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
  INSERT INTO SaldosPorCobrar (Id_Cliente, Moneda, PorCobrar)
  SELECT NEW.Id_Cliente, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), (CASE WHEN abs(ifnull(NEW.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(NEW.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(NEW.Saldo, 0) - ifnull(NEW.Total_NC, 0) ELSE 0 END)
  WHERE typeof(NEW.Id_Cliente) = 'integer' AND NEW.Status = 'ACTIVO' AND ifnull(NEW.Saldo, 0) <> ifnull(NEW.Total_NC, 0)
  ON CONFLICT (Id_Cliente, Moneda) DO UPDATE SET PorCobrar = PorCobrar + excluded.PorCobrar;
END;
-- A customer's balance counts in the totals while it is above zero and the customer is on file.
CREATE TRIGGER IF NOT EXISTS TotalesPorCobrar_SaldoAlta AFTER INSERT ON SaldosPorCobrar
  WHEN NEW.PorCobrar > 0 AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente) BEGIN
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas) VALUES (NEW.Moneda, NEW.PorCobrar, 1)
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
CREATE TRIGGER IF NOT EXISTS TotalesPorCobrar_SaldoCambio AFTER UPDATE ON SaldosPorCobrar
  WHEN EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente) BEGIN
  UPDATE TotalesPorCobrar SET Total = Total - OLD.PorCobrar, Filas = Filas - 1
  WHERE OLD.PorCobrar > 0 AND Moneda = OLD.Moneda;
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas) SELECT NEW.Moneda, NEW.PorCobrar, 1 WHERE NEW.PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
CREATE TRIGGER IF NOT EXISTS TotalesPorCobrar_SaldoBaja AFTER DELETE ON SaldosPorCobrar
  WHEN OLD.PorCobrar > 0 AND EXISTS (SELECT 1 FROM Clientes WHERE Id = OLD.Id_Cliente) BEGIN
  UPDATE TotalesPorCobrar SET Total = Total - OLD.PorCobrar, Filas = Filas - 1 WHERE Moneda = OLD.Moneda;
END;
CREATE TRIGGER IF NOT EXISTS TotalesPorCobrar_ClienteAlta AFTER INSERT ON Clientes BEGIN
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas)
  SELECT Moneda, PorCobrar, 1 FROM SaldosPorCobrar WHERE Id_Cliente = NEW.Id AND PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
CREATE TRIGGER IF NOT EXISTS TotalesPorCobrar_ClienteBaja AFTER DELETE ON Clientes BEGIN
  UPDATE TotalesPorCobrar SET
    Total = Total - (SELECT s.PorCobrar FROM SaldosPorCobrar s WHERE s.Id_Cliente = OLD.Id AND s.Moneda = TotalesPorCobrar.Moneda),
    Filas = Filas - 1
  WHERE Moneda IN (SELECT Moneda FROM SaldosPorCobrar WHERE Id_Cliente = OLD.Id AND PorCobrar > 0);
END;
CREATE TRIGGER IF NOT EXISTS TotalesPorCobrar_ClienteCambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id BEGIN
  UPDATE TotalesPorCobrar SET
    Total = Total - (SELECT s.PorCobrar FROM SaldosPorCobrar s WHERE s.Id_Cliente = OLD.Id AND s.Moneda = TotalesPorCobrar.Moneda),
    Filas = Filas - 1
  WHERE Moneda IN (SELECT Moneda FROM SaldosPorCobrar WHERE Id_Cliente = OLD.Id AND PorCobrar > 0);
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas)
  SELECT Moneda, PorCobrar, 1 FROM SaldosPorCobrar WHERE Id_Cliente = NEW.Id AND PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
-- Every customer's balances as the sales stand now, from the open balances' index; their triggers
-- sum the totals.
DELETE FROM SaldosPorCobrar;
DELETE FROM TotalesPorCobrar;
INSERT INTO SaldosPorCobrar (Id_Cliente, Moneda, PorCobrar)
SELECT Id_Cliente, ifnull(nullif(trim(Moneda), ''), 'MN'), sum((CASE WHEN abs(ifnull(Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(Saldo, 0) - ifnull(Total_NC, 0) ELSE 0 END)) FROM Ventas
WHERE Status = 'ACTIVO' AND ifnull(Saldo, 0) <> ifnull(Total_NC, 0) AND typeof(Id_Cliente) = 'integer'
GROUP BY 1, 2;
-- The active sales whose balance or credit notes' total is stored as no number, which the kept
-- sums would take as 0: none in a sound file, so the receivables window finds one at once.
-- (The kept balances take an infinite one as 0 too: an infinite sum could never be taken out again.)
CREATE INDEX IF NOT EXISTS Ventas_NoNumericas ON Ventas (Id) WHERE Status = 'ACTIVO' AND (typeof(Saldo) IN ('text', 'blob') OR (typeof(Saldo) = 'real' AND NOT abs(Saldo) < 9223372036854775808.0) OR typeof(Total_NC) IN ('text', 'blob') OR (typeof(Total_NC) = 'real' AND NOT abs(Total_NC) < 9223372036854775808.0));
-- The sales holding an amount stored as no number, which the monthly sums take as 0 (or make
-- infinite): none in a sound file, so the monthly window finds one at once.
CREATE INDEX IF NOT EXISTS Ventas_ImportesNoNumericos ON Ventas (Id) WHERE (typeof(SubTotal1) IN ('text', 'blob') OR (typeof(SubTotal1) = 'real' AND NOT abs(SubTotal1) < 9223372036854775808.0)) OR (typeof(Descuento) IN ('text', 'blob') OR (typeof(Descuento) = 'real' AND NOT abs(Descuento) < 9223372036854775808.0)) OR (typeof(SubTotalFinal) IN ('text', 'blob') OR (typeof(SubTotalFinal) = 'real' AND NOT abs(SubTotalFinal) < 9223372036854775808.0)) OR (typeof(Iva) IN ('text', 'blob') OR (typeof(Iva) = 'real' AND NOT abs(Iva) < 9223372036854775808.0)) OR (typeof(Total) IN ('text', 'blob') OR (typeof(Total) = 'real' AND NOT abs(Total) < 9223372036854775808.0)) OR (typeof(IVA_Retenido) IN ('text', 'blob') OR (typeof(IVA_Retenido) = 'real' AND NOT abs(IVA_Retenido) < 9223372036854775808.0));
