/* The C interface of libselvar.so: sixteen exports plus the wait-notice registration.
 *
 * Texts are zero-terminated UTF-8. Job exports take the full path of a job file (an INI file
 * in the caller's private temporary folder), run one job, write Parametros/ErrorCad and
 * ErrorExt back into it (all but ConsultaSaldo) and return the result code: 0 success,
 * 1..7 the error codes. Texts returned by pointer belong to the library and stay valid until
 * the next job call; copy them at once, never free them.
 *
 * Buffers of the "Ext" exports belong to the caller, which sizes them by their place: 16000
 * bytes for the original string, 1024 for the seal, 200 for the error text and 5000 for the
 * extended error text, each preceded by four header bytes. No size is passed: the library
 * writes at most the limit - 1 bytes of the text (never splitting a UTF-8 character), a zero,
 * and the length written as a 32-bit little-endian word in the four bytes before the buffer.
 * It never reads those four bytes.
 *
 * The library is not reentrant: its result code and texts are process-wide and unguarded.
 * Call it from one thread at a time and let each call return before the next starts.
 *
 * A file the library writes over an existing one is swapped in, and the old file is closed by
 * a helper thread that the library starts on first use and joins when it is unloaded or the
 * process exits. A forked child starts its own. */
#ifndef SELVAR_H
#define SELVAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint8_t GeneraCFD(const char* rutaJob, const char* claveLlave);
uint8_t GeneraCFDExt(const char* rutaJob, const char* claveLlave, char* cadenaOriginal,
                     char* sello, char* error, char* errorExt);
uint8_t GeneraCFD2(const char* texto1, const char* texto2);
uint8_t TimbrarCFD(const char* rutaJob);
uint8_t TimbrarCFDExt(const char* rutaJob, char* cadenaOriginal, char* sello, char* error,
                      char* errorExt);
uint8_t CancelarCFD(const char* rutaJob);
uint8_t CancelarCFDExt(const char* rutaJob, char* error, char* errorExt);
uint8_t RecuperaAcuseCancelacion(const char* rutaJob);
uint8_t ConsultaSaldo(const char* rutaJob);
uint8_t RecuperarCFD(const char* rutaJob);
const char* SelvarVersion(void);
/* 1 when the encrypted private-key file opens with the password, else 0. */
uint8_t PruebaClaveDeLlavePrivada(const char* rutaLlave, const char* clave);
const char* GetError(void);
const char* GetErrorExt(void);
const char* CadenaOriginal(void);
const char* SelloDigital(void);

/* Wait notice while a request goes to the backup provider: the library calls
 * aviso(1, text, datos) to show it and aviso(0, "", datos) to close it, on the calling
 * thread, during the job call. NULL unregisters. The callback must not call the library. */
typedef void (*SelvarAviso)(int mostrar, const char* texto, void* datos);
void SelvarRegistrarAviso(SelvarAviso aviso, void* datos);

#ifdef __cplusplus
}
#endif

#endif
