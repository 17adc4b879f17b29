-- Schema and seed of an issuer database. Amounts are INTEGER ten-thousandths,
-- dates TEXT "YYYY-MM-DD HH:MM:SS", flags INTEGER -1 / 0.
PRAGMA journal_mode = DELETE;
BEGIN;
CREATE TABLE Config (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT NOT NULL UNIQUE,
  Valor TEXT
);
COMMIT;
