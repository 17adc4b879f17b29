#include "platform/CarpetaPrivada.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace selvar {
namespace {

[[noreturn]] void Fallar(const std::string& carpeta, const std::string& motivo) {
  throw std::runtime_error("No se puede usar la carpeta temporal " + carpeta + ": " + motivo);
}

std::string Variable(const char* nombre) {
  const char* valor = std::getenv(nombre);
  return valor ? std::string(valor) : std::string();
}

}  // namespace

void AsegurarCarpetaPrivada(const std::string& carpeta) {
  if (carpeta.empty()) Fallar(carpeta, "ruta vacia");
  if (::mkdir(carpeta.c_str(), 0700) != 0 && errno != EEXIST) Fallar(carpeta, std::strerror(errno));
  struct stat st {};
  // lstat: a symbolic link planted in a shared folder must not redirect our files.
  if (::lstat(carpeta.c_str(), &st) != 0) Fallar(carpeta, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) Fallar(carpeta, "no es una carpeta");
  if (st.st_uid != ::geteuid()) Fallar(carpeta, "pertenece a otro usuario");
  if ((st.st_mode & 077) != 0 && ::chmod(carpeta.c_str(), 0700) != 0) {
    Fallar(carpeta, std::strerror(errno));
  }
}

static std::string CarpetaNombrada(const std::string& carpeta) {
  if (carpeta.empty()) Fallar(carpeta, "ruta vacia");
  struct stat st {};
  // Looked at first: every job asks, and the folder is nearly always there already.
  if (::lstat(carpeta.c_str(), &st) != 0) {
    if (errno != ENOENT) Fallar(carpeta, std::strerror(errno));
    if (::mkdir(carpeta.c_str(), 0700) == 0) {
      AsegurarCarpetaPrivada(carpeta);  // made just now: ours
      return carpeta;
    }
    if (errno != EEXIST) Fallar(carpeta, std::strerror(errno));
    if (::lstat(carpeta.c_str(), &st) != 0) Fallar(carpeta, std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) Fallar(carpeta, "es un enlace simbolico");
  if (!S_ISDIR(st.st_mode)) Fallar(carpeta, "no es una carpeta");
  if (st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return carpeta;
  // Others can read or write it, or it is not ours: it stays as it is, and our files go into a
  // private folder of ours inside it.
  const std::string propia = carpeta + "/quenta-" + std::to_string(::geteuid());
  AsegurarCarpetaPrivada(propia);
  return propia;
}

std::string CarpetaTemporalPrivada() {
  std::string carpeta = Variable("QUENTA_TEMP");
  if (!carpeta.empty()) {
    while (carpeta.size() > 1 && carpeta.back() == '/') carpeta.pop_back();
    return CarpetaNombrada(carpeta);
  }
  {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.empty() && ::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      carpeta = runtime + "/quenta";
    } else {
      carpeta = "/tmp/quenta-" + std::to_string(::geteuid());
    }
  }
  while (carpeta.size() > 1 && carpeta.back() == '/') carpeta.pop_back();
  AsegurarCarpetaPrivada(carpeta);
  return carpeta;
}

}  // namespace selvar
