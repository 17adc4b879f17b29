-- Sales listed by date and then by their Id, a page at a time without sorting the range: the date
-- index alone gives that order (the covering one holds other columns between them).
CREATE INDEX IF NOT EXISTS Ventas_Fecha ON Ventas (Fecha);
