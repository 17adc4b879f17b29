// What reading an answer costs grows with its size, never faster, on every road and operation:
// each shape of answer that once made one step scan again from inside a loop (lines ending in LF
// alone, one long line, many small elements, many attributes, long values, many references, a
// long fault text) is answered by the fake provider at two sizes a factor of four apart, and the
// library's time on the larger (the processor time of the calling thread, where the call runs) is
// at most about four times the smaller's plus a fixed start. Each size is measured a few times and
// its fastest run kept, so that a busy machine slows neither unfairly; a step whose cost grows with the
// square of the size would make the larger cost sixteen times the smaller.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CarpetaDePrueba.h"
#include "FakePac.h"
#include "NombreDeFila.h"
#include "SelvarPrueba.h"
#include "engine/ComercioDigital.h"
#include "engine/Ecodex.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"
#include "engine/cfdUtils.h"
#include "model/Plazo.h"
#include "model/XmlDom.h"
#include "platform/IniFile.h"

using namespace quenta::prueba;
using selvar::ModoServicio;

namespace {

const char* const kRfc = "EKU9003173C9";
const char* const kUuid = "6F1C4B6A-2D3E-4F50-8A9B-0C1D2E3F4A5B";
// The acknowledgement job's folio: no cancellation here ever leaves a local acknowledgement of it.
const char* const kUuidAcuse = "0B7E2C4D-9A1F-4E3B-8C5D-6A7B8C9D0E1F";
const std::string kCSD = std::string(QUENTA_TEST_DATA) + "/sat/csd/";
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers every shape still goes through every operation, small, for what the
// sanitizers see; their cost is no measure of the library's.
constexpr bool kMedir = false;
constexpr std::size_t kPequeno = 16 * 1024;
// Nothing is measured: one run of each is what the sanitizers need.
constexpr int kRepeticiones = 1;
#else
constexpr bool kMedir = true;
constexpr std::size_t kPequeno = 256 * 1024;
constexpr int kRepeticiones = 3;
#endif

// The shape of an answer's content, about `n` bytes of it; each as dense as a CFDI may be, so
// that the byte scan lets it through to every later step.
struct Forma {
  const char* nombre;
  std::function<std::string(std::size_t)> contenido;
};

std::string Repetir(const std::string& pieza, std::size_t n) {
  std::string s;
  s.reserve(n + pieza.size());
  while (s.size() < n) s += pieza;
  return s;
}

std::string Atributos(int cuantos) {
  std::string s = "<e";
  for (int i = 0; i < cuantos; ++i) s += " a" + std::to_string(10 + i) + "=\"1234\"";
  return s + "/>";
}

const std::vector<Forma>& Formas() {
  static const std::vector<Forma> formas = {
      {"lineas LF", [](std::size_t n) { return Repetir("<l>una linea</l>\n", n); }},
      {"lineas CR LF", [](std::size_t n) { return Repetir("<l>una linea</l>\r\n", n); }},
      {"lineas mixtas", [](std::size_t n) { return Repetir("<l>una linea</l>\n<l>otra linea</l>\r\n<l>una mas</l>\r", n); }},
      {"una linea larga", [](std::size_t n) { return "<l>" + std::string(n, 'a') + "</l>"; }},
      {"muchos elementos", [](std::size_t n) { return Repetir("<elemento/>", n); }},
      {"muchos atributos", [](std::size_t n) { return Repetir(Atributos(60), n); }},
      {"valor largo", [](std::size_t n) { return "<e a=\"" + std::string(n, 'v') + "\"/>"; }},
      {"texto largo", [](std::size_t n) { return Repetir("No se pudo timbrar (ya fue) 307 ", n); }},
      {"muchas referencias", [](std::size_t n) { return "<e a=\"" + Repetir("&amp;&#233;", n / 2) + "\">" +
                                                        Repetir("&amp;&lt;&#233;", n / 2) + "</e>"; }},
  };
  return formas;
}

std::string Sobre(const std::string& cuerpo) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + cuerpo +
         "</s:Body></s:Envelope>";
}

std::string Respuesta(const std::string& nombre, const std::string& contenido) {
  return Sobre("<" + nombre + " xmlns=\"http://Ecodex.WS.Model/2011/CFDI\">" + contenido + "</" + nombre + ">");
}

// A CFDI 3.3 that holds the content, as a document answer carries it.
std::string Comprobante(const std::string& contenido) {
  return "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Sello=\"QUJD\">" + contenido +
         "</cfdi:Comprobante>";
}

