// The jobs that talk to the stamping providers: stamping (each provider the other's backup),
// cancellation (Ecodex, then always the backup provider), cancellation acknowledgement, stamp
// balance and download of a stamped CFDI.
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

#include "engine/ComercioDigital.h"
#include "engine/Ecodex.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/OpenSSLUtils.h"
#include "engine/Reloj.h"
#include "engine/RevisionTimbrado.h"
#include "engine/cfdCore33.h"
#include "engine/TextoPAC.h"
#include "engine/cfdUtils.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"
#include "model/XmlDomInternal.h"
#include "platform/AjustesSelvar.h"
#include "platform/ArchivoCompleto.h"
#include "platform/HttpCliente.h"
#include "platform/AvisoEspera.h"

namespace selvar {

namespace {

const std::string kCRLF = "\r\n";
const char* const kTransaccionFija = "690504";

ModoServicio LeerModo(const IniFile& ini, const char* seccion = "Ecodex") {
  return Mayusculas(LeerValorIni(ini, seccion, "Servicio", true)) == "PRODUCCION" ? ModoServicio::Produccion
                                                                                  : ModoServicio::Pruebas;
}

bool AvisoVisible(const IniFile& ini) { return Mayusculas(LeerValorIni(ini, "Parametros", "Mensajes", false)) != "OFF"; }

// 8-4-4-4-12 hexadecimal digits: only such a folio becomes part of a file name.
bool EsUUID(const std::string& uuid) {
  if (uuid.size() != 36) return false;
  for (size_t i = 0; i < uuid.size(); ++i) {
    const bool guion = i == 8 || i == 13 || i == 18 || i == 23;
    if (guion ? uuid[i] != '-' : !std::isxdigit(static_cast<unsigned char>(uuid[i]))) return false;
  }
  return true;
}

std::string AcuseLocal(const std::string& uuid) { return Estado().HostFolder + "AcuseCancelacion_" + uuid + ".xml"; }

std::string TextoCertificado(const std::string& ruta) {
  try {
    TX509Certificate certificado;
    certificado.LoadFromCertificateFile(ruta);
    return certificado.CertificateText();
  } catch (const std::exception&) {
    return "";
  }
}

std::string TextoLlave(const std::string& ruta, const std::string& clave) {
  try {
    TPKCS8 llave;
    return llave.LoadFromKeyFile(ruta, clave) ? llave.PrivateKeyText() : "";
  } catch (const std::exception&) {
    return "";
  }
}

// The settings file is read without waiting on it, and one that cannot be read leaves the
// built-in settings: a FIFO, a device or a socket at its path ends a provider job at its start,
// before anything is sent.
void RevisarArchivoDeAjustes() {
  const std::string ruta = RutaAjustesSelvar();
  struct stat st {};
  if (::stat(ruta.c_str(), &st) == 0 &&
      (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)))
    RaiseError(kErrorGeneral, "No se pudo leer el archivo " + ruta + ": no es un archivo regular");
}

// One provider call and what is done with its answer (checks, loading, writing) within the
// call's total time-out: work that finds it passed stops, and the job ends with `proveedor`'s
// time-out text; a stamp may exist at the provider.
class PlazoDelPAC {
 public:
  PlazoDelPAC() : plazo_(TotalDeLlamada(CargarAjustesSelvar().http)) {}

