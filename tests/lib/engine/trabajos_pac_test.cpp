// Stamping, cancellation, acknowledgement, balance and download jobs through the exports of
// libselvar.so, against both fake providers on loopback.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "CarpetaDePrueba.h"
#include "FakePac.h"
#include "LlamadaAcotada.h"
#include "NombreDeFila.h"
#include "SelvarPrueba.h"
#include "TrabajosDePrueba.h"
#include "FacturaDePrueba.h"
#include "engine/Ecodex.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdCore33.h"
#include "model/FormaXml.h"
#include "engine/TextoPAC.h"
#include "engine/cfdUtils.h"
#include "platform/IniFile.h"

using namespace quenta::prueba;

namespace {

using FnJob = std::uint8_t (*)(const char*);
using FnTexto = const char* (*)();
using FnAviso = void (*)(int, const char*, void*);

const char* const kRfc = "EKU9003173C9";
const std::string kCSD = std::string(QUENTA_TEST_DATA) + "/sat/csd/";

// A caller-owned buffer of the "Ext" exports: 4 header bytes for the library, then the bytes.
class Buffer {
 public:
  explicit Buffer(std::uint32_t tam) : bloque_(4 + tam, 0) {}
  char* Datos() { return bloque_.data() + 4; }
  std::string Texto() const { return std::string(bloque_.data() + 4); }

 private:
  std::vector<char> bloque_;
};

std::string UuidNuevo() {
  std::random_device rd;
  std::mt19937_64 g(rd());
  char buf[40];
  const auto a = g(), b = g();
  std::snprintf(buf, sizeof buf, "%08llX-%04llX-4%03llX-8%03llX-%012llX", static_cast<unsigned long long>(a >> 32),
                static_cast<unsigned long long>((a >> 16) & 0xFFFF), static_cast<unsigned long long>(a & 0xFFF),
                static_cast<unsigned long long>((b >> 48) & 0xFFF), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return buf;
}

// `xml` with blank text inside its (empty) `elemento`, as a pretty printer may write it: the
// schemas give that element no content, so a file that keeps the blanks fails them.
std::string ConBlancosDentro(std::string xml, const std::string& elemento) {
  const std::size_t inicio = xml.find("<" + elemento + " ");
  const std::size_t fin = xml.find("/>", inicio);
  if (inicio == std::string::npos || fin == std::string::npos) return xml;
  return xml.replace(fin, 2, ">  \r\n\t </" + elemento + ">");
}

struct Avisos {
  std::vector<std::string> mostrados;
  int cerrados = 0;
};

void AlAviso(int mostrar, const char* texto, void* datos) {
  auto* a = static_cast<Avisos*>(datos);
  if (mostrar) {
    a->mostrados.emplace_back(texto);
  } else {
    ++a->cerrados;
  }
}

class TrabajosPAC : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUENTA_TEMP", (dir_ / "tmp").c_str(), 1);
    FakePac::Opciones o;
    o.credenciales = {"AAA010101AAA:QXZ", "EKU9003173C9:Tabla1234"};
    ecodex_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    cd_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, o);
    ajustes_.ecodex = ecodex_->Url();
    ajustes_.comercioDigital = cd_->Url();
    ajustes_.caBundle = cd_->CaBundle();
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234"};
    EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_);

    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    GeneraCFDExt = Funcion<std::uint8_t (*)(const char*, const char*, char*, char*, char*, char*)>("GeneraCFDExt");
    TimbrarCFDExt = Funcion<std::uint8_t (*)(const char*, char*, char*, char*, char*)>("TimbrarCFDExt");
    CadenaOriginal = Funcion<FnTexto>("CadenaOriginal");
    SelloDigital = Funcion<FnTexto>("SelloDigital");
    CancelarCFD = Funcion<FnJob>("CancelarCFD");
    CancelarCFDExt = Funcion<std::uint8_t (*)(const char*, char*, char*)>("CancelarCFDExt");
    RecuperaAcuseCancelacion = Funcion<FnJob>("RecuperaAcuseCancelacion");
    ConsultaSaldo = Funcion<FnJob>("ConsultaSaldo");
    RecuperarCFD = Funcion<FnJob>("RecuperarCFD");
    GetError = Funcion<FnTexto>("GetError");
    GetErrorExt = Funcion<FnTexto>("GetErrorExt");
    RegistrarAviso = Funcion<void (*)(FnAviso, void*)>("SelvarRegistrarAviso");
    RegistrarAviso(AlAviso, &avisos_);
    uuid_ = UuidNuevo();
  }
  void TearDown() override {
    if (RegistrarAviso) RegistrarAviso(nullptr, nullptr);
    std::error_code ec;
    std::filesystem::remove(AcuseLocal(uuid_), ec);
    if (biblioteca_) ::dlclose(biblioteca_);
    ::unsetenv("QUENTA_TEMP");
  }

  template <class F>
  F Funcion(const char* nombre) {
    auto f = reinterpret_cast<F>(::dlsym(biblioteca_, nombre));
    EXPECT_NE(f, nullptr) << nombre;
    return f;
  }

  std::string Job(const std::string& nombre, const std::string& contenido) {
    const std::string ruta = dir_ / nombre;
    CarpetaDePrueba::Escribir(ruta, contenido);
    return ruta;
  }

  // As the program writes "cancela.ini".
  std::string JobCancelacion(const std::string& extra = "", const std::string& certificado = "30001000000500003416",
                             const std::string& clave = "12345678a") {
    return Job("cancela.ini", "[Parametros]\r\nPAC = ECODEX\r\n" + extra + "\r\n[ECODEX]\r\nServicio=Produccion\r\n"
                              "RFC = EKU9003173C9\r\nCertificado=" + kCSD + certificado + ".cer\r\nLlavePrivada=" +
                              kCSD + "30001000000500003416.key\r\nClaveLlave=" + clave + "\r\nUUID=" + uuid_ + "\r\n");
  }

  static std::string AcuseLocal(const std::string& uuid) {
    char exe[4096] = {0};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return "";
    std::string carpeta(exe);
    carpeta.erase(carpeta.rfind('/') + 1);
    return carpeta + "AcuseCancelacion_" + uuid + ".xml";
  }

  // A sealed CFDI at XMLDestino and the job file the program writes to stamp it.
  std::string JobTimbrado(const std::string& pac, const std::string& extra = "",
                          const std::string& muestra = "cfdi33_ingreso_descuentos_signed.xml") {
    xml_ = dir_ / "Factura_A00000001.xml";
    CarpetaDePrueba::Escribir(xml_, LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/" + muestra));
    return Job("fact_temp.ini", "[Parametros]\r\nXMLDestino=" + xml_ + "\r\nCertificado=" + kCSD +
                                    "30001000000500003416.cer\r\nLlavePrivada=" + kCSD +
                                    "30001000000500003416.key\r\nClaveLlave=12345678a\r\nPAC=" + pac + "\r\n" +
                                    extra + "[Ecodex]\r\nServicio=Prueba\r\nTransaccionID=4711\r\n"
                                    "[COMERCIODIGITAL]\r\nServicio=Prueba\r\n");
  }

  struct Salida {
    int codigo;
    std::string cadena, sello, error, errorExt;
  };
  Salida Timbrar(const std::string& job) {
    Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
    Salida s;
    s.codigo = TimbrarCFDExt(job.c_str(), cadena.Datos(), sello.Datos(), error.Datos(), errorExt.Datos());
    s.cadena = cadena.Texto();
    s.sello = sello.Texto();
    s.error = error.Texto();
    s.errorExt = errorExt.Texto();
    return s;
  }

  // The stamped file: valid against the tax authority's schemas, a genuine stamp of its own seal,
  // and the returned original string equal to the stamp transform's output.
  void VerificarTimbrado(const Salida& s) {
    const std::string timbrado = CarpetaDePrueba::Leer(xml_);
    std::string salida, cadena, detalle;
    EXPECT_EQ(Ejecutar("xmllint --noout --schema '" + kDatosSAT + "/xsd/cfdi33_all.xsd' '" + xml_ + "' 2>&1", &salida),
              0)
        << salida;
    EXPECT_TRUE(TimbreVerifica(timbrado, dir_.Ruta(), detalle, &cadena)) << detalle;
    EXPECT_EQ(s.cadena, cadena);
    EXPECT_EQ(std::string(CadenaOriginal()), cadena);
    EXPECT_EQ(s.sello, std::string(SelloDigital()));
    EXPECT_NE(timbrado.find("SelloSAT=\"" + s.sello + "\""), std::string::npos);
  }

  std::string Bitacora(const std::string& job) {
    return CarpetaDePrueba::Leer(selvar::IniFile(job).ReadString("Parametros", "Bitacora"));
  }

  CarpetaDePrueba dir_;
  AjustesPrueba ajustes_;
  std::unique_ptr<FakePac> ecodex_, cd_;
  void* biblioteca_ = nullptr;
  Avisos avisos_;
  std::string uuid_;
  std::string xml_;
  std::uint8_t (*GeneraCFDExt)(const char*, const char*, char*, char*, char*, char*) = nullptr;
  std::uint8_t (*TimbrarCFDExt)(const char*, char*, char*, char*, char*) = nullptr;
  FnTexto CadenaOriginal = nullptr;
  FnTexto SelloDigital = nullptr;
  FnJob CancelarCFD = nullptr;
  std::uint8_t (*CancelarCFDExt)(const char*, char*, char*) = nullptr;
  FnJob RecuperaAcuseCancelacion = nullptr;
  FnJob ConsultaSaldo = nullptr;
  FnJob RecuperarCFD = nullptr;
  FnTexto GetError = nullptr;
  FnTexto GetErrorExt = nullptr;
  void (*RegistrarAviso)(FnAviso, void*) = nullptr;
};

TEST_F(TrabajosPAC, LaFacturaGeneradaSeTimbra) {
  // The invoice job file as the program writes it, generated and sealed by the library, then stamped
  // on the same job file. Its "<" and ">" cannot travel to Ecodex: first without them (Ecodex
  // stamps), then as written (the backup stamps).
  for (const bool conMenorQue : {false, true}) {
    SCOPED_TRACE(conMenorQue ? "con <" : "sin <");
    xml_ = dir_ / "Factura_F00000123.xml";
    std::string texto = trabajos::Factura(xml_);
    if (!conMenorQue)
      for (char& c : texto) c = c == '<' ? '(' : c == '>' ? ')' : c;
    const std::string job = Job("fact_temp.ini", texto);
    Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
    ASSERT_EQ(GeneraCFDExt(job.c_str(), trabajos::kClave, cadena.Datos(), sello.Datos(), error.Datos(),
                           errorExt.Datos()),
              0)
        << errorExt.Texto();
    const int timbradosEcodex = ecodex_->Cuenta("TimbraXML"), timbradosCD = cd_->Cuenta("timbrar");
    const Salida s = Timbrar(job);
    ASSERT_EQ(s.codigo, 0) << s.errorExt;
    VerificarTimbrado(s);
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML") - timbradosEcodex, conMenorQue ? 0 : 1);
    EXPECT_EQ(cd_->Cuenta("timbrar") - timbradosCD, conMenorQue ? 1 : 0);
    const std::string timbrado = CarpetaDePrueba::Leer(xml_);
    EXPECT_NE(timbrado.find("Nombre=\"José Pérez Ávila &amp; Hijos "), std::string::npos);
    EXPECT_EQ(timbrado.substr(timbrado.size() - 21), "</cfdi:Comprobante>\r\n");
    if (conMenorQue) {
      EXPECT_NE(Bitacora(job).find("Error de Timbrado con Ecodex >>El CFDI tiene un caracter invalido \"<\""),
                std::string::npos);
    }
  }
}

TEST_F(TrabajosPAC, TimbraConEcodex) {
  const std::string job = JobTimbrado("ecodex");
  const Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.errorExt, "");
  VerificarTimbrado(s);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
  EXPECT_NE(ecodex_->Cuerpo(-1).find("<cfd:TransaccionID>4711</cfd:TransaccionID>"), std::string::npos);
  EXPECT_TRUE(avisos_.mostrados.empty());

  // Section Timbre, in its order, with the stamp the file carries.
  selvar::IniFile ini(job);
  EXPECT_EQ(ini.ReadSection("Timbre"), (std::vector<std::string>{"UUID", "FechaTimbrado", "RFCProvCertif", "Leyenda",
                                                                  "SelloCFD", "NoCertificadoSAT", "SelloSAT",
                                                                  "CadenaOriginal"}));
  EXPECT_EQ(ini.ReadString("Timbre", "CadenaOriginal"), s.cadena);
  EXPECT_EQ(ini.ReadString("Timbre", "SelloSAT").substr(0, 40), s.sello.substr(0, 40));
  const std::string uuid = ini.ReadString("Timbre", "UUID");
  EXPECT_EQ(s.cadena.rfind("||1.1|" + uuid + "|", 0), 0u);
  EXPECT_NE(CarpetaDePrueba::Leer(xml_).find("UUID=\"" + uuid + "\""), std::string::npos);
  const std::string bitacora = Bitacora(job);
  EXPECT_NE(bitacora.find("---FIN TIMBRADO---"), std::string::npos);
  EXPECT_EQ(bitacora.find("12345678a"), std::string::npos);
  EXPECT_TRUE(ini.ValueExists("Parametros", "ErrorCad"));
  EXPECT_EQ(ini.ReadString("Parametros", "ErrorCad"), "");
  EXPECT_EQ(ini.ReadString("Parametros", "ErrorExt"), "");
}

// [Parametros] XMLRecibido: the stamped document is written there too, the same bytes as at
// XMLDestino, whichever provider stamped it; a copy that cannot be written is logged and changes
// nothing else, and a stamping that fails leaves no copy.
class CopiaPedida : public TrabajosPAC, public ::testing::WithParamInterface<const char*> {};

TEST_P(CopiaPedida, ElTimbradoRecibidoQuedaTambienEnLaCopiaPedida) {
  const std::string pac = GetParam();
  const std::string copia = dir_ / ("recibido_" + pac + ".xml");
  const std::string job = JobTimbrado(pac, "XMLRecibido=" + copia + "\r\n");
  const Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  VerificarTimbrado(s);
  const std::string escrito = CarpetaDePrueba::Leer(xml_);
  ASSERT_NE(escrito.find("TimbreFiscalDigital"), std::string::npos);
  EXPECT_EQ(CarpetaDePrueba::Leer(copia), escrito);
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, CopiaPedida, ::testing::Values("Ecodex", "ComercioDigital"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_F(TrabajosPAC, UnaCopiaPedidaQueNoSePuedeGrabarSoloSeAnotaEnLaBitacora) {
  const std::string copia = dir_ / "no_existe/recibido.xml";
  const std::string job = JobTimbrado("Ecodex", "XMLRecibido=" + copia + "\r\n");
  const Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.errorExt, "");
  VerificarTimbrado(s);
  EXPECT_FALSE(std::filesystem::exists(copia));
  EXPECT_NE(Bitacora(job).find("No se pudo grabar la copia del CFDI timbrado"), std::string::npos);
  EXPECT_EQ(selvar::IniFile(job).ReadString("Parametros", "ErrorExt"), "");
}

TEST_F(TrabajosPAC, UnTimbradoQueFallaNoDejaCopiaPedida) {
  AjustesPrueba a = ajustes_;
  a.ecodex.clear();
  a.comercioDigital.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", a);
  const std::string copia = dir_ / "recibido_fallido.xml";
  const Salida s = Timbrar(JobTimbrado("Ecodex", "XMLRecibido=" + copia + "\r\n"));
  EXPECT_EQ(s.codigo, 7);
  EXPECT_FALSE(std::filesystem::exists(copia));
}

// The fields of a call's result, as a child process hands them to the test.
std::string Juntar(const std::vector<std::string>& partes) {
  std::string todo;
  for (const std::string& p : partes) todo += p + '\0';
  return todo;
}

std::vector<std::string> Separar(const std::string& todo) {
  std::vector<std::string> partes;
  for (std::size_t desde = 0, fin; (fin = todo.find('\0', desde)) != std::string::npos; desde = fin + 1)
    partes.push_back(todo.substr(desde, fin - desde));
  return partes;
}

bool EsFIFO(const std::string& ruta) {
  struct stat st {};
  return ::lstat(ruta.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A FIFO where the library writes what a provider stamped, [Parametros] XMLRecibido or a download's
// XMLDestino, is refused at once, also where no side file can be made beside it (a name at the
// longest a folder takes), where a write in place would wait for a reader for ever. The call ends
// within its time-out and says why, and the stamp is kept: in the stamping's result, its stamped
// file and [Timbre] (the copy's failure is logged and changes nothing else); for the download, at
// the provider, which gives it again to a file's path. Each call runs in a child process, so that
// one that waits cannot hold the test.
TEST_F(TrabajosPAC, UnaFIFODondeSeGuardaElTimbreNoDetieneLaLlamada) {
  const auto limite = std::chrono::seconds(ajustes_.segundosTotal);
  const std::string salida = dir_ / "salida_del_hijo";
  const std::string nombres[] = {"recibido.xml", std::string(NAME_MAX, 'r')};
  for (const std::string& nombre : nombres) {
    for (const char* pac : {"Ecodex", "ComercioDigital"}) {
      SCOPED_TRACE(std::string(pac) + ", " + nombre.substr(0, 16));
      const std::string copia = dir_ / nombre;
      ASSERT_EQ(::mkfifo(copia.c_str(), 0600), 0);
      const std::string job = JobTimbrado(pac, "XMLRecibido=" + copia + "\r\n");
      const int timbrados = ecodex_->Cuenta("TimbraXML") + cd_->Cuenta("timbrar");
      const std::optional<int> fin = EnUnHijo(limite, [&] {
        const Salida s = Timbrar(job);
        CarpetaDePrueba::Escribir(salida, Juntar({std::to_string(s.codigo), s.cadena, s.sello, s.error, s.errorExt}));
        return 0;
      });
      ASSERT_TRUE(fin.has_value()) << "the call did not end within its time-out";
      ASSERT_EQ(*fin, 0);
      const std::vector<std::string> s = Separar(CarpetaDePrueba::Leer(salida));
      ASSERT_EQ(s.size(), 5u);
      EXPECT_EQ(s[0], "0") << s[4];
      EXPECT_EQ(ecodex_->Cuenta("TimbraXML") + cd_->Cuenta("timbrar") - timbrados, 1);
      // The stamp in the result, in the stamped file and in [Timbre].
      const std::string timbrado = CarpetaDePrueba::Leer(xml_);
      std::string detalle, cadena;
      EXPECT_TRUE(TimbreVerifica(timbrado, dir_.Ruta(), detalle, &cadena)) << detalle;
      EXPECT_EQ(s[1], cadena);
      EXPECT_FALSE(s[2].empty());
      EXPECT_NE(timbrado.find("SelloSAT=\"" + s[2] + "\""), std::string::npos);
      const selvar::IniFile ini(job);
      EXPECT_NE(timbrado.find("UUID=\"" + ini.ReadString("Timbre", "UUID") + "\""), std::string::npos);
      EXPECT_EQ(ini.ReadString("Timbre", "CadenaOriginal"), cadena);
      // The copy's refusal told in the log; the FIFO left as it was.
      EXPECT_NE(Bitacora(job).find("No se pudo grabar la copia del CFDI timbrado : No se pudo escribir el archivo " +
                                   copia + ": no es un archivo regular"),
                std::string::npos);
      EXPECT_TRUE(EsFIFO(copia));
      ::unlink(copia.c_str());
    }
  }

  std::string cfdi = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  std::string texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, cfdi,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "778", texto))
      << texto;
  const std::string uuid = texto.substr(texto.find("UUID=\"") + 6, 36);
  auto job = [&](const std::string& destino) {
    return Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\n"
                               "Servicio=Prueba\r\nRFC=EKU9003173C9\r\nTransaccionID=0\r\nUUID=" + uuid + "\r\n");
  };
  for (const std::string& nombre : nombres) {
    SCOPED_TRACE("descarga, " + nombre.substr(0, 16));
    const std::string destino = dir_ / nombre;
    ASSERT_EQ(::mkfifo(destino.c_str(), 0600), 0);
    const std::string rutaJob = job(destino);
    const int descargas = ecodex_->Cuenta("ObtenerComprobante");
    const std::optional<int> fin = EnUnHijo(limite, [&] {
      const int codigo = RecuperarCFD(rutaJob.c_str());
      CarpetaDePrueba::Escribir(salida, Juntar({std::to_string(codigo), GetErrorExt()}));
      return 0;
    });
    ASSERT_TRUE(fin.has_value()) << "the call did not end within its time-out";
    ASSERT_EQ(*fin, 0);
    const std::vector<std::string> s = Separar(CarpetaDePrueba::Leer(salida));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante") - descargas, 1);
    const std::string motivo =
        "No se pudo guardar XMLDestino: No se pudo escribir el archivo " + destino + ": no es un archivo regular";
    EXPECT_EQ(s[0], "7");
    EXPECT_EQ(s[1], motivo);
    EXPECT_EQ(selvar::IniFile(rutaJob).ReadString("Parametros", "ErrorExt"), motivo);
    EXPECT_TRUE(EsFIFO(destino));
    ::unlink(destino.c_str());
    // Nothing lost: the provider gives the same stamp to a file's path.
    const std::string otro = dir_ / "Recuperacion_Factura_A00000001.xml";
    ASSERT_EQ(RecuperarCFD(job(otro).c_str()), 0) << GetErrorExt();
    EXPECT_NE(CarpetaDePrueba::Leer(otro).find("UUID=\"" + uuid + "\""), std::string::npos);
    ::unlink(otro.c_str());
  }
}

