#include "engine/ErrTrap.h"

#include "platform/ArchivoCompleto.h"
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/cfdUtils.h"
#include "platform/CarpetaPrivada.h"

namespace selvar {
namespace {

constexpr std::size_t kMaxLineasBitacora = 10000;
// The log is also bounded in bytes: above this size before a line is added it is emptied, as
// above 10,000 lines. Lines of a few kilobytes at most (below) keep honest logs far from it.
constexpr off_t kMaxBytesBitacora = off_t{8} << 20;
// A message longer than this (a provider's whole answer, a fault text, a stamp with a huge
// seal) is logged cut, with its length.
constexpr std::size_t kMaxMensajeBitacora = 8192;
const char* const kNombreBitacora = "bitacora de proceso.txt";
// Short month names of the fixed es-MX locale.
const char* const kMeses[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                "jul", "ago", "sep", "oct", "nov", "dic"};

std::string Variable(const char* nombre) {
  const char* valor = std::getenv(nombre);
  return valor ? std::string(valor) : std::string();
}

// The host executable's folder when we may write there, else the per-user data folder
// that stands for the program folder ($QUENTA_HOME, $XDG_DATA_HOME/quenta).
std::string CalcularHostFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::string carpeta = exe.parent_path().string();
    if (!carpeta.empty() && ::access(carpeta.c_str(), W_OK) == 0) return carpeta + "/";
  }
  std::string datos = Variable("QUENTA_HOME");
  if (datos.empty()) {
    const std::string xdg = Variable("XDG_DATA_HOME");
    const std::string home = Variable("HOME");
    if (!xdg.empty()) {
      datos = xdg + "/quenta";
    } else if (!home.empty()) {
      datos = home + "/.local/share/quenta";
    } else {
      return {};
    }
  }
  std::filesystem::create_directories(datos, ec);
  return datos + "/";
}

const std::string& SelloDeTiempo() {
  const std::time_t ahora = std::time(nullptr);
  // A job writes several lines within one second.
  static std::time_t anterior = -1;
  static std::string texto;
  if (ahora == anterior) return texto;
  std::tm t{};
  ::localtime_r(&ahora, &t);
  char sello[32];
  std::snprintf(sello, sizeof sello, "%02d/%s %02d:%02d:%02d", t.tm_mday, kMeses[t.tm_mon % 12],
                t.tm_hour, t.tm_min, t.tm_sec);
  texto = sello;
  anterior = ahora;
  return texto;
}

// Lines as the log's reader would count them: split at CR LF, CR or LF. The file is read in
// pieces of a fixed size, so a log left by another writer costs little memory whatever its size
// (the caller has bounded that too). False when the file is not a log to continue: a zero byte in
// it, or it cannot be read.
bool ContarLineas(const std::string& ruta, std::size_t& lineas, bool& terminaEnSalto) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  char pieza[1 << 16];
  std::size_t saltos = 0;
  char ultimo = '\n';
  bool crPendiente = false;  // a CR ended the previous piece: one break, with or without its LF
  bool legible = true;
  for (;;) {
    const ssize_t leidos = ::read(fd, pieza, sizeof pieza);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos < 0) legible = false;
    if (leidos <= 0) break;
    const char* fin = pieza + leidos;
    if (std::memchr(pieza, '\0', static_cast<std::size_t>(leidos)) != nullptr) {
      legible = false;
      break;
    }
    for (const char* p = pieza; (p = static_cast<const char*>(std::memchr(p, '\n', fin - p))) != nullptr; ++p) ++saltos;
    // A CR is a break of its own unless an LF follows it (then the pair is the LF's one break).
    if (crPendiente && pieza[0] != '\n') ++saltos;
    for (const char* p = pieza; (p = static_cast<const char*>(std::memchr(p, '\r', fin - p))) != nullptr; ++p) {
      if (p + 1 < fin && p[1] != '\n') ++saltos;
    }
    crPendiente = fin[-1] == '\r';
    ultimo = fin[-1];
  }
  ::close(fd);
  if (!legible) return false;
  if (crPendiente) ++saltos;
  terminaEnSalto = ultimo == '\r' || ultimo == '\n';
  lineas = saltos + (terminaEnSalto ? 0 : 1);
  return true;
}

// What the log held after our last line: its line count, so the next line needs no reading of
// the file. Valid while the file is the one we wrote (same inode, and the size our line left):
// another writer appends (the size moves) or empties it by putting a new file in its place (the
// inode changes, and ours cannot be reused while a job holds it open).
struct EstadoBitacora {
  bool valido = false;
  std::string ruta;
  dev_t dispositivo = 0;
  ino_t inodo = 0;
  off_t tamano = 0;
  std::size_t lineas = 0;
  // Inside a job: the log's path, and the file opened for appending by the job's last line.
  int alcances = 0;
  std::string rutaDelJob;
  int fd = -1;
};

EstadoBitacora& Recordado() {
  static EstadoBitacora estado;
  return estado;
}

