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

-- Master data: articles, payment terms, payment forms and the issuer.
-- Articles. Precio and IVA per unit; SubTotal1 and Total are read by the sale window's search
-- and written by nobody.
CREATE TABLE Articulos (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT COLLATE NOCASE,
  Articulo TEXT,
  Precio INTEGER NOT NULL DEFAULT 0,
  Cantidad INTEGER NOT NULL DEFAULT 0,
  Unidad TEXT,
  ClaveProdServ TEXT,
  ClaveUnidad TEXT,
  IVA INTEGER DEFAULT 0,
  SubTotal1 INTEGER DEFAULT 0,
  Total INTEGER DEFAULT 0
);

-- Payment terms; the text is its own key.
CREATE TABLE CondicionesDePago (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  CondicionesDePago TEXT COLLATE NOCASE
);

-- Payment forms; at most one row has DefaultVentas -1 (kept by the record class).
CREATE TABLE FormasDePago (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT COLLATE NOCASE,
  FormaDePago TEXT,
  DefaultVentas INTEGER NOT NULL DEFAULT 0,
  Bancarizado TEXT
);

-- The issuer's fiscal data: always the single row with Id 1, present from the start.
-- Dates not set are 1 January 1900; a limit of 0 means no limit.
CREATE TABLE Empresa (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Nombre TEXT,
  Id_RegimenFiscal INTEGER,
  RFC TEXT COLLATE NOCASE,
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
  Leyenda TEXT,
  UltimaNotaDeVenta INTEGER,
  SerieNotasDeVenta TEXT,
  InicioAnioFiscal TEXT,
  FinAnioFiscal TEXT,
  MaximoFacturacionAnual INTEGER,
  MaximoPorFactura INTEGER,
  email TEXT,
  telefono TEXT,
  fax TEXT,
  curp TEXT,
  logo TEXT,
  SucCalle TEXT,
  SucColonia TEXT,
  SucLocalidad TEXT,
  SucMunicipio TEXT,
  SucEstado TEXT,
  SucPais TEXT,
  SucCP TEXT
);
INSERT INTO Empresa (Id, Nombre, Id_RegimenFiscal, RFC, Calle, NumExterior, NumInterior, Colonia, Localidad,
  Referencia, Municipio, Estado, Pais, CP, Leyenda, UltimaNotaDeVenta, SerieNotasDeVenta, InicioAnioFiscal,
  FinAnioFiscal, MaximoFacturacionAnual, MaximoPorFactura, email, telefono, fax, curp, logo, SucCalle, SucColonia,
  SucLocalidad, SucMunicipio, SucEstado, SucPais, SucCP)
VALUES (1, '', 0, '', '', '', '', '', '', '', '', '', '', '', '', 0, '', '1900-01-01 00:00:00',
  '1900-01-01 00:00:00', 0, 0, '', '', '', '', '', '', '', '', '', '', '', '');

COMMIT;
