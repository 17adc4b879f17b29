#pragma once
#include <QString>

// The stamp balance: how many stamps the issuer has left with the stamping provider.

// The job text of "saldo.ini" (the issuer's RFC as stored, lines ended by CR LF).
QString TextoIniSaldo();

// Writes "saldo.ini" into the temporary folder, runs the library's ConsultaSaldo on it and gives
// back what the file holds afterwards, with the job text taken out wherever it still stands
// whole: after a real call, the whole file as the library left it (its keys in [Parametros], the
// [ECODEX] section and the [Saldo] answer), its CR LF line breaks kept. When the library cannot
// be loaded, or the job file cannot be written or read, the text that says so. The file stays
// until the next query replaces it.
QString ConsultarSaldoTimbres();
