#include "platform/SelvarLib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Selvar {
namespace {

const char* const kNombreBiblioteca = "libselvar.so";

struct Enlace {
  void* biblioteca = nullptr;
  QString ruta;                        // the file actually loaded
  QString rutaFija;                    // set by EstablecerBiblioteca
  std::map<std::string, void*> funciones;
  QString falla;
};

Enlace& Estado() {
  static Enlace enlace = [] {
    Enlace e;
    e.rutaFija = qEnvironmentVariable("QUENTA_SELVAR");
    return e;
  }();
  return enlace;
}

QString TextoDl() {
  const char* texto = ::dlerror();
  return texto ? QString::fromLocal8Bit(texto) : QString();
}

bool Cargar(Enlace& e) {
  if (e.biblioteca) return true;
  QStringList candidatas;
  if (!e.rutaFija.isEmpty()) {
    candidatas << e.rutaFija;
  } else {
    const QString junto = RutaJuntoAlPrograma();
    if (!junto.isEmpty() && QFileInfo::exists(junto)) candidatas << junto;
    candidatas << QString::fromLatin1(kNombreBiblioteca);
  }
  // Every attempt's reason: a copy beside the program that fails to load (a missing
  // dependency) must not hide behind the search's "not found".
  QStringList motivos;
  for (const QString& ruta : candidatas) {
    e.biblioteca = ::dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_LOCAL);
    if (e.biblioteca) {
      e.ruta = ruta;
      return true;
    }
    motivos << TextoDl();
  }
  const QString motivo = motivos.join(QStringLiteral("; "));
  const QString nombre = e.rutaFija.isEmpty() ? QString::fromLatin1(kNombreBiblioteca) : e.rutaFija;
  e.falla = QStringLiteral("No se pudo cargar la biblioteca Selvar (%1): %2").arg(nombre, motivo);
  return false;
}

// The export `nombre`, bound at its first call; null (with the reason in falla) otherwise.
template <class F>
F Funcion(const char* nombre) {
  Enlace& e = Estado();
  e.falla.clear();
  if (!Cargar(e)) return nullptr;
  auto it = e.funciones.find(nombre);
  if (it == e.funciones.end()) {
    ::dlerror();
    void* simbolo = ::dlsym(e.biblioteca, nombre);
    if (!simbolo) {
      e.falla = QStringLiteral("La biblioteca Selvar (%1) no contiene la función %2")
                    .arg(e.ruta, QString::fromLatin1(nombre));
      return nullptr;
    }
    it = e.funciones.emplace(nombre, simbolo).first;
  }
  return reinterpret_cast<F>(it->second);
}

// A caller-owned buffer of the program's size: four header bytes where the library writes the
// length, then the text and its zero.
class Buffer {
 public:
  explicit Buffer(std::uint32_t tam) : bytes_(4 + static_cast<std::size_t>(tam), '\0') {}
  char* Datos() { return bytes_.data() + 4; }
  QString Texto() const {
    std::uint32_t largo = 0;
    for (int i = 0; i < 4; ++i) largo |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[i])) << (8 * i);
    // Never trust a length beyond the buffer, nor beyond the terminating zero.
    const std::size_t maximo = bytes_.size() - 5;
    std::size_t n = std::min<std::size_t>(largo, maximo);
    const void* cero = std::memchr(bytes_.data() + 4, '\0', n);
    if (cero) n = static_cast<std::size_t>(static_cast<const char*>(cero) - (bytes_.data() + 4));
    return QString::fromUtf8(bytes_.data() + 4, static_cast<qsizetype>(n));
  }

 private:
  std::vector<char> bytes_;
};

// The library is not reentrant: every call through this binding, from whatever thread, runs
// alone. Recursive, so a call made while the lock is held on the same thread (the wait notice's
// handler) cannot dead-lock the program.
std::recursive_mutex& Cerrojo() {
  static std::recursive_mutex cerrojo;
  return cerrojo;
}

QString Copia(const char* texto) { return texto ? QString::fromUtf8(texto) : QString(); }

// Result of a job export that could not be bound: its texts tell why.
std::uint8_t SinBiblioteca(TextosExt* textos) {
  if (textos) {
    *textos = TextosExt{};
    textos->error = QStringLiteral("Error General");
    textos->errorExt = Estado().falla;
  }
  return 7;
}

using Job = std::uint8_t (*)(const char*);
using JobClave = std::uint8_t (*)(const char*, const char*);
using Getter = const char* (*)();

std::uint8_t LlamarJob(const char* nombre, const QString& rutaJob) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  const auto f = Funcion<Job>(nombre);
  if (!f) return SinBiblioteca(nullptr);
  return f(QFile::encodeName(rutaJob).constData());
}

