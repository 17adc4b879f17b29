#pragma once
#include <QString>

// The stamp balance: how many stamps the issuer has left with the stamping provider.

// The job text of "saldo.ini" (the issuer's RFC as stored, lines ended by CR LF).
QString TextoIniSaldo();

// Writes "saldo.ini" into the temporary folder, runs the library's ConsultaSaldo on it and gives
// back what the user reads: the balance the providers gave, or one sentence that says what
// failed. The file stays as the library left it until the next query replaces it.
QString ConsultarSaldoTimbres();

// The message for the text of "saldo.ini" as the library left it: the stamps left (with the
// assigned and used ones and the term, when the main provider gave them, and the backup
// provider's balance), else why there is none.
QString MensajeDeSaldo(const QString& archivo);