std::string Falla(const std::string& texto) {
  return Sobre("<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang=\"es-MX\">" + texto +
               "</faultstring></s:Fault>");
}

std::string Crudo(const std::string& cuerpo, const std::string& encabezados = "{}", int estado = 200) {
  return "{\"tipo\": \"cuerpo\", \"estado\": " + std::to_string(estado) + ", \"encabezados\": " + encabezados +
         ", \"cuerpo\": " + JsonTexto(cuerpo) + "}";
}

// One operation: the fake's name for it, the answer it is given built around a content, and the
// call as the library makes it (with what the job then does with a document).
struct Operacion {
  const char* nombre;
  FakePac::Proveedor proveedor;
  const char* operacion;
  std::function<std::string(const std::string&)> respuesta;  // the fake's action
  std::function<void()> llamar;
};

class Linealidad : public ::testing::Test {
 public:
  void SetUp() override {
    ::setenv("QUENTA_TEMP", (dir_ / "tmp").c_str(), 1);
    // Memory a call frees stays with the process: the next run reuses it instead of asking the
    // system for it again, a cost of the machine (and large on a virtual one), not of the library.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    FakePac::Opciones o;
    o.verificarSello = false;
    ecodex_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    cd_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(ecodex_->Activo());
    ASSERT_TRUE(cd_->Activo());
    ajustes_.ecodex = ecodex_->Url();
    ajustes_.comercioDigital = cd_->Url();
    ajustes_.caBundle = cd_->CaBundle();
    TiempoLimite(kSegundosTotal);
    enviado_.CargarDeArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
    // The jobs as the program runs them: through the exports, which write their texts back.
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    for (const char* nombre : {"ConsultaSaldo", "CancelarCFD", "RecuperaAcuseCancelacion"}) {
      exportes_[nombre] = reinterpret_cast<std::uint8_t (*)(const char*)>(::dlsym(biblioteca_, nombre));
      ASSERT_NE(exportes_[nombre], nullptr) << nombre;
    }
  }
  void TearDown() override {
    if (biblioteca_) ::dlclose(biblioteca_);
    ::unsetenv("QUENTA_TEMP");
  }

  // The total time-out of every call; the jobs' own deadline.
  static constexpr long kSegundosTotal = 3;
  void TiempoLimite(long segundos) {
    ajustes_.segundosTotal = segundos;
    EscribirAjustesPrueba(ecodex_->Carpeta() + "/Selvar.ini", ajustes_);
  }

  // A job file as the program writes it for the export `exporte`.
  std::string JobDe(const std::string& exporte) const {
    std::string job = "[Parametros]\r\nPAC=ECODEX\r\nMensajes=OFF\r\nXMLDestino=" + (dir_ / "acuse.xml") +
                      "\r\n[Ecodex]\r\nServicio=Produccion\r\nRFC=" + std::string(kRfc) + "\r\n";
    if (exporte == "CancelarCFD")
      job += "UUID=" + std::string(kUuid) + "\r\nCertificado=" + kCSD + "30001000000500003416.cer\r\nLlavePrivada=" +
             kCSD + "30001000000500003416.key\r\nClaveLlave=12345678a\r\n";
    if (exporte == "RecuperaAcuseCancelacion")
      job += "UUID=" + std::string(kUuidAcuse) + "\r\n";
    const std::string ruta = dir_ / (exporte + ".ini");
    CarpetaDePrueba::Escribir(ruta, job);
    return ruta;
  }

