// Peak memory of the roads that build a tree from an answer: stamping with Ecodex (against the
// loopback fake) and with Comercio Digital (its answer as received), the download with and
// without the document sent. On each, the densest answer inside the bounds costs no more than a
// genuine answer of the same size, the densest one a CFDI can be (the hydrocarbon expenses
// complement's wells, one to a line). Each call runs in a process of its own, whose high-water
// mark (VmHWM, reset before the call) is its peak. Built without the sanitizers only: their
// shadow memory and quarantine are no measure of what a call holds.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <libxml/parser.h>

#include "CarpetaDePrueba.h"
#include "FacturaDePrueba.h"
#include "FakePac.h"
#include "NombreDeFila.h"
#include "engine/ComercioDigital.h"
#include "engine/Ecodex.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/OpenSSLUtils.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"
#include "engine/cfdUtils.h"
#include "model/FormaXml.h"
#include "model/Plazo.h"
#include "model/XmlDom.h"
#include "platform/AjustesSelvar.h"
#include "platform/HttpCliente.h"

using namespace selvar;
using namespace quenta::prueba;

namespace {

const std::string kCsd = std::string(QUENTA_TEST_DATA) + "/sat/csd/30001000000500003416";

// A sealed invoice of `conceptos` concepts and `pozos` wells: compact as sealed, one well to a
// line as EnLineas gives it.
std::string Sellado(int conceptos, int pozos) {
  static TX509Certificate c;
  static TPKCS8 k;
  static const bool cargado = [] {
    c.LoadFromCertificateFile(kCsd + ".cer");
    return k.LoadFromKeyFile(kCsd + ".key", "12345678a");
  }();
  EXPECT_TRUE(cargado);
  std::string filas;
  for (int i = 0; i < pozos; ++i) filas += "<gceh:Pozos Pozo=\"" + std::string(1, static_cast<char>('0' + i % 10)) + "\"/>";
  std::string xml = oraculo::FacturaDePrueba(conceptos);
  if (pozos > 0)
    xml.insert(xml.rfind("</cfdi:Comprobante>"),
             "<cfdi:Complemento><gceh:GastosHidrocarburos xmlns:gceh=\"http://www.sat.gob.mx/GastosHidrocarburos10\""
             " Version=\"1.0\" NumeroContrato=\"C1\" AreaContractual=\"A1\"><gceh:Erogacion TipoErogacion=\"Costo\""
             " MontocuErogacion=\"1\" Porcentaje=\"1\"><gceh:CentroCostos Campo=\"C\"><gceh:Yacimientos Yacimiento=\"Y\">" +
                 filas + "</gceh:Yacimientos></gceh:CentroCostos></gceh:Erogacion></gceh:GastosHidrocarburos>"
                         "</cfdi:Complemento>");
  TCFD33 cfd;
  EXPECT_TRUE(cfd.CargarDeTexto(xml));
  EXPECT_EQ(cfd.Sellar(c.CertificateText(), k.PrivateKeyText(), c.NotBefore() + std::chrono::hours(24)), "OK");
  return cfd.XML();
}

std::string EnLineas(const std::string& t) { return pac::Reemplazar(t, "/><gceh:Pozos ", "/>\n<gceh:Pozos "); }

const char* const kUuid = "5FB2822E-396D-4725-8521-CDC4BDD20CCF";

std::string Timbre(const std::string& sello) {
  return std::string("<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" UUID=\"") +
         kUuid + "\" FechaTimbrado=\"2026-12-14T10:00:05\" RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + sello +
         "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"/>";
}

std::string Timbrado(const std::string& enviado) {
  std::string xml = enviado;
  const std::string timbre = Timbre(pac::LeerComprobante(enviado).sello);
  if (xml.find("</cfdi:Complemento>") != std::string::npos)
    xml.insert(xml.rfind("</cfdi:Complemento>"), timbre);
  else
    xml.insert(xml.rfind("</cfdi:Comprobante>"), "<cfdi:Complemento>" + timbre + "</cfdi:Complemento>");
  return xml;
}

std::string Sobre(const std::string& cfdi) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><RespuestaTimbraXML "
         "xmlns=\"http://Ecodex.WS.Model/2011/CFDI\"><ComprobanteXML><DatosXML>" + XMLEscape(cfdi) +
         "</DatosXML></ComprobanteXML></RespuestaTimbraXML></s:Body></s:Envelope>";
}

