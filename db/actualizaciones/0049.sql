-- The same for the total shown with three to six decimals: each sale's distinct pieces of one and
-- two characters of those four texts, once each, with the decimals whose text holds it (bit 1 << d
-- of Mascara), and how many sales hold each piece with each of them.
CREATE TABLE IF NOT EXISTS VentasCortasDecimales (
  Grama TEXT NOT NULL,
  Id INTEGER NOT NULL,
  Mascara INTEGER NOT NULL,
  PRIMARY KEY (Grama, Id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS ConteosDeCortasDecimales (
  Decimales INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Ventas INTEGER NOT NULL,
  PRIMARY KEY (Decimales, Grama)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS Ventas_CortasDecimales_Alta AFTER INSERT ON Ventas
  WHEN typeof(NEW.Total) IN ('integer', 'null') AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
BEGIN
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, NEW.Total / 10000.0), p.value, n.value), NEW.Id, sum(DISTINCT 1 << d.value)
    FROM json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, NEW.Total / 10000.0))
    GROUP BY 1;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_CortasDecimales_Baja AFTER DELETE ON Ventas
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id = OLD.Id;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_CortasDecimales_Cambio AFTER UPDATE OF Id, Id_Cliente, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Total IS NOT NEW.Total
    OR typeof(OLD.Total) IS NOT typeof(NEW.Total)
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id = OLD.Id;
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, NEW.Total / 10000.0), p.value, n.value), NEW.Id, sum(DISTINCT 1 << d.value)
    FROM json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, NEW.Total / 10000.0)) AND typeof(NEW.Total) IN ('integer', 'null')
      AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
    GROUP BY 1;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_CortasDecimales_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, v.Total / 10000.0), p.value, n.value), v.Id, sum(DISTINCT 1 << d.value)
    FROM Ventas AS v, json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, v.Total / 10000.0)) AND v.Id_Cliente = NEW.Id AND typeof(v.Total) IN ('integer', 'null')
    GROUP BY 2, 1;
END;
CREATE TRIGGER IF NOT EXISTS Clientes_CortasDecimales_Baja AFTER DELETE ON Clientes
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
END;
CREATE TRIGGER IF NOT EXISTS Clientes_CortasDecimales_Cambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, v.Total / 10000.0), p.value, n.value), v.Id, sum(DISTINCT 1 << d.value)
    FROM Ventas AS v, json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, v.Total / 10000.0)) AND v.Id_Cliente = NEW.Id AND typeof(v.Total) IN ('integer', 'null')
    GROUP BY 2, 1;
END;
-- Filled from the sales already there (from scratch), the counts last and at once rather than a piece
-- at a time. A total whose text with six decimals is its text with three and three zeros (any total
-- stored with at most three decimals, short of the largest) shows with d decimals that text less its
-- last 6 - d characters: it holds a piece with d decimals when the piece's first place in the text
-- with six ends within them, so its pieces are read off that one text. The others are worked
-- out as the database does for each sale it is given.
DROP TRIGGER IF EXISTS VentasCortasDecimales_Alta;
DROP TRIGGER IF EXISTS VentasCortasDecimales_Baja;
DELETE FROM VentasCortasDecimales;
DELETE FROM ConteosDeCortasDecimales;
WITH Textos (Id, T6, Regular) AS MATERIALIZED (
  SELECT v.Id, printf('%.6f', v.Total / 10000.0), printf('%.3f', v.Total / 10000.0) || '000' = printf('%.6f', v.Total / 10000.0)
    FROM Ventas AS v INDEXED BY Ventas_Textos CROSS JOIN Clientes ON v.Id_Cliente = Clientes.Id
    WHERE typeof(v.Total) IN ('integer', 'null'))
INSERT INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(t.T6, p.value, n.value), t.Id,
    (120 >> (3 + max(0, p.value + n.value - 1 - length(t.T6) + 3))) << (3 + max(0, p.value + n.value - 1 - length(t.T6) + 3))
    FROM Textos AS t, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE t.Regular AND p.value + n.value - 1 <= length(t.T6)
      AND instr(substr(t.T6, 1, p.value + n.value - 2), substr(t.T6, p.value, n.value)) = 0;
INSERT INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, v.Total / 10000.0), p.value, n.value), v.Id, sum(DISTINCT 1 << d.value)
    FROM Ventas AS v INDEXED BY Ventas_Textos CROSS JOIN Clientes ON v.Id_Cliente = Clientes.Id, json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, v.Total / 10000.0)) AND typeof(v.Total) IN ('integer', 'null')
      AND printf('%.3f', v.Total / 10000.0) || '000' <> printf('%.6f', v.Total / 10000.0)
    GROUP BY 2, 1;
INSERT INTO ConteosDeCortasDecimales (Decimales, Grama, Ventas)
  SELECT d.value, c.Grama, CASE d.value WHEN 3 THEN c.Con3 WHEN 4 THEN c.Con4 WHEN 5 THEN c.Con5 ELSE c.Con6 END
    FROM (SELECT Grama, sum(Mascara >> 3 & 1) AS Con3, sum(Mascara >> 4 & 1) AS Con4, sum(Mascara >> 5 & 1) AS Con5,
      sum(Mascara >> 6 & 1) AS Con6 FROM VentasCortasDecimales GROUP BY Grama) AS c, json_each('[3,4,5,6]') AS d
    WHERE CASE d.value WHEN 3 THEN c.Con3 WHEN 4 THEN c.Con4 WHEN 5 THEN c.Con5 ELSE c.Con6 END > 0;
CREATE TRIGGER IF NOT EXISTS VentasCortasDecimales_Alta AFTER INSERT ON VentasCortasDecimales
BEGIN
  INSERT INTO ConteosDeCortasDecimales (Decimales, Grama, Ventas)
    SELECT d.value, NEW.Grama, 1 FROM json_each('[3,4,5,6]') AS d WHERE NEW.Mascara & (1 << d.value)
    ON CONFLICT (Decimales, Grama) DO UPDATE SET Ventas = Ventas + 1;
END;
CREATE TRIGGER IF NOT EXISTS VentasCortasDecimales_Baja AFTER DELETE ON VentasCortasDecimales
BEGIN
  UPDATE ConteosDeCortasDecimales SET Ventas = Ventas - 1
    WHERE Decimales IN (3, 4, 5, 6) AND Grama = OLD.Grama AND OLD.Mascara & (1 << Decimales);
END;
