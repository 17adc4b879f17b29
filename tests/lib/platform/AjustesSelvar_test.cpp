// The library's settings file: created private from the defaults, read back, overridable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/AjustesSelvar.h"
#include "platform/Secreto.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and points the library at it through the environment, so the
// user's real settings are not touched.
class AjustesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    carpeta_ = fs::temp_directory_path() / ("selvar_ajustes_" + std::to_string(::getpid()));
    fs::remove_all(carpeta_);
    // This variable takes precedence over QUENTA_HOME. Clearing it here also covers a test that
    // stopped at a fatal check before its own unsetenv.
    unsetenv("SELVAR_AJUSTES");
    // The "datos" folder is not created here; the first load has to make it.
    setenv("QUENTA_HOME", (carpeta_ / "datos").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUENTA_HOME");
    fs::remove_all(carpeta_);
  }
  fs::path carpeta_;
};

// Declared early because the first test uses it before its definition.
std::string Leer(const fs::path& ruta);

TEST_F(AjustesTest, PrimerUsoCreaElArchivoPrivadoConLosValoresDeFabrica) {
  const selvar::AjustesSelvar a = selvar::CargarAjustesSelvar();
  const fs::path ruta = carpeta_ / "datos" / "Selvar.ini";
  EXPECT_EQ(selvar::RutaAjustesSelvar(), ruta.string());
  ASSERT_TRUE(fs::exists(ruta));
  struct stat st {};
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(a.ecodex.pruebas1, "http://pruebas.ecodex.com.mx:2044");
  EXPECT_EQ(a.ecodex.produccion1, "http://servicios.ecodex.com.mx:4040");
  EXPECT_EQ(a.comercioDigital.pruebas, "https://pruebas.comercio-digital.mx");
  EXPECT_EQ(a.comercioDigital.clavePruebas, "QXZ");
  // The loaded struct holds the default in clear, but the file must not.
  EXPECT_EQ(Leer(ruta).find("ClavePruebas=QXZ"), std::string::npos);
  EXPECT_EQ(a.ecodex.integradorPruebas.size(), 36u);
  EXPECT_GT(a.http.segundosTotal, 0);
}

TEST_F(AjustesTest, ElArchivoMandaYLoQueFaltaTomaElValorDeFabrica) {
  const fs::path ruta = carpeta_ / "otro.ini";
  fs::create_directories(carpeta_);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load. The lower-case section and key check that names match regardless of case.
  std::ofstream(ruta) << "[ecodex]\nurlpruebas = http://127.0.0.1:9\n[ComercioDigital]\n"
                         "Credencial1=EKU9003173C9|Abc123456\nCredencial2=sin barra\n[Transporte]\n"
                         "SegundosTotal=7\nCABundle=/tmp/ca.pem\n";
  setenv("SELVAR_AJUSTES", ruta.c_str(), 1);
  const selvar::AjustesSelvar a = selvar::CargarAjustesSelvar();
  unsetenv("SELVAR_AJUSTES");
  EXPECT_EQ(a.ecodex.pruebas1, "http://127.0.0.1:9");
  EXPECT_EQ(a.ecodex.produccion2, "http://wsdext.ecodex.com.mx:4040");
  // Two credential lines give one entry: the first splits at the bar into user and password, the
  // second has no bar and is dropped.
  ASSERT_EQ(a.comercioDigital.credenciales.size(), 1u);
  EXPECT_EQ(a.comercioDigital.credenciales[0].first, "EKU9003173C9");
  EXPECT_EQ(a.comercioDigital.credenciales[0].second, "Abc123456");
  EXPECT_EQ(a.http.segundosTotal, 7);
  EXPECT_EQ(a.http.caBundle, "/tmp/ca.pem");
  EXPECT_FALSE(fs::exists(carpeta_ / "datos" / "Selvar.ini"));
}

