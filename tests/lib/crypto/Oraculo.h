// Helpers of the crypto tests: a private scratch folder and the command-line oracles.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace oraculo {

inline std::string Datos(const std::string& relativo) {
  return std::string(QUENTA_TEST_DATA) + "/" + relativo;
}

inline std::string Csd(const std::string& numero, const std::string& ext) {
  return Datos("sat/csd/" + numero + "." + ext);
}

constexpr const char* kPassword = "12345678a";
constexpr const char* kVigente = "30001000000500003416";  // the current test certificate
constexpr const char* kVencido = "30001000000400002434";  // EKU 2019, expired

// A scratch folder that lives as long as the object.
class Carpeta {
public:
  Carpeta() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "selvar-crypto-XXXXXX").string();
    if (mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp");
    ruta_ = plantilla;
  }
  ~Carpeta() {
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  std::string operator/(const std::string& nombre) const { return (ruta_ / nombre).string(); }

private:
  std::filesystem::path ruta_;
};

inline std::string Leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void Escribir(const std::string& ruta, const std::string& contenido) {
  std::ofstream(ruta, std::ios::binary) << contenido;
}

// Runs a shell command: its exit status, its standard output in salida.
inline int Correr(const std::string& comando, std::string& salida) {
  salida.clear();
  FILE* p = popen(comando.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) salida.append(buf, n);
  const int rc = pclose(p);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Its standard output, or a test failure when it exits non-zero.
inline std::string Ejecutar(const std::string& comando) {
  std::string salida;
  EXPECT_EQ(Correr(comando, salida), 0) << comando << "\n" << salida;
  return salida;
}

// Body of a PEM block on one line (armour and line breaks removed).
inline std::string CuerpoPEM(const std::string& pem) {
  std::string out;
  std::istringstream s(pem);
  for (std::string linea; std::getline(s, linea);)
    if (linea.rfind("-----", 0) != 0) out += linea;
  return out;
}

}  // namespace oraculo
