#include "engine/Ecodex.h"

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCryptoUtils.h"
#include "engine/cfdUtils.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"
#include "model/XmlDom.h"
#include "platform/AjustesSelvar.h"
#include "platform/HttpCliente.h"

namespace selvar {

namespace {

const char* const kDesconocido = "Error Local: Error Desconocido";
const char* const kNs = "http://Ecodex.WS.Model/2011/CFDI";
const char* const kTransaccionFija = "690504";
const char* const kTipoContenido = "text/xml;charset=utf-8";

const char* const kEnvolturaIni =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body xmlns:cfd=\"http://Ecodex.WS.Model/2011/CFDI\">";
const char* const kEnvolturaFin = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

const char* const kSolicitudToken =
    "<cfd:SolicitudObtenerToken><cfd:RFC>%RFC%</cfd:RFC>"
    "<cfd:TransaccionID>%TransaccionID%</cfd:TransaccionID></cfd:SolicitudObtenerToken>";

struct Operacion {
  int conjunto;  // endpoint set 1 or 2
  const char* servicio;
  const char* accion;
  const char* plantilla;
  int claseEsperada;
};

const Operacion kTimbrado{1, "ServicioTimbrado.svc", "/Timbrado/TimbraXML",
                          "<cfd:SolicitudTimbraXML><cfd:ComprobanteXML><cfd:DatosXML>%DatosXML%</cfd:DatosXML>"
                          "</cfd:ComprobanteXML><cfd:RFC>%RFC%</cfd:RFC><cfd:Token>%Token%</cfd:Token>"
                          "<cfd:TransaccionID>%TransaccionID%</cfd:TransaccionID></cfd:SolicitudTimbraXML>",
                          2};
const Operacion kCancelaMultiple{2, "ServicioCancelacion.svc", "/Cancelaciones/CancelaMultiple",
                                 "<cfd:SolicitudCancelaMultiple><cfd:ListaCancelar><cfd:guid>%UUID%</cfd:guid>"
                                 "</cfd:ListaCancelar><cfd:RFC>%RFC%</cfd:RFC><cfd:Token>%Token%</cfd:Token>"
                                 "<cfd:TransaccionID>690504</cfd:TransaccionID></cfd:SolicitudCancelaMultiple>",
                                 4};
const Operacion kCancelaOtros{1, "ServicioCancelacion.svc", "/Cancelaciones/CancelaOtros",
                              "<cfd:SolicitudCancelaOtros><cfd:RFCEmisor>%RFCEmisor%</cfd:RFCEmisor>"
                              "<cfd:RFCReceptor>%RFCReceptor%</cfd:RFCReceptor><cfd:Token>%Token%</cfd:Token>"
                              "<cfd:TransaccionID>690504</cfd:TransaccionID><cfd:UUID>%UUID%</cfd:UUID>"
                              "</cfd:SolicitudCancelaOtros>",
                              5};
const Operacion kAcuse{2, "ServicioCancelacion.svc", "/Cancelaciones/RecuperarAcuses",
                       "<cfd:SolicitudAcuse><cfd:RFC>%RFC%</cfd:RFC><cfd:Token>%Token%</cfd:Token>"
                       "<cfd:TransaccionID>690504</cfd:TransaccionID><cfd:UUID>%UUID%</cfd:UUID></cfd:SolicitudAcuse>",
                       6};
const Operacion kCuenta{2, "ServicioClientes.svc", "/ServicioClientes/EstatusCuenta",
                        "<cfd:SolicitudEstatusCuenta><cfd:RFC>%RFC%</cfd:RFC><cfd:Token>%Token%</cfd:Token>"
                        "<cfd:TransaccionID>%TransaccionID%</cfd:TransaccionID></cfd:SolicitudEstatusCuenta>",
                        7};
const Operacion kDescarga{2, "ServicioRepositorio.svc", "/Repositorio/ObtenerComprobante",
                          "<cfd:SolicitudObtenerComprobante><cfd:RFC>%RFC%</cfd:RFC><cfd:Token>%Token%</cfd:Token>"
                          "<cfd:TransaccionID>%TransaccionID%</cfd:TransaccionID>"
                          "<cfd:TransaccionOriginal>%TransaccionOriginal%</cfd:TransaccionOriginal>"
                          "<cfd:UUID>%UUID%</cfd:UUID></cfd:SolicitudObtenerComprobante>",
                          2};

std::string Cuerpo(const char* plantilla, const std::map<std::string, std::string>& valores) {
  return std::string(kEnvolturaIni) + pac::LlenarPlantilla(plantilla, valores) + kEnvolturaFin;
}

// The proof of identity: SHA-1 in lower-case hexadecimal.
std::string Sha1HexMinusculas(const std::string& texto) {
  std::string hex = HexDigest(texto, kSHA1);
  for (auto& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

// Answers are searched a piece at a time, reading the call's deadline between the pieces.
bool Contiene(const std::string& t, const char* s) { return Buscar(t, s) != std::string::npos; }

bool TerminaEn(const std::string& t, std::string_view fin) {
  return t.size() >= fin.size() && t.compare(t.size() - fin.size(), fin.size(), fin) == 0;
}

// A fingerprint of a text, taken a piece at a time with the deadline read between the pieces.
std::size_t Huella(const std::string& t) {
  constexpr std::size_t kTramo = std::size_t{1} << 20;
  std::size_t h = t.size();
  for (std::size_t i = 0; i < t.size(); i += kTramo) {
    if (i > 0) RevisarPlazo();
    h = h * 1000003u ^ std::hash<std::string_view>{}(std::string_view(t).substr(i, kTramo));
  }
  return h;
}

long long Entero(const std::string& t) {
  if (t.empty()) return 0;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size() || t.size() > 18) return 0;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return 0;
  return std::stoll(t);
}

// A value of the summary beyond what a number or a date holds: its name and length, else empty.
std::string ValorExcesivo(const char* nombre, const std::string& valor) {
  if (valor.size() <= pac::kMaxValorDeSaldo && valor.find_first_of("\r\n") == std::string::npos) return "";
  return std::string(nombre) + " mide " + std::to_string(valor.size()) + " caracteres";
}

// The account summary; empty `motivo` unless a value is no number or date.
std::string ResumenCuenta(const std::string& r, std::string& motivo) {
  const std::string asignados = ElementText("TimbresAsignados", r);
  const std::string disponibles = ElementText("TimbresDisponibles", r);
  const std::string inicio = ElementText("FechaInicio", r), fin = ElementText("FechaFin", r);
  for (const auto& [nombre, valor] : {std::pair<const char*, const std::string&>{"FechaInicio", inicio},
                                      {"FechaFin", fin},
                                      {"TimbresAsignados", asignados},
                                      {"TimbresDisponibles", disponibles}}) {
    motivo = ValorExcesivo(nombre, valor);
    if (!motivo.empty()) return "";
  }
  return "Vigencia del " + inicio + " al " + fin + "\r\n\r\n" +
         "Timbres Asignados : " + asignados + "\r\n\r\n" +
         "Timbres Usados : " + std::to_string(Entero(asignados) - Entero(disponibles)) + "\r\n\r\n" +
         "Timbres Disponibles : " + disponibles;
}

void AplicarPistas(std::string& t, const std::string& rfc) {
  if (Contiene(t, "No existen Folios disponibles para el contribuyente") ||
      Contiene(t, "El contribuyente aun no tiene folios asignados"))
    t += "\r\n(ademas del saldo no olvide revisar su vigencia)";
  if (Contiene(t, "401 Fecha fuera de rango para timbrado"))
    t += "\r\n(retrase el reloj de su PC unos minutos y vuelva a intentarlo)";
  if (Contiene(t, "Emisor no encontrado")) t += " (" + rfc + ")";
  if (Contiene(t, "No se encontro cargado")) t = "Error en la cancelacion (cer)";
  if (Contiene(t, "no cuenta con el regimen")) t += "\r\nSi tu certificado es reciente debes esperar hasta 72 horas";
}

// The document as the text of cfd:DatosXML: XMLEscape's three characters, and each CR written
// "&#13;", which a parser of the request reads back as that CR (one as it stands would become part
// of a line feed): the provider receives the document's bytes as they are.
std::string DatosXMLEscapado(const std::string& documento) {
  std::string s;
  s.reserve(documento.size() + documento.size() / 16);
  for (char c : documento) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '\r': s += "&#13;"; break;
      default: s += c;
    }
  }
  return s;
}

std::string SinDeclaracion(const std::string& xml) {
  size_t i = 0;
  while (i < xml.size() && (xml[i] == ' ' || xml[i] == '\t' || xml[i] == '\r' || xml[i] == '\n')) ++i;
  if (xml.compare(i, 5, "<?xml") != 0) return xml;
  const auto fin = xml.find("?>", i);
  if (fin == std::string::npos) return xml;
  i = fin + 2;
  while (i < xml.size() && (xml[i] == '\r' || xml[i] == '\n')) ++i;
  return xml.substr(i);
}

std::string BaseUrl(const AjustesEcodex& a, ModoServicio modo, int conjunto) {
  const bool prod = modo == ModoServicio::Produccion;
  if (conjunto == 1) return prod ? a.produccion1 : a.pruebas1;
  return prod ? a.produccion2 : a.pruebas2;
}

// ClasificarRespuesta of a whole HTTP answer: an error page that no rule read is named by its
// HTTP status, not by its markup.
int Clasificar(const RespuestaHttp& r, std::string& respuesta) {
  // Whether the classifier left the answer as it was, told without a copy of a large answer.
  const std::size_t largo = respuesta.size();
  const std::size_t huella = Huella(respuesta);
  const bool sobre = Contiene(respuesta, "Envelope");
  const int clase = TEcodexEngine::ClasificarRespuesta(respuesta);
  // Nor is a SOAP envelope that no rule read: its markup is no message for a person.
  if (clase == 0 && largo > 0 && respuesta.size() == largo && Huella(respuesta) == huella &&
      (r.estado < 200 || r.estado > 299 || sobre))
    respuesta = pac::RespuestaSinMensaje(r.estado, respuesta);
  return clase;
}

// Result of one token + operation pair: the class of the operation's answer, or -1 when the
// exchange ended before it (connection, token refused); `texto` then already holds the reason.
// `fallo` tells how far the operation's own request got when it brought no answer of its class.
int Intercambio(ModoServicio modo, const Operacion& op, const std::string& rfc,
                const std::string& transaccionToken, std::map<std::string, std::string> valores,
                const std::string& integrador, std::string& texto, pac::FalloTimbrado& fallo,
                std::chrono::steady_clock::time_point* limite) {
  texto = kDesconocido;
  // Until the operation's request is sent (the token's exchange is a request of its own).
  fallo = pac::FalloTimbrado::NoEnviado;
  const AjustesSelvar ajustes = CargarAjustesSelvar();
  const std::string base = BaseUrl(ajustes.ecodex, modo, op.conjunto);
  HttpCliente cliente(ajustes.http);
  if (limite) *limite = cliente.Limite();

  const std::string cuerpoToken =
      Cuerpo(kSolicitudToken, {{"RFC", XMLEscape(rfc)}, {"TransaccionID", XMLEscape(transaccionToken)}});
  RespuestaHttp r = cliente.Post(base + "/ServicioSeguridad.svc", cuerpoToken, kTipoContenido,
                                 {std::string("SOAPAction: \"") + kNs + "/Seguridad/ObtenerToken\""});
  if (!r.completa) {
    texto = "Error de Conexion: " + r.error;
    return -1;
  }
  // Nothing of an answer in another encoding, or beyond the shape that keeps reading it linear,
  // is read.
  if (const std::string ilegible = pac::MotivoRespuestaIlegible(r.cuerpo); !ilegible.empty()) {
    texto = ilegible;
    return -1;
  }
  std::string respuesta = LineasCRLF(r.cuerpo);
  const int claseToken = Clasificar(r, respuesta);
  // An empty refusal teaches nothing: the text stays "Error Local: Error Desconocido".
  if (claseToken == 0 && !respuesta.empty()) texto = pac::TextoAcotado(std::move(respuesta));
  if (claseToken != 1) return -1;

  valores["Token"] = Sha1HexMinusculas(integrador + "|" + respuesta);
  {
    const std::string cuerpo = Cuerpo(op.plantilla, valores);
    // The values (a whole document, for stamping) are in the body now.
    valores.clear();
    r = cliente.Post(base + "/" + op.servicio, cuerpo, kTipoContenido,
                     {std::string("SOAPAction: \"") + kNs + op.accion + "\""});
  }
  if (!r.completa) {
    texto = "Error de Conexion: " + r.error;
    fallo = r.enviada ? pac::FalloTimbrado::Incierto : pac::FalloTimbrado::NoEnviado;
    if (r.enviada && (op.claseEsperada == 4 || op.claseEsperada == 5)) texto += pac::kSinSaberSiCancelo;
    return -1;
  }
  // Every answer is read within the call's time-out: each step over a large answer is short, and
  // between them the deadline is read. A cancellation's outcome told within it is kept (Operar).
  if (PlazoVencido()) throw PlazoAgotado();
  if (const std::string ilegible = pac::MotivoRespuestaIlegible(r.cuerpo); !ilegible.empty()) {
    texto = ilegible;
    fallo = pac::FalloTimbrado::Incierto;
    return -1;
  }
  if (PlazoVencido()) throw PlazoAgotado();
  respuesta = LineasCRLF(r.cuerpo);
  // Only one copy of a large answer is kept while it is read.
  std::string().swap(r.cuerpo);
  const bool esFalla = Contiene(respuesta, "<faultstring");
  int clase = Clasificar(r, respuesta);
  if (PlazoVencido()) throw PlazoAgotado();
  // An acknowledgement is a document of a few kilobytes: a larger one is none.
  if (clase == 6 && respuesta.size() > pac::kMaxAcuse) {
    respuesta = "El PAC no devolvio un acuse valido: el acuse mide " + std::to_string(respuesta.size()) +
                " bytes, mas que cualquier acuse (hasta " + std::to_string(pac::kMaxAcuse) + ")";
    clase = 0;
  }
  // The document inside the envelope is outside XML of its own: judged on its bytes, as the
  // envelope was, before anything parses it.
  if (clase == 2) {
    if (const std::string motivo = xml::MotivoNoLegible(respuesta); !motivo.empty()) {
      texto = std::string(pac::kTimbreNoValido) + ": el CFDI devuelto no se puede leer: " + motivo;
      fallo = pac::FalloTimbrado::Incierto;
      return -1;
    }
  }
  // Only a SOAP fault with a refusal's text rules out that the service acted on the request.
  fallo = clase == 0 && esFalla && pac::TextoDeRechazo(respuesta) ? pac::FalloTimbrado::Rechazo
                                                                  : pac::FalloTimbrado::Incierto;
  // Documents are whole or refused; every other text is bounded to what a genuine one holds.
  const bool documento = clase == op.claseEsperada && (clase == 2 || clase == 6);
  if ((clase == 0 && !respuesta.empty()) || clase == op.claseEsperada)
    texto = documento ? std::move(respuesta) : pac::TextoAcotado(std::move(respuesta));
  return clase;
}

// Runs an operation whose success is its expected class. A malformed answer (a numeric
// reference the classifier cannot read) is a failure like any other, never an escape.
bool Operar(ModoServicio modo, const Operacion& op, const std::string& rfc, const std::string& transaccionToken,
            std::map<std::string, std::string> valores, const std::string& integrador, std::string& texto,
            int* clase = nullptr, pac::FalloTimbrado* fallo = nullptr,
            std::chrono::steady_clock::time_point* limite = nullptr) {
  pac::FalloTimbrado f = pac::FalloTimbrado::Incierto;
  try {
    PlazoDeLlamada plazo(TotalDeLlamada(CargarAjustesSelvar().http));
    const int c = Intercambio(modo, op, rfc, transaccionToken, std::move(valores), integrador, texto, f, limite);
    if (clase) *clase = c;
    if (fallo) *fallo = f;
    // Reading a document took the rest of the call's time: nothing of it is taken.
    if (c >= 0 && op.claseEsperada == 2 && PlazoVencido()) {
      texto = pac::kPlazoAgotadoAlRevisar;
      return false;
    }
    return c == op.claseEsperada;
  } catch (...) {
    // A cancellation cut before its outcome could be told may have happened.
    const bool cancelacion = op.claseEsperada == 4 || op.claseEsperada == 5;
    texto = !PlazoVencido() ? kDesconocido : cancelacion ? pac::kCancelacionIncierta : pac::kPlazoAgotadoAlRevisar;
    if (fallo) *fallo = pac::FalloTimbrado::Incierto;
    return false;
  }
}

bool TomarTimbrado(std::string& comprobante, const pac::DatosComprobante& datos, const std::string& envio,
                   std::size_t nodosEnviados, std::string& texto, xml::XmlDocument* timbrado);

}  // namespace