 private:
  PlazoDeLlamada plazo_;
};

// Every successful Ecodex cancellation goes to the backup provider too: its answer is the local
// acknowledgement that the acknowledgement job looks for first.
void RespaldoCancelacionComercioDigital(const IniFile& ini, const std::string& e) {
  WriteLog("Envio de datos para cancelacion con PAC de Respaldo");
  const std::string rfc = LeerValorIni(ini, "Ecodex", "RFC", false);
  const ModoServicio modo = LeerModo(ini);
  const std::string certificado = TextoCertificado(LeerValorIni(ini, "Ecodex", "Certificado", false));
  const std::string clave = LeerValorIni(ini, "Ecodex", "ClaveLlave", false);
  const std::string llave = TextoLlave(LeerValorIni(ini, "Ecodex", "LlavePrivada", false), clave);
  if (certificado.empty())
    RaiseError(kErrorGeneral, "Ecodex: " + e + kCRLF + "PAC de Respaldo: Error al cargar el certificado",
               "Ecodex: " + EnUnaLinea(e) + kCRLF + "PAC de Respaldo: Error al cargar el certificado");
  if (llave.empty())
    RaiseError(kErrorGeneral, "Ecodex: " + e + kCRLF + "PAC de Respaldo: Error al cargar la llave privada",
               "Ecodex: " + EnUnaLinea(e) + kCRLF + "PAC de Respaldo: Error al cargar la llave privada");

  AvisoEspera aviso("Se va a enviar a cancelar con" + kCRLF + "el PAC de Respaldo" + kCRLF + kCRLF +
                        "Porfavor espere unos segundos mas",
                    AvisoVisible(ini));
  const std::string uuid = LeerValorIni(ini, "Ecodex", "UUID", true);
  std::string b;
  {
    // The backup's own time-out, whatever Ecodex took: a provider that held its request is the
    // very case this backup is for.
    PlazoDelPAC plazo;
    if (CancelarComercioDigital(modo, rfc, uuid, certificado, llave, "", b)) {
      Estado().ErrorCode = kExito;
      // Only the provider's answer itself is an acknowledgement (not the text that says it was too large).
      if (b.find("<EstatusUUID>20") == std::string::npos) {
        WriteLog("El PAC de Respaldo no devolvio un acuse que se pueda guardar");
      } else if (EsUUID(uuid)) {
        SaveTextFile(AcuseLocal(uuid), b);
      } else {
        WriteLog("El UUID no es valido como nombre de archivo, no se guarda el acuse local");
      }
    }
  }
  WriteLog("Respuesta del PAC de Respaldo : " + EnUnaLinea(b));
  Estado().ErrorMsg = Estado().ErrorMsgExt = "Ecodex: " + e + kCRLF + "PAC de Respaldo: " + b;
}

void SaldoPACRespaldo(const IniFile& ini, std::string& t) {
  WriteLog("Consulta de Saldo del PAC de Respaldo");
  const std::string rfc = LeerValorIni(ini, "Ecodex", "RFC", false);
  std::string s;
  {
    // Its own time-out, as the backup cancellation has.
    PlazoDelPAC plazo;
    SaldoComercioDigital(LeerModo(ini), rfc, "", s);
  }
  t += kCRLF + kCRLF + s;
  WriteLog("Saldo PAC de Respaldo >>" + EnUnaLinea(s));
}

// A prefix of a job's detail (the provider's name, or the first provider's failure after a
// fallback) as the caller gets it and as the log shows it: a provider's text inside it stays on
// its log line.
struct Quien {
  std::string texto;
  std::string bitacora;
  Quien(const char* t) : texto(t), bitacora(t) {}  // NOLINT: a fixed name is both
  Quien(std::string t, std::string b) : texto(std::move(t)), bitacora(std::move(b)) {}
};

// The job's failure: the prefix and the library's own reason.
[[noreturn]] void Fallar(const Quien& quien, const std::string& motivo) {
  RaiseError(kErrorGeneral, quien.texto + motivo, quien.bitacora + motivo);
}

// Any other failure of that work (a stamp that could not be read again, no memory) is a refusal
// of the answer that names the provider too: a job never ends without a reason. `prefijo` leads
// the job's text (the download gives the client's text alone, as its other refusals do).
template <class Trabajo>
void DentroDelPlazo(const std::string& proveedor, const std::string& prefijo, Trabajo&& trabajo) {
  try {
    trabajo();
  } catch (const SelvarError&) {
    throw;
  } catch (const std::exception& e) {
    // Work that the deadline cut may fail in its own words: the deadline is what happened.
    if (!PlazoVencido()) {
      WriteLog("Error de Timbrado con " + proveedor + " >>" + EnUnaLinea(e.what()));
      RaiseError(kErrorGeneral, prefijo + pac::kTimbreNoValido + ": el CFDI timbrado no se pudo leer");
    }
    WriteLog("Error de Timbrado con " + proveedor + " >>" + pac::kPlazoAgotadoAlRevisar);
    RaiseError(kErrorGeneral, prefijo + pac::kPlazoAgotadoAlRevisar);
  }
}

template <class Trabajo>
void DentroDelPlazo(const std::string& proveedor, Trabajo&& trabajo) {
  DentroDelPlazo(proveedor, proveedor + ": ", std::forward<Trabajo>(trabajo));
}

// ---- Stamping

void SellarXMLSinSello(const IniFile& ini, TCFD33& cfd) {
  WriteLog("El XML no tiene sello digital, se procedera a generar e insertar");
  TX509Certificate certificado;
  TPKCS8 llave;
  CargarCertificadoYLlave(
      ini, [&] { return LeerValorIni(ini, "Parametros", "ClaveLlave", true); }, certificado, llave);
  WriteLog("Creando sello digital");
  const std::string resultado = cfd.Sellar(certificado.CertificateText(), llave.PrivateKeyText(), Ahora());
  if (resultado != "OK") RaiseError(kErrorCertificado, resultado);
}

void CargarTimbrado(TCFD33& cfd, const std::string& xml, const Quien& quien, xml::XmlDocument&& analizado = {}) {
  const bool cargado = cfd.CargarDeTexto(xml, std::move(analizado));
  RevisarPlazo();
  if (!cargado) Fallar(quien, std::string(pac::kTimbreNoValido) + ": el CFDI timbrado no se pudo cargar");
}

// Puts a Comercio Digital stamp into the document's Complemento; an Addenda stays last.
void InsertarTimbre(TCFD33& cfd, const std::string& timbre, const Quien& quien) {
  WriteLog("Se obtuvo un Timbre, se procedera a insertarlo en el CFDI" + kCRLF + EnUnaLinea(timbre));
  if (TieneDTD(timbre))
    Fallar(quien, std::string(pac::kTimbreNoValido) + ": el timbre trae una declaracion de tipo de documento");
  try {
    cfd.Timbre11.LoadXML(timbre);
  } catch (const std::exception&) {
    RevisarPlazo();
    throw;
  }
  cfd.InsertarTimbre();
  if (cfd.TieneAddenda()) cfd.AddendaAlFinal();
}

// What a provider is sent of the CFDI: the sealed file's own root element, byte for byte as read
// from XMLDestino, when the file is UTF-8 and the job changed nothing in it, since its seal covers
// what the issuer wrote; the providers read it as UTF-8. Otherwise the document as the library
// writes it: a seal this job made covers that text, and a file in another encoding (or read as
// Windows-1252) would reach a provider in bytes it does not read.
std::string DocumentoAEnviar(const TCFD33& cfd) {
  if (const std::optional<std::string>& raiz = cfd.RaizEscrita()) return *raiz;
  return cfd.XML();
}

// `quien` begins every refusal as the job's other texts do: the provider, or both after a fallback.
void ExportarResultado(const IniFile& ini, TCFD33& cfd, const Quien& quien) {
  WriteLog("Exportando resultados: XML, Cadena del timbre y SelloSAT");
  // CadenaOriginalTFD loads the stamp into its holder, where its attributes are read.
  const std::string cadena = cfd.CadenaOriginalTFD();
  // Never a success without the stamp of this document's own seal in place.
  if (cadena.empty() || cfd.Timbre11.Root.Get_SelloCFD() != cfd.Root.Get_Sello())
    Fallar(quien, std::string(pac::kTimbreNoValido) + ": el CFDI no quedo timbrado");
  // The UUID names the document from here on (job file, program, file names): nothing else is
  // a stamp.
  if (!EsUUID(cfd.Timbre11.Root.Get_UUID()))
    Fallar(quien, std::string(pac::kTimbreNoValido) + ": el UUID del timbre no es un folio fiscal");
  const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
  // No seal covers comments or processing instructions: the stored CFDI holds only what is signed,
  // in UTF-8, whatever encoding the answer or the sealed file declared.
  pac::QuitarLoQueNingunSelloCubre(cfd.Document.dom()->doc());
  // Nothing is written once the call's time is up: the job then fails as a late answer does.
  RevisarPlazo();
  // [Parametros] XMLRecibido: where the caller keeps, out of the user's way, the same bytes as
  // the stamped file, written first: a caller that ends before it reads the answer still knows
  // the stamp was received here. The stamp is the job's outcome whatever becomes of this copy.
  if (const std::string copia = LeerValorIni(ini, "Parametros", "XMLRecibido", false); !copia.empty()) {
    try {
      cfd.GuardarEnArchivoUTF8(copia);
    } catch (const std::exception& e) {
      WriteLog("No se pudo grabar la copia del CFDI timbrado : " + EnUnaLinea(e.what()));
    }
  }
  GuardarEnDestino(ini, destino, [&] { cfd.GuardarEnArchivoUTF8(destino); });
  Estado().LastCadenaOriginal = cadena;
  Estado().LastSelloDigital = cfd.Timbre11.Root.Get_SelloSAT();
  Estado().ErrorCode = kExito;
}

// The main provider may have stamped the document: a stamp from the other provider would be a
// second legal invoice, so the job fails with the main provider's answer alone and the caller
// settles it by download. `motivo` is the log's reason.
[[noreturn]] void SinRespaldo(const std::string& proveedor, const std::string& texto,
                              const std::string& motivo = "La respuesta no descarta un timbre; no se envia al otro PAC") {
  WriteLog("Error de Timbrado con " + proveedor + " >>" + EnUnaLinea(texto));
  WriteLog(motivo);
  RaiseError(kErrorGeneral, proveedor + ": " + texto, proveedor + ": " + EnUnaLinea(texto));
}

// [Parametros] Respaldo = "NO": only the primary provider is asked. A caller whose earlier send of
// this very document may be stamped there says so: the other provider, which never saw it, would
// stamp it anew. Any other value, or none, keeps the fallback.
bool RespaldoPermitido(const IniFile& ini) {
  return Mayusculas(LeerValorIni(ini, "Parametros", "Respaldo", false)) != "NO";
}

const char* const kSinRespaldoPedido = "El trabajo pide no enviar al otro PAC (Respaldo=NO)";

void RespaldoTimbradoComercioDigital(const IniFile& ini, TCFD33& cfd, const std::string& e) {
  WriteLog("Error de Timbrado con Ecodex >>" + EnUnaLinea(e));
  WriteLog("Envio de CFDI para timbrado con PAC de Respaldo");
  AvisoEspera aviso("Error de Timbrado con ECODEX" + kCRLF + "Se va a enviar a timbrar con" + kCRLF +
                        "el PAC de Respaldo" + kCRLF + kCRLF + "Porfavor espere unos segundos mas",
                    AvisoVisible(ini));
  const ModoServicio modo = LeerModo(ini);
  const std::string xml = DocumentoAEnviar(cfd);
  std::string c;
  PlazoDelPAC plazo;
  if (!TimbrarComercioDigital(modo, xml, pac::LeerComprobante(xml).rfcEmisor, "", c))
    RaiseError(kErrorGeneral, "Ecodex: " + e + kCRLF + "PAC de Respaldo: " + c,
               "Ecodex: " + EnUnaLinea(e) + kCRLF + "PAC de Respaldo: " + EnUnaLinea(c));
  const Quien quien("Ecodex: " + e + kCRLF + "PAC de Respaldo: ",
                    "Ecodex: " + EnUnaLinea(e) + kCRLF + "PAC de Respaldo: ");
  DentroDelPlazo("PAC de Respaldo", [&] {
    InsertarTimbre(cfd, c, quien);
    ExportarResultado(ini, cfd, quien);
  });
}

void RespaldoTimbradoEcodex(const IniFile& ini, TCFD33& cfd, const std::string& c) {
  WriteLog("Error de Timbrado con Comercio Digital >>" + EnUnaLinea(c));
  WriteLog("Envio de CFDI para timbrado con Ecodex");
  AvisoEspera aviso("Error de Timbrado con Comercio Digital" + kCRLF + "Se va a enviar a timbrar con Ecodex" + kCRLF +
                        kCRLF + "Porfavor espere unos segundos mas",
                    AvisoVisible(ini));
  const ModoServicio modo = LeerModo(ini, "COMERCIODIGITAL");
  const std::string transaccion = cfd.CalcularTransaccionID();
  std::string xml = DocumentoAEnviar(cfd);
  std::string e;
  PlazoDelPAC plazo;
  if (!EcodexEngine().TimbraXML(modo, xml, IntegradorEcodex(modo), transaccion, e))
    RaiseError(kErrorGeneral, "Comercio Digital: " + c + kCRLF + "Ecodex: " + e,
               "Comercio Digital: " + EnUnaLinea(c) + kCRLF + "Ecodex: " + EnUnaLinea(e));
  const Quien quien("Comercio Digital: " + c + kCRLF + "Ecodex: ",
                    "Comercio Digital: " + EnUnaLinea(c) + kCRLF + "Ecodex: ");
  DentroDelPlazo("Ecodex", [&] {
    CargarTimbrado(cfd, xml, quien);
    ExportarResultado(ini, cfd, quien);
  });
}

// After ExportarResultado: the stamp is in its holder and its original string is the job's.
void EscribirTimbre(IniFile& ini, const TCFD33& cfd) {
  const std::string& cadena = Estado().LastCadenaOriginal;
  const auto& t = cfd.Timbre11.Root;
  // A value from the provider with a line break would open new lines, even sections, in the job file.
  ini.WriteStrings("Timbre", {{"UUID", StripCRLF(t.Get_UUID())},
                              {"FechaTimbrado", StripCRLF(t.Get_FechaTimbrado())},
                              {"RFCProvCertif", StripCRLF(t.Get_RfcProvCertif())},
                              {"Leyenda", StripCRLF(t.Get_Leyenda())},
                              {"SelloCFD", StripCRLF(t.Get_SelloCFD())},
                              {"NoCertificadoSAT", StripCRLF(t.Get_NoCertificadoSAT())},
                              {"SelloSAT", StripCRLF(t.Get_SelloSAT())},
                              {"CadenaOriginal", StripCRLF(cadena)}});
}

}  // namespace

