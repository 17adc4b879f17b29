-- More copies of the key password (Folios.clave), one per account or computer that entered it:
-- each encrypted under that account's own key file, so every clerk who opens the database reads one.
CREATE TABLE IF NOT EXISTS CopiasClaveLlave (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT NOT NULL
);