// Every other file a job reads or writes, with a FIFO at its path: the call ends at once, within its
// time-out, and says why, and nothing goes to a provider when the file was needed before. The log,
// which never fails a job, starts over as a file instead; the settings' key file is not needed to
// stamp (the settings' passwords serve as they are written), so that stamping goes on. Each call
// runs in a child process, so that one that waits cannot hold the test.
TEST_F(TrabajosPAC, UnaFIFOEnCualquierArchivoDelTrabajoNoLoDetiene) {
  const auto limite = std::chrono::seconds(ajustes_.segundosTotal);
  const std::string fifo = dir_ / "fifo";
  const std::string salida = dir_ / "salida_del_hijo";
  const std::string noRegular = fifo + ": no es un archivo regular";
  const std::string bitacora = dir_ / "tmp/bitacora de proceso.txt";
  const std::string llaveAjustes = dir_ / "Selvar.key";
  auto resultado = [](const Salida& s) {
    return std::vector<std::string>{std::to_string(s.codigo), s.error, s.errorExt};
  };
  auto generar = [&](const std::string& de) {
    std::string texto = trabajos::Factura(dir_ / "Factura_F00000123.xml");
    texto.replace(texto.find(de), de.size(), fifo);
    const std::string job = Job("fact_temp.ini", texto);
    Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
    const int codigo = GeneraCFDExt(job.c_str(), trabajos::kClave, cadena.Datos(), sello.Datos(), error.Datos(),
                                    errorExt.Datos());
    return std::vector<std::string>{std::to_string(codigo), error.Texto(), errorExt.Texto()};
  };
  auto recuperar = [&](const std::string& extra) {
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + (dir_ / "Recuperado.xml") +
                                                    "\r\nPAC=ECODEX\r\n" + extra + "\r\n[ECODEX]\r\nServicio=Prueba\r\n"
                                                    "RFC=EKU9003173C9\r\nUUID=" + uuid_ + "\r\n");
    const int codigo = RecuperarCFD(job.c_str());
    return std::vector<std::string>{std::to_string(codigo), GetError(), GetErrorExt()};
  };
  auto todoLoEnviado = [&] {
    return ecodex_->Cuenta("TimbraXML") + ecodex_->Cuenta("ObtenerComprobante") + cd_->Cuenta("timbrar");
  };
  struct Caso {
    const char* nombre;
    std::string fifo;                                // where the FIFO goes
    std::function<void()> preparar;                  // in the test, before the call
    std::function<std::vector<std::string>()> llamar;  // in the child: code, error, detail
    std::string codigo, error, detalle;              // as told; the detail as a part of it
    int enviados;                                    // requests that reach a provider
  };
  const Caso casos[] = {
      {"archivo del trabajo", fifo, {}, [&] { return resultado(Timbrar(fifo)); }, "7", "Error General", noRegular, 0},
      {"bitacora", bitacora, [&] { std::filesystem::create_directories(dir_ / "tmp"); },
       [&] { return resultado(Timbrar(JobTimbrado("Ecodex"))); }, "0", "", "", 1},
      {"certificado", fifo, {}, [&] { return generar(trabajos::kCer); }, "1", "No se encontro el archivo", fifo, 0},
      {"llave privada", fifo, {}, [&] { return generar(trabajos::kKey); }, "1", "No se encontro el archivo", fifo, 0},
      {"XMLGuardado", fifo, {}, [&] { return recuperar("XMLGuardado=" + fifo + "\r\n"); }, "7", "Error General",
       "No se pudo leer el archivo " + noRegular, 0},
      {"XMLEnviado", fifo, {}, [&] { return recuperar("XMLEnviado=" + fifo + "\r\n"); }, "7", "Error General",
       "No fue posible cargar el CFDI enviado para compararlo: " + fifo, 0},
      // The job as the program writes it; the FIFO then stands where the sealed file was.
      {"XMLDestino del timbrado", dir_ / "Factura_A00000001.xml", [&] { JobTimbrado("Ecodex"); },
       [&] { return resultado(Timbrar(dir_ / "fact_temp.ini")); }, "7", "Error General",
       "No fue posible cargar el CFDI para timbrar", 0},
      {"archivo de ajustes", fifo, {},
       [&] {
         ::setenv("SELVAR_AJUSTES", fifo.c_str(), 1);
         return resultado(Timbrar(JobTimbrado("Ecodex")));
       },
       "7", "Error General", "No se pudo leer el archivo " + noRegular, 0},
      {"llave de los ajustes", llaveAjustes,
       [&] { EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_); },  // passwords as typed, to be encrypted
       [&] { return resultado(Timbrar(JobTimbrado("ComercioDigital"))); }, "0", "", "", 1},
      {"certificados de CA", fifo,
       [&] {
         AjustesPrueba a = ajustes_;
         a.caBundle = fifo;
         EscribirAjustesPrueba(dir_ / "Selvar.ini", a);
       },
       [&] { return resultado(Timbrar(JobTimbrado("ComercioDigital", "Respaldo=NO\r\n"))); }, "7", "Error General",
       "el archivo de certificados CA " + noRegular, 0},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    if (caso.preparar) caso.preparar();
    const int enviados = todoLoEnviado();
    const std::optional<int> fin = EnUnHijo(limite, [&] {
      ::unlink(caso.fifo.c_str());
      if (::mkfifo(caso.fifo.c_str(), 0600) != 0) return 97;
      CarpetaDePrueba::Escribir(salida, Juntar(caso.llamar()));
      return 0;
    });
    ASSERT_TRUE(fin.has_value()) << "the call did not end within its time-out";
    ASSERT_EQ(*fin, 0);
    const std::vector<std::string> r = Separar(CarpetaDePrueba::Leer(salida));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], caso.codigo) << r[2];
    EXPECT_EQ(r[1], caso.error);
    if (caso.detalle.empty()) {
      EXPECT_EQ(r[2], "");
    } else {
      EXPECT_NE(r[2].find(caso.detalle), std::string::npos) << r[2];
    }
    EXPECT_EQ(todoLoEnviado() - enviados, caso.enviados);
    struct stat st {};
    ASSERT_EQ(::lstat(caso.fifo.c_str(), &st), 0);
    if (caso.fifo == bitacora) {
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "the log starts over as a file";
      EXPECT_NE(CarpetaDePrueba::Leer(bitacora).find("---FIN TIMBRADO---"), std::string::npos);
    } else {
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
      ::unlink(caso.fifo.c_str());
    }
    EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_);
  }
}

TEST_F(TrabajosPAC, ConEcodexCaidoTimbraElRespaldoYAvisa) {
  AjustesPrueba a = ajustes_;
  a.ecodex.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", a);
  const std::string job = JobTimbrado("ECODEX");
  const Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  EXPECT_EQ(s.errorExt, "");
  VerificarTimbrado(s);
  EXPECT_EQ(cd_->Cuenta("timbrar"), 1);
  ASSERT_EQ(avisos_.mostrados.size(), 1u);
  EXPECT_EQ(avisos_.mostrados[0], "Error de Timbrado con ECODEX\r\nSe va a enviar a timbrar con\r\nel PAC de Respaldo"
                                  "\r\n\r\nPorfavor espere unos segundos mas");
  EXPECT_EQ(avisos_.cerrados, 1);
  const std::string bitacora = Bitacora(job);
  EXPECT_NE(bitacora.find("Error de Timbrado con Ecodex >>Error de Conexion: "), std::string::npos);
  EXPECT_NE(bitacora.find("Se obtuvo un Timbre, se procedera a insertarlo en el CFDI"), std::string::npos);
  EXPECT_FALSE(selvar::IniFile(job).ReadString("Timbre", "UUID").empty());
}

TEST_F(TrabajosPAC, SinNingunProveedorNadaCambia) {
  AjustesPrueba a = ajustes_;
  a.ecodex.clear();
  a.comercioDigital.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", a);
  for (const char* pac : {"Ecodex", "ComercioDigital"}) {
    SCOPED_TRACE(pac);
    const std::string job = JobTimbrado(pac);
    const std::string antes = CarpetaDePrueba::Leer(xml_);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.error, "Error General");
    const std::string primero = std::string(pac) == "Ecodex" ? "Ecodex: Error de Conexion: " : "Comercio Digital: ";
    const std::string segundo = std::string(pac) == "Ecodex" ? "\r\nPAC de Respaldo: Error de Conexion: "
                                                             : "\r\nEcodex: Error de Conexion: ";
    EXPECT_EQ(s.errorExt.rfind(primero, 0), 0u) << s.errorExt;
    const std::size_t union_ = s.errorExt.find(segundo);
    ASSERT_NE(union_, std::string::npos) << s.errorExt;
    // In the job file the two texts stay apart on one line.
    EXPECT_EQ(selvar::IniFile(job).ReadString("Parametros", "ErrorExt"),
              selvar::StripCRLF(s.errorExt.substr(0, union_)) + " / " + selvar::StripCRLF(s.errorExt.substr(union_ + 2)));
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), antes);
    EXPECT_FALSE(selvar::IniFile(job).SectionExists("Timbre"));
    EXPECT_STREQ(CadenaOriginal(), "");
  }
}

TEST_F(TrabajosPAC, ComercioDigitalPrimarioConAddendaYRespaldoEcodex) {
  const std::string job = JobTimbrado("ComercioDigital");
  std::string cfdi = CarpetaDePrueba::Leer(xml_);
  cfdi.replace(cfdi.rfind("</cfdi:Comprobante>"), 0,
               "<cfdi:Addenda><leyendasFisc:LeyendasFiscales xmlns:leyendasFisc=\"http://www.sat.gob.mx/leyendasFiscales\" "
               "version=\"1.0\"><leyendasFisc:Leyenda textoLeyenda=\"Pedido 77\"/></leyendasFisc:LeyendasFiscales>"
               "</cfdi:Addenda>");
  CarpetaDePrueba::Escribir(xml_, cfdi);
  Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  VerificarTimbrado(s);
  const std::string timbrado = CarpetaDePrueba::Leer(xml_);
  const auto complemento = timbrado.find("<cfdi:Complemento>"), addenda = timbrado.find("<cfdi:Addenda>");
  ASSERT_NE(addenda, std::string::npos);
  EXPECT_LT(complemento, addenda);
  EXPECT_EQ(cd_->Cuerpo(-1).find("Addenda"), std::string::npos);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);

  // Comercio Digital refuses: Ecodex stamps under a transaction id of eight digits 1..9.
  const std::string job2 = JobTimbrado("COMERCIODIGITAL", "Mensajes=Off\r\n");
  cd_->Programar("timbrar", R"({"tipo": "error", "codigo": "401", "errmsg": "Sin timbres"})", 1);
  s = Timbrar(job2);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  VerificarTimbrado(s);
  const std::string cuerpo = ecodex_->Cuerpo(-1);
  const std::string transaccion = cuerpo.substr(cuerpo.find("<cfd:TransaccionID>") + 19, 8);
  EXPECT_EQ(transaccion.find_first_not_of("123456789"), std::string::npos) << transaccion;
  EXPECT_TRUE(avisos_.mostrados.size() == 0u) << "Mensajes=Off hides the notice";
  EXPECT_NE(Bitacora(job2).find("Error de Timbrado con Comercio Digital >>Sin timbres"), std::string::npos);
}

TEST_F(TrabajosPAC, SellaLoQueLlegaSinSello) {
  std::string job = JobTimbrado("ECODEX");
  std::string cfdi = CarpetaDePrueba::Leer(xml_);
  const auto p = cfdi.find("Sello=\"") + 7;
  cfdi.erase(p, cfdi.find('"', p) - p);
  CarpetaDePrueba::Escribir(xml_, cfdi);
  const Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  VerificarTimbrado(s);
  EXPECT_NE(Bitacora(job).find("El XML no tiene sello digital, se procedera a generar e insertar"), std::string::npos);

  struct Caso {
    const char* nombre;
    std::string clave, cer;
    int codigo;
  };
  for (const Caso& c : {Caso{"clave", "otra", "30001000000500003416.cer", 5},
                        Caso{"certificado", "12345678a", "no-existe.cer", 1},
                        Caso{"no corresponde", "12345678a", "30001000000400002463.cer", 3}}) {
    SCOPED_TRACE(c.nombre);
    job = JobTimbrado("ECODEX");
    CarpetaDePrueba::Escribir(xml_, cfdi);
    std::string texto = CarpetaDePrueba::Leer(job);
    texto = texto.replace(texto.find("ClaveLlave=12345678a"), 20, "ClaveLlave=" + c.clave);
    texto = texto.replace(texto.find("30001000000500003416.cer"), 24, c.cer);
    CarpetaDePrueba::Escribir(job, texto);
    const Salida r = Timbrar(job);
    EXPECT_EQ(r.codigo, c.codigo) << r.errorExt;
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), cfdi);
    EXPECT_EQ(Bitacora(job).find("ClaveLlave=otra"), std::string::npos);
  }
}

TEST_F(TrabajosPAC, TimbradoQueNoPuedeEmpezar) {
  std::string job = JobTimbrado("Facturador");
  Salida s = Timbrar(job);
  EXPECT_EQ(s.codigo, 7);
  EXPECT_EQ(s.errorExt, "Esta libreria no timbra con el PAC Facturador");
  job = JobTimbrado("ECODEX", "", "cfdi33_min_unsigned.xml");
  CarpetaDePrueba::Escribir(xml_, "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.2\"/>");
  s = Timbrar(job);
  EXPECT_EQ(s.codigo, 7);
  EXPECT_EQ(s.errorExt, "No fue posible cargar el CFDI para timbrar");
  EXPECT_EQ(ecodex_->Cuenta("ObtenerToken") + cd_->Cuenta("timbrar"), 0);
}

TEST_F(TrabajosPAC, CancelaConAmbosYElAcuseLocalSirveDespues) {
  const std::string job = JobCancelacion();
  Buffer error(200), errorExt(5000);
  ASSERT_EQ(CancelarCFDExt(job.c_str(), error.Datos(), errorExt.Datos()), 0) << GetErrorExt();
  const std::string ext = GetErrorExt();
  EXPECT_EQ(ext.rfind("Ecodex: Cancelado\r\nPAC de Respaldo: <Acuse xmlns=\"http://cancelacfd.sat.gob.mx\"", 0), 0u)
      << ext;
  EXPECT_NE(ext.find("<EstatusUUID>201</EstatusUUID>"), std::string::npos);
  EXPECT_EQ(std::string(GetError()), ext);
  EXPECT_EQ(errorExt.Texto(), ext);
  EXPECT_EQ(error.Texto(), ext.substr(0, 199));

  // The backup got the issuer's signed request (the fake verified it with xmlsec1) under the
  // issuer's production credentials.
  EXPECT_EQ(cd_->Ruta(-1), "/cancela/cancelar.aspx?rfc=EKU9003173C9&pwd=Tabla1234");
  const std::string acuse = CarpetaDePrueba::Leer(AcuseLocal(uuid_));
  EXPECT_NE(acuse.find("<EstatusUUID>201</EstatusUUID>"), std::string::npos);
  // The wait notice was shown once and closed.
  ASSERT_EQ(avisos_.mostrados.size(), 1u);
  EXPECT_EQ(avisos_.mostrados[0],
            "Se va a enviar a cancelar con\r\nel PAC de Respaldo\r\n\r\nPorfavor espere unos segundos mas");
  EXPECT_EQ(avisos_.cerrados, 1);

  // Job file and log: the texts without line breaks, and no password anywhere.
  selvar::IniFile ini(job);
  EXPECT_EQ(ini.ReadString("Parametros", "ErrorExt").rfind("Ecodex: Cancelado / PAC de Respaldo: <Acuse", 0), 0u);
  const std::string bitacora = Bitacora(job);
  EXPECT_NE(bitacora.find("Respuesta de Ecodex : Cancelado"), std::string::npos);
  EXPECT_NE(bitacora.find("---FIN CANCELACION---"), std::string::npos);
  for (const std::string secreto : {"12345678a", "Tabla1234", "pwd="}) {
    EXPECT_EQ(bitacora.find(secreto), std::string::npos) << secreto;
    EXPECT_EQ(CarpetaDePrueba::Leer(job).find("Tabla1234"), std::string::npos);
  }

  // The acknowledgement job copies the local file and asks nobody.
  const std::string destino = dir_ / "AcuseDeCancelacion_Factura_A00000001.xml";
  const std::string jobAcuse = Job("RecuperarAcuseCancelacion.ini",
                                   "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\n"
                                   "Servicio=Produccion\r\nRFC = EKU9003173C9\r\nTransaccionID=0\r\nUUID=" + uuid_);
  const int antes = ecodex_->Cuenta("RecuperarAcuses");
  ASSERT_EQ(RecuperaAcuseCancelacion(jobAcuse.c_str()), 0) << GetErrorExt();
  EXPECT_EQ(CarpetaDePrueba::Leer(destino), acuse);
  EXPECT_EQ(ecodex_->Cuenta("RecuperarAcuses"), antes);
}

// After Ecodex refuses a cancellation its other cancellation (CancelaOtros) follows. When that
// request was sent and no answer came, the cancellation may have been made: the Ecodex text ends
// saying so, whatever the backup did. A refusal of it leaves the first refusal as the text.
TEST_F(TrabajosPAC, CancelaOtrosSinRespuestaNoSabeSiCancelo) {
  const std::string incierta = "; no se sabe si cancelo el CFDI";
  const struct Caso {
    const char* nombre;
    const char* otros;  // the fake's action for CancelaOtros
    std::string ecodex;
  } casos[] = {
      {"sin respuesta", R"({"tipo": "nada"})", "Ecodex: No Cancelado" + incierta},
      {"rechazada", R"({"tipo": "fault", "texto": "(205) UUID no encontrado"})", "Ecodex: No Cancelado"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ecodex_->Reiniciar();
    std::filesystem::remove(AcuseLocal(uuid_));
    ecodex_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "No Cancelado"})", 1);
    ecodex_->Programar("CancelaOtros", c.otros, 1);
    const std::string job = JobCancelacion("Mensajes=Off\r\n");
    // The backup cancels.
    EXPECT_EQ(CancelarCFD(job.c_str()), 0) << GetErrorExt();
    const std::string ext = GetErrorExt();
    EXPECT_EQ(ext.substr(0, ext.find("\r\nPAC de Respaldo: ")), c.ecodex) << ext;
    EXPECT_EQ(ecodex_->Cuenta("CancelaOtros"), 1);
    EXPECT_EQ(selvar::IniFile(job).ReadString("Parametros", "ErrorExt").rfind(c.ecodex + " / PAC de Respaldo: ", 0), 0u);
  }
}

TEST_F(TrabajosPAC, CadaProveedorBastaYSinNingunoEsError) {
  struct Caso {
    const char* nombre;
    const char* accionEcodex;   // scripted CancelaMultiple answer, or empty
    bool respaldoCaido;
    int codigo;
    const char* inicio;         // expected start of the combined text
  };
  const Caso casos[] = {
      {"solo Ecodex", "", true, 0, "Ecodex: Cancelado\r\nPAC de Respaldo: Error de Conexion: "},
      {"solo respaldo", R"({"tipo": "estatus", "texto": "No Cancelable"})", false, 0,
       "Ecodex: No Cancelable\r\nPAC de Respaldo: <Acuse"},
      {"ninguno", R"({"tipo": "fault", "texto": "UUID no encontrado"})", true, 7,
       "Ecodex: UUID no encontrado\r\nPAC de Respaldo: Error de Conexion: "},
      {"respuesta ilegible", R"({"tipo": "cuerpo", "cuerpo": "\u0001\u0002<html>garbage"})", true, 7,
       "Ecodex: \x01\x02<html>garbage\r\n\r\nPAC de Respaldo: Error de Conexion: "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    uuid_ = UuidNuevo();
    ecodex_->Reiniciar();
    if (*c.accionEcodex) ecodex_->Programar("CancelaMultiple", c.accionEcodex, 1);
    AjustesPrueba a = ajustes_;
    if (c.respaldoCaido) a.comercioDigital.clear();
    EscribirAjustesPrueba(dir_ / "Selvar.ini", a);
    const std::string job = JobCancelacion();
    EXPECT_EQ(CancelarCFD(job.c_str()), c.codigo);
    const std::string ext = GetErrorExt();
    EXPECT_EQ(ext.rfind(c.inicio, 0), 0u) << ext;
    EXPECT_EQ(std::string(GetError()), ext);
    EXPECT_EQ(std::filesystem::exists(AcuseLocal(uuid_)), !c.respaldoCaido);
    std::error_code ec;
    std::filesystem::remove(AcuseLocal(uuid_), ec);
  }
}

TEST_F(TrabajosPAC, SinCertificadoOLlaveElRespaldoNoSeIntenta) {
  std::string job = JobCancelacion("", "no-existe");
  EXPECT_EQ(CancelarCFD(job.c_str()), 7);
  EXPECT_EQ(std::string(GetError()), "Error General");
  EXPECT_EQ(std::string(GetErrorExt()), "Ecodex: Cancelado\r\nPAC de Respaldo: Error al cargar el certificado");
  job = JobCancelacion("", "30001000000500003416", "otra-clave");
  EXPECT_EQ(CancelarCFD(job.c_str()), 7);
  EXPECT_EQ(std::string(GetErrorExt()), "Ecodex: Cancelado\r\nPAC de Respaldo: Error al cargar la llave privada");
  EXPECT_EQ(cd_->Cuenta("cancelar"), 0);
  EXPECT_TRUE(avisos_.mostrados.empty());
  EXPECT_EQ(Bitacora(job).find("otra-clave"), std::string::npos);
}

// A provider's text with line breaks (here the cancellation status) stays on its line of the log:
// it writes no line that passes for the library's own. The caller gets it as it came.
TEST_F(TrabajosPAC, UnTextoDelPACConSaltosNoEscribeLineasDeLaBitacora) {
  const std::string falso = "Rechazado\r\n31/feb 00:00:00  ---FIN CANCELACION---";
  ecodex_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": )" + JsonTexto(falso) + "}", 1);
  EXPECT_EQ(CancelarCFD(JobCancelacion("Mensajes=Off\r\n").c_str()), 0);
  EXPECT_EQ(std::string(GetErrorExt()).rfind("Ecodex: " + falso + "\r\nPAC de Respaldo: ", 0), 0u) << GetErrorExt();
  const std::string bitacora = CarpetaDePrueba::Leer(dir_ / "tmp/bitacora de proceso.txt");
  EXPECT_NE(bitacora.find("Respuesta de Ecodex : Rechazado\\r\\n31/feb 00:00:00  ---FIN CANCELACION---\r\n"),
            std::string::npos)
      << bitacora;
  EXPECT_EQ(bitacora.find("\r\n31/feb 00:00:00  ---FIN CANCELACION---"), std::string::npos) << bitacora;
}

TEST_F(TrabajosPAC, MensajesOffOcultaElAviso) {
  const std::string job = JobCancelacion("Mensajes=off\r\n");
  EXPECT_EQ(CancelarCFD(job.c_str()), 0) << GetErrorExt();
  EXPECT_TRUE(avisos_.mostrados.empty());
  EXPECT_EQ(cd_->Cuenta("cancelar"), 1);
}

TEST_F(TrabajosPAC, UnPACDistintoNoHaceNingunIntercambio) {
  const std::string job = Job("otro.ini", "[Parametros]\r\nPAC=FACTURADOR\r\nXMLDestino=" + (dir_ / "x.xml") +
                                              "\r\n[Ecodex]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid_ +
                                              "\r\n");
  for (FnJob f : {CancelarCFD, RecuperaAcuseCancelacion, ConsultaSaldo, RecuperarCFD}) {
    EXPECT_EQ(f(job.c_str()), 7);
    EXPECT_STREQ(GetError(), "");
    EXPECT_STREQ(GetErrorExt(), "");
  }
  EXPECT_EQ(ecodex_->Cuenta("ObtenerToken"), 0);
  EXPECT_EQ(cd_->Cuenta("saldo") + cd_->Cuenta("cancelar"), 0);
  EXPECT_FALSE(selvar::IniFile(job).SectionExists("Saldo"));
}

