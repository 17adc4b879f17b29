-- Each table and trigger may be there already in a file that was made with them and given an
-- older version; the counts are worked out again whatever they held.
-- The lengths of three lists, which no index holds (SQLite keeps no count of rows): the sales with
-- their customer (the sales search), the paid sales notes with their customer (the counter
-- invoice) and the customers with a stamped, active sale still owed net of its active credit
-- notes (the payment window's customer search). Kept by the database itself, in the transaction of
-- every write, whichever program writes: each sale's part is kept by its customer's Id in
-- VentasPorCliente, whether or not that customer exists (Existe), and the totals of the customers
-- that exist in the one row of ConteosDeVentas (Id 1).
CREATE TABLE IF NOT EXISTS VentasPorCliente (
  Id_Cliente INTEGER PRIMARY KEY,
  Existe INTEGER NOT NULL,
  Ventas INTEGER NOT NULL,
  NotasPagadas INTEGER NOT NULL,
  PorCobrar INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ConteosDeVentas (
  Id INTEGER PRIMARY KEY,
  Ventas INTEGER NOT NULL,
  NotasPagadas INTEGER NOT NULL,
  ClientesPorCobrar INTEGER NOT NULL
);
-- A customer's part in the totals follows his row: what it held while he existed goes, what it
-- holds now comes.
CREATE TRIGGER IF NOT EXISTS VentasPorCliente_Alta AFTER INSERT ON VentasPorCliente WHEN NEW.Existe BEGIN
  UPDATE ConteosDeVentas SET Ventas = Ventas + NEW.Ventas, NotasPagadas = NotasPagadas + NEW.NotasPagadas,
    ClientesPorCobrar = ClientesPorCobrar + (NEW.PorCobrar > 0) WHERE Id = 1;
END;
CREATE TRIGGER IF NOT EXISTS VentasPorCliente_Baja AFTER DELETE ON VentasPorCliente WHEN OLD.Existe BEGIN
  UPDATE ConteosDeVentas SET Ventas = Ventas - OLD.Ventas, NotasPagadas = NotasPagadas - OLD.NotasPagadas,
    ClientesPorCobrar = ClientesPorCobrar - (OLD.PorCobrar > 0) WHERE Id = 1;
END;
CREATE TRIGGER IF NOT EXISTS VentasPorCliente_Cambio AFTER UPDATE ON VentasPorCliente BEGIN
  UPDATE ConteosDeVentas SET Ventas = Ventas - OLD.Existe * OLD.Ventas + NEW.Existe * NEW.Ventas,
    NotasPagadas = NotasPagadas - OLD.Existe * OLD.NotasPagadas + NEW.Existe * NEW.NotasPagadas,
    ClientesPorCobrar = ClientesPorCobrar - (OLD.Existe AND OLD.PorCobrar > 0) + (NEW.Existe AND NEW.PorCobrar > 0)
  WHERE Id = 1;
END;
-- Whether a customer exists is looked up again after each write that may change it, so that a row
-- put in place of another (REPLACE) counts once.
CREATE TRIGGER IF NOT EXISTS Clientes_Conteos_Alta AFTER INSERT ON Clientes BEGIN
  UPDATE VentasPorCliente SET Existe = EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente = NEW.Id;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_Conteos_Baja AFTER DELETE ON Clientes BEGIN
  UPDATE VentasPorCliente SET Existe = EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente = OLD.Id;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_Conteos_Cambio AFTER UPDATE ON Clientes WHEN OLD.Id IS NOT NEW.Id BEGIN
  UPDATE VentasPorCliente SET Existe = EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (OLD.Id, NEW.Id);
END;
-- A sale's part: one sale, a paid sales note, a sale owed (the lists' own conditions, on the
-- columns they read); only a whole-number customer Id ever matches a customer.
CREATE TRIGGER IF NOT EXISTS Ventas_Conteos_Alta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO VentasPorCliente (Id_Cliente, Existe, Ventas, NotasPagadas, PorCobrar)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = NEW.Id_Cliente), 1,
    CASE WHEN NEW.Comprobante = 'NOTA DE VENTA' AND NEW.Saldo = 0 THEN 1 ELSE 0 END,
    CASE WHEN NEW.Status = 'ACTIVO' AND COALESCE(NEW.UUID, '') <> '' AND NEW.Saldo > 0 AND NEW.Saldo - COALESCE((SELECT
      SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE Notas_de_Creditos.Id_Venta = NEW.Id AND
      Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE 1
  ON CONFLICT (Id_Cliente) DO UPDATE SET Ventas = Ventas + excluded.Ventas,
    NotasPagadas = NotasPagadas + excluded.NotasPagadas, PorCobrar = PorCobrar + excluded.PorCobrar;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Conteos_Baja AFTER DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE VentasPorCliente SET Ventas = Ventas - 1,
    NotasPagadas = NotasPagadas - CASE WHEN OLD.Comprobante = 'NOTA DE VENTA' AND OLD.Saldo = 0 THEN 1 ELSE 0 END,
    PorCobrar = PorCobrar - CASE WHEN OLD.Status = 'ACTIVO' AND COALESCE(OLD.UUID, '') <> '' AND OLD.Saldo > 0 AND
      OLD.Saldo - COALESCE((SELECT SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE
      Notas_de_Creditos.Id_Venta = OLD.Id AND Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Conteos_Cambio AFTER UPDATE ON Ventas WHEN OLD.Id IS NOT NEW.Id OR
  OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Comprobante IS NOT NEW.Comprobante OR OLD.Status IS NOT NEW.Status OR
  OLD.UUID IS NOT NEW.UUID OR OLD.Saldo IS NOT NEW.Saldo BEGIN
  UPDATE VentasPorCliente SET Ventas = Ventas - 1,
    NotasPagadas = NotasPagadas - CASE WHEN OLD.Comprobante = 'NOTA DE VENTA' AND OLD.Saldo = 0 THEN 1 ELSE 0 END,
    PorCobrar = PorCobrar - CASE WHEN OLD.Status = 'ACTIVO' AND COALESCE(OLD.UUID, '') <> '' AND OLD.Saldo > 0 AND
      OLD.Saldo - COALESCE((SELECT SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE
      Notas_de_Creditos.Id_Venta = OLD.Id AND Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente AND typeof(OLD.Id_Cliente) = 'integer';
  INSERT INTO VentasPorCliente (Id_Cliente, Existe, Ventas, NotasPagadas, PorCobrar)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = NEW.Id_Cliente), 1,
    CASE WHEN NEW.Comprobante = 'NOTA DE VENTA' AND NEW.Saldo = 0 THEN 1 ELSE 0 END,
    CASE WHEN NEW.Status = 'ACTIVO' AND COALESCE(NEW.UUID, '') <> '' AND NEW.Saldo > 0 AND NEW.Saldo - COALESCE((SELECT
      SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE Notas_de_Creditos.Id_Venta = NEW.Id AND
      Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE typeof(NEW.Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Ventas = Ventas + excluded.Ventas,
    NotasPagadas = NotasPagadas + excluded.NotasPagadas, PorCobrar = PorCobrar + excluded.PorCobrar;
END;
-- An active credit note takes from its sale's balance: the sales it was and is for count again as
-- owed or not, against what the other notes take (those of the same sale besides it, and as it
-- was before the write).
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_Conteos_Alta AFTER INSERT ON Notas_de_Creditos
  WHEN NEW.Status = 'ACTIVO' BEGIN
  UPDATE VentasPorCliente SET PorCobrar = PorCobrar + (SELECT SUM(
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END -
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO' AND n.Id <> NEW.Id), 0) > 0
      THEN 1 ELSE 0 END)
    FROM Ventas v WHERE v.Id = NEW.Id_Venta AND v.Id_Cliente = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta AND typeof(v.Id_Cliente) = 'integer');
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_Conteos_Baja AFTER DELETE ON Notas_de_Creditos
  WHEN OLD.Status = 'ACTIVO' BEGIN
  UPDATE VentasPorCliente SET PorCobrar = PorCobrar + (SELECT SUM(
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END -
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT SUM(t)
      FROM (SELECT n.Total AS t FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO' UNION ALL
      SELECT OLD.Total WHERE OLD.Id_Venta = v.Id)), 0) > 0 THEN 1 ELSE 0 END)
    FROM Ventas v WHERE v.Id = OLD.Id_Venta AND v.Id_Cliente = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = OLD.Id_Venta AND typeof(v.Id_Cliente) = 'integer');
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_Conteos_Cambio AFTER UPDATE ON Notas_de_Creditos
  WHEN (OLD.Status = 'ACTIVO' OR NEW.Status = 'ACTIVO') AND (OLD.Id IS NOT NEW.Id OR OLD.Id_Venta IS NOT NEW.Id_Venta OR
  OLD.Status IS NOT NEW.Status OR OLD.Total IS NOT NEW.Total) BEGIN
  UPDATE VentasPorCliente SET PorCobrar = PorCobrar + (SELECT SUM(
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END -
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT SUM(t)
      FROM (SELECT n.Total AS t FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO' AND
      n.Id <> NEW.Id UNION ALL SELECT OLD.Total WHERE OLD.Id_Venta = v.Id AND OLD.Status = 'ACTIVO')), 0) > 0
      THEN 1 ELSE 0 END)
    FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND v.Id_Cliente = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND
    typeof(v.Id_Cliente) = 'integer');
END;
-- The counts of the sales already there, each read from the narrowest index that holds it.
DELETE FROM VentasPorCliente;
DELETE FROM ConteosDeVentas;
INSERT INTO ConteosDeVentas (Id, Ventas, NotasPagadas, ClientesPorCobrar) VALUES (1, 0, 0, 0);
INSERT INTO VentasPorCliente (Id_Cliente, Existe, Ventas, NotasPagadas, PorCobrar)
SELECT c, EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = c), sum(v), sum(p), sum(o) FROM (
  SELECT Id_Cliente AS c, count(*) AS v, 0 AS p, 0 AS o FROM Ventas GROUP BY Id_Cliente
  UNION ALL
  SELECT Id_Cliente, 0, count(*), 0 FROM Ventas WHERE Comprobante = 'NOTA DE VENTA' AND Saldo = 0 GROUP BY Id_Cliente
  UNION ALL
  SELECT Id_Cliente, 0, 0, count(*) FROM Ventas WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Saldo > 0 AND
    Saldo - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = Ventas.Id AND n.Status = 'ACTIVO'),
    0) > 0 GROUP BY Id_Cliente)
WHERE typeof(c) = 'integer' GROUP BY c;