int TEcodexEngine::ClasificarRespuesta(std::string& r) {
  const std::string rfc = ElementText("RFC", r);
  const std::string faultEs = "<faultstring xml:lang=\"es-MX\">";
  const std::string faultEn = "<faultstring xml:lang=\"en-US\">";
  int clase = 0;
  std::string t;
  if (Contiene(r, "RespuestaRecuperarAcuse")) {
    t = XMLUnescape(ElementText("AcuseXML", r));
    clase = Contiene(t, "EstatusUUID") ? 6 : 0;
  } else if (Contiene(r, "RespuestaCancelaMultiple")) {
    t = ElementText("Estatus", r);
    clase = (t == "Cancelado" || t == "Procesando") ? 4 : 0;
  } else if (Contiene(r, "RespuestaCancelaOtros")) {
    t = ElementText("Estatus", r);
    clase = t == "Enviado a Cancelar" ? 5 : 0;
  } else if (Contiene(r, "RespuestaRegistro")) {
    t = ElementText("ClaveCertificado", r);
    clase = 8;
  } else if (Contiene(r, "RespuestaAsignacionTimbres")) {
    t = "Saldo Anterior : " + ElementText("SaldoAnterior", r) + "\r\nSaldo Nuevo : " + ElementText("SaldoNuevo", r);
    clase = 9;
  } else if (Contiene(r, "TimbresAsignados")) {
    std::string motivo;
    t = ResumenCuenta(r, motivo);
    clase = 7;
    // A balance is a number: a summary whose values are no numbers or dates is none.
    if (!motivo.empty()) {
      t = "El PAC no devolvio un estado de cuenta valido: " + motivo;
      clase = 0;
    }
  } else if (Contiene(r, "<Cancelada>true")) {
    t = r;
    clase = 3;
  } else if (Contiene(r, faultEs.c_str())) {
    t = TextBetween(faultEs, "</faultstring>", r);
  } else if (Contiene(r, faultEn.c_str())) {
    t = TextBetween(faultEn, "</faultstring>", r);
  } else if (Contiene(r, "<Token>")) {
    t = ElementText("Token", r);
    clase = 1;
  } else if (Contiene(r, "&lt;cfdi:Comprobante") || Contiene(r, "&lt;retenciones:Retenciones")) {
    // The envelope is not needed once its document is out: never three copies of a large answer.
    std::string datos = ElementText("DatosXML", r);
    std::string().swap(r);
    // Unescaped once, as a parser would: a document whose own text holds "&lt;" keeps it.
    t = pac::TextoDeContenidoXML(datos);
    clase = 2;
  } else {
    t = r;
  }
  // The hints explain refusals; documents (stamped CFDI, acknowledgement) are never touched.
  if (clase != 2 && clase != 6) AplicarPistas(t, rfc);
  r = std::move(t);
  return clase;
}

