// Stamping calls (TEcodexEngine::TimbraXML against the loopback fake, total time-out 3 s) whose
// answer is hostile, each beside a genuine answer of the same size: wall time and peak memory of
// the call. Each call runs in a process of its own, so that its peak is its own.
// Built with the tests, not run by ctest at full size:
//   build/tests/selvar_respuesta_hostil_bench              (full sizes: 0.8 to 32 MB)
//   build/tests/selvar_respuesta_hostil_bench --escala=0.02 (tiny; what CI runs)
//   build/tests/selvar_respuesta_hostil_bench --caminos    (every road's whole job at a 3 s time-out;
//                                                          --forma="lineas CR LF" runs one shape,
//                                                          --parte=K/N every Nth shape from the Kth)
// --parte=K/N runs every Nth call from the Kth without --caminos too.
// With --caminos it times, instead, each job that reads a provider's answer (Ecodex stamping,
// Comercio Digital stamping, the download with and without XMLEnviado, balance, cancellation,
// acknowledgement) side by side, with a 30 MiB answer of each shape of the linearity check and
// blanks inside a genuine CFDI's Complemento; the largest time past the time-out is the margin.
// Columns: the answer's bytes, the call's wall time, its peak memory above what the process held
// before the call (MB and as a multiple of the answer), and how it ended. Exit status 1 when a
// hostile answer is taken, a genuine one refused (at full size a genuine answer too large to read
// within 3 s here may end as a late one), or (at full size) a call outlasts the time-out plus the
// margin.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CarpetaDePrueba.h"
#include "FacturaDePrueba.h"
#include "FakePac.h"
#include "engine/Ecodex.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/OpenSSLUtils.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"
#include "engine/cfdUtils.h"
#include "platform/AjustesSelvar.h"
#include "platform/HttpCliente.h"
#include "model/XmlDom.h"

using namespace selvar;
using namespace quenta::prueba;

