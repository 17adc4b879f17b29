-- The sales search finds a key of one or two characters in the folio and the total as it shows
-- them (the total with two decimals) without walking every sale: each sale's distinct pieces of one
-- and two characters of both texts (box 0 the folio, 1 the total), for the sales whose customer
-- exists (the search lists no other), in the order of the sales. Kept by the database itself, from
-- the sales and from the customers, whichever program writes them. A whole-number folio shows as its
-- digits, and a whole-number or missing total as printf gives it, so SQL works out the same texts.
CREATE TABLE IF NOT EXISTS VentasCortas (
  Caja INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Id INTEGER NOT NULL,
  PRIMARY KEY (Caja, Grama, Id)
) WITHOUT ROWID;
-- How many sales hold each piece: the count of a short key read in one row.
CREATE TABLE IF NOT EXISTS ConteosDeCortas (
  Caja INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Ventas INTEGER NOT NULL,
  PRIMARY KEY (Caja, Grama)
) WITHOUT ROWID;
-- The sales whose folio or total is stored as other than a whole number (only another tool writes
-- them): their shown text is the program's own, so while there is one, that box is searched sale by
-- sale. None in a sound file.
CREATE INDEX IF NOT EXISTS Ventas_FolioRaro ON Ventas (Id) WHERE typeof(Folio) NOT IN ('integer', 'null');
CREATE INDEX IF NOT EXISTS Ventas_TotalRaro ON Ventas (Id) WHERE typeof(Total) NOT IN ('integer', 'null');
CREATE TRIGGER IF NOT EXISTS Ventas_Cortas_Alta AFTER INSERT ON Ventas
  WHEN EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
BEGIN
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END, p.value, n.value), NEW.Id FROM json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END);
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Cortas_Baja AFTER DELETE ON Ventas
BEGIN
  DELETE FROM VentasCortas WHERE Caja = 0 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
  DELETE FROM VentasCortas WHERE Caja = 1 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Cortas_Cambio AFTER UPDATE OF Id, Id_Cliente, Folio, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Folio IS NOT NEW.Folio OR OLD.Total IS NOT NEW.Total
    OR typeof(OLD.Folio) IS NOT typeof(NEW.Folio) OR typeof(OLD.Total) IS NOT typeof(NEW.Total)
BEGIN
  DELETE FROM VentasCortas WHERE Caja = 0 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
  DELETE FROM VentasCortas WHERE Caja = 1 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END, p.value, n.value), NEW.Id FROM json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END)
    AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente);
END;
-- A customer added takes his sales in; one removed takes them out.
CREATE TRIGGER IF NOT EXISTS Clientes_Cortas_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END, p.value, n.value), v.Id FROM Ventas AS v, json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END)
    AND v.Id_Cliente = NEW.Id;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_Cortas_Baja AFTER DELETE ON Clientes
BEGIN
  DELETE FROM VentasCortas WHERE Caja IN (0, 1) AND Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
END;
CREATE TRIGGER IF NOT EXISTS Clientes_Cortas_Cambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id
BEGIN
  DELETE FROM VentasCortas WHERE Caja IN (0, 1) AND Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END, p.value, n.value), v.Id FROM Ventas AS v, json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END)
    AND v.Id_Cliente = NEW.Id;
END;
-- Filled from the sales already there (from scratch, so that a file that had them is not counted
-- twice), each text worked out once from the narrow index by Id, the counts last and at once rather
-- than a piece at a time.
DROP TRIGGER IF EXISTS VentasCortas_Alta;
DROP TRIGGER IF EXISTS VentasCortas_Baja;
DELETE FROM VentasCortas;
DELETE FROM ConteosDeCortas;
WITH Textos (Caja, Texto, Id) AS MATERIALIZED (
  SELECT 0, CAST(v.Folio AS TEXT), v.Id FROM Ventas AS v INDEXED BY Ventas_Textos CROSS JOIN Clientes ON v.Id_Cliente = Clientes.Id
    WHERE typeof(v.Folio) = 'integer'
  UNION ALL
  SELECT 1, printf('%.2f', v.Total / 10000.0), v.Id FROM Ventas AS v INDEXED BY Ventas_Textos CROSS JOIN Clientes ON v.Id_Cliente = Clientes.Id
    WHERE typeof(v.Total) IN ('integer', 'null'))
INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id)
  SELECT t.Caja, substr(t.Texto, p.value, n.value), t.Id FROM Textos AS t, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(t.Texto);
INSERT INTO ConteosDeCortas (Caja, Grama, Ventas) SELECT Caja, Grama, count(*) FROM VentasCortas GROUP BY Caja, Grama;
CREATE TRIGGER IF NOT EXISTS VentasCortas_Alta AFTER INSERT ON VentasCortas
BEGIN
  INSERT INTO ConteosDeCortas (Caja, Grama, Ventas) VALUES (NEW.Caja, NEW.Grama, 1)
    ON CONFLICT (Caja, Grama) DO UPDATE SET Ventas = Ventas + 1;
END;
CREATE TRIGGER IF NOT EXISTS VentasCortas_Baja AFTER DELETE ON VentasCortas
BEGIN
  UPDATE ConteosDeCortas SET Ventas = Ventas - 1 WHERE Caja = OLD.Caja AND Grama = OLD.Grama;
END;
