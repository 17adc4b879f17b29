// The C interface of the library: thin gates over the jobs. Nothing thrown inside crosses
// them.
#include "engine/Selvar.h"

#include "engine/DataTypeCast.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/OpenSSLUtils.h"
#include "platform/AjustesSelvar.h"
#include "platform/AvisoEspera.h"

#define SELVAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace selvar;

std::string Texto(const char* p) { return p ? std::string(p) : std::string(); }

// Runs one job and records a failure that did not already reach the state.
template <class Trabajo>
void EjecutarJob(Trabajo&& trabajo) noexcept {
  const BitacoraDeUnJob bitacora;  // also for the failure's log line below
  try {
    const AjustesDeUnJob ajustes;  // the settings file is read once per job
    trabajo();
  } catch (SelvarError& error) {
    try {
      RegistrarError(error);
    } catch (...) {
    }
  } catch (...) {
    // A platform failure: code and texts stay as the job left them.
  }
}

void EscribirErrores(const char* rutaJob) noexcept {
  try {
    WriteErrorToJobFile(Texto(rutaJob));
  } catch (...) {
    // The job file vanished or is read-only: the result code still tells.
  }
}

std::uint8_t Resultado() noexcept {
  try {
    return Estado().ErrorCode;
  } catch (...) {
    return kErrorGeneral;
  }
}

const char* Apuntador(std::string EstadoSelvar::*texto) noexcept {
  try {
    return StrToPChar(Estado().*texto);
  } catch (...) {
    return "";
  }
}

// Each buffer's limit comes from its place in the export: original string, seal, error text,
// extended error text.
void CopiarTextos(char* primero, char* segundo, char* error, char* errorExt) noexcept {
  try {
    const EstadoSelvar& estado = Estado();
    CopiarABufferDelLlamador(primero, estado.LastCadenaOriginal, kLimiteCadenaOriginal);
    CopiarABufferDelLlamador(segundo, estado.LastSelloDigital, kLimiteSello);
    CopiarABufferDelLlamador(error, estado.ErrorMsg, kLimiteError);
    CopiarABufferDelLlamador(errorExt, estado.ErrorMsgExt, kLimiteErrorExt);
  } catch (...) {
  }
}

}  // namespace

SELVAR_EXPORT uint8_t GeneraCFD(const char* rutaJob, const char* claveLlave) {
  EjecutarJob([&] { ProcesoGeneraCFD(Texto(rutaJob), Texto(claveLlave)); });
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t GeneraCFDExt(const char* rutaJob, const char* claveLlave,
                                   char* cadenaOriginal, char* sello, char* error,
                                   char* errorExt) {
  EjecutarJob([&] { ProcesoGeneraCFD(Texto(rutaJob), Texto(claveLlave)); });
  CopiarTextos(cadenaOriginal, sello, error, errorExt);
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t GeneraCFD2(const char*, const char*) { return kErrorGeneral; }

SELVAR_EXPORT uint8_t TimbrarCFD(const char* rutaJob) {
  EjecutarJob([&] { ProcesoTimbrarCFD(Texto(rutaJob)); });
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t TimbrarCFDExt(const char* rutaJob, char* cadenaOriginal, char* sello,
                                    char* error, char* errorExt) {
  EjecutarJob([&] { ProcesoTimbrarCFD(Texto(rutaJob)); });
  CopiarTextos(cadenaOriginal, sello, error, errorExt);
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t CancelarCFD(const char* rutaJob) {
  EjecutarJob([&] { ProcesoCancelarCFD(Texto(rutaJob)); });
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t CancelarCFDExt(const char* rutaJob, char* error, char* errorExt) {
  EjecutarJob([&] { ProcesoCancelarCFD(Texto(rutaJob)); });
  CopiarTextos(nullptr, nullptr, error, errorExt);
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t RecuperaAcuseCancelacion(const char* rutaJob) {
  EjecutarJob([&] { ProcesoRecuperaAcuse(Texto(rutaJob)); });
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT uint8_t ConsultaSaldo(const char* rutaJob) {
  // The balance job leaves its answer in section Saldo and writes no error keys back.
  EjecutarJob([&] { ProcesoConsultaSaldo(Texto(rutaJob)); });
  return Resultado();
}

SELVAR_EXPORT uint8_t RecuperarCFD(const char* rutaJob) {
  EjecutarJob([&] { ProcesoRecuperarCFD(Texto(rutaJob)); });
  EscribirErrores(rutaJob);
  return Resultado();
}

SELVAR_EXPORT const char* SelvarVersion() { return kVersionSelvar; }

SELVAR_EXPORT uint8_t PruebaClaveDeLlavePrivada(const char* rutaLlave, const char* clave) {
  try {
    TPKCS8 llave;
    return llave.LoadFromKeyFile(Texto(rutaLlave), Texto(clave)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

SELVAR_EXPORT const char* GetError() { return Apuntador(&EstadoSelvar::ErrorMsg); }
SELVAR_EXPORT const char* GetErrorExt() { return Apuntador(&EstadoSelvar::ErrorMsgExt); }
SELVAR_EXPORT const char* CadenaOriginal() { return Apuntador(&EstadoSelvar::LastCadenaOriginal); }
SELVAR_EXPORT const char* SelloDigital() { return Apuntador(&EstadoSelvar::LastSelloDigital); }

SELVAR_EXPORT void SelvarRegistrarAviso(SelvarAviso aviso, void* datos) {
  RegistrarAviso(aviso, datos);
}