bool MismoArchivo(const EstadoBitacora& e, const std::string& ruta, const struct stat& st) {
  return e.valido && e.ruta == ruta && e.dispositivo == st.st_dev && e.inodo == st.st_ino && e.tamano == st.st_size;
}

void CerrarAbierto(EstadoBitacora& e) {
  if (e.fd >= 0) ::close(e.fd);
  e.fd = -1;
}

// Writes `texto` (appended, or over an emptied file) and returns the file's identity and the
// size our line left (`antes`: the file as the caller found it at `ruta`). No stat after the
// write: had another writer slipped in between, the size we remember is not the file's, and the
// next line counts the file again.
// An emptied log starts as a new file renamed over the old one: truncating a file of 10,000
// freshly written lines makes the file system write them all out first. `mismo`: the file is
// the one the last line left, so the descriptor kept open since then (inside a job) serves.
struct stat Escribir(EstadoBitacora& e, const std::string& ruta, const std::string& texto, bool vaciar, bool mismo,
                     const struct stat& antes) {
  std::string nuevo;
  int fd;
  const bool abierto = !vaciar && mismo && e.fd >= 0;
  if (abierto) {
    fd = e.fd;
  } else {
    CerrarAbierto(e);
    if (vaciar) {
      nuevo = ruta + ".XXXXXX";
      fd = ::mkostemp(nuevo.data(), O_CLOEXEC);
    } else {
      fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_APPEND, 0600);
    }
    if (fd < 0) {
      throw std::runtime_error("No se pudo escribir la bitacora " + ruta + ": " + std::strerror(errno));
    }
  }
  e.fd = -1;
  auto fallar = [&](const std::string& motivo) {
    ::close(fd);
    if (!nuevo.empty()) ::unlink(nuevo.c_str());
    throw std::runtime_error("No se pudo escribir la bitacora " + ruta + ": " + motivo);
  };
  struct stat st = antes;
  if (!abierto) {
    if (::fstat(fd, &st) != 0) fallar(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fallar("no es un archivo regular");
  }
  if (!EscribirTodo(fd, texto)) fallar(std::strerror(errno));
  st.st_size += static_cast<off_t>(texto.size());
  if (!vaciar && e.alcances > 0) {
    e.fd = fd;  // the job's next line appends through it
  } else {
    ::close(fd);
  }
  if (vaciar && ::rename(nuevo.c_str(), ruta.c_str()) != 0) {
    const int error = errno;
    ::unlink(nuevo.c_str());
    throw std::runtime_error("No se pudo escribir la bitacora " + ruta + ": " + std::strerror(error));
  }
  return st;
}

// The message as logged: whole, or its first kMaxMensajeBitacora bytes (never half a UTF-8
// character) followed by its length.
std::string Acotado(const std::string& mensaje) {
  if (mensaje.size() <= kMaxMensajeBitacora) return mensaje;
  std::size_t corte = kMaxMensajeBitacora;
  while (corte > 0 && (static_cast<unsigned char>(mensaje[corte]) & 0xC0) == 0x80) --corte;
  return mensaje.substr(0, corte) + " ...(texto cortado: mide " + std::to_string(mensaje.size()) + " bytes)";
}

std::size_t SaltosCRLF(const std::string& texto) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < texto.size(); ++i) {
    if (texto[i] == '\r' && texto[i + 1] == '\n') ++n;
  }
  return n;
}

}  // namespace

const char* TextoError(std::uint8_t codigo) {
  switch (static_cast<CodigoError>(codigo)) {
    case kExito: return "Proceso realizado con exito";
    case kArchivoNoEncontrado: return "No se encontro el archivo";
    case kFaltanDatos: return "En el archivo ini faltan datos obligatorios";
    case kErrorCertificado: return "Problemas al leer el Certificado";
    case kCertificadoVencido: return "El Certificado esta fuera de vigencia";
    case kErrorLlavePrivada: return "Error al leer la Llave privada, revise su contraseña";
    case kVersionInvalida: return "Version del CFD invalido";
    case kErrorGeneral: return "Error General";
  }
  return "Otro error no determinado";
}

SelvarError::SelvarError(std::uint8_t codigo, std::string detalle)
    : SelvarError(codigo, TextoError(codigo), std::move(detalle)) {}

SelvarError::SelvarError(std::uint8_t codigo, const std::string& mensaje, std::string detalle)
    : std::runtime_error(mensaje), codigo_(codigo), mensaje_(mensaje),
      detalle_(std::move(detalle)) {}

EstadoSelvar& Estado() {
  static EstadoSelvar estado = [] {
    EstadoSelvar e;
    e.HostFolder = CalcularHostFolder();
    return e;
  }();
  return estado;
}

