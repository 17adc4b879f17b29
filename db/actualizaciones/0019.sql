-- Folios that a genuine stamp of another document was seen to hold (its stamped file lay at a
-- pending document's path): never given out again, whether that file stays, is moved or removed.
CREATE TABLE FoliosTimbradosAjenos (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Tipo TEXT NOT NULL,
  Serie TEXT NOT NULL,
  Folio INTEGER NOT NULL,
  UUID TEXT NOT NULL,
  Fecha TEXT
);
CREATE UNIQUE INDEX FoliosTimbradosAjenos_Folio ON FoliosTimbradosAjenos (Tipo, Serie, Folio, UUID);
