#pragma once
#include <QString>

// Where the program's files live on this platform.
namespace Carpetas {

// The executable's folder: read-only assets (template database, skin, manual).
QString Programa();
// Tests point the program folder elsewhere; the empty text restores the executable's folder.
void EstablecerPrograma(const QString& carpeta);

// The per-user data folder (QUENTA_HOME when set, else $XDG_DATA_HOME/quenta), created on
// first use with mode 0700: the database list, the settings, the default issuer database.
QString Datos();

// Creates `carpeta` (and its parents) when missing and makes it private (mode 0700).
// False when it cannot be made, or exists as a symbolic link or owned by another user.
bool CrearCarpetaPrivada(const QString& carpeta);

} // namespace Carpetas