TEST_F(TrabajosPAC, AcuseDesdeEcodexCuandoNoHayCopiaLocal) {
  const std::string destino = dir_ / "acuse.xml";
  auto job = [&](const std::string& uuid) {
    return Job("RecuperarAcuseCancelacion.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                                "[ECODEX]\r\nServicio=Prueba\r\nRFC = EKU9003173C9\r\nUUID=" + uuid);
  };
  EXPECT_EQ(RecuperaAcuseCancelacion(job(uuid_).c_str()), 7);
  EXPECT_EQ(std::string(GetErrorExt()), "No existe acuse de cancelacion para el UUID " + uuid_);
  EXPECT_FALSE(std::filesystem::exists(destino));

  std::string texto;
  ASSERT_TRUE(selvar::EcodexEngine().CancelaMultiple(selvar::ModoServicio::Pruebas, kRfc,
                                                     selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), uuid_,
                                                     texto));
  const std::string conAcuse = job(uuid_);
  ASSERT_EQ(RecuperaAcuseCancelacion(conAcuse.c_str()), 0) << GetErrorExt();
  EXPECT_NE(CarpetaDePrueba::Leer(destino).find("<UUID>" + uuid_ + "</UUID><EstatusUUID>201</EstatusUUID>"),
            std::string::npos);
  EXPECT_NE(Bitacora(conAcuse).find("Recuperacion exitoso, se va a grabar en \"" + destino + "\""),
            std::string::npos);

  // A folio that is no UUID never names a local file, even when such a file exists.
  const std::string folio = "ACUSE-NO-UUID-" + std::to_string(::getpid());
  CarpetaDePrueba::Escribir(AcuseLocal(folio), "<secreto/>");
  EXPECT_EQ(RecuperaAcuseCancelacion(job(folio).c_str()), 7);
  std::filesystem::remove(AcuseLocal(folio));
  EXPECT_EQ(CarpetaDePrueba::Leer(destino).find("secreto"), std::string::npos);
  EXPECT_EQ(std::string(GetErrorExt()), "No existe acuse de cancelacion para el UUID " + folio);
}

TEST_F(TrabajosPAC, SaldoDeAmbosProveedores) {
  const std::string job = Job("saldo.ini", "[Parametros]\r\nPAC = ECODEX\r\n[ECODEX]\r\nServicio=Produccion\r\n"
                                           "RFC = EKU9003173C9\r\n[Saldo]\r\nDatos=viejo\r\n");
  ASSERT_EQ(ConsultaSaldo(job.c_str()), 0) << GetErrorExt();
  const std::string texto = CarpetaDePrueba::Leer(job);
  EXPECT_NE(texto.find("[Saldo]\r\nDatos=OK\r\nVigencia=2026-01-01_al_2027-12-31\r\nTimbres_Asignados=100\r\n"
                       "Timbres_Usados=0\r\nTimbres_Disponibles=100\r\nTimbres_Disponibles_(PAC_de_Respaldo)=100"),
            std::string::npos)
      << texto;
  EXPECT_EQ(texto.find("viejo"), std::string::npos);
  EXPECT_EQ(texto.find("ErrorCad"), std::string::npos);
  EXPECT_EQ(cd_->Ruta(-1), "/x3/saldo?usr=EKU9003173C9&pwd=Tabla1234");
  EXPECT_EQ(Bitacora(job).find("Tabla1234"), std::string::npos);

  // Ecodex down: still 0, its error in place of the account lines.
  ecodex_->Detener();
  ASSERT_EQ(ConsultaSaldo(job.c_str()), 0);
  const std::string datos = selvar::IniFile(job).ReadString("Saldo", "Datos");
  EXPECT_EQ(datos.rfind("Error_de_Conexion:_", 0), 0u) << datos;
  EXPECT_EQ(CarpetaDePrueba::Leer(job).find("Datos=OK"), std::string::npos);
  EXPECT_NE(CarpetaDePrueba::Leer(job).find("Timbres_Disponibles_(PAC_de_Respaldo)=100"), std::string::npos);
}

TEST_F(TrabajosPAC, DescargaDeUnCFDITimbrado) {
  std::string cfdi = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  std::string texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, cfdi,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "777", texto))
      << texto;
  const std::string uuid = texto.substr(texto.find("UUID=\"") + 6, 36);
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  auto job = [&](const std::string& cuerpo) {
    return Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\n"
                               "Servicio=Prueba\r\nRFC=EKU9003173C9\r\n" + cuerpo);
  };
  ASSERT_EQ(RecuperarCFD(job("TransaccionID=0\r\nUUID=" + uuid + "\r\n").c_str()), 0) << GetErrorExt();
  const std::string descargado = CarpetaDePrueba::Leer(destino);
  EXPECT_NE(descargado.find("UUID=\"" + uuid + "\""), std::string::npos);
  std::string detalle;
  EXPECT_TRUE(TimbreVerifica(descargado, dir_.Ruta(), detalle)) << detalle;

  // By the stamping's transaction, and with neither: the request still goes.
  std::filesystem::remove(destino);
  ASSERT_EQ(RecuperarCFD(job("TransaccionID=777\r\n").c_str()), 0) << GetErrorExt();
  EXPECT_TRUE(std::filesystem::exists(destino));
  EXPECT_EQ(RecuperarCFD(job("").c_str()), 7);
  EXPECT_EQ(std::string(GetErrorExt()), "No se encontro el comprobante solicitado");
  EXPECT_NE(ecodex_->Cuerpo(-1).find("<cfd:TransaccionOriginal></cfd:TransaccionOriginal><cfd:UUID></cfd:UUID>"),
            std::string::npos);
}

std::string AtributoDe(const std::string& xml, const std::string& nombre) {
  const auto p = xml.find(" " + nombre + "=\"") + nombre.size() + 3;
  return xml.substr(p, xml.find('"', p) - p);
}

// `cfdi` stamped for `sello` the way a provider writes it: the stamp in a new Complemento. Its
// SelloSAT is not what these checks read.
std::string ConTimbre(const std::string& cfdi, const std::string& sello) {
  const std::string tfd =
      "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
      "UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-10T10:00:00\" "
      "RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + sello + "\" NoCertificadoSAT=\"30001000000300023708\" "
      "SelloSAT=\"QUJD\"/>";
  std::string s = cfdi;
  s.replace(s.rfind("</cfdi:Comprobante>"), 0, "<cfdi:Complemento>" + tfd + "</cfdi:Complemento>");
  return s;
}

std::string RespuestaEcodex(const std::string& nombre, const std::string& cfdi) {
  return R"({"tipo": "cuerpo", "cuerpo": )" +
         JsonTexto("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + nombre +
                   " xmlns=\"http://Ecodex.WS.Model/2011/CFDI\"><ComprobanteXML><DatosXML>" + selvar::XMLEscape(cfdi) +
                   "</DatosXML></ComprobanteXML></" + nombre + "></s:Body></s:Envelope>") +
         "}";
}

// A stamped CFDI is stored only when it is the document sent plus a stamp of its seal; anything
// else (the provider's fault, or anyone's on its plain-HTTP way) leaves the sealed file as it was.
TEST_F(TrabajosPAC, UnCFDIDevueltoAlteradoNuncaSeGuarda) {
  AjustesPrueba sinRespaldo = ajustes_;
  sinRespaldo.comercioDigital.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", sinRespaldo);
  const std::string enviado = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  const std::string sello = AtributoDe(enviado, "Sello");
  const std::string otroSello =
      AtributoDe(LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_eku_signed.xml"), "Sello");
  ASSERT_NE(sello, otroSello);
  std::string alterado = selvar::pac::Reemplazar(enviado, "Total=\"3248.00\"", "Total=\"99999.00\"");
  alterado = selvar::pac::Reemplazar(alterado, "Nombre=\"Carlos Cortés Soto\"", "Nombre=\"Otro Receptor\"");
  ASSERT_NE(alterado.find("99999.00"), std::string::npos);
  std::string otroSelloPuesto = selvar::pac::Reemplazar(enviado, "Sello=\"" + sello, "Sello=\"" + otroSello);
  std::string dosTimbres = ConTimbre(enviado, sello);
  dosTimbres.insert(dosTimbres.find("</cfdi:Complemento>"),
                    dosTimbres.substr(dosTimbres.find("<tfd:"), dosTimbres.find("/></cfdi:Complemento>") + 2 -
                                                                 dosTimbres.find("<tfd:")));
  // A provider may write the same document differently: blanks between elements, namespace
  // declarations on the root, the stamp's schema named there too.
  std::string reescrito = selvar::pac::Reemplazar(ConTimbre(enviado, sello), "><cfdi:", ">\n  <cfdi:");
  reescrito = selvar::pac::Reemplazar(
      reescrito, "cfdv33.xsd\"",
      "cfdv33.xsd http://www.sat.gob.mx/TimbreFiscalDigital "
      "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd\" "
      "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\"");

  const std::string prefijo = "Ecodex: El PAC no devolvio un timbre valido para este CFDI: ";
  const std::string aviso = "Pagar a la cuenta 0123 de otro banco";
  struct Caso {
    const char* nombre;
    std::string devuelto;
    std::string motivo;  // empty: taken
  };
  const Caso casos[] = {
      {"contenido cambiado, sello conservado", ConTimbre(alterado, sello), "el CFDI devuelto no es el que se envio"},
      {"sello cambiado", ConTimbre(otroSelloPuesto, otroSello), "el timbre no es del sello del CFDI enviado"},
      {"timbre de otro documento", ConTimbre(enviado, otroSello), "el timbre no es del sello del CFDI enviado"},
      {"dos timbres", dosTimbres, "el CFDI devuelto no trae exactamente un timbre"},
      {"un concepto de mas",
       ConTimbre(selvar::pac::Reemplazar(enviado, "</cfdi:Conceptos>",
                                         "<cfdi:Concepto ClaveProdServ=\"01010101\" Cantidad=\"1\" ClaveUnidad=\"H87\" "
                                         "Descripcion=\"x\" ValorUnitario=\"1\" Importe=\"1\"/></cfdi:Conceptos>"),
                 sello),
       "el CFDI devuelto no es el que se envio"},
      {"escrito de otra forma", reescrito, ""},
      // Text that no seal's transform reads: each differs from the document sent.
      {"un elemento de un espacio de nombres parecido",
       selvar::pac::Reemplazar(ConTimbre(enviado, sello), "</cfdi:Complemento>",
                               "<av:Aviso xmlns:av=\"http://www.sat.gob.mx/aviso\" Texto=\"" + aviso + "\"/></cfdi:Complemento>"),
       "el CFDI devuelto no es el que se envio"},
      {"un elemento del espacio de nombres del timbre junto al timbre",
       selvar::pac::Reemplazar(ConTimbre(enviado, sello), "</cfdi:Complemento>",
                               "<tfd:Aviso xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Texto=\"" + aviso +
                                   "\"/></cfdi:Complemento>"),
       "el CFDI devuelto no es el que se envio"},
      {"un elemento cfdi antes del Emisor",
       selvar::pac::Reemplazar(ConTimbre(enviado, sello), "<cfdi:Emisor ", "<cfdi:Aviso Texto=\"" + aviso + "\"/><cfdi:Emisor "),
       "el CFDI devuelto no es el que se envio"},
      {"un atributo en el Emisor",
       selvar::pac::Reemplazar(ConTimbre(enviado, sello), "<cfdi:Emisor ", "<cfdi:Emisor Aviso=\"" + aviso + "\" "),
       "el CFDI devuelto no es el que se envio"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string job = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
    ASSERT_EQ(CarpetaDePrueba::Leer(xml_), enviado);
    ecodex_->Programar("TimbraXML", RespuestaEcodex("RespuestaTimbraXML", c.devuelto), 1);
    const Salida s = Timbrar(job);
    if (c.motivo.empty()) {
      EXPECT_EQ(s.codigo, 0) << s.errorExt;
      EXPECT_EQ(CarpetaDePrueba::Leer(xml_).find("99999"), std::string::npos);
      EXPECT_EQ(selvar::IniFile(job).ReadString("Timbre", "UUID"), "5FB2822E-396D-4725-8521-CDC4BDD20CCF");
      continue;
    }
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.error, "Error General");
    EXPECT_EQ(s.errorExt, prefijo + c.motivo) << "a stamp exists at Ecodex: the backup is not asked";
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), enviado) << "the sealed file stays as it was sent";
    EXPECT_FALSE(selvar::IniFile(job).SectionExists("Timbre"));
    EXPECT_STREQ(CadenaOriginal(), "");
  }

  // The download by transaction number: nothing was sent beside it, so the document must carry a
  // stamp of its own seal, and that seal must verify over its content with its certificate.
  const std::string destino = dir_ / "Recuperacion_XXX0000123456.xml";
  const std::string jobDescarga = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n"
                                                      "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\n"
                                                      "TransaccionID=4711\r\n");
  const std::string descarga = "El PAC no devolvio un timbre valido para este CFDI: ";
  const Caso descargas[] = {
      {"contenido cambiado, sello conservado", ConTimbre(alterado, sello),
       "el sello del CFDI devuelto no corresponde a su contenido"},
      {"sello cambiado", ConTimbre(otroSelloPuesto, otroSello),
       "el sello del CFDI devuelto no corresponde a su contenido"},
      {"timbre de otro documento", ConTimbre(enviado, otroSello), "el timbre no es del sello de este CFDI"},
      {"sin timbre", enviado, "el CFDI devuelto no trae exactamente un timbre"},
      {"el enviado y su timbre", ConTimbre(enviado, sello), ""},
  };
  for (const Caso& c : descargas) {
    SCOPED_TRACE(std::string("descarga: ") + c.nombre);
    std::filesystem::remove(destino);
    ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", c.devuelto), 1);
    const int codigo = RecuperarCFD(jobDescarga.c_str());
    if (c.motivo.empty()) {
      EXPECT_EQ(codigo, 0) << GetErrorExt();
      EXPECT_TRUE(std::filesystem::exists(destino));
      continue;
    }
    EXPECT_EQ(codigo, 7);
    EXPECT_EQ(std::string(GetErrorExt()), descarga + c.motivo);
    EXPECT_FALSE(std::filesystem::exists(destino));
  }
}

// Every failure says why, in words: the path and what is wrong with it, the certificate's fault,
// what a provider answered when it gave no message of its own.
TEST_F(TrabajosPAC, CadaFallaDiceSuMotivo) {
  // A certificate and its key whose serial spells "ABC": no NoCertificado can be made of it.
  const std::string cerABC = dir_ / "abc.cer", keyABC = dir_ / "abc.key", pem = dir_ / "abc.pem";
  ASSERT_EQ(Ejecutar("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + pem + "' -out '" + dir_ / "abc.crt" +
                     "' -days 3650 -subj /CN=Prueba -set_serial 0x414243 2>/dev/null && openssl x509 -in '" +
                     dir_ / "abc.crt" + "' -outform DER -out '" + cerABC + "' && openssl pkcs8 -topk8 -in '" + pem +
                     "' -outform DER -v2 aes-256-cbc -passout pass:12345678a -out '" + keyABC + "'"),
            0);
  // Larger than any certificate: a real certificate followed by a megabyte of zeros.
  const std::string cerGrande = dir_ / "grande.cer";
  CarpetaDePrueba::Escribir(cerGrande, LeerArchivo(trabajos::kCer) + std::string(std::size_t{1} << 20, '\0'));
  const std::string carpeta = dir_ / "salida";
  std::filesystem::create_directory(carpeta);

  struct Caso {
    const char* nombre;
    std::string destino;                  // XMLDestino of the generation job; empty: the job file itself
    std::string cer = trabajos::kCer, key = trabajos::kKey;
    int codigo;
    std::string error, errorExt;
  };
  const std::string job = dir_ / "fact_temp.ini";
  const Caso casos[] = {
      {"carpeta que no existe", dir_ / "no-existe/F1.xml", trabajos::kCer, trabajos::kKey, 7, "Error General",
       "No existe la carpeta de XMLDestino: " + dir_ / "no-existe"},
      {"una carpeta", carpeta, trabajos::kCer, trabajos::kKey, 7, "Error General",
       "XMLDestino es una carpeta, no un archivo: " + carpeta},
      {"el propio archivo ini", "", trabajos::kCer, trabajos::kKey, 2, "En el archivo ini faltan datos obligatorios",
       "XMLDestino no puede ser el mismo archivo ini del trabajo: " + job},
      {"certificado demasiado grande", carpeta + "/F1.xml", cerGrande, trabajos::kKey, 7,
       "El archivo del certificado es demasiado grande para ser un certificado (" + cerGrande + ")", ""},
      {"serie que no son digitos", carpeta + "/F1.xml", cerABC, keyABC, 3, "Problemas al leer el Certificado",
       "El numero de serie del certificado no esta formado por digitos: no puede ser el NoCertificado del CFDI"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string texto = trabajos::Factura(c.destino.empty() ? job : c.destino);
    texto = selvar::pac::Reemplazar(texto, "Certificado=" + trabajos::kCer, "Certificado=" + c.cer);
    texto = selvar::pac::Reemplazar(texto, "LlavePrivada=" + trabajos::kKey, "LlavePrivada=" + c.key);
    CarpetaDePrueba::Escribir(job, texto);
    Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
    EXPECT_EQ(GeneraCFDExt(job.c_str(), trabajos::kClave, cadena.Datos(), sello.Datos(), error.Datos(),
                           errorExt.Datos()),
              c.codigo);
    EXPECT_EQ(error.Texto(), c.error.substr(0, 199));
    EXPECT_EQ(errorExt.Texto(), c.errorExt);
    const std::string escrito = CarpetaDePrueba::Leer(job);
    EXPECT_EQ(escrito.find("<cfdi:Comprobante"), std::string::npos) << "no document written over the job file";
    EXPECT_NE(escrito.find("ErrorExt=" + c.errorExt), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(carpeta + "/F1.xml"));
  }

  // Providers that refuse without a message of their own: an empty answer is named as such, an
  // error page by its HTTP status, never by its markup.
  struct Respuestas {
    const char* nombre;
    std::string ecodex, cd;  // scripted stamping answers
    std::string errorExt;
  };
  const Respuestas respuestas[] = {
      {"respaldo vacio", R"({"tipo": "fault", "texto": "(402) Sin timbres disponibles"})",
       R"({"tipo": "cuerpo", "estado": 200, "cuerpo": ""})",
       "Ecodex: (402) Sin timbres disponibles\r\nPAC de Respaldo: El PAC respondio sin contenido (HTTP 200)"},
      {"pagina de error del respaldo", R"({"tipo": "fault", "texto": "(402) Sin timbres disponibles"})",
       R"({"tipo": "cuerpo", "estado": 502, "cuerpo": "<html><title>Bad Gateway</title></html>"})",
       "Ecodex: (402) Sin timbres disponibles\r\nPAC de Respaldo: El PAC respondio con el error HTTP 502"},
      // Last: the backup's answer stays programmed, unasked.
      {"pagina de error", R"({"tipo": "cuerpo", "estado": 503, "cuerpo": "<html><body><h1>Service Unavailable</h1></body></html>"})",
       R"({"tipo": "cuerpo", "estado": 502, "cuerpo": "<html><title>Bad Gateway</title></html>"})",
       "Ecodex: El PAC respondio con el error HTTP 503"},
  };
  for (const Respuestas& r : respuestas) {
    SCOPED_TRACE(r.nombre);
    const std::string jobTimbrado = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
    const std::string antes = CarpetaDePrueba::Leer(xml_);
    ecodex_->Programar("TimbraXML", r.ecodex, 1);
    cd_->Programar("timbrar", r.cd, 1);
    const Salida s = Timbrar(jobTimbrado);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, r.errorExt);
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), antes);
  }
}

// The backup provider is asked only when the main one cannot have stamped the document: it
// refused it in its protocol's terms, or the request never left. After any other answer a stamp
// may exist at the main provider; a second one from the backup would be a second invoice.
struct CasoRespaldo {
  const char* nombre;
  bool ecodexPrimero;
  std::string accion;  // the main provider's scripted stamping answer; empty: it does not listen
  bool timbraElPrincipal, respaldo;
  std::string errorExt;  // when `respaldo` is false: the whole text, or its start when `prefijo`
  bool prefijo = false;
  std::string extra = "";  // more [Parametros] lines of the job
};
const CasoRespaldo kCasosRespaldo[] = {
    {"Ecodex timbra y responde un error HTTP", true,
     R"({"tipo": "hacer_y_cuerpo", "estado": 500, "cuerpo": "<html><h1>Internal Server Error</h1></html>"})", true,
     false, "Ecodex: El PAC respondio con el error HTTP 500"},
    {"Ecodex timbra y responde basura", true, R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "basura"})",
     true, false, "Ecodex: basura\r\n"},
    {"Ecodex timbra y responde vacio", true, R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": ""})", true,
     false, "Ecodex: Error Local: Error Desconocido"},
    {"Ecodex timbra y cierra", true, R"({"tipo": "cortar"})", true, false, "Ecodex: Error de Conexion: ", true},
    {"Ecodex ya timbrado", true, R"({"tipo": "ya_timbrado"})", true, false,
     "Ecodex: El comprobante ya fue timbrado previamente"},
    {"Ecodex falla sin codigo", true, R"({"tipo": "fault", "texto": "Error interno del servicio"})", false, false,
     "Ecodex: Error interno del servicio"},
    {"Ecodex tarda de mas", true, kRetenerHastaQueCierre, true, false,
     "Ecodex: Error de Conexion: ", true},
    {"Ecodex rechaza", true, R"({"tipo": "fault", "texto": "(301) XML mal formado"})", false, true, ""},
    {"Ecodex sin folios", true, R"({"tipo": "fault", "texto": "No existen Folios disponibles para el contribuyente"})",
     false, true, ""},
    {"Ecodex no escucha", true, "", false, true, ""},
    {"Comercio Digital timbra y responde un error HTTP", false,
     R"({"tipo": "hacer_y_cuerpo", "estado": 500, "cuerpo": "<html><h1>Internal Server Error</h1></html>"})", true,
     false, "Comercio Digital: El PAC respondio con el error HTTP 500"},
    {"Comercio Digital timbra y responde basura", false,
     R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "basura"})", true, false,
     "Comercio Digital: El PAC respondio sin timbre ni mensaje de error (HTTP 200)"},
    {"Comercio Digital timbra y cierra", false, R"({"tipo": "cortar"})", true, false,
     "Comercio Digital: Error de Conexion: ", true},
    {"Comercio Digital ya timbrado", false, R"({"tipo": "ya_timbrado"})", true, false,
     "Comercio Digital: CFDI previamente timbrado"},
    {"Comercio Digital tarda de mas", false, kRetenerHastaQueCierre, true, false,
     "Comercio Digital: Error de Conexion: ", true},
    {"Comercio Digital rechaza", false, R"({"tipo": "error", "codigo": "401", "errmsg": "Sin timbres"})", false, true,
     ""},
    {"Comercio Digital no escucha", false, "", false, true, ""},
    // A caller whose earlier send may be stamped at the primary asks it alone.
    {"Ecodex no escucha y el job pide no usar el respaldo", true, "", false, false, "Ecodex: Error de Conexion: ",
     true, "Respaldo=NO\r\n"},
    {"Ecodex rechaza y el job pide no usar el respaldo", true,
     R"({"tipo": "fault", "texto": "(401) Fecha fuera de rango para timbrado"})", false, false,
     "Ecodex: (401) Fecha fuera de rango para timbrado", false, "Respaldo = no\r\n"},
    {"Comercio Digital no escucha y el job pide no usar el respaldo", false, "", false, false,
     "Comercio Digital: Error de Conexion: ", true, "Respaldo=NO\r\n"},
    {"Comercio Digital rechaza y el job pide no usar el respaldo", false,
     R"({"tipo": "error", "codigo": "401", "errmsg": "Sin timbres"})", false, false, "Comercio Digital: Sin timbres",
     false, "Respaldo=No\r\n"},
    // Any other value keeps the fallback.
    {"Ecodex no escucha y el respaldo sigue con otro valor", true, "", false, true, "", false, "Respaldo=SI\r\n"},
};

