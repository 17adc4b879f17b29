// libselvar.so as the program sees it: loaded with dlopen, each export bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CarpetaDePrueba.h"
#include "SelvarPrueba.h"

namespace {

using FnJob = std::uint8_t (*)(const char*);
using FnJobClave = std::uint8_t (*)(const char*, const char*);
using FnTexto = const char* (*)();

// Ends in a slash, so tests append a bare file name such as "30001000000400002434.cer" directly.
const std::string kCSD = std::string(QUENTA_TEST_DATA) + "/sat/csd/";
const char* const kClaveCSD = "12345678a";

// Enlazar looks up each name here before binding, and the export test compares the library's
// symbol table with this list. A new export needs an entry here, a pointer member in the fixture
// and a line in Enlazar.
const char* const kExportaciones[] = {
    "GeneraCFD", "GeneraCFDExt", "GeneraCFD2", "TimbrarCFD", "TimbrarCFDExt", "CancelarCFD",
    "CancelarCFDExt", "RecuperaAcuseCancelacion", "ConsultaSaldo", "RecuperarCFD",
    "SelvarVersion", "PruebaClaveDeLlavePrivada", "GetError", "GetErrorExt", "CadenaOriginal",
    "SelloDigital"};

// A caller-owned buffer: 4 header bytes (the library's to write), then exactly `tam` bytes.
class Buffer {
 public:
  // Lays the header out byte by byte, lowest first, so cabecera 5 becomes 05 00 00 00. The block
  // ends exactly at the last of the `tam` bytes, so a longer write by the library falls outside
  // the allocation.
  explicit Buffer(std::uint32_t tam, std::uint32_t cabecera = 0)
      : bloque_(std::make_unique<unsigned char[]>(4 + tam)) {
    // Fills with a non-zero byte, so a '\0' found later in the data must have been written by the
    // library.
    std::memset(bloque_.get(), 0x7F, 4 + tam);
    for (int i = 0; i < 4; ++i) bloque_[i] = static_cast<unsigned char>(cabecera >> (8 * i));
  }
  // The library receives a pointer 4 bytes into the block and reaches the header by stepping back
  // from it, so the pointer must never be freed or treated as the start of the allocation.
  char* Datos() { return reinterpret_cast<char*>(bloque_.get() + 4); }
  std::uint32_t Largo() const {
    // The last byte is cast before its shift: promoted to int, a value of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return bloque_[0] | bloque_[1] << 8 | bloque_[2] << 16 | static_cast<std::uint32_t>(bloque_[3]) << 24;
  }
  // Takes the length from the header, not from a terminator, so call it only after the library has
  // written that header; the constructor's initial value need not match the data.
  std::string Texto() { return std::string(Datos(), Largo()); }

