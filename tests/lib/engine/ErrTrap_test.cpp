#include "engine/ErrTrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>

#include "CarpetaDePrueba.h"
#include "engine/DataTypeCast.h"
#include "engine/FacturaE33.h"
#include "engine/TextoPAC.h"
#include "engine/cfdUtils.h"

using namespace selvar;

namespace {

class ErrTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temporal_ = dir_ / "tmp";
    ::setenv("QUENTA_TEMP", temporal_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("QUENTA_TEMP"); }

  std::string Bitacora() const { return temporal_ + "/bitacora de proceso.txt"; }
  static std::size_t Lineas(const std::string& texto) {
    std::size_t n = 0;
    for (std::size_t p = texto.find("\r\n"); p != std::string::npos; p = texto.find("\r\n", p + 2)) ++n;
    return n;
  }
  static std::string Relleno(std::size_t lineas) {
    std::string texto;
    for (std::size_t i = 0; i < lineas; ++i) texto += "01/ene 00:00:00  vieja\r\n";
    return texto;
  }

  CarpetaDePrueba dir_;
  std::string temporal_;
};

}  // namespace

TEST(ErrTrap, CodeTexts) {
  const char* esperados[] = {"Proceso realizado con exito",
                             "No se encontro el archivo",
                             "En el archivo ini faltan datos obligatorios",
                             "Problemas al leer el Certificado",
                             "El Certificado esta fuera de vigencia",
                             "Error al leer la Llave privada, revise su contraseña",
                             "Version del CFD invalido",
                             "Error General"};
  for (int codigo = 0; codigo < 8; ++codigo) EXPECT_STREQ(TextoError(codigo), esperados[codigo]);
  EXPECT_STREQ(TextoError(8), "Otro error no determinado");
  EXPECT_STREQ(TextoError(255), "Otro error no determinado");
}

