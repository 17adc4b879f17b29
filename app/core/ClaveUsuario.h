#pragma once
#include <QString>

// User passwords are stored as salted scrypt hashes: "scrypt$N$r$p$salt$hash" (Base64 parts).

// A fresh hash of `clave` with a new random salt; the empty text if the hash could not be made.
QString HashDeClave(const QString& clave);
// Whether `clave` hashes to `hash`; false for any text that is not such a hash.
bool VerificarClave(const QString& clave, const QString& hash);