 private:
  std::unique_ptr<unsigned char[]> bloque_;
};

// Opens the library anew for each test and points it at a temporary folder of the test's own. The
// pointer members carry the exports' names, so test bodies read like calls made by the program;
// they are valid only between Enlazar and the dlclose of the handle they came from.
class Selvar : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUENTA_TEMP", (dir_ / "tmp").c_str(), 1);
    // RTLD_NOW resolves the library's undefined functions at load, so a missing dependency fails
    // here and not in the middle of a test. RTLD_LOCAL keeps its symbols from being used to
    // resolve those of libraries loaded later.
    biblioteca_ = ::dlopen((std::string(QUENTA_BIN_DIR) + "/libselvar.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // A fatal failure in SetUp skips the test body but TearDown still runs, which is why TearDown
    // checks the handle for null.
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    Enlazar();
  }
  // For jobs that seal (the certificate's validity is checked): the tests' build of the library,
  // its clock fixed, in place of libselvar.so.
  void UsarRelojFijo() {
    ::dlclose(biblioteca_);
    // Closing the first library leaves the bound pointers stale, so Enlazar must run again on the
    // new handle before any export is called. If the open fails, the handle is null and TearDown
    // closes nothing.
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    Enlazar();
  }
  // Checks all the names first, so a missing export stops the test with its name in the message
  // instead of crashing later on a call through a null pointer.
  void Enlazar() {
    for (const char* nombre : kExportaciones) {
      ASSERT_NE(::dlsym(biblioteca_, nombre), nullptr) << nombre;
    }
    GeneraCFD = Funcion<FnJobClave>("GeneraCFD");
    GeneraCFDExt = Funcion<std::uint8_t (*)(const char*, const char*, char*, char*, char*, char*)>("GeneraCFDExt");
    GeneraCFD2 = Funcion<FnJobClave>("GeneraCFD2");
    TimbrarCFD = Funcion<FnJob>("TimbrarCFD");
    TimbrarCFDExt = Funcion<std::uint8_t (*)(const char*, char*, char*, char*, char*)>("TimbrarCFDExt");
    CancelarCFD = Funcion<FnJob>("CancelarCFD");
    CancelarCFDExt = Funcion<std::uint8_t (*)(const char*, char*, char*)>("CancelarCFDExt");
    RecuperaAcuseCancelacion = Funcion<FnJob>("RecuperaAcuseCancelacion");
    ConsultaSaldo = Funcion<FnJob>("ConsultaSaldo");
    RecuperarCFD = Funcion<FnJob>("RecuperarCFD");
    SelvarVersion = Funcion<FnTexto>("SelvarVersion");
    PruebaClaveDeLlavePrivada = Funcion<FnJobClave>("PruebaClaveDeLlavePrivada");
    GetError = Funcion<FnTexto>("GetError");
    GetErrorExt = Funcion<FnTexto>("GetErrorExt");
    CadenaOriginal = Funcion<FnTexto>("CadenaOriginal");
    SelloDigital = Funcion<FnTexto>("SelloDigital");
  }
  void TearDown() override {
    if (biblioteca_) ::dlclose(biblioteca_);
    ::unsetenv("QUENTA_TEMP");
  }

  // dlsym returns an untyped address, so the compiler cannot check F against the library's real
  // signature. When an export's parameters change, change the type here and in the member by hand.
  template <class F>
  F Funcion(const char* nombre) {
    return reinterpret_cast<F>(::dlsym(biblioteca_, nombre));
  }

  // Writes the job file and returns its path. Calling it again with the same name replaces the
  // content, so a test can keep using the path it already holds.
  std::string Job(const std::string& nombre, const std::string& contenido) {
    const std::string ruta = dir_ / nombre;
    CarpetaDePrueba::Escribir(ruta, contenido);
    return ruta;
  }
  // Must stay in step with the QUENTA_TEMP value set in SetUp, because the library writes its log
  // below that folder.
  std::string Bitacora() const { return dir_ / "tmp/bitacora de proceso.txt"; }

  CarpetaDePrueba dir_;
  void* biblioteca_ = nullptr;
  FnJobClave GeneraCFD = nullptr;
  std::uint8_t (*GeneraCFDExt)(const char*, const char*, char*, char*, char*, char*) = nullptr;
  FnJobClave GeneraCFD2 = nullptr;
  FnJob TimbrarCFD = nullptr;
  std::uint8_t (*TimbrarCFDExt)(const char*, char*, char*, char*, char*) = nullptr;
  FnJob CancelarCFD = nullptr;
  std::uint8_t (*CancelarCFDExt)(const char*, char*, char*) = nullptr;
  FnJob RecuperaAcuseCancelacion = nullptr;
  FnJob ConsultaSaldo = nullptr;
  FnJob RecuperarCFD = nullptr;
  FnTexto SelvarVersion = nullptr;
  FnJobClave PruebaClaveDeLlavePrivada = nullptr;
  FnTexto GetError = nullptr;
  FnTexto GetErrorExt = nullptr;
  FnTexto CadenaOriginal = nullptr;
  FnTexto SelloDigital = nullptr;
};

// The GetError text that goes with code 2; the key at fault is named by GetErrorExt.
const std::string kFaltanDatos = "En el archivo ini faltan datos obligatorios";

}  // namespace

TEST(SelvarLibrary, ExportsOnlyTheSixteenAndTheNoticeRegistration) {
  // -D reads the dynamic symbol table and --defined-only drops the symbols the library imports,
  // leaving what it offers to a program.
  const std::string orden = "nm -D --defined-only '" + std::string(QUENTA_BIN_DIR) + "/libselvar.so'";
  FILE* salida = ::popen(orden.c_str(), "r");
  ASSERT_NE(salida, nullptr);
  std::set<std::string> nombres;
  char linea[512];
  while (std::fgets(linea, sizeof linea, salida)) {
    std::string texto(linea);
    texto.erase(texto.find_last_not_of("\r\n") + 1);
    // nm puts the name last on the line, after the address and the type letter, so the text after
    // the last space is the symbol.
    nombres.insert(texto.substr(texto.rfind(' ') + 1));
  }
  // A non-zero status means nm itself failed, which is reported here and not as a list of missing
  // exports.
  ASSERT_EQ(::pclose(salida), 0);
  std::set<std::string> esperados(std::begin(kExportaciones), std::end(kExportaciones));
  // Exported but not in kExportaciones, so the fixture neither demands nor binds it. Comparing
  // whole sets fails on an extra symbol as well as on a missing one.
  esperados.insert("SelvarRegistrarAviso");
  EXPECT_EQ(nombres, esperados);
}

