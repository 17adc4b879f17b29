#pragma once
#include <QString>

#include <cstdint>

// The program's binding of the library Selvar (libselvar.so). Each export is bound by name at
// its first call: the library is loaded from the program's own folder first, then through the
// system's standard search. When the library or a function cannot be bound, the call returns
// 7 (0 for PruebaClaveDeLlavePrivada, empty texts for the getters), and GetError/GetErrorExt
// and the Ext texts then tell which library or function is missing, so the usual error
// display shows it. FallaDeCarga() holds that text after such a call, empty after a call that
// reached the library.
//
// All calls are synchronous. The library is not reentrant, so the binding serialises them: a
// call from a second thread waits until the running one has returned.
namespace Selvar {

// Buffer sizes of the "Ext" exports, in bytes (room for the terminating zero included). The
// library knows them by the buffer's place; no size crosses the boundary.
inline constexpr std::uint32_t kTamCadenaOriginal = 16000;
inline constexpr std::uint32_t kTamSello = 1024;
inline constexpr std::uint32_t kTamError = 200;
inline constexpr std::uint32_t kTamErrorExt = 5000;

// The texts an "Ext" export returns in the caller's buffers, copied at once.
struct TextosExt {
  QString cadenaOriginal;
  QString sello;
  QString error;
  QString errorExt;
};

// Loads this file instead of searching (tests load a fake library). An empty path restores
// the search. Unloads what was loaded, so the next call binds again. The environment variable
// QUENTA_SELVAR does the same for a whole run.
void EstablecerBiblioteca(const QString& ruta);
// The copy beside the executable, tried first.
QString RutaJuntoAlPrograma();
// Why the last call could not reach the library; empty when it did.
QString FallaDeCarga();

std::uint8_t GeneraCFD(const QString& rutaJob, const QString& claveLlave);
std::uint8_t GeneraCFDExt(const QString& rutaJob, const QString& claveLlave, TextosExt& textos);
std::uint8_t TimbrarCFD(const QString& rutaJob);
std::uint8_t TimbrarCFDExt(const QString& rutaJob, TextosExt& textos);
std::uint8_t CancelarCFD(const QString& rutaJob);
// Fills only textos.error and textos.errorExt.
std::uint8_t CancelarCFDExt(const QString& rutaJob, TextosExt& textos);
std::uint8_t RecuperaAcuseCancelacion(const QString& rutaJob);
std::uint8_t ConsultaSaldo(const QString& rutaJob);
std::uint8_t RecuperarCFD(const QString& rutaJob);
QString SelvarVersion();
// True when the key file opens with the password. False also when the library is missing:
// check FallaDeCarga() before telling the user the password is wrong.
bool PruebaClaveDeLlavePrivada(const QString& rutaLlave, const QString& clave);
QString GetError();
QString GetErrorExt();
QString CadenaOriginal();
QString SelloDigital();

// The wait notice while the library turns to the backup provider: `aviso(1, text, datos)`
// shows it, `aviso(0, "", datos)` closes it, during the job call. Returns false (with
// FallaDeCarga) when the library lacks the registration.
using FuncionAviso = void (*)(int mostrar, const char* texto, void* datos);
bool RegistrarAviso(FuncionAviso aviso, void* datos);

}  // namespace Selvar