  // Runs a job through its export; its result code.
  int Ejecutar(const std::string& exporte) {
    const std::string job = JobDe(exporte);
    const int codigo = exportes_.at(exporte)(job.c_str());
    // A cancellation's backup keeps the provider's acknowledgement beside the program: not this test's.
    std::error_code ec;
    char exe[4096] = {0};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) > 0) {
      std::string carpeta(exe);
      carpeta.erase(carpeta.rfind('/') + 1);
      std::filesystem::remove(carpeta + "AcuseCancelacion_" + kUuid + ".xml", ec);
    }
    return codigo;
  }

  std::vector<Operacion> Operaciones() {
    const auto ecodex = FakePac::Proveedor::Ecodex;
    const auto cd = FakePac::Proveedor::ComercioDigital;
    const std::string integ = selvar::IntegradorEcodex(ModoServicio::Pruebas);
    auto conTexto = [](std::function<bool(std::string&)> f) {
      return [f] {
        std::string texto;
        f(texto);
      };
    };
    return {
        {"token", ecodex, "ObtenerToken",
         [](const std::string& c) { return Crudo(Respuesta("RespuestaObtenerToken", c + "<Token>abc</Token>")); },
         conTexto([integ](std::string& t) {
           return selvar::EcodexEngine().EstatusCuenta(ModoServicio::Pruebas, kRfc, "1", integ, t);
         })},
        {"timbrado", ecodex, "TimbraXML",
         [](const std::string& c) {
           return Crudo(Respuesta("RespuestaTimbraXML", "<ComprobanteXML><DatosXML>" +
                                                            selvar::XMLEscape(Comprobante(c)) +
                                                            "</DatosXML></ComprobanteXML>"));
         },
         [this, integ] {
           // As the stamping job calls it: the sent document's tree at hand.
           std::string xml = enviado_.XML(), texto;
           selvar::xml::XmlDocument timbrado;
           selvar::EcodexEngine().TimbraXML(ModoServicio::Pruebas, xml,
                                            selvar::pac::LeerComprobante(enviado_.Document.dom()->doc()), integ,
                                            "1", texto, &timbrado);
         }},
        {"cancelacion", ecodex, "CancelaMultiple", RespuestaDeCancelacion,
         conTexto([integ](std::string& t) {
           return selvar::EcodexEngine().CancelaMultiple(ModoServicio::Pruebas, kRfc, integ, kUuid, t);
         })},
        {"cancelacion de otros", ecodex, "CancelaOtros",
         [](const std::string& c) {
           return Crudo(Respuesta("RespuestaCancelaOtros", c + "<Estatus>Enviado a Cancelar</Estatus>"));
         },
         conTexto([integ](std::string& t) {
           return selvar::EcodexEngine().CancelaOtros(ModoServicio::Pruebas, kRfc, integ, kUuid, t);
         })},
        {"acuse", ecodex, "RecuperarAcuses", RespuestaDeAcuse,
         conTexto([integ](std::string& t) {
           return selvar::EcodexEngine().RecuperarAcuses(ModoServicio::Pruebas, kRfc, integ, kUuid, t);
         })},
        {"estado de cuenta", ecodex, "EstatusCuenta", RespuestaDeSaldo,
         conTexto([integ](std::string& t) {
           return selvar::EcodexEngine().EstatusCuenta(ModoServicio::Pruebas, kRfc, "1", integ, t);
         })},
        {"descarga", ecodex, "ObtenerComprobante",
         [](const std::string& c) {
           return Crudo(Respuesta("RespuestaObtenerComprobante", "<ComprobanteXML><DatosXML>" +
                                                                     selvar::XMLEscape(Comprobante(c)) +
                                                                     "</DatosXML></ComprobanteXML>"));
         },
         [integ] {
           // As the download job does: the document's checks follow.
           std::string texto, aGuardar;
           selvar::PlazoDeLlamada plazo(std::chrono::seconds(60));
           if (selvar::EcodexEngine().ObtenerComprobante(ModoServicio::Pruebas, kRfc, "1", "", integ, kUuid, texto))
             selvar::pac::MotivoDescargaInvalida(texto, kUuid, aGuardar);
         }},
        {"falla de Ecodex", ecodex, "TimbraXML", [](const std::string& c) { return Crudo(Falla(c), "{}", 500); },
         [this, integ] {
           std::string xml = enviado_.XML(), texto;
           selvar::EcodexEngine().TimbraXML(ModoServicio::Pruebas, xml, integ, "1", texto);
         }},
        {"timbrado de Comercio Digital", cd, "timbrar",
         [](const std::string& c) {
           return Crudo("<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\">" + c +
                            "</tfd:TimbreFiscalDigital>",
                        R"({"codigo": "000"})");
         },
         [this] {
           std::string texto;
           selvar::TimbrarComercioDigital(ModoServicio::Pruebas, enviado_.XML(), kRfc, "", texto);
         }},
        {"falla de Comercio Digital", cd, "timbrar",
         [](const std::string& c) { return Crudo(c, R"({"codigo": "301", "errmsg": "XML mal formado"})"); },
         [this] {
           std::string texto;
           selvar::TimbrarComercioDigital(ModoServicio::Pruebas, enviado_.XML(), kRfc, "", texto);
         }},
        {"cancelacion de Comercio Digital", cd, "cancelar",
         [](const std::string& c) {
           return Crudo("<Acuse>" + c + "<EstatusUUID>201</EstatusUUID></Acuse>");
         },
         [] {
           std::string texto;
           selvar::EnviarCancelacionComercioDigital(ModoServicio::Pruebas, kRfc, "<Cancelacion/>", "", texto);
         }},
        {"saldo de Comercio Digital", cd, "saldo",
         [](const std::string& c) { return Crudo(c, R"({"codigo": "000", "saldo": "5"})"); },
         [] {
           std::string texto;
           selvar::SaldoComercioDigital(ModoServicio::Produccion, kRfc, "x", texto);
         }},
        // The jobs, whole: both providers, the rewriting of their texts and the job file.
        {"trabajo de saldo", ecodex, "EstatusCuenta", RespuestaDeSaldo, [this] { Ejecutar("ConsultaSaldo"); }},
        {"trabajo de cancelacion", ecodex, "CancelaMultiple", RespuestaDeCancelacion,
         [this] { Ejecutar("CancelarCFD"); }},
        {"trabajo de acuse", ecodex, "RecuperarAcuses", RespuestaDeAcuse,
         [this] { Ejecutar("RecuperaAcuseCancelacion"); }},
    };
  }

  // The processor time the calling thread spent in the fastest of a few calls with the
  // operation's answer built around `contenido`: the library's work (the call runs on its
  // caller's thread), not the fake's, nor the time other processes of a busy machine took.
  double Segundos(const Operacion& op, const std::string& contenido) {
    FakePac& fake = op.proveedor == FakePac::Proveedor::Ecodex ? *ecodex_ : *cd_;
    const std::string accion = op.respuesta(contenido);
    double mejor = 1e9;
    for (int i = 0; i < kRepeticiones; ++i) {
      fake.Reiniciar();
      fake.Programar(op.operacion, accion, 1);
      const double t0 = SegundosDelHilo();
      op.llamar();
      mejor = std::min(mejor, SegundosDelHilo() - t0);
      fake.Esperar();
    }
    return mejor;
  }

  static double SegundosDelHilo() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  static std::string RespuestaDeSaldo(const std::string& c) {
    return Crudo(Respuesta("RespuestaEstatusCuenta", c + "<TimbresAsignados>1</TimbresAsignados>"));
  }
  static std::string RespuestaDeCancelacion(const std::string& c) {
    return Crudo(Respuesta("RespuestaCancelaMultiple", c + "<Estatus>Cancelado</Estatus>"));
  }
  static std::string RespuestaDeAcuse(const std::string& c) {
    return Crudo(Respuesta("RespuestaRecuperarAcuse",
                           "<AcuseXML>" + selvar::XMLEscape("<Acuse>" + c + "<EstatusUUID>201</EstatusUUID></Acuse>") +
                               "</AcuseXML>"));
  }

  CarpetaDePrueba dir_;
  std::unique_ptr<FakePac> ecodex_, cd_;
  AjustesPrueba ajustes_;
  selvar::TCFD33 enviado_;
  void* biblioteca_ = nullptr;
  std::map<std::string, std::uint8_t (*)(const char*)> exportes_;
};

