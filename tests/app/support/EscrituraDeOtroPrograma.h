#pragma once
// Writes to the file as the program makes them (through its own connection) or as another program
// on the same file does (a plain connection of its own, none of the program's settings): what the
// database keeps by itself must follow both.
#include "core/ManejadorBD.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

// A write from another program's plain connection: its error, or nothing.
inline QString Escribir(const QString& ruta, const char* sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return QStringLiteral("<no abre>");
  }
  char* error = nullptr;
  sqlite3_exec(db, sql, nullptr, nullptr, &error);
  const QString texto = QString::fromUtf8(error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  return texto;
}

// `sql` written by another program (`otroPrograma`) or by the program itself: its error, or
// nothing.
inline QString EscribirDesde(bool otroPrograma, const QString& ruta, const char* sql) {
  if (otroPrograma) return Escribir(ruta, sql);
  Conexion con(*GestorBD);
  return GestorBD->EjecutarSQL(QString::fromLatin1(sql)) ? QString() : QStringLiteral("<el programa no la escribió>");
}
