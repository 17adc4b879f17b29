#include "engine/FacturaE33.h"

#include <sys/stat.h>

#include "engine/ErrTrap.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdUtils.h"

namespace selvar {
namespace {

const std::string kCRLF = "\r\n";

bool ExisteArchivo(const std::string& ruta) {
  struct stat st {};
  return !ruta.empty() && ::stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Steps of a job whose engine has not been built yet end here, cleanly.
[[noreturn]] void OperacionNoDisponible() {
  RaiseError(kErrorGeneral, "Operacion no disponible en esta version de la libreria");
}

// End of a provider job whose PAC is not "ECODEX": code 7 and empty texts, no exchange.
void TerminarSinPAC(const std::string& lineaFin) { WriteLog(lineaFin); }

}  // namespace

std::string Mayusculas(const std::string& texto) {
  std::string salida = texto;
  for (char& c : salida) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return salida;
}

void WriteLogPathToJobFile(const std::string& rutaJob) {
  IniFile(rutaJob).WriteString("Parametros", "Bitacora", RutaBitacora());
}

void WriteErrorToJobFile(const std::string& rutaJob) {
  const EstadoSelvar& estado = Estado();
  IniFile ini(rutaJob);
  ini.WriteString("Parametros", "ErrorCad", StripCRLF(estado.ErrorMsg));
  ini.WriteString("Parametros", "ErrorExt", StripCRLF(estado.ErrorMsgExt));
}

std::string LeerValorIni(const IniFile& ini, const std::string& seccion, const std::string& clave,
                         bool obligatorio) {
  std::string valor = ini.ReadString(seccion, clave);
  if (valor.empty() && obligatorio) {
    RaiseError(kFaltanDatos, kCRLF + "[" + seccion + "]" + kCRLF + clave + "= ?");
  }
  return valor;
}

IniFile IniciarJob(const std::string& rutaJob, const std::string& inicio, bool limpiarUltimos) {
  EstadoSelvar& estado = Estado();
  try {
    WriteLogPathToJobFile(rutaJob);
    WriteLog(inicio + kVersionSelvar);
  } catch (const std::exception& e) {
    // The caller must never take an unwritable job file or log for the last job's success.
    SelvarError error(kErrorGeneral, e.what());
    error.MarcarRegistrado();
    estado.ErrorCode = kErrorGeneral;
    estado.ErrorMsg = error.Mensaje();
    estado.ErrorMsgExt = error.Detalle();
    if (limpiarUltimos) {
      estado.LastCadenaOriginal.clear();
      estado.LastSelloDigital.clear();
    }
    throw error;
  }
  estado.ErrorCode = kErrorGeneral;
  estado.ErrorMsg.clear();
  estado.ErrorMsgExt.clear();
  if (limpiarUltimos) {
    estado.LastCadenaOriginal.clear();
    estado.LastSelloDigital.clear();
  }
  WriteLog("Abriendo archivo ini : " + rutaJob);
  if (!ExisteArchivo(rutaJob)) RaiseError(kArchivoNoEncontrado, rutaJob);
  return IniFile(rutaJob);
}

std::string LeerPAC(const IniFile& ini) {
  WriteLog("Cargando Datos del PAC : " + Mayusculas(LeerValorIni(ini, "Parametros", "PAC", false)));
  return Mayusculas(LeerValorIni(ini, "Parametros", "PAC", true));
}

void ProcesoGeneraCFD(const std::string& rutaJob, const std::string& claveLlave) {
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando creacion de CFDI---", true);

  const std::string rutaCertificado = LeerValorIni(ini, "Parametros", "Certificado", true);
  WriteLog("Abriendo Certificado : " + rutaCertificado);
  if (!ExisteArchivo(rutaCertificado)) RaiseError(kArchivoNoEncontrado, rutaCertificado);
  {
    TX509Certificate certificado;
    certificado.LoadFromCertificateFile(rutaCertificado);
  }

  const std::string rutaLlave = LeerValorIni(ini, "Parametros", "LlavePrivada", true);
  WriteLog("Abriendo Llave Privada : " + rutaLlave);
  if (!ExisteArchivo(rutaLlave)) RaiseError(kArchivoNoEncontrado, rutaLlave);
  {
    TPKCS8 llave;
    if (!llave.LoadFromKeyFile(rutaLlave, claveLlave)) RaiseError(kErrorLlavePrivada, rutaLlave);
  }

  WriteLog("Iniciando creacion de XML");
  if (LeerValorIni(ini, "Comprobante", "Version", true) != "3.3") RaiseError(kVersionInvalida, "");
  OperacionNoDisponible();
}

void ProcesoTimbrarCFD(const std::string& rutaJob) {
  IniFile ini = IniciarJob(rutaJob, "---Iniciando Timbrado---", true);
  ini.EraseSection("Timbre");
  WriteLog("Creando objeto CFDI");
  WriteLog("Cargando CFDI de disco : " + LeerValorIni(ini, "Parametros", "XMLDestino", false));
  LeerValorIni(ini, "Parametros", "XMLDestino", true);
  OperacionNoDisponible();
}

void ProcesoCancelarCFD(const std::string& rutaJob) {
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando Cancelacion---", false);
  if (LeerPAC(ini) != "ECODEX") return TerminarSinPAC("---FIN CANCELACION---");
  LeerValorIni(ini, "Ecodex", "Servicio", true);
  WriteLog("Envio de datos para cancelacion con ECODEX");
  LeerValorIni(ini, "Ecodex", "UUID", true);
  LeerValorIni(ini, "Ecodex", "RFC", true);
  OperacionNoDisponible();
}

void ProcesoRecuperaAcuse(const std::string& rutaJob) {
  const std::string lineaFin = "---FIN RECUPERACION DE ACUSE DE CANCELACION---";
  const IniFile ini =
      IniciarJob(rutaJob, "---Iniciando Recuperacion del Acuse de Cancelacion---", false);
  WriteLog("Buscando Acuse localmente");
  const std::string uuid = LeerValorIni(ini, "Ecodex", "UUID", true);
  // The UUID names a file: one that could leave the folder is never looked up.
  const bool nombreSeguro = uuid.find('/') == std::string::npos && uuid != "." && uuid != "..";
  const std::string local = Estado().HostFolder + "AcuseCancelacion_" + uuid + ".xml";
  if (nombreSeguro && ExisteArchivo(local)) {
    WriteLog("Acuse local encontrado, se procedera a hacer una copia");
    const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
    SaveTextFile(destino, LoadTextFile(local));
    Estado().ErrorCode = kExito;
    WriteLog(lineaFin);
    return;
  }
  WriteLog("Acuse no encontrado localmente");
  if (LeerPAC(ini) != "ECODEX") return TerminarSinPAC(lineaFin);
  LeerValorIni(ini, "Ecodex", "Servicio", true);
  WriteLog("Envio de datos para Recuperar el Acuse de Cancelacion");
  LeerValorIni(ini, "Ecodex", "UUID", true);
  LeerValorIni(ini, "Ecodex", "RFC", true);
  OperacionNoDisponible();
}

void ProcesoConsultaSaldo(const std::string& rutaJob) {
  IniFile ini = IniciarJob(rutaJob, "---Iniciando Consulta de Saldos---", false);
  ini.EraseSection("Saldo");
  if (LeerPAC(ini) != "ECODEX") return TerminarSinPAC("---FIN CONSULTA DE SALDO---");
  LeerValorIni(ini, "Ecodex", "Servicio", true);
  WriteLog("Enviando instruccion de Consulta de Saldos");
  LeerValorIni(ini, "Ecodex", "RFC", true);
  OperacionNoDisponible();
}

void ProcesoRecuperarCFD(const std::string& rutaJob) {
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando Recuperacion de CFDI---", false);
  if (LeerPAC(ini) != "ECODEX") return TerminarSinPAC("---FIN RECUPERACION DE CFDI---");
  LeerValorIni(ini, "Ecodex", "Servicio", true);
  WriteLog("Envio de comando para recuperar el CFDI");
  LeerValorIni(ini, "Ecodex", "TransaccionID", false);
  LeerValorIni(ini, "Ecodex", "UUID", false);
  LeerValorIni(ini, "Ecodex", "RFC", true);
  OperacionNoDisponible();
}

}  // namespace selvar