void PrintTo(const CasoRespaldo& c, std::ostream* os) { *os << c.nombre; }
class RespaldoDelPAC : public TrabajosPAC, public ::testing::WithParamInterface<CasoRespaldo> {};

TEST_P(RespaldoDelPAC, ElRespaldoSoloCuandoElPrincipalNoPudoTimbrar) {
  const CasoRespaldo& c = GetParam();
  FakePac& principal = c.ecodexPrimero ? *ecodex_ : *cd_;
  FakePac& respaldo = c.ecodexPrimero ? *cd_ : *ecodex_;
  const char* opPrincipal = c.ecodexPrimero ? "TimbraXML" : "timbrar";
  const char* opRespaldo = c.ecodexPrimero ? "timbrar" : "TimbraXML";
  AjustesPrueba a = ajustes_;
  if (c.accion.empty()) (c.ecodexPrimero ? a.ecodex : a.comercioDigital).clear();
  // The fake holds the request until the library gives up, whatever the machine's load.
  if (c.accion == kRetenerHastaQueCierre) a.segundosTotal = kSegundosConRetencion;
  EscribirAjustesPrueba(dir_ / "Selvar.ini", a);
  principal.Reiniciar();
  respaldo.Reiniciar();
  if (!c.accion.empty()) principal.Programar(opPrincipal, c.accion, 1);
  const int timbresPrincipal = principal.Timbres(), timbresRespaldo = respaldo.Timbres();

  const std::string job = JobTimbrado(c.ecodexPrimero ? "ECODEX" : "COMERCIODIGITAL", "Mensajes=Off\r\n" + c.extra);
  const std::string sellado = CarpetaDePrueba::Leer(xml_);
  const Salida s = Timbrar(job);
  principal.Esperar();

  EXPECT_EQ(respaldo.Cuenta(opRespaldo), c.respaldo ? 1 : 0);
  if (c.respaldo) {
    ASSERT_EQ(s.codigo, 0) << s.errorExt;
    VerificarTimbrado(s);
    EXPECT_EQ(respaldo.Timbres() - timbresRespaldo, 1);
    EXPECT_EQ(principal.Timbres() - timbresPrincipal, 0);
    return;
  }
  EXPECT_EQ(s.codigo, 7);
  EXPECT_EQ(s.error, "Error General");
  if (c.prefijo) {
    EXPECT_EQ(s.errorExt.rfind(c.errorExt, 0), 0u) << s.errorExt;
    EXPECT_EQ(s.errorExt.find("\r\n"), std::string::npos) << s.errorExt;
  } else {
    EXPECT_EQ(s.errorExt, c.errorExt);
  }
  if (c.timbraElPrincipal) {
    EXPECT_EQ(principal.Timbres() - timbresPrincipal, 1);
  }
  EXPECT_EQ(respaldo.Timbres() - timbresRespaldo, 0);
  EXPECT_EQ(CarpetaDePrueba::Leer(xml_), sellado) << "the sealed file stays as it was sent";
  EXPECT_FALSE(selvar::IniFile(job).SectionExists("Timbre"));
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, RespaldoDelPAC, ::testing::ValuesIn(kCasosRespaldo), PorNombreDeFila());

// The configured total time-out ends a call the provider never answers: the fake holds the request
// until the library gives up (else up to its own 120 s), and the library's default is 90 s.
TEST_F(TrabajosPAC, TiempoAgotadoDentroDelLimite) {
  ecodex_->Programar("RecuperarAcuses", kRetenerHastaQueCierre);
  ajustes_.segundosTotal = 3;
  EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_);
  const std::string job = Job("RecuperarAcuseCancelacion.ini",
                              "[Parametros]\r\nXMLDestino=" + (dir_ / "a.xml") + "\r\nPAC=ECODEX\r\n[ECODEX]\r\n"
                              "Servicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid_);
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(RecuperaAcuseCancelacion(job.c_str()), 7);
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_EQ(std::string(GetErrorExt()).rfind("Error de Conexion: ", 0), 0u) << GetErrorExt();
  // Wide enough for a busy machine; far below any other bound that could have ended it.
  EXPECT_GE(segundos, 3.0 - 0.1);
  EXPECT_LT(segundos, 3.0 + 5.0);
  ecodex_->Esperar();
}

// The balance and cancellation jobs give each provider a time-out of its own: a provider that
// holds its request never keeps the other from being asked, and the job lasts two time-outs at
// most. A cancellation sent and left without an answer says it may have happened. A provider that
// holds its request does so on purpose, until the library gives up. Where the other one must
// answer, the time-out is far above what that takes on a busy machine (the backup's cancellation,
// its signature checked with xmlsec1, took 2 s with four busy processes per core), and the
// backup's exchange would still end at once had the held request spent its time; where both
// hold, it need only outlast what comes before each held request.
struct CasoPlazoPorPAC {
  const char* nombre;
  bool saldo;
  bool ecodexRetiene, cdRetiene;
  int codigo;
};
const CasoPlazoPorPAC kCasosPlazoPorPAC[] = {
    {"cancelacion: Ecodex retiene, el respaldo cancela", false, true, false, 0},
    {"cancelacion: ambos retienen", false, true, true, 7},
    {"cancelacion: Ecodex cancela, el respaldo retiene", false, false, true, 0},
    {"saldo: Ecodex retiene, el respaldo responde", true, true, false, 0},
    {"saldo: ambos retienen", true, true, true, 0},
};
void PrintTo(const CasoPlazoPorPAC& c, std::ostream* os) { *os << c.nombre; }
class PlazoPorPAC : public TrabajosPAC, public ::testing::WithParamInterface<CasoPlazoPorPAC> {};

TEST_P(PlazoPorPAC, CadaPACTieneSuPlazoEnElSaldoYLaCancelacion) {
  const CasoPlazoPorPAC& c = GetParam();
  constexpr long kConRespuesta = 20;
  const std::string kIncierta = "; no se sabe si cancelo el CFDI";
  const long plazo = c.ecodexRetiene && c.cdRetiene ? kSegundosConRetencion : kConRespuesta;
  ajustes_.segundosTotal = plazo;
  EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_);
  ecodex_->Reiniciar();
  cd_->Reiniciar();
  std::filesystem::remove(AcuseLocal(uuid_));
  if (c.ecodexRetiene) ecodex_->Programar(c.saldo ? "EstatusCuenta" : "CancelaMultiple", kRetenerHastaQueCierre);
  if (c.cdRetiene) cd_->Programar(c.saldo ? "saldo" : "cancelar", kRetenerHastaQueCierre);
  const std::string job = c.saldo ? Job("saldo.ini", "[Parametros]\r\nPAC=ECODEX\r\n[ECODEX]\r\n"
                                                     "Servicio=Produccion\r\nRFC=EKU9003173C9\r\n")
                                  : JobCancelacion("Mensajes=Off\r\n");
  const auto inicio = std::chrono::steady_clock::now();
  const int codigo = (c.saldo ? ConsultaSaldo : CancelarCFD)(job.c_str());
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_EQ(codigo, c.codigo) << GetErrorExt();
  // Each provider that held its request had its whole time-out; the job, two at most.
  const int retenidos = (c.ecodexRetiene ? 1 : 0) + (c.cdRetiene ? 1 : 0);
  EXPECT_GE(segundos, retenidos * plazo - 0.1);
  EXPECT_LT(segundos, 2 * plazo + 2.0);
  // The backup was asked, whatever Ecodex did.
  EXPECT_EQ(cd_->Cuenta(c.saldo ? "saldo" : "cancelar"), 1);
  const std::string texto = CarpetaDePrueba::Leer(job);
  if (c.saldo) {
    const std::string datos = selvar::IniFile(job).ReadString("Saldo", "Datos");
    EXPECT_EQ(datos.rfind("Error_de_Conexion:_", 0), 0u) << datos;
    if (c.cdRetiene) {
      EXPECT_NE(texto.find("\r\nError_de_Conexion:_"), std::string::npos) << texto;
      EXPECT_EQ(texto.find("Timbres_Disponibles_(PAC_de_Respaldo)="), std::string::npos) << texto;
    } else {
      EXPECT_NE(texto.find("\r\nTimbres_Disponibles_(PAC_de_Respaldo)=100"), std::string::npos) << texto;
    }
    ecodex_->Esperar();
    cd_->Esperar();
    return;
  }
  const std::string ext = GetErrorExt();
  EXPECT_EQ(std::string(GetError()), ext);
  const std::size_t union_ = ext.find("\r\nPAC de Respaldo: ");
  ASSERT_NE(union_, std::string::npos) << ext;
  const std::string ecodex = ext.substr(0, union_), respaldo = ext.substr(union_ + 2);
  // A request held past its time-out was sent: the provider may have cancelled.
  if (c.ecodexRetiene) {
    EXPECT_EQ(ecodex.rfind("Ecodex: Error de Conexion: ", 0), 0u) << ecodex;
    EXPECT_EQ(ecodex.substr(ecodex.size() - kIncierta.size()), kIncierta) << ecodex;
  } else {
    EXPECT_EQ(ecodex, "Ecodex: Cancelado");
  }
  if (c.cdRetiene) {
    EXPECT_EQ(respaldo.rfind("PAC de Respaldo: Error de Conexion: ", 0), 0u) << respaldo;
    EXPECT_EQ(respaldo.substr(respaldo.size() - kIncierta.size()), kIncierta) << respaldo;
    EXPECT_FALSE(std::filesystem::exists(AcuseLocal(uuid_)));
  } else {
    // The backup's own acknowledgement, kept for the acknowledgement job.
    EXPECT_EQ(respaldo.rfind("PAC de Respaldo: <Acuse xmlns=\"http://cancelacfd.sat.gob.mx\"", 0), 0u) << respaldo;
    EXPECT_NE(respaldo.find("<UUID>" + uuid_ + "</UUID><EstatusUUID>201</EstatusUUID>"), std::string::npos);
    EXPECT_NE(CarpetaDePrueba::Leer(AcuseLocal(uuid_)).find("<UUID>" + uuid_ + "</UUID><EstatusUUID>201</EstatusUUID>"),
              std::string::npos);
  }
  // The job file keeps the two answers apart on its one line.
  const std::string enJob = selvar::IniFile(job).ReadString("Parametros", "ErrorExt");
  EXPECT_EQ(enJob, selvar::StripCRLF(ecodex) + " / " + selvar::StripCRLF(respaldo)) << enJob;
  ecodex_->Esperar();
  cd_->Esperar();
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, PlazoPorPAC, ::testing::ValuesIn(kCasosPlazoPorPAC), PorNombreDeFila());

}  // namespace

// What a provider hands back goes into the job file and names the document: a stamp counts only
// with a well-formed UUID, and no value written back can open lines or sections in the job file.
TEST_F(TrabajosPAC, UnTimbreSoloConUUIDBienFormadoYSinSaltosEnElJob) {
  struct Caso {
    const char* nombre;
    std::string uuid, leyenda;
    int codigo;
  };
  const std::string inyectado = "&#13;&#10;[Parametros]&#13;&#10;XMLDestino=" + dir_ / "otro.xml";
  const Caso casos[] = {
      {"UUID con saltos", "5FB2822E-396D-4725-8521-CDC4BDD20CCF" + inyectado, "", 7},
      {"UUID corto", "5FB2822E-396D", "", 7},
      // Within the schema (its blanks collapse), yet a line of its own in the job file if written as it is.
      {"Leyenda con saltos", "5FB2822E-396D-4725-8521-CDC4BDD20CCF", "Nota de pago&#13;&#10;XMLDestino=otro", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string job = JobTimbrado("COMERCIODIGITAL", "Mensajes=Off\r\n");
    const std::string original = CarpetaDePrueba::Leer(xml_);
    const auto p = original.find("Sello=\"") + 7;
    const std::string sello = original.substr(p, original.find('"', p) - p);
    const std::string tfd =
        "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" UUID=\"" +
        c.uuid + "\" FechaTimbrado=\"2026-12-10T10:00:00\" RfcProvCertif=\"AAA010101AAA\"" +
        (c.leyenda.empty() ? "" : " Leyenda=\"" + c.leyenda + "\"") + " SelloCFD=\"" + sello +
        "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"/>";
    cd_->Programar("timbrar",
                   R"({"tipo": "cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" + JsonTexto(tfd) + "}", 1);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, c.codigo) << s.errorExt;
    const std::string texto = CarpetaDePrueba::Leer(job);
    // No line of the file opens a section or sets a key that the provider wrote.
    EXPECT_EQ(texto.find("\n[Parametros]"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("\nXMLDestino=" + dir_ / "otro.xml"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("\nXMLDestino=otro"), std::string::npos) << texto;
    if (c.codigo == 0) {
      const selvar::IniFile ini(job);
      EXPECT_EQ(ini.ReadString("Timbre", "UUID"), c.uuid);
      EXPECT_EQ(ini.ReadString("Timbre", "Leyenda"), "Nota de pagoXMLDestino=otro");
    } else {
      EXPECT_EQ(texto.find("[Timbre]"), std::string::npos);
      EXPECT_EQ(CarpetaDePrueba::Leer(xml_), original) << "the document is not saved as stamped";
      EXPECT_NE(s.errorExt.find("UUID"), std::string::npos) << s.errorExt;
    }
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
    ecodex_->Reiniciar();
  }
}

// A CFDI never has a document type declaration: one is refused before its entities could be
// expanded (a few KB of declaration can otherwise cost a minute and gigabytes).
TEST_F(TrabajosPAC, UnCFDIConDTDSeRechazaSinExpandirNada) {
  const std::string job = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
  std::string cfdi = CarpetaDePrueba::Leer(xml_);
  std::string entidades = "<!DOCTYPE cfdi:Comprobante [<!ENTITY a \"" + std::string(1000, 'x') + "\">";
  entidades += "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\r\n";
  cfdi.insert(cfdi.find("<cfdi:Comprobante"), entidades);
  cfdi.insert(cfdi.find("</cfdi:Comprobante>"), "<cfdi:Addenda>&b;&b;&b;</cfdi:Addenda>");
  CarpetaDePrueba::Escribir(xml_, cfdi);
  const Salida s = Timbrar(job);
  EXPECT_EQ(s.codigo, 7);
  EXPECT_EQ(s.errorExt, "No fue posible cargar el CFDI para timbrar");
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
  EXPECT_EQ(CarpetaDePrueba::Leer(xml_), cfdi);
}

namespace {

// The stamp inside a stamped CFDI as the provider wrote it.
std::string TextoDelTimbre(const std::string& timbrado) {
  const auto ini = timbrado.find("<tfd:TimbreFiscalDigital");
  return timbrado.substr(ini, timbrado.find("/>", ini) + 2 - ini);
}

// The value of `nombre` in a stamp's text, with its quotes.
std::string ValorCitado(const std::string& timbre, const std::string& nombre) {
  const auto p = timbre.find(" " + nombre + "=") + nombre.size() + 2;
  return timbre.substr(p, timbre.find(timbre[p], p + 1) + 1 - p);
}

}  // namespace

namespace {

// A stamp's text with one attribute taken out, with one attribute's value changed, and closed
// around a content.
std::string SinAtributo(const std::string& tfd, const std::string& nombre) {
  return selvar::pac::Reemplazar(tfd, " " + nombre + "=" + ValorCitado(tfd, nombre), "");
}
std::string ConValor(const std::string& tfd, const std::string& nombre, const std::string& valor) {
  return selvar::pac::Reemplazar(tfd, " " + nombre + "=" + ValorCitado(tfd, nombre), " " + nombre + "=\"" + valor + "\"");
}
std::string Cerrado(const std::string& tfd, const std::string& contenido) {
  return tfd.substr(0, tfd.size() - 2) + ">" + contenido + "</tfd:TimbreFiscalDigital>";
}

// The same stamp written otherwise: attributes reordered, apostrophes, line breaks and tabs
// between attributes, characters given by reference.
std::string Reordenado(const std::string& tfd) {
  std::string reordenado = selvar::pac::Reemplazar(SinAtributo(tfd, "SelloSAT"), "<tfd:TimbreFiscalDigital ",
                                                   "<tfd:TimbreFiscalDigital SelloSAT=" + ValorCitado(tfd, "SelloSAT") + " ");
  reordenado = selvar::pac::Reemplazar(reordenado, "Version=\"1.1\"", "\r\n\tVersion='1.1'\n ");
  return selvar::pac::Reemplazar(reordenado, "RfcProvCertif=\"SPR190613I52\"", "RfcProvCertif=\"&#83;PR190613I&#x35;2\"");
}

// A stamp, as the provider wrote it (`tfd`) changed, and why it is refused (empty: taken).
struct CasoTimbre {
  const char* nombre;
  std::function<std::string(const std::string& tfd)> timbre;
  std::string motivo;
};
const CasoTimbre kCasosTimbre[] = {
    {"un atributo de mas",
     [](const std::string& tfd) { return selvar::pac::Reemplazar(tfd, " Version=", " Extra=\"1\" Version="); },
     "el timbre trae el atributo Extra, que no es del TimbreFiscalDigital 1.1"},
    {"un atributo de otro espacio de nombres",
     [](const std::string& tfd) { return selvar::pac::Reemplazar(tfd, " Version=", " xsi:type=\"x\" Version="); },
     "el timbre trae el atributo xsi:type, que no es del TimbreFiscalDigital 1.1"},
    {"un elemento con texto dentro", [](const std::string& tfd) { return Cerrado(tfd, "<tfd:Nota>Pagado</tfd:Nota>"); },
     "el timbre trae elementos dentro"},
    {"texto dentro", [](const std::string& tfd) { return Cerrado(tfd, "Pagado"); }, "el timbre trae texto dentro"},
    {"sin NoCertificadoSAT", [](const std::string& tfd) { return SinAtributo(tfd, "NoCertificadoSAT"); },
     "al timbre le falta el atributo NoCertificadoSAT"},
    {"sin FechaTimbrado", [](const std::string& tfd) { return SinAtributo(tfd, "FechaTimbrado"); },
     "al timbre le falta el atributo FechaTimbrado"},
    {"version 1.0, en minusculas",
     [](const std::string& tfd) { return selvar::pac::Reemplazar(tfd, "Version=\"1.1\"", "version=\"1.0\""); },
     "el timbre no es de la version 1.1"},
    {"Version 1.0", [](const std::string& tfd) { return ConValor(tfd, "Version", "1.0"); },
     "el timbre no es de la version 1.1"},
    {"sin SelloSAT", [](const std::string& tfd) { return SinAtributo(tfd, "SelloSAT"); },
     "al timbre le falta el atributo SelloSAT"},
    {"una instruccion de procesamiento dentro",
     [](const std::string& tfd) { return Cerrado(tfd, "<?xml-stylesheet href=\"http://otro.example/t.xsl\"?>"); },
     "el timbre trae una instruccion de procesamiento dentro"},
    // Values that the schema's types forbid: a validator would refuse the stored CFDI.
    {"FechaTimbrado ayer", [](const std::string& tfd) { return ConValor(tfd, "FechaTimbrado", "ayer"); },
     "la FechaTimbrado del timbre no es una fecha y hora valida en la forma AAAA-MM-DDThh:mm:ss"},
    {"FechaTimbrado vacia", [](const std::string& tfd) { return ConValor(tfd, "FechaTimbrado", ""); },
     "la FechaTimbrado del timbre no es una fecha y hora valida en la forma AAAA-MM-DDThh:mm:ss"},
    {"NoCertificadoSAT ABC", [](const std::string& tfd) { return ConValor(tfd, "NoCertificadoSAT", "ABC"); },
     "el NoCertificadoSAT del timbre no son 20 digitos"},
    {"RfcProvCertif X", [](const std::string& tfd) { return ConValor(tfd, "RfcProvCertif", "X"); },
     "el RfcProvCertif del timbre no es un RFC de persona moral"},
    {"Leyenda de cien mil caracteres",
     [](const std::string& tfd) {
       return selvar::pac::Reemplazar(tfd, " Version=", " Leyenda=\"" + std::string(100000, 'a') + "\" Version=");
     },
     "la Leyenda del timbre no es de 12 a 150 de los caracteres que el esquema permite"},
    {"UUID mal formado",
     [](const std::string& tfd) { return ConValor(tfd, "UUID", ValorCitado(tfd, "UUID").substr(1, 35) + "G"); },
     "el UUID del timbre no es un folio fiscal (36 caracteres hexadecimales en grupos 8-4-4-4-12)"},
    {"escrito de otra forma", Reordenado, ""},
    // The stamp is known by its namespace, whatever prefix (or none) it is written with.
    {"con otro prefijo",
     [](const std::string& tfd) {
       return selvar::pac::Reemplazar(selvar::pac::Reemplazar(tfd, "<tfd:TimbreFiscalDigital", "<t:TimbreFiscalDigital"),
                                      "xmlns:tfd=", "xmlns:t=");
     },
     ""},
    {"en el espacio de nombres por omision",
     [](const std::string& tfd) {
       return selvar::pac::Reemplazar(selvar::pac::Reemplazar(tfd, "<tfd:TimbreFiscalDigital", "<TimbreFiscalDigital"),
                                      "xmlns:tfd=", "xmlns=");
     },
     ""},
    {"tal cual", [](const std::string& tfd) { return tfd; }, ""},
};

void PrintTo(const CasoTimbre& c, std::ostream* os) { *os << c.nombre; }
class TimbreDelEsquema : public TrabajosPAC, public ::testing::WithParamInterface<CasoTimbre> {};

}  // namespace

// The stamp is taken only as the tax authority's schema defines it: a change inside it is refused
// on every road a stamp comes by, and the file stays as it was; the same stamp written another
// way is the same stamp.
TEST_P(TimbreDelEsquema, ElTimbreSoloEnLaFormaDelEsquema) {
  const CasoTimbre& c = GetParam();
  JobTimbrado("ECODEX");
  const std::string sellado = CarpetaDePrueba::Leer(xml_);
  std::string genuino = sellado, texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, genuino,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "881", texto))
      << texto;
  const std::string tfd = TextoDelTimbre(genuino);
  const std::string uuid = ValorCitado(tfd, "UUID").substr(1, 36);
  ASSERT_NE(Reordenado(tfd), tfd);
  const std::string timbre = c.timbre(tfd);

  AjustesPrueba sinRespaldo = ajustes_;
  const std::string cfdi = selvar::pac::Reemplazar(genuino, tfd, timbre);
  const std::string prefijo = "El PAC no devolvio un timbre valido para este CFDI: ";
  // Comercio Digital as the main provider and as the backup after Ecodex refused the document.
  for (const std::string proveedor : {"ECODEX", "COMERCIODIGITAL", "COMERCIODIGITAL de respaldo"}) {
    SCOPED_TRACE("con " + proveedor);
    const bool ecodex = proveedor == "ECODEX";
    const bool respaldo = proveedor == "COMERCIODIGITAL de respaldo";
    // The other provider cannot be asked: its stamp would be a second invoice.
    sinRespaldo.ecodex = ecodex || respaldo ? ecodex_->Url() : "";
    sinRespaldo.comercioDigital = ecodex ? "" : cd_->Url();
    EscribirAjustesPrueba(dir_ / "Selvar.ini", sinRespaldo);
    const std::string job = JobTimbrado(respaldo ? "ECODEX" : proveedor, "Mensajes=Off\r\n");
    if (ecodex) {
      ecodex_->Programar("TimbraXML", RespuestaEcodex("RespuestaTimbraXML", cfdi), 1);
    } else {
      if (respaldo) ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(301) XML mal formado"})", 1);
      cd_->Programar("timbrar",
                     R"({"tipo": "cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" + JsonTexto(timbre) + "}",
                     1);
    }
    const Salida s = Timbrar(job);
    if (c.motivo.empty()) {
      ASSERT_EQ(s.codigo, 0) << s.errorExt;
      // The schema's check (seconds each) once per row, on the main roads.
      if (!respaldo) VerificarTimbrado(s);
      EXPECT_EQ(selvar::IniFile(job).ReadString("Timbre", "UUID"), uuid);
      EXPECT_EQ(selvar::IniFile(job).ReadString("Timbre", "RFCProvCertif"), "SPR190613I52");
      continue;
    }
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, (ecodex      ? "Ecodex: "
                           : respaldo ? "Ecodex: (301) XML mal formado\r\nPAC de Respaldo: "
                                      : "Comercio Digital: ") +
                              prefijo + c.motivo);
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), sellado) << "the sealed file stays as it was";
    EXPECT_FALSE(selvar::IniFile(job).SectionExists("Timbre"));
    // The job file takes the text without its line breaks, the two providers' texts kept apart.
    EXPECT_EQ(selvar::IniFile(job).ReadString("Parametros", "ErrorExt"),
              selvar::pac::Reemplazar(s.errorExt, "\r\nPAC de Respaldo: ", " / PAC de Respaldo: "));
  }

  SCOPED_TRACE("en la descarga");
  EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_);
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  std::filesystem::remove(destino);
  const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                              "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid + "\r\n");
  ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", cfdi), 1);
  const int codigo = RecuperarCFD(job.c_str());
  if (c.motivo.empty()) {
    ASSERT_EQ(codigo, 0) << GetErrorExt();
    std::string salida, detalle;
    EXPECT_EQ(Ejecutar("xmllint --noout --schema '" + kDatosSAT + "/xsd/cfdi33_all.xsd' '" + destino + "' 2>&1", &salida),
              0)
        << salida;
    EXPECT_TRUE(TimbreVerifica(CarpetaDePrueba::Leer(destino), dir_.Ruta(), detalle)) << detalle;
    return;
  }
  EXPECT_EQ(codigo, 7);
  EXPECT_EQ(std::string(GetErrorExt()), prefijo + c.motivo);
  EXPECT_FALSE(std::filesystem::exists(destino));
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, TimbreDelEsquema, ::testing::ValuesIn(kCasosTimbre), PorNombreDeFila());

