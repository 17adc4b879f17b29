#pragma once
// The tax-catalogue rows that the master-data window tests pick, added to a test database unless
// it already holds them (the template may carry the whole catalogues).
#include <QString>

inline QString SqlCatalogosDePrueba() {
  return QStringLiteral(
      "CREATE TABLE IF NOT EXISTS Uso_CFDI (Id INTEGER PRIMARY KEY, Codigo TEXT, Uso TEXT);"
      "CREATE TABLE IF NOT EXISTS RegimenFiscal (Id INTEGER PRIMARY KEY, Codigo TEXT, Regimen TEXT);"
      "CREATE TABLE IF NOT EXISTS Claves_Productos_Servicios (Id INTEGER PRIMARY KEY, Clave TEXT, Descripcion TEXT);"
      "CREATE TABLE IF NOT EXISTS Claves_Unidades_Medidas (Id INTEGER PRIMARY KEY, Clave TEXT, Nombre TEXT, "
      "Descripcion TEXT, Simbolo TEXT);"
      "INSERT INTO Uso_CFDI (Codigo, Uso) SELECT 'G03', 'Gastos en general' "
      "WHERE NOT EXISTS (SELECT 1 FROM Uso_CFDI WHERE Codigo = 'G03');"
      "INSERT INTO RegimenFiscal (Codigo, Regimen) SELECT '601', 'General de Ley Personas Morales' "
      "WHERE NOT EXISTS (SELECT 1 FROM RegimenFiscal WHERE Codigo = '601');"
      "INSERT INTO Claves_Productos_Servicios (Clave, Descripcion) SELECT '43211500', 'Computadoras' "
      "WHERE NOT EXISTS (SELECT 1 FROM Claves_Productos_Servicios WHERE Clave = '43211500');"
      "INSERT INTO Claves_Unidades_Medidas (Clave, Nombre) SELECT 'H87', 'Pieza' "
      "WHERE NOT EXISTS (SELECT 1 FROM Claves_Unidades_Medidas WHERE Clave = 'H87')");
}