void ProcesoTimbrarCFD(const std::string& rutaJob) {
  IniFile ini = IniciarJob(rutaJob, "---Iniciando Timbrado---", true);
  RevisarArchivoDeAjustes();
  ini.EraseSection("Timbre");
  WriteLog("Creando objeto CFDI");
  TCFD33 cfd;
  WriteLog("Cargando CFDI de disco : " + LeerValorIni(ini, "Parametros", "XMLDestino", false));
  // Its own bytes are kept: a sealed file goes to the provider as it is written.
  if (!cfd.CargarDeArchivo(LeerValorIni(ini, "Parametros", "XMLDestino", true), true))
    RaiseError(kErrorGeneral, "No fue posible cargar el CFDI para timbrar");
  // Sealed here, the document is sent as the library writes it (Sellar forgets the file's bytes).
  if (cfd.Root.Get_Sello().empty()) SellarXMLSinSello(ini, cfd);

  const std::string proveedor = LeerPAC(ini);
  const bool respaldo = RespaldoPermitido(ini);
  if (proveedor == "COMERCIODIGITAL") {
    const ModoServicio modo = LeerModo(ini, "COMERCIODIGITAL");
    const std::string xml = DocumentoAEnviar(cfd);
    std::string c;
    pac::FalloTimbrado fallo = pac::FalloTimbrado::Incierto;
    bool timbrado = false;
    {
      PlazoDelPAC plazo;
      timbrado = TimbrarComercioDigital(modo, xml, pac::LeerComprobante(xml).rfcEmisor, "", c, &fallo);
      if (timbrado) DentroDelPlazo("Comercio Digital", [&] {
          InsertarTimbre(cfd, c, "Comercio Digital: ");
          ExportarResultado(ini, cfd, "Comercio Digital: ");
        });
    }
    if (!timbrado) {
      if (fallo == pac::FalloTimbrado::Incierto) SinRespaldo("Comercio Digital", c);
      if (!respaldo) SinRespaldo("Comercio Digital", c, kSinRespaldoPedido);
      RespaldoTimbradoEcodex(ini, cfd, c);
    }
  } else if (proveedor == "ECODEX") {
    const ModoServicio modo = LeerModo(ini);
    const std::string transaccion = LeerValorIni(ini, "Ecodex", "TransaccionID", true);
    std::string xml = DocumentoAEnviar(cfd);
    std::string e;
    xml::XmlDocument timbrado;
    pac::FalloTimbrado fallo = pac::FalloTimbrado::Incierto;
    bool hecho = false;
    {
      PlazoDelPAC plazo;
      // The document's tree is the parse of what is sent: of those very bytes, or of the text the
      // library wrote from it.
      hecho = EcodexEngine().TimbraXML(modo, xml, pac::LeerComprobante(cfd.Document.dom()->doc()),
                                       IntegradorEcodex(modo), transaccion, e, &timbrado, &fallo);
      if (hecho) DentroDelPlazo("Ecodex", [&] {
          CargarTimbrado(cfd, xml, "Ecodex: ", std::move(timbrado));
          ExportarResultado(ini, cfd, "Ecodex: ");
        });
    }
    if (!hecho) {
      if (fallo == pac::FalloTimbrado::Incierto) SinRespaldo("Ecodex", e);
      if (!respaldo) SinRespaldo("Ecodex", e, kSinRespaldoPedido);
      RespaldoTimbradoComercioDigital(ini, cfd, e);
    }
  } else {
    RaiseError(kErrorGeneral, "Esta libreria no timbra con el PAC " + LeerValorIni(ini, "Parametros", "PAC", true));
  }
  if (Estado().ErrorCode == kExito) EscribirTimbre(ini, cfd);
  WriteLog("---FIN TIMBRADO---");
}

