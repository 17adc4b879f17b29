#pragma once
#include <QString>

#include <vector>

// The schema version of an issuer database (SQLite's PRAGMA user_version) and its upgrade.
//
// Version 1 is the schema before the first upgrade step (a database whose user_version is 0 holds
// it). Every step is one file db/actualizaciones/NNNN.sql built into the program; NNNN is the
// version it leads to, and numbers may have gaps. This program's version is the highest step's
// number, which the template database is built with.

struct PasoDeActualizacion {
  int numero;
  const char* sql;  // plain statements, no transaction control
};

// Every step built into the program, by rising number.
const std::vector<PasoDeActualizacion>& PasosDeActualizacion();

// The schema version this program reads and writes.
int VersionDelPrograma();

enum class ResultadoActualizacion {
  AlDia,        // at this program's version: nothing done
  Actualizada,  // upgraded; a backup of the old file lies beside it
  MasNueva,     // made by a newer program: refused, not touched
  Fallida,      // the upgrade failed: the file is as it was, the backup kept
  NoEsBase,     // not an issuer database (or unreadable): left to the caller's checks
};

// Brings the database at `ruta` to this program's version: a lower one is first copied beside it
// (mode 0600), then every step above its version runs, in order, in one transaction, with the
// version set to the program's and checked before the commit. `mensaje` receives the sentence
// for the user (empty for AlDia and NoEsBase); `respaldo` the backup's path when one was made.
ResultadoActualizacion ActualizarBase(const QString& ruta, QString* mensaje = nullptr, QString* respaldo = nullptr);
