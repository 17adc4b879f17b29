-- The monthly sales are kept summed per month, kind, state and currency by the database itself:
-- the screen reads a few hundred rows instead of every sale. Each sale counts once in the group
-- of the values the screen groups by (an unreadable date, kind or state is a group of its own, a
-- blank currency is "MN"); the Con… columns count the sales with that amount, so a month whose
-- amounts are all missing still shows none. The triggers move a sale's part when it is entered,
-- edited or deleted; a group without sales goes. The index by month took that place and goes.
CREATE TABLE VentasPorMes (
  Anio INTEGER,
  NumMes INTEGER,
  Comprobante TEXT,
  Status TEXT,
  Moneda TEXT NOT NULL,
  Cantidad_Ventas INTEGER NOT NULL,
  SubTotal1 INTEGER NOT NULL,
  Descuento INTEGER NOT NULL,
  SubTotalFinal INTEGER NOT NULL,
  Iva INTEGER NOT NULL,
  Total INTEGER NOT NULL,
  IVA_Retenido INTEGER NOT NULL,
  ConSubTotal1 INTEGER NOT NULL,
  ConDescuento INTEGER NOT NULL,
  ConSubTotalFinal INTEGER NOT NULL,
  ConIva INTEGER NOT NULL,
  ConTotal INTEGER NOT NULL,
  ConIVA_Retenido INTEGER NOT NULL
);
CREATE INDEX VentasPorMes_Clave ON VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda);
INSERT INTO VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido,
  ConSubTotal1, ConDescuento, ConSubTotalFinal, ConIva, ConTotal, ConIVA_Retenido)
SELECT CAST(strftime('%Y', Fecha) AS INTEGER), CAST(strftime('%m', Fecha) AS INTEGER), Comprobante, Status,
  ifnull(nullif(trim(Moneda), ''), 'MN'), Count(*), ifnull(Sum(SubTotal1), 0), ifnull(Sum(Descuento), 0), ifnull(Sum(SubTotalFinal), 0), ifnull(Sum(Iva), 0), ifnull(Sum(Total), 0), ifnull(Sum(IVA_Retenido), 0),
  Count(SubTotal1), Count(Descuento), Count(SubTotalFinal), Count(Iva), Count(Total), Count(IVA_Retenido)
