// What reading an answer costs grows with its size, never faster, on every road and operation:
// each shape of answer that once made one step scan again from inside a loop (lines ending in LF
// alone, one long line, many small elements, many attributes, long values, many references, a
// long fault text) is answered by the fake provider at two sizes a factor of four apart, and the
// library's time on the larger (the processor time of the calling thread, where the call runs) is
// at most about four times the smaller's plus a fixed start. Each size is measured a few times and
// its fastest run kept, so that a busy machine slows neither unfairly; a step whose cost grows with the
// square of the size would make the larger cost sixteen times the smaller.
#include <gtest/gtest.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakePac.h"
#include "engine/ComercioDigital.h"
#include "engine/Ecodex.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"
#include "engine/cfdUtils.h"
#include "model/Plazo.h"
#include "model/XmlDom.h"

using namespace quenta::prueba;
using selvar::ModoServicio;

namespace {

const char* const kRfc = "EKU9003173C9";
const char* const kUuid = "6F1C4B6A-2D3E-4F50-8A9B-0C1D2E3F4A5B";
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers every shape still goes through every operation, small, for what the
// sanitizers see; their cost is no measure of the library's.
constexpr bool kMedir = false;
constexpr std::size_t kPequeno = 16 * 1024;
#else
constexpr bool kMedir = true;
constexpr std::size_t kPequeno = 256 * 1024;
#endif
constexpr int kRepeticiones = 3;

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
 protected:
  void SetUp() override {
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
    AjustesPrueba a;
    a.ecodex = ecodex_->Url();
    a.comercioDigital = cd_->Url();
    a.caBundle = cd_->CaBundle();
    EscribirAjustesPrueba(ecodex_->Carpeta() + "/Selvar.ini", a);
    enviado_.CargarDeArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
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
        {"cancelacion", ecodex, "CancelaMultiple",
         [](const std::string& c) {
           return Crudo(Respuesta("RespuestaCancelaMultiple", c + "<Estatus>Cancelado</Estatus>"));
         },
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
        {"acuse", ecodex, "RecuperarAcuses",
         [](const std::string& c) {
           return Crudo(Respuesta("RespuestaRecuperarAcuse",
                                  "<AcuseXML>" + selvar::XMLEscape("<Acuse>" + c + "<EstatusUUID>201</EstatusUUID></Acuse>") +
                                      "</AcuseXML>"));
         },
         conTexto([integ](std::string& t) {
           return selvar::EcodexEngine().RecuperarAcuses(ModoServicio::Pruebas, kRfc, integ, kUuid, t);
         })},
        {"estado de cuenta", ecodex, "EstatusCuenta",
         [](const std::string& c) {
           return Crudo(Respuesta("RespuestaEstatusCuenta", c + "<TimbresAsignados>1</TimbresAsignados>"));
         },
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

  std::unique_ptr<FakePac> ecodex_, cd_;
  selvar::TCFD33 enviado_;
};

TEST_F(Linealidad, CadaFormaDeRespuestaCuestaSegunSuTamanoEnCadaOperacion) {
  // What any call costs whatever its answer (a request built, a token, a connection), and what
  // the timer can't tell apart on a busy machine.
  constexpr double kArranque = 0.05;
  for (const Operacion& op : Operaciones()) {
    for (const Forma& forma : Formas()) {
      SCOPED_TRACE(std::string(op.nombre) + ", " + forma.nombre);
      const double chico = Segundos(op, forma.contenido(kPequeno));
      const double grande = Segundos(op, forma.contenido(4 * kPequeno));
      if (kMedir) {
        EXPECT_LE(grande, 4.0 * 1.5 * chico + kArranque)
          << op.nombre << " / " << forma.nombre << ": " << chico << " s at " << kPequeno / 1024 << " KiB, " << grande
          << " s at four times that";
      }
    }
  }
}

}  // namespace
