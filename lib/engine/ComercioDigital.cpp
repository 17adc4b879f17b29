#include "engine/ComercioDigital.h"

#include <libxml/tree.h>

#include <cctype>
#include <memory>

#include "engine/CancelaSAT.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdUtils.h"
#include "platform/AjustesSelvar.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"
#include "platform/HttpCliente.h"

namespace selvar {

namespace {

using pac::Reemplazar;

const char* const kDesconocido = "Error Local: Error Desconocido";
const char* const kRfcPruebas = "AAA010101AAA";

// Answers are searched a piece at a time, reading the call's deadline between the pieces.
bool Contiene(const std::string& t, const char* s) { return Buscar(t, s) != std::string::npos; }

bool MismoNombre(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Header lines as name=value: every ":" becomes "=", then every "= " becomes "=".
std::string Encabezado(const std::vector<std::string>& lineas, const std::string& nombre) {
  for (const auto& linea : lineas) {
    const std::string nv = Reemplazar(Reemplazar(linea, ":", "="), "= ", "=");
    const auto igual = nv.find('=');
    if (igual != std::string::npos && MismoNombre(nv.substr(0, igual), nombre)) return nv.substr(igual + 1);
  }
  return "";
}

// A connection error text never carries the password, whatever the transport wrote.
std::string ErrorConexion(const RespuestaHttp& r, const std::string& clave) {
  std::string t = "Error de Conexion: " + r.error;
  if (!clave.empty()) t = Reemplazar(t, clave, "***");
  return t;
}

void Credenciales(ModoServicio modo, std::string& rfc, std::string& clave, const AjustesComercioDigital& a) {
  if (modo == ModoServicio::Pruebas) rfc = kRfcPruebas;
  rfc = Reemplazar(rfc, "&", "%26");
  if (rfc == kRfcPruebas) {
    clave = a.clavePruebas;
    return;
  }
  for (const auto& [r, c] : a.credenciales) {
    if (r == rfc) {
      clave = c;
      return;
    }
  }
  clave = (rfc.size() > 2 ? rfc.substr(2, 3) : std::string()) + a.sufijoClave;
}

std::string RaizSinAddenda(const std::string& comprobante) {
  std::string sinAddenda;
  if (pac::QuitarAddenda(comprobante, sinAddenda)) return sinAddenda;
  // Root element only: the body carries its own declaration.
  size_t i = comprobante.find('<');
  if (i != std::string::npos && comprobante.compare(i, 5, "<?xml") == 0) {
    const auto fin = comprobante.find("?>", i);
    i = fin == std::string::npos ? 0 : comprobante.find('<', fin);
  }
  return i == std::string::npos ? comprobante : comprobante.substr(i);
}

}  // namespace

void CredencialesComercioDigital(ModoServicio modo, std::string& rfc, std::string& clave) {
  Credenciales(modo, rfc, clave, CargarAjustesSelvar().comercioDigital);
}

std::string InterpretarRespuestaCD(const std::string& r) {
  if (Contiene(r, "<alta_empresaResult>")) return ElementText("alta_empresaResult", r);
  if (Contiene(r, "alta_timbresResult")) return ElementText("alta_timbresResult", r);
  if (Contiene(r, "<saldo>")) {
    if (Contiene(r, "Usuario Invalido")) return "Timbres Disponibles (PAC de Respaldo) : (Emisor no registrado)";
    if (Contiene(r, "Usuario o Password invalido")) return "Timbres Disponibles (PAC de Respaldo) : (Password Invalido)";
    return "Timbres Disponibles (PAC de Respaldo) : " + ElementText("saldo", r);
  }
  if (Contiene(r, "<EstatusUUID>201") || Contiene(r, "<EstatusUUID>202")) return r;
  if (Contiene(r, "<EstatusUUID>203")) return "203.No corresponde al emisor";
  if (Contiene(r, "<EstatusUUID>204")) return "204.No aplicable para cancelacion";
  if (Contiene(r, "<EstatusUUID>205")) return "205.No existe";
  if (Contiene(r, "CodEstatus=\"301\"")) return "301.XML mal formado";
  if (Contiene(r, "CodEstatus=\"302\"")) return "302.Sello mal formado o invalido";
  if (Contiene(r, "CodEstatus=\"303\"")) return "303.Sello no corresponde al emisor";
  if (Contiene(r, "CodEstatus=\"304\"")) return "304.Certificado revocado o caduco";
  if (Contiene(r, "<mensaje>")) return ElementText("mensaje", r);
  if (Contiene(r, "<cancela_uuidResult>")) return ElementText("cancela_uuidResult", r);
  if (Contiene(r, "The resource cannot be found") || Contiene(r, "Server Error")) return "CDPAC HTML 404";
  return r;
}

bool RespuestaTimbradoCD(const std::vector<std::string>& encabezados, const std::string& cuerpo,
                         const std::string& sello, std::string& texto, long estado) {
  // Nothing of a body in another encoding, or beyond the shape that keeps reading it linear, is read.
  if (const std::string ilegible = pac::MotivoRespuestaIlegible(cuerpo); !ilegible.empty()) {
    texto = ilegible;
    return false;
  }
  const std::string respuesta = LineasCRLF(cuerpo);
  const bool aceptado = Contiene(respuesta, "TimbreFiscalDigital") || Encabezado(encabezados, "codigo") == "000";
  const std::string errmsg = Encabezado(encabezados, "errmsg");
  if (!aceptado) {
    // A refusal without the provider's message still says what came back; never a page's markup.
    texto = errmsg.empty() ? pac::RespuestaSinMensaje(estado, respuesta) : errmsg;
    return false;
  }
  // A success is the stamp of this very seal, in the tax authority's form and nothing else.
  // Whether this provider is the main one or the backup, the job's prefix says.
  // The body is parsed once, whatever is then found wrong with it.
  // The answer is a stamp alone: one element and its attributes. Anything more is no stamp, and is
  // refused before its tree is built (a few hundred bytes for each element or attribute).
  if (const std::string forma = xml::MotivoFormaExcesiva(respuesta, pac::kNodosDelTimbre); !forma.empty()) {
    texto = std::string(pac::kTimbreNoValido) + ": la respuesta no es un timbre: " + forma;
    return false;
  }
  std::string motivo;
  const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> timbre(xml::AnalizarAcotado(respuesta, 0), xmlFreeDoc);
  if (!timbre) RevisarPlazo();
  const std::string selloTimbre = pac::SelloCFDDeTimbre(timbre.get());
  if (selloTimbre.empty()) {
    if (Contiene(respuesta, "TimbreFiscalDigital"))
      motivo = timbre ? pac::MotivoTimbreSolo(timbre.get()) : pac::kRespuestaNoEsXml;
    if (motivo.empty()) motivo = "la respuesta no trae timbre";
  } else if (sello.empty() || selloTimbre != sello) {
    motivo = "el timbre no es del sello del CFDI enviado";
  } else {
    motivo = pac::MotivoTimbreSolo(timbre.get());
  }
  if (!motivo.empty()) {
    texto = std::string(pac::kTimbreNoValido) + ": " + motivo;
    if (!errmsg.empty() && errmsg.find('<') == std::string::npos) texto += " (" + errmsg + ")";
    return false;
  }
  texto = respuesta;
  return true;
}

bool RespuestaCancelacionCD(const std::string& cuerpo, std::string& texto) {
  if (const std::string ilegible = pac::MotivoRespuestaIlegible(cuerpo); !ilegible.empty()) {
    texto = ilegible;
    return false;
  }
  const std::string respuesta = LineasCRLF(cuerpo);
  const bool cancelado = Contiene(respuesta, "<EstatusUUID>201") || Contiene(respuesta, "<EstatusUUID>202");
  // The whole answer is the acknowledgement kept on disk and the job's text: a genuine one is a few
  // kilobytes. A larger one still tells the outcome, but is neither kept nor reported whole.
  if (cancelado && respuesta.size() > pac::kMaxAcuse) {
    texto = "Cancelado; el acuse del PAC mide " + std::to_string(respuesta.size()) +
            " bytes, mas que cualquier acuse (hasta " + std::to_string(pac::kMaxAcuse) + "), y no se guarda";
    return true;
  }
  texto = InterpretarRespuestaCD(respuesta);
  if (!cancelado) texto = pac::TextoAcotado(std::move(texto));
  return cancelado;
}

bool RespuestaSaldoCD(const std::vector<std::string>& encabezados, const std::string& cuerpo, std::string& texto) {
  // A balance is a number: a longer value is said by its length, never copied into the job file.
  std::string saldo = Encabezado(encabezados, "saldo");
  if (saldo.size() > pac::kMaxValorDeSaldo)
    saldo = "(el PAC envio un saldo de " + std::to_string(saldo.size()) + " caracteres)";
  texto = pac::TextoAcotado(InterpretarRespuestaCD("<container><saldo>" + saldo + "</saldo><body>" +
                                                   LineasCRLF(cuerpo) + "</body></container>"));
  return Encabezado(encabezados, "codigo") == "000";
}

bool TimbrarComercioDigital(ModoServicio modo, const std::string& comprobante, const std::string& rfc,
                            const std::string& clave, std::string& texto, pac::FalloTimbrado* fallo) {
  texto = kDesconocido;
  pac::FalloTimbrado sinUso;
  pac::FalloTimbrado& f = fallo ? *fallo : sinUso;
  f = pac::FalloTimbrado::NoEnviado;
  try {
    const AjustesSelvar ajustes = CargarAjustesSelvar();
    std::string usuario = rfc, pwd = clave;
    if (pwd.empty()) Credenciales(modo, usuario, pwd, ajustes.comercioDigital);

    const pac::DatosComprobante datos = pac::LeerComprobante(comprobante);
    if (!datos.esCFDI33) return false;
    const std::string cuerpo = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + RaizSinAddenda(comprobante);
    const std::string base =
        modo == ModoServicio::Produccion ? ajustes.comercioDigital.timbrado : ajustes.comercioDigital.pruebas;

    // The call's time-out covers reading and checking the answer, not only receiving it.
    PlazoDeLlamada plazo(TotalDeLlamada(ajustes.http));
    HttpCliente cliente(ajustes.http);
    const RespuestaHttp r = cliente.Post(base + "/timbre/timbrarV5.aspx", cuerpo, "text/plain",
                                         {"usrws: " + XMLEscape(usuario), "pwdws: " + XMLEscape(pwd), "tipo: TIMBRE"});
    f = pac::FalloTimbrado::Incierto;
    if (!r.completa) {
      texto = ErrorConexion(r, pwd);
      if (!r.enviada) f = pac::FalloTimbrado::NoEnviado;
      return false;
    }
    if (RespuestaTimbradoCD(r.encabezados, r.cuerpo, datos.sello, texto, r.estado)) {
      if (!PlazoVencido()) return true;
      texto = pac::kPlazoAgotadoAlRevisar;
      return false;
    }
    if (PlazoVencido()) {
      texto = pac::kPlazoAgotadoAlRevisar;
      return false;
    }
    // A refusal is the protocol's result code with its message, without a stamp in the body;
    // 307 ("already stamped") means a stamp exists.
    const std::string codigo = Encabezado(r.encabezados, "codigo");
    const std::string errmsg = Encabezado(r.encabezados, "errmsg");
    // A body that could not be read could hide a stamp.
    if (!codigo.empty() && codigo != "000" && codigo != "307" && !errmsg.empty() && !pac::TextoYaTimbrado(errmsg) &&
        errmsg.find('<') == std::string::npos && !Contiene(r.cuerpo, "TimbreFiscalDigital") &&
        pac::MotivoRespuestaIlegible(r.cuerpo).empty())
      f = pac::FalloTimbrado::Rechazo;
    return false;
  } catch (...) {
    texto = PlazoVencido() ? pac::kPlazoAgotadoAlRevisar : kDesconocido;
    return false;
  }
}

bool EnviarCancelacionComercioDigital(ModoServicio modo, const std::string& rfc, const std::string& solicitud,
                                      const std::string& clave, std::string& texto) {
  texto = kDesconocido;
  try {
    const AjustesSelvar ajustes = CargarAjustesSelvar();
    std::string usuario = rfc, pwd = clave;
    if (pwd.empty()) Credenciales(modo, usuario, pwd, ajustes.comercioDigital);
    const std::string base =
        modo == ModoServicio::Produccion ? ajustes.comercioDigital.cancelacion : ajustes.comercioDigital.pruebas;
    // "#" would end the query and cut the password short.
    const std::string url = base + "/cancela/cancelar.aspx?rfc=" + XMLEscape(usuario) +
                            "&pwd=" + Reemplazar(XMLEscape(pwd), "#", "%23");

    // The call's time-out covers reading the answer: an outcome told within it is kept.
    PlazoDeLlamada plazo(TotalDeLlamada(ajustes.http));
    HttpCliente cliente(ajustes.http);
    const RespuestaHttp r = cliente.Post(url, solicitud, "text/xml; charset=UTF-8");
    if (!r.completa) {
      texto = ErrorConexion(r, pwd);
      if (r.enviada) texto += pac::kSinSaberSiCancelo;
      return false;
    }
    return RespuestaCancelacionCD(r.cuerpo, texto);
  } catch (...) {
    // Cut before the outcome could be told: the cancellation may have happened.
    texto = PlazoVencido() ? pac::kCancelacionIncierta : kDesconocido;
    return false;
  }
}

bool CancelarComercioDigital(ModoServicio modo, const std::string& rfc, const std::string& uuid,
                             const std::string& certificado, const std::string& llave, const std::string& clave,
                             std::string& texto) {
  std::string solicitud;
  // The job's time is up (the other provider took it): nothing is signed or sent.
  if (PlazoVencido()) {
    texto = "Error de Conexion: se agoto el tiempo de espera; no se envio la cancelacion";
    return false;
  }
  try {
    // The request carries the issuer's own RFC, whatever user name the query takes.
    solicitud = SolicitudCancelacionSAT(certificado, llave, rfc, uuid);
  } catch (const std::exception& e) {
    texto = PlazoVencido() ? "Error de Conexion: se agoto el tiempo de espera; no se envio la cancelacion" : e.what();
    return false;
  }
  return EnviarCancelacionComercioDigital(modo, rfc, solicitud, clave, texto);
}

bool SaldoComercioDigital(ModoServicio modo, const std::string& rfc, const std::string& clave, std::string& texto) {
  texto = kDesconocido;
  try {
    const AjustesSelvar ajustes = CargarAjustesSelvar();
    std::string usuario = rfc, pwd = clave;
    if (pwd.empty()) Credenciales(modo, usuario, pwd, ajustes.comercioDigital);
    pwd = Reemplazar(pwd, "#", "%23");

    PlazoDeLlamada plazo(TotalDeLlamada(ajustes.http));
    HttpCliente cliente(ajustes.http);
    if (modo == ModoServicio::Pruebas) {
      // The provider has no test balance service: the request goes nowhere.
      const RespuestaHttp r = cliente.Get("");
      texto = ErrorConexion(r, pwd);
      return false;
    }
    const RespuestaHttp r =
        cliente.Get(ajustes.comercioDigital.saldo + "/x3/saldo?usr=" + usuario + "&pwd=" + pwd);
    if (!r.completa) {
      texto = ErrorConexion(r, pwd);
      return false;
    }
    return RespuestaSaldoCD(r.encabezados, r.cuerpo, texto);
  } catch (...) {
    texto = PlazoVencido() ? pac::kPlazoAgotadoAlRevisar : kDesconocido;
    return false;
  }
}

}  // namespace selvar
