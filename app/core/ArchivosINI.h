#pragma once
#include <QString>
#include <QStringList>

// The database list file "Valdura.Ini" (one issuer database path per line, CR LF endings)
// and the tests of candidate databases.

// The list file in the per-user data folder.
QString ArchivoListaDeBases();
// The default issuer database that the default list names.
QString BaseDeDatosPorDefecto();

// Replaces the list with the default list (one line), which names BaseDeDatosPorDefecto().
void CrearListaDeBasesPorDefecto(const QString& archivoLista);
// Whether a listed database has the same file name (letter case ignored; folders not compared).
bool EstaEnListaDeBases(const QString& ruta);
// Whether `ruta` is an issuer database: an SQLite file holding every table and column of the
// template database. Otherwise shows why in an information box and answers false.
bool EsBaseValida(const QString& ruta);

// The lines of a file: CR LF or LF ends a line; a last line without an ending still counts.
QStringList LeerLineas(const QString& archivo);
qint32 ContarLineas(const QString& archivo);
// The whole content as text.
QString LeerArchivo(const QString& archivo);
