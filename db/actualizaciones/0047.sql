-- Buscar in the RFC column of the customer searches reads the customers whose RFC begins with the
-- key in an index of the RFCs, not every customer of the list.
CREATE INDEX IF NOT EXISTS Clientes_RFC ON Clientes (RFC);