namespace {

constexpr long kTotal = 3;             // the settings' total time-out, seconds
constexpr double kMargen = 0.5;        // what the call may take beyond it, seconds
const std::string kCsd = std::string(QUENTA_TEST_DATA) + "/sat/csd/30001000000500003416";

struct Credencial {
  std::string certificado, llave;
  FechaUTC ahora;
};

const Credencial& Cred() {
  static const Credencial cred = [] {
    TX509Certificate c;
    c.LoadFromCertificateFile(kCsd + ".cer");
    TPKCS8 k;
    k.LoadFromKeyFile(kCsd + ".key", "12345678a");
    return Credencial{c.CertificateText(), k.PrivateKeyText(), c.NotBefore() + std::chrono::hours(24)};
  }();
  return cred;
}

// A sealed invoice of `conceptos` concepts, as sent.
std::string Sellado(int conceptos) {
  TCFD33 cfd;
  cfd.CargarDeTexto(oraculo::FacturaDePrueba(conceptos));
  if (cfd.Sellar(Cred().certificado, Cred().llave, Cred().ahora) != "OK") std::abort();
  return cfd.XML();
}

// `enviado` with a stamp of its seal in the tax authority's form, `extra` on the stamp.
std::string Timbrado(const std::string& enviado, const std::string& extra = "") {
  const std::string sello = pac::LeerComprobante(enviado).sello;
  std::string xml = enviado;
  xml.insert(xml.rfind("</cfdi:Comprobante>"),
             "<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\""
             " Version=\"1.1\" UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-14T10:00:05\""
             " RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + sello +
             "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"" + extra + "/></cfdi:Complemento>");
  return xml;
}

std::string Sobre(const std::string& cfdi) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><RespuestaTimbraXML "
         "xmlns=\"http://Ecodex.WS.Model/2011/CFDI\"><ComprobanteXML><DatosXML>" + XMLEscape(cfdi) +
         "</DatosXML></ComprobanteXML></RespuestaTimbraXML></s:Body></s:Envelope>";
}

// Concepts whose genuine answer is about `bytes` long.
int ConceptosPara(std::size_t bytes) {
  static const std::size_t uno = Sobre(Timbrado(Sellado(1))).size(), dos = Sobre(Timbrado(Sellado(2))).size();
  return bytes <= uno ? 1 : static_cast<int>((bytes - uno) / (dos - uno)) + 1;
}

struct Caso {
  std::string nombre;
  long total = kTotal;  // the call's total time-out
  std::string enviado;  // the sealed CFDI the call sends
  std::string cuerpo;   // the provider's answer
  bool genuina;
};

Caso Hacer(std::string nombre, std::string enviado, std::string cuerpo, bool genuina) {
  Caso c;
  c.nombre = std::move(nombre);
  c.enviado = std::move(enviado);
  c.cuerpo = std::move(cuerpo);
  c.genuina = genuina;
  return c;
}

// Hidden attributes: `n` of them inside an internal entity that the stamp's element references.
Caso ConEntidad(std::size_t n) {
  std::string atributos;
  for (std::size_t i = 0; i < n; ++i) atributos += " a" + std::to_string(i) + "='1'";
  const std::string enviado = Sellado(10);
  std::string t = Timbrado(enviado);
  t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE cfdi:Comprobante [<!ENTITY x \"<e" + atributos + "/>\">]>" +
      t.substr(t.find("<cfdi:Comprobante"));
  t.insert(t.find("<cfdi:Complemento>"), "&x;");
  return Hacer("atributos ocultos en una entidad", enviado, Sobre(t), false);
}

// Hidden attributes: `n` of them written in UTF-7, where "=" and the quotes are base64 letters.
Caso EnUTF7(std::size_t n) {
  std::string atributos;
  for (std::size_t i = 0; i < n; ++i) atributos += " a" + std::to_string(i) + "+AD0AIgAx-\"";
  const std::string enviado = Sellado(10);
  std::string t = Timbrado(enviado, atributos);
  t = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + t.substr(t.find("<cfdi:Comprobante"));
  return Hacer("atributos ocultos en UTF-7", enviado, Sobre(t), false);
}

// Namespace declarations: `porElemento` on every element of an invoice of about `bytes`. One on
// each element stays within the bound and changes no content: such an answer is the document sent.
Caso Espacios(std::size_t bytes, int porElemento, const char* nombre) {
  std::string declaraciones;
  for (int i = 0; i < porElemento; ++i) declaraciones += " xmlns:p" + std::to_string(i) + "=\"urn:p\"";
  const int conceptos = ConceptosPara(bytes / (porElemento > 1 ? 8 : 2));
  const std::string enviado = Sellado(conceptos);
  std::string t = Timbrado(enviado);
  std::string inflado;
  inflado.reserve(bytes);
  for (std::size_t i = 0; i < t.size(); ++i) {
    inflado += t[i];
    if (t[i] == '<' && i + 5 < t.size() && t.compare(i + 1, 5, "cfdi:") == 0 && inflado.size() < bytes) {
      const std::size_t fin = t.find_first_of(" />", i);
      inflado.append(t, i + 1, fin - i - 1);
      inflado += declaraciones;
      i = fin - 1;
    }
  }
  return Hacer(nombre, enviado, Sobre(inflado), porElemento == 1);
}

// The document sent, stamped, then one value changed at its end: refused only after the whole
// document is read and compared.
Caso Cambiado(std::size_t bytes) {
  const std::string enviado = Sellado(ConceptosPara(bytes));
  std::string t = Timbrado(enviado);
  const std::size_t p = t.rfind("NoIdentificacion=\"ART-");
  t[p + 22] = 'X';
  return Hacer("respuesta grande cambiada al final", enviado, Sobre(t), false);
}

// The genuine answer written line by line: a line feed alone after every tag of the document
// inside it, as a pretty-printer ending lines in LF writes it.
Caso LineasLF(std::size_t bytes) {
  const std::string enviado = Sellado(ConceptosPara(bytes * 9 / 10));
  Caso c = Hacer("genuina en lineas LF", enviado, pac::Reemplazar(Sobre(Timbrado(enviado)), "&gt;", "&gt;\n"), true);
  return c;
}

// An undefined entity at the document's start, then a flood of namespace declarations within the
// bounds (one on every element): not well formed from its first line.
Caso ErrorTemprano(std::size_t bytes) {
  // Espacios reaches about three fifths of the size it is given with one declaration per element.
  Caso c = Espacios(bytes * 5 / 3, 1, "error temprano, luego espacios de nombres");
  const std::size_t p = c.cuerpo.find("&lt;cfdi:Emisor");
  c.cuerpo.insert(p, "&amp;x;");
  c.genuina = false;
  return c;
}

// Elements of sixty short attributes each after a genuine document of a quarter of the size:
// about eleven bytes for each attribute, within what a CFDI of that size may hold, far beyond
// the document sent.
Caso AtributosDensos(std::size_t bytes) {
  const std::string enviado = Sellado(ConceptosPara(bytes / 4));
  std::string elemento = "<cfdi:Dato";
  for (int i = 0; i < 60; ++i) elemento += " a" + std::to_string(10 + i) + "=\"1234\"";
  elemento += "/>";
  std::string t = Timbrado(enviado);
  std::string relleno;
  relleno.reserve(bytes);
  while (t.size() + relleno.size() < bytes) relleno += elemento;
  t.insert(t.rfind("</cfdi:Comprobante>"), relleno);
  return Hacer("atributos densos", enviado, Sobre(t), false);
}

Caso Genuina(std::size_t bytes) {
  const std::string enviado = Sellado(ConceptosPara(bytes));
  return Hacer("genuina", enviado, Sobre(Timbrado(enviado)), true);
}

long Kb(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linea;
  while (std::getline(f, linea))
    if (linea.rfind(campo, 0) == 0) return std::atol(linea.c_str() + std::strlen(campo));
  return 0;
}

struct Medida {
  double segundos = 0;
  double red = 0;  // of which inside HTTP transfers (the fake's work, the loopback)
  double mb = 0;
  bool tomado = false;
  char texto[160] = {0};
};

// The call in a child process: its wall time, and its peak memory above what it held before.
Medida Medir(FakePac& fake, const Caso& c) {
  fake.Programar("TimbraXML", R"({"tipo": "cuerpo", "cuerpo": )" + JsonTexto(c.cuerpo) + "}", 1);
  int tubo[2];
  if (::pipe(tubo) != 0) std::abort();
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    // As the stamping job calls it: the sealed document loaded, its text and its tree at hand.
    TCFD33 cfd;
    if (!cfd.CargarDeTexto(c.enviado)) ::_exit(3);
    std::string comprobante = cfd.XML();
    const pac::DatosComprobante datos = pac::LeerComprobante(cfd.Document.dom()->doc());
    xml::XmlDocument timbrado;
    std::string texto;
    // What the parent freed is handed back, so that the call's memory is counted as it is touched.
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long antes = Kb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    const auto red0 = TiempoEnRed();
    Medida m;
    m.tomado = EcodexEngine().TimbraXML(ModoServicio::Pruebas, comprobante, datos,
                                        IntegradorEcodex(ModoServicio::Pruebas), "882", texto, &timbrado);
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.red = std::chrono::duration<double>(TiempoEnRed() - red0).count();
    m.mb = static_cast<double>(Kb("VmHWM:") - antes) / 1024.0;
    std::snprintf(m.texto, sizeof m.texto, "%s", m.tomado ? "tomada" : texto.substr(0, 150).c_str());
    if (::write(tubo[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(2);
    ::_exit(0);
  }
  ::close(tubo[1]);
  Medida m;
  const bool leido = ::read(tubo[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  if (!leido) std::snprintf(m.texto, sizeof m.texto, "the child failed (status %d)", estado);
  fake.Esperar();
  return m;
}

// ---- Every road, whole jobs side by side

const char* const kRfc = "EKU9003173C9";
const char* const kUuidCaminos = "5FB2822E-396D-4725-8521-CDC4BDD20CCF";

std::string Repetir(const std::string& pieza, std::size_t n) {
  std::string s;
  s.reserve(n + pieza.size());
  while (s.size() < n) s += pieza;
  return s;
}

std::string Atributos60() {
  std::string s = "<e";
  for (int i = 0; i < 60; ++i) s += " a" + std::to_string(10 + i) + "=\"1234\"";
  return s + "/>";
}

// The shapes of the linearity check, and blanks (a genuine CFDI padded inside its Complemento).
struct Forma {
  const char* nombre;
  std::function<std::string(std::size_t)> contenido;
};

const std::vector<Forma>& Formas() {
  static const std::vector<Forma> formas = {
      {"blancos LF", [](std::size_t n) { return std::string(n, '\n'); }},
      {"blancos CR LF", [](std::size_t n) { return Repetir("\r\n", n); }},
      {"blancos espacios", [](std::size_t n) { return std::string(n, ' '); }},
      {"lineas LF", [](std::size_t n) { return Repetir("<l>una linea</l>\n", n); }},
      {"lineas CR LF", [](std::size_t n) { return Repetir("<l>una linea</l>\r\n", n); }},
      {"lineas mixtas", [](std::size_t n) { return Repetir("<l>una linea</l>\n<l>otra linea</l>\r\n<l>una mas</l>\r", n); }},
      {"una linea larga", [](std::size_t n) { return "<l>" + std::string(n, 'a') + "</l>"; }},
      {"muchos elementos", [](std::size_t n) { return Repetir("<elemento/>", n); }},
      {"muchos atributos", [](std::size_t n) { return Repetir(Atributos60(), n); }},
      {"valor largo", [](std::size_t n) { return "<e a=\"" + std::string(n, 'v') + "\"/>"; }},
      {"texto largo", [](std::size_t n) { return Repetir("No se pudo timbrar (ya fue) 307 ", n); }},
      {"muchas referencias", [](std::size_t n) { return "<e a=\"" + Repetir("&amp;&#233;", n / 2) + "\">" +
                                                        Repetir("&amp;&lt;&#233;", n / 2) + "</e>"; }},
  };
  return formas;
}

std::string SobreEcodex(const std::string& nombre, const std::string& contenido) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + nombre +
         " xmlns=\"http://Ecodex.WS.Model/2011/CFDI\">" + contenido + "</" + nombre + "></s:Body></s:Envelope>";
}

std::string Accion(const std::string& cuerpo, const std::string& encabezados = "{}") {
  return R"({"tipo": "cuerpo", "encabezados": )" + encabezados + R"(, "cuerpo": )" + JsonTexto(cuerpo) + "}";
}

// One road: the job, the answers of both providers built around a content (the backup's small and
// genuine: the time is the main provider's answer's), and whether a genuine padding is stored.
struct Camino {
  const char* nombre;
  std::function<void(const std::string&)> trabajo;  // runs the job on its job file
  const char* opEcodex;                             // nullptr: Ecodex is not asked
  std::function<std::string(const std::string&)> ecodex;
  const char* opCD;
  std::function<std::string(const std::string&)> cd;
  std::string job;
  bool guardaBlancos = false;  // a genuine CFDI padded with blanks is stored
  bool siempreCero = false;    // ends with 0 whatever the answer (the balance)
};

struct Tiempo {
  double segundos = 0;
  int codigo = -1;
  char texto[120] = {0};
};

// The job in a child process of its own; its wall time from the call to its return.
Tiempo Cronometrar(const Camino& c) {
  int tubo[2];
  if (::pipe(tubo) != 0) std::abort();
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    Tiempo t;
    const auto t0 = std::chrono::steady_clock::now();
    {
      const BitacoraDeUnJob bitacora;
      const AjustesDeUnJob ajustes;
      try {
        c.trabajo(c.job);
        t.codigo = Estado().ErrorCode;
      } catch (const SelvarError& e) {
        t.codigo = e.Codigo();
        std::snprintf(t.texto, sizeof t.texto, "%s", e.Detalle().substr(0, 110).c_str());
      } catch (const std::exception& e) {
        std::snprintf(t.texto, sizeof t.texto, "%s", e.what());
      }
    }
    t.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (::write(tubo[1], &t, sizeof t) != static_cast<ssize_t>(sizeof t)) ::_exit(2);
    ::_exit(0);
  }
  ::close(tubo[1]);
  Tiempo t;
  if (::read(tubo[0], &t, sizeof t) != static_cast<ssize_t>(sizeof t)) std::snprintf(t.texto, sizeof t.texto, "child failed");
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  return t;
}

// `solo` names one shape (empty: all); of those, only the shapes whose place in the list leaves
// `parte` when divided by `partes` run, so that ctest runs the shapes side by side.
int Caminos(double escala, const std::string& solo, std::size_t parte, std::size_t partes) {
  if (!solo.empty() && std::none_of(Formas().begin(), Formas().end(), [&](const Forma& f) { return solo == f.nombre; })) {
    std::fprintf(stderr, "no shape is called \"%s\"\n", solo.c_str());
    return 1;
  }
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  FakePac::Opciones opciones;
  opciones.verificarSello = false;
  FakePac ecodex(FakePac::Proveedor::Ecodex, opciones);
  FakePac cd(FakePac::Proveedor::ComercioDigital, opciones);
  if (!ecodex.Activo() || !cd.Activo()) {
    std::fprintf(stderr, "the fake providers did not start\n");
    return 1;
  }
  AjustesPrueba ajustes;
  ajustes.ecodex = ecodex.Url();
  ajustes.comercioDigital = cd.Url();
  ajustes.caBundle = cd.CaBundle();
  // A tiny run checks outcomes only, on machines of any speed (a sanitizer build).
  ajustes.segundosTotal = escala < 1.0 ? 120 : kTotal;
  EscribirAjustesPrueba(dir / "Selvar.ini", ajustes);

  const std::size_t tamano = static_cast<std::size_t>(30.0 * escala * 1024 * 1024);
  const std::string sellado = Sellado(3);
  const std::string rutaSellado = dir / "sellado.xml";
  const std::string destino = dir / "destino.xml";
  EscribirArchivo(rutaSellado, sellado);
  // The stamped document with the content inside its Complemento, after the stamp.
  auto timbradoCon = [&](const std::string& contenido) {
    std::string t = Timbrado(sellado);
    return t.insert(t.rfind("</cfdi:Complemento>"), contenido);
  };
  auto comprobante = [&](const std::string& nombre) {
    return [&, nombre](const std::string& c) {
      return Accion(SobreEcodex(nombre, "<ComprobanteXML><DatosXML>" + XMLEscape(timbradoCon(c)) +
                                            "</DatosXML></ComprobanteXML>"));
    };
  };
  const std::string csd = std::string(QUENTA_TEST_DATA) + "/sat/csd/30001000000500003416";
  const std::string baseJob = "[Parametros]\r\nMensajes=OFF\r\nXMLDestino=" + destino + "\r\n";
  const std::string ecodexJob = "[Ecodex]\r\nServicio=Produccion\r\nRFC=" + std::string(kRfc) + "\r\nUUID=" +
                                kUuidCaminos + "\r\nTransaccionID=882\r\n";
  auto job = [&](const std::string& nombre, const std::string& texto) {
    const std::string ruta = dir / (nombre + ".ini");
    EscribirArchivo(ruta, texto);
    return ruta;
  };
  auto saldoCD = [](const std::string&) { return Accion("", R"({"codigo": "000", "saldo": "5"})"); };
  auto cancelacionCD = [](const std::string&) { return Accion("<Acuse><EstatusUUID>201</EstatusUUID></Acuse>"); };
  std::vector<Camino> caminos = {
      {"saldo", ProcesoConsultaSaldo, "EstatusCuenta",
       [](const std::string& c) { return Accion(SobreEcodex("RespuestaEstatusCuenta", c + "<TimbresAsignados>1</TimbresAsignados>")); },
       "saldo", saldoCD, job("saldo", baseJob + "PAC=ECODEX\r\n" + ecodexJob), false, true},
      {"timbrado Ecodex", ProcesoTimbrarCFD, "TimbraXML", comprobante("RespuestaTimbraXML"), nullptr, nullptr,
       job("timbrado_ecodex", "[Parametros]\r\nMensajes=OFF\r\nPAC=ECODEX\r\nXMLDestino=" + rutaSellado + "\r\n" + ecodexJob),
       true},
      {"timbrado C. Digital", ProcesoTimbrarCFD, nullptr, nullptr, "timbrar",
       [&](const std::string& c) {
         std::string t = Timbrado(sellado);
         const std::size_t i = t.find("<tfd:TimbreFiscalDigital"), f = t.find("/>", i);
         return Accion(t.substr(i, f - i) + ">" + c + "</tfd:TimbreFiscalDigital>", R"({"codigo": "000"})");
       },
       job("timbrado_cd", "[Parametros]\r\nMensajes=OFF\r\nPAC=COMERCIODIGITAL\r\nXMLDestino=" + rutaSellado +
                              "\r\n[COMERCIODIGITAL]\r\nServicio=Produccion\r\n" + ecodexJob)},
      {"descarga", ProcesoRecuperarCFD, "ObtenerComprobante", comprobante("RespuestaObtenerComprobante"), nullptr,
       nullptr, job("descarga", baseJob + "PAC=ECODEX\r\n" + ecodexJob), true},
      {"descarga+enviado", ProcesoRecuperarCFD, "ObtenerComprobante", comprobante("RespuestaObtenerComprobante"),
       nullptr, nullptr, job("descarga_enviado", baseJob + "PAC=ECODEX\r\nXMLEnviado=" + rutaSellado + "\r\n" + ecodexJob),
       true},
      {"cancelacion", ProcesoCancelarCFD, "CancelaMultiple",
       [](const std::string& c) { return Accion(SobreEcodex("RespuestaCancelaMultiple", c + "<Estatus>Cancelado</Estatus>")); },
       "cancelar", cancelacionCD,
       job("cancelacion", baseJob + "PAC=ECODEX\r\n" + ecodexJob + "Certificado=" + csd + ".cer\r\nLlavePrivada=" +
                              csd + ".key\r\nClaveLlave=12345678a\r\n")},
      {"acuse", ProcesoRecuperaAcuse, "RecuperarAcuses",
       [](const std::string& c) {
         return Accion(SobreEcodex("RespuestaRecuperarAcuse", "<AcuseXML>" + XMLEscape("<Acuse>" + c +
                                   "<EstatusUUID>201</EstatusUUID></Acuse>") + "</AcuseXML>"));
       },
       nullptr, nullptr,
       job("acuse", baseJob + "PAC=ECODEX\r\n[Ecodex]\r\nServicio=Produccion\r\nRFC=" + std::string(kRfc) +
                        "\r\nUUID=0B7E2C4D-9A1F-4E3B-8C5D-6A7B8C9D0E1F\r\n")},
  };

  std::printf("every road at a total time-out of %ld s, answers of %.1f MiB%s: wall seconds of the whole job "
              "(* past the time-out plus %.1f s), and how it ended (0: done; 7: refused or late)\n",
              ajustes.segundosTotal, static_cast<double>(tamano) / (1 << 20),
              escala < 1.0 ? " (tiny run: outcomes only)" : "", kMargen);
  std::printf("%-20s", "answer");
  for (const Camino& c : caminos) std::printf(" %20s", c.nombre);
  std::printf("\n");
  bool bien = true;
  double peor = 0;
  std::map<std::string, double> peorPorCamino;
  for (std::size_t i = 0; i < Formas().size(); ++i) {
    const Forma& f = Formas()[i];
    if ((!solo.empty() && solo != f.nombre) || i % partes != parte) continue;
    const std::string contenido = f.contenido(tamano);
    const bool blancos = std::string(f.nombre).rfind("blancos", 0) == 0;
    std::printf("%-20s", f.nombre);
    std::fflush(stdout);
    for (const Camino& c : caminos) {
      EscribirArchivo(rutaSellado, sellado);
      ecodex.Reiniciar();
      cd.Reiniciar();
      if (c.opEcodex) ecodex.Programar(c.opEcodex, c.ecodex(contenido), 1);
      if (c.opCD) cd.Programar(c.opCD, c.cd(contenido), 1);
      const Tiempo t = Cronometrar(c);
      ecodex.Esperar();
      cd.Esperar();
      const bool tarde = t.segundos > static_cast<double>(kTotal) + kMargen;
      std::printf(" %13.3f%s rc %d", t.segundos, escala >= 1.0 && tarde ? "*" : " ", t.codigo);
      std::fflush(stdout);
      if (escala >= 1.0 && tarde) bien = false;
      peor = std::max(peor, t.segundos);
      peorPorCamino[c.nombre] = std::max(peorPorCamino[c.nombre], t.segundos);
      // What must come out whatever the machine: a genuine CFDI padded with blanks is stored by the
      // download and Ecodex stamping within a time-out that allows it, and the balance always ends with 0.
      if ((c.siempreCero || (escala < 1.0 && blancos && c.guardaBlancos)) && t.codigo != 0) {
        bien = false;
        std::fprintf(stderr, "\n%s / %s: rc %d %s\n", c.nombre, f.nombre, t.codigo, t.texto);
      }
    }
    std::printf("\n");
  }
  std::printf("%-20s", "slowest");
  for (const Camino& c : caminos) std::printf(" %20.3f", peorPorCamino[c.nombre]);
  std::printf("\nslowest of all %.3f s: %.3f s past the time-out\n", peor, peor - static_cast<double>(kTotal));
  // A cancellation through the backup keeps its acknowledgement beside the program: not this run's to leave.
  char exe[4096] = {0};
  if (::readlink("/proc/self/exe", exe, sizeof exe - 1) > 0) {
    std::string carpeta(exe);
    carpeta.erase(carpeta.rfind('/') + 1);
    std::remove((carpeta + "AcuseCancelacion_" + kUuidCaminos + ".xml").c_str());
  }
  ::unsetenv("QUENTA_TEMP");
  ::unsetenv("SELVAR_AJUSTES");
  return bien ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  double escala = 1.0;
  bool caminos = false;
  std::string solo;
  std::size_t parte = 0, partes = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--parte=", 8) == 0 &&
        (std::sscanf(argv[i], "--parte=%zu/%zu", &parte, &partes) != 2 || partes == 0 || parte >= partes)) {
      std::fprintf(stderr, "--parte=K/N takes 0 <= K < N\n");
      return 2;
    }
    if (std::strncmp(argv[i], "--escala=", 9) == 0) escala = std::atof(argv[i] + 9);
    if (std::strcmp(argv[i], "--caminos") == 0) caminos = true;
    if (std::strncmp(argv[i], "--forma=", 8) == 0) solo = argv[i] + 8;
  }
  if (caminos) return Caminos(escala, solo, parte, partes);
  auto bytes = [&](double mb) { return static_cast<std::size_t>(mb * escala * 1024 * 1024); };
  auto cuantos = [&](double n) { return static_cast<std::size_t>(n * escala) + 1; };

  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  FakePac::Opciones opciones;
  opciones.verificarSello = false;
  FakePac ecodex(FakePac::Proveedor::Ecodex, opciones);
  if (!ecodex.Activo()) {
    std::fprintf(stderr, "the fake provider did not start\n");
    return 1;
  }
  AjustesPrueba ajustes;
  ajustes.ecodex = ecodex.Url();
  ajustes.segundosTotal = kTotal;
  EscribirAjustesPrueba(dir / "Selvar.ini", ajustes);

  // Each hostile answer, then a genuine one of the same size.
  std::vector<Caso> casos;
  auto par = [&](Caso hostil) {
    const std::size_t n = hostil.cuerpo.size();
    casos.push_back(std::move(hostil));
    Caso g = Genuina(n);
    casos.push_back(std::move(g));
  };
  par(ConEntidad(cuantos(200000)));
  par(EnUTF7(cuantos(200000)));
  par(Espacios(bytes(30), 30, "espacios de nombres: 30 en cada elemento"));
  par(Espacios(bytes(30), 1, "espacios de nombres: 1 en cada elemento"));
  par(Cambiado(bytes(16)));
  for (const double mb : {0.8, 3.2, 31.5}) par(LineasLF(bytes(mb)));
  par(ErrorTemprano(bytes(30)));
  // Memory whatever the shape: under a time-out long enough to read it all.
  par(AtributosDensos(bytes(30)));
  casos[casos.size() - 2].total = casos.back().total = 60;
  casos[casos.size() - 2].nombre += " (time-out 60 s)";
  casos.back().nombre += " (time-out 60 s)";
  // What the 32 MB cap on an answer costs at most: a genuine answer just under it, read whole
  // (under the settings' default time-out).
  casos.push_back(Genuina(bytes(31.5)));
  casos.back().nombre = "genuina cerca del tope (time-out 90 s)";
  casos.back().total = 90;
  // The same answer under the 3 s time-out: cut where the deadline finds it.
  casos.push_back(casos.back());
  casos.back().nombre = "genuina cerca del tope";
  casos.back().total = kTotal;

  std::printf("total time-out %ld s, margin %.1f s%s\n", kTotal, kMargen,
              escala < 1.0 ? " (tiny run: 120 s, outcomes only)" : "");
  std::printf("%-44s %10s %8s %7s %9s %6s  %s\n", "answer", "bytes", "wall_s", "net_s", "peak_MB", "xsize",
              "outcome");
  bool bien = true;
  for (std::size_t i = 0; i < casos.size(); ++i) {
    if (i % partes != parte) continue;
    const Caso& c = casos[i];
    // A tiny run checks outcomes only, on machines of any speed (a sanitizer build): no time-out
    // should decide them.
    ajustes.segundosTotal = escala < 1.0 ? 120 : c.total;
    EscribirAjustesPrueba(dir / "Selvar.ini", ajustes);
    const Medida m = Medir(ecodex, c);
    const double mbRespuesta = static_cast<double>(c.cuerpo.size()) / (1024.0 * 1024.0);
    std::printf("%-44s %10zu %8.3f %7.3f %9.1f %6.1f  %s\n", c.nombre.c_str(), c.cuerpo.size(), m.segundos, m.red,
                m.mb, m.mb / mbRespuesta, m.texto);
    std::fflush(stdout);
    // The time is judged at full size only: a tiny run (CI) checks the outcomes.
    // A genuine answer may be too large to read within 3 s here: it then ends as a late answer.
    const bool tarde = std::string(m.texto) == pac::kPlazoAgotadoAlRevisar;
    if ((c.genuina ? !m.tomado && !(tarde && escala >= 1.0) : m.tomado) ||
        (escala >= 1.0 && m.segundos > c.total + kMargen))
      bien = false;
  }
  std::fflush(stdout);
  ::unsetenv("QUENTA_TEMP");
  ::unsetenv("SELVAR_AJUSTES");
  return bien ? 0 : 1;
}