TEST_F(Selvar, MissingJobFileIsCreatedAndReportsTheFirstMandatoryKey) {
  // The file is deliberately not written: the call has to create it and then find its first
  // mandatory key absent.
  const std::string ruta = dir_ / "fact_temp.ini";
  EXPECT_EQ(GeneraCFD(ruta.c_str(), kClaveCSD), 2);
  EXPECT_EQ(std::string(GetError()), kFaltanDatos);
  EXPECT_EQ(std::string(GetErrorExt()), "\r\n[Parametros]\r\nCertificado= ?");
  // The created file gets the log path and both error texts. The extended text loses its line
  // breaks here, since a raw "\r\n" inside a value would split it into separate lines of the ini
  // file.
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta),
            "[Parametros]\r\nBitacora=" + Bitacora() + "\r\nErrorCad=" + kFaltanDatos +
                "\r\nErrorExt=[Parametros]Certificado= ?\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  // Readable and writable by the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string bitacora = CarpetaDePrueba::Leer(Bitacora());
  // The date is the real one, so only its shape is matched: day, three-letter month and time, as
  // in "01/ene 00:00:00".
  EXPECT_TRUE(std::regex_search(
      bitacora, std::regex("^\\d\\d/\\w{3} \\d\\d:\\d\\d:\\d\\d  ---Iniciando creacion de CFDI---Selvar V3.3.180116\r\n")));
  EXPECT_NE(bitacora.find("  Abriendo archivo ini : " + ruta + "\r\n"), std::string::npos);
  EXPECT_NE(bitacora.find("  ERROR FATAL : " + kFaltanDatos + " : \r\n[Parametros]\r\nCertificado= ?\r\n"),
            std::string::npos);
}

TEST_F(Selvar, SectionsAndKeysMatchWithoutRegardToCase) {
  // The shapes cover upper and lower case, blanks around key and value, and bare LF line ends. An
  // unmatched key would give code 2 instead of 1, and the exact comparison with cert shows that
  // the padding is trimmed.
  const char* formas[] = {"[PARAMETROS]\r\ncertificado={}\r\n", "[parametros]\r\n  CERTIFICADO = {} \r\n",
                          "[Parametros]\nCertificado={}\n"};
  for (const char* forma : formas) {
    std::string contenido = forma;
    const std::string cert = dir_ / "no existe.cer";
    contenido.replace(contenido.find("{}"), 2, cert);
    const std::string ruta = Job("fact_temp.ini", contenido);
    // Certificado was read: the job got as far as the certificate file.
    EXPECT_EQ(GeneraCFD(ruta.c_str(), kClaveCSD), 1) << forma;
    EXPECT_EQ(std::string(GetError()), "No se encontro el archivo");
    EXPECT_EQ(std::string(GetErrorExt()), cert);
  }
}

TEST_F(Selvar, ValuesReachTheJobCutAt2047Bytes) {
  struct Caso { std::string valor; std::size_t esperado; };
  // The second value is 4500 bytes long, so its cut falls among the b's: 1500 x's and 547 b's make
  // 2047.
  const Caso casos[] = {{std::string(3000, 'a'), 2047}, {std::string(1500 * 1, 'x') + std::string(3000, 'b'), 2047}};
  for (const Caso& c : casos) {
    const std::string ruta = Job("cancela.ini", "[Parametros]\r\nPAC=" + c.valor + "\r\n");
    ::unlink(Bitacora().c_str());
    EXPECT_EQ(CancelarCFD(ruta.c_str()), 7);
    // The log was removed before the call, so the first marker found belongs to this case and not
    // to the previous one.
    const std::string bitacora = CarpetaDePrueba::Leer(Bitacora());
    const std::string marca = "  Cargando Datos del PAC : ";
    const auto inicio = bitacora.find(marca);
    ASSERT_NE(inicio, std::string::npos);
    const auto fin = bitacora.find("\r\n", inicio);
    std::string mayusculas = c.valor.substr(0, c.esperado);
    // The job logs the PAC in upper case, so the expected text is converted too. The cast to
    // unsigned char is needed because toupper is undefined for negative values other than EOF.
    for (char& ch : mayusculas) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(bitacora.substr(inicio + marca.size(), fin - inicio - marca.size()), mayusculas);
  }
  // A multi-byte character at the edge is left out whole.
  std::string enies;
  // 1500 two-byte characters make 3000 bytes. A cut at 2047 would split the 1024th, so 1023 whole
  // ones remain, 2046 bytes. They stay in lower case: the upper-casing leaves non-ASCII letters
  // alone.
  for (int i = 0; i < 1500; ++i) enies += "\xC3\xB1";
  const std::string ruta = Job("cancela.ini", "[Parametros]\r\nPAC=" + enies + "\r\n");
  ::unlink(Bitacora().c_str());
  CancelarCFD(ruta.c_str());
  EXPECT_NE(CarpetaDePrueba::Leer(Bitacora()).find("PAC : " + enies.substr(0, 2046) + "\r\n"),
            std::string::npos);
}