bool TEcodexEngine::TimbraXML(ModoServicio modo, std::string& comprobante, const std::string& integrador,
                              const std::string& transaccionID, std::string& texto) {
  return TimbraXML(modo, comprobante, pac::LeerComprobante(comprobante), integrador, transaccionID, texto);
}

bool TEcodexEngine::TimbraXML(ModoServicio modo, std::string& comprobante, const pac::DatosComprobante& datos,
                              const std::string& integrador, const std::string& transaccionID, std::string& texto,
                              xml::XmlDocument* timbrado, pac::FalloTimbrado* fallo) {
  if (timbrado) timbrado->Close();
  texto = kDesconocido;
  // The call's time-out covers preparing the request, and reading and checking the answer.
  PlazoDeLlamada plazo(TotalDeLlamada(CargarAjustesSelvar().http));
  pac::FalloTimbrado sinUso;
  pac::FalloTimbrado& f = fallo ? *fallo : sinUso;
  f = pac::FalloTimbrado::NoEnviado;
  // A value holding '<' or '>' in any form the text gives it (escaped, a reference, a '>' as it
  // stands), as the document's serialised text would show "&lt;" or "&gt;".
  if (datos.caracterInvalido != 0) {
    texto = std::string("El CFDI tiene un caracter invalido \"") + datos.caracterInvalido + "\"";
    return false;
  }
  if (!datos.esCFDI33) return false;

  // What the stamped document may hold: the elements and attributes sent, and a stamp's.
  const std::size_t nodosEnviados = xml::NodosDe(comprobante);
  std::string envio = SinDeclaracion(comprobante);
  if (datos.tieneAddenda && !pac::QuitarAddenda(comprobante, envio)) return false;

  std::map<std::string, std::string> valores{{"DatosXML", DatosXMLEscapado(envio)},
                                                   {"RFC", XMLEscape(datos.rfcEmisor)},
                                                   {"TransaccionID", XMLEscape(transaccionID)}};
  // With the sent document's tree at hand, its text is not needed again.
  const bool conArbol = datos.documento && !datos.tieneAddenda && timbrado;
  if (conArbol) std::string().swap(envio);
  if (!Operar(modo, kTimbrado, datos.rfcEmisor, transaccionID, std::move(valores), integrador, texto, nullptr, &f))
    return false;
  // From here a stamp exists at the provider, whether or not it is taken.
  f = pac::FalloTimbrado::Incierto;
  try {
    return TomarTimbrado(comprobante, datos, envio, nodosEnviados, texto, timbrado);
  } catch (const PlazoAgotado&) {
    if (timbrado) timbrado->Close();
    texto = pac::kPlazoAgotadoAlRevisar;
    return false;
  }
}

