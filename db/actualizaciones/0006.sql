-- An issuer may work against the providers' test services (a demo or a trial issuer): off unless
-- set, as in a new database.
INSERT OR IGNORE INTO Config (Clave, Valor) VALUES ('TIMBRADO_DE_PRUEBA', '0');
-- A new database starts with the tax authority's payment forms ("01 - Efectivo" the sales
-- default) and the common units; an older one that has none gets the same lists. A list the
-- user already started is left exactly as it is.
INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado)
SELECT column1, column2, column3, column4 FROM (VALUES
  ('01', 'Efectivo', -1, 'NO'),
  ('02', 'Cheque nominativo', 0, 'SI'),
  ('03', 'Transferencia electrónica de fondos', 0, 'SI'),
  ('04', 'Tarjeta de crédito', 0, 'SI'),
  ('05', 'Monedero electrónico', 0, 'SI'),
  ('06', 'Dinero electrónico', 0, 'SI'),
  ('08', 'Vales de despensa', 0, 'NO'),
  ('12', 'Dación en pago', 0, 'NO'),
  ('13', 'Pago por subrogación', 0, 'NO'),
  ('14', 'Pago por consignación', 0, 'NO'),
  ('15', 'Condonación', 0, 'NO'),
  ('17', 'Compensación', 0, 'NO'),
  ('23', 'Novación', 0, 'NO'),
  ('24', 'Confusión', 0, 'NO'),
  ('25', 'Remisión de deuda', 0, 'NO'),
  ('26', 'Prescripción o caducidad', 0, 'NO'),
  ('27', 'A satisfacción del acreedor', 0, 'NO'),
  ('28', 'Tarjeta de débito', 0, 'SI'),
  ('29', 'Tarjeta de servicios', 0, 'SI'),
  ('30', 'Aplicación de anticipos', 0, 'NO'),
  ('31', 'Intermediario pagos', 0, 'NO'),
  ('99', 'Por definir', 0, 'NO'))
WHERE NOT EXISTS (SELECT 1 FROM FormasDePago);
INSERT INTO Medidas (Codigo, Medida)
SELECT column1, column2 FROM (VALUES
  ('PZA', 'Pieza'), ('SERV', 'Unidad de servicio'), ('KG', 'Kilogramo'), ('LT', 'Litro'), ('M', 'Metro'),
  ('CAJA', 'Caja'))
WHERE NOT EXISTS (SELECT 1 FROM Medidas);