TEST_F(Selvar, WriteBackDropsLineBreaksThatTheGetterKeeps) {
  const std::string cert = kCSD + "30001000000400002434.cer";
  const std::string ruta = Job("fact_temp.ini", "[Parametros]\r\nCertificado=" + cert + "\r\n[Comprobante]\r\nVersion=3.3\r\n");
  EXPECT_EQ(GeneraCFD(ruta.c_str(), kClaveCSD), 2);
  EXPECT_EQ(std::string(GetErrorExt()), "\r\n[Parametros]\r\nLlavePrivada= ?");
  const std::string job = CarpetaDePrueba::Leer(ruta);
  EXPECT_NE(job.find("\r\nErrorExt=[Parametros]LlavePrivada= ?\r\n"), std::string::npos) << job;
  // Keys the library adds go at the end of their own section, after Certificado and ahead of the
  // next section, and the existing line is kept as it was.
  EXPECT_NE(job.find("[Parametros]\r\nCertificado=" + cert + "\r\nBitacora="), std::string::npos) << job;
}

TEST_F(Selvar, FrameChecksKeyPasswordAndVersionThenFailsCleanly) {
  const std::string cert = kCSD + "30001000000400002434.cer";
  const std::string llave = kCSD + "30001000000400002434.key";
  const std::string base = "[Parametros]\r\nCertificado=" + cert + "\r\nLlavePrivada=" + llave + "\r\n";
  struct Caso { std::string contenido; std::string clave; int codigo; std::string detalle; };
  // The cases also fix the order of the checks. The first four share an expired certificate, yet a
  // wrong password gives 5, a missing Version 2 and an unsupported one 6, so validity comes after
  // all three. The last has no LlavePrivada and still gives 7, so the certificate is parsed before
  // the key is demanded.
  const Caso casos[] = {
      {base + "[Comprobante]\r\nVersion=3.3\r\n", "mala", 5, llave},
      {base, kClaveCSD, 2, "\r\n[Comprobante]\r\nVersion= ?"},
      {base + "[Comprobante]\r\nVersion=3.30\r\n", kClaveCSD, 6, ""},
      {base + "[Comprobante]\r\nVersion=3.3\r\n", kClaveCSD, 3, "Certificado fuera de vigencia"},  // expired CSD
      {"[Parametros]\r\nCertificado=" + llave + "\r\n", kClaveCSD, 7, ""},  // not a certificate
  };
  for (const Caso& c : casos) {
    const std::string ruta = Job("fact_temp.ini", c.contenido);
    EXPECT_EQ(GeneraCFD(ruta.c_str(), c.clave.c_str()), c.codigo) << c.contenido;
    EXPECT_EQ(std::string(GetErrorExt()), c.detalle) << c.contenido;
    // A job that fails before sealing must leave both texts empty, so the program cannot pick up a
    // seal that belongs to no document.
    EXPECT_EQ(std::string(CadenaOriginal()), "");
    EXPECT_EQ(std::string(SelloDigital()), "");
  }
  // Neither the password nor any key material reaches the log or the job file.
  // 40 Base64 characters from inside the key, in its PKCS#8 and its PKCS#1 form.
  std::vector<std::string> cuerpos;
  // Both forms are searched because the PKCS#8 wrapper shifts the key's bytes, and Base64 encodes
  // them in groups of three, so the same bytes can come out as different text.
  for (const char* forma : {"", " -traditional"}) {
    const std::string orden = "openssl pkcs8 -inform DER -in '" + llave + "' -passin pass:" + kClaveCSD +
                              forma + " -outform DER 2>/dev/null | base64 -w0";
    FILE* salida = ::popen(orden.c_str(), "r");
    ASSERT_NE(salida, nullptr);
    char bloque[140] = {0};
    // With openssl's messages discarded, a short read is the sign that it failed; without this
    // check the search below could look for an empty or partial piece and prove nothing.
    ASSERT_EQ(std::fread(bloque, 1, 140, salida), 140u);
    ::pclose(salida);
    // Skips 100 characters, the first 75 bytes of the key, to get past the leading DER structure.
    cuerpos.emplace_back(bloque + 100, 40);
  }
  // The log was never removed between cases, so it holds the lines of all five jobs; the job file
  // holds the last one.
  for (const std::string& archivo : {Bitacora(), dir_ / "fact_temp.ini"}) {
    const std::string texto = CarpetaDePrueba::Leer(archivo);
    EXPECT_EQ(texto.find(kClaveCSD), std::string::npos) << archivo;
    EXPECT_EQ(texto.find("mala"), std::string::npos) << archivo;
    for (const std::string& cuerpo : cuerpos) EXPECT_EQ(texto.find(cuerpo), std::string::npos) << archivo;
    EXPECT_EQ(texto.find("PRIVATE"), std::string::npos) << archivo;
  }
}