// A file that cannot be opened gives an empty string, so a search expected to find nothing would
// pass on it.
std::string Leer(const fs::path& ruta) {
  std::ifstream f(ruta);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Three loads of the same file, in an order that matters: the first encrypts it in place, the
// second reads that form, the third runs after the key is gone.
TEST_F(AjustesTest, LasClavesQuedanCifradasEnElArchivoYSeLeenEnClaro) {
  const fs::path ruta = carpeta_ / "claves.ini";
  fs::create_directories(carpeta_);
  std::ofstream(ruta) << "[ComercioDigital]\nClavePruebas=Secreta#1\nCredencial1=EKU9003173C9|Abc123456\n";
  setenv("SELVAR_AJUSTES", ruta.c_str(), 1);
  const selvar::AjustesSelvar a = selvar::CargarAjustesSelvar();
  EXPECT_EQ(a.comercioDigital.clavePruebas, "Secreta#1");
  ASSERT_EQ(a.comercioDigital.credenciales.size(), 1u);
  EXPECT_EQ(a.comercioDigital.credenciales[0].second, "Abc123456");

  // Stored back encrypted: neither password is in the file, the key file is private.
  const std::string texto = Leer(ruta);
  EXPECT_EQ(texto.find("Secreta#1"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("Abc123456"), std::string::npos) << texto;
  // Also proves that the file was read, which the two searches above cannot.
  EXPECT_NE(texto.find("ClavePruebas=AES256GCM:"), std::string::npos) << texto;
  struct stat st {};
  // The key is created beside the settings file in use, not under QUENTA_HOME.
  ASSERT_EQ(::stat((carpeta_ / "Selvar.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Read again from the encrypted form.
  const selvar::AjustesSelvar b = selvar::CargarAjustesSelvar();
  EXPECT_EQ(b.comercioDigital.clavePruebas, "Secreta#1");
  EXPECT_EQ(b.comercioDigital.credenciales.at(0).second, "Abc123456");

  // Without its key an encrypted value is unreadable: the default serves, never the cipher text.
  fs::remove(carpeta_ / "Selvar.key");
  const selvar::AjustesSelvar c = selvar::CargarAjustesSelvar();
  unsetenv("SELVAR_AJUSTES");
  EXPECT_EQ(c.comercioDigital.clavePruebas, "QXZ");
  // A credential has no default to fall back on, so an unreadable one is left out of the list.
  EXPECT_TRUE(c.comercioDigital.credenciales.empty());
}

TEST_F(AjustesTest, UnSecretoAlteradoNoSeDescifra) {
  fs::create_directories(carpeta_);
  const std::string llave = (carpeta_ / "k.key").string();
  const std::string cifrado = selvar::CifrarSecreto("ñandú 123", llave);
  ASSERT_TRUE(selvar::EsSecretoCifrado(cifrado));
  // The "?" stands for a failed decryption, so a failure shows up as a mismatch.
  EXPECT_EQ(selvar::DescifrarSecreto(cifrado, llave).value_or("?"), "ñandú 123");
  EXPECT_NE(selvar::CifrarSecreto("ñandú 123", llave), cifrado);  // fresh nonce each time
  std::string alterado = cifrado;
  // Choosing between two letters guarantees a real change even if the character was already 'A'.
  // GCM authenticates the data, so one altered character is enough for rejection.
  alterado[alterado.size() - 3] = alterado[alterado.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(selvar::DescifrarSecreto(alterado, llave).has_value());
  EXPECT_FALSE(selvar::DescifrarSecreto("AES256GCM:!!!!", llave).has_value());
  EXPECT_EQ(selvar::DescifrarSecreto(selvar::CifrarSecreto("", llave), llave).value_or("?"), "");
}

}  // namespace

TEST_F(AjustesTest, UnTrabajoLeeLosAjustesUnaSolaVez) {
  const fs::path ruta = carpeta_ / "datos" / "Selvar.ini";
  selvar::CargarAjustesSelvar();  // creates the file
  auto cambiar = [&](const std::string& url) {
    std::string texto = Leer(ruta);
    // 11 is the length of "UrlPruebas=", so p is where the value starts. The key must be present,
    // which is why the file is created first.
    const auto p = texto.find("UrlPruebas=") + 11;
    texto.replace(p, texto.find('\n', p) - p, url);
    std::ofstream(ruta, std::ios::trunc) << texto;
  };
  {
    // The first change comes after this object is built and is still seen, so the settings are
    // fixed by the first load within its lifetime, not by its construction.
    const selvar::AjustesDeUnJob job;
    cambiar("http://127.0.0.1:1");
    EXPECT_EQ(selvar::CargarAjustesSelvar().ecodex.pruebas1, "http://127.0.0.1:1");
    cambiar("http://127.0.0.1:2");
    EXPECT_EQ(selvar::CargarAjustesSelvar().ecodex.pruebas1, "http://127.0.0.1:1") << "read once per job";
  }
  EXPECT_EQ(selvar::CargarAjustesSelvar().ecodex.pruebas1, "http://127.0.0.1:2") << "the next job reads again";
}