void ProcesoCancelarCFD(const std::string& rutaJob) {
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando Cancelacion---", false);
  RevisarArchivoDeAjustes();
  if (LeerPAC(ini) != "ECODEX") return WriteLog("---FIN CANCELACION---");
  const ModoServicio modo = LeerModo(ini);
  WriteLog("Envio de datos para cancelacion con ECODEX");
  const std::string uuid = LeerValorIni(ini, "Ecodex", "UUID", true);
  const std::string rfc = LeerValorIni(ini, "Ecodex", "RFC", true);
  std::string e;
  {
    // Each provider's exchange and the reading of its answer have a time-out of their own, so the
    // backup is asked even when Ecodex holds the request: the job lasts two time-outs at most.
    PlazoDelPAC plazo;
    if (EcodexEngine().CancelaMultiple(modo, rfc, IntegradorEcodex(modo), uuid, e)) Estado().ErrorCode = kExito;
  }
  WriteLog("Respuesta de Ecodex : " + EnUnaLinea(e));
  Estado().ErrorMsg = Estado().ErrorMsgExt = e;
  RespaldoCancelacionComercioDigital(ini, e);
  WriteLog("---FIN CANCELACION---");
}

void ProcesoRecuperaAcuse(const std::string& rutaJob) {
  const std::string lineaFin = "---FIN RECUPERACION DE ACUSE DE CANCELACION---";
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando Recuperacion del Acuse de Cancelacion---", false);
  RevisarArchivoDeAjustes();
  WriteLog("Buscando Acuse localmente");
  const std::string uuid = LeerValorIni(ini, "Ecodex", "UUID", true);
  if (EsUUID(uuid) && ExisteArchivo(AcuseLocal(uuid))) {
    WriteLog("Acuse local encontrado, se procedera a hacer una copia");
    const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
    const std::string acuse = LoadTextFile(AcuseLocal(uuid));
    GuardarEnDestino(ini, destino, [&] { SaveTextFile(destino, acuse); });
    Estado().ErrorCode = kExito;
    return WriteLog(lineaFin);
  }
  WriteLog("Acuse no encontrado localmente");
  if (LeerPAC(ini) != "ECODEX") return WriteLog(lineaFin);
  PlazoDelPAC plazo;
  const ModoServicio modo = LeerModo(ini);
  WriteLog("Envio de datos para Recuperar el Acuse de Cancelacion");
  const std::string folio = LeerValorIni(ini, "Ecodex", "UUID", true);
  const std::string rfc = LeerValorIni(ini, "Ecodex", "RFC", true);
  std::string t;
  if (!EcodexEngine().RecuperarAcuses(modo, rfc, IntegradorEcodex(modo), folio, t))
    RaiseError(kErrorGeneral, t, EnUnaLinea(t));
  const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
  WriteLog("Recuperacion exitoso, se va a grabar en \"" + destino + "\"");
  DentroDelPlazo("Ecodex", "", [&] { GuardarEnDestino(ini, destino, [&] { SaveTextFile(destino, t); }); });
  Estado().ErrorCode = kExito;
  WriteLog(lineaFin);
}