// One shape of answer per entry, each on every operation.
class CadaForma : public Linealidad, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CadaForma, CadaFormaDeRespuestaCuestaSegunSuTamanoEnCadaOperacion) {
  // What any call costs whatever its answer (a request built, a token, a connection), and what
  // the timer can't tell apart on a busy machine.
  constexpr double kArranque = 0.05;
  const Forma& forma = Formas()[GetParam()];
  for (const Operacion& op : Operaciones()) {
    SCOPED_TRACE(op.nombre);
    const double chico = Segundos(op, forma.contenido(kPequeno));
    const double grande = Segundos(op, forma.contenido(4 * kPequeno));
    if (kMedir) {
      EXPECT_LE(grande, 4.0 * 1.5 * chico + kArranque)
        << op.nombre << " / " << forma.nombre << ": " << chico << " s at " << kPequeno / 1024 << " KiB, " << grande
        << " s at four times that";
    }
  }
}

// A shape's name as a test's: its words capitalised and joined.
std::string NombreDeForma(const ::testing::TestParamInfo<std::size_t>& i) { return NombreDeFila(Formas()[i.param].nombre); }

INSTANTIATE_TEST_SUITE_P(Linealidad, CadaForma, ::testing::Range<std::size_t>(0, Formas().size()), NombreDeForma);

}  // namespace