TEST_F(ErrTrapTest, LogLinesAreStampedInThePrivateFolder) {
  WriteLog("uno");
  WriteLog("dos\r\n[Parametros]");
  const std::string texto = CarpetaDePrueba::Leer(Bitacora());
  const std::regex forma(
      "\\d\\d/(ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic) \\d\\d:\\d\\d:\\d\\d  uno\r\n"
      "\\d\\d/\\w{3} \\d\\d:\\d\\d:\\d\\d  dos\r\n\\[Parametros\\]\r\n");
  EXPECT_TRUE(std::regex_match(texto, forma)) << texto;
  struct stat st {};
  ASSERT_EQ(::stat(temporal_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(Bitacora().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(RutaBitacora(), Bitacora());
}

TEST_F(ErrTrapTest, LogIsEmptiedAbove10000Lines) {
  ::mkdir(temporal_.c_str(), 0700);
  CarpetaDePrueba::Escribir(Bitacora(), Relleno(10000));
  WriteLog("la 10001");
  std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 10001u);
  EXPECT_NE(texto.find("  la 10001\r\n"), std::string::npos);

  WriteLog("nueva");
  texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 1u);
  EXPECT_NE(texto.find("  nueva\r\n"), std::string::npos);
}

TEST_F(ErrTrapTest, LogLineAfterAnUnterminatedLastLineStartsOnItsOwn) {
  ::mkdir(temporal_.c_str(), 0700);
  CarpetaDePrueba::Escribir(Bitacora(), "sin salto");
  WriteLog("x");
  const std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(texto.rfind("sin salto\r\n", 0), 0u) << texto;
  EXPECT_EQ(Lineas(texto), 2u);
}

// Another writer's lines end in LF, CR or CR LF: each break is one line (CR LF once), so a log of
// exactly 10,000 such lines is kept and one of 10,001 is emptied. A message's own breaks of any
// kind become CR LF lines.
TEST_F(ErrTrapTest, LinesOfAnyBreakCountTowardsTheLimit) {
  ::mkdir(temporal_.c_str(), 0700);
  std::string diezMil;
  for (int i = 0; i < 9996; ++i) diezMil += "x\r\n";
  diezMil += "a\nb\rc\r\r\n";  // a, b, c and an empty line: 10,000
  const struct {
    std::string antes;
    bool vaciada;
  } casos[] = {{diezMil, false}, {diezMil + "\r", true}, {diezMil + "d\n\r\n", true}, {diezMil + "sin salto", true}};
  for (const auto& caso : casos) {
    CarpetaDePrueba::Escribir(Bitacora(), caso.antes);
    WriteLog("uno\ndos\rtres\r\ncuatro\n\rcinco");
    const std::string texto = CarpetaDePrueba::Leer(Bitacora());
    const std::string cola = "  uno\r\ndos\r\ntres\r\ncuatro\r\n\r\ncinco\r\n";
    ASSERT_GE(texto.size(), cola.size());
    EXPECT_EQ(texto.substr(texto.size() - cola.size()), cola);
    if (caso.vaciada) {
      EXPECT_EQ(texto.size(), 15 + cola.size()) << caso.antes.substr(caso.antes.size() - 12);
    } else {
      EXPECT_EQ(texto.rfind(caso.antes, 0), 0u);
      EXPECT_EQ(texto.size(), caso.antes.size() + 15 + cola.size());
    }
  }
}

TEST_F(ErrTrapTest, UnsafeTemporaryFoldersAreRefused) {
  ::mkdir((dir_ / "real").c_str(), 0755);
  ::symlink((dir_ / "real").c_str(), temporal_.c_str());
  EXPECT_THROW(WriteLog("x"), std::runtime_error);
  EXPECT_EQ(CarpetaDePrueba::Leer(dir_ / "real/bitacora de proceso.txt"), "");

  // A folder the user named that others can read or write is left as it is: the files go into a
  // private folder inside it. One that is ours alone is used as it is.
  const std::string propia = dir_ / ("real/quenta-" + std::to_string(::geteuid()));
  for (const mode_t modo : {0755, 0777, 0750}) {
    SCOPED_TRACE(modo);
    ASSERT_EQ(::chmod((dir_ / "real").c_str(), modo), 0);
    ::setenv("QUENTA_TEMP", (dir_ / "real").c_str(), 1);
    WriteLog("x");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "real").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, modo) << "the named folder is not changed";
    ASSERT_EQ(::stat(propia.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CarpetaDePrueba::Leer(dir_ / "real/bitacora de proceso.txt"), "");
    EXPECT_NE(CarpetaDePrueba::Leer(propia + "/bitacora de proceso.txt"), "");
  }
  std::filesystem::remove_all(propia);
  ASSERT_EQ(::chmod((dir_ / "real").c_str(), 0700), 0);
  WriteLog("y");
  EXPECT_NE(CarpetaDePrueba::Leer(dir_ / "real/bitacora de proceso.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(propia));

  // Where the private folder would go, something else stands: refused, with the reason.
  ASSERT_EQ(::chmod((dir_ / "real").c_str(), 0755), 0);
  CarpetaDePrueba::Escribir(propia, "no soy una carpeta");
  try {
    WriteLog("z");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "No se puede usar la carpeta temporal " + propia + ": no es una carpeta");
  }
}

TEST_F(ErrTrapTest, RaiseErrorRecordsLogsAndThrows) {
  Estado().ErrorCode = 0;
  try {
    RaiseError(kFaltanDatos, "\r\n[Parametros]\r\nCertificado= ?");
    FAIL() << "no exception";
  } catch (const SelvarError& e) {
    EXPECT_EQ(e.Codigo(), 2);
    EXPECT_STREQ(e.what(), "En el archivo ini faltan datos obligatorios");
    EXPECT_TRUE(e.Registrado());
  }
  EXPECT_EQ(Estado().ErrorCode, 2);
  EXPECT_EQ(Estado().ErrorMsg, "En el archivo ini faltan datos obligatorios");
  EXPECT_EQ(Estado().ErrorMsgExt, "\r\n[Parametros]\r\nCertificado= ?");
  EXPECT_NE(CarpetaDePrueba::Leer(Bitacora())
                .find("  ERROR FATAL : En el archivo ini faltan datos obligatorios : \r\n"
                      "[Parametros]\r\nCertificado= ?\r\n"),
            std::string::npos);
}

TEST_F(ErrTrapTest, LeerValorIniNamesTheKeyAsAsked) {
  const std::string ruta = dir_ / "job.ini";
  CarpetaDePrueba::Escribir(ruta, "[PARAMETROS]\r\nCERTIFICADO=\r\nllaveprivada=k.key\r\n");
  const IniFile ini(ruta);
  EXPECT_EQ(LeerValorIni(ini, "Parametros", "LlavePrivada", true), "k.key");
  EXPECT_EQ(LeerValorIni(ini, "Parametros", "Certificado", false), "");
  try {
    LeerValorIni(ini, "Parametros", "Certificado", true);
    FAIL() << "no exception";
  } catch (const SelvarError& e) {
    EXPECT_EQ(e.Codigo(), kFaltanDatos);
    EXPECT_EQ(e.Detalle(), "\r\n[Parametros]\r\nCertificado= ?");
  }
}

TEST(DataTypeCast, BufferLimitComesFromThePlaceAndTheHeaderIsOnlyWritten) {
  struct Caso { std::size_t limite; std::string texto; std::string esperado; };
  const Caso casos[] = {
      {10, "corto", "corto"},
      {6, "exacto", "exact"},        // the zero needs the sixth byte
      {5, "abcdefg", "abcd"},
      {1, "abc", ""},
      {3, "a\xC3\xB1z", "a"},        // ñ would not fit whole
      {4, "a\xC3\xB1z", "a\xC3\xB1"},
      {4, "\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC"},
      {3, "\xD1\xD1\xD1", "\xD1\xD1"},  // Windows-1252 bytes: a plain cut
  };
  // Whatever the header holds before the call (nothing, a stale length, garbage), the limit is
  // the one given and the header ends up holding the length written.
  for (const std::uint32_t cabecera : {0u, 3u, 0xFFFFFFFFu}) {
    for (const Caso& c : casos) {
      // Exactly as large as the limit, so AddressSanitizer sees any byte past it.
      auto bloque = std::make_unique<unsigned char[]>(4 + c.limite);
      std::memset(bloque.get(), 0x55, 4 + c.limite);
      for (int i = 0; i < 4; ++i) bloque[i] = static_cast<unsigned char>(cabecera >> (8 * i));
      char* buffer = reinterpret_cast<char*>(bloque.get() + 4);
      CopiarABufferDelLlamador(buffer, c.texto, c.limite);
      EXPECT_EQ(std::string(buffer), c.esperado) << c.texto << " in " << c.limite;
      const std::uint32_t largo = bloque[0] | bloque[1] << 8 | bloque[2] << 16 | static_cast<std::uint32_t>(bloque[3]) << 24;
      EXPECT_EQ(largo, c.esperado.size());
    }
  }
  unsigned char vacio[4] = {9, 9, 9, 9};
  CopiarABufferDelLlamador(reinterpret_cast<char*>(vacio + 4), "nada", 0);  // no room at all: untouched
  EXPECT_EQ(vacio[0], 9);
  CopiarABufferDelLlamador(nullptr, "nada", kLimiteError);
}

// Inside a job the log stays open between lines; another writer's lines, a file renamed over the
// log and a removed folder are each noticed at the next line.
TEST_F(ErrTrapTest, WithinAJobTheLogFollowsOtherWriters) {
  const BitacoraDeUnJob job;
  WriteLog("primera");
  {
    std::ofstream otro(Bitacora(), std::ios::binary | std::ios::app);
    otro << Relleno(9999);
  }
  WriteLog("la 10001");
  EXPECT_EQ(Lineas(CarpetaDePrueba::Leer(Bitacora())), 10001u);
  WriteLog("vaciada");
  std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 1u);
  EXPECT_NE(texto.find("  vaciada\r\n"), std::string::npos);

  const std::string nueva = temporal_ + "/nueva";
  CarpetaDePrueba::Escribir(nueva, Relleno(3));
  ASSERT_EQ(::rename(nueva.c_str(), Bitacora().c_str()), 0);
  WriteLog("tras el reemplazo");
  texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 4u);
  EXPECT_NE(texto.find("  tras el reemplazo\r\n"), std::string::npos);

  ASSERT_EQ(::unlink(Bitacora().c_str()), 0);
  ASSERT_EQ(::rmdir(temporal_.c_str()), 0);
  WriteLog("carpeta nueva");
  texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 1u);
  EXPECT_NE(texto.find("  carpeta nueva\r\n"), std::string::npos);
}