void ProcesoConsultaSaldo(const std::string& rutaJob) {
  const std::string lineaFin = "---FIN CONSULTA DE SALDO---";
  IniFile ini = IniciarJob(rutaJob, "---Iniciando Consulta de Saldos---", false);
  RevisarArchivoDeAjustes();
  if (ini.SectionExists("Saldo")) ini.EraseSection("Saldo");
  if (LeerPAC(ini) != "ECODEX") return WriteLog(lineaFin);
  const ModoServicio modo = LeerModo(ini);
  WriteLog("Enviando instruccion de Consulta de Saldos");
  const std::string rfc = LeerValorIni(ini, "Ecodex", "RFC", true);
  // The account answer or the reason it failed: either is reported.
  std::string t;
  {
    // A time-out for each provider: the backup's line is asked even after Ecodex held the request.
    PlazoDelPAC plazo;
    EcodexEngine().EstatusCuenta(modo, rfc, kTransaccionFija, IntegradorEcodex(modo), t);
  }
  SaldoPACRespaldo(ini, t);
  WriteLog("Exportando resultados al archivo ini");
  t = pac::Reemplazar(t, "Vigencia del ", "OK" + kCRLF + "Vigencia=");
  t = pac::Reemplazar(t, " : ", "=");
  t = pac::Reemplazar(t, " ", "_");
  t = pac::Reemplazar(t, kCRLF + kCRLF, kCRLF);
  ini.WriteString("Saldo", "Datos", t);
  Estado().ErrorCode = kExito;
  WriteLog(lineaFin);
}