FROM Ventas GROUP BY 1, 2, 3, 4, 5;
CREATE TRIGGER Ventas_PorMes_Alta AFTER INSERT ON Ventas BEGIN
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas + 1,
    SubTotal1 = SubTotal1 + ifnull(NEW.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 + (NEW.SubTotal1 IS NOT NULL),
    Descuento = Descuento + ifnull(NEW.Descuento, 0), ConDescuento = ConDescuento + (NEW.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal + ifnull(NEW.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal + (NEW.SubTotalFinal IS NOT NULL),
    Iva = Iva + ifnull(NEW.Iva, 0), ConIva = ConIva + (NEW.Iva IS NOT NULL),
    Total = Total + ifnull(NEW.Total, 0), ConTotal = ConTotal + (NEW.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido + ifnull(NEW.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido + (NEW.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN');
  INSERT INTO VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, ConSubTotal1, ConDescuento, ConSubTotalFinal, ConIva, ConTotal, ConIVA_Retenido)
  SELECT CAST(strftime('%Y', NEW.Fecha) AS INTEGER), CAST(strftime('%m', NEW.Fecha) AS INTEGER), NEW.Comprobante,
    NEW.Status, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), 1, ifnull(NEW.SubTotal1, 0), ifnull(NEW.Descuento, 0), ifnull(NEW.SubTotalFinal, 0), ifnull(NEW.Iva, 0), ifnull(NEW.Total, 0), ifnull(NEW.IVA_Retenido, 0),
    NEW.SubTotal1 IS NOT NULL, NEW.Descuento IS NOT NULL, NEW.SubTotalFinal IS NOT NULL, NEW.Iva IS NOT NULL, NEW.Total IS NOT NULL, NEW.IVA_Retenido IS NOT NULL
  WHERE NOT EXISTS (SELECT 1 FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN'));
END;
CREATE TRIGGER Ventas_PorMes_Baja AFTER DELETE ON Ventas BEGIN
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas - 1,
    SubTotal1 = SubTotal1 - ifnull(OLD.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 - (OLD.SubTotal1 IS NOT NULL),
    Descuento = Descuento - ifnull(OLD.Descuento, 0), ConDescuento = ConDescuento - (OLD.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal - ifnull(OLD.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal - (OLD.SubTotalFinal IS NOT NULL),
    Iva = Iva - ifnull(OLD.Iva, 0), ConIva = ConIva - (OLD.Iva IS NOT NULL),
    Total = Total - ifnull(OLD.Total, 0), ConTotal = ConTotal - (OLD.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido - ifnull(OLD.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido - (OLD.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
  DELETE FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN')
    AND Cantidad_Ventas = 0;
END;
CREATE TRIGGER Ventas_PorMes_Cambio AFTER UPDATE OF Fecha, Comprobante, Status, Moneda, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido
  ON Ventas WHEN OLD.Fecha IS NOT NEW.Fecha OR OLD.Comprobante IS NOT NEW.Comprobante OR OLD.Status IS NOT NEW.Status
  OR OLD.Moneda IS NOT NEW.Moneda OR OLD.SubTotal1 IS NOT NEW.SubTotal1 OR OLD.Descuento IS NOT NEW.Descuento
  OR OLD.SubTotalFinal IS NOT NEW.SubTotalFinal OR OLD.Iva IS NOT NEW.Iva OR OLD.Total IS NOT NEW.Total
  OR OLD.IVA_Retenido IS NOT NEW.IVA_Retenido BEGIN
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas - 1,
    SubTotal1 = SubTotal1 - ifnull(OLD.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 - (OLD.SubTotal1 IS NOT NULL),
    Descuento = Descuento - ifnull(OLD.Descuento, 0), ConDescuento = ConDescuento - (OLD.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal - ifnull(OLD.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal - (OLD.SubTotalFinal IS NOT NULL),
    Iva = Iva - ifnull(OLD.Iva, 0), ConIva = ConIva - (OLD.Iva IS NOT NULL),
    Total = Total - ifnull(OLD.Total, 0), ConTotal = ConTotal - (OLD.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido - ifnull(OLD.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido - (OLD.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
  DELETE FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN')
    AND Cantidad_Ventas = 0;
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas + 1,
    SubTotal1 = SubTotal1 + ifnull(NEW.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 + (NEW.SubTotal1 IS NOT NULL),
    Descuento = Descuento + ifnull(NEW.Descuento, 0), ConDescuento = ConDescuento + (NEW.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal + ifnull(NEW.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal + (NEW.SubTotalFinal IS NOT NULL),
    Iva = Iva + ifnull(NEW.Iva, 0), ConIva = ConIva + (NEW.Iva IS NOT NULL),
    Total = Total + ifnull(NEW.Total, 0), ConTotal = ConTotal + (NEW.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido + ifnull(NEW.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido + (NEW.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN');
  INSERT INTO VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, ConSubTotal1, ConDescuento, ConSubTotalFinal, ConIva, ConTotal, ConIVA_Retenido)
  SELECT CAST(strftime('%Y', NEW.Fecha) AS INTEGER), CAST(strftime('%m', NEW.Fecha) AS INTEGER), NEW.Comprobante,
    NEW.Status, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), 1, ifnull(NEW.SubTotal1, 0), ifnull(NEW.Descuento, 0), ifnull(NEW.SubTotalFinal, 0), ifnull(NEW.Iva, 0), ifnull(NEW.Total, 0), ifnull(NEW.IVA_Retenido, 0),
    NEW.SubTotal1 IS NOT NULL, NEW.Descuento IS NOT NULL, NEW.SubTotalFinal IS NOT NULL, NEW.Iva IS NOT NULL, NEW.Total IS NOT NULL, NEW.IVA_Retenido IS NOT NULL
  WHERE NOT EXISTS (SELECT 1 FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN'));
END;
DROP INDEX IF EXISTS Ventas_Meses;
