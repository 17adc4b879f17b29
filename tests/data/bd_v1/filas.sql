-- Rows of an issuer database of the first schema version (esquema.sql, user_version 0): a customer,
-- a stamped invoice A5 with its journal rows, a sales note NV7 that a rolled-back attempt left as
-- it was, and the numbering (last invoice folio 5).
BEGIN;
INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C1', 'PUBLICO EN GENERAL', 'XAXX010101000');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, Alicuota, Notas, Status,
  Descuento, SubTotalFinal, IVA_Retenido, PorcentajeRetensionIVA, FormaDePago, PagoEn, Moneda, Cotizacion, UUID,
  Uso_Del_CFDI, Pagado, Saldo, Total_NC, Archivo_XML)
VALUES (1, 1, '2020-03-02 10:00:00', 'FACTURA', 'A', 5, 1000000, 160000, 1160000, 160000, '', 'ACTIVO', 0, 1000000, 0,
  0, '01 - Efectivo', 'PUE - Pago en una sola exhibición', 'MN', 10000, 'AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE',
  'G03 - Gastos en general', 0, 1160000, 0, X'3C63666469');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, Alicuota, Notas, Status,
  Descuento, SubTotalFinal, IVA_Retenido, PorcentajeRetensionIVA, FormaDePago, PagoEn, Moneda, Cotizacion,
  Uso_Del_CFDI, Pagado, Saldo, Total_NC)
VALUES (2, 1, '2020-03-03 11:00:00', 'NOTA DE VENTA', 'NV', 7, 1000000, 160000, 1160000, 160000, '', 'ACTIVO', 0, 1000000,
  0, 0, '01 - Efectivo', 'PUE - Pago en una sola exhibición', 'MN', 10000, 'G03 - Gastos en general', 0, 1160000, 0);
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, PrecioUnitario,
  Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total)
VALUES (1, 'A1', '01010101', 'H87', 'Pieza', 'Articulo de prueba', 1000000, 1, 1000000, 0, 1000000, 160000, 1160000),
       (2, 'A1', '01010101', 'H87', 'Pieza', 'Articulo de prueba', 1000000, 1, 1000000, 0, 1000000, 160000, 1160000);
INSERT INTO IntentosDeTimbrado (Id, Id_Venta, Serie, Folio, ArchivoXML, TransaccionID, Estado, SerieNota, FolioNota,
  Fecha, Detalle)
VALUES (1, 1, 'A', 5, '/xml/Factura_A00000005.xml', '00000005', 'TIMBRADO', 'NV', 6, '2020-03-02 10:00:00', NULL),
       (2, 2, 'A', 6, '/xml/Factura_A00000006.xml', '00000006', 'DESHECHO', 'NV', 7, '2020-03-03 11:00:00',
        '(302) Sello mal formado');
UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = 5, SerieNotaDeVenta = 'NV', UltimoFolioNotaDeVenta = 7
  WHERE Id = 1;
COMMIT;
