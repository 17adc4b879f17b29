-- How many sale lines there are, which no index holds: the sold articles' report opens on every
-- date and sizes its list from it (less the lines of the few sales outside the dates) instead of
-- counting years of lines. Kept by the database itself, in the transaction of every write,
-- whichever program writes: a line in adds one, a line out (with its sale too) takes one. A line
-- is never put in place of another (its Id is guarded), so no line goes without its trigger.
-- Each object may be there already in a file made with it at an older version.
CREATE TABLE IF NOT EXISTS ConteoDeConceptos (
  Id INTEGER PRIMARY KEY,
  Conceptos INTEGER NOT NULL
);
CREATE TRIGGER IF NOT EXISTS Ventas_Detalles_ConteoAlta AFTER INSERT ON Ventas_Detalles BEGIN
  UPDATE ConteoDeConceptos SET Conceptos = Conceptos + 1 WHERE Id = 1;
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Detalles_ConteoBaja AFTER DELETE ON Ventas_Detalles BEGIN
  UPDATE ConteoDeConceptos SET Conceptos = Conceptos - 1 WHERE Id = 1;
END;
-- Counted from the lines already there, from scratch.
INSERT OR REPLACE INTO ConteoDeConceptos (Id, Conceptos) VALUES (1, (SELECT count(*) FROM Ventas_Detalles));
