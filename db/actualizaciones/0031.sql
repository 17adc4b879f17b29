-- How many documents in force and how many article lines each customer has, kept by the database
-- itself: the customer window shows both counts without counting years of sales. A customer whose
-- stored Id is not a whole number has no row (no window looks him up). A sale's lines are counted
-- for its customer whatever its state; deleting a sale takes its lines off before they go with it.
CREATE TABLE ConteosDelCliente (
  Id_Cliente INTEGER PRIMARY KEY,
  Comprobantes INTEGER NOT NULL,
  Conceptos INTEGER NOT NULL
);
CREATE TRIGGER ConteosDelCliente_VentaAlta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  VALUES (NEW.Id_Cliente, NEW.Status IS 'ACTIVO', (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = NEW.Id))
  ON CONFLICT (Id_Cliente) DO UPDATE SET Comprobantes = Comprobantes + excluded.Comprobantes,
    Conceptos = Conceptos + excluded.Conceptos;
END;
CREATE TRIGGER ConteosDelCliente_VentaBaja BEFORE DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE ConteosDelCliente SET Comprobantes = Comprobantes - (OLD.Status IS 'ACTIVO'),
    Conceptos = Conceptos - (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = OLD.Id)
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER ConteosDelCliente_VentaCambio AFTER UPDATE OF Id_Cliente, Status ON Ventas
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
CREATE TRIGGER ConteosDelCliente_ConceptoAlta AFTER INSERT ON Ventas_Detalles BEGIN
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT Id_Cliente, 0, 1 FROM Ventas WHERE Id = NEW.Id_Venta AND typeof(Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Conceptos = Conceptos + 1;
END;
CREATE TRIGGER ConteosDelCliente_ConceptoBaja AFTER DELETE ON Ventas_Detalles BEGIN
  UPDATE ConteosDelCliente SET Conceptos = Conceptos - 1
  WHERE Id_Cliente = (SELECT Id_Cliente FROM Ventas WHERE Id = OLD.Id_Venta AND typeof(Id_Cliente) = 'integer');
END;
CREATE TRIGGER ConteosDelCliente_ConceptoCambio AFTER UPDATE OF Id_Venta ON Ventas_Detalles
  WHEN OLD.Id_Venta IS NOT NEW.Id_Venta BEGIN
  UPDATE ConteosDelCliente SET Conceptos = Conceptos - 1
  WHERE Id_Cliente = (SELECT Id_Cliente FROM Ventas WHERE Id = OLD.Id_Venta AND typeof(Id_Cliente) = 'integer');
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT Id_Cliente, 0, 1 FROM Ventas WHERE Id = NEW.Id_Venta AND typeof(Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Conceptos = Conceptos + 1;
END;
-- Every customer's counts as the sales stand now; the lines are read from the sales' index.
INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
SELECT v.Id_Cliente, sum(v.Status IS 'ACTIVO'), sum((SELECT count(*) FROM Ventas_Detalles d WHERE d.Id_Venta = v.Id))
FROM Ventas v WHERE typeof(v.Id_Cliente) = 'integer' GROUP BY v.Id_Cliente;