namespace {

// The stamped CFDI in `texto` is taken only when it is the one sent plus its stamp.
// What a stamped answer may hold before its tree is built: the elements and attributes sent and a
// stamp's. An answer beyond it is another document, and its tree could cost many times its size
// (a few hundred bytes for each); within it, the comparison says how it differs, and its tree
// costs what the genuine answer's does.
std::size_t MaxNodosDelTimbrado(std::size_t nodosEnviados) { return nodosEnviados + pac::kNodosDelTimbre; }

bool TomarTimbrado(std::string& comprobante, const pac::DatosComprobante& datos, const std::string& envio,
                   std::size_t nodosEnviados, std::string& texto, xml::XmlDocument* timbrado) {

  // A stamp is only taken when it belongs to the seal that was sent. The caller that asks for
  // the parsed document gets the one read for this check. The answer is parsed once, whatever
  // is then found wrong with it.
  xml::XmlDocument propio;
  xml::XmlDocument* leido = timbrado && !datos.tieneAddenda ? timbrado : &propio;
  std::string motivo = xml::MotivoFormaExcesiva(texto, MaxNodosDelTimbrado(nodosEnviados)).empty()
                           ? ""
                           : "el CFDI devuelto no es el que se envio";
  if (motivo.empty()) {
    try {
      leido->LoadFromXML(texto, xml::Blanks::Keep);
    } catch (const std::exception&) {
      leido->Close();
      RevisarPlazo();
      motivo = pac::kRespuestaNoEsXml;
    }
  }
  if (leido->Active()) {
    ::_xmlDoc* doc = leido->dom()->doc();
    const std::string sello = pac::SelloCFDDeComprobanteTimbrado(doc);
    if (sello.empty()) {
      // What is wrong with the stamp, when there is one.
      motivo = pac::MotivoTimbreEnComprobante(doc);
      if (motivo.empty() || motivo == "el CFDI devuelto no trae exactamente un timbre")
        motivo = "el CFDI devuelto no trae timbre";
    } else if (sello != datos.sello) {
      motivo = "el timbre no es del sello del CFDI enviado";
    } else if (datos.documento && leido == timbrado) {
      // Only the document sent plus its stamp is taken: on plain HTTP anyone on the way could
      // hand back another content under the same seal.
      motivo = pac::MotivoTimbradoAjeno(datos.documento, doc);
    } else {
      motivo = pac::MotivoTimbradoAjeno(envio, doc);
    }
  }
  // A reading cut short by the call's time-out tells that, not what it could not see.
  if (!motivo.empty() && !PlazoVencido()) {
    if (timbrado) timbrado->Close();
    texto = std::string(pac::kTimbreNoValido) + ": " + motivo;
    return false;
  }
  if (PlazoVencido()) {
    if (timbrado) timbrado->Close();
    texto = pac::kPlazoAgotadoAlRevisar;
    return false;
  }
  comprobante = datos.tieneAddenda ? pac::ReinsertarAddenda(texto, comprobante) : texto;
  return true;
}

}  // namespace