// Rows of elements of sixty attributes, `valor` in each, up to `bytes`, before `marca` in `t`. With
// "123", as dense as the bound lets any text be (an attribute, two nodes, in ten bytes); with "1",
// denser.
std::string ConFilasDensas(std::string t, std::size_t bytes, const std::string& marca, const std::string& valor = "123") {
  std::string fila = "<cfdi:Dato";
  for (int i = 0; i < 60; ++i) fila += " a" + std::to_string(10 + i) + "=\"" + valor + "\"";
  fila += "/>";
  std::string relleno;
  while (t.size() + relleno.size() + fila.size() < bytes) relleno += fila;
  t.insert(t.rfind(marca), relleno);
  return t;
}

long Kb(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linea;
  while (std::getline(f, linea))
    if (linea.rfind(campo, 0) == 0) return std::atol(linea.c_str() + std::strlen(campo));
  return 0;
}

struct Medida {
  double mb = -1;
  bool tomado = false;
  char texto[200] = {0};
};

// `llamada` in a child process: its peak memory above what the process held before it.
Medida Medir(const std::function<bool(std::string&)>& llamada) {
  int tubo[2];
  if (::pipe(tubo) != 0) std::abort();
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long antes = Kb("VmRSS:");
    Medida m;
    std::string texto;
    m.tomado = llamada(texto);
    m.mb = static_cast<double>(Kb("VmHWM:") - antes) / 1024.0;
    std::snprintf(m.texto, sizeof m.texto, "%s", texto.substr(0, 190).c_str());
    if (::write(tubo[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(2);
    ::_exit(0);
  }
  ::close(tubo[1]);
  Medida m;
  const bool leido = ::read(tubo[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  EXPECT_TRUE(leido) << "the child failed, status " << estado;
  return m;
}

// The roads, each an entry of its own.
const char* const kCaminosDeMemoria[] = {"Ecodex", "Comercio Digital", "descarga con el CFDI enviado",
                                         "descarga sin el CFDI enviado", "descarga sin el CFDI enviado, mas densa"};

class MemoriaPorCamino : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MemoriaPorCamino, NingunaRespuestaCuestaMasQueUnaGenuinaDeSuTamano) {
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  FakePac::Opciones opciones;
  opciones.verificarSello = false;
  FakePac ecodex(FakePac::Proveedor::Ecodex, opciones);
  ASSERT_TRUE(ecodex.Activo());
  AjustesPrueba ajustes;
  ajustes.ecodex = ecodex.Url();
  EscribirAjustesPrueba(dir / "Selvar.ini", ajustes);

  // Answers of about 4 MB. Where the document sent bounds the answer, the genuine one is an
  // invoice of that size; without it, the densest a CFDI can be: wells, one to a line (a node for
  // each 5.75 bytes).
  const std::size_t uno = Timbrado(Sellado(1, 0)).size(), dos = Timbrado(Sellado(2, 0)).size();
  const std::string factura = Sellado(static_cast<int>((4u << 20) / (dos - uno)), 0);
  const std::string genuina = Timbrado(factura);
  const std::size_t bytes = genuina.size();
  const std::string pozos = Sellado(1, static_cast<int>(bytes / 23));
  const std::string densa = EnLineas(Timbrado(pozos));
  // The hostile ones, of the same size: a genuine document of a quarter of it, sent and stamped,
  // then rows as dense as any text may be, or denser.
  const std::string pequeno = Sellado(static_cast<int>((1u << 20) / (dos - uno)), 0);
  const std::string hostil = ConFilasDensas(Timbrado(pequeno), bytes, "</cfdi:Comprobante>");
  const std::string masDensa = ConFilasDensas(Timbrado(pequeno), bytes, "</cfdi:Comprobante>", "1");
  ASSERT_GT(hostil.size() + 1000, bytes);
  ASSERT_EQ(xml::MotivoFormaExcesiva(hostil), "") << "inside the bound that holds for any text";
  // The stamp alone, holding such rows.
  std::string timbreHostil = Timbre(pac::LeerComprobante(pequeno).sello);
  timbreHostil.replace(timbreHostil.size() - 2, 2, "></tfd:TimbreFiscalDigital>");
  timbreHostil = ConFilasDensas(timbreHostil, bytes, "</tfd:TimbreFiscalDigital>");

  auto ecodexTimbra = [&](const std::string& sellado, const std::string& cfdi) {
    return [&, sellado, cfdi](std::string& texto) {
      ecodex.Programar("TimbraXML", R"({"tipo": "cuerpo", "cuerpo": )" + JsonTexto(Sobre(cfdi)) + "}", 1);
      TCFD33 cfd;
      if (!cfd.CargarDeTexto(sellado)) return false;
      std::string comprobante = cfd.XML();
      const pac::DatosComprobante datos = pac::LeerComprobante(cfd.Document.dom()->doc());
      xml::XmlDocument timbrado;
      return EcodexEngine().TimbraXML(ModoServicio::Pruebas, comprobante, datos, IntegradorEcodex(ModoServicio::Pruebas),
                                      "882", texto, &timbrado);
    };
  };
  auto cdTimbra = [&](const std::string& sellado, const std::string& cuerpo) {
    return [&, sellado, cuerpo](std::string& texto) {
      return RespuestaTimbradoCD({"codigo: 000"}, cuerpo, pac::LeerComprobante(sellado).sello, texto);
    };
  };
  auto descarga = [&](const std::string& descargado, const std::string* sellado) {
    return [&, descargado, sellado](std::string& texto) {
      std::string aGuardar;
      xmlDoc* d = sellado ? xmlReadMemory(sellado->data(), static_cast<int>(sellado->size()), nullptr, nullptr,
                                          XML_PARSE_NONET | XML_PARSE_HUGE)
                          : nullptr;
      texto = pac::MotivoDescargaInvalida(descargado, kUuid, aGuardar, d);
      if (d) xmlFreeDoc(d);
      return texto.empty();
    };
  };
  struct Caso {
    const char* camino;
    std::function<bool(std::string&)> genuina, hostil;
    // Beyond what the document sent, a stamp alone or any text may hold: refused before its tree
    // is built, so it costs a fraction of the genuine answer.
    bool antesDelArbol = true;
  };
  const Caso casos[] = {
      {"Ecodex", ecodexTimbra(factura, genuina), ecodexTimbra(pequeno, hostil)},
      // A Comercio Digital answer is the stamp alone; the genuine answer of that size is the
      // stamped CFDI the other road receives.
      {"Comercio Digital", ecodexTimbra(factura, genuina), cdTimbra(pequeno, timbreHostil)},
      {"descarga con el CFDI enviado", descarga(genuina, &factura), descarga(hostil, &pequeno)},
      {"descarga sin el CFDI enviado", descarga(densa, nullptr), descarga(hostil, nullptr), false},
      {"descarga sin el CFDI enviado, mas densa", descarga(densa, nullptr), descarga(masDensa, nullptr)},
  };
  const double mbRespuesta = static_cast<double>(bytes) / (1024.0 * 1024.0);
  ASSERT_LT(std::max(densa.size(), bytes) - std::min(densa.size(), bytes), bytes / 100) << "the same size";
  static_assert(std::size(casos) == std::size(kCaminosDeMemoria));
  const Caso& c = casos[GetParam()];
  ASSERT_STREQ(c.camino, kCaminosDeMemoria[GetParam()]);
  {
    const Medida g = Medir(c.genuina);
    ecodex.Esperar();
    const Medida h = Medir(c.hostil);
    ecodex.Esperar();
    std::printf("%-40s answer %.1f MB: genuine %.1f MB (%.1fx), hostile %.1f MB (%.1fx): %s\n", c.camino, mbRespuesta,
                g.mb, g.mb / mbRespuesta, h.mb, h.mb / mbRespuesta, h.texto);
    EXPECT_TRUE(g.tomado) << g.texto;
    EXPECT_FALSE(h.tomado);
    EXPECT_GT(g.mb, 0);
    // A small margin: a tenth, and what a process's few pages of bookkeeping may add.
    EXPECT_LE(h.mb, g.mb * 1.1 + 2) << h.texto;
    if (c.antesDelArbol) {
      EXPECT_LE(h.mb, g.mb / 2) << h.texto;
    }
  }
  ::unsetenv("QUENTA_TEMP");
}

INSTANTIATE_TEST_SUITE_P(Caminos, MemoriaPorCamino, ::testing::Range<std::size_t>(0, std::size(kCaminosDeMemoria)),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                           return NombreDeFila(kCaminosDeMemoria[i.param]);
                         });

}  // namespace

namespace {

// The processor time the calling thread has used in user mode (a system call: no shift of the
// process's clocks touches it), in seconds. The kernel's share (page faults above all, dearer in a
// forked child whose pages are shared) depends on the machine; what the job's own passes cost does not.
double SegundosDeProcesador() {
  rusage r{};
  ::getrusage(RUSAGE_THREAD, &r);
  return static_cast<double>(r.ru_utime.tv_sec) + static_cast<double>(r.ru_utime.tv_usec) / 1e6;
}

// What a download job did in a child process of its own.
struct Descarga {
  int codigo = -1;            // 0, or the code of the job's error
  double mb = -1;             // peak memory above what the process held before the job
  double huecoMaximo = -1;    // the longest stretch of processor time without a reading of the clock
  int lecturas = 0;           // the clock's readings from the job's first to its end
  char texto[200] = {0};      // the job's failure text
};

// Runs the download job `job` in a child process. The engine's clock is the real one, read by the
// job's deadline as always; each reading also notes the thread's processor time, so the longest
// stretch of work between two readings (or after the last) is known: wherever the deadline falls,
// the job notices it within that stretch. A transfer is left out: libcurl ends it at the deadline.
// With `cortarEn` >= 0 the clock jumps an hour ahead from that reading on: the deadline falls there.
Descarga DescargarEnOtroProceso(const std::string& job, int cortarEn = -1) {
  int tubo[2];
  if (::pipe(tubo) != 0) std::abort();
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    Descarga d;
    double ultima = -1;
    auto red = selvar::TiempoEnRed();
    selvar::FijarRelojMonotono([&] {
      const double ahora = SegundosDeProcesador();
      // A stretch that holds a transfer is the HTTP client's, which keeps its own time-out.
      if (ultima >= 0 && selvar::TiempoEnRed() == red) d.huecoMaximo = std::max(d.huecoMaximo, ahora - ultima);
      red = selvar::TiempoEnRed();
      ultima = ahora;
      auto t = std::chrono::steady_clock::now();
      if (cortarEn >= 0 && d.lecturas >= cortarEn) t += std::chrono::hours(1);
      ++d.lecturas;
      return t;
    });
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long antes = Kb("VmRSS:");
    {
      const selvar::BitacoraDeUnJob bitacora;
      const selvar::AjustesDeUnJob ajustes;
      try {
        selvar::ProcesoRecuperarCFD(job);
        d.codigo = selvar::Estado().ErrorCode;
      } catch (const selvar::SelvarError& e) {
        d.codigo = e.Codigo();
        std::snprintf(d.texto, sizeof d.texto, "%s", e.Detalle().substr(0, 190).c_str());
      } catch (const std::exception& e) {
        std::snprintf(d.texto, sizeof d.texto, "(sin codigo) %s", e.what());
      }
    }
    d.huecoMaximo = std::max(d.huecoMaximo, SegundosDeProcesador() - ultima);
    d.mb = static_cast<double>(Kb("VmHWM:") - antes) / 1024.0;
    if (::write(tubo[1], &d, sizeof d) != static_cast<ssize_t>(sizeof d)) ::_exit(2);
    ::_exit(0);
  }
  ::close(tubo[1]);
  Descarga d;
  const bool leido = ::read(tubo[0], &d, sizeof d) == static_cast<ssize_t>(sizeof d);
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  EXPECT_TRUE(leido) << "the child failed, status " << estado;
  return d;
}

// The text as the download writes it: every line ended by CR LF (a CR LF, a CR or a LF each end
// one), a last line without its end given one.
std::string EnLineasCRLF(const std::string& t) {
  // At most twice the text; written through a pointer, with no call per byte: the texts here run
  // to 30 MiB, in code built without optimisation.
  std::string s(2 * t.size() + 2, '\0');
  char* o = s.data();
  const char* p = t.data();
  const char* const fin = p + t.size();
  while (p < fin) {
    if (*p == '\r' || *p == '\n') {
      *o++ = '\r';
      *o++ = '\n';
      if (*p == '\r' && p + 1 < fin && p[1] == '\n') ++p;
      ++p;
    } else {
      *o++ = *p++;
    }
  }
  if (o != s.data() && o[-1] != '\n') {
    *o++ = '\r';
    *o++ = '\n';
  }
  s.resize(static_cast<std::size_t>(o - s.data()));
  return s;
}

// `pieza` `veces` times over, doubled up rather than appended piece by piece.
std::string Repetido(const std::string& pieza, std::size_t veces) {
  if (veces == 0) return {};
  std::string s;
  s.reserve(pieza.size() * veces);
  s = pieza;
  std::size_t hechas = 1;
  while (hechas * 2 <= veces) {
    s += s;
    hechas *= 2;
  }
  s.append(s, 0, (veces - hechas) * pieza.size());
  return s;
}

// The blank text a download's answer is padded with.
struct Relleno {
  const char* nombre;
  std::string pieza;
};
// Spaces first: the cost of the others is measured against theirs.
const Relleno kRellenos[] = {{"espacios", " "}, {"LF", "\n"}, {"CR LF", "\r\n"}};

// One padding, with or without the document sent named (XMLEnviado), at one size: 8 MiB, or 30
// MiB (a heavy case: skipped under the sanitizers and in the date-shifted run).
struct CasoBlancos {
  std::string nombre;
  const Relleno* relleno;
  bool conEnviado;
  std::size_t bytes;
};
std::vector<CasoBlancos> CasosBlancos() {
  std::vector<CasoBlancos> casos;
  for (const int mib : {8, 30})
    for (const Relleno& r : kRellenos)
      for (const bool conEnviado : {false, true})
        casos.push_back({std::string(r.nombre) + (conEnviado ? " con XMLEnviado " : " sin XMLEnviado ") +
                             std::to_string(mib) + "MiB",
                         &r, conEnviado, static_cast<std::size_t>(mib) << 20});
  return casos;
}

void PrintTo(const CasoBlancos& c, std::ostream* os) { *os << c.nombre; }
class DescargaConBlancos : public ::testing::TestWithParam<CasoBlancos> {};

// A genuine stamped CFDI padded inside its Complemento, after the stamp, with blank text of
// `bytes` in all: schema-valid, covered by no seal. The download stores it as the provider sent
// it, within its time-out, at the cost of the same document padded with spaces; with the document
// sent named (XMLEnviado) and without.
TEST_P(DescargaConBlancos, SeGuardaTalCualEnSuPlazoYSuMemoria) {
  const CasoBlancos& c = GetParam();
  const std::size_t bytes = c.bytes;
  const bool conEnviado = c.conEnviado;
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  FakePac::Opciones opciones;
  opciones.verificarSello = false;
  FakePac ecodex(FakePac::Proveedor::Ecodex, opciones);
  ASSERT_TRUE(ecodex.Activo());
  AjustesPrueba ajustes;
  ajustes.ecodex = ecodex.Url();
  // Never reached by a transfer on a busy machine: the stretches between the clock's readings
  // tell where any deadline would fall.
  ajustes.segundosTotal = 600;
  EscribirAjustesPrueba(dir / "Selvar.ini", ajustes);

  const std::string sellado = Sellado(3, 0);
  const std::string enviado = dir / "enviado.xml";
  CarpetaDePrueba::Escribir(enviado, sellado);
  const std::string timbrado = Timbrado(sellado);
  ASSERT_EQ(timbrado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante", 0), 0u);
  const std::size_t cierre = timbrado.rfind("</cfdi:Complemento>");
  ASSERT_NE(cierre, std::string::npos);
  // What the job may take beyond the moment its deadline falls, in processor time: the benchmark's
  // margin. The longest stretch left is the parser growing one text node of the answer (a copy of
  // at most the 32 MiB an answer may hold): a tenth or two of a second at 30 MiB, where the per-line
  // split took seconds at 8 MiB.
  constexpr double kMargen = 0.5;

  const std::string destino = dir / "Recuperacion.xml";
  const std::string job = dir / "Recupera.ini";
  CarpetaDePrueba::Escribir(job, "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n" +
                                     (conEnviado ? "XMLEnviado=" + enviado + "\r\n" : std::string()) +
                                     "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + kUuid + "\r\n");
  // The document padded with `r`, its answer, and the download of it (cut at the reading `corte`,
  // when given).
  auto documento = [&](const Relleno& r) {
    std::string d = timbrado;
    return d.insert(cierre, Repetido(r.pieza, (bytes - d.size()) / r.pieza.size()));
  };
  auto respuesta = [](const std::string& d) {
    return R"({"tipo": "cuerpo", "cuerpo": )" +
           JsonTexto("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                     "<RespuestaObtenerComprobante xmlns=\"http://Ecodex.WS.Model/2011/CFDI\"><ComprobanteXML>"
                     "<DatosXML>" + XMLEscape(d) + "</DatosXML></ComprobanteXML></RespuestaObtenerComprobante>"
                     "</s:Body></s:Envelope>") + "}";
  };
  auto descargar = [&](const std::string& r, int corte = -1) {
    std::filesystem::remove(destino);
    ecodex.Programar("ObtenerComprobante", r, 1);
    const Descarga d = DescargarEnOtroProceso(job, corte);
    ecodex.Esperar();
    return d;
  };

  // The cost of the same document padded with spaces.
  double mbEspacios = 0;
  if (c.relleno != &kRellenos[0]) {
    const Descarga espacios = descargar(respuesta(documento(kRellenos[0])));
    ASSERT_EQ(espacios.codigo, 0) << espacios.texto;
    mbEspacios = espacios.mb;
  }
  const std::string rellenado = documento(*c.relleno);
  const std::string r = respuesta(rellenado);
  const std::string esperado = EnLineasCRLF(rellenado);
  const Descarga libre = descargar(r);
  std::printf("%-8s %-16s %4zu MiB: %.1f MB, longest stretch %.3f s of %d readings\n", c.relleno->nombre,
              conEnviado ? "con XMLEnviado" : "sin XMLEnviado", bytes >> 20, libre.mb, libre.huecoMaximo,
              libre.lecturas);
  ASSERT_EQ(libre.codigo, 0) << libre.texto;
  // Unaltered: no blank taken out or added, the lines ended as the write ends every line.
  EXPECT_TRUE(CarpetaDePrueba::Leer(destino) == esperado) << "stored altered";
  EXPECT_LE(libre.huecoMaximo, kMargen);
  if (c.relleno != &kRellenos[0]) {
    EXPECT_LE(libre.mb, 2 * mbEspacios);
  }

  // The deadline falling at the last reading: nothing stored, nothing left beside it, and the
  // time-out said. (Once, at the smaller size: where it falls does not depend on the size.)
  if (bytes <= (std::size_t{8} << 20)) {
    const Descarga cortada = descargar(r, libre.lecturas - 1);
    EXPECT_EQ(cortada.codigo, 7);
    EXPECT_STREQ(cortada.texto, pac::kPlazoAgotadoAlRevisar);
    EXPECT_FALSE(std::filesystem::exists(destino));
    for (const auto& a : std::filesystem::directory_iterator(dir.Ruta()))
      EXPECT_NE(a.path().filename().string().rfind("Recuperacion", 0), 0u) << a.path();
  }
  ::unsetenv("QUENTA_TEMP");
}

INSTANTIATE_TEST_SUITE_P(Rellenos, DescargaConBlancos, ::testing::ValuesIn(CasosBlancos()), PorNombreDeFila());

}  // namespace