std::uint8_t LlamarExt(const char* nombre, const QString& rutaJob, const QString* clave,
                       TextosExt& textos) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  using ExtClave = std::uint8_t (*)(const char*, const char*, char*, char*, char*, char*);
  using Ext = std::uint8_t (*)(const char*, char*, char*, char*, char*);
  Buffer cadena(kTamCadenaOriginal), sello(kTamSello), error(kTamError), errorExt(kTamErrorExt);
  const QByteArray ruta = QFile::encodeName(rutaJob);
  std::uint8_t resultado;
  if (clave) {
    const auto f = Funcion<ExtClave>(nombre);
    if (!f) return SinBiblioteca(&textos);
    const QByteArray c = clave->toUtf8();
    resultado = f(ruta.constData(), c.constData(), cadena.Datos(), sello.Datos(), error.Datos(),
                  errorExt.Datos());
  } else {
    const auto f = Funcion<Ext>(nombre);
    if (!f) return SinBiblioteca(&textos);
    resultado = f(ruta.constData(), cadena.Datos(), sello.Datos(), error.Datos(), errorExt.Datos());
  }
  textos.cadenaOriginal = cadena.Texto();
  textos.sello = sello.Texto();
  textos.error = error.Texto();
  textos.errorExt = errorExt.Texto();
  return resultado;
}

QString LlamarGetter(const char* nombre) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  const auto f = Funcion<Getter>(nombre);
  return f ? Copia(f()) : QString();
}

}  // namespace

void EstablecerBiblioteca(const QString& ruta) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  Enlace& e = Estado();
  if (e.biblioteca) ::dlclose(e.biblioteca);
  e = Enlace{};
  e.rutaFija = ruta.isEmpty() ? qEnvironmentVariable("QUENTA_SELVAR") : ruta;
}

QString RutaJuntoAlPrograma() {
  std::array<char, 4096> exe{};
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return {};
  return QFileInfo(QFile::decodeName(QByteArray(exe.data(), static_cast<qsizetype>(n)))).absolutePath() +
         u'/' + QString::fromLatin1(kNombreBiblioteca);
}

QString FallaDeCarga() {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  return Estado().falla;
}

std::uint8_t GeneraCFD(const QString& rutaJob, const QString& claveLlave) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  const auto f = Funcion<JobClave>("GeneraCFD");
  if (!f) return SinBiblioteca(nullptr);
  return f(QFile::encodeName(rutaJob).constData(), claveLlave.toUtf8().constData());
}

std::uint8_t GeneraCFDExt(const QString& rutaJob, const QString& claveLlave, TextosExt& textos) {
  return LlamarExt("GeneraCFDExt", rutaJob, &claveLlave, textos);
}

std::uint8_t TimbrarCFD(const QString& rutaJob) { return LlamarJob("TimbrarCFD", rutaJob); }

std::uint8_t TimbrarCFDExt(const QString& rutaJob, TextosExt& textos) {
  return LlamarExt("TimbrarCFDExt", rutaJob, nullptr, textos);
}

std::uint8_t CancelarCFD(const QString& rutaJob) { return LlamarJob("CancelarCFD", rutaJob); }

std::uint8_t CancelarCFDExt(const QString& rutaJob, TextosExt& textos) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  using Ext = std::uint8_t (*)(const char*, char*, char*);
  const auto f = Funcion<Ext>("CancelarCFDExt");
  if (!f) return SinBiblioteca(&textos);
  Buffer error(kTamError), errorExt(kTamErrorExt);
  const std::uint8_t resultado = f(QFile::encodeName(rutaJob).constData(), error.Datos(), errorExt.Datos());
  textos = TextosExt{};
  textos.error = error.Texto();
  textos.errorExt = errorExt.Texto();
  return resultado;
}

std::uint8_t RecuperaAcuseCancelacion(const QString& rutaJob) {
  return LlamarJob("RecuperaAcuseCancelacion", rutaJob);
}

std::uint8_t ConsultaSaldo(const QString& rutaJob) { return LlamarJob("ConsultaSaldo", rutaJob); }

std::uint8_t RecuperarCFD(const QString& rutaJob) { return LlamarJob("RecuperarCFD", rutaJob); }

QString SelvarVersion() { return LlamarGetter("SelvarVersion"); }

bool PruebaClaveDeLlavePrivada(const QString& rutaLlave, const QString& clave) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  const auto f = Funcion<JobClave>("PruebaClaveDeLlavePrivada");
  return f && f(QFile::encodeName(rutaLlave).constData(), clave.toUtf8().constData()) != 0;
}

// Without the library, the error getters explain why the last call failed.
QString GetError() {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  const QString previa = Estado().falla;
  if (!previa.isEmpty()) return QStringLiteral("Error General");
  return LlamarGetter("GetError");
}

QString GetErrorExt() {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  const QString previa = Estado().falla;
  if (!previa.isEmpty()) return previa;
  return LlamarGetter("GetErrorExt");
}

QString CadenaOriginal() { return LlamarGetter("CadenaOriginal"); }
QString SelloDigital() { return LlamarGetter("SelloDigital"); }

bool RegistrarAviso(FuncionAviso aviso, void* datos) {
  const std::lock_guard<std::recursive_mutex> solo(Cerrojo());
  using Registro = void (*)(FuncionAviso, void*);
  const auto f = Funcion<Registro>("SelvarRegistrarAviso");
  if (!f) return false;
  f(aviso, datos);
  return true;
}

}  // namespace Selvar