namespace {

// The download's reasons speak of what the provider gave back; for a saved file, of the file.
std::string DichoDelArchivo(std::string motivo) {
  const std::pair<const char*, const char*> cambios[] = {
      {pac::kRespuestaNoEsXml, "el archivo no es un XML bien formado"},
      {"el PAC no devolvio un CFDI 3.3", "el archivo no es un CFDI 3.3"},
      {"el CFDI devuelto", "el CFDI del archivo"},
      {"lo descargado", "el archivo"},
  };
  for (const auto& [de, a] : cambios) motivo = pac::Reemplazar(motivo, de, a);
  return motivo;
}

// [Parametros] XMLGuardado: a stamped CFDI the user saved (e.g. from the tax authority's portal),
// taken as a download is once it passes the download's checks, is sealed with the issuer's
// certificate ([Parametros] Certificado, when named) and carries the tax authority's SelloSAT.
// No provider is asked. It is outside input: a symbolic link is not followed, and nothing larger
// than a provider's answer may be, nor in another encoding than UTF-8, is read. A certificate file
// that is not there (the issuer's, or the tax authority's the stamp names) ends the job with code 1
// and its path; any other refusal with code 7 and the reason.
void RevisarCFDIGuardado(const IniFile& ini, const std::string& ruta, const std::string& lineaFin) {
  WriteLog("Revision de un CFDI guardado : " + ruta);
  const AjustesSelvar ajustes = CargarAjustesSelvar();
  std::string texto;
  bool existe = false;
  try {
    texto = LeerArchivoCompleto(ruta, &existe, ajustes.http.bytesMaximos, nullptr, false);
  } catch (const std::exception& e) {
    RaiseError(kErrorGeneral, e.what());
  }
  if (!existe) RaiseError(kArchivoNoEncontrado, ruta);
  if (texto.empty()) RaiseError(kErrorGeneral, "el archivo esta vacio");
  if (const std::string codificacion = xml::CodificacionNoUTF8(texto); !codificacion.empty())
    RaiseError(kErrorGeneral, "el archivo no esta en UTF-8 (" + codificacion + ")");
  if (texto.find('\0') != std::string::npos) RaiseError(kErrorGeneral, "el archivo trae bytes nulos; no es un texto UTF-8");
  std::string certificado;
  if (const std::string rutaCertificado = LeerValorIni(ini, "Parametros", "Certificado", false); !rutaCertificado.empty()) {
    if (!ExisteArchivo(rutaCertificado)) RaiseError(kArchivoNoEncontrado, rutaCertificado);
    certificado = TextoCertificado(rutaCertificado);
    if (certificado.empty()) RaiseError(kErrorCertificado, rutaCertificado);
  }
  std::string aGuardar, motivo, faltante;
  {
    // The checks read the call's total time-out, as a download's do.
    PlazoDeLlamada plazo(TotalDeLlamada(ajustes.http));
    try {
      motivo = pac::MotivoCFDIGuardado(texto, certificado, CarpetaCertificadosSAT(), aGuardar, faltante);
      RevisarPlazo();
    } catch (const SelvarError&) {
      throw;
    } catch (const std::exception& e) {
      RaiseError(kErrorGeneral, PlazoVencido() ? std::string("la revision del archivo no termino dentro del tiempo total")
                                               : std::string("el archivo no se pudo revisar: ") + e.what());
    }
  }
  if (!faltante.empty()) RaiseError(kArchivoNoEncontrado, faltante);
  if (!motivo.empty()) RaiseError(kErrorGeneral, DichoDelArchivo(motivo));
  if (aGuardar.empty()) RaiseError(kErrorGeneral, "el archivo no es un CFDI 3.3");
  std::string().swap(texto);
  WriteLog("CFDI guardado revisado, se va a grabar a disco");
  const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
  GuardarEnDestino(ini, destino, [&] { SaveTextFile(destino, aGuardar); });
  Estado().ErrorCode = kExito;
  WriteLog(lineaFin);
}

}  // namespace

