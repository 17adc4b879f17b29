#include "platform/ArchivoCompleto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace selvar {
namespace {

[[noreturn]] void Fallar(const std::string& accion, const std::string& ruta, int error) {
  throw std::runtime_error("No se pudo " + accion + " el archivo " + ruta + ": " + std::strerror(error));
}

// Writes and closes `fd`; the errno of the first failure, 0 when all went well.
int EscribirYCerrar(int fd, std::string_view bytes) {
  int error = EscribirTodo(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

std::string LeerArchivoCompleto(const std::string& ruta, bool* existe, std::size_t maximo) {
  if (existe) *existe = false;
  // Non-blocking, so a FIFO planted at the path cannot hold the open; it is refused below.
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    Fallar("leer", ruta, errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    Fallar("leer", ruta, e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error("No se pudo leer el archivo " + ruta + ": no es un archivo regular");
  }
  auto demasiado = [&] {
    ::close(fd);
    throw std::runtime_error("No se pudo leer el archivo " + ruta + ": mide mas de " +
                             std::to_string(maximo) + " bytes");
  };
  if (static_cast<unsigned long long>(st.st_size) > maximo) demasiado();
  if (existe) *existe = true;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char bloque[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloque, sizeof bloque);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      Fallar("leer", ruta, e);
    }
    if (n == 0) break;
    bytes.append(bloque, static_cast<std::size_t>(n));
    if (bytes.size() > maximo) demasiado();  // it grew while we read
  }
  ::close(fd);
  return bytes;
}

bool EscribirTodo(int fd, std::string_view bytes) {
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    escrito += static_cast<std::size_t>(n);
  }
  return true;
}

void EscribirArchivoCompleto(const std::string& ruta, std::string_view bytes, unsigned modo) {
  struct stat st {};
  if (::stat(ruta.c_str(), &st) == 0) {
    modo = st.st_mode & 07777;
  } else {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    modo &= ~mascara;
  }
  std::string temporal = ruta + ".XXXXXX";
  const int fd = ::mkstemp(temporal.data());
  if (fd >= 0) {
    ::fchmod(fd, modo);
    int error = EscribirYCerrar(fd, bytes);
    if (error == 0 && ::rename(temporal.c_str(), ruta.c_str()) != 0) error = errno;
    if (error != 0) {
      ::unlink(temporal.c_str());
      Fallar("escribir", ruta, error);
    }
    return;
  }
  // The folder takes no new file, but the file itself may be writable.
  const int directo = ::open(ruta.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (directo < 0) Fallar("escribir", ruta, errno);
  if (const int error = EscribirYCerrar(directo, bytes); error != 0) Fallar("escribir", ruta, error);
}

void SobrescribirArchivo(const std::string& ruta, std::string_view bytes, unsigned modo) {
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return EscribirArchivoCompleto(ruta, bytes, modo);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    ::close(fd);
    return EscribirArchivoCompleto(ruta, bytes, modo);
  }
  const auto largo = static_cast<off_t>(bytes.size());
  // Writes bytes [desde, hasta) at their place; the errno of a failure, else 0.
  auto escribir = [&](std::size_t desde, std::size_t hasta) {
    while (desde < hasta) {
      const ssize_t n = ::pwrite(fd, bytes.data() + desde, hasta - desde, static_cast<off_t>(desde));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      desde += static_cast<std::size_t>(n);
    }
    return 0;
  };
  // What goes past the old end first: the space it needs is taken there, so a full disk stops
  // the write before any old byte is changed. The old bytes' own space is already the file's.
  const auto viejo = static_cast<std::size_t>(std::min<off_t>(st.st_size, largo));
  int error = escribir(viejo, bytes.size());
  if (error != 0) {
    const int recorte = ::ftruncate(fd, st.st_size);  // back to the old end; reported below either way
    static_cast<void>(recorte);
    ::close(fd);
    Fallar("escribir", ruta, error);
  }
  error = escribir(0, viejo);
  if (error == 0 && largo < st.st_size && ::ftruncate(fd, largo) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) Fallar("escribir", ruta, error);
}

}  // namespace selvar