TEST_F(Selvar, ConsultaSaldoNeverWritesTheErrorKeys) {
  // The old [Saldo] section is there to be removed: a failed query must not leave a previous
  // balance for the program to read as new.
  const std::string ruta = Job("saldo.ini",
                               "[Parametros]\r\nPAC=OTRO\r\n[Saldo]\r\nDatos=viejo\r\n[Ecodex]\r\nRFC=AAA010101AAA\r\n");
  EXPECT_EQ(ConsultaSaldo(ruta.c_str()), 7);
  EXPECT_EQ(std::string(GetError()), "");
  std::string job = CarpetaDePrueba::Leer(ruta);
  EXPECT_EQ(job, "[Parametros]\r\nPAC=OTRO\r\nBitacora=" + Bitacora() + "\r\n[Ecodex]\r\nRFC=AAA010101AAA\r\n");
  EXPECT_NE(CarpetaDePrueba::Leer(Bitacora()).find("  ---FIN CONSULTA DE SALDO---\r\n"), std::string::npos);

  Job("saldo.ini", "[Parametros]\r\nPAC=ecodex\r\n[Ecodex]\r\nServicio=Prueba\r\n");
  // Lower-case "ecodex" is accepted as the provider, since the job goes on to demand RFC. The
  // error is available from GetErrorExt but still not written to the file.
  EXPECT_EQ(ConsultaSaldo(ruta.c_str()), 2);
  EXPECT_EQ(std::string(GetErrorExt()), "\r\n[Ecodex]\r\nRFC= ?");
  job = CarpetaDePrueba::Leer(ruta);
  EXPECT_EQ(job.find("ErrorCad"), std::string::npos);
  EXPECT_EQ(job.find("ErrorExt"), std::string::npos);
}

