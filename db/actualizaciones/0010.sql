-- The report screens list and page sales by date, and list the codes sold.
CREATE INDEX IF NOT EXISTS Ventas_Fecha ON Ventas (Fecha);
CREATE INDEX IF NOT EXISTS Ventas_Detalles_Codigo ON Ventas_Detalles (Codigo);
