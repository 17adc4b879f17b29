#include "engine/FacturaE33.h"

#include <sys/stat.h>

#include <exception>
#include <optional>
#include <utility>

#include "engine/ErrTrap.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdUtils.h"
#include "model/Plazo.h"

namespace selvar {
namespace {

const std::string kCRLF = "\r\n";

// The job file as the running job last knew it: the write-back of the result then needs no new
// reading of the file, only a look that it is unchanged.
std::optional<IniFile>& JobEnCurso() {
  static std::optional<IniFile> ini;
  return ini;
}

// A job's texts as one line of the job file: without CR and LF, but where the texts of two
// providers are joined ("Ecodex: " ... CR LF "PAC de Respaldo: " ..., or after Comercio Digital
// "Ecodex: " ...) a separator stays, so that one answer never runs into the other.
std::string EnUnaLineaDelJob(const std::string& texto) {
  static const std::string kSeparador = " / ";
  if (texto.rfind("Ecodex: ", 0) != 0 && texto.rfind("Comercio Digital: ", 0) != 0) return StripCRLF(texto);
  std::string salida;
  salida.reserve(texto.size() + 8);
  std::size_t desde = 0;
  for (std::size_t p = texto.find(kCRLF); p != std::string::npos; p = texto.find(kCRLF, p + kCRLF.size())) {
    const std::size_t sigue = p + kCRLF.size();
    if (texto.compare(sigue, 17, "PAC de Respaldo: ") != 0 && texto.compare(sigue, 8, "Ecodex: ") != 0) continue;
    salida += StripCRLF(texto.substr(desde, p - desde));
    salida += kSeparador;
    desde = sigue;
  }
  return salida + StripCRLF(texto.substr(desde));
}

}  // namespace

bool ExisteArchivo(const std::string& ruta) {
  struct stat st {};
  return !ruta.empty() && ::stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Mayusculas(const std::string& texto) {
  std::string salida = texto;
  for (char& c : salida) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return salida;
}

void WriteLogPathToJobFile(IniFile& ini) { ini.WriteString("Parametros", "Bitacora", StripCRLF(RutaBitacora())); }

void WriteLogPathToJobFile(const std::string& rutaJob) {
  IniFile ini(rutaJob, false, true);
  WriteLogPathToJobFile(ini);
}

void JobSinMasEscrituras(const IniFile& ini) { JobEnCurso() = ini; }

void WriteErrorToJobFile(const std::string& rutaJob) {
  const EstadoSelvar& estado = Estado();
  std::optional<IniFile> enCurso = std::exchange(JobEnCurso(), std::nullopt);
  IniFile ini = enCurso && enCurso->Ruta() == rutaJob ? enCurso->ComoLectorQueRevisa() : IniFile(rutaJob, false, true);
  ini.WriteStrings("Parametros", {{"ErrorCad", EnUnaLineaDelJob(estado.ErrorMsg)}, {"ErrorExt", EnUnaLineaDelJob(estado.ErrorMsgExt)}});
}

std::string LeerValorIni(const IniFile& ini, const std::string& seccion, const std::string& clave,
                         bool obligatorio) {
  std::string valor = ini.ReadString(seccion, clave);
  if (valor.empty() && obligatorio) {
    RaiseError(kFaltanDatos, kCRLF + "[" + seccion + "]" + kCRLF + clave + "= ?");
  }
  return valor;
}

std::string LeerValorDocumento(const IniFile& ini, const std::string& seccion, const std::string& clave) {
  std::string valor = LeerValorIni(ini, seccion, clave, false);
  if (!EsUtf8(valor)) valor = DeWindows1252(valor);
  for (const unsigned char c : valor) {
    if (c < 0x20 && c != '\t') RaiseError(kFaltanDatos, kCRLF + "[" + seccion + "]" + kCRLF + clave + "= caracter no valido");
  }
  return valor;
}

IniFile IniciarJob(const std::string& rutaJob, const std::string& inicio, bool limpiarUltimos) {
  EstadoSelvar& estado = Estado();
  JobEnCurso().reset();
  // The job's reader reads the file once: no change but the job's own is expected meanwhile.
  IniFile ini(rutaJob, true, true);
  try {
    WriteLogPathToJobFile(ini);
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
  return ini;
}

std::string LeerPAC(const IniFile& ini) {
  WriteLog("Cargando Datos del PAC : " + Mayusculas(LeerValorIni(ini, "Parametros", "PAC", false)));
  return Mayusculas(LeerValorIni(ini, "Parametros", "PAC", true));
}

void GuardarEnDestino(const IniFile& ini, const std::string& destino, const std::function<void()>& escribir) {
  struct stat d {}, j {};
  if (::stat(destino.c_str(), &d) == 0) {
    if (S_ISDIR(d.st_mode)) RaiseError(kErrorGeneral, "XMLDestino es una carpeta, no un archivo: " + destino);
    // The write-back would then add its lines to the document.
    if (::stat(ini.Ruta().c_str(), &j) == 0 && d.st_dev == j.st_dev && d.st_ino == j.st_ino)
      RaiseError(kFaltanDatos, "XMLDestino no puede ser el mismo archivo ini del trabajo: " + destino);
  } else {
    const auto barra = destino.rfind('/');
    const std::string carpeta = barra == std::string::npos ? "." : barra == 0 ? "/" : destino.substr(0, barra);
    if (::stat(carpeta.c_str(), &d) != 0 || !S_ISDIR(d.st_mode))
      RaiseError(kErrorGeneral, "No existe la carpeta de XMLDestino: " + carpeta);
  }
  try {
    escribir();
  } catch (const SelvarError&) {
    throw;
  } catch (const PlazoAgotado&) {
    // The call's time ran out while writing: the caller says so, as for any late answer.
    throw;
  } catch (const std::exception& e) {
    RaiseError(kErrorGeneral, std::string("No se pudo guardar XMLDestino: ") + e.what());
  }
}

// The generation job: FacturaE33Genera.cpp.

// The stamping, cancellation, acknowledgement, balance and download jobs: FacturaE33PAC.cpp.

void CargarCertificadoYLlave(const IniFile& ini, const std::function<std::string()>& claveLlave,
                             TX509Certificate& certificado, TPKCS8& llave) {
  const std::string rutaCertificado = LeerValorIni(ini, "Parametros", "Certificado", true);
  WriteLog("Abriendo Certificado : " + rutaCertificado);
  if (!ExisteArchivo(rutaCertificado)) RaiseError(kArchivoNoEncontrado, rutaCertificado);
  certificado.LoadFromCertificateFile(rutaCertificado);

  const std::string rutaLlave = LeerValorIni(ini, "Parametros", "LlavePrivada", true);
  WriteLog("Abriendo Llave Privada : " + rutaLlave);
  if (!ExisteArchivo(rutaLlave)) RaiseError(kArchivoNoEncontrado, rutaLlave);
  if (!llave.LoadFromKeyFile(rutaLlave, claveLlave())) RaiseError(kErrorLlavePrivada, rutaLlave);
}

}  // namespace selvar
