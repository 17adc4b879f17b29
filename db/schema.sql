-- Schema and seed of an issuer database. Amounts are INTEGER ten-thousandths,
-- dates TEXT "YYYY-MM-DD HH:MM:SS", flags INTEGER -1 / 0. Text keys that users type
-- compare without regard to letter case (COLLATE NOCASE).
PRAGMA journal_mode = DELETE;
BEGIN;

-- Configuration pairs; every key the program reads, with its default.
CREATE TABLE Config (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT NOT NULL UNIQUE,
  Valor TEXT
);
INSERT INTO Config (Clave, Valor) VALUES
  ('CANT_DECIMALES', '2'),
  ('SERVICIO_DE_MAIL', 'NINGUNO'),
  ('NOMBRE_COMERCIAL', ''),
  ('LEYENDA_COMERCIAL', ''),
  ('FORMATO_FACTURA', 'CALIBRI1'),
  ('COTIZACION_DOLAR', '0'),
  ('TAMAÑO_CARTA', '0'),
  ('IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE', '0'),
  ('IMPRESORA_FACTURAS', ''),
  ('IMPRESORA_NOTAS_DE_VENTA', ''),
  ('PATH_COMPROBANTES_PDF', ''),
  ('IVA_DEFAULT', '16'),
  ('MAIL_COBRANZA', ''),
  ('PORCENTAJE_RETENCION_IVA', '0'),
  ('WEB_DISTRIBUIDOR', '');

-- Users and their permission flags. Clave holds a salted scrypt hash, never the password.
CREATE TABLE Usuarios (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  NombreCompleto TEXT NOT NULL DEFAULT '',
  Usuario TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  Clave TEXT NOT NULL DEFAULT '',
  Abm_Clientes INTEGER NOT NULL DEFAULT 0,
  Abm_Usuarios INTEGER NOT NULL DEFAULT 0,
  Config_Empresa INTEGER NOT NULL DEFAULT 0,
  Abm_Articulos INTEGER NOT NULL DEFAULT 0,
  Abm_Operaciones_Caja INTEGER NOT NULL DEFAULT 0,
  Admin_Setup INTEGER NOT NULL DEFAULT 0,
  Abre_Caja INTEGER NOT NULL DEFAULT 0,
  Vende INTEGER NOT NULL DEFAULT 0,
  Modifica_IVA INTEGER NOT NULL DEFAULT 0,
  Hace_Descuentos INTEGER NOT NULL DEFAULT 0,
  ModificaPrecios INTEGER NOT NULL DEFAULT 0,
  Imprime_Informe_Inventario INTEGER NOT NULL DEFAULT 0,
  Exporta_Datos INTEGER NOT NULL DEFAULT 0,
  Stickers INTEGER NOT NULL DEFAULT 0,
  Planilla_Corte_Inventario INTEGER NOT NULL DEFAULT 0,
  Corrije_Stock INTEGER NOT NULL DEFAULT 0,
  OperacionesDeCaja INTEGER NOT NULL DEFAULT 0,
  ListasDePrecios INTEGER NOT NULL DEFAULT 0,
  EditaComprobantes INTEGER NOT NULL DEFAULT 0,
  CancelaComprobantes INTEGER NOT NULL DEFAULT 0,
  FacturaFinalDelDia INTEGER NOT NULL DEFAULT 0
);
-- The default administrator, alone, with every right; its password is the settings file's
-- default administrator password, so a new database opens without the login window.
INSERT INTO Usuarios (NombreCompleto, Usuario, Clave, Abm_Clientes, Abm_Usuarios, Config_Empresa,
  Abm_Articulos, Abm_Operaciones_Caja, Admin_Setup, Abre_Caja, Vende, Modifica_IVA, Hace_Descuentos,
  ModificaPrecios, Imprime_Informe_Inventario, Exporta_Datos, Stickers, Planilla_Corte_Inventario,
  Corrije_Stock, OperacionesDeCaja, ListasDePrecios, EditaComprobantes, CancelaComprobantes,
  FacturaFinalDelDia)
VALUES ('Administrador', 'Pelvo',
  'scrypt$16384$8$1$MAAmzLLduCo22WeIyd3Cfw==$AyikVwMS0HpxUwI63UZT0sZ1n81t2cumjkXpnVfKsLI=',
  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);


-- Customers. Codigo is the business key; nothing in the table keeps it unique.
CREATE TABLE Clientes (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT COLLATE NOCASE,
  Cliente TEXT,
  RFC TEXT,
  Calle TEXT,
  NumExterior TEXT,
  NumInterior TEXT,
  Colonia TEXT,
  Localidad TEXT,
  Referencia TEXT,
  Municipio TEXT,
  Estado TEXT,
  Pais TEXT,
  CP TEXT,
  Telefono TEXT,
  celular TEXT,
  Fax TEXT,
  Email TEXT,
  url TEXT,
  Notas TEXT,
  Contacto TEXT,
  FechaAlta TEXT,
  Id_Uso_CFDI INTEGER
);

-- The issuer's own units of measure; articles store a unit's Codigo, not its Id.
CREATE TABLE Medidas (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT COLLATE NOCASE,
  Medida TEXT
);

-- Tax catalogues: the tax authority's CFDI catalogues, filled at build time from data/sat/catalogos
-- (db/cargar_catalogos.py). Codes compare exactly, as the tax authority writes them; the
-- indexes serve the lookups by code over the large catalogues, not uniqueness.
CREATE TABLE Uso_CFDI (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT,
  Uso TEXT,
  P_Fisica INTEGER,
  P_Moral INTEGER
);
CREATE TABLE RegimenFiscal (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT,
  Regimen TEXT
);
CREATE TABLE CP (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  CP TEXT,
  Estado TEXT
);
CREATE INDEX CP_CP ON CP (CP);
CREATE TABLE Metodos_de_Pago (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT,
  Metodo TEXT,
  Genera_CxC INTEGER
);
CREATE TABLE Claves_Productos_Servicios (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT,
  Descripcion TEXT
);
CREATE INDEX Claves_Productos_Servicios_Clave ON Claves_Productos_Servicios (Clave);
CREATE TABLE Claves_Unidades_Medidas (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT,
  Nombre TEXT,
  Descripcion TEXT,
  Simbolo TEXT
);
CREATE INDEX Claves_Unidades_Medidas_Clave ON Claves_Unidades_Medidas (Clave);
CREATE TABLE Tipos_Relacion (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT,
  Descripcion TEXT
);

COMMIT;