// Nothing a provider sends, and nothing the log holds, stops a later job: a provider's fault text
// of 4 MB is logged cut to a few kilobytes with its length, and a log past its bound (one of
// 65 MiB, as earlier versions left after such answers) starts over at the next job, of this
// process and of a new one, the generation job included.
TEST_F(TrabajosPAC, LaBitacoraNuncaDetieneUnTrabajo) {
  AjustesPrueba sinRespaldo = ajustes_;
  sinRespaldo.comercioDigital.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", sinRespaldo);
  const std::string falla = "(301) XML mal formado " + std::string(4u << 20, 'x');
  const std::string job = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
  const std::string bitacora = dir_ / "tmp/bitacora de proceso.txt";
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": )" + JsonTexto(falla) + "}", 1);
    const std::size_t antes = std::filesystem::exists(bitacora) ? std::filesystem::file_size(bitacora) : 0;
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt.rfind("Ecodex: (301) XML mal formado xxx", 0), 0u) << s.errorExt.substr(0, 80);
    // The provider's text reaches the caller and the job file cut to 8 KiB, with its length (the
    // backup's connection error after it).
    const std::string ext = GetErrorExt();
    EXPECT_LT(ext.size(), 8192u + 400u);
    EXPECT_NE(ext.find(" ...(texto cortado: mide " + std::to_string(falla.size()) + " bytes)"), std::string::npos);
    // Each line of the job at most 8 KiB and its length.
    EXPECT_LT(std::filesystem::file_size(bitacora) - antes, 64u << 10);
  }
  const std::string texto = CarpetaDePrueba::Leer(bitacora);
  const std::regex cortado("Error de Timbrado con Ecodex >>\\(301\\) XML mal formado x{100}x* \\.\\.\\.\\(texto cortado: "
                           "mide (\\d+) bytes\\)\r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(texto, m, cortado));
  // Cut again by the log's own bound: the line is no longer than 8 KiB and its length.
  EXPECT_GT(std::stoull(m[1].str()), 8192u);

  // A log of 65 MiB in fewer than 10,000 lines: this process's next job, then a new process's.
  const std::string linea = "01/ene 00:00:00  " + std::string(8000, 'v') + "\r\n";
  auto llenar = [&] {
    std::string relleno;
    relleno.reserve((65u << 20) + linea.size());
    while (relleno.size() < (65u << 20)) relleno += linea;
    CarpetaDePrueba::Escribir(bitacora, relleno);
  };
  xml_ = dir_ / "Factura_F00000123.xml";
  const std::string generacion = Job("fact_temp.ini", trabajos::Factura(xml_));
  llenar();
  Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
  ASSERT_EQ(GeneraCFDExt(generacion.c_str(), trabajos::kClave, cadena.Datos(), sello.Datos(), error.Datos(),
                         errorExt.Datos()),
            0)
      << errorExt.Texto();
  EXPECT_LT(std::filesystem::file_size(bitacora), 64u << 10);
  EXPECT_NE(CarpetaDePrueba::Leer(bitacora).find("---FIN CFDI---"), std::string::npos);

  llenar();
  std::filesystem::remove(xml_);
  const std::string otroProceso =
      "import ctypes, sys\n"
      "biblioteca = ctypes.CDLL(sys.argv[1])\n"
      "biblioteca.SelvarPruebaFijarReloj(ctypes.c_int64(int(sys.argv[3])))\n"
      "biblioteca.GeneraCFD.restype = ctypes.c_uint8\n"
      "sys.exit(biblioteca.GeneraCFD(sys.argv[2].encode(), b'" + std::string(trabajos::kClave) + "'))\n";
  const std::string programa = dir_ / "otro_proceso.py";
  CarpetaDePrueba::Escribir(programa, otroProceso);
  // A sanitized build of the library loads into a plain interpreter only behind its runtime, the
  // one this test runs with.
  std::string antes;
  {
    std::ifstream mapas("/proc/self/maps");
    for (std::string l; std::getline(mapas, l);) {
      const auto p = l.find('/');
      if (p != std::string::npos && l.find("/libasan.so") != std::string::npos) {
        antes = "LD_PRELOAD='" + l.substr(p) + "' ASAN_OPTIONS=detect_leaks=0 ";
        break;
      }
    }
  }
  EXPECT_EQ(Ejecutar(antes + "python3 '" + programa + "' '" + QUENTA_SELVAR_PRUEBA + "' '" + generacion + "' " +
                     std::to_string(trabajos::kAhoraPrueba)),
            0);
  EXPECT_TRUE(std::filesystem::exists(xml_));
  EXPECT_LT(std::filesystem::file_size(bitacora), 64u << 10);
  EXPECT_NE(CarpetaDePrueba::Leer(bitacora).find("---FIN CFDI---"), std::string::npos);
}

// A Leyenda holding "<" and ">" (written as references, as XML must) is a stamp the schema takes:
// it is stored on every road, and the job file's Leyenda reads as the stamp says.
class LeyendaConMenorQue : public TrabajosPAC {
 protected:
  void SetUp() override {
    TrabajosPAC::SetUp();
    if (HasFatalFailure()) return;
    JobTimbrado("ECODEX");
    std::string genuino = CarpetaDePrueba::Leer(xml_), texto;
    ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, genuino,
                                                 selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "885", texto))
        << texto;
    const std::string tfd = TextoDelTimbre(genuino);
    uuid = ValorCitado(tfd, "UUID").substr(1, 36);
    conLeyenda = selvar::pac::Reemplazar(tfd, " Version=", " Leyenda=\"Pago &lt;parcial&gt; 1 de 3 &amp; otros\" Version=");
    cfdi = selvar::pac::Reemplazar(genuino, tfd, conLeyenda);
  }
  void Valida(const std::string& archivo) {
    std::string salida;
    EXPECT_EQ(Ejecutar("xmllint --noout --nonet --schema '" + kDatosSAT + "/xsd/cfdi33_all.xsd' '" + archivo + "' 2>&1",
                       &salida),
              0)
        << salida;
  }
  std::string uuid, conLeyenda, cfdi;
  const std::string leyenda = "Pago <parcial> 1 de 3 & otros";
};

class LeyendaEnCadaCamino : public LeyendaConMenorQue, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeyendaEnCadaCamino, UnaLeyendaConMenorQueSeTomaEnCadaCamino) {
  const std::string camino = GetParam();
  const bool respaldo = camino.find("respaldo") != std::string::npos;
  const bool porEcodex = (camino.rfind("ECODEX", 0) == 0) != respaldo;  // the provider that stamps
  ecodex_->Reiniciar();
  cd_->Reiniciar();
  if (porEcodex) {
    ecodex_->Programar("TimbraXML", RespuestaEcodex("RespuestaTimbraXML", cfdi), 1);
    if (respaldo) cd_->Programar("timbrar", R"({"tipo": "error", "codigo": "401", "errmsg": "Sin timbres"})", 1);
  } else {
    if (respaldo) ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(301) XML mal formado"})", 1);
    cd_->Programar("timbrar",
                   R"({"tipo": "cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" + JsonTexto(conLeyenda) + "}",
                   1);
  }
  const std::string pac = respaldo ? (porEcodex ? "COMERCIODIGITAL" : "ECODEX") : camino;
  const std::string job = JobTimbrado(pac, "Mensajes=Off\r\n");
  const Salida s = Timbrar(job);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), porEcodex || respaldo ? 1 : 0);
  EXPECT_EQ(selvar::IniFile(job).ReadString("Timbre", "UUID"), uuid);
  EXPECT_EQ(selvar::IniFile(job).ReadString("Timbre", "Leyenda"), leyenda);
  Valida(xml_);
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, LeyendaEnCadaCamino,
                         ::testing::Values("ECODEX", "COMERCIODIGITAL", "ECODEX de respaldo", "COMERCIODIGITAL de respaldo"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return NombreDeFila(i.param); });

TEST_F(LeyendaConMenorQue, UnaLeyendaConMenorQueSeTomaEnLaDescarga) {
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                              "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid + "\r\n");
  ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", cfdi), 1);
  ASSERT_EQ(RecuperarCFD(job.c_str()), 0) << GetErrorExt();
  EXPECT_NE(CarpetaDePrueba::Leer(destino).find("Leyenda=\"Pago &lt;parcial&gt; 1 de 3 &amp; otros\""), std::string::npos);
  Valida(destino);
}

// An answer the library does not read (another encoding, NUL bytes, a shape no CFDI has) fails
// with a reason a person can read; no byte of it reaches the job file, and as the provider may
// hold a stamp, the other one is not asked.
TEST_F(TrabajosPAC, UnaRespuestaIlegibleDiceQueEsYNoLlegaAlJob) {
  std::string atributos;
  for (int i = 0; i < 100000; ++i) atributos += " a" + std::to_string(i) + "=\"1\"";
  std::string anidado;
  for (int i = 0; i < 100; ++i) anidado += "<a>";
  const std::string sobre = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
  const std::string falla = "<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang=\"es-MX\">(301) XML mal "
                            "formado</faultstring></s:Fault></s:Body></s:Envelope>";
  // A genuine answer whose stamp carries a hundred thousand attributes.
  JobTimbrado("ECODEX");
  std::string timbrado = CarpetaDePrueba::Leer(xml_), texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, timbrado,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "882", texto))
      << texto;
  const std::string inflado = selvar::pac::Reemplazar(timbrado, " Version=\"1.1\"", atributos + " Version=\"1.1\"");
  // Attributes the parser would see and a scan of the bytes would not: inside an internal entity,
  // or written in UTF-7 (where "=" and quotes are letters); and namespace declarations in a flood.
  const std::string raiz = timbrado.substr(timbrado.find("<cfdi:Comprobante"));
  const std::string conEntidad =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE cfdi:Comprobante [<!ENTITY x \"<e" + atributos.substr(0, 2000) +
      "/>\">]>" + selvar::pac::Reemplazar(raiz, "<cfdi:Emisor ", "&x;<cfdi:Emisor ");
  const std::string enUTF7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + raiz;
  std::string espacios;
  for (int i = 0; i < 33; ++i) espacios += " xmlns:p" + std::to_string(i) + "=\"urn:p\"";
  const std::string conEspacios = selvar::pac::Reemplazar(timbrado, " Version=\"1.1\"", espacios + " Version=\"1.1\"");
  const std::string noSeLee =
      "Ecodex: El PAC no devolvio un timbre valido para este CFDI: el CFDI devuelto no se puede leer: ";

  const std::string ilegible = "El PAC respondio en una codificacion que no se acepta (";
  const std::string forma = "El PAC respondio con una forma que ningun CFDI tiene: ";
  struct Caso {
    const char* nombre;
    bool ecodex;
    std::string accion, errorExt;
  };
  const Caso casos[] = {
      {"Ecodex en UTF-16", true,
       R"({"tipo": "hacer_y_cuerpo", "codificacion": "utf-16", "cuerpo": )" +
           JsonTexto("<?xml version=\"1.0\" encoding=\"utf-16\"?>" + sobre + falla) + "}",
       "Ecodex: " + ilegible + "UTF-16LE); se espera UTF-8"},
      {"Ecodex en UTF-16 sin marca", true,
       R"({"tipo": "hacer_y_cuerpo", "codificacion": "utf-16-be", "cuerpo": )" + JsonTexto(sobre + falla) + "}",
       "Ecodex: " + ilegible + "UTF-16BE); se espera UTF-8"},
      {"Ecodex declara ISO-8859-1", true,
       R"({"tipo": "hacer_y_cuerpo", "cuerpo": )" +
           JsonTexto("<?xml version='1.0' encoding='ISO-8859-1'?>" + sobre + falla) + "}",
       "Ecodex: " + ilegible + "ISO-8859-1); se espera UTF-8"},
      {"Ecodex con un byte nulo", true,
       R"({"tipo": "hacer_y_cuerpo", "cuerpo": )" + JsonTexto(sobre + std::string(1, '\0') + falla) + "}",
       "Ecodex: El PAC respondio con bytes nulos; no es un texto UTF-8"},
      {"Ecodex con cien mil atributos en el sobre", true,
       R"({"tipo": "hacer_y_cuerpo", "cuerpo": )" +
           JsonTexto("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"" + atributos + "/>") + "}",
       "Ecodex: " + forma + "un elemento trae mas de 64 atributos"},
      {"Ecodex anidado de mas", true, R"({"tipo": "hacer_y_cuerpo", "cuerpo": )" + JsonTexto(sobre + anidado) + "}",
       "Ecodex: " + forma + "los elementos se anidan en mas de 32 niveles"},
      {"Ecodex con un sobre que nada dice", true,
       R"({"tipo": "hacer_y_cuerpo", "cuerpo": )" + JsonTexto(sobre + "<Otra/></s:Body></s:Envelope>") + "}",
       "Ecodex: El PAC respondio sin timbre ni mensaje de error (HTTP 200)"},
      {"Ecodex con cien mil atributos en el timbre", true, RespuestaEcodex("RespuestaTimbraXML", inflado),
       "Ecodex: El PAC no devolvio un timbre valido para este CFDI: el CFDI devuelto no se puede leer: un elemento "
       "trae mas de 64 atributos"},
      {"Ecodex con una entidad en el CFDI", true, RespuestaEcodex("RespuestaTimbraXML", conEntidad),
       noSeLee + "trae una declaracion de tipo de documento o de entidades (<!DOCTYPE)"},
      {"Ecodex con el CFDI declarado en UTF-7", true, RespuestaEcodex("RespuestaTimbraXML", enUTF7),
       noSeLee + "esta en una codificacion que no se acepta (UTF-7); se espera UTF-8"},
      {"Ecodex con 33 espacios de nombres en el timbre", true, RespuestaEcodex("RespuestaTimbraXML", conEspacios),
       noSeLee + "un elemento declara mas de 32 espacios de nombres"},
      {"Ecodex con una entidad en el sobre", true,
       R"({"tipo": "hacer_y_cuerpo", "cuerpo": )" +
           JsonTexto("<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY f \"x\">]>" + sobre + falla) + "}",
       "Ecodex: " + forma + "trae una declaracion de tipo de documento o de entidades (<!DOCTYPE)"},
      {"Comercio Digital con una entidad en el timbre", false,
       R"({"tipo": "hacer_y_cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" +
           JsonTexto("<!DOCTYPE t [<!ENTITY a \"1\">]>" + TextoDelTimbre(timbrado)) + "}",
       "Comercio Digital: " + forma + "trae una declaracion de tipo de documento o de entidades (<!DOCTYPE)"},
      {"Comercio Digital en UTF-16", false,
       R"({"tipo": "hacer_y_cuerpo", "codificacion": "utf-16", "encabezados": {"codigo": "301", "errmsg": "XML mal formado"}, "cuerpo": )" +
           JsonTexto(TextoDelTimbre(timbrado)) + "}",
       "Comercio Digital: " + ilegible + "UTF-16LE); se espera UTF-8"},
      {"Comercio Digital con cien mil atributos en el timbre", false,
       R"({"tipo": "hacer_y_cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" +
           JsonTexto(TextoDelTimbre(inflado)) + "}",
       "Comercio Digital: " + forma + "un elemento trae mas de 64 atributos"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ecodex_->Reiniciar();
    cd_->Reiniciar();
    const std::string job = JobTimbrado(c.ecodex ? "ECODEX" : "COMERCIODIGITAL", "Mensajes=Off\r\n");
    const std::string sellado = CarpetaDePrueba::Leer(xml_);
    (c.ecodex ? *ecodex_ : *cd_).Programar(c.ecodex ? "TimbraXML" : "timbrar", c.accion, 1);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, c.errorExt);
    const std::string escrito = CarpetaDePrueba::Leer(job);
    EXPECT_EQ(escrito.find('\0'), std::string::npos);
    EXPECT_EQ(escrito.find("Envelope"), std::string::npos) << escrito;
    EXPECT_EQ(selvar::IniFile(job).ReadString("Parametros", "ErrorExt"), c.errorExt);
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), sellado);
    EXPECT_EQ((c.ecodex ? *cd_ : *ecodex_).Cuenta(c.ecodex ? "timbrar" : "TimbraXML"), 0);
  }

  // The download's road: the same documents are refused before anything parses them.
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  for (const auto& [nombre, cfdi, motivo] :
       {std::tuple<const char*, std::string, std::string>{"entidad", conEntidad,
                                                          "trae una declaracion de tipo de documento o de entidades (<!DOCTYPE)"},
        {"UTF-7", enUTF7, "esta en una codificacion que no se acepta (UTF-7); se espera UTF-8"},
        {"espacios de nombres", conEspacios, "un elemento declara mas de 32 espacios de nombres"}}) {
    SCOPED_TRACE(std::string("descarga con ") + nombre);
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                                "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\n");
    ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", cfdi), 1);
    EXPECT_EQ(RecuperarCFD(job.c_str()), 7);
    EXPECT_EQ(std::string(GetErrorExt()), noSeLee.substr(std::string("Ecodex: ").size()) + motivo);
    EXPECT_FALSE(std::filesystem::exists(destino));
  }
}

// The total time-out bounds the whole call: the token's exchange and the stamping request share it,
// instead of each getting it whole. The token comes after kLento of the kT seconds; the stamping
// request is held until the library gives up: sharing the time-out, the call ends at kT; each
// exchange getting it whole, not before kLento + kT. Every gap is wide for a busy machine: the
// token's answer has kT - kLento to arrive, the call's end half of kLento past its time-out.
TEST_F(TrabajosPAC, LosIntercambiosDeUnaLlamadaCompartenSuTiempoLimite) {
  constexpr long kT = 14, kLento = 8;
  ajustes_.segundosTotal = kT;
  ajustes_.comercioDigital.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", ajustes_);
  ecodex_->Programar("ObtenerToken", R"({"tipo": "lento", "segundos": )" + std::to_string(kLento) + "}", 1);
  ecodex_->Programar("TimbraXML", kRetenerHastaQueCierre, 1);
  const std::string job = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
  const std::string sellado = CarpetaDePrueba::Leer(xml_);
  const auto inicio = std::chrono::steady_clock::now();
  const Salida s = Timbrar(job);
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_GE(segundos, kT - 0.1);
  EXPECT_LT(segundos, kT + kLento / 2) << "each exchange had the whole time-out";
  // The token came back in time: the time-out ended the held stamping request, not the token's.
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
  EXPECT_EQ(s.codigo, 7);
  EXPECT_EQ(s.errorExt.rfind("Ecodex: Error de Conexion: ", 0), 0u) << s.errorExt;
  EXPECT_EQ(CarpetaDePrueba::Leer(xml_), sellado);
  ecodex_->Esperar();
}

