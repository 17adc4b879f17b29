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
  ('WEB_DISTRIBUIDOR', ''),
  -- -1: the issuer stamps against the providers' test services (demo); its stamps have no fiscal value.
  ('TIMBRADO_DE_PRUEBA', '0');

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
CREATE INDEX IF NOT EXISTS Clientes_Codigo ON Clientes (Codigo);
-- The customer searches that list by name read their first page in that order.
CREATE INDEX Clientes_Cliente ON Clientes (Cliente);
-- Their Buscar in the RFC column reads the customers whose RFC begins with the key here.
CREATE INDEX Clientes_RFC ON Clientes (RFC);
-- The customers' code, name and RFC as the customer searches show them, indexed by every three
-- characters: a key of three or more is looked up there and each customer found is checked
-- against the column itself. Only the index is kept (the texts are the customer's own); an entry
-- is taken out with the texts it went in with, worked out again from the same columns. The long s
-- and the Kelvin sign go in as the letters the search takes them for (it folds them into s and k).
CREATE VIRTUAL TABLE ClientesTextos USING fts5(Codigo, Cliente, RFC, content='',
  tokenize='trigram case_sensitive 0');
CREATE TRIGGER Clientes_Textos_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT INTO ClientesTextos (rowid, Codigo, Cliente, RFC) VALUES (NEW.Id,
    replace(replace(NEW.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(NEW.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(NEW.RFC, 'ſ', 's'), 'K', 'k'));
END;
CREATE TRIGGER Clientes_Textos_Baja AFTER DELETE ON Clientes
BEGIN
  INSERT INTO ClientesTextos (ClientesTextos, rowid, Codigo, Cliente, RFC) VALUES ('delete', OLD.Id,
    replace(replace(OLD.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(OLD.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(OLD.RFC, 'ſ', 's'), 'K', 'k'));
END;
CREATE TRIGGER Clientes_Textos_Cambio AFTER UPDATE OF Id, Codigo, Cliente, RFC ON Clientes
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Codigo IS NOT NEW.Codigo OR OLD.Cliente IS NOT NEW.Cliente OR OLD.RFC IS NOT NEW.RFC
BEGIN
  INSERT INTO ClientesTextos (ClientesTextos, rowid, Codigo, Cliente, RFC) VALUES ('delete', OLD.Id,
    replace(replace(OLD.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(OLD.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(OLD.RFC, 'ſ', 's'), 'K', 'k'));
  INSERT INTO ClientesTextos (rowid, Codigo, Cliente, RFC) VALUES (NEW.Id,
    replace(replace(NEW.Codigo, 'ſ', 's'), 'K', 'k'), replace(replace(NEW.Cliente, 'ſ', 's'), 'K', 'k'),
    replace(replace(NEW.RFC, 'ſ', 's'), 'K', 'k'));
END;

-- The issuer's own units of measure; articles store a unit's Codigo, not its Id.
CREATE TABLE Medidas (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Codigo TEXT COLLATE NOCASE,
  Medida TEXT
);
CREATE INDEX IF NOT EXISTS Medidas_Codigo ON Medidas (Codigo);
-- The common units, each named as its key in the tax catalogue (Claves_Unidades_Medidas.Nombre),
-- so that choosing one for an article proposes that key.
INSERT INTO Medidas (Codigo, Medida) VALUES
  ('PZA', 'Pieza'), ('SERV', 'Unidad de servicio'), ('KG', 'Kilogramo'), ('LT', 'Litro'), ('M', 'Metro'),
  ('CAJA', 'Caja');

-- Sales document records: sales and their lines, the numbering row, payment receipts, credit
-- notes, folio-range acknowledgements. Ids are never reused (AUTOINCREMENT); receipts and credit
-- notes must point at an existing sale, and a sale's lines go with it (the program turns
-- foreign keys on for every connection). Stored files (Archivo_XML, ArchivoQrCode) hold the
-- file's bytes followed by two zero bytes.
CREATE TABLE Ventas (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Id_Cliente INTEGER,
  Fecha TEXT,
  Comprobante TEXT,
  Serie TEXT,
  Folio INTEGER,
  SubTotal1 INTEGER,
  Iva INTEGER,
  Total INTEGER,
  Alicuota INTEGER,
  Notas TEXT,
  Status TEXT,
  Descuento INTEGER,
  SubTotalFinal INTEGER,
  Aprobacion TEXT,
  IVA_Retenido INTEGER,
  PorcentajeRetensionIVA REAL,
  FormaDePago TEXT,
  PagoEn TEXT,
  Moneda TEXT,
  Cotizacion INTEGER,
  Archivo_txt TEXT,
  CadenaEmisor TEXT,
  SellorEmisor TEXT,
  CadenaPac TEXT,
  SelloPac TEXT,
  UUID TEXT COLLATE NOCASE,
  FechaTimbrado TEXT,
  NumCertificadoSAT TEXT,
  Uso_Del_CFDI TEXT,
  Pagado INTEGER,
  Saldo INTEGER,
  NumCtaPago TEXT,
  CondicionesDePago TEXT,
  Total_NC INTEGER,
  Archivo_XML BLOB,
  ArchivoQrCode BLOB
);
CREATE INDEX Ventas_Cliente ON Ventas (Id_Cliente);
-- A customer's statement in its order: its count and totals from the index alone, its first page
-- without sorting every sale of the customer.
CREATE INDEX Ventas_Cuenta ON Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Total_NC, Status,
  Moneda);
-- The open balances of the active sales per customer and currency, read from the index alone and
-- in its order (the receivables control sums every customer's without reading or sorting the sales).
-- A paid sale adds nothing to them and is left out: years of sales are mostly paid.
CREATE INDEX Ventas_PorCobrar ON Ventas (Id_Cliente, Moneda, Saldo, Total_NC, Status)
  WHERE Status = 'ACTIVO' AND ifnull(Saldo, 0) <> ifnull(Total_NC, 0);
-- The stamped, active sales: what the payment-receipt and credit-note searches may list, holding
-- what their conditions read (a customer's candidates without reading his sales' stored files),
-- by date and Id, the order the receipt window lists them in: its first page is read without
-- sorting every candidate.
CREATE INDEX Ventas_Timbradas ON Ventas (Id_Cliente, Fecha, Id, Comprobante, Saldo, Status, UUID)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '';
-- The stamped, active invoices, by customer and Id: the credit-note window's invoice search reads
-- its count from here and its first page in this order, without reading every candidate.
CREATE INDEX Ventas_PorAcreditar ON Ventas (Id_Cliente, Id, Saldo, UUID, Comprobante, Status)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA';
-- The stamped, active invoices that still hold a balance, by customer: the credit-note window's
-- customer search reads one entry of a customer who has one, and none of a customer who has none,
-- however many invoices either has paid.
CREATE INDEX Ventas_FacturasConSaldo ON Ventas (Id_Cliente)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA' AND Saldo > 0;
-- The stamped, active sales that still hold a balance, by customer and by the day the searches
-- show: a key in the date column of the receipt and credit-note invoice searches finds the
-- customer's sales of the days that show it, without walking every sale he owes.
CREATE INDEX Ventas_DiaPorSaldar ON Ventas (Id_Cliente, strftime('%d/%m/%Y', Fecha), Id, Saldo, Comprobante, Status, UUID)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Saldo > 0;
-- The report screens list sales by date; their counts and totals are read from the index alone,
-- not from the sales with their stored files.
CREATE INDEX Ventas_Fecha_Importes ON Ventas (Fecha, Status, Comprobante, Cotizacion, Total, Iva, Id_Cliente);
-- Sales by date and then by Id (the order of the screens that list them by date), read a page at a
-- time without sorting the range.
CREATE INDEX Ventas_Fecha ON Ventas (Fecha);
-- The greatest folio of a kind in a series (the next invoice or sales note), read at the index's
-- end. It holds the count's own expression; the series goes first, so that no other statement
-- takes it for a filter on the kind.
CREATE INDEX Ventas_SiguienteFolio ON Ventas (TRIM(Serie), Comprobante, Folio);
-- The paid sales notes the counter invoice lists, in its order (date, folio), with the customer its
-- count checks: a page and the count read from here.
CREATE INDEX Ventas_NotasPagadas ON Ventas (Fecha, Folio, Id, Id_Cliente, Comprobante, Saldo)
  WHERE Comprobante = 'NOTA DE VENTA' AND Saldo = 0;
-- The stamped, active sales still owed, by customer: the payment window's customer search looks
-- each customer up in a few rows.
CREATE INDEX Ventas_ConSaldo ON Ventas (Id_Cliente, Saldo)
  WHERE Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND Saldo > 0;
-- The monthly sales kept summed per month, kind, state and currency by the database itself: the
-- screen reads a few hundred rows instead of every sale. Each sale counts once in the group of the
-- values the screen groups by (an unreadable date, kind or state is a group of its own, a blank
-- currency is "MN"); the Con… columns count the sales with that amount, so a group whose amounts
-- are all missing still shows none. The triggers move a sale's part when it is entered, edited or
-- deleted; a group left without sales goes. No unique key: its columns may be NULL.
CREATE TABLE VentasPorMes (
  Anio INTEGER,
  NumMes INTEGER,
  Comprobante TEXT,
  Status TEXT,
  Moneda TEXT NOT NULL,
  Cantidad_Ventas INTEGER NOT NULL,
  SubTotal1 INTEGER NOT NULL,
  Descuento INTEGER NOT NULL,
  SubTotalFinal INTEGER NOT NULL,
  Iva INTEGER NOT NULL,
  Total INTEGER NOT NULL,
  IVA_Retenido INTEGER NOT NULL,
  ConSubTotal1 INTEGER NOT NULL,
  ConDescuento INTEGER NOT NULL,
  ConSubTotalFinal INTEGER NOT NULL,
  ConIva INTEGER NOT NULL,
  ConTotal INTEGER NOT NULL,
  ConIVA_Retenido INTEGER NOT NULL
);
CREATE INDEX VentasPorMes_Clave ON VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda);
CREATE TRIGGER Ventas_PorMes_Alta AFTER INSERT ON Ventas BEGIN
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas + 1,
    SubTotal1 = SubTotal1 + ifnull(NEW.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 + (NEW.SubTotal1 IS NOT NULL),
    Descuento = Descuento + ifnull(NEW.Descuento, 0), ConDescuento = ConDescuento + (NEW.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal + ifnull(NEW.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal + (NEW.SubTotalFinal IS NOT NULL),
    Iva = Iva + ifnull(NEW.Iva, 0), ConIva = ConIva + (NEW.Iva IS NOT NULL),
    Total = Total + ifnull(NEW.Total, 0), ConTotal = ConTotal + (NEW.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido + ifnull(NEW.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido + (NEW.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN');
  INSERT INTO VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, ConSubTotal1, ConDescuento, ConSubTotalFinal, ConIva, ConTotal, ConIVA_Retenido)
  SELECT CAST(strftime('%Y', NEW.Fecha) AS INTEGER), CAST(strftime('%m', NEW.Fecha) AS INTEGER), NEW.Comprobante,
    NEW.Status, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), 1, ifnull(NEW.SubTotal1, 0), ifnull(NEW.Descuento, 0), ifnull(NEW.SubTotalFinal, 0), ifnull(NEW.Iva, 0), ifnull(NEW.Total, 0), ifnull(NEW.IVA_Retenido, 0),
    NEW.SubTotal1 IS NOT NULL, NEW.Descuento IS NOT NULL, NEW.SubTotalFinal IS NOT NULL, NEW.Iva IS NOT NULL, NEW.Total IS NOT NULL, NEW.IVA_Retenido IS NOT NULL
  WHERE NOT EXISTS (SELECT 1 FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN'));
END;
CREATE TRIGGER Ventas_PorMes_Baja AFTER DELETE ON Ventas BEGIN
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas - 1,
    SubTotal1 = SubTotal1 - ifnull(OLD.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 - (OLD.SubTotal1 IS NOT NULL),
    Descuento = Descuento - ifnull(OLD.Descuento, 0), ConDescuento = ConDescuento - (OLD.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal - ifnull(OLD.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal - (OLD.SubTotalFinal IS NOT NULL),
    Iva = Iva - ifnull(OLD.Iva, 0), ConIva = ConIva - (OLD.Iva IS NOT NULL),
    Total = Total - ifnull(OLD.Total, 0), ConTotal = ConTotal - (OLD.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido - ifnull(OLD.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido - (OLD.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
  DELETE FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN')
    AND Cantidad_Ventas = 0;
END;
CREATE TRIGGER Ventas_PorMes_Cambio AFTER UPDATE OF Fecha, Comprobante, Status, Moneda, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido
  ON Ventas WHEN OLD.Fecha IS NOT NEW.Fecha OR OLD.Comprobante IS NOT NEW.Comprobante OR OLD.Status IS NOT NEW.Status
  OR OLD.Moneda IS NOT NEW.Moneda OR OLD.SubTotal1 IS NOT NEW.SubTotal1 OR OLD.Descuento IS NOT NEW.Descuento
  OR OLD.SubTotalFinal IS NOT NEW.SubTotalFinal OR OLD.Iva IS NOT NEW.Iva OR OLD.Total IS NOT NEW.Total
  OR OLD.IVA_Retenido IS NOT NEW.IVA_Retenido BEGIN
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas - 1,
    SubTotal1 = SubTotal1 - ifnull(OLD.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 - (OLD.SubTotal1 IS NOT NULL),
    Descuento = Descuento - ifnull(OLD.Descuento, 0), ConDescuento = ConDescuento - (OLD.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal - ifnull(OLD.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal - (OLD.SubTotalFinal IS NOT NULL),
    Iva = Iva - ifnull(OLD.Iva, 0), ConIva = ConIva - (OLD.Iva IS NOT NULL),
    Total = Total - ifnull(OLD.Total, 0), ConTotal = ConTotal - (OLD.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido - ifnull(OLD.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido - (OLD.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
  DELETE FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', OLD.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', OLD.Fecha) AS INTEGER)
    AND Comprobante IS OLD.Comprobante AND Status IS OLD.Status AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN')
    AND Cantidad_Ventas = 0;
  UPDATE VentasPorMes SET Cantidad_Ventas = Cantidad_Ventas + 1,
    SubTotal1 = SubTotal1 + ifnull(NEW.SubTotal1, 0), ConSubTotal1 = ConSubTotal1 + (NEW.SubTotal1 IS NOT NULL),
    Descuento = Descuento + ifnull(NEW.Descuento, 0), ConDescuento = ConDescuento + (NEW.Descuento IS NOT NULL),
    SubTotalFinal = SubTotalFinal + ifnull(NEW.SubTotalFinal, 0), ConSubTotalFinal = ConSubTotalFinal + (NEW.SubTotalFinal IS NOT NULL),
    Iva = Iva + ifnull(NEW.Iva, 0), ConIva = ConIva + (NEW.Iva IS NOT NULL),
    Total = Total + ifnull(NEW.Total, 0), ConTotal = ConTotal + (NEW.Total IS NOT NULL),
    IVA_Retenido = IVA_Retenido + ifnull(NEW.IVA_Retenido, 0), ConIVA_Retenido = ConIVA_Retenido + (NEW.IVA_Retenido IS NOT NULL)
  WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN');
  INSERT INTO VentasPorMes (Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, ConSubTotal1, ConDescuento, ConSubTotalFinal, ConIva, ConTotal, ConIVA_Retenido)
  SELECT CAST(strftime('%Y', NEW.Fecha) AS INTEGER), CAST(strftime('%m', NEW.Fecha) AS INTEGER), NEW.Comprobante,
    NEW.Status, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), 1, ifnull(NEW.SubTotal1, 0), ifnull(NEW.Descuento, 0), ifnull(NEW.SubTotalFinal, 0), ifnull(NEW.Iva, 0), ifnull(NEW.Total, 0), ifnull(NEW.IVA_Retenido, 0),
    NEW.SubTotal1 IS NOT NULL, NEW.Descuento IS NOT NULL, NEW.SubTotalFinal IS NOT NULL, NEW.Iva IS NOT NULL, NEW.Total IS NOT NULL, NEW.IVA_Retenido IS NOT NULL
  WHERE NOT EXISTS (SELECT 1 FROM VentasPorMes WHERE Anio IS CAST(strftime('%Y', NEW.Fecha) AS INTEGER) AND NumMes IS CAST(strftime('%m', NEW.Fecha) AS INTEGER)
    AND Comprobante IS NEW.Comprobante AND Status IS NEW.Status AND Moneda = ifnull(nullif(trim(NEW.Moneda), ''), 'MN'));
END;
-- The sales search finds a key inside the date, the kind, the folio and the total as it shows them
-- without walking every sale.
--
-- The sales of each day as the search shows it (day/month/year) and of each kind, counting only
-- those whose customer exists (the search lists no other): a key in the date or the kind box is
-- counted over the days and kinds, not the sales. Kept by the database itself, from the sales and
-- from the customers. A sale whose date cannot be read has no day and is not here.
CREATE TABLE VentasPorDia (
  Dia TEXT NOT NULL,
  Comprobante TEXT NOT NULL,
  Ventas INTEGER NOT NULL,
  PRIMARY KEY (Dia, Comprobante)
) WITHOUT ROWID;
-- The sales of the days found, read by their shown day (and those of no day).
CREATE INDEX Ventas_FechaMostrada ON Ventas (strftime('%d/%m/%Y', Fecha));
CREATE TRIGGER Ventas_PorDia_Alta AFTER INSERT ON Ventas
  WHEN strftime('%d/%m/%Y', NEW.Fecha) IS NOT NULL AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
BEGIN
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas) VALUES (strftime('%d/%m/%Y', NEW.Fecha), ifnull(NEW.Comprobante, ''), 1)
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + 1;
END;
CREATE TRIGGER Ventas_PorDia_Baja AFTER DELETE ON Ventas
  WHEN strftime('%d/%m/%Y', OLD.Fecha) IS NOT NULL AND EXISTS (SELECT 1 FROM Clientes WHERE Id = OLD.Id_Cliente)
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - 1
    WHERE Dia = strftime('%d/%m/%Y', OLD.Fecha) AND Comprobante = ifnull(OLD.Comprobante, '');
END;
CREATE TRIGGER Ventas_PorDia_Cambio AFTER UPDATE OF Fecha, Id_Cliente, Comprobante ON Ventas
  WHEN strftime('%d/%m/%Y', OLD.Fecha) IS NOT strftime('%d/%m/%Y', NEW.Fecha) OR OLD.Id_Cliente IS NOT NEW.Id_Cliente
    OR ifnull(OLD.Comprobante, '') IS NOT ifnull(NEW.Comprobante, '')
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - 1
    WHERE Dia = strftime('%d/%m/%Y', OLD.Fecha) AND Comprobante = ifnull(OLD.Comprobante, '')
    AND EXISTS (SELECT 1 FROM Clientes WHERE Id = OLD.Id_Cliente);
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas) SELECT strftime('%d/%m/%Y', NEW.Fecha), ifnull(NEW.Comprobante, ''), 1
    WHERE strftime('%d/%m/%Y', NEW.Fecha) IS NOT NULL AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + 1;
END;
-- A customer added takes his sales into the counts (a customer already used by sales is rare: his
-- Id is new); one removed takes his out.
CREATE TRIGGER Clientes_PorDia_Alta AFTER INSERT ON Clientes
  WHEN NOT EXISTS (SELECT 1 FROM ClientesReemplazados WHERE Id = NEW.Id)
BEGIN
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas)
    SELECT strftime('%d/%m/%Y', Fecha), ifnull(Comprobante, ''), count(*) FROM Ventas
    WHERE Id_Cliente = NEW.Id AND strftime('%d/%m/%Y', Fecha) IS NOT NULL GROUP BY 1, 2
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + excluded.Ventas;
END;
CREATE TRIGGER Clientes_PorDia_Baja AFTER DELETE ON Clientes
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - (SELECT count(*) FROM Ventas WHERE Id_Cliente = OLD.Id
    AND strftime('%d/%m/%Y', Fecha) = VentasPorDia.Dia AND ifnull(Comprobante, '') = VentasPorDia.Comprobante)
    WHERE Dia IN (SELECT strftime('%d/%m/%Y', Fecha) FROM Ventas WHERE Id_Cliente = OLD.Id);
END;
CREATE TRIGGER Clientes_PorDia_Cambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id
BEGIN
  UPDATE VentasPorDia SET Ventas = Ventas - (SELECT count(*) FROM Ventas WHERE Id_Cliente = OLD.Id
    AND strftime('%d/%m/%Y', Fecha) = VentasPorDia.Dia AND ifnull(Comprobante, '') = VentasPorDia.Comprobante)
    WHERE Dia IN (SELECT strftime('%d/%m/%Y', Fecha) FROM Ventas WHERE Id_Cliente = OLD.Id);
  INSERT INTO VentasPorDia (Dia, Comprobante, Ventas)
    SELECT strftime('%d/%m/%Y', Fecha), ifnull(Comprobante, ''), count(*) FROM Ventas
    WHERE Id_Cliente = NEW.Id AND strftime('%d/%m/%Y', Fecha) IS NOT NULL GROUP BY 1, 2
    ON CONFLICT (Dia, Comprobante) DO UPDATE SET Ventas = Ventas + excluded.Ventas;
END;
-- The sales the texts' index gives, each checked against its folio or total and its customer found
-- by Id in this narrow index rather than in the sale with its stored files.
CREATE INDEX Ventas_Textos ON Ventas (Id, Id_Cliente, Folio, Total);
-- The folio and the total (with two decimals) as the search shows them, indexed by every three
-- characters: a key of three or more is looked up there and checked against the sale itself.
-- Only the index is kept (the texts are the sale's own); a sale's entry is taken out with the
-- texts it went in with, worked out again from the same columns.
CREATE VIRTUAL TABLE VentasTextos USING fts5(Folio, Total, content='', tokenize='trigram');
CREATE TRIGGER Ventas_Textos_Alta AFTER INSERT ON Ventas
BEGIN
  INSERT INTO VentasTextos (rowid, Folio, Total) VALUES (NEW.Id, NEW.Folio, printf('%.2f', NEW.Total / 10000.0));
END;
CREATE TRIGGER Ventas_Textos_Baja AFTER DELETE ON Ventas
BEGIN
  INSERT INTO VentasTextos (VentasTextos, rowid, Folio, Total)
    VALUES ('delete', OLD.Id, OLD.Folio, printf('%.2f', OLD.Total / 10000.0));
END;
CREATE TRIGGER Ventas_Textos_Cambio AFTER UPDATE OF Id, Folio, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Folio IS NOT NEW.Folio OR OLD.Total IS NOT NEW.Total
BEGIN
  INSERT INTO VentasTextos (VentasTextos, rowid, Folio, Total)
    VALUES ('delete', OLD.Id, OLD.Folio, printf('%.2f', OLD.Total / 10000.0));
  INSERT INTO VentasTextos (rowid, Folio, Total) VALUES (NEW.Id, NEW.Folio, printf('%.2f', NEW.Total / 10000.0));
END;

CREATE TABLE Ventas_Detalles (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Id_Venta INTEGER NOT NULL REFERENCES Ventas (Id) ON DELETE CASCADE,
  Codigo TEXT COLLATE NOCASE,
  ClaveProdServ TEXT,
  ClaveUnidad TEXT,
  UnidadMedida TEXT,
  Articulo TEXT,
  PrecioUnitario INTEGER,
  Cantidad REAL,
  SubTotal1 INTEGER,
  Descuento INTEGER,
  SubTotalFinal INTEGER,
  IVA INTEGER,
  Total INTEGER
);
CREATE INDEX Ventas_Detalles_Venta ON Ventas_Detalles (Id_Venta);
-- The codes sold, for the articles-sold screen.
CREATE INDEX Ventas_Detalles_Codigo ON Ventas_Detalles (Codigo);
-- How many documents in force and how many article lines each customer has, kept by the database
-- itself: the customer window shows both counts without counting years of sales. A customer whose
-- stored Id is not a whole number has no row (no window looks him up). A sale's lines are counted
-- for its customer whatever its state; deleting a sale takes its lines off before they go with it.
CREATE TABLE ConteosDelCliente (
  Id_Cliente INTEGER PRIMARY KEY,
  Comprobantes INTEGER NOT NULL,
  Conceptos INTEGER NOT NULL
);
CREATE TRIGGER ConteosDelCliente_VentaAlta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  VALUES (NEW.Id_Cliente, NEW.Status IS 'ACTIVO', (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = NEW.Id))
  ON CONFLICT (Id_Cliente) DO UPDATE SET Comprobantes = Comprobantes + excluded.Comprobantes,
    Conceptos = Conceptos + excluded.Conceptos;
END;
CREATE TRIGGER ConteosDelCliente_VentaBaja BEFORE DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE ConteosDelCliente SET Comprobantes = Comprobantes - (OLD.Status IS 'ACTIVO'),
    Conceptos = Conceptos - (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = OLD.Id)
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER ConteosDelCliente_VentaCambio AFTER UPDATE OF Id_Cliente, Status ON Ventas
  WHEN OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Status IS NOT NEW.Status BEGIN
  UPDATE ConteosDelCliente SET Comprobantes = Comprobantes - (OLD.Status IS 'ACTIVO'),
    Conceptos = Conceptos - (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = OLD.Id)
  WHERE typeof(OLD.Id_Cliente) = 'integer' AND Id_Cliente = OLD.Id_Cliente;
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT NEW.Id_Cliente, NEW.Status IS 'ACTIVO', (SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = NEW.Id)
  WHERE typeof(NEW.Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Comprobantes = Comprobantes + excluded.Comprobantes,
    Conceptos = Conceptos + excluded.Conceptos;
END;
-- A line whose sale is gone already (deleted with it) finds no customer and changes nothing.
CREATE TRIGGER ConteosDelCliente_ConceptoAlta AFTER INSERT ON Ventas_Detalles BEGIN
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT Id_Cliente, 0, 1 FROM Ventas WHERE Id = NEW.Id_Venta AND typeof(Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Conceptos = Conceptos + 1;
END;
CREATE TRIGGER ConteosDelCliente_ConceptoBaja AFTER DELETE ON Ventas_Detalles BEGIN
  UPDATE ConteosDelCliente SET Conceptos = Conceptos - 1
  WHERE Id_Cliente = (SELECT Id_Cliente FROM Ventas WHERE Id = OLD.Id_Venta AND typeof(Id_Cliente) = 'integer');
END;
CREATE TRIGGER ConteosDelCliente_ConceptoCambio AFTER UPDATE OF Id_Venta ON Ventas_Detalles
  WHEN OLD.Id_Venta IS NOT NEW.Id_Venta BEGIN
  UPDATE ConteosDelCliente SET Conceptos = Conceptos - 1
  WHERE Id_Cliente = (SELECT Id_Cliente FROM Ventas WHERE Id = OLD.Id_Venta AND typeof(Id_Cliente) = 'integer');
  INSERT INTO ConteosDelCliente (Id_Cliente, Comprobantes, Conceptos)
  SELECT Id_Cliente, 0, 1 FROM Ventas WHERE Id = NEW.Id_Venta AND typeof(Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Conceptos = Conceptos + 1;
END;

-- What each customer owes per currency (as the lists show it: blank or missing is "MN"), kept by
-- the database itself from the active sales' balances less their credit notes, and what all the
-- customers on file owe per currency with how many of them owe it: the receivables control shows
-- its count, its first page and its totals without summing years of sales. A customer's row stays
-- when his balance comes to nothing; only a balance above zero counts in the totals.
CREATE TABLE SaldosPorCobrar (
  Id_Cliente INTEGER NOT NULL,
  Moneda TEXT NOT NULL,
  PorCobrar INTEGER NOT NULL,
  PRIMARY KEY (Id_Cliente, Moneda)
) WITHOUT ROWID;
CREATE TABLE TotalesPorCobrar (
  Moneda TEXT PRIMARY KEY,
  Total INTEGER NOT NULL,
  Filas INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TRIGGER SaldosPorCobrar_VentaAlta AFTER INSERT ON Ventas
  WHEN typeof(NEW.Id_Cliente) = 'integer' AND NEW.Status = 'ACTIVO' AND ifnull(NEW.Saldo, 0) <> ifnull(NEW.Total_NC, 0) BEGIN
  INSERT INTO SaldosPorCobrar (Id_Cliente, Moneda, PorCobrar)
  VALUES (NEW.Id_Cliente, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), (CASE WHEN abs(ifnull(NEW.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(NEW.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(NEW.Saldo, 0) - ifnull(NEW.Total_NC, 0) ELSE 0 END))
  ON CONFLICT (Id_Cliente, Moneda) DO UPDATE SET PorCobrar = PorCobrar + excluded.PorCobrar;
END;
CREATE TRIGGER SaldosPorCobrar_VentaBaja AFTER DELETE ON Ventas
  WHEN typeof(OLD.Id_Cliente) = 'integer' AND OLD.Status = 'ACTIVO' AND ifnull(OLD.Saldo, 0) <> ifnull(OLD.Total_NC, 0) BEGIN
  UPDATE SaldosPorCobrar SET PorCobrar = PorCobrar - ((CASE WHEN abs(ifnull(OLD.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(OLD.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(OLD.Saldo, 0) - ifnull(OLD.Total_NC, 0) ELSE 0 END))
  WHERE Id_Cliente = OLD.Id_Cliente AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
END;
CREATE TRIGGER SaldosPorCobrar_VentaCambio AFTER UPDATE OF Id_Cliente, Status, Moneda, Saldo, Total_NC ON Ventas
  WHEN OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Status IS NOT NEW.Status OR OLD.Moneda IS NOT NEW.Moneda
  OR OLD.Saldo IS NOT NEW.Saldo OR OLD.Total_NC IS NOT NEW.Total_NC BEGIN
  UPDATE SaldosPorCobrar SET PorCobrar = PorCobrar - ((CASE WHEN abs(ifnull(OLD.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(OLD.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(OLD.Saldo, 0) - ifnull(OLD.Total_NC, 0) ELSE 0 END))
  WHERE typeof(OLD.Id_Cliente) = 'integer' AND OLD.Status = 'ACTIVO' AND ifnull(OLD.Saldo, 0) <> ifnull(OLD.Total_NC, 0)
    AND Id_Cliente = OLD.Id_Cliente AND Moneda = ifnull(nullif(trim(OLD.Moneda), ''), 'MN');
  INSERT INTO SaldosPorCobrar (Id_Cliente, Moneda, PorCobrar)
  SELECT NEW.Id_Cliente, ifnull(nullif(trim(NEW.Moneda), ''), 'MN'), (CASE WHEN abs(ifnull(NEW.Saldo, 0)) < 9223372036854775808.0 AND abs(ifnull(NEW.Total_NC, 0)) < 9223372036854775808.0 THEN ifnull(NEW.Saldo, 0) - ifnull(NEW.Total_NC, 0) ELSE 0 END)
  WHERE typeof(NEW.Id_Cliente) = 'integer' AND NEW.Status = 'ACTIVO' AND ifnull(NEW.Saldo, 0) <> ifnull(NEW.Total_NC, 0)
  ON CONFLICT (Id_Cliente, Moneda) DO UPDATE SET PorCobrar = PorCobrar + excluded.PorCobrar;
END;
-- A customer's balance counts in the totals while it is above zero and the customer is on file.
CREATE TRIGGER TotalesPorCobrar_SaldoAlta AFTER INSERT ON SaldosPorCobrar
  WHEN NEW.PorCobrar > 0 AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente) BEGIN
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas) VALUES (NEW.Moneda, NEW.PorCobrar, 1)
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
CREATE TRIGGER TotalesPorCobrar_SaldoCambio AFTER UPDATE ON SaldosPorCobrar
  WHEN EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente) BEGIN
  UPDATE TotalesPorCobrar SET Total = Total - OLD.PorCobrar, Filas = Filas - 1
  WHERE OLD.PorCobrar > 0 AND Moneda = OLD.Moneda;
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas) SELECT NEW.Moneda, NEW.PorCobrar, 1 WHERE NEW.PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
CREATE TRIGGER TotalesPorCobrar_SaldoBaja AFTER DELETE ON SaldosPorCobrar
  WHEN OLD.PorCobrar > 0 AND EXISTS (SELECT 1 FROM Clientes WHERE Id = OLD.Id_Cliente) BEGIN
  UPDATE TotalesPorCobrar SET Total = Total - OLD.PorCobrar, Filas = Filas - 1 WHERE Moneda = OLD.Moneda;
END;
CREATE TRIGGER TotalesPorCobrar_ClienteAlta AFTER INSERT ON Clientes
  WHEN NOT EXISTS (SELECT 1 FROM ClientesReemplazados WHERE Id = NEW.Id) BEGIN
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas)
  SELECT Moneda, PorCobrar, 1 FROM SaldosPorCobrar WHERE Id_Cliente = NEW.Id AND PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;
CREATE TRIGGER TotalesPorCobrar_ClienteBaja AFTER DELETE ON Clientes BEGIN
  UPDATE TotalesPorCobrar SET
    Total = Total - (SELECT s.PorCobrar FROM SaldosPorCobrar s WHERE s.Id_Cliente = OLD.Id AND s.Moneda = TotalesPorCobrar.Moneda),
    Filas = Filas - 1
  WHERE Moneda IN (SELECT Moneda FROM SaldosPorCobrar WHERE Id_Cliente = OLD.Id AND PorCobrar > 0);
END;
CREATE TRIGGER TotalesPorCobrar_ClienteCambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id BEGIN
  UPDATE TotalesPorCobrar SET
    Total = Total - (SELECT s.PorCobrar FROM SaldosPorCobrar s WHERE s.Id_Cliente = OLD.Id AND s.Moneda = TotalesPorCobrar.Moneda),
    Filas = Filas - 1
  WHERE Moneda IN (SELECT Moneda FROM SaldosPorCobrar WHERE Id_Cliente = OLD.Id AND PorCobrar > 0);
  INSERT INTO TotalesPorCobrar (Moneda, Total, Filas)
  SELECT Moneda, PorCobrar, 1 FROM SaldosPorCobrar WHERE Id_Cliente = NEW.Id AND PorCobrar > 0
  ON CONFLICT (Moneda) DO UPDATE SET Total = Total + excluded.Total, Filas = Filas + 1;
END;

-- The numbering row (Id 1). clave holds the key password encrypted, never in clear.
CREATE TABLE Folios (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  UltimoFolioFactura INTEGER,
  UltimoFolioNotaDeVenta INTEGER,
  SerieFactura TEXT,
  SerieNotaDeVenta TEXT,
  Archivo_Cer TEXT,
  Archivo_Key TEXT,
  clave TEXT,
  UltimoFolioComplementoPago INTEGER,
  UltimoFolioNotaCredito INTEGER,
  SerieComplementoPago TEXT,
  SerieNotaCredito TEXT
);
INSERT INTO Folios (Id, UltimoFolioFactura, UltimoFolioNotaDeVenta, SerieFactura, SerieNotaDeVenta,
  Archivo_Cer, Archivo_Key, clave, UltimoFolioComplementoPago, UltimoFolioNotaCredito,
  SerieComplementoPago, SerieNotaCredito)
VALUES (1, 0, 0, '', '', '', '', '', 0, 0, '', '');

-- More copies of the key password (Folios.clave), one per account or computer that entered it:
-- each encrypted under that account's own key file, so every clerk who opens the database reads one.
CREATE TABLE CopiasClaveLlave (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Clave TEXT NOT NULL
);

CREATE TABLE Recibos (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Id_Factura INTEGER NOT NULL REFERENCES Ventas (Id),
  Fecha TEXT,
  Comprobante TEXT,
  Serie TEXT,
  Folio TEXT,
  Concepto TEXT,
  status TEXT,
  Moneda TEXT,
  Cotizacion TEXT,
  Archivo_txt TEXT,
  CadenaEmisor TEXT,
  SellorEmisor TEXT,
  CadenaPac TEXT,
  SelloPac TEXT,
  UUID TEXT COLLATE NOCASE,
  FechaTimbrado TEXT,
  NumCertificadoSAT TEXT,
  Uso_Del_CFDI TEXT,
  FormaDePago TEXT,
  NumOperacion TEXT,
  RfcEmisorCtaOrd TEXT,
  NomBancoOrdExt TEXT,
  CtaOrdenante TEXT,
  RfcEmisorCtaBen TEXT,
  CtaBeneficiario TEXT,
  TipoCadPago TEXT,
  NumParcialidad INTEGER,
  ImpSaldoAnt INTEGER,
  ImpPagado INTEGER,
  ImpSaldoInsoluto INTEGER,
  TipoRelacion TEXT,
  Archivo_XML BLOB
);
CREATE INDEX Recibos_Factura ON Recibos (Id_Factura);
-- The receipts whose stamping has not finished, which every start looks for: a handful among
-- years of receipts.
CREATE INDEX Recibos_SinTimbre ON Recibos (Id) WHERE status = 'ACTIVO' AND COALESCE(UUID, '') = '';
-- The greatest folio of the stamped receipts of a series (the next receipt), read at the index's end.
CREATE INDEX Recibos_SiguienteFolio ON Recibos (TRIM(COALESCE(Serie, '')), CAST(Folio AS INTEGER))
  WHERE COALESCE(UUID, '') <> '';
-- The last receipt issued in a series, stamped or not (a counter may not go below it).
CREATE INDEX Recibos_UltimoEmitido ON Recibos (TRIM(Serie), CAST(Folio AS INTEGER));

CREATE TABLE Notas_de_Creditos (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Id_Venta INTEGER NOT NULL REFERENCES Ventas (Id),
  Fecha TEXT,
  Serie TEXT,
  Folio INTEGER,
  SubTotal INTEGER,
  IVA INTEGER,
  Total INTEGER,
  Alicuota INTEGER,
  Notas TEXT,
  Status TEXT,
  Archivo_TXT TEXT,
  Cadena_Emisor TEXT,
  Sello_Emisor TEXT,
  Cadena_Pac TEXT,
  Sello_Pac TEXT,
  UUID TEXT COLLATE NOCASE,
  Fecha_Timbrado TEXT,
  NumCertificadoSAT TEXT,
  Uso_Del_CFDI TEXT,
  Id_Tipo_Relacion INTEGER,
  Id_FormaDePago INTEGER,
  ArchivoQrCode BLOB,
  Archivo_XML BLOB
);
CREATE INDEX Notas_de_Creditos_Venta ON Notas_de_Creditos (Id_Venta);
-- The greatest folio of the issued credit notes of a series (the next credit note).
CREATE INDEX Notas_de_Creditos_SiguienteFolio ON Notas_de_Creditos (TRIM(COALESCE(Serie, '')), Folio, Status);
-- The last credit note issued in a series, whatever its state (a counter may not go below it).
CREATE INDEX Notas_de_Creditos_UltimoEmitido ON Notas_de_Creditos (TRIM(Serie), Folio);

-- The lengths of three lists, which no index holds (SQLite keeps no count of rows): the sales with
-- their customer (the sales search), the paid sales notes with their customer (the counter
-- invoice) and the customers with a stamped, active sale still owed net of its active credit
-- notes (the payment window's customer search). Kept by the database itself, in the transaction of
-- every write, whichever program writes: each sale's part is kept by its customer's Id in
-- VentasPorCliente, whether or not that customer exists (Existe), and the totals of the customers
-- that exist in the one row of ConteosDeVentas (Id 1).
CREATE TABLE VentasPorCliente (
  Id_Cliente INTEGER PRIMARY KEY,
  Existe INTEGER NOT NULL,
  Ventas INTEGER NOT NULL,
  NotasPagadas INTEGER NOT NULL,
  PorCobrar INTEGER NOT NULL
);
CREATE TABLE ConteosDeVentas (
  Id INTEGER PRIMARY KEY,
  Ventas INTEGER NOT NULL,
  NotasPagadas INTEGER NOT NULL,
  ClientesPorCobrar INTEGER NOT NULL
);
-- A customer's part in the totals follows his row: what it held while he existed goes, what it
-- holds now comes.
CREATE TRIGGER VentasPorCliente_Alta AFTER INSERT ON VentasPorCliente WHEN NEW.Existe BEGIN
  UPDATE ConteosDeVentas SET Ventas = Ventas + NEW.Ventas, NotasPagadas = NotasPagadas + NEW.NotasPagadas,
    ClientesPorCobrar = ClientesPorCobrar + (NEW.PorCobrar > 0) WHERE Id = 1;
END;
CREATE TRIGGER VentasPorCliente_Baja AFTER DELETE ON VentasPorCliente WHEN OLD.Existe BEGIN
  UPDATE ConteosDeVentas SET Ventas = Ventas - OLD.Ventas, NotasPagadas = NotasPagadas - OLD.NotasPagadas,
    ClientesPorCobrar = ClientesPorCobrar - (OLD.PorCobrar > 0) WHERE Id = 1;
END;
CREATE TRIGGER VentasPorCliente_Cambio AFTER UPDATE ON VentasPorCliente BEGIN
  UPDATE ConteosDeVentas SET Ventas = Ventas - OLD.Existe * OLD.Ventas + NEW.Existe * NEW.Ventas,
    NotasPagadas = NotasPagadas - OLD.Existe * OLD.NotasPagadas + NEW.Existe * NEW.NotasPagadas,
    ClientesPorCobrar = ClientesPorCobrar - (OLD.Existe AND OLD.PorCobrar > 0) + (NEW.Existe AND NEW.PorCobrar > 0)
  WHERE Id = 1;
END;
-- Whether a customer exists is looked up again after each write that may change it, so that a row
-- put in place of another (REPLACE) counts once.
CREATE TRIGGER Clientes_Conteos_Alta AFTER INSERT ON Clientes BEGIN
  UPDATE VentasPorCliente SET Existe = EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente = NEW.Id;
END;
CREATE TRIGGER Clientes_Conteos_Baja AFTER DELETE ON Clientes BEGIN
  UPDATE VentasPorCliente SET Existe = EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente = OLD.Id;
END;
CREATE TRIGGER Clientes_Conteos_Cambio AFTER UPDATE ON Clientes WHEN OLD.Id IS NOT NEW.Id BEGIN
  UPDATE VentasPorCliente SET Existe = EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (OLD.Id, NEW.Id);
END;
-- A sale's part: one sale, a paid sales note, a sale owed (the lists' own conditions, on the
-- columns they read); only a whole-number customer Id ever matches a customer.
CREATE TRIGGER Ventas_Conteos_Alta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO VentasPorCliente (Id_Cliente, Existe, Ventas, NotasPagadas, PorCobrar)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = NEW.Id_Cliente), 1,
    CASE WHEN NEW.Comprobante = 'NOTA DE VENTA' AND NEW.Saldo = 0 THEN 1 ELSE 0 END,
    CASE WHEN NEW.Status = 'ACTIVO' AND COALESCE(NEW.UUID, '') <> '' AND NEW.Saldo > 0 AND NEW.Saldo - COALESCE((SELECT
      SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE Notas_de_Creditos.Id_Venta = NEW.Id AND
      Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE 1
  ON CONFLICT (Id_Cliente) DO UPDATE SET Ventas = Ventas + excluded.Ventas,
    NotasPagadas = NotasPagadas + excluded.NotasPagadas, PorCobrar = PorCobrar + excluded.PorCobrar;
END;
CREATE TRIGGER Ventas_Conteos_Baja AFTER DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE VentasPorCliente SET Ventas = Ventas - 1,
    NotasPagadas = NotasPagadas - CASE WHEN OLD.Comprobante = 'NOTA DE VENTA' AND OLD.Saldo = 0 THEN 1 ELSE 0 END,
    PorCobrar = PorCobrar - CASE WHEN OLD.Status = 'ACTIVO' AND COALESCE(OLD.UUID, '') <> '' AND OLD.Saldo > 0 AND
      OLD.Saldo - COALESCE((SELECT SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE
      Notas_de_Creditos.Id_Venta = OLD.Id AND Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER Ventas_Conteos_Cambio AFTER UPDATE ON Ventas WHEN OLD.Id IS NOT NEW.Id OR
  OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Comprobante IS NOT NEW.Comprobante OR OLD.Status IS NOT NEW.Status OR
  OLD.UUID IS NOT NEW.UUID OR OLD.Saldo IS NOT NEW.Saldo BEGIN
  UPDATE VentasPorCliente SET Ventas = Ventas - 1,
    NotasPagadas = NotasPagadas - CASE WHEN OLD.Comprobante = 'NOTA DE VENTA' AND OLD.Saldo = 0 THEN 1 ELSE 0 END,
    PorCobrar = PorCobrar - CASE WHEN OLD.Status = 'ACTIVO' AND COALESCE(OLD.UUID, '') <> '' AND OLD.Saldo > 0 AND
      OLD.Saldo - COALESCE((SELECT SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE
      Notas_de_Creditos.Id_Venta = OLD.Id AND Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente AND typeof(OLD.Id_Cliente) = 'integer';
  INSERT INTO VentasPorCliente (Id_Cliente, Existe, Ventas, NotasPagadas, PorCobrar)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes WHERE Clientes.Id = NEW.Id_Cliente), 1,
    CASE WHEN NEW.Comprobante = 'NOTA DE VENTA' AND NEW.Saldo = 0 THEN 1 ELSE 0 END,
    CASE WHEN NEW.Status = 'ACTIVO' AND COALESCE(NEW.UUID, '') <> '' AND NEW.Saldo > 0 AND NEW.Saldo - COALESCE((SELECT
      SUM(Notas_de_Creditos.Total) FROM Notas_de_Creditos WHERE Notas_de_Creditos.Id_Venta = NEW.Id AND
      Notas_de_Creditos.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END
  WHERE typeof(NEW.Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Ventas = Ventas + excluded.Ventas,
    NotasPagadas = NotasPagadas + excluded.NotasPagadas, PorCobrar = PorCobrar + excluded.PorCobrar;
END;
-- An active credit note takes from its sale's balance: the sales it was and is for count again as
-- owed or not, against what the other notes take (those of the same sale besides it, and as it
-- was before the write).
CREATE TRIGGER Notas_de_Creditos_Conteos_Alta AFTER INSERT ON Notas_de_Creditos
  WHEN NEW.Status = 'ACTIVO' BEGIN
  UPDATE VentasPorCliente SET PorCobrar = PorCobrar + (SELECT SUM(
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END -
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO' AND n.Id <> NEW.Id), 0) > 0
      THEN 1 ELSE 0 END)
    FROM Ventas v WHERE v.Id = NEW.Id_Venta AND v.Id_Cliente = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta AND typeof(v.Id_Cliente) = 'integer');
END;
CREATE TRIGGER Notas_de_Creditos_Conteos_Baja AFTER DELETE ON Notas_de_Creditos
  WHEN OLD.Status = 'ACTIVO' BEGIN
  UPDATE VentasPorCliente SET PorCobrar = PorCobrar + (SELECT SUM(
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END -
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT SUM(t)
      FROM (SELECT n.Total AS t FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO' UNION ALL
      SELECT OLD.Total WHERE OLD.Id_Venta = v.Id)), 0) > 0 THEN 1 ELSE 0 END)
    FROM Ventas v WHERE v.Id = OLD.Id_Venta AND v.Id_Cliente = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = OLD.Id_Venta AND typeof(v.Id_Cliente) = 'integer');
END;
CREATE TRIGGER Notas_de_Creditos_Conteos_Cambio AFTER UPDATE ON Notas_de_Creditos
  WHEN (OLD.Status = 'ACTIVO' OR NEW.Status = 'ACTIVO') AND (OLD.Id IS NOT NEW.Id OR OLD.Id_Venta IS NOT NEW.Id_Venta OR
  OLD.Status IS NOT NEW.Status OR OLD.Total IS NOT NEW.Total) BEGIN
  UPDATE VentasPorCliente SET PorCobrar = PorCobrar + (SELECT SUM(
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT
      SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0 THEN 1 ELSE 0 END -
    CASE WHEN v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo > 0 AND v.Saldo - COALESCE((SELECT SUM(t)
      FROM (SELECT n.Total AS t FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO' AND
      n.Id <> NEW.Id UNION ALL SELECT OLD.Total WHERE OLD.Id_Venta = v.Id AND OLD.Status = 'ACTIVO')), 0) > 0
      THEN 1 ELSE 0 END)
    FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND v.Id_Cliente = VentasPorCliente.Id_Cliente)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND
    typeof(v.Id_Cliente) = 'integer');
END;
INSERT INTO ConteosDeVentas (Id, Ventas, NotasPagadas, ClientesPorCobrar) VALUES (1, 0, 0, 0);

CREATE TABLE Acuses_CBB (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Comprobante TEXT COLLATE NOCASE,
  Aprobacion TEXT,
  Fecha_Aprobacion TEXT,
  Serie TEXT,
  Folio_Del INTEGER,
  Folio_Al INTEGER,
  UltimoFolioEmitido INTEGER,
  Imagen TEXT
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
CREATE INDEX IF NOT EXISTS Articulos_Codigo ON Articulos (Codigo);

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

-- The stamping journal: one row per attempt to stamp a document of any kind, written before the
-- library is called so that a stamp a provider gave is never lost and its folio never given twice
-- (see app/issuing/IntentosDeTimbrado.h and app/issuing/DiarioDeTimbrado.h).
CREATE TABLE IntentosDeTimbrado (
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
  Dueno TEXT,
  XMLSellado BLOB
);
CREATE INDEX IntentosDeTimbrado_Documento ON IntentosDeTimbrado (Tipo, Id_Documento);
CREATE INDEX IntentosDeTimbrado_Transaccion ON IntentosDeTimbrado (TransaccionID);
CREATE INDEX IntentosDeTimbrado_Estado ON IntentosDeTimbrado (Estado);
-- The greatest folio the journal reserves in a series, with what the count skips (discarded
-- attempts, the document's own) read from the index itself.
CREATE INDEX IntentosDeTimbrado_SiguienteFolio ON IntentosDeTimbrado (TRIM(Serie), Tipo, Folio, Estado, Id_Documento);

-- Folios that a genuine stamp of another document was seen to hold: the next-folio count skips
-- them for good (see app/records/FoliosTimbradosAjenos.h).
CREATE TABLE FoliosTimbradosAjenos (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Tipo TEXT NOT NULL,
  Serie TEXT NOT NULL,
  Folio INTEGER NOT NULL,
  UUID TEXT NOT NULL,
  Fecha TEXT
);
CREATE UNIQUE INDEX FoliosTimbradosAjenos_Folio ON FoliosTimbradosAjenos (Tipo, Serie, Folio, UUID);

COMMIT;
-- The active sales whose balance or credit notes' total is stored as no number, which the kept
-- sums would take as 0: none in a sound file, so the receivables window finds one at once.
-- (The kept balances take an infinite one as 0 too: an infinite sum could never be taken out again.)
CREATE INDEX IF NOT EXISTS Ventas_NoNumericas ON Ventas (Id) WHERE Status = 'ACTIVO' AND (typeof(Saldo) IN ('text', 'blob') OR (typeof(Saldo) = 'real' AND NOT abs(Saldo) < 9223372036854775808.0) OR typeof(Total_NC) IN ('text', 'blob') OR (typeof(Total_NC) = 'real' AND NOT abs(Total_NC) < 9223372036854775808.0));
-- The sales holding an amount stored as no number, which the monthly sums take as 0 (or make
-- infinite): none in a sound file, so the monthly window finds one at once.
CREATE INDEX IF NOT EXISTS Ventas_ImportesNoNumericos ON Ventas (Id) WHERE (typeof(SubTotal1) IN ('text', 'blob') OR (typeof(SubTotal1) = 'real' AND NOT abs(SubTotal1) < 9223372036854775808.0)) OR (typeof(Descuento) IN ('text', 'blob') OR (typeof(Descuento) = 'real' AND NOT abs(Descuento) < 9223372036854775808.0)) OR (typeof(SubTotalFinal) IN ('text', 'blob') OR (typeof(SubTotalFinal) = 'real' AND NOT abs(SubTotalFinal) < 9223372036854775808.0)) OR (typeof(Iva) IN ('text', 'blob') OR (typeof(Iva) = 'real' AND NOT abs(Iva) < 9223372036854775808.0)) OR (typeof(Total) IN ('text', 'blob') OR (typeof(Total) = 'real' AND NOT abs(Total) < 9223372036854775808.0)) OR (typeof(IVA_Retenido) IN ('text', 'blob') OR (typeof(IVA_Retenido) = 'real' AND NOT abs(IVA_Retenido) < 9223372036854775808.0));
-- The customers with a stamped, active invoice left to credit (its stored balance above zero,
-- and above what its active and pending credit notes take): the credit-note window's customer
-- search. Kept by the database itself, in the transaction of every write, whichever program
-- writes: each customer's invoices of that kind by his Id (whether or not he exists, with his name
-- while he does, so that the list is read in its order from an index of its own), and how many of
-- the customers that exist have one, in the one row of ConteosPorAcreditar (Id 1).
CREATE TABLE ClientesPorAcreditar (
  Id_Cliente INTEGER PRIMARY KEY,
  Existe INTEGER NOT NULL,
  Cliente TEXT,
  Facturas INTEGER NOT NULL
);
CREATE INDEX ClientesPorAcreditar_Cliente ON ClientesPorAcreditar (Cliente, Id_Cliente)
  WHERE Existe AND Facturas > 0;
CREATE TABLE ConteosPorAcreditar (
  Id INTEGER PRIMARY KEY,
  Clientes INTEGER NOT NULL
);
CREATE TRIGGER ClientesPorAcreditar_Alta AFTER INSERT ON ClientesPorAcreditar
  WHEN NEW.Existe AND NEW.Facturas > 0 BEGIN
  UPDATE ConteosPorAcreditar SET Clientes = Clientes + 1 WHERE Id = 1;
END;
CREATE TRIGGER ClientesPorAcreditar_Baja AFTER DELETE ON ClientesPorAcreditar
  WHEN OLD.Existe AND OLD.Facturas > 0 BEGIN
  UPDATE ConteosPorAcreditar SET Clientes = Clientes - 1 WHERE Id = 1;
END;
CREATE TRIGGER ClientesPorAcreditar_Cambio AFTER UPDATE ON ClientesPorAcreditar
  WHEN (OLD.Existe AND OLD.Facturas > 0) IS NOT (NEW.Existe AND NEW.Facturas > 0) BEGIN
  UPDATE ConteosPorAcreditar SET Clientes = Clientes - (OLD.Existe AND OLD.Facturas > 0) +
    (NEW.Existe AND NEW.Facturas > 0) WHERE Id = 1;
END;
-- Whether a customer exists, and his name, are looked up again after each write that may change
-- them, so that a row put in place of another (REPLACE) counts once.
CREATE TRIGGER Clientes_PorAcreditar_Alta AFTER INSERT ON Clientes BEGIN
  UPDATE ClientesPorAcreditar SET Existe = EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente),
    Cliente = (SELECT c.Cliente FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente)
  WHERE Id_Cliente = NEW.Id;
END;
CREATE TRIGGER Clientes_PorAcreditar_Baja AFTER DELETE ON Clientes BEGIN
  UPDATE ClientesPorAcreditar SET Existe = EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente),
    Cliente = (SELECT c.Cliente FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente)
  WHERE Id_Cliente = OLD.Id;
END;
CREATE TRIGGER Clientes_PorAcreditar_Cambio AFTER UPDATE OF Id, Cliente ON Clientes
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Cliente IS NOT NEW.Cliente BEGIN
  UPDATE ClientesPorAcreditar SET Existe = EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente),
    Cliente = (SELECT c.Cliente FROM Clientes c WHERE c.Id = ClientesPorAcreditar.Id_Cliente)
  WHERE Id_Cliente IN (OLD.Id, NEW.Id);
END;
-- A sale's part: one invoice to credit or none (the search's own condition); only a whole-number
-- customer Id ever matches a customer.
CREATE TRIGGER Ventas_PorAcreditar_Alta AFTER INSERT ON Ventas WHEN typeof(NEW.Id_Cliente) = 'integer' BEGIN
  INSERT INTO ClientesPorAcreditar (Id_Cliente, Existe, Cliente, Facturas)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = NEW.Id_Cliente),
    (SELECT c.Cliente FROM Clientes c WHERE c.Id = NEW.Id_Cliente), CASE WHEN NEW.Comprobante = 'FACTURA' AND COALESCE(NEW.UUID, '') <> '' AND TRIM(COALESCE(NEW.UUID, '')) <> '' AND NEW.Status = 'ACTIVO' AND NEW.Saldo > 0 AND COALESCE(NEW.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = NEW.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE 1
  ON CONFLICT (Id_Cliente) DO UPDATE SET Facturas = Facturas + excluded.Facturas;
END;
CREATE TRIGGER Ventas_PorAcreditar_Baja AFTER DELETE ON Ventas WHEN typeof(OLD.Id_Cliente) = 'integer' BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - CASE WHEN OLD.Comprobante = 'FACTURA' AND COALESCE(OLD.UUID, '') <> '' AND TRIM(COALESCE(OLD.UUID, '')) <> '' AND OLD.Status = 'ACTIVO' AND OLD.Saldo > 0 AND COALESCE(OLD.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = OLD.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente;
END;
CREATE TRIGGER Ventas_PorAcreditar_Cambio AFTER UPDATE ON Ventas WHEN OLD.Id IS NOT NEW.Id OR
  OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Comprobante IS NOT NEW.Comprobante OR OLD.Status IS NOT NEW.Status OR
  OLD.UUID IS NOT NEW.UUID OR OLD.Saldo IS NOT NEW.Saldo BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - CASE WHEN OLD.Comprobante = 'FACTURA' AND COALESCE(OLD.UUID, '') <> '' AND TRIM(COALESCE(OLD.UUID, '')) <> '' AND OLD.Status = 'ACTIVO' AND OLD.Saldo > 0 AND COALESCE(OLD.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = OLD.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE Id_Cliente = OLD.Id_Cliente AND typeof(OLD.Id_Cliente) = 'integer';
  INSERT INTO ClientesPorAcreditar (Id_Cliente, Existe, Cliente, Facturas)
  SELECT NEW.Id_Cliente, EXISTS (SELECT 1 FROM Clientes c WHERE c.Id = NEW.Id_Cliente),
    (SELECT c.Cliente FROM Clientes c WHERE c.Id = NEW.Id_Cliente), CASE WHEN NEW.Comprobante = 'FACTURA' AND COALESCE(NEW.UUID, '') <> '' AND TRIM(COALESCE(NEW.UUID, '')) <> '' AND NEW.Status = 'ACTIVO' AND NEW.Saldo > 0 AND COALESCE(NEW.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = NEW.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0 THEN 1 ELSE 0 END
  WHERE typeof(NEW.Id_Cliente) = 'integer'
  ON CONFLICT (Id_Cliente) DO UPDATE SET Facturas = Facturas + excluded.Facturas;
END;
-- An active or pending credit note takes from its invoice's balance: the invoices it was and is
-- for are taken out as they were before the write and put back as they are after it.
CREATE TRIGGER Notas_de_Creditos_PorAcreditar_AntesAlta BEFORE INSERT ON Notas_de_Creditos
  WHEN NEW.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - (SELECT count(*) FROM Ventas v WHERE v.Id = NEW.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta);
END;
CREATE TRIGGER Notas_de_Creditos_PorAcreditar_Alta AFTER INSERT ON Notas_de_Creditos
  WHEN NEW.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas + (SELECT count(*) FROM Ventas v WHERE v.Id = NEW.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta);
END;
CREATE TRIGGER Notas_de_Creditos_PorAcreditar_AntesBaja BEFORE DELETE ON Notas_de_Creditos
  WHEN OLD.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - (SELECT count(*) FROM Ventas v WHERE v.Id = OLD.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = OLD.Id_Venta);
END;
CREATE TRIGGER Notas_de_Creditos_PorAcreditar_Baja AFTER DELETE ON Notas_de_Creditos
  WHEN OLD.Status IN ('ACTIVO', 'PENDIENTE') BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas + (SELECT count(*) FROM Ventas v WHERE v.Id = OLD.Id_Venta AND
    v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = OLD.Id_Venta);
END;
CREATE TRIGGER Notas_de_Creditos_PorAcreditar_AntesCambio BEFORE UPDATE ON Notas_de_Creditos
  WHEN (OLD.Status IN ('ACTIVO', 'PENDIENTE') OR NEW.Status IN ('ACTIVO', 'PENDIENTE')) AND (OLD.Id IS NOT NEW.Id OR
  OLD.Id_Venta IS NOT NEW.Id_Venta OR OLD.Status IS NOT NEW.Status OR OLD.Total IS NOT NEW.Total) BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas - (SELECT count(*) FROM Ventas v WHERE
    v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta));
END;
CREATE TRIGGER Notas_de_Creditos_PorAcreditar_Cambio AFTER UPDATE ON Notas_de_Creditos
  WHEN (OLD.Status IN ('ACTIVO', 'PENDIENTE') OR NEW.Status IN ('ACTIVO', 'PENDIENTE')) AND (OLD.Id IS NOT NEW.Id OR
  OLD.Id_Venta IS NOT NEW.Id_Venta OR OLD.Status IS NOT NEW.Status OR OLD.Total IS NOT NEW.Total) BEGIN
  UPDATE ClientesPorAcreditar SET Facturas = Facturas + (SELECT count(*) FROM Ventas v WHERE
    v.Id IN (OLD.Id_Venta, NEW.Id_Venta) AND v.Id_Cliente = ClientesPorAcreditar.Id_Cliente AND v.Comprobante = 'FACTURA' AND COALESCE(v.UUID, '') <> '' AND TRIM(COALESCE(v.UUID, '')) <> '' AND v.Status = 'ACTIVO' AND v.Saldo > 0 AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)
  WHERE Id_Cliente IN (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id IN (OLD.Id_Venta, NEW.Id_Venta));
END;
INSERT INTO ConteosPorAcreditar (Id, Clientes) VALUES (1, 0);
-- The invoices with an active credit note, by customer (how many such notes each has): the payment
-- window's balance is the stored one less those notes, and Buscar in it looks at them here and at
-- the rest in the index of the balances, never walking the customer's list. Kept by the database
-- itself; the customer is the sale's as it is, or nothing while the sale is missing.
CREATE TABLE VentasConNotas (
  Id_Venta NOT NULL UNIQUE,
  Id_Cliente,
  Notas INTEGER NOT NULL
);
CREATE INDEX VentasConNotas_Cliente ON VentasConNotas (Id_Cliente, Id_Venta);
CREATE TRIGGER VentasConNotas_NotaAlta AFTER INSERT ON Notas_de_Creditos WHEN NEW.Status = 'ACTIVO' BEGIN
  INSERT INTO VentasConNotas (Id_Venta, Id_Cliente, Notas)
  VALUES (NEW.Id_Venta, (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta), 1)
  ON CONFLICT (Id_Venta) DO UPDATE SET Notas = Notas + 1;
END;
CREATE TRIGGER VentasConNotas_NotaBaja AFTER DELETE ON Notas_de_Creditos WHEN OLD.Status = 'ACTIVO' BEGIN
  UPDATE VentasConNotas SET Notas = Notas - 1 WHERE Id_Venta = OLD.Id_Venta;
  DELETE FROM VentasConNotas WHERE Id_Venta = OLD.Id_Venta AND Notas <= 0;
END;
CREATE TRIGGER VentasConNotas_NotaCambio AFTER UPDATE OF Status, Id_Venta ON Notas_de_Creditos
  WHEN (OLD.Status = 'ACTIVO' OR NEW.Status = 'ACTIVO') AND (OLD.Status IS NOT NEW.Status OR
  OLD.Id_Venta IS NOT NEW.Id_Venta) BEGIN
  UPDATE VentasConNotas SET Notas = Notas - 1 WHERE OLD.Status = 'ACTIVO' AND Id_Venta = OLD.Id_Venta;
  DELETE FROM VentasConNotas WHERE OLD.Status = 'ACTIVO' AND Id_Venta = OLD.Id_Venta AND Notas <= 0;
  INSERT INTO VentasConNotas (Id_Venta, Id_Cliente, Notas)
  SELECT NEW.Id_Venta, (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = NEW.Id_Venta), 1 WHERE NEW.Status = 'ACTIVO'
  ON CONFLICT (Id_Venta) DO UPDATE SET Notas = Notas + 1;
END;
CREATE TRIGGER VentasConNotas_VentaAlta AFTER INSERT ON Ventas BEGIN
  UPDATE VentasConNotas SET Id_Cliente = NEW.Id_Cliente WHERE Id_Venta = NEW.Id AND Id_Cliente IS NOT NEW.Id_Cliente;
END;
CREATE TRIGGER VentasConNotas_VentaBaja AFTER DELETE ON Ventas BEGIN
  UPDATE VentasConNotas SET Id_Cliente = NULL WHERE Id_Venta = OLD.Id AND Id_Cliente IS NOT NULL;
END;
CREATE TRIGGER VentasConNotas_VentaCambio AFTER UPDATE OF Id, Id_Cliente ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Id_Cliente IS NOT NEW.Id_Cliente BEGIN
  UPDATE VentasConNotas SET Id_Cliente = (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = VentasConNotas.Id_Venta)
  WHERE Id_Venta IN (OLD.Id, NEW.Id);
END;
-- The sales search finds a key of one or two characters in the folio and the total as it shows
-- them (the total with two decimals) without walking every sale: each sale's distinct pieces of one
-- and two characters of both texts (box 0 the folio, 1 the total), for the sales whose customer
-- exists (the search lists no other), in the order of the sales. Kept by the database itself, from
-- the sales and from the customers, whichever program writes them. A whole-number folio shows as its
-- digits, and a whole-number or missing total as printf gives it, so SQL works out the same texts.
CREATE TABLE VentasCortas (
  Caja INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Id INTEGER NOT NULL,
  PRIMARY KEY (Caja, Grama, Id)
) WITHOUT ROWID;
-- How many sales hold each piece: the count of a short key read in one row.
CREATE TABLE ConteosDeCortas (
  Caja INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Ventas INTEGER NOT NULL,
  PRIMARY KEY (Caja, Grama)
) WITHOUT ROWID;
-- The sales whose folio or total is stored as other than a whole number (only another tool writes
-- them): their shown text is the program's own, so while there is one, that box is searched sale by
-- sale. None in a sound file.
CREATE INDEX Ventas_FolioRaro ON Ventas (Id) WHERE typeof(Folio) NOT IN ('integer', 'null');
CREATE INDEX Ventas_TotalRaro ON Ventas (Id) WHERE typeof(Total) NOT IN ('integer', 'null');
CREATE TRIGGER Ventas_Cortas_Alta AFTER INSERT ON Ventas
  WHEN EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
BEGIN
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END, p.value, n.value), NEW.Id FROM json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END);
END;
CREATE TRIGGER Ventas_Cortas_Baja AFTER DELETE ON Ventas
BEGIN
  DELETE FROM VentasCortas WHERE Caja = 0 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
  DELETE FROM VentasCortas WHERE Caja = 1 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
END;
CREATE TRIGGER Ventas_Cortas_Cambio AFTER UPDATE OF Id, Id_Cliente, Folio, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Folio IS NOT NEW.Folio OR OLD.Total IS NOT NEW.Total
    OR typeof(OLD.Folio) IS NOT typeof(NEW.Folio) OR typeof(OLD.Total) IS NOT typeof(NEW.Total)
BEGIN
  DELETE FROM VentasCortas WHERE Caja = 0 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 0 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
  DELETE FROM VentasCortas WHERE Caja = 1 AND Id = OLD.Id AND Grama IN (SELECT substr(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END, p.value, n.value)
    FROM json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n WHERE p.value + n.value - 1 <= length(CASE 1 WHEN 0 THEN CASE WHEN typeof(OLD.Folio) = 'integer' THEN CAST(OLD.Folio AS TEXT) END ELSE CASE WHEN typeof(OLD.Total) IN ('integer', 'null') THEN printf('%.2f', OLD.Total / 10000.0) END END));
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END, p.value, n.value), NEW.Id FROM json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(NEW.Folio) = 'integer' THEN CAST(NEW.Folio AS TEXT) END ELSE CASE WHEN typeof(NEW.Total) IN ('integer', 'null') THEN printf('%.2f', NEW.Total / 10000.0) END END)
    AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente);
END;
-- A customer added takes his sales in; one removed takes them out.
CREATE TRIGGER Clientes_Cortas_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END, p.value, n.value), v.Id FROM Ventas AS v, json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END)
    AND v.Id_Cliente = NEW.Id;
END;
CREATE TRIGGER Clientes_Cortas_Baja AFTER DELETE ON Clientes
BEGIN
  DELETE FROM VentasCortas WHERE Caja IN (0, 1) AND Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
END;
CREATE TRIGGER Clientes_Cortas_Cambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id
BEGIN
  DELETE FROM VentasCortas WHERE Caja IN (0, 1) AND Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
  INSERT OR IGNORE INTO VentasCortas (Caja, Grama, Id) SELECT c.value, substr(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END, p.value, n.value), v.Id FROM Ventas AS v, json_each('[0,1]') AS c, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(CASE c.value WHEN 0 THEN CASE WHEN typeof(v.Folio) = 'integer' THEN CAST(v.Folio AS TEXT) END ELSE CASE WHEN typeof(v.Total) IN ('integer', 'null') THEN printf('%.2f', v.Total / 10000.0) END END)
    AND v.Id_Cliente = NEW.Id;
END;
CREATE TRIGGER VentasCortas_Alta AFTER INSERT ON VentasCortas
BEGIN
  INSERT INTO ConteosDeCortas (Caja, Grama, Ventas) VALUES (NEW.Caja, NEW.Grama, 1)
    ON CONFLICT (Caja, Grama) DO UPDATE SET Ventas = Ventas + 1;
END;
CREATE TRIGGER VentasCortas_Baja AFTER DELETE ON VentasCortas
BEGIN
  UPDATE ConteosDeCortas SET Ventas = Ventas - 1 WHERE Caja = OLD.Caja AND Grama = OLD.Grama;
END;
-- The same for the total shown with three to six decimals: each sale's distinct pieces of one and
-- two characters of those four texts, once each, with the decimals whose text holds it (bit 1 << d
-- of Mascara), and how many sales hold each piece with each of them.
CREATE TABLE VentasCortasDecimales (
  Grama TEXT NOT NULL,
  Id INTEGER NOT NULL,
  Mascara INTEGER NOT NULL,
  PRIMARY KEY (Grama, Id)
) WITHOUT ROWID;
CREATE TABLE ConteosDeCortasDecimales (
  Decimales INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Ventas INTEGER NOT NULL,
  PRIMARY KEY (Decimales, Grama)
) WITHOUT ROWID;
CREATE TRIGGER Ventas_CortasDecimales_Alta AFTER INSERT ON Ventas
  WHEN typeof(NEW.Total) IN ('integer', 'null') AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
BEGIN
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, NEW.Total / 10000.0), p.value, n.value), NEW.Id, sum(DISTINCT 1 << d.value)
    FROM json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, NEW.Total / 10000.0))
    GROUP BY 1;
END;
CREATE TRIGGER Ventas_CortasDecimales_Baja AFTER DELETE ON Ventas
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id = OLD.Id;
END;
CREATE TRIGGER Ventas_CortasDecimales_Cambio AFTER UPDATE OF Id, Id_Cliente, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Id_Cliente IS NOT NEW.Id_Cliente OR OLD.Total IS NOT NEW.Total
    OR typeof(OLD.Total) IS NOT typeof(NEW.Total)
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id = OLD.Id;
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, NEW.Total / 10000.0), p.value, n.value), NEW.Id, sum(DISTINCT 1 << d.value)
    FROM json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, NEW.Total / 10000.0)) AND typeof(NEW.Total) IN ('integer', 'null')
      AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id_Cliente)
    GROUP BY 1;
END;
CREATE TRIGGER Clientes_CortasDecimales_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, v.Total / 10000.0), p.value, n.value), v.Id, sum(DISTINCT 1 << d.value)
    FROM Ventas AS v, json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, v.Total / 10000.0)) AND v.Id_Cliente = NEW.Id AND typeof(v.Total) IN ('integer', 'null')
    GROUP BY 2, 1;
END;
CREATE TRIGGER Clientes_CortasDecimales_Baja AFTER DELETE ON Clientes
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
END;
CREATE TRIGGER Clientes_CortasDecimales_Cambio AFTER UPDATE OF Id ON Clientes WHEN OLD.Id IS NOT NEW.Id
BEGIN
  DELETE FROM VentasCortasDecimales WHERE Grama IN (SELECT value FROM json_each('["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0.", "0-", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "1.", "1-", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "2.", "2-", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "3.", "3-", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "4.", "4-", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "5.", "5-", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6.", "6-", "70", "71", "72", "73", "74", "75", "76", "77", "78", "79", "7.", "7-", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89", "8.", "8-", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "9.", "9-", ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9", "..", ".-", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-.", "--"]'))
    AND Id IN (SELECT Id FROM Ventas WHERE Id_Cliente = OLD.Id);
  INSERT OR IGNORE INTO VentasCortasDecimales (Grama, Id, Mascara)
  SELECT substr(printf('%.*f', d.value, v.Total / 10000.0), p.value, n.value), v.Id, sum(DISTINCT 1 << d.value)
    FROM Ventas AS v, json_each('[3,4,5,6]') AS d, json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24]') AS p, json_each('[1,2]') AS n
    WHERE p.value + n.value - 1 <= length(printf('%.*f', d.value, v.Total / 10000.0)) AND v.Id_Cliente = NEW.Id AND typeof(v.Total) IN ('integer', 'null')
    GROUP BY 2, 1;
END;
CREATE TRIGGER VentasCortasDecimales_Alta AFTER INSERT ON VentasCortasDecimales
BEGIN
  INSERT INTO ConteosDeCortasDecimales (Decimales, Grama, Ventas)
    SELECT d.value, NEW.Grama, 1 FROM json_each('[3,4,5,6]') AS d WHERE NEW.Mascara & (1 << d.value)
    ON CONFLICT (Decimales, Grama) DO UPDATE SET Ventas = Ventas + 1;
END;
CREATE TRIGGER VentasCortasDecimales_Baja AFTER DELETE ON VentasCortasDecimales
BEGIN
  UPDATE ConteosDeCortasDecimales SET Ventas = Ventas - 1
    WHERE Decimales IN (3, 4, 5, 6) AND Grama = OLD.Grama AND OLD.Mascara & (1 << Decimales);
END;
-- A row written in place of another with REPLACE (INSERT OR REPLACE, UPDATE OR REPLACE) by any
-- program: SQLite takes the old row out without its delete triggers (unless that connection turned
-- recursive triggers on), so the sums and counts kept from it would keep its part. The Id is the
-- only unique key of the sales, their lines, the credit notes and the customers.
--
-- A sale, a line or a credit note whose Id is already taken is refused, whatever the write's
-- conflict clause. An Id left to SQLite reads -1 here, so -1 is not looked up.
CREATE TRIGGER Ventas_IdOcupado BEFORE INSERT ON Ventas
  WHEN NEW.Id IS NOT -1 AND EXISTS (SELECT 1 FROM Ventas WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una venta con ese Id: no se graba otra en su lugar. Modifique la venta o bórrela antes, para que las sumas y cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER Ventas_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Ventas
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Ventas WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una venta con ese Id: no se graba otra en su lugar. Modifique la venta o bórrela antes, para que las sumas y cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER Ventas_Detalles_IdOcupado BEFORE INSERT ON Ventas_Detalles
  WHEN NEW.Id IS NOT -1 AND EXISTS (SELECT 1 FROM Ventas_Detalles WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay un concepto de venta con ese Id: no se graba otro en su lugar. Modifique el concepto o bórrelo antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER Ventas_Detalles_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Ventas_Detalles
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Ventas_Detalles WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay un concepto de venta con ese Id: no se graba otro en su lugar. Modifique el concepto o bórrelo antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER Notas_de_Creditos_IdOcupado BEFORE INSERT ON Notas_de_Creditos
  WHEN NEW.Id IS NOT -1 AND EXISTS (SELECT 1 FROM Notas_de_Creditos WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una nota de crédito con ese Id: no se graba otra en su lugar. Modifique la nota o bórrela antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER Notas_de_Creditos_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Notas_de_Creditos
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Notas_de_Creditos WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay una nota de crédito con ese Id: no se graba otra en su lugar. Modifique la nota o bórrela antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
CREATE TRIGGER Clientes_IdOcupadoAlCambiar BEFORE UPDATE OF Id ON Clientes
  WHEN NEW.Id IS NOT OLD.Id AND EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id) BEGIN
  SELECT RAISE(ABORT, 'Ya hay un cliente con ese Id: no se le da a otro. Modifique ese cliente o bórrelo antes, para que las cuentas que guarda la base de datos no queden mal.');
END;
-- A customer put in place of himself keeps his place: what is kept of him depends only on his Id,
-- which exists before and after. The customer about to be written is noted here when his Id
-- exists already; the sums that a new customer adds are not added again for him. His delete
-- triggers, when that connection fires them, take his part out and his note with it, and then
-- it comes back in. A note left by a write that inserted nothing is cleared by the next one.
CREATE TABLE ClientesReemplazados (
  Id INTEGER PRIMARY KEY
);
CREATE TRIGGER Clientes_Reemplazo BEFORE INSERT ON Clientes BEGIN
  DELETE FROM ClientesReemplazados;
  INSERT INTO ClientesReemplazados (Id) SELECT NEW.Id WHERE EXISTS (SELECT 1 FROM Clientes WHERE Id = NEW.Id);
END;
CREATE TRIGGER Clientes_ReemplazoBaja AFTER DELETE ON Clientes BEGIN
  DELETE FROM ClientesReemplazados WHERE Id = OLD.Id;
END;
-- Each customer's distinct pieces of one and two characters of his code (box 0), name (1) and RFC
-- (2), folded as the searches fold letter case, and how many customers hold each piece in each list
-- that counts them: a short key of a customer search is read from there, not walked.
-- Each character whose letter case the searches fold, and what it folds into (one character).
CREATE TABLE LetrasPlegadas (
  Letra TEXT PRIMARY KEY,
  Plegada TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE PiezasDeClientes (
  Caja INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Id INTEGER NOT NULL,
  PRIMARY KEY (Caja, Grama, Id)
) WITHOUT ROWID;
CREATE INDEX PiezasDeClientes_Id ON PiezasDeClientes (Id);
CREATE TABLE ConteosDePiezas (
  Caja INTEGER NOT NULL,
  Grama TEXT NOT NULL,
  Clientes INTEGER NOT NULL,
  PorCobrar INTEGER NOT NULL,
  PorAcreditar INTEGER NOT NULL,
  PRIMARY KEY (Caja, Grama)
) WITHOUT ROWID;
-- The customers whose code, name or RFC is stored as other than text (a blob: a number written
-- there is kept as its text; only another tool writes one): its shown text is the program's own,
-- so while there is one, those keys walk.
CREATE INDEX Clientes_TextoRaro ON Clientes (Id) WHERE typeof(Codigo) IN ('real', 'blob') OR
  typeof(Cliente) IN ('real', 'blob') OR typeof(RFC) IN ('real', 'blob');
INSERT INTO LetrasPlegadas (Letra, Plegada) VALUES ('A', 'a'), ('B', 'b'), ('C', 'c'), ('D', 'd'), ('E', 'e'), ('F', 'f'), ('G', 'g'), ('H', 'h'), ('I', 'i'), ('J', 'j'), ('K', 'k'), ('L', 'l'), ('M', 'm'), ('N', 'n'), ('O', 'o'), ('P', 'p'), ('Q', 'q'), ('R', 'r'), ('S', 's'), ('T', 't'), ('U', 'u'), ('V', 'v'), ('W', 'w'), ('X', 'x'), ('Y', 'y'), ('Z', 'z'), ('µ', 'μ'), ('À', 'à'), ('Á', 'á'), ('Â', 'â'), ('Ã', 'ã'), ('Ä', 'ä'), ('Å', 'å'), ('Æ', 'æ'), ('Ç', 'ç'), ('È', 'è'), ('É', 'é'), ('Ê', 'ê'), ('Ë', 'ë'), ('Ì', 'ì'), ('Í', 'í'), ('Î', 'î'), ('Ï', 'ï'), ('Ð', 'ð'), ('Ñ', 'ñ'), ('Ò', 'ò'), ('Ó', 'ó'), ('Ô', 'ô'), ('Õ', 'õ'), ('Ö', 'ö'), ('Ø', 'ø'), ('Ù', 'ù'), ('Ú', 'ú'), ('Û', 'û'), ('Ü', 'ü'), ('Ý', 'ý'), ('Þ', 'þ'), ('Ā', 'ā'), ('Ă', 'ă'), ('Ą', 'ą'), ('Ć', 'ć'), ('Ĉ', 'ĉ'), ('Ċ', 'ċ'), ('Č', 'č'), ('Ď', 'ď'), ('Đ', 'đ'), ('Ē', 'ē'), ('Ĕ', 'ĕ'), ('Ė', 'ė'), ('Ę', 'ę'), ('Ě', 'ě'), ('Ĝ', 'ĝ'), ('Ğ', 'ğ'), ('Ġ', 'ġ'), ('Ģ', 'ģ'), ('Ĥ', 'ĥ'), ('Ħ', 'ħ'), ('Ĩ', 'ĩ'), ('Ī', 'ī'), ('Ĭ', 'ĭ'), ('Į', 'į'), ('Ĳ', 'ĳ'), ('Ĵ', 'ĵ'), ('Ķ', 'ķ'), ('Ĺ', 'ĺ'), ('Ļ', 'ļ'), ('Ľ', 'ľ'), ('Ŀ', 'ŀ'), ('Ł', 'ł'), ('Ń', 'ń'), ('Ņ', 'ņ'), ('Ň', 'ň'), ('Ŋ', 'ŋ'), ('Ō', 'ō'), ('Ŏ', 'ŏ'), ('Ő', 'ő'), ('Œ', 'œ'), ('Ŕ', 'ŕ'), ('Ŗ', 'ŗ'), ('Ř', 'ř'), ('Ś', 'ś'), ('Ŝ', 'ŝ'), ('Ş', 'ş'), ('Š', 'š'), ('Ţ', 'ţ'), ('Ť', 'ť'), ('Ŧ', 'ŧ'), ('Ũ', 'ũ'), ('Ū', 'ū'), ('Ŭ', 'ŭ'), ('Ů', 'ů'), ('Ű', 'ű'), ('Ų', 'ų'), ('Ŵ', 'ŵ'), ('Ŷ', 'ŷ'), ('Ÿ', 'ÿ'), ('Ź', 'ź'), ('Ż', 'ż'), ('Ž', 'ž'), ('ſ', 's'), ('Ɓ', 'ɓ'), ('Ƃ', 'ƃ'), ('Ƅ', 'ƅ'), ('Ɔ', 'ɔ'), ('Ƈ', 'ƈ'), ('Ɖ', 'ɖ'), ('Ɗ', 'ɗ'), ('Ƌ', 'ƌ'), ('Ǝ', 'ǝ'), ('Ə', 'ə'), ('Ɛ', 'ɛ'), ('Ƒ', 'ƒ'), ('Ɠ', 'ɠ'), ('Ɣ', 'ɣ'), ('Ɩ', 'ɩ'), ('Ɨ', 'ɨ'), ('Ƙ', 'ƙ'), ('Ɯ', 'ɯ'), ('Ɲ', 'ɲ'), ('Ɵ', 'ɵ'), ('Ơ', 'ơ'), ('Ƣ', 'ƣ'), ('Ƥ', 'ƥ'), ('Ʀ', 'ʀ'), ('Ƨ', 'ƨ'), ('Ʃ', 'ʃ'), ('Ƭ', 'ƭ'), ('Ʈ', 'ʈ'), ('Ư', 'ư'), ('Ʊ', 'ʊ'), ('Ʋ', 'ʋ'), ('Ƴ', 'ƴ'), ('Ƶ', 'ƶ'), ('Ʒ', 'ʒ'), ('Ƹ', 'ƹ'), ('Ƽ', 'ƽ'), ('Ǆ', 'ǆ'), ('ǅ', 'ǆ'), ('Ǉ', 'ǉ'), ('ǈ', 'ǉ'), ('Ǌ', 'ǌ'), ('ǋ', 'ǌ'), ('Ǎ', 'ǎ'), ('Ǐ', 'ǐ'), ('Ǒ', 'ǒ'), ('Ǔ', 'ǔ'), ('Ǖ', 'ǖ'), ('Ǘ', 'ǘ'), ('Ǚ', 'ǚ'), ('Ǜ', 'ǜ'), ('Ǟ', 'ǟ'), ('Ǡ', 'ǡ'), ('Ǣ', 'ǣ'), ('Ǥ', 'ǥ'), ('Ǧ', 'ǧ'), ('Ǩ', 'ǩ'), ('Ǫ', 'ǫ'), ('Ǭ', 'ǭ'), ('Ǯ', 'ǯ'), ('Ǳ', 'ǳ'), ('ǲ', 'ǳ'), ('Ǵ', 'ǵ'), ('Ƕ', 'ƕ'), ('Ƿ', 'ƿ'), ('Ǹ', 'ǹ'), ('Ǻ', 'ǻ'), ('Ǽ', 'ǽ'), ('Ǿ', 'ǿ'), ('Ȁ', 'ȁ'), ('Ȃ', 'ȃ'), ('Ȅ', 'ȅ'), ('Ȇ', 'ȇ'), ('Ȉ', 'ȉ'), ('Ȋ', 'ȋ'), ('Ȍ', 'ȍ'), ('Ȏ', 'ȏ'), ('Ȑ', 'ȑ'), ('Ȓ', 'ȓ'), ('Ȕ', 'ȕ'), ('Ȗ', 'ȗ'), ('Ș', 'ș'), ('Ț', 'ț'), ('Ȝ', 'ȝ'), ('Ȟ', 'ȟ'), ('Ƞ', 'ƞ'), ('Ȣ', 'ȣ'), ('Ȥ', 'ȥ'), ('Ȧ', 'ȧ'), ('Ȩ', 'ȩ'), ('Ȫ', 'ȫ'), ('Ȭ', 'ȭ'), ('Ȯ', 'ȯ'), ('Ȱ', 'ȱ'), ('Ȳ', 'ȳ'), ('Ⱥ', 'ⱥ'), ('Ȼ', 'ȼ'), ('Ƚ', 'ƚ'), ('Ⱦ', 'ⱦ'), ('Ɂ', 'ɂ'), ('Ƀ', 'ƀ'), ('Ʉ', 'ʉ'), ('Ʌ', 'ʌ'), ('Ɇ', 'ɇ'), ('Ɉ', 'ɉ'), ('Ɋ', 'ɋ'), ('Ɍ', 'ɍ'), ('Ɏ', 'ɏ'), ('ͅ', 'ι'), ('Ͱ', 'ͱ'), ('Ͳ', 'ͳ'), ('Ͷ', 'ͷ'), ('Ϳ', 'ϳ'), ('Ά', 'ά'), ('Έ', 'έ'), ('Ή', 'ή'), ('Ί', 'ί'), ('Ό', 'ό'), ('Ύ', 'ύ'), ('Ώ', 'ώ'), ('Α', 'α'), ('Β', 'β'), ('Γ', 'γ'), ('Δ', 'δ'), ('Ε', 'ε'), ('Ζ', 'ζ'), ('Η', 'η'), ('Θ', 'θ'), ('Ι', 'ι'), ('Κ', 'κ'), ('Λ', 'λ'), ('Μ', 'μ'), ('Ν', 'ν'), ('Ξ', 'ξ'), ('Ο', 'ο'), ('Π', 'π'), ('Ρ', 'ρ'), ('Σ', 'σ'), ('Τ', 'τ'), ('Υ', 'υ'), ('Φ', 'φ'), ('Χ', 'χ'), ('Ψ', 'ψ'), ('Ω', 'ω'), ('Ϊ', 'ϊ'), ('Ϋ', 'ϋ'), ('ς', 'σ'), ('Ϗ', 'ϗ'), ('ϐ', 'β'), ('ϑ', 'θ'), ('ϕ', 'φ'), ('ϖ', 'π'), ('Ϙ', 'ϙ'), ('Ϛ', 'ϛ'), ('Ϝ', 'ϝ'), ('Ϟ', 'ϟ'), ('Ϡ', 'ϡ'), ('Ϣ', 'ϣ'), ('Ϥ', 'ϥ'), ('Ϧ', 'ϧ'), ('Ϩ', 'ϩ'), ('Ϫ', 'ϫ'), ('Ϭ', 'ϭ'), ('Ϯ', 'ϯ'), ('ϰ', 'κ'), ('ϱ', 'ρ'), ('ϴ', 'θ'), ('ϵ', 'ε'), ('Ϸ', 'ϸ'), ('Ϲ', 'ϲ'), ('Ϻ', 'ϻ'), ('Ͻ', 'ͻ'), ('Ͼ', 'ͼ'), ('Ͽ', 'ͽ'), ('Ѐ', 'ѐ'), ('Ё', 'ё'), ('Ђ', 'ђ'), ('Ѓ', 'ѓ'), ('Є', 'є'), ('Ѕ', 'ѕ'), ('І', 'і'), ('Ї', 'ї'), ('Ј', 'ј'), ('Љ', 'љ'), ('Њ', 'њ'), ('Ћ', 'ћ'), ('Ќ', 'ќ'), ('Ѝ', 'ѝ'), ('Ў', 'ў'), ('Џ', 'џ'), ('А', 'а'), ('Б', 'б'), ('В', 'в'), ('Г', 'г'), ('Д', 'д'), ('Е', 'е'), ('Ж', 'ж'), ('З', 'з'), ('И', 'и'), ('Й', 'й'), ('К', 'к'), ('Л', 'л'), ('М', 'м'), ('Н', 'н'), ('О', 'о'), ('П', 'п'), ('Р', 'р'), ('С', 'с'), ('Т', 'т'), ('У', 'у'), ('Ф', 'ф'), ('Х', 'х'), ('Ц', 'ц'), ('Ч', 'ч'), ('Ш', 'ш'), ('Щ', 'щ'), ('Ъ', 'ъ'), ('Ы', 'ы'), ('Ь', 'ь'), ('Э', 'э'), ('Ю', 'ю'), ('Я', 'я'), ('Ѡ', 'ѡ'), ('Ѣ', 'ѣ'), ('Ѥ', 'ѥ'), ('Ѧ', 'ѧ'), ('Ѩ', 'ѩ'), ('Ѫ', 'ѫ'), ('Ѭ', 'ѭ'), ('Ѯ', 'ѯ'), ('Ѱ', 'ѱ'), ('Ѳ', 'ѳ'), ('Ѵ', 'ѵ'), ('Ѷ', 'ѷ'), ('Ѹ', 'ѹ'), ('Ѻ', 'ѻ'), ('Ѽ', 'ѽ'), ('Ѿ', 'ѿ'), ('Ҁ', 'ҁ'), ('Ҋ', 'ҋ'), ('Ҍ', 'ҍ'), ('Ҏ', 'ҏ'), ('Ґ', 'ґ'), ('Ғ', 'ғ'), ('Ҕ', 'ҕ'), ('Җ', 'җ'), ('Ҙ', 'ҙ'), ('Қ', 'қ'), ('Ҝ', 'ҝ'), ('Ҟ', 'ҟ'), ('Ҡ', 'ҡ'), ('Ң', 'ң'), ('Ҥ', 'ҥ'), ('Ҧ', 'ҧ'), ('Ҩ', 'ҩ'), ('Ҫ', 'ҫ'), ('Ҭ', 'ҭ'), ('Ү', 'ү'), ('Ұ', 'ұ'), ('Ҳ', 'ҳ'), ('Ҵ', 'ҵ'), ('Ҷ', 'ҷ'), ('Ҹ', 'ҹ'), ('Һ', 'һ'), ('Ҽ', 'ҽ'), ('Ҿ', 'ҿ'), ('Ӏ', 'ӏ'), ('Ӂ', 'ӂ'), ('Ӄ', 'ӄ'), ('Ӆ', 'ӆ'), ('Ӈ', 'ӈ'), ('Ӊ', 'ӊ'), ('Ӌ', 'ӌ'), ('Ӎ', 'ӎ'), ('Ӑ', 'ӑ'), ('Ӓ', 'ӓ'), ('Ӕ', 'ӕ'), ('Ӗ', 'ӗ'), ('Ә', 'ә'), ('Ӛ', 'ӛ'), ('Ӝ', 'ӝ'), ('Ӟ', 'ӟ'), ('Ӡ', 'ӡ'), ('Ӣ', 'ӣ'), ('Ӥ', 'ӥ'), ('Ӧ', 'ӧ'), ('Ө', 'ө'), ('Ӫ', 'ӫ'), ('Ӭ', 'ӭ'), ('Ӯ', 'ӯ'), ('Ӱ', 'ӱ'), ('Ӳ', 'ӳ'), ('Ӵ', 'ӵ'), ('Ӷ', 'ӷ'), ('Ӹ', 'ӹ'), ('Ӻ', 'ӻ'), ('Ӽ', 'ӽ'), ('Ӿ', 'ӿ'), ('Ԁ', 'ԁ'), ('Ԃ', 'ԃ'), ('Ԅ', 'ԅ'), ('Ԇ', 'ԇ'), ('Ԉ', 'ԉ'), ('Ԋ', 'ԋ'), ('Ԍ', 'ԍ'), ('Ԏ', 'ԏ'), ('Ԑ', 'ԑ'), ('Ԓ', 'ԓ'), ('Ԕ', 'ԕ'), ('Ԗ', 'ԗ'), ('Ԙ', 'ԙ'), ('Ԛ', 'ԛ'), ('Ԝ', 'ԝ'), ('Ԟ', 'ԟ'), ('Ԡ', 'ԡ'), ('Ԣ', 'ԣ'), ('Ԥ', 'ԥ'), ('Ԧ', 'ԧ'), ('Ԩ', 'ԩ'), ('Ԫ', 'ԫ'), ('Ԭ', 'ԭ'), ('Ԯ', 'ԯ'), ('Ա', 'ա'), ('Բ', 'բ'), ('Գ', 'գ'), ('Դ', 'դ'), ('Ե', 'ե'), ('Զ', 'զ'), ('Է', 'է'), ('Ը', 'ը'), ('Թ', 'թ'), ('Ժ', 'ժ'), ('Ի', 'ի'), ('Լ', 'լ'), ('Խ', 'խ'), ('Ծ', 'ծ'), ('Կ', 'կ'), ('Հ', 'հ'), ('Ձ', 'ձ'), ('Ղ', 'ղ'), ('Ճ', 'ճ'), ('Մ', 'մ'), ('Յ', 'յ'), ('Ն', 'ն'), ('Շ', 'շ'), ('Ո', 'ո'), ('Չ', 'չ'), ('Պ', 'պ'), ('Ջ', 'ջ'), ('Ռ', 'ռ'), ('Ս', 'ս'), ('Վ', 'վ'), ('Տ', 'տ'), ('Ր', 'ր'), ('Ց', 'ց'), ('Ւ', 'ւ'), ('Փ', 'փ'), ('Ք', 'ք'), ('Օ', 'օ'), ('Ֆ', 'ֆ'), ('Ⴀ', 'ⴀ'), ('Ⴁ', 'ⴁ'), ('Ⴂ', 'ⴂ'), ('Ⴃ', 'ⴃ'), ('Ⴄ', 'ⴄ'), ('Ⴅ', 'ⴅ'), ('Ⴆ', 'ⴆ'), ('Ⴇ', 'ⴇ'), ('Ⴈ', 'ⴈ'), ('Ⴉ', 'ⴉ'), ('Ⴊ', 'ⴊ'), ('Ⴋ', 'ⴋ'), ('Ⴌ', 'ⴌ'), ('Ⴍ', 'ⴍ'), ('Ⴎ', 'ⴎ'), ('Ⴏ', 'ⴏ'), ('Ⴐ', 'ⴐ'), ('Ⴑ', 'ⴑ'), ('Ⴒ', 'ⴒ'), ('Ⴓ', 'ⴓ'), ('Ⴔ', 'ⴔ'), ('Ⴕ', 'ⴕ'), ('Ⴖ', 'ⴖ'), ('Ⴗ', 'ⴗ'), ('Ⴘ', 'ⴘ'), ('Ⴙ', 'ⴙ'), ('Ⴚ', 'ⴚ'), ('Ⴛ', 'ⴛ'), ('Ⴜ', 'ⴜ'), ('Ⴝ', 'ⴝ'), ('Ⴞ', 'ⴞ'), ('Ⴟ', 'ⴟ'), ('Ⴠ', 'ⴠ'), ('Ⴡ', 'ⴡ'), ('Ⴢ', 'ⴢ'), ('Ⴣ', 'ⴣ'), ('Ⴤ', 'ⴤ'), ('Ⴥ', 'ⴥ'), ('Ⴧ', 'ⴧ'), ('Ⴭ', 'ⴭ'), ('ᏸ', 'Ᏸ'), ('ᏹ', 'Ᏹ'), ('ᏺ', 'Ᏺ'), ('ᏻ', 'Ᏻ'), ('ᏼ', 'Ᏼ'), ('ᏽ', 'Ᏽ'), ('ᲀ', 'в'), ('ᲁ', 'д'), ('ᲂ', 'о'), ('ᲃ', 'с'), ('ᲄ', 'т'), ('ᲅ', 'т'), ('ᲆ', 'ъ'), ('ᲇ', 'ѣ'), ('ᲈ', 'ꙋ'), ('Ა', 'ა'), ('Ბ', 'ბ'), ('Გ', 'გ'), ('Დ', 'დ'), ('Ე', 'ე'), ('Ვ', 'ვ'), ('Ზ', 'ზ'), ('Თ', 'თ'), ('Ი', 'ი'), ('Კ', 'კ'), ('Ლ', 'ლ'), ('Მ', 'მ'), ('Ნ', 'ნ'), ('Ო', 'ო'), ('Პ', 'პ'), ('Ჟ', 'ჟ'), ('Რ', 'რ'), ('Ს', 'ს'), ('Ტ', 'ტ'), ('Უ', 'უ'), ('Ფ', 'ფ'), ('Ქ', 'ქ'), ('Ღ', 'ღ'), ('Ყ', 'ყ'), ('Შ', 'შ'), ('Ჩ', 'ჩ'), ('Ც', 'ც'), ('Ძ', 'ძ'), ('Წ', 'წ'), ('Ჭ', 'ჭ'), ('Ხ', 'ხ'), ('Ჯ', 'ჯ'), ('Ჰ', 'ჰ'), ('Ჱ', 'ჱ'), ('Ჲ', 'ჲ'), ('Ჳ', 'ჳ'), ('Ჴ', 'ჴ'), ('Ჵ', 'ჵ'), ('Ჶ', 'ჶ'), ('Ჷ', 'ჷ'), ('Ჸ', 'ჸ'), ('Ჹ', 'ჹ'), ('Ჺ', 'ჺ'), ('Ჽ', 'ჽ'), ('Ჾ', 'ჾ'), ('Ჿ', 'ჿ'), ('Ḁ', 'ḁ'), ('Ḃ', 'ḃ'), ('Ḅ', 'ḅ'), ('Ḇ', 'ḇ'), ('Ḉ', 'ḉ'), ('Ḋ', 'ḋ'), ('Ḍ', 'ḍ'), ('Ḏ', 'ḏ'), ('Ḑ', 'ḑ'), ('Ḓ', 'ḓ'), ('Ḕ', 'ḕ'), ('Ḗ', 'ḗ'), ('Ḙ', 'ḙ'), ('Ḛ', 'ḛ'), ('Ḝ', 'ḝ'), ('Ḟ', 'ḟ'), ('Ḡ', 'ḡ'), ('Ḣ', 'ḣ'), ('Ḥ', 'ḥ'), ('Ḧ', 'ḧ'), ('Ḩ', 'ḩ'), ('Ḫ', 'ḫ'), ('Ḭ', 'ḭ'), ('Ḯ', 'ḯ'), ('Ḱ', 'ḱ'), ('Ḳ', 'ḳ'), ('Ḵ', 'ḵ'), ('Ḷ', 'ḷ'), ('Ḹ', 'ḹ'), ('Ḻ', 'ḻ'), ('Ḽ', 'ḽ'), ('Ḿ', 'ḿ'), ('Ṁ', 'ṁ'), ('Ṃ', 'ṃ'), ('Ṅ', 'ṅ'), ('Ṇ', 'ṇ'), ('Ṉ', 'ṉ'), ('Ṋ', 'ṋ'), ('Ṍ', 'ṍ'), ('Ṏ', 'ṏ'), ('Ṑ', 'ṑ'), ('Ṓ', 'ṓ'), ('Ṕ', 'ṕ'), ('Ṗ', 'ṗ'), ('Ṙ', 'ṙ'), ('Ṛ', 'ṛ'), ('Ṝ', 'ṝ'), ('Ṟ', 'ṟ'), ('Ṡ', 'ṡ'), ('Ṣ', 'ṣ'), ('Ṥ', 'ṥ'), ('Ṧ', 'ṧ'), ('Ṩ', 'ṩ'), ('Ṫ', 'ṫ'), ('Ṭ', 'ṭ'), ('Ṯ', 'ṯ'), ('Ṱ', 'ṱ'), ('Ṳ', 'ṳ'), ('Ṵ', 'ṵ'), ('Ṷ', 'ṷ'), ('Ṹ', 'ṹ'), ('Ṻ', 'ṻ'), ('Ṽ', 'ṽ'), ('Ṿ', 'ṿ'), ('Ẁ', 'ẁ'), ('Ẃ', 'ẃ'), ('Ẅ', 'ẅ'), ('Ẇ', 'ẇ'), ('Ẉ', 'ẉ'), ('Ẋ', 'ẋ'), ('Ẍ', 'ẍ'), ('Ẏ', 'ẏ'), ('Ẑ', 'ẑ'), ('Ẓ', 'ẓ'), ('Ẕ', 'ẕ'), ('ẛ', 'ṡ'), ('ẞ', 'ß'), ('Ạ', 'ạ'), ('Ả', 'ả'), ('Ấ', 'ấ'), ('Ầ', 'ầ'), ('Ẩ', 'ẩ'), ('Ẫ', 'ẫ'), ('Ậ', 'ậ'), ('Ắ', 'ắ'), ('Ằ', 'ằ'), ('Ẳ', 'ẳ'), ('Ẵ', 'ẵ'), ('Ặ', 'ặ'), ('Ẹ', 'ẹ'), ('Ẻ', 'ẻ'), ('Ẽ', 'ẽ'), ('Ế', 'ế'), ('Ề', 'ề'), ('Ể', 'ể'), ('Ễ', 'ễ'), ('Ệ', 'ệ'), ('Ỉ', 'ỉ'), ('Ị', 'ị'), ('Ọ', 'ọ'), ('Ỏ', 'ỏ'), ('Ố', 'ố'), ('Ồ', 'ồ'), ('Ổ', 'ổ'), ('Ỗ', 'ỗ'), ('Ộ', 'ộ'), ('Ớ', 'ớ'), ('Ờ', 'ờ'), ('Ở', 'ở'), ('Ỡ', 'ỡ'), ('Ợ', 'ợ'), ('Ụ', 'ụ'), ('Ủ', 'ủ'), ('Ứ', 'ứ'), ('Ừ', 'ừ'), ('Ử', 'ử'), ('Ữ', 'ữ'), ('Ự', 'ự'), ('Ỳ', 'ỳ'), ('Ỵ', 'ỵ'), ('Ỷ', 'ỷ'), ('Ỹ', 'ỹ'), ('Ỻ', 'ỻ'), ('Ỽ', 'ỽ'), ('Ỿ', 'ỿ'), ('Ἀ', 'ἀ'), ('Ἁ', 'ἁ'), ('Ἂ', 'ἂ'), ('Ἃ', 'ἃ'), ('Ἄ', 'ἄ'), ('Ἅ', 'ἅ'), ('Ἆ', 'ἆ'), ('Ἇ', 'ἇ'), ('Ἐ', 'ἐ'), ('Ἑ', 'ἑ'), ('Ἒ', 'ἒ'), ('Ἓ', 'ἓ'), ('Ἔ', 'ἔ'), ('Ἕ', 'ἕ'), ('Ἠ', 'ἠ'), ('Ἡ', 'ἡ'), ('Ἢ', 'ἢ'), ('Ἣ', 'ἣ'), ('Ἤ', 'ἤ'), ('Ἥ', 'ἥ'), ('Ἦ', 'ἦ'), ('Ἧ', 'ἧ'), ('Ἰ', 'ἰ'), ('Ἱ', 'ἱ'), ('Ἲ', 'ἲ'), ('Ἳ', 'ἳ'), ('Ἴ', 'ἴ'), ('Ἵ', 'ἵ'), ('Ἶ', 'ἶ'), ('Ἷ', 'ἷ'), ('Ὀ', 'ὀ'), ('Ὁ', 'ὁ'), ('Ὂ', 'ὂ'), ('Ὃ', 'ὃ'), ('Ὄ', 'ὄ'), ('Ὅ', 'ὅ'), ('Ὑ', 'ὑ'), ('Ὓ', 'ὓ'), ('Ὕ', 'ὕ'), ('Ὗ', 'ὗ'), ('Ὠ', 'ὠ'), ('Ὡ', 'ὡ'), ('Ὢ', 'ὢ'), ('Ὣ', 'ὣ'), ('Ὤ', 'ὤ'), ('Ὥ', 'ὥ'), ('Ὦ', 'ὦ'), ('Ὧ', 'ὧ'), ('ᾈ', 'ᾀ'), ('ᾉ', 'ᾁ'), ('ᾊ', 'ᾂ'), ('ᾋ', 'ᾃ'), ('ᾌ', 'ᾄ'), ('ᾍ', 'ᾅ'), ('ᾎ', 'ᾆ'), ('ᾏ', 'ᾇ'), ('ᾘ', 'ᾐ'), ('ᾙ', 'ᾑ'), ('ᾚ', 'ᾒ'), ('ᾛ', 'ᾓ'), ('ᾜ', 'ᾔ'), ('ᾝ', 'ᾕ'), ('ᾞ', 'ᾖ'), ('ᾟ', 'ᾗ'), ('ᾨ', 'ᾠ'), ('ᾩ', 'ᾡ'), ('ᾪ', 'ᾢ'), ('ᾫ', 'ᾣ'), ('ᾬ', 'ᾤ'), ('ᾭ', 'ᾥ'), ('ᾮ', 'ᾦ'), ('ᾯ', 'ᾧ'), ('Ᾰ', 'ᾰ'), ('Ᾱ', 'ᾱ'), ('Ὰ', 'ὰ'), ('Ά', 'ά'), ('ᾼ', 'ᾳ'), ('ι', 'ι'), ('Ὲ', 'ὲ'), ('Έ', 'έ'), ('Ὴ', 'ὴ'), ('Ή', 'ή'), ('ῌ', 'ῃ'), ('Ῐ', 'ῐ'), ('Ῑ', 'ῑ'), ('Ὶ', 'ὶ'), ('Ί', 'ί'), ('Ῠ', 'ῠ'), ('Ῡ', 'ῡ'), ('Ὺ', 'ὺ'), ('Ύ', 'ύ'), ('Ῥ', 'ῥ'), ('Ὸ', 'ὸ'), ('Ό', 'ό'), ('Ὼ', 'ὼ'), ('Ώ', 'ώ'), ('ῼ', 'ῳ'), ('Ω', 'ω'), ('K', 'k'), ('Å', 'å'), ('Ⅎ', 'ⅎ'), ('Ⅰ', 'ⅰ'), ('Ⅱ', 'ⅱ'), ('Ⅲ', 'ⅲ'), ('Ⅳ', 'ⅳ'), ('Ⅴ', 'ⅴ'), ('Ⅵ', 'ⅵ'), ('Ⅶ', 'ⅶ'), ('Ⅷ', 'ⅷ'), ('Ⅸ', 'ⅸ'), ('Ⅹ', 'ⅹ'), ('Ⅺ', 'ⅺ'), ('Ⅻ', 'ⅻ'), ('Ⅼ', 'ⅼ'), ('Ⅽ', 'ⅽ'), ('Ⅾ', 'ⅾ'), ('Ⅿ', 'ⅿ'), ('Ↄ', 'ↄ'), ('Ⓐ', 'ⓐ'), ('Ⓑ', 'ⓑ'), ('Ⓒ', 'ⓒ'), ('Ⓓ', 'ⓓ'), ('Ⓔ', 'ⓔ'), ('Ⓕ', 'ⓕ'), ('Ⓖ', 'ⓖ'), ('Ⓗ', 'ⓗ'), ('Ⓘ', 'ⓘ'), ('Ⓙ', 'ⓙ'), ('Ⓚ', 'ⓚ'), ('Ⓛ', 'ⓛ'), ('Ⓜ', 'ⓜ'), ('Ⓝ', 'ⓝ'), ('Ⓞ', 'ⓞ'), ('Ⓟ', 'ⓟ'), ('Ⓠ', 'ⓠ'), ('Ⓡ', 'ⓡ'), ('Ⓢ', 'ⓢ'), ('Ⓣ', 'ⓣ'), ('Ⓤ', 'ⓤ'), ('Ⓥ', 'ⓥ'), ('Ⓦ', 'ⓦ'), ('Ⓧ', 'ⓧ'), ('Ⓨ', 'ⓨ'), ('Ⓩ', 'ⓩ'), ('Ⰰ', 'ⰰ'), ('Ⰱ', 'ⰱ'), ('Ⰲ', 'ⰲ'), ('Ⰳ', 'ⰳ'), ('Ⰴ', 'ⰴ'), ('Ⰵ', 'ⰵ'), ('Ⰶ', 'ⰶ'), ('Ⰷ', 'ⰷ'), ('Ⰸ', 'ⰸ'), ('Ⰹ', 'ⰹ'), ('Ⰺ', 'ⰺ'), ('Ⰻ', 'ⰻ'), ('Ⰼ', 'ⰼ'), ('Ⰽ', 'ⰽ'), ('Ⰾ', 'ⰾ'), ('Ⰿ', 'ⰿ'), ('Ⱀ', 'ⱀ'), ('Ⱁ', 'ⱁ'), ('Ⱂ', 'ⱂ'), ('Ⱃ', 'ⱃ'), ('Ⱄ', 'ⱄ'), ('Ⱅ', 'ⱅ'), ('Ⱆ', 'ⱆ'), ('Ⱇ', 'ⱇ'), ('Ⱈ', 'ⱈ'), ('Ⱉ', 'ⱉ'), ('Ⱊ', 'ⱊ'), ('Ⱋ', 'ⱋ'), ('Ⱌ', 'ⱌ'), ('Ⱍ', 'ⱍ'), ('Ⱎ', 'ⱎ'), ('Ⱏ', 'ⱏ'), ('Ⱐ', 'ⱐ'), ('Ⱑ', 'ⱑ'), ('Ⱒ', 'ⱒ'), ('Ⱓ', 'ⱓ'), ('Ⱔ', 'ⱔ'), ('Ⱕ', 'ⱕ'), ('Ⱖ', 'ⱖ'), ('Ⱗ', 'ⱗ'), ('Ⱘ', 'ⱘ'), ('Ⱙ', 'ⱙ'), ('Ⱚ', 'ⱚ'), ('Ⱛ', 'ⱛ'), ('Ⱜ', 'ⱜ'), ('Ⱝ', 'ⱝ'), ('Ⱞ', 'ⱞ'), ('Ⱟ', 'ⱟ'), ('Ⱡ', 'ⱡ'), ('Ɫ', 'ɫ'), ('Ᵽ', 'ᵽ'), ('Ɽ', 'ɽ'), ('Ⱨ', 'ⱨ'), ('Ⱪ', 'ⱪ'), ('Ⱬ', 'ⱬ'), ('Ɑ', 'ɑ'), ('Ɱ', 'ɱ'), ('Ɐ', 'ɐ'), ('Ɒ', 'ɒ'), ('Ⱳ', 'ⱳ'), ('Ⱶ', 'ⱶ'), ('Ȿ', 'ȿ'), ('Ɀ', 'ɀ'), ('Ⲁ', 'ⲁ'), ('Ⲃ', 'ⲃ'), ('Ⲅ', 'ⲅ'), ('Ⲇ', 'ⲇ'), ('Ⲉ', 'ⲉ'), ('Ⲋ', 'ⲋ'), ('Ⲍ', 'ⲍ'), ('Ⲏ', 'ⲏ'), ('Ⲑ', 'ⲑ'), ('Ⲓ', 'ⲓ'), ('Ⲕ', 'ⲕ'), ('Ⲗ', 'ⲗ'), ('Ⲙ', 'ⲙ'), ('Ⲛ', 'ⲛ'), ('Ⲝ', 'ⲝ'), ('Ⲟ', 'ⲟ'), ('Ⲡ', 'ⲡ'), ('Ⲣ', 'ⲣ'), ('Ⲥ', 'ⲥ'), ('Ⲧ', 'ⲧ'), ('Ⲩ', 'ⲩ'), ('Ⲫ', 'ⲫ'), ('Ⲭ', 'ⲭ'), ('Ⲯ', 'ⲯ'), ('Ⲱ', 'ⲱ'), ('Ⲳ', 'ⲳ'), ('Ⲵ', 'ⲵ'), ('Ⲷ', 'ⲷ'), ('Ⲹ', 'ⲹ'), ('Ⲻ', 'ⲻ'), ('Ⲽ', 'ⲽ'), ('Ⲿ', 'ⲿ'), ('Ⳁ', 'ⳁ'), ('Ⳃ', 'ⳃ'), ('Ⳅ', 'ⳅ'), ('Ⳇ', 'ⳇ'), ('Ⳉ', 'ⳉ'), ('Ⳋ', 'ⳋ'), ('Ⳍ', 'ⳍ'), ('Ⳏ', 'ⳏ'), ('Ⳑ', 'ⳑ'), ('Ⳓ', 'ⳓ'), ('Ⳕ', 'ⳕ'), ('Ⳗ', 'ⳗ'), ('Ⳙ', 'ⳙ'), ('Ⳛ', 'ⳛ'), ('Ⳝ', 'ⳝ'), ('Ⳟ', 'ⳟ'), ('Ⳡ', 'ⳡ'), ('Ⳣ', 'ⳣ'), ('Ⳬ', 'ⳬ'), ('Ⳮ', 'ⳮ'), ('Ⳳ', 'ⳳ'), ('Ꙁ', 'ꙁ'), ('Ꙃ', 'ꙃ'), ('Ꙅ', 'ꙅ'), ('Ꙇ', 'ꙇ'), ('Ꙉ', 'ꙉ'), ('Ꙋ', 'ꙋ'), ('Ꙍ', 'ꙍ'), ('Ꙏ', 'ꙏ'), ('Ꙑ', 'ꙑ'), ('Ꙓ', 'ꙓ'), ('Ꙕ', 'ꙕ'), ('Ꙗ', 'ꙗ'), ('Ꙙ', 'ꙙ'), ('Ꙛ', 'ꙛ'), ('Ꙝ', 'ꙝ'), ('Ꙟ', 'ꙟ'), ('Ꙡ', 'ꙡ'), ('Ꙣ', 'ꙣ'), ('Ꙥ', 'ꙥ'), ('Ꙧ', 'ꙧ'), ('Ꙩ', 'ꙩ'), ('Ꙫ', 'ꙫ'), ('Ꙭ', 'ꙭ'), ('Ꚁ', 'ꚁ'), ('Ꚃ', 'ꚃ'), ('Ꚅ', 'ꚅ'), ('Ꚇ', 'ꚇ'), ('Ꚉ', 'ꚉ'), ('Ꚋ', 'ꚋ'), ('Ꚍ', 'ꚍ'), ('Ꚏ', 'ꚏ'), ('Ꚑ', 'ꚑ'), ('Ꚓ', 'ꚓ'), ('Ꚕ', 'ꚕ'), ('Ꚗ', 'ꚗ'), ('Ꚙ', 'ꚙ'), ('Ꚛ', 'ꚛ'), ('Ꜣ', 'ꜣ'), ('Ꜥ', 'ꜥ'), ('Ꜧ', 'ꜧ'), ('Ꜩ', 'ꜩ'), ('Ꜫ', 'ꜫ'), ('Ꜭ', 'ꜭ'), ('Ꜯ', 'ꜯ'), ('Ꜳ', 'ꜳ'), ('Ꜵ', 'ꜵ'), ('Ꜷ', 'ꜷ'), ('Ꜹ', 'ꜹ'), ('Ꜻ', 'ꜻ'), ('Ꜽ', 'ꜽ'), ('Ꜿ', 'ꜿ'), ('Ꝁ', 'ꝁ'), ('Ꝃ', 'ꝃ'), ('Ꝅ', 'ꝅ'), ('Ꝇ', 'ꝇ'), ('Ꝉ', 'ꝉ'), ('Ꝋ', 'ꝋ'), ('Ꝍ', 'ꝍ'), ('Ꝏ', 'ꝏ'), ('Ꝑ', 'ꝑ'), ('Ꝓ', 'ꝓ'), ('Ꝕ', 'ꝕ'), ('Ꝗ', 'ꝗ'), ('Ꝙ', 'ꝙ'), ('Ꝛ', 'ꝛ'), ('Ꝝ', 'ꝝ'), ('Ꝟ', 'ꝟ'), ('Ꝡ', 'ꝡ'), ('Ꝣ', 'ꝣ'), ('Ꝥ', 'ꝥ'), ('Ꝧ', 'ꝧ'), ('Ꝩ', 'ꝩ'), ('Ꝫ', 'ꝫ'), ('Ꝭ', 'ꝭ'), ('Ꝯ', 'ꝯ'), ('Ꝺ', 'ꝺ'), ('Ꝼ', 'ꝼ'), ('Ᵹ', 'ᵹ'), ('Ꝿ', 'ꝿ'), ('Ꞁ', 'ꞁ'), ('Ꞃ', 'ꞃ'), ('Ꞅ', 'ꞅ'), ('Ꞇ', 'ꞇ'), ('Ꞌ', 'ꞌ'), ('Ɥ', 'ɥ'), ('Ꞑ', 'ꞑ'), ('Ꞓ', 'ꞓ'), ('Ꞗ', 'ꞗ'), ('Ꞙ', 'ꞙ'), ('Ꞛ', 'ꞛ'), ('Ꞝ', 'ꞝ'), ('Ꞟ', 'ꞟ'), ('Ꞡ', 'ꞡ'), ('Ꞣ', 'ꞣ'), ('Ꞥ', 'ꞥ'), ('Ꞧ', 'ꞧ'), ('Ꞩ', 'ꞩ'), ('Ɦ', 'ɦ'), ('Ɜ', 'ɜ'), ('Ɡ', 'ɡ'), ('Ɬ', 'ɬ'), ('Ɪ', 'ɪ'), ('Ʞ', 'ʞ'), ('Ʇ', 'ʇ'), ('Ʝ', 'ʝ'), ('Ꭓ', 'ꭓ'), ('Ꞵ', 'ꞵ'), ('Ꞷ', 'ꞷ'), ('Ꞹ', 'ꞹ'), ('Ꞻ', 'ꞻ'), ('Ꞽ', 'ꞽ'), ('Ꞿ', 'ꞿ'), ('Ꟁ', 'ꟁ'), ('Ꟃ', 'ꟃ'), ('Ꞔ', 'ꞔ'), ('Ʂ', 'ʂ'), ('Ᶎ', 'ᶎ'), ('Ꟈ', 'ꟈ'), ('Ꟊ', 'ꟊ'), ('Ꟑ', 'ꟑ'), ('Ꟗ', 'ꟗ'), ('Ꟙ', 'ꟙ'), ('Ꟶ', 'ꟶ'), ('ꭰ', 'Ꭰ'), ('ꭱ', 'Ꭱ'), ('ꭲ', 'Ꭲ'), ('ꭳ', 'Ꭳ'), ('ꭴ', 'Ꭴ'), ('ꭵ', 'Ꭵ'), ('ꭶ', 'Ꭶ'), ('ꭷ', 'Ꭷ'), ('ꭸ', 'Ꭸ'), ('ꭹ', 'Ꭹ'), ('ꭺ', 'Ꭺ'), ('ꭻ', 'Ꭻ'), ('ꭼ', 'Ꭼ'), ('ꭽ', 'Ꭽ'), ('ꭾ', 'Ꭾ'), ('ꭿ', 'Ꭿ'), ('ꮀ', 'Ꮀ'), ('ꮁ', 'Ꮁ'), ('ꮂ', 'Ꮂ'), ('ꮃ', 'Ꮃ'), ('ꮄ', 'Ꮄ'), ('ꮅ', 'Ꮅ'), ('ꮆ', 'Ꮆ'), ('ꮇ', 'Ꮇ'), ('ꮈ', 'Ꮈ'), ('ꮉ', 'Ꮉ'), ('ꮊ', 'Ꮊ'), ('ꮋ', 'Ꮋ'), ('ꮌ', 'Ꮌ'), ('ꮍ', 'Ꮍ'), ('ꮎ', 'Ꮎ'), ('ꮏ', 'Ꮏ'), ('ꮐ', 'Ꮐ'), ('ꮑ', 'Ꮑ'), ('ꮒ', 'Ꮒ'), ('ꮓ', 'Ꮓ'), ('ꮔ', 'Ꮔ'), ('ꮕ', 'Ꮕ'), ('ꮖ', 'Ꮖ'), ('ꮗ', 'Ꮗ'), ('ꮘ', 'Ꮘ'), ('ꮙ', 'Ꮙ'), ('ꮚ', 'Ꮚ'), ('ꮛ', 'Ꮛ'), ('ꮜ', 'Ꮜ'), ('ꮝ', 'Ꮝ'), ('ꮞ', 'Ꮞ'), ('ꮟ', 'Ꮟ'), ('ꮠ', 'Ꮠ'), ('ꮡ', 'Ꮡ'), ('ꮢ', 'Ꮢ'), ('ꮣ', 'Ꮣ'), ('ꮤ', 'Ꮤ'), ('ꮥ', 'Ꮥ'), ('ꮦ', 'Ꮦ'), ('ꮧ', 'Ꮧ'), ('ꮨ', 'Ꮨ'), ('ꮩ', 'Ꮩ'), ('ꮪ', 'Ꮪ'), ('ꮫ', 'Ꮫ'), ('ꮬ', 'Ꮬ'), ('ꮭ', 'Ꮭ'), ('ꮮ', 'Ꮮ'), ('ꮯ', 'Ꮯ'), ('ꮰ', 'Ꮰ'), ('ꮱ', 'Ꮱ'), ('ꮲ', 'Ꮲ'), ('ꮳ', 'Ꮳ'), ('ꮴ', 'Ꮴ'), ('ꮵ', 'Ꮵ'), ('ꮶ', 'Ꮶ'), ('ꮷ', 'Ꮷ'), ('ꮸ', 'Ꮸ'), ('ꮹ', 'Ꮹ'), ('ꮺ', 'Ꮺ'), ('ꮻ', 'Ꮻ'), ('ꮼ', 'Ꮼ'), ('ꮽ', 'Ꮽ'), ('ꮾ', 'Ꮾ'), ('ꮿ', 'Ꮿ'), ('Ａ', 'ａ'), ('Ｂ', 'ｂ'), ('Ｃ', 'ｃ'), ('Ｄ', 'ｄ'), ('Ｅ', 'ｅ'), ('Ｆ', 'ｆ'), ('Ｇ', 'ｇ'), ('Ｈ', 'ｈ'), ('Ｉ', 'ｉ'), ('Ｊ', 'ｊ'), ('Ｋ', 'ｋ'), ('Ｌ', 'ｌ'), ('Ｍ', 'ｍ'), ('Ｎ', 'ｎ'), ('Ｏ', 'ｏ'), ('Ｐ', 'ｐ'), ('Ｑ', 'ｑ'), ('Ｒ', 'ｒ'), ('Ｓ', 'ｓ'), ('Ｔ', 'ｔ'), ('Ｕ', 'ｕ'), ('Ｖ', 'ｖ'), ('Ｗ', 'ｗ'), ('Ｘ', 'ｘ'), ('Ｙ', 'ｙ'), ('Ｚ', 'ｚ');
CREATE TRIGGER Clientes_Piezas_Alta AFTER INSERT ON Clientes
BEGIN
  INSERT OR IGNORE INTO PiezasDeClientes (Caja, Grama, Id)
    SELECT t.Caja, coalesce(a.Plegada, substr(t.Texto, p.key + 1, 1)) || CASE n.value WHEN 2 THEN coalesce(b.Plegada, substr(t.Texto, p.key + 2, 1)) ELSE '' END, NEW.Id
    FROM (SELECT 0 AS Caja, CASE WHEN typeof(NEW.Codigo) IN ('text', 'integer') THEN CAST(NEW.Codigo AS TEXT) END AS Texto UNION ALL SELECT 1, CASE WHEN typeof(NEW.Cliente) IN ('text', 'integer') THEN CAST(NEW.Cliente AS TEXT) END UNION ALL SELECT 2, CASE WHEN typeof(NEW.RFC) IN ('text', 'integer') THEN CAST(NEW.RFC AS TEXT) END) AS t CROSS JOIN json_each('[' || substr(replace(hex(zeroblob(length(t.Texto))), '00', ',0'), 2) || ']') AS p CROSS JOIN json_each('[1,2]') AS n
      LEFT JOIN LetrasPlegadas AS a ON a.Letra = substr(t.Texto, p.key + 1, 1)
      LEFT JOIN LetrasPlegadas AS b ON n.value = 2 AND b.Letra = substr(t.Texto, p.key + 2, 1)
    WHERE p.key + n.value <= length(t.Texto);
END;
CREATE TRIGGER Clientes_Piezas_Baja AFTER DELETE ON Clientes
BEGIN
  DELETE FROM PiezasDeClientes WHERE Id = OLD.Id;
END;
CREATE TRIGGER Clientes_Piezas_Cambio AFTER UPDATE OF Id, Codigo, Cliente, RFC ON Clientes
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Codigo IS NOT NEW.Codigo OR OLD.Cliente IS NOT NEW.Cliente OR OLD.RFC IS NOT NEW.RFC
    OR typeof(OLD.Codigo) IS NOT typeof(NEW.Codigo) OR typeof(OLD.Cliente) IS NOT typeof(NEW.Cliente)
    OR typeof(OLD.RFC) IS NOT typeof(NEW.RFC)
BEGIN
  DELETE FROM PiezasDeClientes WHERE Id = OLD.Id;
  INSERT OR IGNORE INTO PiezasDeClientes (Caja, Grama, Id)
    SELECT t.Caja, coalesce(a.Plegada, substr(t.Texto, p.key + 1, 1)) || CASE n.value WHEN 2 THEN coalesce(b.Plegada, substr(t.Texto, p.key + 2, 1)) ELSE '' END, NEW.Id
    FROM (SELECT 0 AS Caja, CASE WHEN typeof(NEW.Codigo) IN ('text', 'integer') THEN CAST(NEW.Codigo AS TEXT) END AS Texto UNION ALL SELECT 1, CASE WHEN typeof(NEW.Cliente) IN ('text', 'integer') THEN CAST(NEW.Cliente AS TEXT) END UNION ALL SELECT 2, CASE WHEN typeof(NEW.RFC) IN ('text', 'integer') THEN CAST(NEW.RFC AS TEXT) END) AS t CROSS JOIN json_each('[' || substr(replace(hex(zeroblob(length(t.Texto))), '00', ',0'), 2) || ']') AS p CROSS JOIN json_each('[1,2]') AS n
      LEFT JOIN LetrasPlegadas AS a ON a.Letra = substr(t.Texto, p.key + 1, 1)
      LEFT JOIN LetrasPlegadas AS b ON n.value = 2 AND b.Letra = substr(t.Texto, p.key + 2, 1)
    WHERE p.key + n.value <= length(t.Texto);
END;
-- A customer's balance to collect or invoice to credit coming or going moves his pieces' counts.
CREATE TRIGGER VentasPorCliente_Piezas_Alta AFTER INSERT ON VentasPorCliente WHEN NEW.PorCobrar > 0
BEGIN
  UPDATE ConteosDePiezas SET PorCobrar = PorCobrar + 1
    WHERE (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = NEW.Id_Cliente);
END;
CREATE TRIGGER VentasPorCliente_Piezas_Baja AFTER DELETE ON VentasPorCliente WHEN OLD.PorCobrar > 0
BEGIN
  UPDATE ConteosDePiezas SET PorCobrar = PorCobrar - 1
    WHERE (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = OLD.Id_Cliente);
END;
CREATE TRIGGER VentasPorCliente_Piezas_Cambio AFTER UPDATE OF Id_Cliente, PorCobrar ON VentasPorCliente
  WHEN OLD.Id_Cliente IS NOT NEW.Id_Cliente OR (OLD.PorCobrar > 0) IS NOT (NEW.PorCobrar > 0)
BEGIN
  UPDATE ConteosDePiezas SET PorCobrar = PorCobrar - 1
    WHERE OLD.PorCobrar > 0 AND (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = OLD.Id_Cliente);
  UPDATE ConteosDePiezas SET PorCobrar = PorCobrar + 1
    WHERE NEW.PorCobrar > 0 AND (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = NEW.Id_Cliente);
END;
CREATE TRIGGER ClientesPorAcreditar_Piezas_Alta AFTER INSERT ON ClientesPorAcreditar WHEN NEW.Facturas > 0
BEGIN
  UPDATE ConteosDePiezas SET PorAcreditar = PorAcreditar + 1
    WHERE (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = NEW.Id_Cliente);
END;
CREATE TRIGGER ClientesPorAcreditar_Piezas_Baja AFTER DELETE ON ClientesPorAcreditar WHEN OLD.Facturas > 0
BEGIN
  UPDATE ConteosDePiezas SET PorAcreditar = PorAcreditar - 1
    WHERE (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = OLD.Id_Cliente);
END;
CREATE TRIGGER ClientesPorAcreditar_Piezas_Cambio AFTER UPDATE OF Id_Cliente, Facturas ON ClientesPorAcreditar
  WHEN OLD.Id_Cliente IS NOT NEW.Id_Cliente OR (OLD.Facturas > 0) IS NOT (NEW.Facturas > 0)
BEGIN
  UPDATE ConteosDePiezas SET PorAcreditar = PorAcreditar - 1
    WHERE OLD.Facturas > 0 AND (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = OLD.Id_Cliente);
  UPDATE ConteosDePiezas SET PorAcreditar = PorAcreditar + 1
    WHERE NEW.Facturas > 0 AND (Caja, Grama) IN (SELECT Caja, Grama FROM PiezasDeClientes WHERE Id = NEW.Id_Cliente);
END;
CREATE TRIGGER PiezasDeClientes_Alta AFTER INSERT ON PiezasDeClientes
BEGIN
  INSERT INTO ConteosDePiezas (Caja, Grama, Clientes, PorCobrar, PorAcreditar) VALUES (NEW.Caja, NEW.Grama, 1,
    EXISTS (SELECT 1 FROM VentasPorCliente WHERE Id_Cliente = NEW.Id AND PorCobrar > 0),
    EXISTS (SELECT 1 FROM ClientesPorAcreditar WHERE Id_Cliente = NEW.Id AND Facturas > 0))
    ON CONFLICT (Caja, Grama) DO UPDATE SET Clientes = Clientes + 1, PorCobrar = PorCobrar + excluded.PorCobrar,
      PorAcreditar = PorAcreditar + excluded.PorAcreditar;
END;
CREATE TRIGGER PiezasDeClientes_Baja AFTER DELETE ON PiezasDeClientes
BEGIN
  UPDATE ConteosDePiezas SET Clientes = Clientes - 1,
    PorCobrar = PorCobrar - EXISTS (SELECT 1 FROM VentasPorCliente WHERE Id_Cliente = OLD.Id AND PorCobrar > 0),
    PorAcreditar = PorAcreditar - EXISTS (SELECT 1 FROM ClientesPorAcreditar WHERE Id_Cliente = OLD.Id AND Facturas > 0)
    WHERE Caja = OLD.Caja AND Grama = OLD.Grama;
END;

-- How many sale lines there are, which no index holds: the sold articles' report opens on every
-- date and sizes its list from it (less the lines of the few sales outside the dates) instead of
-- counting years of lines. Kept by the database itself, in the transaction of every write,
-- whichever program writes: a line in adds one, a line out (with its sale too) takes one. A line
-- is never put in place of another (its Id is guarded), so no line goes without its trigger.
CREATE TABLE ConteoDeConceptos (
  Id INTEGER PRIMARY KEY,
  Conceptos INTEGER NOT NULL
);
CREATE TRIGGER Ventas_Detalles_ConteoAlta AFTER INSERT ON Ventas_Detalles BEGIN
  UPDATE ConteoDeConceptos SET Conceptos = Conceptos + 1 WHERE Id = 1;
END;
CREATE TRIGGER Ventas_Detalles_ConteoBaja AFTER DELETE ON Ventas_Detalles BEGIN
  UPDATE ConteoDeConceptos SET Conceptos = Conceptos - 1 WHERE Id = 1;
END;
INSERT INTO ConteoDeConceptos (Id, Conceptos) VALUES (1, 0);

-- The total as the search shows it with three, four, five and six decimals (an issuer may show
-- totals so), indexed by every three characters as with two (VentasTextos): a key of three or
-- more typed in the total's box is looked up in the column of the decimals shown and checked
-- against the sale itself. Each column is the search's own expression for those decimals, so the
-- index holds the very text shown. Only the index is kept; a sale's entry is taken out with the
-- texts it went in with, worked out again from the same column.
CREATE VIRTUAL TABLE VentasTotales USING fts5(Total3, Total4, Total5, Total6, content='', tokenize='trigram');
CREATE TRIGGER Ventas_Totales_Alta AFTER INSERT ON Ventas
BEGIN
  INSERT INTO VentasTotales (rowid, Total3, Total4, Total5, Total6) VALUES (NEW.Id, printf('%.3f', NEW.Total / 10000.0),
    printf('%.4f', NEW.Total / 10000.0), printf('%.5f', NEW.Total / 10000.0), printf('%.6f', NEW.Total / 10000.0));
END;
CREATE TRIGGER Ventas_Totales_Baja AFTER DELETE ON Ventas
BEGIN
  INSERT INTO VentasTotales (VentasTotales, rowid, Total3, Total4, Total5, Total6) VALUES ('delete', OLD.Id,
    printf('%.3f', OLD.Total / 10000.0), printf('%.4f', OLD.Total / 10000.0), printf('%.5f', OLD.Total / 10000.0),
    printf('%.6f', OLD.Total / 10000.0));
END;
CREATE TRIGGER Ventas_Totales_Cambio AFTER UPDATE OF Id, Total ON Ventas
  WHEN OLD.Id IS NOT NEW.Id OR OLD.Total IS NOT NEW.Total
BEGIN
  INSERT INTO VentasTotales (VentasTotales, rowid, Total3, Total4, Total5, Total6) VALUES ('delete', OLD.Id,
    printf('%.3f', OLD.Total / 10000.0), printf('%.4f', OLD.Total / 10000.0), printf('%.5f', OLD.Total / 10000.0),
    printf('%.6f', OLD.Total / 10000.0));
  INSERT INTO VentasTotales (rowid, Total3, Total4, Total5, Total6) VALUES (NEW.Id, printf('%.3f', NEW.Total / 10000.0),
    printf('%.4f', NEW.Total / 10000.0), printf('%.5f', NEW.Total / 10000.0), printf('%.6f', NEW.Total / 10000.0));
END;