bool TEcodexEngine::CancelaMultiple(ModoServicio modo, const std::string& rfc, const std::string& integrador,
                                    const std::string& uuid, std::string& texto) {
  int clase = -1;
  const bool ok = Operar(modo, kCancelaMultiple, rfc, kTransaccionFija,
                         {{"UUID", XMLEscape(uuid)}, {"RFC", XMLEscape(rfc)}}, integrador, texto, &clase);
  if (!ok && clase == 0) {
    // The refusal above is the text, unless the second request was sent and no answer told what
    // became of it: then that cancellation may have been made, and the text says so.
    std::string otros;
    if (!CancelaOtros(modo, rfc, integrador, uuid, otros) && TerminaEn(otros, pac::kSinSaberSiCancelo))
      texto += pac::kSinSaberSiCancelo;
  }
  return ok;
}

bool TEcodexEngine::CancelaOtros(ModoServicio modo, const std::string& rfc, const std::string& integrador,
                                 const std::string& uuid, std::string& texto) {
  return Operar(modo, kCancelaOtros, rfc, kTransaccionFija,
                {{"RFCEmisor", XMLEscape(rfc)}, {"RFCReceptor", XMLEscape(rfc)}, {"UUID", XMLEscape(uuid)}},
                integrador, texto);
}