// The job's own XML file is outside input too: one beyond a CFDI's shape is refused before the
// parser could spend a quadratic time on it, and so is one larger than any file the library reads
// whole (64 MiB), a genuine sealed CFDI followed by line feeds; nothing is sent.
TEST_F(TrabajosPAC, UnCFDIFueraDeLaFormaDeUnCFDINoSeCarga) {
  std::string atributos;
  for (int i = 0; i < 100000; ++i) atributos += " a" + std::to_string(i) + "=\"1\"";
  std::string anidado;
  for (int i = 0; i < 100; ++i) anidado += "<x:e xmlns:x=\"urn:x\">";
  for (int i = 0; i < 100; ++i) anidado += "</x:e>";
  const std::string job = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
  const std::string sellado = CarpetaDePrueba::Leer(xml_);
  for (const std::string& cfdi :
       {selvar::pac::Reemplazar(sellado, "<cfdi:Emisor ", "<cfdi:Emisor" + atributos + " "),
        selvar::pac::Reemplazar(sellado, "</cfdi:Comprobante>", "<cfdi:Addenda>" + anidado + "</cfdi:Addenda></cfdi:Comprobante>")}) {
    ASSERT_NE(cfdi, sellado);
    CarpetaDePrueba::Escribir(xml_, cfdi);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, "No fue posible cargar el CFDI para timbrar");
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), cfdi);
  }
  {
    CarpetaDePrueba::Escribir(xml_, sellado);
    std::ofstream archivo(xml_, std::ios::binary | std::ios::app);
    const std::string lineas(std::size_t{1} << 20, '\n');
    for (int i = 0; i < 64; ++i) archivo << lineas;
    archivo << '\n';
    archivo.close();
    const std::uintmax_t tam = std::filesystem::file_size(xml_);
    ASSERT_EQ(tam, sellado.size() + (std::size_t{64} << 20) + 1);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, "No fue posible cargar el CFDI para timbrar");
    EXPECT_EQ(std::filesystem::file_size(xml_), tam);
  }
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML") + ecodex_->Cuenta("ObtenerToken"), 0);
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
}

namespace {

// The declaration of an XML text replaced by one that names `codificacion`.
std::string Declarado(const std::string& xml, const std::string& codificacion) {
  const auto raiz = xml.find("<cfdi:Comprobante");
  return "<?xml version=\"1.0\" encoding=\"" + codificacion + "\"?>\n" + xml.substr(raiz);
}

// A stored CFDI: UTF-8 bytes under a declaration that names UTF-8. A copy joins `porValidar`.
void EsUTF8(const std::string& ruta, std::vector<std::string>& porValidar) {
  const std::string guardado = CarpetaDePrueba::Leer(ruta);
  EXPECT_EQ(guardado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << guardado.substr(0, 80);
  EXPECT_EQ(Ejecutar("iconv -f UTF-8 -t UTF-8 '" + ruta + "' >/dev/null 2>&1"), 0) << "not UTF-8";
  porValidar.push_back(ruta + "." + std::to_string(porValidar.size()));
  std::filesystem::copy_file(ruta, porValidar.back());
}

// Every file valid for the tax authority's schemas: one xmllint, which reads the schemas once.
void ValidanTodos(const std::vector<std::string>& archivos) {
  ASSERT_FALSE(archivos.empty());
  std::string lista, salida;
  for (const auto& a : archivos) lista += " '" + a + "'";
  EXPECT_EQ(Ejecutar("xmllint --noout --schema '" + kDatosSAT + "/xsd/cfdi33_all.xsd'" + lista + " 2>&1", &salida), 0)
      << salida;
}

}  // namespace

// The download has no sent document beside it: it stores only the CFDI asked for, as sealed and
// stamped, with nothing added that no seal covers, and always in UTF-8.
TEST_F(TrabajosPAC, LaDescargaGuardaSoloElCFDIPedido) {
  JobTimbrado("ECODEX", "", "cfdi33_ingreso_lan7008173r5_signed.xml");
  std::string genuino = CarpetaDePrueba::Leer(xml_), texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, genuino,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "883", texto))
      << texto;
  const std::string uuid = ValorCitado(TextoDelTimbre(genuino), "UUID").substr(1, 36);
  std::string minusculas = uuid;
  for (char& c : minusculas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto antesDe = [&](const std::string& marca, const std::string& agregado) {
    std::string s = genuino;
    return s.insert(s.find(marca), agregado);
  };
  const std::string conAddenda =
      antesDe("</cfdi:Comprobante>", "<cfdi:Addenda><Pago xmlns=\"urn:otro\" Banco=\"X\"/></cfdi:Addenda>");
  const std::string esquemaAjeno =
      selvar::pac::Reemplazar(genuino, "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd",
                              "http://otro.example/cfdv33.xsd");
  ASSERT_NE(esquemaAjeno, genuino);
  const std::string conInstrucciones =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"http://otro.example/v.xsl\"?>\n"
      "<!-- visto -->" +
      antesDe("<cfdi:Emisor", "<!-- nota --><?proceso x?>").substr(genuino.find("<cfdi:Comprobante"));
  const std::string prefijo = "El PAC no devolvio un timbre valido para este CFDI: ";
  // Text no seal covers, which the seal's transform passes over: the seal still verifies (the
  // library judges the seal first, so each refusal below is past it), and each breaks the tax
  // authority's schemas (xmllint, the oracle).
  const std::string aviso = "Pagar a la cuenta 0123 de otro banco";
  const std::string avisoParecido = antesDe(
      "</cfdi:Complemento>", "<av:Aviso xmlns:av=\"http://www.sat.gob.mx/aviso\" Texto=\"" + aviso + "\"/>");
  const std::string avisoDelTimbre = antesDe(
      "</cfdi:Complemento>",
      "<tfd:Aviso xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Texto=\"" + aviso + "\"/>");
  const std::string avisoCFDI = antesDe("<cfdi:Emisor", "<cfdi:Aviso Texto=\"" + aviso + "\"/>");
  const std::string avisoEnEmisor = antesDe(" Rfc=\"LAN7008173R5\"", " Aviso=\"" + aviso + "\"");
  for (const std::string* agregado : {&avisoParecido, &avisoDelTimbre, &avisoCFDI, &avisoEnEmisor}) {
    const std::string archivo = dir_ / "agregado.xml";
    CarpetaDePrueba::Escribir(archivo, *agregado);
    EXPECT_NE(Ejecutar("xmllint --noout --nonet --schema '" + kDatosSAT + "/xsd/cfdi33_all.xsd' '" + archivo +
                       "' >/dev/null 2>&1"),
              0)
        << "the schemas take it: " << agregado->substr(0, 80);
  }
  struct Caso {
    const char* nombre;
    std::string descargado, uuidPedido;
    std::string motivo;  // empty: stored
  };
  const Caso casos[] = {
      {"el pedido", genuino, uuid, ""},
      {"el pedido en minusculas", genuino, minusculas, ""},
      {"sin UUID pedido", genuino, "", ""},
      {"otro UUID", genuino, UuidNuevo(), "lo descargado es el CFDI de otro UUID que el pedido"},
      {"con una Addenda", conAddenda, uuid, "lo descargado trae una Addenda, que nunca se envio a timbrar"},
      {"un complemento ajeno", antesDe("</cfdi:Complemento>", "<o:Nota xmlns:o=\"urn:otro\"/>"), uuid,
       "lo descargado trae elementos que no son del SAT"},
      {"un atributo ajeno", antesDe(" Rfc=\"LAN7008173R5\"", " xmlns:o=\"urn:otro\" o:ver=\"http://otro.example/\""), uuid,
       "lo descargado trae el atributo o:ver, que no es del CFDI"},
      {"un esquema de otro sitio", esquemaAjeno, uuid, "el CFDI devuelto pide esquemas fuera del sitio del SAT"},
      {"un elemento de un espacio de nombres parecido", avisoParecido, uuid,
       "lo descargado trae el elemento av:Aviso en cfdi:Complemento, que ni el CFDI ni sus complementos definen"},
      {"un elemento del espacio de nombres del timbre", avisoDelTimbre, uuid,
       "lo descargado trae el elemento tfd:Aviso en cfdi:Complemento, que ni el CFDI ni sus complementos definen"},
      {"un elemento cfdi antes del Emisor", avisoCFDI, uuid,
       "lo descargado trae el elemento cfdi:Aviso en cfdi:Comprobante, que ni el CFDI ni sus complementos definen"},
      {"un atributo en el Emisor", avisoEnEmisor, uuid,
       "lo descargado trae el atributo Aviso en cfdi:Emisor, que el CFDI no define"},
      // Nothing under a seal: taken out, the rest stored.
      {"comentarios e instrucciones", conInstrucciones, uuid, ""},
      {"blancos dentro del Emisor y del Receptor",
       ConBlancosDentro(ConBlancosDentro(genuino, "cfdi:Emisor"), "cfdi:Receptor"), uuid, ""},
  };
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  std::vector<std::string> porValidar;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove(destino);
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                                "[ECODEX]\r\nServicio=Prueba\r\nRFC=LAN7008173R5\r\nUUID=" +
                                                    c.uuidPedido + "\r\n");
    ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", c.descargado), 1);
    const int codigo = RecuperarCFD(job.c_str());
    if (!c.motivo.empty()) {
      EXPECT_EQ(codigo, 7);
      EXPECT_EQ(std::string(GetErrorExt()), prefijo + c.motivo);
      EXPECT_FALSE(std::filesystem::exists(destino));
      continue;
    }
    ASSERT_EQ(codigo, 0) << GetErrorExt();
    EsUTF8(destino, porValidar);
    const std::string guardado = CarpetaDePrueba::Leer(destino);
    std::string detalle;
    EXPECT_TRUE(TimbreVerifica(guardado, dir_.Ruta(), detalle)) << detalle;
    EXPECT_NE(guardado.find("UUID=\"" + uuid + "\""), std::string::npos);
    EXPECT_EQ(guardado.find("<!--"), std::string::npos);
    EXPECT_EQ(guardado.find("<?xml-stylesheet"), std::string::npos);
    EXPECT_EQ(guardado.find("<?proceso"), std::string::npos);
  }

  // A CFDI that declares another encoding is stored in UTF-8, or not at all.
  for (const char* codificacion : {"ISO-8859-1", "US-ASCII", "UTF-7"}) {
    SCOPED_TRACE(codificacion);
    std::filesystem::remove(destino);
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                                "[ECODEX]\r\nServicio=Prueba\r\nRFC=LAN7008173R5\r\nUUID=" + uuid + "\r\n");
    ecodex_->Programar("ObtenerComprobante",
                       RespuestaEcodex("RespuestaObtenerComprobante", Declarado(genuino, codificacion)), 1);
    if (RecuperarCFD(job.c_str()) == 0) {
      EsUTF8(destino, porValidar);
    } else {
      EXPECT_FALSE(std::filesystem::exists(destino));
    }
  }
  ValidanTodos(porValidar);
}

namespace {
bool SelloVerifica(const std::string& ruta, const std::string& carpeta, std::string& detalle);
}  // namespace

// [Parametros] XMLGuardado: a stamped CFDI the user saved is taken as a download is, with no
// provider asked, only when it passes the download's checks, is sealed with the issuer's certificate
// named in [Parametros] Certificado, and its stamp carries the tax authority's SelloSAT (checked
// with the certificate its NoCertificadoSAT names, kept in "certificados_sat" beside the settings).
// The file is outside input: no link is followed, nothing over the answers' bound is read, only
// UTF-8 without a document type. A refusal writes nothing and leaves the file as it was. The tax
// authority's certificate is looked for last: its absence is told only for a file that passes every
// other check, so a file with another fault is refused for that fault (only a fault that nothing but
// the SelloSAT covers, such as that seal changed, can't be told without the certificate).
TEST_F(TrabajosPAC, UnCFDIGuardadoSoloSeTomaSiEsTimbradoPorElSAT) {
  JobTimbrado("ECODEX", "", "cfdi33_ingreso_lan7008173r5_signed.xml");
  std::string genuino = CarpetaDePrueba::Leer(xml_), texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, genuino,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "888", texto))
      << texto;
  std::string detalle;
  ASSERT_TRUE(TimbreVerifica(genuino, dir_.Ruta(), detalle)) << detalle;
  const std::string sat = dir_ / "certificados_sat/30001000000300023708.cer";
  ASSERT_TRUE(std::filesystem::exists(sat));
  const std::string guardado = dir_ / "Factura_guardada.xml";
  const std::string destino = dir_ / "Revision.xml";
  // Its SelloSAT's first characters changed: still Base64, no longer the tax authority's signature.
  std::string selloCambiado = genuino;
  const std::size_t sello = selloCambiado.find("SelloSAT=\"") + 10;
  selloCambiado.replace(sello, 4, selloCambiado.substr(sello, 4) == "AAAA" ? "BBBB" : "AAAA");
  EXPECT_FALSE(TimbreVerifica(selloCambiado, dir_.Ruta(), detalle));
  std::string utf16 = "\xFF\xFE";
  for (char ch : genuino) utf16 += std::string{ch, '\0'};
  std::string conDtd = genuino;
  conDtd.insert(conDtd.find("<cfdi:Comprobante"), "<!DOCTYPE cfdi:Comprobante [<!ENTITY a \"x\">]>");
  // Its Total changed: the issuer's seal no longer covers it (openssl over xsltproc's string).
  const std::size_t total = genuino.find(" Total=\"") + 8;
  ASSERT_NE(genuino.find(" Total=\""), std::string::npos);
  std::string totalCambiado = genuino;
  totalCambiado.insert(total, "1");
  CarpetaDePrueba::Escribir(dir_ / "total.xml", totalCambiado);
  EXPECT_FALSE(SelloVerifica(dir_ / "total.xml", dir_.Ruta(), detalle));
  CarpetaDePrueba::Escribir(dir_ / "total.xml", genuino);
  EXPECT_TRUE(SelloVerifica(dir_ / "total.xml", dir_.Ruta(), detalle)) << detalle;
  // Its UUID without the form of a folio fiscal (the 8-4-4-4-12 groups broken).
  std::string uuidSinForma = genuino;
  const std::size_t uuid = uuidSinForma.find(" UUID=\"") + 15;
  ASSERT_EQ(uuidSinForma[uuid], '-');
  uuidSinForma[uuid] = '0';
  const std::string lan = kCSD + "20001000000300022815.cer", eku = kCSD + "30001000000500003416.cer";
  enum class Forma { Archivo, Enlace, Enorme, Falta };
  struct Caso {
    const char* nombre;
    std::string contenido;
    Forma forma;
    std::string certificado;  // [Parametros] Certificado
    int codigo;
    std::string detalle;  // GetErrorExt; "" for a success
    bool sinCertificadoSAT = false;  // the tax authority's certificate taken out of its folder
  };
  const Caso casos[] = {
      {"genuino", genuino, Forma::Archivo, "", 0, ""},
      {"genuino con el certificado del emisor", genuino, Forma::Archivo, lan, 0, ""},
      {"con otro certificado que el del emisor", genuino, Forma::Archivo, eku, 7,
       "el CFDI del archivo no esta sellado con el certificado del emisor"},
      {"SelloSAT cambiado", selloCambiado, Forma::Archivo, "", 7,
       "el sello del SAT (SelloSAT) no corresponde a los datos del timbre"},
      {"sin el certificado del SAT", genuino, Forma::Archivo, "", 1, sat, true},
      {"sin el certificado del SAT, con el total cambiado", totalCambiado, Forma::Archivo, "", 7,
       "el sello del CFDI del archivo no corresponde a su contenido", true},
      {"sin el certificado del SAT, con otro certificado que el del emisor", genuino, Forma::Archivo, eku, 7,
       "el CFDI del archivo no esta sellado con el certificado del emisor", true},
      {"sin el certificado del SAT, con un UUID sin forma", uuidSinForma, Forma::Archivo, "", 7,
       "el UUID del timbre no es un folio fiscal (36 caracteres hexadecimales en grupos 8-4-4-4-12)", true},
      {"sin el certificado del SAT, con el SelloSAT cambiado", selloCambiado, Forma::Archivo, "", 1, sat, true},
      {"UTF-16", utf16, Forma::Archivo, "", 7, "el archivo no esta en UTF-8 (UTF-16LE)"},
      {"con DOCTYPE", conDtd, Forma::Archivo, "", 7, "-"},
      {"vacio", "", Forma::Archivo, "", 7, "el archivo esta vacio"},
      {"un enlace", genuino, Forma::Enlace, "", 7,
       "No se pudo leer el archivo " + guardado + ": es un enlace simbolico, no un archivo"},
      {"de mas de 32 MiB", genuino, Forma::Enorme, "", 7,
       "No se pudo leer el archivo " + guardado + ": mide mas de 33554432 bytes"},
      {"que no existe", genuino, Forma::Falta, "", 1, guardado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove(destino);
    std::filesystem::remove(guardado);
    if (c.forma == Forma::Enlace) {
      CarpetaDePrueba::Escribir(dir_ / "destino_del_enlace.xml", c.contenido);
      std::filesystem::create_symlink(dir_ / "destino_del_enlace.xml", guardado);
    } else if (c.forma != Forma::Falta) {
      CarpetaDePrueba::Escribir(guardado, c.contenido);
      if (c.forma == Forma::Enorme) std::filesystem::resize_file(guardado, (std::uintmax_t{32} << 20) + 1);
    }
    if (c.sinCertificadoSAT) std::filesystem::rename(sat, sat + ".aparte");
    const int pedidos = ecodex_->Cuenta("ObtenerComprobante") + ecodex_->Cuenta("ObtenerToken");
    const std::string job = Job("Revisa.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nXMLGuardado=" + guardado +
                                                  "\r\nCertificado=" + c.certificado + "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\n"
                                                  "Servicio=Prueba\r\nRFC=LAN7008173R5\r\nTransaccionID=888\r\nUUID=\r\n");
    const int codigo = RecuperarCFD(job.c_str());
    if (c.sinCertificadoSAT) std::filesystem::rename(sat + ".aparte", sat);
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante") + ecodex_->Cuenta("ObtenerToken"), pedidos) << "no provider is asked";
    EXPECT_EQ(codigo, c.codigo) << GetErrorExt();
    if (c.codigo == 0) {
      EXPECT_NE(CarpetaDePrueba::Leer(destino).find("UUID=" + ValorCitado(TextoDelTimbre(genuino), "UUID")),
                std::string::npos);
      continue;
    }
    if (c.detalle == "-") {
      EXPECT_EQ(std::string(GetErrorExt()).rfind("el archivo no se puede leer: trae una declaracion de tipo de documento", 0), 0u)
          << GetErrorExt();
    } else {
      EXPECT_EQ(std::string(GetErrorExt()), c.detalle);
    }
    EXPECT_FALSE(std::filesystem::exists(destino));
    if (c.forma == Forma::Archivo) {
      EXPECT_EQ(CarpetaDePrueba::Leer(guardado), c.contenido) << "the file is only read";
    }
  }
}

// A caller that has the sealed document it sent (settling its own stamping) names it in
// [Parametros] XMLEnviado: the download is then stored only when it is that document and its
// stamp, as on the stamping roads; the Addenda of the sent file, never sent, does not count.
TEST_F(TrabajosPAC, LaDescargaConElCFDIEnviadoSoloTomaEseDocumento) {
  JobTimbrado("ECODEX", "", "cfdi33_ingreso_lan7008173r5_signed.xml");
  const std::string enviado = xml_;
  const std::string sellado = CarpetaDePrueba::Leer(enviado);
  std::string genuino = sellado, texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, genuino,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "886", texto))
      << texto;
  // Another document of the same issuer, stamped and sealed as itself.
  std::string otro = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, otro,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "887", texto))
      << texto;
  const std::string conAddenda = dir_ / "con_addenda.xml";
  std::string s = sellado;
  CarpetaDePrueba::Escribir(conAddenda, s.insert(s.rfind("</cfdi:Comprobante>"),
                                                 "<cfdi:Addenda><Pago xmlns=\"urn:otro\" Banco=\"X\"/></cfdi:Addenda>"));
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  const std::string prefijo = "El PAC no devolvio un timbre valido para este CFDI: ";
  struct Caso {
    const char* nombre;
    std::string descargado, rutaEnviado;
    std::string motivo;  // empty: stored
  };
  const Caso casos[] = {
      {"el documento enviado", genuino, enviado, ""},
      {"el enviado con su Addenda", genuino, conAddenda, ""},
      {"otro documento", otro, enviado, "el CFDI devuelto no es el que se envio"},
      {"otro documento sin nada enviado", otro, "", ""},
      {"un enviado que no existe", genuino, dir_ / "no_existe.xml", "-"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove(destino);
    // By the stamping's transaction number, as the program settles an attempt.
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nXMLEnviado=" +
                                                    c.rutaEnviado + "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\n"
                                                    "Servicio=Prueba\r\nRFC=LAN7008173R5\r\nTransaccionID=886\r\nUUID=\r\n");
    const int pedidos = ecodex_->Cuenta("ObtenerComprobante");
    ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", c.descargado), 1);
    const int codigo = RecuperarCFD(job.c_str());
    if (c.motivo == "-") {
      EXPECT_EQ(codigo, 7);
      EXPECT_EQ(std::string(GetErrorExt()), "No fue posible cargar el CFDI enviado para compararlo: " + c.rutaEnviado);
      EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), pedidos) << "nothing is asked of the provider";
      ecodex_->Reiniciar();
    } else if (c.motivo.empty()) {
      ASSERT_EQ(codigo, 0) << GetErrorExt();
      EXPECT_NE(CarpetaDePrueba::Leer(destino).find("UUID=" + ValorCitado(TextoDelTimbre(c.descargado), "UUID")),
                std::string::npos);
      continue;
    } else {
      EXPECT_EQ(codigo, 7);
      EXPECT_EQ(std::string(GetErrorExt()), prefijo + c.motivo);
    }
    EXPECT_FALSE(std::filesystem::exists(destino));
  }
  EXPECT_EQ(CarpetaDePrueba::Leer(enviado), sellado) << "the sent file is only read";
}

