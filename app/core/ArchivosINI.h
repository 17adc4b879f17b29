#pragma once
#include <QString>
#include <QStringList>
#include "platform/FuenteDeDatos.h"

#include <memory>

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
// template database. Otherwise shows why in an information box and answers false. A database of
// an older schema version is upgraded first (ActualizarBase, the outcome told in a box); one of a
// newer version, or whose upgrade failed, is refused untouched.
bool EsBaseValida(const QString& ruta);
// The same test, telling a file that is no issuer database (NoValida) from an issuer database that
// cannot be used now (Rechazada): another program is upgrading it, its upgrade was refused (no
// room on the disk, a file or folder that cannot be written, a lock left on another computer) or
// failed, it is of a newer version, the tables the start reads first are damaged, or another
// program holds the file past the one wait of 15 s its looks share (EsperaDeApertura). Its one box
// has been shown either way; a refused database keeps its place in the list. A journal left by a
// writer that died is rolled back first, as SQLite means it to be, and is no reason to refuse.
enum class PruebaDeBase { Valida, NoValida, Rechazada };
PruebaDeBase ProbarBase(const QString& ruta);

// The earlier edition's database (an Access file) opened read-only with that edition's database
// password (the setting "Importacion/ClaveBaseAnterior"); nothing, with the reason in `error`,
// when the file is not such a database.
std::unique_ptr<FuenteDeDatos> AbrirBaseDeOrigen(const QString& ruta, QString* error = nullptr);
// Whether `ruta` opens as the earlier edition's database; otherwise says so in an information box.
bool EsBaseDeOrigenValida(const QString& ruta);
// That information box.
void AvisarBaseDeOrigenInvalida(const QString& ruta);

// List changes replace the whole file at once (written beside it and renamed over it), so a
// failure never loses the list. Each gives false, with the reason in `error`, when the list
// could not be written; the file is then as it was.
// Appends the path as a line ended by CR LF (after an ending for a last line that lacks one).
bool AgregarAListaDeBases(const QString& ruta, QString* error = nullptr);
// Replaces the list by these paths, each ended by CR LF.
bool EscribirListaDeBases(const QStringList& rutas, QString* error = nullptr);

// The template database that a new issuer database copies, in the program folder.
QString PlantillaDeBase();
// Makes `destino` a checked copy of the template: copied beside it, compared with the template,
// moved into place only when `destino` does not exist, then tested with EsBaseValida (which
// shows its own message). On any failure nothing is left at `destino` and `error` says why.
bool CrearBaseDeEmisor(const QString& destino, QString* error = nullptr);

// The lines of a file: CR LF or LF ends a line; a last line without an ending still counts.
QStringList LeerLineas(const QString& archivo);
qint32 ContarLineas(const QString& archivo);
// The whole content as text.
QString LeerArchivo(const QString& archivo);