void RegistrarError(SelvarError& error) {
  if (error.Registrado()) return;
  error.MarcarRegistrado();
  EstadoSelvar& estado = Estado();
  estado.ErrorCode = error.Codigo();
  estado.ErrorMsg = error.Mensaje();
  estado.ErrorMsgExt = error.Detalle();
  WriteLog("ERROR FATAL : " + error.Mensaje() + " : " + error.DetalleEnBitacora());
}

void RaiseError(std::uint8_t codigo, const std::string& detalle) {
  SelvarError error(codigo, detalle);
  RegistrarError(error);
  throw error;
}

void RaiseError(std::uint8_t codigo, const std::string& detalle, const std::string& enBitacora) {
  SelvarError error(codigo, detalle);
  error.FijarDetalleEnBitacora(enBitacora);
  RegistrarError(error);
  throw error;
}

std::string EnUnaLinea(const std::string& texto) {
  if (texto.find_first_of("\r\n") == std::string::npos) return texto;
  std::string out;
  out.reserve(texto.size() + texto.size() / 16);
  for (const char c : texto) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string RutaBitacora() {
  EstadoBitacora& recordado = Recordado();
  if (recordado.alcances > 0 && !recordado.rutaDelJob.empty()) return recordado.rutaDelJob;
  // An unusable temporary folder must not send the log to the working folder; the job's
  // failure names the folder and why (SpecialFolder would give only an empty text).
  const std::string carpeta = CarpetaTemporalPrivada() + "/";
  std::string ruta = carpeta + kNombreBitacora;
  if (recordado.alcances > 0) recordado.rutaDelJob = ruta;
  return ruta;
}

void WriteLog(const std::string& mensaje) {
  EstadoBitacora& recordado = Recordado();
  const bool rutaDelJob = recordado.alcances > 0 && !recordado.rutaDelJob.empty();
  const std::string ruta = RutaBitacora();
  // Same result as reading the whole list, clearing it above 10000 lines and saving it back,
  // at the cost of one appended line: the count is read from the file only when the file is not
  // the one this library left (first line of the process, or another writer).
  struct stat st {};
  bool existe = ::lstat(ruta.c_str(), &st) == 0;
  // A folder at the log's path: an empty one gives way to the log; one holding files is nobody's
  // log to remove, and the line is lost (below).
  if (existe && S_ISDIR(st.st_mode) && ::rmdir(ruta.c_str()) == 0) existe = false;
  const bool mismo = existe && MismoArchivo(recordado, ruta, st);
  std::size_t lineas = 0;
  bool terminaEnSalto = true;
  // Nothing in the log may stop a job: a log over its size, one that is no regular file, that
  // holds a zero byte or cannot be read starts over with this line.
  bool vaciar = existe && (!S_ISREG(st.st_mode) || st.st_size > kMaxBytesBitacora);
  if (mismo) {
    lineas = recordado.lineas;
  } else if (existe && !vaciar) {
    vaciar = !ContarLineas(ruta, lineas, terminaEnSalto);
  }
  recordado.valido = false;
  vaciar = vaciar || lineas > kMaxLineasBitacora;
  std::string linea;
  if (!vaciar && !terminaEnSalto) linea = "\r\n";
  // A message with line breaks spreads over several CR LF lines, as the list would save it.
  const std::string& sello = SelloDeTiempo();
  const std::string acotado = Acotado(mensaje);
  linea.reserve(linea.size() + sello.size() + 2 + acotado.size() + 2);
  linea += sello;
  linea += "  ";
  const std::string_view texto = acotado;
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t salto = texto.find_first_of("\r\n", i);
    if (salto == std::string_view::npos) {
      linea.append(texto, i);
      break;
    }
    linea.append(texto, i, salto - i);
    linea += "\r\n";
    i = salto + (texto[salto] == '\r' && salto + 1 < texto.size() && texto[salto + 1] == '\n' ? 2 : 1);
  }
  linea += "\r\n";
  struct stat despues {};
  try {
    despues = Escribir(recordado, ruta, linea, vaciar, mismo, st);
  } catch (const std::runtime_error&) {
    // The private folder may have gone since the job's first line: found (and made) again.
    if (rutaDelJob) {
      recordado.rutaDelJob.clear();
      return WriteLog(mensaje);
    }
    // Otherwise the line is lost: nothing in the log may stop a job.
    return;
  }
  recordado.valido = true;
  recordado.ruta = ruta;
  recordado.dispositivo = despues.st_dev;
  recordado.inodo = despues.st_ino;
  recordado.tamano = despues.st_size;
  // A line without its break before ours was completed by our first CR LF.
  recordado.lineas = (vaciar ? 0 : lineas - (terminaEnSalto ? 0 : 1)) + SaltosCRLF(linea);
}

BitacoraDeUnJob::BitacoraDeUnJob() noexcept { ++Recordado().alcances; }

BitacoraDeUnJob::~BitacoraDeUnJob() {
  EstadoBitacora& recordado = Recordado();
  if (--recordado.alcances > 0) return;
  CerrarAbierto(recordado);
  recordado.rutaDelJob.clear();
}

}  // namespace selvar
