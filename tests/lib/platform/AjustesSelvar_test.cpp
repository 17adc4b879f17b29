// The library's settings file: created private from the defaults, read back, overridable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/AjustesSelvar.h"

namespace {

namespace fs = std::filesystem;

class AjustesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carpeta_ = fs::temp_directory_path() / ("selvar_ajustes_" + std::to_string(::getpid()));
    fs::remove_all(carpeta_);
    unsetenv("SELVAR_AJUSTES");
    setenv("QUENTA_HOME", (carpeta_ / "datos").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUENTA_HOME");
    fs::remove_all(carpeta_);
  }
  fs::path carpeta_;
};

TEST_F(AjustesTest, PrimerUsoCreaElArchivoPrivadoConLosValoresDeFabrica) {
  const selvar::AjustesSelvar a = selvar::CargarAjustesSelvar();
  const fs::path ruta = carpeta_ / "datos" / "Selvar.ini";
  EXPECT_EQ(selvar::RutaAjustesSelvar(), ruta.string());
  ASSERT_TRUE(fs::exists(ruta));
  struct stat st {};
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(a.ecodex.pruebas1, "http://pruebas.ecodex.com.mx:2044");
  EXPECT_EQ(a.ecodex.produccion1, "http://servicios.ecodex.com.mx:4040");
  EXPECT_EQ(a.comercioDigital.pruebas, "https://pruebas.comercio-digital.mx");
  EXPECT_EQ(a.comercioDigital.clavePruebas, "QXZ");
  EXPECT_EQ(a.ecodex.integradorPruebas.size(), 36u);
  EXPECT_GT(a.http.segundosTotal, 0);
}

TEST_F(AjustesTest, ElArchivoMandaYLoQueFaltaTomaElValorDeFabrica) {
  const fs::path ruta = carpeta_ / "otro.ini";
  fs::create_directories(carpeta_);
  std::ofstream(ruta) << "[ecodex]\nurlpruebas = http://127.0.0.1:9\n[ComercioDigital]\n"
                         "Credencial1=EKU9003173C9|Abc123456\nCredencial2=sin barra\n[Transporte]\n"
                         "SegundosTotal=7\nCABundle=/tmp/ca.pem\n";
  setenv("SELVAR_AJUSTES", ruta.c_str(), 1);
  const selvar::AjustesSelvar a = selvar::CargarAjustesSelvar();
  unsetenv("SELVAR_AJUSTES");
  EXPECT_EQ(a.ecodex.pruebas1, "http://127.0.0.1:9");
  EXPECT_EQ(a.ecodex.produccion2, "http://wsdext.ecodex.com.mx:4040");
  ASSERT_EQ(a.comercioDigital.credenciales.size(), 1u);
  EXPECT_EQ(a.comercioDigital.credenciales[0].first, "EKU9003173C9");
  EXPECT_EQ(a.comercioDigital.credenciales[0].second, "Abc123456");
  EXPECT_EQ(a.http.segundosTotal, 7);
  EXPECT_EQ(a.http.caBundle, "/tmp/ca.pem");
  EXPECT_FALSE(fs::exists(carpeta_ / "datos" / "Selvar.ini"));
}

}  // namespace
