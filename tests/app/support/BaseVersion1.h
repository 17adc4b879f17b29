#pragma once
// An issuer database of the first schema version, built from the schema as it stood then
// (tests/data/bd_v1/esquema.sql) and a few rows (filas.sql). `catalogosDe`: a database whose tax
// catalogues are copied in, as the template of that time carried them.
#include <QFile>
#include <QString>
#include <sqlite3.h>

inline QString CrearBaseVersion1(const QString& ruta, const QString& catalogosDe = {}) {
  auto leer = [](const char* nombre) {
    QFile f(QStringLiteral(QUENTA_TEST_DATA "/bd_v1/") + QString::fromLatin1(nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  QString error;
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) return QStringLiteral("no abre");
  QByteArray sql = leer("esquema.sql") + '\n' + leer("filas.sql");
  if (!catalogosDe.isEmpty()) {
    sql += "\nATTACH DATABASE '" + QFile::encodeName(catalogosDe).replace('\'', "''") + "' AS cat;\n";
    for (const char* t : {"CP", "Claves_Productos_Servicios", "Claves_Unidades_Medidas", "Metodos_de_Pago",
                          "RegimenFiscal", "Tipos_Relacion", "Uso_CFDI"})
      sql += QByteArray("DELETE FROM main.") + t + "; INSERT INTO main." + t + " SELECT * FROM cat." + t + ";\n";
    sql += "DETACH DATABASE cat;\n";
  }
  char* e = nullptr;
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &e) != SQLITE_OK) error = QString::fromUtf8(e ? e : "?");
  sqlite3_free(e);
  sqlite3_close(db);
  return error;
}
