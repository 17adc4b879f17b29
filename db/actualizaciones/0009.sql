-- The codes of customers, articles and units are looked up one by one (windows, searches, the
-- import of an earlier edition's data): index them.
CREATE INDEX IF NOT EXISTS Clientes_Codigo ON Clientes (Codigo);
CREATE INDEX IF NOT EXISTS Articulos_Codigo ON Articulos (Codigo);
CREATE INDEX IF NOT EXISTS Medidas_Codigo ON Medidas (Codigo);