TEST_F(Selvar, ProviderJobsWithAnotherPACEndWithSevenAndEmptyTexts) {
  // Without earlier texts in place, the empty strings expected below would not show that the jobs
  // clear them.
  GeneraCFD((dir_ / "previo.ini").c_str(), "");  // leaves code 2 and its texts
  struct Caso { FnJob job; const char* fin; };
  const Caso casos[] = {{CancelarCFD, "---FIN CANCELACION---"},
                        {RecuperarCFD, "---FIN RECUPERACION DE CFDI---"}};
  for (const Caso& c : casos) {
    const std::string ruta = Job("job.ini", "[Parametros]\r\nPAC=ComercioDigital\r\n");
    EXPECT_EQ(c.job(ruta.c_str()), 7);
    EXPECT_EQ(std::string(GetError()), "");
    EXPECT_EQ(std::string(GetErrorExt()), "");
    const std::string job = CarpetaDePrueba::Leer(ruta);
    EXPECT_NE(job.find("\r\nErrorCad=\r\nErrorExt=\r\n"), std::string::npos) << job;
    const std::string bitacora = CarpetaDePrueba::Leer(Bitacora());
    EXPECT_NE(bitacora.find("  Cargando Datos del PAC : COMERCIODIGITAL\r\n"), std::string::npos);
    // Compares the tail of the log, where the 2 stands for the closing "\r\n". The log holds both
    // jobs by the second round, so checking the very end ties the closing line to the job just
    // run.
    EXPECT_EQ(bitacora.compare(bitacora.size() - std::strlen(c.fin) - 2, std::string::npos,
                               std::string(c.fin) + "\r\n"),
              0);
  }
  // Mandatory keys of the Ecodex path are demanded before any exchange.
  const std::string ruta = Job("cancela.ini", "[Parametros]\r\nPAC=ECODEX\r\n[Ecodex]\r\nServicio=Prueba\r\nUUID=X\r\n");
  Buffer error(200), errorExt(5000);
  // The Ext variant hands the same texts back through the caller's buffers, so this also checks
  // the length headers.
  EXPECT_EQ(CancelarCFDExt(ruta.c_str(), error.Datos(), errorExt.Datos()), 2);
  EXPECT_EQ(error.Texto(), kFaltanDatos);
  EXPECT_EQ(errorExt.Texto(), "\r\n[Ecodex]\r\nRFC= ?");
}

TEST_F(Selvar, AcknowledgementIsCopiedFromTheLocalFile) {
  // HostFolder is the test executable's folder.
  // Only a well-formed UUID names a local acknowledgement: the last group is 12 hex digits.
  const std::string pid = std::to_string(::getpid());
  // Pads the process id to 12 digits: 4321 gives "000000004321", and decimal digits are valid hex.
  // The id keeps simultaneous runs apart, as the file goes into the executable's folder, which
  // they share.
  const std::string uuid = "5F1C3D7E-0000-4000-8000-" + std::string(12 - pid.size(), '0') + pid;
  char exe[4096] = {0};
  // readlink adds no terminator; the zeroed array and the size less one guarantee it.
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string carpeta(exe);
  carpeta.erase(carpeta.rfind('/') + 1);
  const std::string local = carpeta + "AcuseCancelacion_" + uuid + ".xml";
  CarpetaDePrueba::Escribir(local, "<Acuse>\n<Folios/></Acuse>");
  const std::string destino = dir_ / "AcuseDeCancelacion_Factura_A00000001.xml";
  const std::string ruta = Job("RecuperarAcuseCancelacion.ini",
                               "[Parametros]\r\nPAC=NINGUNO\r\nXMLDestino=" + destino + "\r\n[Ecodex]\r\nUUID=" + uuid + "\r\n");
  EXPECT_EQ(RecuperaAcuseCancelacion(ruta.c_str()), 0);
  // The copy is not byte for byte: the bare LF becomes CRLF and a final CRLF is added.
  EXPECT_EQ(CarpetaDePrueba::Leer(destino), "<Acuse>\r\n<Folios/></Acuse>\r\n");

  // A destination in a folder that does not exist: 7, and the texts and the log say which.
  Job("RecuperarAcuseCancelacion.ini", "[Parametros]\r\nPAC=NINGUNO\r\nXMLDestino=" + dir_ / "falta/acuse.xml" +
                                           "\r\n[Ecodex]\r\nUUID=" + uuid + "\r\n");
  ::unlink(Bitacora().c_str());
  // The local acknowledgement is still present during this call and is removed only afterwards, so
  // the failure comes from the destination and not from a missing source.
  EXPECT_EQ(RecuperaAcuseCancelacion(ruta.c_str()), 7);
  ::unlink(local.c_str());
  EXPECT_EQ(std::string(GetError()), "Error General");
  EXPECT_EQ(std::string(GetErrorExt()), "No existe la carpeta de XMLDestino: " + dir_ / "falta");
  EXPECT_NE(CarpetaDePrueba::Leer(Bitacora()).find("ERROR FATAL : Error General : No existe la carpeta de XMLDestino"),
            std::string::npos);
  // The job reports the missing folder and does not create it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "falta"));
  EXPECT_EQ(RecuperaAcuseCancelacion(ruta.c_str()), 7);  // no local file, PAC not ECODEX
}

