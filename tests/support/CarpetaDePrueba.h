// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

class CarpetaDePrueba {
 public:
  CarpetaDePrueba() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "quenta-test-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp");
    ruta_ = plantilla;
  }
  ~CarpetaDePrueba() {
    std::error_code ec;
    std::filesystem::permissions(ruta_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(ruta_, ec);
  }
  CarpetaDePrueba(const CarpetaDePrueba&) = delete;
  CarpetaDePrueba& operator=(const CarpetaDePrueba&) = delete;

  const std::string& Ruta() const { return ruta_; }
  std::string operator/(const std::string& nombre) const { return ruta_ + "/" + nombre; }

  // The whole file in one copy by the stream library: tests read files of tens of megabytes, in
  // code built without optimisation. Empty when it can't be read.
  static std::string Leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    if (f) s << f.rdbuf();
    return s.str();
  }
  static void Escribir(const std::string& ruta, const std::string& bytes) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f << bytes;
  }

 private:
  std::string ruta_;
};