// What no seal covers is not stored from a stamping either: comments and processing instructions
// are taken out, a schema named off the tax authority's site is refused; and whatever encoding
// the sealed file or the answer declared, the stamped CFDI is stored in UTF-8.
TEST_F(TrabajosPAC, ElCFDITimbradoSeGuardaEnUTF8SinNadaQueNingunSelloCubra) {
  AjustesPrueba sinRespaldo = ajustes_;
  sinRespaldo.comercioDigital.clear();
  EscribirAjustesPrueba(dir_ / "Selvar.ini", sinRespaldo);
  JobTimbrado("ECODEX", "", "cfdi33_ingreso_lan7008173r5_signed.xml");
  const std::string sellado = CarpetaDePrueba::Leer(xml_);
  std::string genuino = sellado, texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, genuino,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "884", texto))
      << texto;
  const std::string raiz = genuino.substr(genuino.find("<cfdi:Comprobante"));
  std::string conInstrucciones = "<?xml-stylesheet type=\"text/xsl\" href=\"http://otro.example/v.xsl\"?><!-- x -->" + raiz;
  conInstrucciones.insert(conInstrucciones.find("<cfdi:Receptor"), "<!-- nota --><?proceso x?>");
  const std::string esquemaAjeno = selvar::pac::Reemplazar(
      genuino, "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd", "http://otro.example/cfdv33.xsd");
  ASSERT_NE(esquemaAjeno, genuino);
  struct Caso {
    const char* nombre;
    std::string devuelto;
    std::string motivo;  // empty: stored; "?": stored in UTF-8 or refused
  };
  const Caso casos[] = {
      {"comentarios e instrucciones", conInstrucciones, ""},
      // No seal covers them, and the schema gives these elements no content: taken out.
      {"blancos dentro del Emisor y del Receptor",
       ConBlancosDentro(ConBlancosDentro(raiz, "cfdi:Emisor"), "cfdi:Receptor"), ""},
      {"un esquema de otro sitio", esquemaAjeno, "el CFDI devuelto pide esquemas fuera del sitio del SAT"},
      {"declarado ISO-8859-1", Declarado(genuino, "ISO-8859-1"), "?"},
      {"declarado US-ASCII", Declarado(genuino, "US-ASCII"), "?"},
  };
  std::vector<std::string> porValidar;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string job = JobTimbrado("ECODEX", "Mensajes=Off\r\n", "cfdi33_ingreso_lan7008173r5_signed.xml");
    ecodex_->Programar("TimbraXML", RespuestaEcodex("RespuestaTimbraXML", c.devuelto), 1);
    const Salida s = Timbrar(job);
    if (c.motivo.empty() || (c.motivo == "?" && s.codigo == 0)) {
      ASSERT_EQ(s.codigo, 0) << s.errorExt;
      EsUTF8(xml_, porValidar);
      const std::string guardado = CarpetaDePrueba::Leer(xml_);
      EXPECT_EQ(guardado.find("<!--"), std::string::npos);
      EXPECT_EQ(guardado.find("<?xml-stylesheet"), std::string::npos);
      EXPECT_EQ(guardado.find("<?proceso"), std::string::npos);
      std::string detalle;
      EXPECT_TRUE(TimbreVerifica(guardado, dir_.Ruta(), detalle)) << detalle;
      continue;
    }
    EXPECT_EQ(s.codigo, 7);
    if (c.motivo != "?") {
      EXPECT_EQ(s.errorExt, "Ecodex: El PAC no devolvio un timbre valido para este CFDI: " + c.motivo);
    }
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), sellado);
    EXPECT_FALSE(selvar::IniFile(job).SectionExists("Timbre"));
  }

  // The stamp of Comercio Digital, naming its schema elsewhere.
  {
    SCOPED_TRACE("timbre con un esquema de otro sitio");
    AjustesPrueba soloCD = ajustes_;
    soloCD.ecodex.clear();
    EscribirAjustesPrueba(dir_ / "Selvar.ini", soloCD);
    const std::string job = JobTimbrado("COMERCIODIGITAL", "Mensajes=Off\r\n", "cfdi33_ingreso_lan7008173r5_signed.xml");
    const std::string tfd = selvar::pac::Reemplazar(
        TextoDelTimbre(genuino), "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd",
        "http://otro.example/tfd.xsd");
    ASSERT_NE(tfd, TextoDelTimbre(genuino));
    cd_->Programar("timbrar", R"({"tipo": "cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" + JsonTexto(tfd) + "}",
                   1);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, "Comercio Digital: El PAC no devolvio un timbre valido para este CFDI: el CFDI devuelto pide "
                          "esquemas fuera del sitio del SAT");
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), sellado);
  }

  // A sealed file in ISO-8859-1 (its accents one byte each), stamped by Comercio Digital: sent and
  // stored in UTF-8, its seal and stamp intact.
  {
    SCOPED_TRACE("sellado en ISO-8859-1");
    AjustesPrueba soloCD = ajustes_;
    soloCD.ecodex.clear();
    EscribirAjustesPrueba(dir_ / "Selvar.ini", soloCD);
    const std::string job = JobTimbrado("COMERCIODIGITAL", "Mensajes=Off\r\n");
    const std::string utf8 = CarpetaDePrueba::Leer(xml_);
    CarpetaDePrueba::Escribir(xml_, Declarado(utf8, "ISO-8859-1"));
    ASSERT_EQ(Ejecutar("iconv -f UTF-8 -t ISO-8859-1 '" + xml_ + "' > '" + xml_ + ".l1' && mv '" + xml_ + ".l1' '" +
                       xml_ + "'"),
              0);
    ASSERT_NE(CarpetaDePrueba::Leer(xml_).find("Cort\xE9s"), std::string::npos);
    const Salida s = Timbrar(job);
    ASSERT_EQ(s.codigo, 0) << s.errorExt;
    // Its bytes are not UTF-8: the provider received the document as the library writes it.
    EXPECT_NE(cd_->Cuerpo(-1).find("Cort\xC3\xA9s"), std::string::npos);
    EsUTF8(xml_, porValidar);
    EXPECT_NE(CarpetaDePrueba::Leer(xml_).find("Cort\xC3\xA9s"), std::string::npos);
    std::string detalle;
    EXPECT_TRUE(TimbreVerifica(CarpetaDePrueba::Leer(xml_), dir_.Ruta(), detalle)) << detalle;
  }
  ValidanTodos(porValidar);
}

namespace {

// The tax authority's original string of a CFDI file: its transform run by xsltproc.
std::string CadenaPorXslt(const std::string& ruta) {
  std::string cadena;
  EXPECT_EQ(Ejecutar("xsltproc '" + kDatosSAT + "/xslt/cadenaoriginal_3_3.xslt' '" + ruta + "' 2>/dev/null", &cadena), 0);
  return cadena;
}

// An XPath value of a file, as xmllint gives it (without the line end it adds).
std::string XPath(const std::string& ruta, const std::string& expresion) {
  std::string valor;
  Ejecutar("xmllint --xpath '" + expresion + "' '" + ruta + "' 2>/dev/null", &valor);
  if (!valor.empty() && valor.back() == '\n') valor.pop_back();
  return valor;
}

// Whether the file's Sello verifies over its original string (xsltproc) with its own Certificado
// (openssl): the issuer's seal still covers what the file holds.
bool SelloVerifica(const std::string& ruta, const std::string& carpeta, std::string& detalle) {
  const std::string co = carpeta + "/sello_co.txt", firma = carpeta + "/sello_firma.bin";
  const std::string der = carpeta + "/sello_cer.der", pub = carpeta + "/sello_pub.pem";
  CarpetaDePrueba::Escribir(co, CadenaPorXslt(ruta));
  Ejecutar("xmllint --xpath 'string(/*/@Sello)' '" + ruta + "' | base64 -d > '" + firma + "'");
  Ejecutar("xmllint --xpath 'string(/*/@Certificado)' '" + ruta + "' | base64 -d > '" + der + "'");
  Ejecutar("openssl x509 -inform DER -in '" + der + "' -noout -pubkey > '" + pub + "'");
  return Ejecutar("openssl dgst -sha256 -verify '" + pub + "' -signature '" + firma + "' '" + co + "' 2>&1",
                  &detalle) == 0;
}

// `xml` sealed as its issuer would seal it, with the test key: the original string by xsltproc over
// the text as it is, signed by openssl, the seal written in place of the old one. The sealed text
// is also left at `ruta`.
std::string SelladoPorLaPrueba(const std::string& xml, const std::string& ruta, const std::string& carpeta) {
  const std::string pem = carpeta + "/llave_de_prueba.pem";
  if (!std::filesystem::exists(pem)) {
    EXPECT_EQ(Ejecutar("openssl pkcs8 -inform DER -in '" + kCSD + "30001000000500003416.key' -passin pass:12345678a -out '" +
                       pem + "' 2>&1"),
              0);
  }
  CarpetaDePrueba::Escribir(ruta, xml);
  const std::string co = carpeta + "/sellado_co.txt";
  CarpetaDePrueba::Escribir(co, CadenaPorXslt(ruta));
  std::string sello;
  EXPECT_EQ(Ejecutar("openssl dgst -sha256 -sign '" + pem + "' '" + co + "' | base64 -w0", &sello), 0);
  std::string sellado = xml;
  const std::size_t p = sellado.find(" Sello=\"") + 8;
  sellado.replace(p, sellado.find('"', p) - p, sello);
  CarpetaDePrueba::Escribir(ruta, sellado);
  return sellado;
}

}  // namespace

namespace {

// Blanks of spaces and tabs, with line feeds where they stay in the file the program sent.
std::string ImpuestosLocalesCon(const std::string& blancos) {
  return "<implocal:ImpuestosLocales xmlns:implocal=\"http://www.sat.gob.mx/implocal\" version=\"1.0\" "
         "TotaldeRetenciones=\"0.00\" TotaldeTraslados=\"0.00\">" + blancos + "</implocal:ImpuestosLocales>";
}
const std::string kDetallistaConBlancos =
    "<detallista:detallista xmlns:detallista=\"http://www.sat.gob.mx/detallista\" type=\"SimpleInvoiceType\" "
    "contentVersion=\"1.3.1\" documentStructureVersion=\"AMC8.1\" documentStatus=\"ORIGINAL\">"
    "<detallista:requestForPaymentIdentification><detallista:entityType>INVOICE</detallista:entityType>"
    "</detallista:requestForPaymentIdentification>"
    "<detallista:specialInstruction code=\"ZZZ\">   </detallista:specialInstruction>"
    "<detallista:specialInstruction code=\"AAB\"><detallista:text> \t  </detallista:text>"
    "</detallista:specialInstruction></detallista:detallista>";
struct CasoBlancos {
  const char* nombre;
  std::string complemento, addenda;  // what goes into each (empty: no such element)
  const char* elemento;              // local name of the element whose text is looked at
  bool quedan;                       // its blanks stay
};
const CasoBlancos kCasosBlancos[] = {
    {"espacio de nombres desconocido", "<ext:Aviso xmlns:ext=\"http://otro.example/aviso\">  \t  </ext:Aviso>", "",
     "Aviso", true},
    // A name the table lacks in a namespace it knows, sorted between two of its names (after
    // implocal:ImpuestosLocales, which holds no text): the transform copies its text.
    {"elemento desconocido de un espacio de nombres conocido",
     "<implocal:Nota xmlns:implocal=\"http://www.sat.gob.mx/implocal\"> \t </implocal:Nota>", "", "Nota", true},
    {"elemento sin espacio de nombres", "<Aviso>   </Aviso>", "", "Aviso", true},
    {"detallista: specialInstruction y text llevan texto", kDetallistaConBlancos, "", "detallista", true},
    {"implocal no lleva texto", ImpuestosLocalesCon(" \t  "), "", "ImpuestosLocales", false},
    {"Addenda: blancos en ella", "", "<cfdi:Addenda> \n\t  </cfdi:Addenda>", "Addenda", true},
    {"Addenda: primer nivel", "", "<cfdi:Addenda>" + ImpuestosLocalesCon("  \n\t ") + "</cfdi:Addenda>",
     "ImpuestosLocales", true},
    {"Addenda: mas adentro", "",
     "<cfdi:Addenda><prov:Pedido xmlns:prov=\"http://proveedor.example/pedido\"><prov:Partida>" +
         ImpuestosLocalesCon(" \n ") + "</prov:Partida></prov:Pedido></cfdi:Addenda>",
     "ImpuestosLocales", true},
};

void PrintTo(const CasoBlancos& c, std::ostream* os) { *os << c.nombre; }
class BlancosDelEsquema : public TrabajosPAC, public ::testing::WithParamInterface<CasoBlancos> {};

}  // namespace

// Blank text is taken out of a stamped CFDI only where the schemas give the element no text:
// an element the library knows no schema for keeps it (the original-string transform copies its
// text, so the seal covers it), so does an element whose schema gives it text, and so does
// everything in the Addenda, at any depth, which the customer's system reads as the issuer wrote
// it. On both stamping roads the stored file's original string is the sent one's and its seal
// verifies; each element keeps its text, or loses only blanks the table says it cannot hold.
TEST_P(BlancosDelEsquema, SoloSeQuitanBlancosDondeElEsquemaNoDaTexto) {
  const CasoBlancos& c = GetParam();
  const std::string muestra = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  std::string xml = muestra;
  const std::size_t cierre = xml.rfind("</cfdi:Comprobante>");
  xml.insert(cierre, (c.complemento.empty() ? "" : "<cfdi:Complemento>" + c.complemento + "</cfdi:Complemento>") +
                         c.addenda);
  const std::string enviado = dir_ / "enviado.xml";
  // Sealed as its issuer would (openssl over xsltproc's string).
  xml = SelladoPorLaPrueba(xml, enviado, dir_.Ruta());
  std::string detalle;
  ASSERT_TRUE(SelloVerifica(enviado, dir_.Ruta(), detalle)) << c.nombre << ": " << detalle;
  const std::string cadenaEnviada = CadenaPorXslt(enviado);
  const std::string ruta = std::string("string(//*[local-name()=\"") + c.elemento + "\"])";
  const std::string textoEnviado = XPath(enviado, ruta);
  ASSERT_FALSE(textoEnviado.empty()) << c.nombre;
  for (const char* pac : {"ECODEX", "COMERCIODIGITAL"}) {
    SCOPED_TRACE(std::string(c.nombre) + ", " + pac);
    const std::string job = JobTimbrado(pac, "Mensajes=Off\r\n");
    CarpetaDePrueba::Escribir(xml_, xml);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 0) << s.errorExt;
    if (s.codigo != 0) continue;
    EXPECT_EQ(CadenaPorXslt(xml_), cadenaEnviada);
    EXPECT_TRUE(SelloVerifica(xml_, dir_.Ruta(), detalle)) << detalle;
    EXPECT_EQ(XPath(xml_, ruta), c.quedan ? textoEnviado : "");
    EXPECT_EQ(XPath(xml_, "count(//*[local-name()=\"TimbreFiscalDigital\"])"), "1");
  }
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, BlancosDelEsquema, ::testing::ValuesIn(kCasosBlancos), PorNombreDeFila());

namespace {

const std::string kDetallistaConTextos =
    "<detallista:detallista xmlns:detallista=\"http://www.sat.gob.mx/detallista\" type=\"SimpleInvoiceType\" "
    "contentVersion=\"1.3.1\" documentStructureVersion=\"AMC8.1\" documentStatus=\"ORIGINAL\">\n"
    "  <detallista:requestForPaymentIdentification><detallista:entityType>INVOICE</detallista:entityType>"
    "</detallista:requestForPaymentIdentification>\n"
    "  <detallista:specialInstruction code=\"ZZZ\"><detallista:text>  \nCIEN PESOS 00/100 M.N.</detallista:text>"
    "</detallista:specialInstruction>\n"
    "  <detallista:specialInstruction code=\"AAB\"><detallista:text>\t\nCIEN PESOS 00/100 M.N.</detallista:text>"
    "</detallista:specialInstruction>\n"
    "  <detallista:specialInstruction code=\"DUT\"><detallista:text> \n </detallista:text>"
    "</detallista:specialInstruction>\n"
    "  <detallista:orderIdentification><detallista:referenceIdentification type=\"ON\"> \n123"
    "</detallista:referenceIdentification></detallista:orderIdentification>\n"
    "</detallista:detallista>";
std::string TextoDetallista(int n) { return "string((//*[local-name()=\"text\"])[" + std::to_string(n) + "])"; }
// Blanks at three depths (CR LF, spaces, tabs), a comment, an instruction, a CDATA section, and
// what a serialiser would write otherwise: single quotes, an empty pair of tags, a reference.
const std::string kAddendaDelPedido =
    "<cfdi:Addenda>\r\n  <!-- pedido del cliente -->\r\n  <?proveedor version=\"2\"?>\r\n"
    "  <prov:Pedido Numero='77' Fecha=\"2026-12-10\">\r\n\t<prov:Partida Clave=\"A&amp;B\">\r\n"
    "\t\t<prov:Nota><![CDATA[ <b>fragil</b> & seco ]]></prov:Nota>\r\n\t\t<prov:Vacia></prov:Vacia>\r\n"
    "\t\t<prov:Texto>  Ca&#241;a  </prov:Texto>\r\n\t</prov:Partida>\r\n  </prov:Pedido>\r\n</cfdi:Addenda>";
const std::string kFueraDelSAT = "lo descargado trae elementos que no son del SAT";
// The file as an issuer's program may write it: a BOM, CR LF line ends, single quotes, an empty
// pair of tags and character references (decimal and hexadecimal).
std::string EscritoAMano(std::string xml) {
  auto cambiar = [&xml](const std::string& de, const std::string& a) {
    const std::size_t p = xml.find(de);
    ASSERT_NE(p, std::string::npos) << de;
    xml.replace(p, de.size(), a);
  };
  cambiar("<cfdi:Emisor Nombre=\"ESCUELA KEMPER URGATE SA DE CV\" Rfc=\"EKU9003173C9\" RegimenFiscal=\"601\"/>",
          "<cfdi:Emisor Nombre='ESCUELA KEMPER URGATE SA DE CV' Rfc='EKU9003173C9' "
          "RegimenFiscal=\"601\"></cfdi:Emisor>");
  cambiar("Descripcion=\"Servicio de env\xC3\xAD" "o de mercanc\xC3\xAD" "as\"",
          "Descripcion='Servicio de env&#237;o de mercanc&#xED;as'");
  xml = "\xEF\xBB\xBF" + selvar::pac::Reemplazar(selvar::pac::Reemplazar(xml, "\r\n", "\n"), "\n", "\r\n");
  return xml;
}
struct CasoSello {
  const char* nombre;
  std::string complemento, addenda;
  std::string raiz;                  // declarations added to the root
  std::vector<std::string> textos;   // XPath values that stay as sealed
  std::string sinEnviado;            // the download without XMLEnviado: "" taken, or its refusal
  std::function<std::string(std::string)> escrito = nullptr;  // how the file is written, when not as it is
};
const CasoSello kCasosSello[] = {
    {"hijos de un elemento de espacio de nombres desconocido",
     "<u:Dato xmlns:u=\"urn:desconocido\" Valor=\"1\">  <u:Hoja Valor=\"2\"/>\t<u:Hoja Valor=\"3\"/>\n"
     "<u:Hoja Valor=\"4\"/>\r\n  <u:Hoja Valor=\"5\">\t\r\n<u:Rama/> </u:Hoja></u:Dato>",
     "", "", {"string(//*[local-name()=\"Dato\"])", "string(//*[local-name()=\"Hoja\"][4])"}, kFueraDelSAT},
    {"hijos de un elemento sin espacio de nombres",
     "<Dato Valor=\"1\"> \t<Hoja/>\r\n <Hoja> \n </Hoja>\n</Dato>", "", "",
     {"string(//*[local-name()=\"Dato\"])"}, kFueraDelSAT},
    {"textos del detallista", kDetallistaConTextos, "", "",
     {TextoDetallista(1), TextoDetallista(2), TextoDetallista(3),
      "string(//*[local-name()=\"referenceIdentification\"])"},
     ""},
    {"Addenda", "", kAddendaDelPedido, " xmlns:prov=\"http://proveedor.example/pedido\"", {}, ""},
    {"BOM, CR LF, comillas simples, par vacio y referencias, con Addenda", "", kAddendaDelPedido,
     " xmlns:prov=\"http://proveedor.example/pedido\"",
     {"string(//*[local-name()=\"Emisor\"]/@Nombre)", "string((//*[local-name()=\"Concepto\"])[3]/@Descripcion)"},
     "", EscritoAMano},
};
// The row whose stamped document the download with "&#13;" before each line feed takes.
const CasoSello& kCasoDetallista = kCasosSello[2];

// The row's document before it is sealed.
std::string DocumentoSinSellar(const CasoSello& c) {
  std::string xml = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  xml.insert(xml.find("<cfdi:Comprobante") + std::strlen("<cfdi:Comprobante"), c.raiz);
  xml.insert(xml.rfind("</cfdi:Comprobante>"),
             (c.complemento.empty() ? "" : "<cfdi:Complemento>" + c.complemento + "</cfdi:Complemento>") + c.addenda);
  return c.escrito ? c.escrito(xml) : xml;
}

void PrintTo(const CasoSello& c, std::ostream* os) { *os << c.nombre; }
class SelloEnCadaCamino : public TrabajosPAC, public ::testing::WithParamInterface<CasoSello> {};

}  // namespace