TEST_F(Selvar, TextsReachBuffersOfTheProgramsSizesWhateverTheHeaderHolds) {
  // The file name alone is 334 bytes, so its length needs more than one header byte, and it ends
  // in a two-byte character that must arrive whole. No such file exists, which gives code 1 with
  // the full path as detail.
  const std::string cert = dir_ / ("certificado con un nombre largo " + std::string(300, 'x') + "\xC3\xB1");
  const std::string ruta = Job("fact_temp.ini", "[Parametros]\r\nCertificado=" + cert + "\r\n");
  // The header is the library's to write: zero, a stale length or garbage change nothing.
  for (const std::uint32_t cabecera : {0u, 5u, 0xFFFFFFFFu}) {
    Buffer cadena(16000, cabecera), sello(1024, cabecera), error(200, cabecera), errorExt(5000, cabecera);
    EXPECT_EQ(GeneraCFDExt(ruta.c_str(), kClaveCSD, cadena.Datos(), sello.Datos(), error.Datos(), errorExt.Datos()), 1);
    EXPECT_EQ(errorExt.Texto(), cert);
    // The text is terminated as well as counted, so both ways of reading the buffer agree.
    EXPECT_EQ(errorExt.Datos()[cert.size()], '\0');
    EXPECT_EQ(error.Texto(), "No se encontro el archivo");
    // Outputs the job never produced are still written, as empty texts, so the stale header does
    // not survive.
    EXPECT_EQ(cadena.Largo(), 0u);
    EXPECT_EQ(cadena.Datos()[0], '\0');
    EXPECT_EQ(sello.Largo(), 0u);
  }
}

TEST_F(Selvar, LogIsEmptiedWhenItHoldsMoreThan10000Lines) {
  ::mkdir((dir_ / "tmp").c_str(), 0700);
  std::string viejo;
  // One line above the limit, the smallest log that must be emptied.
  for (int i = 0; i < 10001; ++i) viejo += "01/ene 00:00:00  linea vieja\r\n";
  CarpetaDePrueba::Escribir(Bitacora(), viejo);
  const std::string ruta = Job("cancela.ini", "[Parametros]\r\nPAC=X\r\n");
  CancelarCFD(ruta.c_str());
  const std::string bitacora = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(bitacora.find("linea vieja"), std::string::npos);
  // The anchor requires this job's opening line to be the first thing in the file: the log is
  // emptied before the job writes to it, not after.
  EXPECT_TRUE(std::regex_search(bitacora, std::regex("^\\d\\d/\\w{3} [0-9:]{8}  ---Iniciando Cancelacion---")));
}

TEST_F(Selvar, UnwritableJobFileFailsWithSevenNotTheLastResult) {
  // Leaves code 2 and its texts behind, so a TimbrarCFD that stopped without setting its own
  // result would show them.
  GeneraCFD((dir_ / "previo.ini").c_str(), "");  // code 2
  const std::string ruta = dir_ / "no/existe/fact_temp.ini";
  EXPECT_EQ(TimbrarCFD(ruta.c_str()), 7);
  EXPECT_EQ(std::string(GetError()), "Error General");
  EXPECT_NE(std::string(GetErrorExt()).find(ruta), std::string::npos);
  // A null path is answered with the general error code instead of being dereferenced.
  EXPECT_EQ(TimbrarCFD(nullptr), 7);
}

TEST_F(Selvar, FixedAnswersLeaveTheStateAlone) {
  GeneraCFD((dir_ / "previo.ini").c_str(), "");
  // Returns 7 yet leaves the texts of the preceding GeneraCFD, unlike the jobs, which replace
  // them.
  EXPECT_EQ(GeneraCFD2("a", "b"), 7);
  EXPECT_EQ(std::string(GetError()), kFaltanDatos);
  EXPECT_EQ(std::string(SelvarVersion()), "Selvar V3.3.180116");
  // The result is a yes or no, not a job code: 1 means the password opens the key, while 0, which
  // is success for a job, covers a wrong password, a missing file and null arguments.
  EXPECT_EQ(PruebaClaveDeLlavePrivada((kCSD + "30001000000400002434.key").c_str(), kClaveCSD), 1);
  EXPECT_EQ(PruebaClaveDeLlavePrivada((kCSD + "30001000000400002434.key").c_str(), "otra"), 0);
  EXPECT_EQ(PruebaClaveDeLlavePrivada((dir_ / "no.key").c_str(), kClaveCSD), 0);
  EXPECT_EQ(PruebaClaveDeLlavePrivada(nullptr, nullptr), 0);
  // Read last, so it covers all the calls above: none of them touched the stored error.
  EXPECT_EQ(std::string(GetErrorExt()), "\r\n[Parametros]\r\nCertificado= ?");
}

