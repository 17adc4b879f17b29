// The job frame shared by every job, and the job routines behind the exports.
//
// A job starts with IniciarJob, reads its keys with LeerValorIni, fails through RaiseError
// (ErrTrap.h) and, on success, sets Estado().ErrorCode to 0 and logs its end line. The export
// then writes ErrorCad/ErrorExt back with WriteErrorToJobFile.
#pragma once

#include <functional>
#include <string>

#include "engine/OpenSSLUtils.h"
#include "platform/IniFile.h"

namespace selvar {

inline constexpr const char* kVersionSelvar = "Selvar V3.3.180116";

// Parametros/Bitacora := the log's full path (creates a missing job file, mode 0600).
void WriteLogPathToJobFile(const std::string& rutaJob);
void WriteLogPathToJobFile(IniFile& ini);
// Parametros/ErrorCad := ErrorMsg and Parametros/ErrorExt := ErrorMsgExt, without CR and LF.
void WriteErrorToJobFile(const std::string& rutaJob);
// Said by a job that writes nothing more to its job file: the write-back above then starts from
// what `ini` knows of the file, and reads it again only when the file changed meanwhile.
void JobSinMasEscrituras(const IniFile& ini);

// The key's value (at most 2047 bytes; empty when absent). An empty value of a mandatory key
// ends the job: RaiseError(2, CR LF "[" seccion "]" CR LF clave "= ?"), with the names as
// asked, not as the file spells them.
std::string LeerValorIni(const IniFile& ini, const std::string& seccion, const std::string& clave,
                         bool obligatorio);

// A value that goes into the document: LeerValorIni of an optional key, where bytes that are not
// UTF-8 are read as Windows-1252 (a job file written in the ANSI code page elsewhere), as a CFDI
// text is. A control character other than tab ends the job with code 2 naming the key
// (CR LF "[" seccion "]" CR LF clave "= caracter no valido"): no XML document can hold it.
std::string LeerValorDocumento(const IniFile& ini, const std::string& seccion, const std::string& clave);

// Common start of every job: Bitacora, the start line (`inicio` + the version text),
// ErrorCode 7 with empty texts (also the last original string and seal when
// `limpiarUltimos`), "Abriendo archivo ini : " + path, and code 1 when the job file is
// missing. A job file or log that cannot be written ends the job with code 7 and the reason
// as detail. Returns the job's reader.
IniFile IniciarJob(const std::string& rutaJob, const std::string& inicio, bool limpiarUltimos);

// Reads Parametros/PAC as optional (logging "Cargando Datos del PAC : " + it upper-cased),
// then as mandatory; returns it upper-cased.
std::string LeerPAC(const IniFile& ini);

// ASCII upper case, as the jobs compare PAC, Servicio and Mensajes.
std::string Mayusculas(const std::string& texto);

// The jobs; each leaves its outcome in the library state (ErrorTrap.h).
// True when the path names an existing regular file.
bool ExisteArchivo(const std::string& ruta);

// Opens the certificate and the private key that [Parametros] Certificado and LlavePrivada name,
// logging each: code 1 with the path for a missing file, 5 with the key's path when it does not open.
// The password is asked for only once the key file is found.
void CargarCertificadoYLlave(const IniFile& ini, const std::function<std::string()>& claveLlave,
                             TX509Certificate& certificado, TPKCS8& llave);

// Writes a job's result at `destino` (the value of XMLDestino) through `escribir`, or ends the
// job saying why it cannot: code 2 when it is the job file itself, code 7 when it names a
// folder, when its folder does not exist, or when the write fails.
void GuardarEnDestino(const IniFile& ini, const std::string& destino, const std::function<void()>& escribir);

void ProcesoGeneraCFD(const std::string& rutaJob, const std::string& claveLlave);
void ProcesoTimbrarCFD(const std::string& rutaJob);
void ProcesoCancelarCFD(const std::string& rutaJob);
void ProcesoRecuperaAcuse(const std::string& rutaJob);
void ProcesoConsultaSaldo(const std::string& rutaJob);
void ProcesoRecuperarCFD(const std::string& rutaJob);

}  // namespace selvar
