-- The stamping journal keeps the sealed document each attempt sent, until the attempt ends: the
-- file of the same name in the documents folder is outside input the clerk may remove or replace.
ALTER TABLE IntentosDeTimbrado ADD COLUMN XMLSellado BLOB;