namespace {

// Balance, cancellation and acknowledgement jobs stop their work once a time-out has passed,
// whatever both providers answer, in every shape of the check above, Ecodex's at 1 MiB and at
// 30 MiB (the sanitizers' build, many times slower, at 1 MiB only), the backup's at 1 MiB; and what
// each writes back to its job file is what a genuine answer holds: the texts of two refusals at
// most (8 KiB each, cut with their length), never the answer. A genuine answer (the fake's own) is
// still read, under the time-out of a call that needs its answer. What is counted is the processor
// time the job's thread spends once Ecodex's time-out has passed: a busy machine makes a job wait
// for a processor, never adds to that time, so the verdict is the same on a quiet machine and a
// loaded one.
// `ecodex` and `cd`: the operations whose answers are shaped (`cd` null: the job asks only Ecodex).
// The processor time the calling thread spends from `plazo` after its creation until Segundos()
// is read: a watcher reads the thread's clock when that moment comes. A watcher that wakes late on
// a busy machine only counts less.
class ProcesadorTrasElPlazo {
 public:
  explicit ProcesadorTrasElPlazo(std::chrono::milliseconds plazo) {
    ::pthread_getcpuclockid(::pthread_self(), &reloj_);
    const auto momento = std::chrono::steady_clock::now() + plazo;
    vigia_ = std::thread([this, momento] {
      std::unique_lock<std::mutex> candado(mutex_);
      if (cv_.wait_until(candado, momento, [this] { return terminado_; })) return;
      alPlazo_ = Leer();
    });
  }
  ~ProcesadorTrasElPlazo() { Terminar(); }
  double Segundos() {
    const double fin = Leer();
    Terminar();
    return alPlazo_ < 0 ? 0.0 : std::max(0.0, fin - alPlazo_);
  }

