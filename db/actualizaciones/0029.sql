-- The sales search finds a key inside the date, the kind, the folio and the total as it shows them
-- without walking every sale. Each object may be there already in a file made with it at an older
-- version.
--
-- The sales of each day as the search shows it (day/month/year) and of each kind, counting only
-- those whose customer exists (the search lists no other): a key in the date or the kind box is
-- counted over the days and kinds, not the sales. Kept by the database itself, from the sales and
-- from the customers. A sale whose date cannot be read has no day and is not here.
CREATE TABLE IF NOT EXISTS VentasPorDia (
  Dia TEXT NOT NULL,
  Comprobante TEXT NOT NULL,
  Ventas INTEGER NOT NULL,
  PRIMARY KEY (Dia, Comprobante)
) WITHOUT ROWID;
-- The sales of the days found, read by their shown day (and those of no day).
CREATE INDEX IF NOT EXISTS Ventas_FechaMostrada ON Ventas (strftime('%d/%m/%Y', Fecha));
CREATE TRIGGER IF NOT EXISTS Ventas_PorDia_Alta AFTER INSERT ON Ventas
  WHEN strftime('%d/%m/%Y', NEW.Fecha) IS NOT NULL AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
BEGIN
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas) VALUES (strftime('%d/%m/%Y', NEW.Fecha), ifnull(NEW.Comprobante, ''), 1)
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + 1;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_PorDia_Baja AFTER DELETE ON Ventas
  WHEN strftime('%d/%m/%Y', OLD.Fecha) IS NOT NULL AND EXISTS (SELECT 1 FROM Clientes WHERE Id = OLD.Id_Cliente)
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - 1
    WHERE Dia = strftime('%d/%m/%Y', OLD.Fecha) AND Comprobante = ifnull(OLD.Comprobante, '');
END;
CREATE TRIGGER IF NOT EXISTS Ventas_PorDia_Cambio AFTER UPDATE OF Fecha, Id_Cliente, Comprobante ON Ventas
  WHEN strftime('%d/%m/%Y', OLD.Fecha) IS NOT strftime('%d/%m/%Y', NEW.Fecha) OR OLD.Id_Cliente IS NOT NEW.Id_Cliente
    OR ifnull(OLD.Comprobante, '') IS NOT ifnull(NEW.Comprobante, '')
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - 1
    WHERE Dia = strftime('%d/%m/%Y', OLD.Fecha) AND Comprobante = ifnull(OLD.Comprobante, '')
    AND EXISTS (SELECT 1 FROM Clientes WHERE Id = OLD.Id_Cliente);
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas) SELECT strftime('%d/%m/%Y', NEW.Fecha), ifnull(NEW.Comprobante, ''), 1
    WHERE strftime('%d/%m/%Y', NEW.Fecha) IS NOT NULL AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + 1;
END;
-- A customer added takes his sales into the counts (a customer already used by sales is rare: his
-- Id is new); one removed takes his out.
CREATE TRIGGER IF NOT EXISTS Clientes_PorDia_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas)
    SELECT strftime('%d/%m/%Y', Fecha), ifnull(Comprobante, ''), count(*) FROM Ventas
    WHERE Id_Cliente = NEW.Id AND strftime('%d/%m/%Y', Fecha) IS NOT NULL GROUP BY 1, 2
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + excluded.Ventas;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_PorDia_Baja AFTER DELETE ON Clientes
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - (SELECT count(*) FROM Ventas WHERE Id_Cliente = OLD.Id
    AND strftime('%d/%m/%Y', Fecha) = VentasPorDia.Dia AND ifnull(Comprobante, '') = VentasPorDia.Comprobante)
    WHERE Dia IN (SELECT strftime('%d/%m/%Y', Fecha) FROM Ventas WHERE Id_Cliente = OLD.Id);
END;
CREATE TRIGGER IF NOT EXISTS Clientes_PorDia_Cambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - (SELECT count(*) FROM Ventas WHERE Id_Cliente = OLD.Id
    AND strftime('%d/%m/%Y', Fecha) = VentasPorDia.Dia AND ifnull(Comprobante, '') = VentasPorDia.Comprobante)
    WHERE Dia IN (SELECT strftime('%d/%m/%Y', Fecha) FROM Ventas WHERE Id_Cliente = OLD.Id);
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas)
    SELECT strftime('%d/%m/%Y', Fecha), ifnull(Comprobante, ''), count(*) FROM Ventas
    WHERE Id_Cliente = NEW.Id AND strftime('%d/%m/%Y', Fecha) IS NOT NULL GROUP BY 1, 2
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + excluded.Ventas;
END;
-- The sales the texts' index gives, each checked against its folio or total and its customer found
-- by Id in this narrow index rather than in the sale with its stored files.
CREATE INDEX IF NOT EXISTS Ventas_Textos ON Ventas (Id, Id_Cliente, Folio, Total);
-- The folio and the total (with two decimals) as the search shows them, indexed by every three
-- characters: a key of three or more is looked up there and checked against the sale itself.
-- Only the index is kept (the texts are the sale's own); a sale's entry is taken out with the
-- texts it went in with, worked out again from the same columns.
CREATE VIRTUAL TABLE IF NOT EXISTS VentasTextos USING fts5(Folio, Total, content='', tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS Ventas_Textos_Alta AFTER INSERT ON Ventas
BEGIN
  INSERT INTO VentasTextos (rowid, Folio, Total) VALUES (NEW.Id, NEW.Folio, printf('%.2f', NEW.Total / 10000.0));
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Textos_Baja AFTER DELETE ON Ventas
BEGIN
  INSERT INTO VentasTextos (VentasTextos, rowid, Folio, Total)
    VALUES ('delete', OLD.Id, OLD.Folio, printf('%.2f', OLD.Total / 10000.0));
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Textos_Cambio AFTER UPDATE OF Id, Folio, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Folio IS NOT NEW.Folio OR OLD.Total IS NOT NEW.Total
BEGIN
  INSERT INTO VentasTextos (VentasTextos, rowid, Folio, Total)
    VALUES ('delete', OLD.Id, OLD.Folio, printf('%.2f', OLD.Total / 10000.0));
  INSERT INTO VentasTextos (rowid, Folio, Total) VALUES (NEW.Id, NEW.Folio, printf('%.2f', NEW.Total / 10000.0));
END;
-- Filled from the sales already there (from scratch, so that a file that had them is not counted
-- twice): the days and the customers from the narrow account index, the folios and totals from
-- their own index (the narrowest that holds them), in the order of the sales.
DELETE FROM VentasPorDia;
INSERT INTO VentasPorDia (Dia, Comprobante, Ventas)
  SELECT strftime('%d/%m/%Y', Ventas.Fecha), ifnull(Ventas.Comprobante, ''), count(*) FROM Ventas INDEXED BY Ventas_Cuenta
    CROSS JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id
    WHERE strftime('%d/%m/%Y', Ventas.Fecha) IS NOT NULL GROUP BY 1, 2;
INSERT INTO VentasTextos (VentasTextos) VALUES ('delete-all');
INSERT INTO VentasTextos (rowid, Folio, Total)
  SELECT Id, Folio, printf('%.2f', Total / 10000.0) FROM Ventas ORDER BY Id;