// The log is bounded in bytes as well as lines: a log over 8 MiB (8,388,608 bytes) before a line
// is added is emptied, whatever its line count; one of exactly that size is kept. Nothing the log
// holds stops the next line: one far beyond any file the library reads whole, a zero byte, a
// FIFO or a link in its place; each starts over with the new line, and a link's target is left
// alone.
TEST_F(ErrTrapTest, NadaEnLaBitacoraDetieneLaLineaSiguiente) {
  ::mkdir(temporal_.c_str(), 0700);
  const std::size_t tope = std::size_t{8} << 20;
  // Lines of 1,024 bytes: 8,192 of them are the bound, below 10,000 lines.
  const std::string linea = std::string(1022, 'x') + "\r\n";
  std::string justo;
  justo.reserve(tope + linea.size());
  for (std::size_t i = 0; i < tope / linea.size(); ++i) justo += linea;
  ASSERT_EQ(justo.size(), tope);
  CarpetaDePrueba::Escribir(Bitacora(), justo);
  WriteLog("en el tope");
  std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 8193u);
  EXPECT_EQ(texto.rfind(justo, 0), 0u);
  WriteLog("pasado el tope");
  texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 1u);
  EXPECT_NE(texto.find("  pasado el tope\r\n"), std::string::npos);

  const std::string objetivo = dir_ / "otro.txt";
  CarpetaDePrueba::Escribir(objetivo, "ajeno\r\n");
  // Past the bound in bytes alone: 8 KiB lines, 8,193 of them.
  const std::string larga = std::string(8190, 'x') + "\r\n";
  std::string enorme;
  enorme.reserve((std::size_t{65} << 20) + larga.size());
  while (enorme.size() <= (std::size_t{64} << 20)) enorme += larga;
  const struct {
    const char* nombre;
    std::function<void()> preparar;
  } casos[] = {
      {"mas de 64 MiB en menos de 10000 lineas", [&] { CarpetaDePrueba::Escribir(Bitacora(), enorme); }},
      {"un byte cero", [&] { CarpetaDePrueba::Escribir(Bitacora(), std::string("uno\r\ndo\0s\r\n", 11)); }},
      {"una FIFO", [&] { ASSERT_EQ(::mkfifo(Bitacora().c_str(), 0600), 0); }},
      {"un enlace", [&] { ASSERT_EQ(::symlink(objetivo.c_str(), Bitacora().c_str()), 0); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    std::filesystem::remove(Bitacora());
    caso.preparar();
    EXPECT_NO_THROW(WriteLog("sigue"));
    struct stat st {};
    ASSERT_EQ(::lstat(Bitacora().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    texto = CarpetaDePrueba::Leer(Bitacora());
    EXPECT_EQ(Lineas(texto), 1u);
    EXPECT_EQ(texto.substr(texto.size() - 9), "  sigue\r\n");
  }
  EXPECT_EQ(CarpetaDePrueba::Leer(objetivo), "ajeno\r\n");
}

// A message longer than 8 KiB (8,192 bytes) is logged as its first 8,192 bytes, never half a
// character, and its length; shorter ones whole.
TEST_F(ErrTrapTest, UnTextoLargoSeAnotaCortadoConSuLargo) {
  WriteLog(std::string(8192, 'a'));
  std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(texto.size(), 15 + 2 + 8192 + 2u);

  // 31 bytes, then 2-byte characters: byte 8,192 is the second half of one, which goes whole.
  std::string largo;
  while (largo.size() < 20000000) largo += "\xC3\xB1";
  WriteLog("Error de Timbrado con Ecodex >>" + largo);
  texto = CarpetaDePrueba::Leer(Bitacora());
  const std::size_t inicio = texto.find("  Error de Timbrado con Ecodex >>");
  ASSERT_NE(inicio, std::string::npos);
  const std::string linea = texto.substr(inicio + 2);
  const std::string cola = " ...(texto cortado: mide 20000031 bytes)\r\n";
  ASSERT_EQ(linea.size(), 8191 + cola.size());
  EXPECT_EQ(linea.substr(8191), cola);
  EXPECT_EQ(linea.substr(0, 33), "Error de Timbrado con Ecodex >>\xC3\xB1");
  EXPECT_EQ(linea.substr(8189, 2), "\xC3\xB1");
}

// A provider's text with line breaks stays on its log line, its breaks written \r and \n: it can
// write no line that passes for the library's. The library's own breaks (a missing key's detail)
// still start lines; the caller still gets the text as it came.
TEST_F(ErrTrapTest, UnTextoDelPACQuedaEnSuLineaDeLaBitacora) {
  const std::string falso = "Cancelado\r\n31/feb 10:00:00  ---FIN CANCELACION---\notra\rmas";
  WriteLog("Respuesta de Ecodex : " + EnUnaLinea(falso));
  try {
    RaiseError(kErrorGeneral, "Ecodex: " + falso + "\r\nPAC de Respaldo: x",
               "Ecodex: " + EnUnaLinea(falso) + "\r\nPAC de Respaldo: x");
    ADD_FAILURE() << "no exception";
  } catch (const SelvarError& e) {
    EXPECT_EQ(e.Detalle(), "Ecodex: " + falso + "\r\nPAC de Respaldo: x");
  }
  EXPECT_EQ(Estado().ErrorMsgExt, "Ecodex: " + falso + "\r\nPAC de Respaldo: x");
  const std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(Lineas(texto), 3u) << texto;
  EXPECT_NE(texto.find("  Respuesta de Ecodex : Cancelado\\r\\n31/feb 10:00:00  ---FIN CANCELACION---\\notra\\rmas\r\n"),
            std::string::npos)
      << texto;
  EXPECT_NE(texto.find("  ERROR FATAL : Error General : Ecodex: Cancelado\\r\\n31/feb 10:00:00  ---FIN CANCELACION---"
                       "\\notra\\rmas\r\nPAC de Respaldo: x\r\n"),
            std::string::npos)
      << texto;
  EXPECT_EQ(texto.find("\r\n31/feb"), std::string::npos);
}

// Every CR and every LF of a provider's text is written as the two characters \r or \n, whether
// or not the other comes with it: a lone CR would start a line for a reader that breaks lines at
// CR.
TEST_F(ErrTrapTest, CadaCRYCadaLFQuedanEscritosEnSuLinea) {
  const struct {
    const char* texto;
    const char* escrito;
  } casos[] = {
      {"sin saltos", "sin saltos"},
      {"a\rb", "a\\rb"},
      {"\r", "\\r"},
      {"fin\r\r", "fin\\r\\r"},
      {"a\nb", "a\\nb"},
      {"a\r\nb\n\rc", "a\\r\\nb\\n\\rc"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(EnUnaLinea(c.texto), c.escrito) << c.escrito;
  // Through the log: the forged line never begins one.
  WriteLog("Respuesta de Ecodex : " + EnUnaLinea("Cancelado\r31/feb 10:00:00  ---FIN CANCELACION---"));
  const std::string texto = CarpetaDePrueba::Leer(Bitacora());
  EXPECT_EQ(texto.find("\r31/feb"), std::string::npos) << texto;
  EXPECT_NE(texto.find("  Respuesta de Ecodex : Cancelado\\r31/feb 10:00:00  ---FIN CANCELACION---\r\n"), std::string::npos)
      << texto;
}

// A provider's text beyond its bound is cut to the longest run of whole UTF-8 characters that
// fits, then its length is said; one within it is left whole.
TEST(TextoDelPAC, SeCortaSinPartirUnCaracter) {
  const std::string tope = std::string(8191, 'a');
  const struct {
    const char* nombre;
    std::string texto;
    std::size_t maximo;
    std::string queda;  // what is kept before the length
  } casos[] = {
      {"ASCII", "abcdefgh", 5, "abcde"},
      {"dos bytes, corte dentro", "\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1", 5, "\xC3\xB1\xC3\xB1"},
      {"dos bytes, corte justo", "\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1", 4, "\xC3\xB1\xC3\xB1"},
      {"tres bytes, tras el primero", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},
      {"tres bytes, tras el segundo", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"cuatro bytes", "\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E", 7, "\xF0\x9D\x84\x9E"},
      {"ASCII y luego dos bytes", "abc\xC3\xB1z", 4, "abc"},
      {"8 KiB: el caracter que cruza el tope sale entero", tope + "\xC3\xB1" + "fin", 8192, tope},
      {"8 KiB: cabe justo", tope + "\xC3\xB1", 8193, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string cortado = c.maximo == 8192 ? pac::TextoAcotado(c.texto) : pac::TextoAcotado(c.texto, c.maximo);
    if (c.queda.empty()) {
      EXPECT_EQ(cortado, c.texto);
      continue;
    }
    EXPECT_EQ(cortado, c.queda + " ...(texto cortado: mide " + std::to_string(c.texto.size()) + " bytes)");
  }
}

// A folder at the log's path never fails a job: an empty one gives way to the log, one holding
// files is left as it is and the line is lost.
TEST_F(ErrTrapTest, UnaCarpetaEnLugarDeLaBitacoraNoDetieneNada) {
  ::mkdir(temporal_.c_str(), 0700);
  ASSERT_EQ(::mkdir(Bitacora().c_str(), 0700), 0);
  EXPECT_NO_THROW(WriteLog("primera"));
  struct stat st {};
  ASSERT_EQ(::lstat(Bitacora().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(CarpetaDePrueba::Leer(Bitacora()).find("  primera\r\n"), std::string::npos);

  std::filesystem::remove(Bitacora());
  ASSERT_EQ(::mkdir(Bitacora().c_str(), 0700), 0);
  CarpetaDePrueba::Escribir(Bitacora() + "/ajeno.txt", "ajeno");
  {
    BitacoraDeUnJob job;
    EXPECT_NO_THROW(WriteLog("segunda"));
    EXPECT_NO_THROW(WriteLog("tercera"));
  }
  EXPECT_NO_THROW(WriteLog("cuarta"));
  ASSERT_EQ(::lstat(Bitacora().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(CarpetaDePrueba::Leer(Bitacora() + "/ajeno.txt"), "ajeno");
  // Nor a job: the balance job with no provider named ends as it would with a log.
  const std::string job = dir_ / "saldo.ini";
  CarpetaDePrueba::Escribir(job, "[Parametros]\r\nPAC=OTRO\r\n");
  EXPECT_NO_THROW(ProcesoConsultaSaldo(job));
}
