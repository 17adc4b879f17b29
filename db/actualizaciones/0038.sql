-- A row written in place of another with REPLACE (INSERT OR REPLACE, UPDATE OR REPLACE) by any
-- program: SQLite takes the old row out without its delete triggers (unless that connection turned
-- recursive triggers on), so the sums and counts kept from it would keep its part. The Id is the
-- only unique key of the sales, their lines, the credit notes and the customers.
--
-- A sale, a line or a credit note whose Id is already taken is refused, whatever the write's
-- conflict clause. An Id left to SQLite reads -1 here, so -1 is not looked up.
CREATE TRIGGER IF NOT EXISTS Ventas_IdOcupado BEFORE INSERT ON Ventas
  WHEN NEW.Id IS NOT -1 AND EXISTS (SELECT 1 FROM Ventas WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una venta con ese Id: no se graba otra en su lugar. Modifique la venta o bórrela antes, para que las sumas y cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER IF NOT EXISTS Ventas_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Ventas
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Ventas WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una venta con ese Id: no se graba otra en su lugar. Modifique la venta o bórrela antes, para que las sumas y cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Detalles_IdOcupado BEFORE INSERT ON Ventas_Detalles
  WHEN NEW.Id IS NOT -1 AND EXISTS (SELECT 1 FROM Ventas_Detalles WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay un concepto de venta con ese Id: no se graba otro en su lugar. Modifique el concepto o bórrelo antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER IF NOT EXISTS Ventas_Detalles_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Ventas_Detalles
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Ventas_Detalles WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay un concepto de venta con ese Id: no se graba otro en su lugar. Modifique el concepto o bórrelo antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_IdOcupado BEFORE INSERT ON Notas_de_Creditos
  WHEN NEW.Id IS NOT -1 AND EXISTS (SELECT 1 FROM Notas_de_Creditos WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una nota de crédito con ese Id: no se graba otra en su lugar. Modifique la nota o bórrela antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER IF NOT EXISTS Notas_de_Creditos_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Notas_de_Creditos
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Notas_de_Creditos WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una nota de crédito con ese Id: no se graba otra en su lugar. Modifique la nota o bórrela antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER IF NOT EXISTS Clientes_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Clientes
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay un cliente con ese Id: no se le da a otro. Modifique ese cliente o bórrelo antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
-- A customer put in place of himself keeps his place: what is kept of him depends only on his Id,
-- which exists before and after. The customer about to be written is noted here when his Id
-- exists already; the sums that a new customer adds are not added again for him. His delete
-- triggers, when that connection fires them, take his part out and his note with it, and then
-- it comes back in. A note left by a write that inserted nothing is cleared by the next one.
CREATE TABLE IF NOT EXISTS ClientesReemplazados (
  Id INTEGER PRIMARY KEY
);
CREATE TRIGGER IF NOT EXISTS Clientes_Reemplazo BEFORE INSERT ON Clientes BEGIN
  DELETE FROM ClientesReemplazados;
  INSERT INTO ClientesReemplazados (Id) SELECT NEW.Id WHERE EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id);
END;
CREATE TRIGGER IF NOT EXISTS Clientes_ReemplazoBaja AFTER DELETE ON Clientes BEGIN
  DELETE FROM ClientesReemplazados WHERE Id = OLD.Id;
END;
DROP TRIGGER IF EXISTS Clientes_PorDia_Alta;
CREATE TRIGGER Clientes_PorDia_Alta AFTER INSERT ON Clientes
  WHEN NOT EXISTS (SELECT 1 FROM ClientesReemplazados WHERE Id = NEW.Id)
BEGIN
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas)
    SELECT strftime('%d/%m/%Y', Fecha), ifnull(Comprobante, ''), count(*) FROM Ventas
    WHERE Id_Cliente = NEW.Id AND strftime('%d/%m/%Y', Fecha) IS NOT NULL GROUP BY 1, 2
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + excluded.Ventas;
END;
DROP TRIGGER IF EXISTS TotalesPorCobrar_ClienteAlta;
CREATE TRIGGER TotalesPorCobrar_ClienteAlta AFTER INSERT ON Clientes
  WHEN NOT EXISTS (SELECT 1 FROM ClientesReemplazados WHERE Id = NEW.Id) BEGIN
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas)
  SELECT Moneda, PorCobrar, 1 FROM SaldosPorCobrar WHERE Id_Cliente = NEW.Id AND PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
DELETE FROM ClientesReemplazados;