void ProcesoRecuperarCFD(const std::string& rutaJob) {
  const std::string lineaFin = "---FIN RECUPERACION DE CFDI---";
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando Recuperacion de CFDI---", false);
  RevisarArchivoDeAjustes();
  if (LeerPAC(ini) != "ECODEX") return WriteLog(lineaFin);
  if (const std::string guardado = LeerValorIni(ini, "Parametros", "XMLGuardado", false); !guardado.empty())
    return RevisarCFDIGuardado(ini, guardado, lineaFin);
  const ModoServicio modo = LeerModo(ini);
  WriteLog("Envio de comando para recuperar el CFDI");
  const std::string transaccion = LeerValorIni(ini, "Ecodex", "TransaccionID", false);
  const std::string uuid = LeerValorIni(ini, "Ecodex", "UUID", false);
  const std::string rfc = LeerValorIni(ini, "Ecodex", "RFC", true);
  // A caller settling its own stamping may name the sealed CFDI it sent: the download must then be
  // that document and its stamp, as on the stamping roads.
  const std::string rutaEnviado = LeerValorIni(ini, "Parametros", "XMLEnviado", false);
  TCFD33 enviado;
  if (!rutaEnviado.empty()) {
    WriteLog("Cargando CFDI enviado : " + rutaEnviado);
    if (!enviado.CargarDeArchivo(rutaEnviado))
      RaiseError(kErrorGeneral, "No fue posible cargar el CFDI enviado para compararlo: " + rutaEnviado);
    // An Addenda never travels to the provider.
    if (enviado.TieneAddenda()) enviado.QuitarAddenda();
  }
  std::string t;
  // The call's time-out covers the download's checks and its writing too.
  PlazoDelPAC plazo;
  // Every refusal of the download is the Ecodex client's text, in one form: the provider's own
  // answers as they came, the library's own refusals of what came back without a prefix (the
  // job has one provider).
  if (!EcodexEngine().ObtenerComprobante(modo, rfc, kTransaccionFija, transaccion, IntegradorEcodex(modo), uuid, t))
    RaiseError(kErrorGeneral, t, EnUnaLinea(t));
  // The document must be sealed and stamped as itself, be the one asked for, hold only what the
  // schemas define, and be the document sent when it was named; it is stored in UTF-8.
  std::string aGuardar;
  std::string motivo;
  DentroDelPlazo("Ecodex", "", [&] {
    motivo = pac::MotivoDescargaInvalida(t, uuid, aGuardar, rutaEnviado.empty() ? nullptr : enviado.Document.dom()->doc());
    // A check the deadline cut short may have judged only part of the document.
    RevisarPlazo();
  });
  if (!motivo.empty()) {
    const std::string texto = std::string(pac::kTimbreNoValido) + ": " + motivo;
    RaiseError(kErrorGeneral, texto, EnUnaLinea(texto));
  }
  // Never an empty file reported as a stored CFDI.
  if (aGuardar.empty())
    RaiseError(kErrorGeneral, std::string(pac::kTimbreNoValido) + ": lo descargado no es un CFDI 3.3");
  // The answer as it came is no longer needed: only the document to store is held while it is written.
  std::string().swap(t);
  WriteLog("CFDI recibido, se va a grabar a disco");
  const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
  // The write reads the deadline as it goes; cut, it leaves nothing at XMLDestino.
  DentroDelPlazo("Ecodex", "", [&] { GuardarEnDestino(ini, destino, [&] { SaveTextFile(destino, aGuardar); }); });
  Estado().ErrorCode = kExito;
  WriteLog(lineaFin);
}

}  // namespace selvar