bool TEcodexEngine::RecuperarAcuses(ModoServicio modo, const std::string& rfc, const std::string& integrador,
                                    const std::string& uuid, std::string& texto) {
  return Operar(modo, kAcuse, rfc, kTransaccionFija, {{"RFC", XMLEscape(rfc)}, {"UUID", XMLEscape(uuid)}},
                integrador, texto);
}

bool TEcodexEngine::EstatusCuenta(ModoServicio modo, const std::string& rfc, const std::string& transaccionID,
                                  const std::string& integrador, std::string& texto) {
  return Operar(modo, kCuenta, rfc, kTransaccionFija,
                {{"RFC", XMLEscape(rfc)}, {"TransaccionID", XMLEscape(transaccionID)}}, integrador, texto);
}

bool TEcodexEngine::ObtenerComprobante(ModoServicio modo, const std::string& rfc, const std::string& transaccionID,
                                       const std::string& transaccionOriginal, const std::string& integrador,
                                       const std::string& uuid, std::string& texto,
                                       std::chrono::steady_clock::time_point* limite) {
  return Operar(modo, kDescarga, rfc, kTransaccionFija,
                {{"RFC", XMLEscape(rfc)},
                 {"TransaccionID", XMLEscape(transaccionID)},
                 {"TransaccionOriginal", XMLEscape(transaccionOriginal)},
                 {"UUID", XMLEscape(uuid)}},
                integrador, texto, nullptr, nullptr, limite);
}

TEcodexEngine& EcodexEngine() {
  static TEcodexEngine motor;
  return motor;
}

std::string IntegradorEcodex(ModoServicio modo) {
  const AjustesSelvar a = CargarAjustesSelvar();
  return modo == ModoServicio::Produccion ? a.ecodex.integradorProduccion : a.ecodex.integradorPruebas;
}

}  // namespace selvar
