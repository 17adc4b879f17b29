-- The total as the search shows it with three, four, five and six decimals (an issuer may show
-- totals so), indexed by every three characters as with two (VentasTextos): a key of three or
-- more typed in the total's box is looked up in the column of the decimals shown and checked
-- against the sale itself. Each column is the search's own expression for those decimals, so the
-- index holds the very text shown. Only the index is kept; a sale's entry is taken out with the
-- texts it went in with, worked out again from the same column.
-- Each object may be there already in a file made with it at an older version.
CREATE VIRTUAL TABLE IF NOT EXISTS VentasTotales USING fts5(Total3, Total4, Total5, Total6, content='', tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS Ventas_Totales_Alta AFTER INSERT ON Ventas
BEGIN
  INSERT INTO VentasTotales (rowid, Total3, Total4, Total5, Total6) VALUES (NEW.Id, printf('%.3f', NEW.Total / 10000.0),
    printf('%.4f', NEW.Total / 10000.0), printf('%.5f', NEW.Total / 10000.0), printf('%.6f', NEW.Total / 10000.0));
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Totales_Baja AFTER DELETE ON Ventas
BEGIN
  INSERT INTO VentasTotales (VentasTotales, rowid, Total3, Total4, Total5, Total6) VALUES ('delete', OLD.Id,
    printf('%.3f', OLD.Total / 10000.0), printf('%.4f', OLD.Total / 10000.0), printf('%.5f', OLD.Total / 10000.0),
    printf('%.6f', OLD.Total / 10000.0));
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Totales_Cambio AFTER UPDATE OF Id, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Total IS NOT NEW.Total
BEGIN
  INSERT INTO VentasTotales (VentasTotales, rowid, Total3, Total4, Total5, Total6) VALUES ('delete', OLD.Id,
    printf('%.3f', OLD.Total / 10000.0), printf('%.4f', OLD.Total / 10000.0), printf('%.5f', OLD.Total / 10000.0),
    printf('%.6f', OLD.Total / 10000.0));
  INSERT INTO VentasTotales (rowid, Total3, Total4, Total5, Total6) VALUES (NEW.Id, printf('%.3f', NEW.Total / 10000.0),
    printf('%.4f', NEW.Total / 10000.0), printf('%.5f', NEW.Total / 10000.0), printf('%.6f', NEW.Total / 10000.0));
END;
-- Filled from the sales already there (from scratch, so that a file that had it is not filled
-- twice), the totals from the narrowest index that holds them, in the order of the sales.
INSERT INTO VentasTotales (VentasTotales) VALUES ('delete-all');
INSERT INTO VentasTotales (rowid, Total3, Total4, Total5, Total6)
  SELECT Id, printf('%.3f', Total / 10000.0), printf('%.4f', Total / 10000.0), printf('%.5f', Total / 10000.0),
    printf('%.6f', Total / 10000.0) FROM Ventas INDEXED BY Ventas_Textos ORDER BY Id;
