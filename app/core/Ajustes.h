#pragma once
#include <QString>

// The program's settings file "Quenta.ini" in the per-user data folder (mode 0600), created
// from the defaults on first use. Holds what must not be built into the code.
namespace Ajustes {

QString Archivo();
// The value of "Grupo/Clave"; a key missing from the file is written with its default first.
QString Leer(const QString& clave);
// Sets "Grupo/Clave"; false when the file cannot be written.
bool Escribir(const QString& clave, const QString& valor);

// The default administrator, whose lone presence with this password skips the login.
inline QString UsuarioAdministrador() { return Leer(QStringLiteral("Administrador/Usuario")); }
inline QString ClaveAdministrador() { return Leer(QStringLiteral("Administrador/Clave")); }

// The database password of the earlier edition's Access files, which the import opens.
inline QString ClaveBaseAnterior() { return Leer(QStringLiteral("Importacion/ClaveBaseAnterior")); }

} // namespace Ajustes