 private:
  double Leer() const {
    timespec t{};
    ::clock_gettime(reloj_, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  void Terminar() {
    {
      std::lock_guard<std::mutex> candado(mutex_);
      terminado_ = true;
    }
    cv_.notify_all();
    if (vigia_.joinable()) vigia_.join();
  }

  clockid_t reloj_{};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool terminado_ = false;
  std::thread vigia_;
  double alPlazo_ = -1.0;
};

void TerminaEnSuPlazo(Linealidad& prueba, FakePac& ecodex, FakePac& cd, const std::string& exporte,
                      const char* opEcodex, const std::function<std::string(const std::string&)>& respuesta,
                      const char* opCD, const std::function<std::string(const std::string&)>& respuestaCD,
                      const std::string& carpeta, std::size_t tamano, const Forma* soloForma) {
  // The work a job does once Ecodex's time-out has passed: its last log lines, the job file, and
  // the backup's exchange of at most 1 MiB.
  constexpr double kMargen = 0.8;
  // Two refusals' texts of 8 KiB, cut with their length, each written twice (ErrorCad, ErrorExt).
  constexpr std::uintmax_t kMaxJob = 40 * 1024;
  const std::string ruta = carpeta + "/" + exporte + ".ini";
  const std::string acuse = carpeta + "/acuse.xml";
  if (!soloForma) {
    // Both answers must come: under the time-out of a call that needs its answer.
    SCOPED_TRACE(exporte + ", respuestas genuinas");
    prueba.TiempoLimite(kSegundosConRespuesta);
    ecodex.Reiniciar();
    cd.Reiniciar();
    ecodex.Programar(opEcodex, respuesta(""), 1);
    if (opCD) cd.Programar(opCD, respuestaCD(""), 1);
    EXPECT_EQ(prueba.Ejecutar(exporte), 0);
    const selvar::IniFile job(ruta);
    if (exporte == "ConsultaSaldo") {
      EXPECT_EQ(job.ReadString("Saldo", "Datos"), "OK");
    } else {
      EXPECT_EQ(job.ReadString("Parametros", "ErrorExt").find("se agoto"), std::string::npos);
    }
    return;
  }
  prueba.TiempoLimite(Linealidad::kSegundosTotal);
  {
    for (const Forma& forma : Formas()) {
      if (&forma != soloForma) continue;
      SCOPED_TRACE(exporte + ", " + forma.nombre + ", " + std::to_string(tamano >> 20) + " MiB");
      const std::string contenido = forma.contenido(tamano);
      ecodex.Reiniciar();
      cd.Reiniciar();
      std::filesystem::remove(acuse);
      ecodex.Programar(opEcodex, respuesta(contenido), 1);
      // The backup's answer of the same shape, at most 1 MiB: its exchange, after Ecodex's, counts
      // within the margin, and 30 MiB of it again would only double what the fake moves.
      if (opCD) cd.Programar(opCD, respuestaCD(tamano > (std::size_t{1} << 20) ? forma.contenido(std::size_t{1} << 20) : contenido), 1);
      ProcesadorTrasElPlazo medida(std::chrono::seconds(Linealidad::kSegundosTotal));
      const int codigo = prueba.Ejecutar(exporte);
      const double despues = medida.Segundos();
      EXPECT_LE(despues, kMargen) << despues << " s of processor time after the time-out";
      EXPECT_LE(std::filesystem::file_size(ruta), kMaxJob);
      // The balance job ends with 0 once Ecodex was asked, whatever it answered; the job file
      // then holds its text.
      if (exporte == "ConsultaSaldo") {
        EXPECT_EQ(codigo, 0);
        EXPECT_FALSE(selvar::IniFile(ruta).ReadString("Saldo", "Datos").empty());
      }
      if (std::filesystem::exists(acuse)) {
        EXPECT_LE(std::filesystem::file_size(acuse), selvar::pac::kMaxAcuse);
      }
      ecodex.Esperar();
      cd.Esperar();
    }
  }
}

constexpr std::size_t kUnMiB = std::size_t{1} << 20;
// The sanitizers' build, many times slower, runs the 1 MiB answers only.
#if defined(__SANITIZE_ADDRESS__)
#define SOLO_SIN_SANITIZADORES() GTEST_SKIP() << "30 MiB answers: not under the sanitizers"
#else
#define SOLO_SIN_SANITIZADORES() (void)0
#endif

// One operation's job with one shape of answer (none: genuine answers) at one size.
struct CasoPlazo {
  std::string nombre;
  const char* exporte;
  const Forma* forma;
  std::size_t tamano;
};
void PrintTo(const CasoPlazo& c, std::ostream* os) { *os << c.nombre; }

std::vector<CasoPlazo> CasosPlazo() {
  std::vector<CasoPlazo> casos;
  for (const char* exporte : {"ConsultaSaldo", "CancelarCFD", "RecuperaAcuseCancelacion"}) {
    casos.push_back({std::string(exporte) + " respuestas genuinas", exporte, nullptr, kUnMiB});
    for (const std::size_t tamano : {kUnMiB, 30 * kUnMiB})
      for (const Forma& f : Formas())
        casos.push_back({std::string(exporte) + " " + f.nombre + " " + std::to_string(tamano >> 20) + "MiB", exporte, &f,
                         tamano});
  }
  return casos;
}

class PlazoDelTrabajo : public Linealidad, public ::testing::WithParamInterface<CasoPlazo> {};

TEST_P(PlazoDelTrabajo, CadaTrabajoTerminaEnSuPlazoConCadaFormaDeRespuesta) {
  const CasoPlazo& c = GetParam();
  if (c.tamano > kUnMiB) SOLO_SIN_SANITIZADORES();
  const std::string exporte = c.exporte;
  const std::string carpeta = dir_.Ruta();
  if (exporte == "ConsultaSaldo") {
    TerminaEnSuPlazo(*this, *ecodex_, *cd_, exporte, "EstatusCuenta", Linealidad::RespuestaDeSaldo, "saldo",
                     [](const std::string& x) { return Crudo(x, R"({"codigo": "000", "saldo": "5"})"); }, carpeta,
                     c.tamano, c.forma);
  } else if (exporte == "CancelarCFD") {
    TerminaEnSuPlazo(*this, *ecodex_, *cd_, exporte, "CancelaMultiple", Linealidad::RespuestaDeCancelacion, "cancelar",
                     [](const std::string& x) { return Crudo("<Acuse>" + x + "<EstatusUUID>201</EstatusUUID></Acuse>"); },
                     carpeta, c.tamano, c.forma);
  } else {
    TerminaEnSuPlazo(*this, *ecodex_, *cd_, exporte, "RecuperarAcuses", Linealidad::RespuestaDeAcuse, nullptr, nullptr,
                     carpeta, c.tamano, c.forma);
  }
}

INSTANTIATE_TEST_SUITE_P(Linealidad, PlazoDelTrabajo, ::testing::ValuesIn(CasosPlazo()), PorNombreDeFila());

}  // namespace