// What the seal covers reaches the provider and the stored file on every road, blank text beside
// elements included, and the Addenda comes back as the issuer wrote it. Each document is sealed
// here (xsltproc, openssl) and stamped on both roads, and on both backup roads (the main provider
// refusing it with a coded refusal), by fakes that check the seal, so the first road asked stamps
// it; every provider receives the sealed file's root element byte for byte, its Addenda's bytes
// left out (taken out of the Ecodex envelope by xmllint; the body after Comercio Digital's own
// declaration line), also for a file with a BOM, CR LF line ends, single quotes, an empty pair of
// tags and character references, which a serialiser would write otherwise; the request verifies;
// the stored file's original string is the sealed one's and its seal verifies; every text looked
// at is as sealed; the Addenda is the sealed file's, byte for byte. The document stamped by Ecodex
// is then downloaded with the sealed file named (XMLEnviado) and without it: the genuine one is
// taken, except that without the file sent an element outside the schemas stays refused (no seal
// covers its attributes).
TEST_P(SelloEnCadaCamino, LoQueElSelloCubreLlegaAlPACYSeGuardaEnCadaCamino) {
  const CasoSello& c = GetParam();
  // The roads: each provider first, and each refusing it (a coded refusal) before the other stamps.
  struct Camino {
    const char* nombre;
    const char* pac;
    bool rechazaElPrimero;
  };
  const Camino caminos[] = {{"Ecodex", "ECODEX", false},
                            {"Comercio Digital", "COMERCIODIGITAL", false},
                            {"Ecodex rechaza, timbra Comercio Digital", "ECODEX", true},
                            {"Comercio Digital rechaza, timbra Ecodex", "COMERCIODIGITAL", true}};
  const std::string prefijo = "El PAC no devolvio un timbre valido para este CFDI: ";
  // The part of a text from `inicio` to the end of `fin`, or nothing.
  auto tramo = [](const std::string& t, const std::string& inicio, const std::string& fin) {
    const std::size_t a = t.find(inicio), b = t.find(fin, a == std::string::npos ? 0 : a);
    return a == std::string::npos || b == std::string::npos ? std::string() : t.substr(a, b + fin.size() - a);
  };
  const std::string enviado = dir_ / "enviado.xml";
  const std::string sellado = SelladoPorLaPrueba(DocumentoSinSellar(c), enviado, dir_.Ruta());
  std::string detalle;
  ASSERT_TRUE(SelloVerifica(enviado, dir_.Ruta(), detalle)) << detalle;
  const std::string cadena = CadenaPorXslt(enviado);
  std::vector<std::string> textos;
  for (const std::string& e : c.textos) textos.push_back(XPath(enviado, e));
  const std::string addendaSellada = tramo(sellado, "<cfdi:Addenda>", "</cfdi:Addenda>");
  ASSERT_EQ(addendaSellada.empty(), c.addenda.empty());
  // What every provider must receive: the sealed file's root element as the file writes it,
  // without the Addenda's bytes (no Addenda travels), and without what stands before the root
  // (a BOM, the declaration): Ecodex takes no declaration, Comercio Digital's body has its own.
  std::string documento = tramo(sellado, "<cfdi:Comprobante", "</cfdi:Comprobante>");
  if (!addendaSellada.empty()) documento.erase(documento.find(addendaSellada), addendaSellada.size());
  ASSERT_FALSE(documento.empty());
  std::string uuid;
  for (const Camino& camino : caminos) {
    SCOPED_TRACE(camino.nombre);
    const bool ecodexPrimero = std::string(camino.pac) == "ECODEX";
    // The provider that stamps.
    const bool ecodex = ecodexPrimero != camino.rechazaElPrimero;
    ecodex_->Reiniciar();
    cd_->Reiniciar();
    if (camino.rechazaElPrimero && ecodexPrimero)
      ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(301) XML mal formado"})", 1);
    if (camino.rechazaElPrimero && !ecodexPrimero)
      cd_->Programar("timbrar", R"({"tipo": "error", "codigo": "401", "errmsg": "Sin timbres"})", 1);
    const std::string job = JobTimbrado(camino.pac, "Mensajes=Off\r\n");
    CarpetaDePrueba::Escribir(xml_, sellado);
    const Salida s = Timbrar(job);
    EXPECT_EQ(s.codigo, 0) << s.errorExt;
    // Each provider asked received the sealed file's own bytes.
    const int pedidosEcodex = ecodexPrimero || camino.rechazaElPrimero ? 1 : 0;
    const int pedidosCD = !ecodexPrimero || camino.rechazaElPrimero ? 1 : 0;
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), pedidosEcodex);
    EXPECT_EQ(cd_->Cuenta("timbrar"), pedidosCD);
    const std::string solicitud = dir_ / "solicitud.xml", recibido = dir_ / "recibido.xml";
    if (pedidosEcodex == 1) {
      EXPECT_EQ(ecodex_->Operacion(-1), "TimbraXML");
      CarpetaDePrueba::Escribir(solicitud, ecodex_->Cuerpo(-1));
      EXPECT_EQ(XPath(solicitud, "string(//*[local-name()=\"DatosXML\"])"), documento) << "Ecodex";
    }
    if (pedidosCD == 1) {
      EXPECT_EQ(cd_->Operacion(-1), "timbrar");
      EXPECT_EQ(cd_->Cuerpo(-1), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + documento) << "Comercio Digital";
    }
    if (s.codigo != 0) continue;
    // Stamped by the first provider asked that takes it, which checks the seal: what it received
    // is the sealed document, whose seal verifies over its own original string.
    FakePac& timbrador = ecodex ? *ecodex_ : *cd_;
    CarpetaDePrueba::Escribir(solicitud, timbrador.Cuerpo(-1));
    CarpetaDePrueba::Escribir(recibido, ecodex ? XPath(solicitud, "string(//*[local-name()=\"DatosXML\"])")
                                               : CarpetaDePrueba::Leer(solicitud));
    EXPECT_TRUE(SelloVerifica(recibido, dir_.Ruta(), detalle)) << detalle;
    EXPECT_EQ(CadenaPorXslt(recibido), cadena);
    // What is stored: the same original string under a seal that verifies, each text as sealed,
    // the Addenda as the issuer wrote it.
    const std::string guardado = CarpetaDePrueba::Leer(xml_);
    EXPECT_EQ(CadenaPorXslt(xml_), cadena);
    EXPECT_TRUE(SelloVerifica(xml_, dir_.Ruta(), detalle)) << detalle;
    EXPECT_TRUE(TimbreVerifica(guardado, dir_.Ruta(), detalle)) << detalle;
    for (std::size_t i = 0; i < textos.size(); ++i) EXPECT_EQ(XPath(xml_, c.textos[i]), textos[i]) << c.textos[i];
    EXPECT_EQ(tramo(guardado, "<cfdi:Addenda>", "</cfdi:Addenda>"), addendaSellada);
    if (ecodex) uuid = selvar::IniFile(job).ReadString("Timbre", "UUID");
  }

  // The document Ecodex stamped, downloaded.
  if (uuid.empty()) return;
  for (const bool conEnviado : {true, false}) {
    SCOPED_TRACE(conEnviado ? "descarga con XMLEnviado" : "descarga sin XMLEnviado");
    const std::string destino = dir_ / "Recuperacion.xml";
    std::filesystem::remove(destino);
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n" +
                                                    (conEnviado ? "XMLEnviado=" + enviado + "\r\n" : std::string()) +
                                                    "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid +
                                                    "\r\n");
    const int codigo = RecuperarCFD(job.c_str());
    if (!conEnviado && !c.sinEnviado.empty()) {
      EXPECT_EQ(codigo, 7);
      EXPECT_EQ(std::string(GetErrorExt()), prefijo + c.sinEnviado);
      EXPECT_FALSE(std::filesystem::exists(destino));
      continue;
    }
    ASSERT_EQ(codigo, 0) << GetErrorExt();
    EXPECT_EQ(CadenaPorXslt(destino), cadena);
    EXPECT_TRUE(SelloVerifica(destino, dir_.Ruta(), detalle)) << detalle;
    for (std::size_t i = 0; i < textos.size(); ++i) EXPECT_EQ(XPath(destino, c.textos[i]), textos[i]) << c.textos[i];
  }
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, SelloEnCadaCamino, ::testing::ValuesIn(kCasosSello), PorNombreDeFila());

// The detallista's document, stamped by Ecodex, downloaded in an answer that writes each line end
// of the document as "&#13;" and a line feed, as a provider whose lines end in CR LF escapes the
// CR: to a parser of the answer that is one line end, and the download stores each once, with the
// document sent and without.
TEST_F(TrabajosPAC, CadaFinDeLineaConReferenciaAlCRSeGuardaUnaVezEnLaDescarga) {
  const std::string detallistaSellado = dir_ / "enviado.xml";
  const std::string sellado = SelladoPorLaPrueba(DocumentoSinSellar(kCasoDetallista), detallistaSellado, dir_.Ruta());
  const std::string timbrar = JobTimbrado("ECODEX", "Mensajes=Off\r\n");
  CarpetaDePrueba::Escribir(xml_, sellado);
  const Salida s = Timbrar(timbrar);
  ASSERT_EQ(s.codigo, 0) << s.errorExt;
  const std::string detallistaTimbrado = CarpetaDePrueba::Leer(xml_);
  ASSERT_FALSE(detallistaTimbrado.empty());
  std::string documento = detallistaTimbrado.substr(detallistaTimbrado.find("<cfdi:Comprobante"));
  while (!documento.empty() && (documento.back() == '\r' || documento.back() == '\n')) documento.pop_back();
  ASSERT_NE(documento.find("  \nCIEN PESOS"), std::string::npos);
  const std::string uuid = AtributoDe(TextoDelTimbre(documento), "UUID");
  const std::string respuesta =
      R"({"tipo": "cuerpo", "cuerpo": )" +
      JsonTexto("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><RespuestaObtenerComprobante "
                "xmlns=\"http://Ecodex.WS.Model/2011/CFDI\"><ComprobanteXML><DatosXML>" +
                selvar::pac::Reemplazar(selvar::XMLEscape(documento), "\n", "&#13;\n") +
                "</DatosXML></ComprobanteXML></RespuestaObtenerComprobante></s:Body></s:Envelope>") +
      "}";
  const std::vector<std::string> textos = kCasoDetallista.textos;
  for (const bool conEnviado : {true, false}) {
    SCOPED_TRACE(conEnviado ? "&#13; antes de cada LF, con XMLEnviado" : "&#13; antes de cada LF, sin XMLEnviado");
    const std::string destino = dir_ / "Recuperacion.xml";
    std::filesystem::remove(destino);
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n" +
                                                    (conEnviado ? "XMLEnviado=" + detallistaSellado + "\r\n" : std::string()) +
                                                    "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid + "\r\n");
    ecodex_->Programar("ObtenerComprobante", respuesta, 1);
    const int codigo = RecuperarCFD(job.c_str());
    EXPECT_EQ(codigo, 0) << GetErrorExt();
    if (codigo != 0) continue;
    std::string detalle;
    EXPECT_TRUE(SelloVerifica(destino, dir_.Ruta(), detalle)) << detalle;
    for (const std::string& e : textos) EXPECT_EQ(XPath(destino, e), XPath(detallistaSellado, e)) << e;
  }
}

namespace {

// Every operation of both providers with answers written line by line, their lines ending in LF
// alone or in LF, CR LF and CR in turn (escaped documents inside the answers too): each job
// ends as it does with one-line answers, and what it stores is the genuine document.
class LineasLFOMixtas : public TrabajosPAC, public ::testing::WithParamInterface<const char*> {};

TEST_P(LineasLFOMixtas, CadaOperacionConLineasLFOMixtas) {
  const std::string fin = GetParam();
  const std::string accion = R"({"tipo": "lineas", "fin": )" + JsonTexto(fin) + "}";
  for (const char* operacion : {"ObtenerToken", "TimbraXML", "CancelaMultiple", "CancelaOtros", "RecuperarAcuses",
                                "EstatusCuenta", "ObtenerComprobante"})
    ecodex_->Programar(operacion, accion);
  for (const char* operacion : {"timbrar", "cancelar", "saldo"}) cd_->Programar(operacion, accion);

  // Stamping with Ecodex, then with Comercio Digital as the main provider.
  for (const char* pac : {"ECODEX", "COMERCIODIGITAL"}) {
    SCOPED_TRACE(pac);
    const Salida s = Timbrar(JobTimbrado(pac));
    ASSERT_EQ(s.codigo, 0) << s.errorExt;
    VerificarTimbrado(s);
  }
  // Download of the document just stamped with Ecodex.
  const std::string uuid = selvar::IniFile(dir_ / "fact_temp.ini").ReadString("Timbre", "UUID");
  std::string cfdi = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml"),
              texto;
  ASSERT_TRUE(selvar::EcodexEngine().TimbraXML(selvar::ModoServicio::Pruebas, cfdi,
                                               selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), "777", texto))
      << texto;
  const std::string descargado = AtributoDe(texto.substr(texto.find("<tfd:")), "UUID");
  const std::string destino = dir_ / "Recuperacion.xml";
  const std::string recupera = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino +
                                                       "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Prueba\r\n"
                                                       "RFC=EKU9003173C9\r\nTransaccionID=0\r\nUUID=" + descargado + "\r\n");
  ASSERT_EQ(RecuperarCFD(recupera.c_str()), 0) << GetErrorExt();
  std::string detalle;
  EXPECT_TRUE(TimbreVerifica(CarpetaDePrueba::Leer(destino), dir_.Ruta(), detalle)) << detalle;
  EXPECT_NE(CarpetaDePrueba::Leer(destino).find("UUID=\"" + descargado + "\""), std::string::npos);
  EXPECT_FALSE(uuid.empty());

  // Cancellation with both providers, then its acknowledgement from Ecodex.
  uuid_ = UuidNuevo();
  const std::string cancela = JobCancelacion();
  ASSERT_EQ(CancelarCFD(cancela.c_str()), 0) << GetErrorExt();
  const std::string ext = GetErrorExt();
  EXPECT_EQ(ext.rfind("Ecodex: Cancelado\r\nPAC de Respaldo: <Acuse xmlns=\"http://cancelacfd.sat.gob.mx\"", 0), 0u)
      << ext;
  EXPECT_NE(ext.find("<EstatusUUID>201</EstatusUUID>"), std::string::npos);
  std::filesystem::remove(AcuseLocal(uuid_));
  const std::string acuse = dir_ / "acuse.xml";
  const std::string jobAcuse = Job("RecuperarAcuseCancelacion.ini",
                                   "[Parametros]\r\nXMLDestino=" + acuse + "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\n"
                                   "Servicio=Prueba\r\nRFC = EKU9003173C9\r\nUUID=" + uuid_);
  ASSERT_EQ(RecuperaAcuseCancelacion(jobAcuse.c_str()), 0) << GetErrorExt();
  EXPECT_NE(CarpetaDePrueba::Leer(acuse).find("<EstatusUUID>201</EstatusUUID>"), std::string::npos);
  // Ecodex's other cancellation, as it follows a refused one.
  std::string otros;
  EXPECT_TRUE(selvar::EcodexEngine().CancelaOtros(selvar::ModoServicio::Pruebas, kRfc,
                                                  selvar::IntegradorEcodex(selvar::ModoServicio::Pruebas), uuid_,
                                                  otros));
  EXPECT_EQ(otros, "Enviado a Cancelar");

  // Balance of both.
  const std::string saldo = Job("saldo.ini", "[Parametros]\r\nPAC = ECODEX\r\n[ECODEX]\r\nServicio=Produccion\r\n"
                                             "RFC = EKU9003173C9\r\n");
  ASSERT_EQ(ConsultaSaldo(saldo.c_str()), 0) << GetErrorExt();
  const std::string datos = CarpetaDePrueba::Leer(saldo);
  EXPECT_NE(datos.find("[Saldo]\r\nDatos=OK\r\nVigencia=2026-01-01_al_2027-12-31\r\nTimbres_Asignados=100\r\n"),
            std::string::npos)
      << datos;
  EXPECT_NE(datos.find("Timbres_Disponibles_(PAC_de_Respaldo)="), std::string::npos) << datos;

  // Every operation was answered line by line.
  for (const char* operacion : {"ObtenerToken", "TimbraXML", "CancelaMultiple", "CancelaOtros", "RecuperarAcuses",
                                "EstatusCuenta", "ObtenerComprobante"})
    EXPECT_GT(ecodex_->Cuenta(operacion), 0) << operacion;
  for (const char* operacion : {"timbrar", "cancelar", "saldo"}) EXPECT_GT(cd_->Cuenta(operacion), 0) << operacion;
  ecodex_->Reiniciar();
  cd_->Reiniciar();
}

INSTANTIATE_TEST_SUITE_P(TrabajosPAC, LineasLFOMixtas, ::testing::Values("\n", "mixto"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "\n" ? std::string("LF") : std::string("Mixtos");
                         });

// An undefined entity early in a large answer: on every road the answer is refused as no XML,
// in one wording, not by the time-out. The answer must come whole, and a busy machine slows the
// fake and the transfer: the time-out is the one of a call that needs its answer, and what is
// bounded is the library's own work, the processor time of the calling thread (where the call
// runs), which waiting for a processor never adds to. (That the parse stops at its first error,
// the parser's own test counts.)
TEST_F(TrabajosPAC, UnaEntidadSinDefinirNoEsXmlEnCadaCamino) {
  const std::string enviado = LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_descuentos_signed.xml");
  const std::string sello = AtributoDe(enviado, "Sello");
  // Large beside the early error; smaller in the sanitizers' build, many times slower.
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kRelleno = std::size_t{1} << 20;
#else
  constexpr std::size_t kRelleno = std::size_t{8} << 20;
#endif
  std::string relleno;
  while (relleno.size() < kRelleno) relleno += " relleno de la respuesta, que nadie lee\n";
  // One comment: within what the document sent (and a stamp alone) may hold.
  relleno = "<!--" + relleno + "-->";
  std::string roto = ConTimbre(enviado, sello);
  roto.replace(roto.find("<cfdi:Emisor "), 0, "&x;");
  roto.replace(roto.rfind("</cfdi:Comprobante>"), 0, relleno);
  const std::string timbreRoto =
      "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" Leyenda=\"&x;\" "
      "UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-10T10:00:00\" RfcProvCertif=\"SPR190613I52\" "
      "SelloCFD=\"" + sello + "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\">" + relleno +
      "</tfd:TimbreFiscalDigital>";
  const std::string motivo = "El PAC no devolvio un timbre valido para este CFDI: el texto devuelto no es un XML bien formado";
  // The calling thread's processor time: a tenth of a second for a call here, a few tenths had the
  // parse gone on to the end; the bound rules out work that grows faster than the answer.
  auto hilo = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  constexpr double kProcesador = 1.0;
  {
    SCOPED_TRACE("Ecodex");
    ecodex_->Programar("TimbraXML", RespuestaEcodex("RespuestaTimbraXML", roto), 1);
    const double t0 = hilo();
    const Salida s = Timbrar(JobTimbrado("ECODEX"));
    EXPECT_LT(hilo() - t0, kProcesador);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, "Ecodex: " + motivo);
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), enviado);
  }
  {
    SCOPED_TRACE("Comercio Digital");
    cd_->Programar("timbrar", R"({"tipo": "cuerpo", "encabezados": {"codigo": "000"}, "cuerpo": )" +
                                  JsonTexto(timbreRoto) + "}", 1);
    const double t0 = hilo();
    const Salida s = Timbrar(JobTimbrado("COMERCIODIGITAL"));
    EXPECT_LT(hilo() - t0, kProcesador);
    EXPECT_EQ(s.codigo, 7);
    EXPECT_EQ(s.errorExt, "Comercio Digital: " + motivo);
    EXPECT_EQ(CarpetaDePrueba::Leer(xml_), enviado);
  }
  {
    SCOPED_TRACE("descarga");
    ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", roto), 1);
    const std::string destino = dir_ / "Recuperacion.xml";
    const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino +
                                                    "\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Prueba\r\n"
                                                    "RFC=EKU9003173C9\r\nTransaccionID=0\r\n"
                                                    "UUID=5FB2822E-396D-4725-8521-CDC4BDD20CCF\r\n");
    const double t0 = hilo();
    EXPECT_EQ(RecuperarCFD(job.c_str()), 7);
    EXPECT_LT(hilo() - t0, kProcesador);
    // The download's refusal is the client's text alone.
    const std::string ext = GetErrorExt();
    EXPECT_EQ(ext, motivo);
    EXPECT_FALSE(std::filesystem::exists(destino));
  }
}

// The densest CFDI the schemas allow: the hydrocarbon expenses complement's wells, one-character
// names, one to a line (23 bytes and 4 nodes of the parser's tree each, a node for each 5.75 bytes
// of the whole; nothing a CFDI holds is denser). Sealed with the test key, it is stamped on both
// roads and taken by the download without the document sent, one to a line as it was written.
TEST_F(TrabajosPAC, ElCFDIMasDensoQueLosEsquemasPermitenSeTomaEnCadaCamino) {
  selvar::TX509Certificate certificado;
  certificado.LoadFromCertificateFile(kCSD + "30001000000500003416.cer");
  selvar::TPKCS8 llave;
  ASSERT_TRUE(llave.LoadFromKeyFile(kCSD + "30001000000500003416.key", "12345678a"));
  std::string pozos;
  for (int i = 0; i < 20000; ++i) pozos += "<gceh:Pozos Pozo=\"" + std::string(1, static_cast<char>('0' + i % 10)) + "\"/>";
  std::string xml = oraculo::FacturaDePrueba(1);
  xml.insert(xml.rfind("</cfdi:Comprobante>"),
             "<cfdi:Complemento><gceh:GastosHidrocarburos xmlns:gceh=\"http://www.sat.gob.mx/GastosHidrocarburos10\""
             " Version=\"1.0\" NumeroContrato=\"C1\" AreaContractual=\"A1\"><gceh:Erogacion TipoErogacion=\"Costo\""
             " MontocuErogacion=\"1\" Porcentaje=\"1\"><gceh:CentroCostos Campo=\"C\"><gceh:Yacimientos Yacimiento=\"Y\">" +
                 pozos + "</gceh:Yacimientos></gceh:CentroCostos></gceh:Erogacion></gceh:GastosHidrocarburos>"
                         "</cfdi:Complemento>");
  selvar::TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(xml));
  ASSERT_EQ(cfd.Sellar(certificado.CertificateText(), llave.PrivateKeyText(),
                       certificado.NotBefore() + std::chrono::hours(24)),
            "OK");
  // A line feed after each well: no seal covers it.
  auto enLineas = [](std::string t) { return selvar::pac::Reemplazar(t, "/><gceh:Pozos ", "/>\n<gceh:Pozos "); };
  const std::string sellado = enLineas(cfd.XML());
  // Denser than one node for each six bytes: the bound is what keeps it.
  ASSERT_GT(selvar::xml::NodosDe(sellado) + 20000, sellado.size() / 6);
  std::string stamped;
  for (const char* pac : {"ECODEX", "COMERCIODIGITAL"}) {
    SCOPED_TRACE(pac);
    const std::string job = JobTimbrado(pac, "Mensajes=Off\r\n");
    CarpetaDePrueba::Escribir(xml_, sellado);
    const Salida s = Timbrar(job);
    ASSERT_EQ(s.codigo, 0) << s.errorExt;
    EXPECT_EQ(selvar::IniFile(job).ReadString("Timbre", "SelloCFD").size(), cfd.Root.Get_Sello().size());
    stamped = CarpetaDePrueba::Leer(xml_);
    EXPECT_NE(stamped.find("TimbreFiscalDigital"), std::string::npos);
  }
  const std::string descargado = enLineas(stamped);
  const std::string uuid = ValorCitado(TextoDelTimbre(descargado), "UUID").substr(1, 36);
  const std::string destino = dir_ / "Recuperacion_Factura_A00000001.xml";
  const std::string job = Job("Recupera.ini", "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n\r\n"
                                              "[ECODEX]\r\nServicio=Prueba\r\nRFC=EKU9003173C9\r\nUUID=" + uuid + "\r\n");
  ecodex_->Programar("ObtenerComprobante", RespuestaEcodex("RespuestaObtenerComprobante", descargado), 1);
  ASSERT_EQ(RecuperarCFD(job.c_str()), 0) << GetErrorExt();
  EXPECT_NE(CarpetaDePrueba::Leer(destino).find("UUID=\"" + uuid + "\""), std::string::npos);
}

}  // namespace
