-- The next folio of each kind is the greatest one issued or reserved in its series: read at the end
-- of an index, so that it costs the same after years of documents. Each index holds the very
-- expressions the counts compare (SQLite uses an index on an expression only when the statement
-- writes it alike), with the series first, so that no other statement takes them for a filter on
-- the kind or state.
CREATE INDEX Ventas_SiguienteFolio ON Ventas (TRIM(Serie), Comprobante, Folio);
CREATE INDEX Recibos_SiguienteFolio ON Recibos (TRIM(COALESCE(Serie, '')), CAST(Folio AS INTEGER))
  WHERE COALESCE(UUID, '') <> '';
CREATE INDEX Notas_de_Creditos_SiguienteFolio ON Notas_de_Creditos (TRIM(COALESCE(Serie, '')), Folio, Status);
-- The journal's attempts of a series, with what the count skips (discarded attempts, the
-- document's own) read from the index itself.
CREATE INDEX IntentosDeTimbrado_SiguienteFolio ON IntentosDeTimbrado (TRIM(Serie), Tipo, Folio, Estado, Id_Documento);