// Job files are read only when they are regular files of a sane size: a FIFO would block the
// job for ever, a link to an endless device would fill the memory.
TEST_F(Selvar, OnlyRegularJobFilesOfASaneSizeAreRead) {
  const std::string fifo = dir_ / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cero = dir_ / "cero.ini";
  ASSERT_EQ(::symlink("/dev/zero", cero.c_str()), 0);
  const std::string enorme = dir_ / "enorme.ini";
  CarpetaDePrueba::Escribir(enorme, "[Parametros]\r\n");
  // 200 << 20 is 209,715,200 bytes, all of them past the short header being a hole in the file.
  ASSERT_EQ(::truncate(enorme.c_str(), std::int64_t{200} << 20), 0);  // sparse: no disk used
  for (const std::string& ruta : {fifo, cero, enorme}) {
    EXPECT_EQ(GeneraCFD(ruta.c_str(), kClaveCSD), 7) << ruta;
    EXPECT_EQ(std::string(GetError()), "Error General");
    EXPECT_NE(std::string(GetErrorExt()).find(ruta), std::string::npos) << GetErrorExt();
  }
  struct stat st {};
  // lstat looks at the path itself, so this shows that writing the results back did not replace
  // the FIFO with a regular file.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}

// A job file written in another code page is read as Windows-1252, as a CFDI text is; a control
// character cannot go into any XML document and ends the job naming its key. Either way the job
// never reports success for a document that does not parse.
TEST_F(Selvar, ValuesInAnotherCodePageAreReadAndControlCharactersRefused) {
  // The ASSERT inside the helper returns only from the helper; this wrapper stops the test too,
  // before it calls through stale pointers.
  ASSERT_NO_FATAL_FAILURE(UsarRelojFijo());
  const std::string xml = dir_ / "Factura.xml";
  auto job = [&](const std::string& nombre, const std::string& descripcion) {
    return Job("fact_temp.ini", "[Parametros]\r\nCertificado=" + kCSD + "30001000000500003416.cer\r\nLlavePrivada=" +
                                    kCSD + "30001000000500003416.key\r\nXMLDestino=" + xml +
                                    "\r\n[Comprobante]\r\nVersion=3.3\r\nFecha=2026-12-10T10:00:00\r\n"
                                    "[Receptor]\r\nRFC=XAXX010101000\r\nNombre=" + nombre +
                                    "\r\n[Concepto1]\r\nCantidad=1\r\nDescripcion=" + descripcion + "\r\n");
  };
  // The literals are split because a hex escape takes as many hex digits as follow: in "\xD1BLICO"
  // the B would be read as part of the number.
  ASSERT_EQ(GeneraCFD(job("P\xD1" "BLICO EN GENERAL", "Art\xED" "culo \x80 10").c_str(), kClaveCSD), 0) << GetErrorExt();
  const std::string documento = CarpetaDePrueba::Leer(xml);
  // Byte D1 is Ñ in Windows-1252 and becomes C3 91 in UTF-8. Below, ED becomes C3 AD, and 80, the
  // euro sign, becomes the three bytes E2 82 AC.
  EXPECT_NE(documento.find("Nombre=\"P\xC3\x91" "BLICO EN GENERAL\""), std::string::npos) << documento;
  EXPECT_NE(documento.find("Descripcion=\"Art\xC3\xAD" "culo \xE2\x82\xAC 10\""), std::string::npos);
  // A separate parser confirms that the document is well formed; xmllint exits with 0 only then.
  EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0);
  EXPECT_NE(std::string(CadenaOriginal()).find("|P\xC3\x91" "BLICO EN GENERAL|"), std::string::npos);

  ::unlink(xml.c_str());
  // The accented letter is valid UTF-8 this time, so the control characters 01 and 1B are the sole
  // cause. The code is the one for missing data, and the detail tells them apart: "caracter no
  // valido" in place of "?".
  EXPECT_EQ(GeneraCFD(job("PUBLICO", "Art\x01\x1b\xC3\xAD" "culo").c_str(), kClaveCSD), 2);
  EXPECT_EQ(std::string(GetError()), kFaltanDatos);
  EXPECT_EQ(std::string(GetErrorExt()), "\r\n[Concepto1]\r\nDescripcion= caracter no valido");
  // The file from the first job was deleted beforehand, so finding one here would mean that the
  // refused job wrote it.
  EXPECT_NE(::access(xml.c_str(), F_OK), 0) << "no document is written";
}
