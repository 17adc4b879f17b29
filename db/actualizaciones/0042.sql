-- The customers' code, name and RFC as the customer searches show them, indexed by every three
-- characters: a key of three or more is looked up there and each customer found is checked
-- against the column itself. Only the index is kept (the texts are the customer's own); an entry
-- is taken out with the texts it went in with, worked out again from the same columns. The long s
-- and the Kelvin sign go in as the letters the search takes them for (it folds them into s and k).
-- Each object may be there already in a file made with it at an older version.
CREATE VIRTUAL TABLE IF NOT EXISTS ClientesTextos USING fts5(Codigo, Cliente, RFC, content='',
  tokenize='trigram case_sensitive 0');
CREATE TRIGGER IF NOT EXISTS Clientes_Textos_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT INTO ClientesTextos (rowid, Codigo, Cliente, RFC) VALUES (NEW.Id,
    replace(replace(NEW.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(NEW.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(NEW.RFC, 'ſ', 's'), 'K', 'k'));
END;
CREATE TRIGGER IF NOT EXISTS Clientes_Textos_Baja AFTER DELETE ON Clientes
BEGIN
  INSERT INTO ClientesTextos (ClientesTextos, rowid, Codigo, Cliente, RFC) VALUES ('delete', OLD.Id,
    replace(replace(OLD.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(OLD.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(OLD.RFC, 'ſ', 's'), 'K', 'k'));
END;
CREATE TRIGGER IF NOT EXISTS Clientes_Textos_Cambio AFTER UPDATE OF Id, Codigo, Cliente, RFC ON Clientes
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Codigo IS NOT NEW.Codigo OR OLD.Cliente IS NOT NEW.Cliente OR OLD.RFC IS NOT NEW.RFC
BEGIN
  INSERT INTO ClientesTextos (ClientesTextos, rowid, Codigo, Cliente, RFC) VALUES ('delete', OLD.Id,
    replace(replace(OLD.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(OLD.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(OLD.RFC, 'ſ', 's'), 'K', 'k'));
  INSERT INTO ClientesTextos (rowid, Codigo, Cliente, RFC) VALUES (NEW.Id,
    replace(replace(NEW.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(NEW.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(NEW.RFC, 'ſ', 's'), 'K', 'k'));
END;
-- Filled from the customers already there, from scratch.
INSERT INTO ClientesTextos (ClientesTextos) VALUES ('delete-all');
INSERT INTO ClientesTextos (rowid, Codigo, Cliente, RFC)
  SELECT Id, replace(replace(Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(RFC, 'ſ', 's'), 'K', 'k') FROM Clientes ORDER BY Id;
