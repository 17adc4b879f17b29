#pragma once
#include <QString>

// E-mail of documents and balance summaries through the program's one sending account: the
// settings "Correo/..." of Quenta.ini (server, port, account, password kept encrypted, certificate
// verification, CA file, time-outs). The issuer's own address only has to be filled in.

// True when the whole address has the accepted form: letters, digits, ".", "_" and "-" before
// the at sign; letters, digits, "." and "-" after it, ending in a dot and two or more letters.
bool ValidarEmail(const QString& direccion);

// The text with á é í ó ú ñ Á É Í Ó Ú Ñ replaced by a e i o u n A E I O U N; nothing else changes.
QString QuitarAcentos(const QString& texto);

// What EnviarCorreo gives when the issuer has no e-mail address: nothing was sent.
inline constexpr int kCorreoSinEmisor = -1;
// What EnviarCorreo gives when Quenta.ini names no server or no sending account: nothing was sent.
inline constexpr int kCorreoSinCuenta = -2;

// Sends one e-mail and tells the user the outcome itself ("Mail enviado", or the failure's
// message). `destinatarios`: addresses separated by ";" or ","; subject and body lose their
// accents (QuitarAcentos); `adjuntos`: file paths separated by ";" or ",", none when blank.
// An issuer without an e-mail address gets a notice and nothing is sent (kCorreoSinEmisor);
// likewise without a sending server or account in the settings (kCorreoSinCuenta).
// Returns the sender's result code, 0 when the server took the message. Blocks until done.
int EnviarCorreo(const QString& destinatarios, const QString& asunto, const QString& cuerpo, const QString& adjuntos);

// The message box of a result code (none for 13), the account or the server completing the
// texts that name them.
void MostrarResultadoDeCorreo(int codigo, const QString& cuenta, const QString& servidor);
