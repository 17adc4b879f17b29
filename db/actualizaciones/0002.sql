-- The stamping journal serves every kind of stamped document: an attempt names its kind and its
-- row, keeps what a clear failure gives back under general names, the kind's own data and the
-- process that works on it. A database made before the journal existed gets it here too.
CREATE TABLE IF NOT EXISTS IntentosDeTimbrado (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Id_Venta INTEGER NOT NULL REFERENCES Ventas (Id),
  Serie TEXT,
  Folio INTEGER,
  ArchivoXML TEXT,
  TransaccionID TEXT,
  Estado TEXT,
  SerieNota TEXT,
  FolioNota INTEGER,
  Fecha TEXT,
  Detalle TEXT
);
CREATE TABLE IntentosDeTimbrado_nueva (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Tipo TEXT NOT NULL,
  Id_Documento INTEGER NOT NULL,
  Serie TEXT,
  Folio INTEGER,
  ArchivoXML TEXT,
  TransaccionID TEXT,
  Estado TEXT,
  SerieAnterior TEXT,
  FolioAnterior INTEGER,
  Fecha TEXT,
  Detalle TEXT,
  Datos TEXT,
  Dueno TEXT
);
INSERT INTO IntentosDeTimbrado_nueva (Id, Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, Estado,
  SerieAnterior, FolioAnterior, Fecha, Detalle, Datos, Dueno)
SELECT Id, 'FACTURA', Id_Venta, Serie, Folio, ArchivoXML, TransaccionID, Estado, SerieNota, FolioNota, Fecha, Detalle,
  NULL, NULL
FROM IntentosDeTimbrado;
DROP TABLE IntentosDeTimbrado;
ALTER TABLE IntentosDeTimbrado_nueva RENAME TO IntentosDeTimbrado;
CREATE INDEX IntentosDeTimbrado_Documento ON IntentosDeTimbrado (Tipo, Id_Documento);
CREATE INDEX IntentosDeTimbrado_Transaccion ON IntentosDeTimbrado (TransaccionID);
CREATE INDEX IntentosDeTimbrado_Estado ON IntentosDeTimbrado (Estado);
