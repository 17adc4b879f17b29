#include "platform/ArchivoCompleto.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace selvar {
namespace {

[[noreturn]] void Fallar(const std::string& accion, const std::string& ruta, int error) {
  throw std::runtime_error("No se pudo " + accion + " el archivo " + ruta + ": " + std::strerror(error));
}

[[noreturn]] void NoRegular(const std::string& accion, const std::string& ruta) {
  throw std::runtime_error("No se pudo " + accion + " el archivo " + ruta + ": no es un archivo regular");
}

bool NoEsArchivo(const struct stat& st) {
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode);
}

// Writes and closes `fd`; the errno of the first failure, 0 when all went well.
int EscribirYCerrar(int fd, std::string_view bytes) {
  int error = EscribirTodo(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// A file replaced by a rename over it is freed inside the rename, and the new one is sent to
// the disk there too: on ext4 that costs far more than the write itself. Swapped in instead
// (RENAME_EXCHANGE), the old file loses its name at once but stays open; a helper thread then
// starts the new file's write-out, as the rename would have, and closes the old one, whose last
// close frees it. The caller's folder is the same on return either way.
struct Cierre {
  int nuevo;
  int viejo;
};

void Cerrar(const Cierre& c) noexcept {
  ::sync_file_range(c.nuevo, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(c.nuevo);
  ::close(c.viejo);
}

class Cerrador {
 public:
  explicit Cerrador(Cerrador* anterior) : anterior(anterior) {}

  const pid_t pid = ::getpid();
  Cerrador* const anterior;  // in a forked child: the parent's, left as it was

  // False when the helper can take no more (stopped, too far behind, no thread).
  bool Agregar(const Cierre& c) {
    {
      std::unique_lock<std::mutex> l(m_);
      // Each waiting pair holds two descriptors: past this many the caller closes its own.
      if (detenido_ || cola_.size() >= 32) return false;
      if (!hilo_.joinable()) {
        hilo_ = std::thread([this] { Ciclo(); });
        // Until the thread runs our code it may hold locks of the C library or of a sanitizer
        // that a fork would leave locked in the child: a fork waits for it below.
        arranque_.wait(l, [this] { return listo_; });
      }
      cola_.push_back(c);
      // Woken only from its long sleep: a wake-up costs the writer more than the write, and
      // while it works or naps the helper comes back by itself.
      if (!dormido_) return true;
    }
    cv_.notify_one();
    return true;
  }

  void Detener() noexcept {
    {
      std::lock_guard<std::mutex> l(m_);
      detenido_ = true;
    }
    cv_.notify_one();
    if (hilo_.joinable()) hilo_.join();
  }

  // Held across fork(): the helper then does nothing but wait, and allocates nothing.
  void Bloquear() { m_.lock(); }
  void Desbloquear() { m_.unlock(); }

 private:
  void Ciclo() {
    std::unique_lock<std::mutex> l(m_);
    listo_ = true;
    arranque_.notify_all();
    for (;;) {
      if (cola_.empty() && !detenido_) {
        dormido_ = true;
        cv_.wait(l, [this] { return detenido_ || !cola_.empty(); });
        dormido_ = false;
      }
      // Files come in runs (one per document written): after each file a short nap takes the
      // next ones without their writer waking us. A relative sleep, not a timed wait: no shift
      // of the process's clocks can stretch it.
      while (!cola_.empty()) {
        while (!cola_.empty()) {
          const Cierre c = cola_.front();
          cola_.pop_front();
          l.unlock();
          Cerrar(c);
          l.lock();
        }
        if (detenido_) break;
        l.unlock();
        std::this_thread::sleep_for(kSiesta);
        l.lock();
      }
      if (detenido_ && cola_.empty()) return;
    }
  }

  static constexpr std::chrono::milliseconds kSiesta{5};

  std::mutex m_;
  std::condition_variable cv_;
  std::condition_variable arranque_;
  std::deque<Cierre> cola_;
  std::thread hilo_;
  bool detenido_ = false;
  bool listo_ = false;
  bool dormido_ = false;  // in the long sleep, which only a writer ends
};

// A forked child must not touch its parent's lock or thread: it leaves them and makes its own.
// At exit or unload the process that owns the helper stops it, after it has closed all it
// holds; later writes close their files themselves.
Cerrador* g_cerrador = nullptr;
bool g_saliendo = false;
Cerrador* g_bloqueadoAlBifurcar = nullptr;

struct DetenerAlSalir {
  ~DetenerAlSalir() {
    g_saliendo = true;
    if (!g_cerrador || g_cerrador->pid != ::getpid()) return;
    Cerrador* propio = g_cerrador;
    propio->Detener();
    g_cerrador = propio->anterior;
    delete propio;
  }
} g_detenerAlSalir;

void AntesDeBifurcar() {
  if (g_cerrador && g_cerrador->pid == ::getpid()) {
    g_cerrador->Bloquear();
    g_bloqueadoAlBifurcar = g_cerrador;
  }
}

void DespuesDeBifurcar() {
  if (g_bloqueadoAlBifurcar) g_bloqueadoAlBifurcar->Desbloquear();
  g_bloqueadoAlBifurcar = nullptr;
}

void CerrarDespues(const Cierre& c) noexcept {
  try {
    if (!g_saliendo) {
      static const bool registrado = ::pthread_atfork(AntesDeBifurcar, DespuesDeBifurcar, DespuesDeBifurcar) == 0;
      if (registrado) {
        if (!g_cerrador || g_cerrador->pid != ::getpid()) g_cerrador = new Cerrador(g_cerrador);
        if (g_cerrador->Agregar(c)) return;
      }
    }
  } catch (...) {
    // No thread to be had: closed here.
  }
  Cerrar(c);
}

// Puts the written `temporal` (open as `nuevo`) in the place of the regular file `ruta`, whose
// old content then has no name. False, with nothing changed, where the file system or the file
// does not allow it; the caller then renames.
bool Intercambiar(const std::string& temporal, const std::string& ruta, int nuevo) {
  const int viejo = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (viejo < 0) return false;
  struct stat st {};
  if (::fstat(viejo, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, ruta.c_str(), RENAME_EXCHANGE) != 0) {
    ::close(viejo);
    return false;
  }
  // Whatever now bears the temporary name came from `ruta`; a folder put there meanwhile goes
  // back, so that the caller's rename fails on it as it always did.
  struct stat fuera {};
  if (::lstat(temporal.c_str(), &fuera) == 0 && S_ISDIR(fuera.st_mode) &&
      ::renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, ruta.c_str(), RENAME_EXCHANGE) == 0) {
    ::close(viejo);
    return false;
  }
  ::unlink(temporal.c_str());
  CerrarDespues({nuevo, viejo});
  return true;
}

// Writes `bytes` to `fd` a megabyte at a time, calling `entreBloques` before each one after the
// first; the errno of a failed write, 0 when all went well.
int EscribirPorBloques(int fd, std::string_view bytes, const std::function<void()>& entreBloques) {
  if (!entreBloques) return EscribirTodo(fd, bytes) ? 0 : errno;
  constexpr std::size_t kBloque = std::size_t{1} << 20;
  for (std::size_t desde = 0; desde < bytes.size(); desde += kBloque) {
    if (desde > 0) entreBloques();
    if (!EscribirTodo(fd, bytes.substr(desde, kBloque))) return errno;
  }
  return 0;
}

}  // namespace

std::string LeerArchivoCompleto(const std::string& ruta, bool* existe, std::size_t maximo, struct stat* estado,
                                bool seguirEnlaces) {
  if (existe) *existe = false;
  // Non-blocking, so a FIFO planted at the path cannot hold the open; it is refused below.
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (seguirEnlaces ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    if (errno == ELOOP && !seguirEnlaces)
      throw std::runtime_error("No se pudo leer el archivo " + ruta + ": es un enlace simbolico, no un archivo");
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
    NoRegular("leer", ruta);
  }
  auto demasiado = [&] {
    ::close(fd);
    throw std::runtime_error("No se pudo leer el archivo " + ruta + ": mide mas de " +
                             std::to_string(maximo) + " bytes");
  };
  if (static_cast<unsigned long long>(st.st_size) > maximo) demasiado();
  if (existe) *existe = true;
  if (estado) *estado = st;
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

void EscribirArchivoCompleto(const std::string& ruta, std::string_view bytes, unsigned modo,
                             const std::function<void()>& entreBloques) {
  struct stat st {};
  const bool existe = ::stat(ruta.c_str(), &st) == 0;
  // A FIFO, a device or a socket is no document: refused before anything waits on it.
  if (existe && NoEsArchivo(st)) NoRegular("escribir", ruta);
  if (existe) {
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
    int error = 0;
    try {
      error = EscribirPorBloques(fd, bytes, entreBloques);
    } catch (...) {
      ::close(fd);
      ::unlink(temporal.c_str());
      throw;
    }
    if (error == 0 && existe && S_ISREG(st.st_mode) && Intercambiar(temporal, ruta, fd)) return;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporal.c_str(), ruta.c_str()) != 0) error = errno;
    if (error != 0) {
      ::unlink(temporal.c_str());
      Fallar("escribir", ruta, error);
    }
    return;
  }
  // The folder takes no new file, but the file itself may be writable: once begun, such a write
  // is not stopped halfway.
  if (entreBloques) entreBloques();
  // Non-blocking: a FIFO put there since the check above fails the open (no reader) or the
  // check below, and never holds the caller.
  const int directo = ::open(ruta.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (directo < 0) Fallar("escribir", ruta, errno);
  struct stat abierto {};
  if (::fstat(directo, &abierto) != 0 || !S_ISREG(abierto.st_mode)) {
    ::close(directo);
    NoRegular("escribir", ruta);
  }
  if (::ftruncate(directo, 0) != 0) {
    const int e = errno;
    ::close(directo);
    Fallar("escribir", ruta, e);
  }
  if (const int error = EscribirYCerrar(directo, bytes); error != 0) Fallar("escribir", ruta, error);
}

bool SobrescribirArchivo(const std::string& ruta, std::string_view bytes, unsigned modo,
                         const std::function<bool(const struct stat&)>& yaLosTiene) {
  if (yaLosTiene) {
    // What it holds is what we would write: nothing to open.
    struct stat st {};
    if (::lstat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && yaLosTiene(st)) return false;
  }
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    EscribirArchivoCompleto(ruta, bytes, modo);
    return true;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    ::close(fd);
    EscribirArchivoCompleto(ruta, bytes, modo);
    return true;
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
  return true;
}

}  // namespace selvar
