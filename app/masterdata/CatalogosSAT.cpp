/*
 * Describes each catalogue once, as a table with two columns and an order, and builds both the
 * search list and the read of a picked row from that. Every query waits for a look in
 * sqlite_master, because SQLite refuses a statement that names a missing table.
 */
#include "masterdata/CatalogosSAT.h"

namespace CatalogosSAT {

namespace {

struct Tabla {
  const char* nombre;
  const char* columnas; // the two shown columns
  const char* orden;    // ends in the Id: turned around, it gives the same rows backwards
};

// The Id after the code settles the order of rows with equal codes.
Tabla De(Catalogo c) {
  switch (c) {
  case Catalogo::UsoCFDI: return {"Uso_CFDI", "Codigo, Uso", "Codigo, Id"};
  case Catalogo::RegimenFiscal: return {"RegimenFiscal", "Codigo, Regimen", "Codigo, Id"};
  case Catalogo::ClavesProductosServicios: return {"Claves_Productos_Servicios", "Clave, Descripcion", "Clave, Id"};
  case Catalogo::ClavesUnidadesMedidas: return {"Claves_Unidades_Medidas", "Clave, Nombre", "Id"};
  }
  return {"Uso_CFDI", "Codigo, Uso", "Codigo, Id"};
}

// Asked anew at each call, so a catalogue loaded meanwhile is found. This comparison heeds letter
// case, unlike table names in SQL.
bool Existe(const Tabla& t) {
  Conexion c(*GestorBD);
  return !GestorBD->RetornarDatos(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                  {QString::fromLatin1(t.nombre)})
              .Vacio();
}

} // namespace

Consulta Busqueda(Catalogo catalogo) {
  const Tabla t = De(catalogo);
  // Keeps three columns, without rows.
  if (!Existe(t)) return {QStringLiteral("SELECT 0 AS id, '' AS a, '' AS b WHERE 0")};
  return {QStringLiteral("SELECT id, %1 FROM %2 ORDER BY %3")
              .arg(QLatin1String(t.columnas), QLatin1String(t.nombre), QLatin1String(t.orden))};
}

QStringList Fila(Catalogo catalogo, qint32 id) {
  const Tabla t = De(catalogo);
  if (!Existe(t)) return {QString(), QString()};
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?").arg(QLatin1String(t.columnas), QLatin1String(t.nombre)),
      {static_cast<qint64>(id)});
  // Two texts even here, so callers can index both.
  if (r.Filas() != 1) return {QString(), QString()};
  return {r.Campo(0, 0).Texto(), r.Campo(0, 1).Texto()};
}

QString ClaveUnidadDeNombre(const QString& nombre) {
  const Tabla t = De(Catalogo::ClavesUnidadesMedidas);
  if (nombre.trimmed().isEmpty() || !Existe(t)) return {};
  Conexion c(*GestorBD);
  // Two rows suffice to tell a single match from several. Only the key is trimmed, not the stored
  // name.
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Clave FROM Claves_Unidades_Medidas WHERE lower(Nombre) = lower(?) LIMIT 2"),
      {nombre.trimmed()});
  return r.Filas() == 1 ? r.Campo(0, 0).Texto() : QString();
}

} // namespace CatalogosSAT
