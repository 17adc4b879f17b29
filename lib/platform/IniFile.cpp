#include "platform/IniFile.h"

#include "platform/ArchivoCompleto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace selvar {
namespace {

enum class Tipo { kOtra, kSeccion, kClave };

bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1a;
}

std::string Recortar(const std::string& texto) {
  std::size_t inicio = 0;
  std::size_t fin = texto.size();
  while (inicio < fin && EsBlanco(texto[inicio])) ++inicio;
  while (fin > inicio && EsBlanco(texto[fin - 1])) --fin;
  return texto.substr(inicio, fin - inicio);
}

char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view RecortarVista(std::string_view texto) {
  std::size_t inicio = 0;
  std::size_t fin = texto.size();
  while (inicio < fin && EsBlanco(texto[inicio])) ++inicio;
  while (fin > inicio && EsBlanco(texto[fin - 1])) --fin;
  return texto.substr(inicio, fin - inicio);
}

bool MismoNombre(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Minuscula(a[i]) != Minuscula(b[i])) return false;
  }
  return true;
}

std::string Minusculas(std::string texto) {
  for (char& c : texto) c = Minuscula(c);
  return texto;
}

// At most kMaxValor bytes, never ending inside a UTF-8 sequence.
std::string Acotar(std::string_view valor) {
  if (valor.size() <= IniFile::kMaxValor) return std::string(valor);
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(valor[i]); };
  // The byte just past the cut continues a character: move the cut to that character's
  // lead byte. Bytes that are not UTF-8 (a Windows-1252 file) are cut plainly.
  std::size_t corte = IniFile::kMaxValor;
  std::size_t pasos = 0;
  while (pasos < 3 && corte > 0 && (byte(corte) & 0xC0) == 0x80) {
    --corte;
    ++pasos;
  }
  if (pasos > 0 && byte(corte) < 0xC0) corte = IniFile::kMaxValor;
  return std::string(valor.substr(0, corte));
}

[[noreturn]] void FallarArchivo(const std::string& accion, const std::string& ruta, int error) {
  throw std::runtime_error("No se pudo " + accion + " el archivo " + ruta + ": " +
                           std::strerror(error));
}

}  // namespace

// A line as spans of the parsed bytes (`Contenido::original`): its text without its LF, for a
// section or key its trimmed name, for a key its trimmed value. Spans, not copies: a job file
// of thousands of lines is parsed and freed at the cost of one copy of its bytes.
struct Tramo {
  std::size_t inicio = 0, largo = 0;
};

struct IniLinea {
  Tramo texto;
  Tipo tipo = Tipo::kOtra;
  Tramo nombre;
  Tramo valor;
};

struct IniFile::Contenido {
  void Analizar(std::string bytes);
  // Sections and keys by their lower-case names, built once per read: every lookup of a job
  // costs the same however long the file is.
  void Indexar();

  bool existe = false;
  std::string original;  // the bytes parsed
  std::string bom;
  std::string eol = "\r\n";
  bool terminado = true;  // the last line ends with a line break
  std::vector<IniLinea> lineas;

  std::string_view Ver(Tramo t) const { return std::string_view(original).substr(t.inicio, t.largo); }
  std::string Texto(const IniLinea& l) const { return std::string(Ver(l.texto)); }
  std::string Nombre(const IniLinea& l) const { return std::string(Ver(l.nombre)); }

  struct Indice {
    std::size_t cabecera = 0;
    std::size_t fin = 0;  // one past the section's last line
    std::size_t numClaves = 0;
    std::unordered_map<std::string, std::size_t> claves;  // first line of each key name
  };
  // Only the first section of each name: the later ones are never read.
  std::unordered_map<std::string, Indice> secciones;

  const Indice* Buscar(const std::string& nombre) const {
    const auto it = secciones.find(Minusculas(nombre));
    return it == secciones.end() ? nullptr : &it->second;
  }
  // Index of the first section header named so, or npos.
  std::size_t Seccion(const std::string& nombre) const {
    const Indice* i = Buscar(nombre);
    return i ? i->cabecera : std::string::npos;
  }
  // One past the last line of the section whose header is at `cabecera`.
  std::size_t FinSeccion(std::size_t cabecera) const {
    std::size_t i = cabecera + 1;
    while (i < lineas.size() && lineas[i].tipo != Tipo::kSeccion) ++i;
    return i;
  }
  std::size_t Clave(const std::string& seccion, const std::string& clave) const {
    const Indice* i = Buscar(seccion);
    if (!i) return std::string::npos;
    const auto it = i->claves.find(Minusculas(clave));
    return it == i->claves.end() ? std::string::npos : it->second;
  }
};

void IniFile::Contenido::Indexar() {
  secciones.clear();
  Indice* actual = nullptr;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const IniLinea& linea = lineas[i];
    if (linea.tipo == Tipo::kSeccion) {
      if (actual) actual->fin = i;
      const auto [it, nueva] = secciones.try_emplace(Minusculas(Nombre(linea)));
      actual = nueva ? &it->second : nullptr;
      if (actual) actual->cabecera = i;
    } else if (linea.tipo == Tipo::kClave && actual) {
      ++actual->numClaves;
      actual->claves.try_emplace(Minusculas(Nombre(linea)), i);
    }
  }
  if (actual) actual->fin = lineas.size();
}

IniFile::IniFile(std::string ruta, bool instantanea, bool sobrescribir)
    : ruta_(std::move(ruta)), instantanea_(instantanea), sobrescribir_(sobrescribir) {}

IniFile IniFile::ComoLectorQueRevisa() const {
  IniFile copia = *this;
  copia.instantanea_ = false;
  return copia;
}

IniFile::Firma IniFile::FirmaActual() const {
  struct stat st {};
  if (::stat(ruta_.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) FallarArchivo("leer", ruta_, errno);
    return Firma{};
  }
  return FirmaDe(st);
}

IniFile::Firma IniFile::FirmaDe(const struct stat& st) {
  Firma firma;
  firma.existe = true;
  firma.dispositivo = st.st_dev;
  firma.inodo = st.st_ino;
  firma.tamano = static_cast<unsigned long long>(st.st_size);
  firma.segundos = st.st_mtim.tv_sec;
  firma.nanosegundos = st.st_mtim.tv_nsec;
  firma.cambioSegundos = st.st_ctim.tv_sec;
  firma.cambioNanosegundos = st.st_ctim.tv_nsec;
  return firma;
}

const IniFile::Contenido& IniFile::Leer() const {
  if (instantanea_ && cache_) return *cache_;
  if (pendiente_) {
    // What this object wrote last, parsed only now that someone reads it.
    std::string bytes = std::move(*pendiente_);
    pendiente_.reset();
    if (instantanea_ || FirmaActual() == firma_) {
      auto contenido = std::make_shared<Contenido>();
      contenido->existe = true;
      contenido->Analizar(std::move(bytes));
      cache_ = std::move(contenido);
      return *cache_;
    }
  }
  const Firma firma = FirmaActual();
  if (cache_ && firma == firma_) return *cache_;
  auto contenido = std::make_shared<Contenido>();
  std::string bytes = LeerArchivoCompleto(ruta_, &contenido->existe);
  contenido->Analizar(std::move(bytes));
  cache_ = contenido;
  firma_ = firma;
  return *cache_;
}

void IniFile::Contenido::Analizar(std::string bytes) {
  original = std::move(bytes);
  const std::string_view todo = original;
  std::size_t inicio = 0;
  if (todo.rfind("\xEF\xBB\xBF", 0) == 0) {
    bom = "\xEF\xBB\xBF";
    inicio = 3;
  }
  const std::string_view cuerpo = todo.substr(inicio);
  const auto primerLF = cuerpo.find('\n');
  if (primerLF != std::string_view::npos && (primerLF == 0 || cuerpo[primerLF - 1] != '\r')) eol = "\n";
  terminado = cuerpo.empty() || cuerpo.back() == '\n';
  // The span of a part of `todo`.
  auto tramo = [&](std::string_view parte) {
    return Tramo{static_cast<std::size_t>(parte.data() - todo.data()), parte.size()};
  };
  lineas.reserve(static_cast<std::size_t>(std::count(cuerpo.begin(), cuerpo.end(), '\n')) + 1);
  while (inicio < todo.size()) {
    auto fin = todo.find('\n', inicio);
    if (fin == std::string_view::npos) fin = todo.size();
    IniLinea linea;
    const std::string_view texto = todo.substr(inicio, fin - inicio);
    linea.texto = tramo(texto);
    inicio = fin + 1;
    const std::string_view t = RecortarVista(texto);
    if (t.empty() || t[0] == ';') {
      // comment or blank
    } else if (t[0] == '[') {
      const auto cierre = t.rfind(']');
      if (cierre != std::string_view::npos && cierre > 0) {
        linea.tipo = Tipo::kSeccion;
        linea.nombre = tramo(RecortarVista(t.substr(1, cierre - 1)));
      }
    } else if (const auto igual = t.find('='); igual != std::string_view::npos) {
      const std::string_view nombre = RecortarVista(t.substr(0, igual));
      if (!nombre.empty()) {
        linea.tipo = Tipo::kClave;
        linea.nombre = tramo(nombre);
        linea.valor = tramo(RecortarVista(t.substr(igual + 1)));
      }
    }
    lineas.push_back(linea);
  }
  Indexar();
}

void IniFile::Guardar(const Contenido& contenido) {
  std::string bytes = contenido.bom;
  for (std::size_t i = 0; i < contenido.lineas.size(); ++i) {
    const std::string_view texto = contenido.Ver(contenido.lineas[i].texto);
    bytes += texto;
    if (i + 1 < contenido.lineas.size() || contenido.terminado) {
      // Lines read from the file keep their CR; new and rewritten lines get the file's break.
      const bool tieneCR = !texto.empty() && texto.back() == '\r';
      bytes += (contenido.eol == "\r\n" && !tieneCR) ? "\r\n" : "\n";
    }
  }
  EscribirArchivo(std::move(bytes));
}

void IniFile::EscribirArchivo(std::string bytes, const std::optional<Firma>& yaEscritos) {
  std::optional<Firma> sinEscribir;
  try {
    if (sobrescribir_) {
      const bool escrito = SobrescribirArchivo(ruta_, bytes, 0600, [&](const struct stat& st) {
        if (!yaEscritos || FirmaDe(st) != *yaEscritos) return false;
        sinEscribir = *yaEscritos;
        return true;
      });
      if (escrito) sinEscribir.reset();
    } else {
      EscribirArchivoCompleto(ruta_, bytes, 0600);
    }
  } catch (...) {
    cache_.reset();
    pendiente_.reset();
    throw;
  }
  if (sinEscribir) {
    // The file was left as it was: it is what this object already knew.
    cache_.reset();
    pendiente_ = std::move(bytes);
    firma_ = *sinEscribir;
    return;
  }
  Recordar(std::move(bytes));
}

// What a fresh read of the bytes just written gives (a value with line breaks included), parsed
// when it is next read.
void IniFile::Recordar(std::string bytes) {
  cache_.reset();
  pendiente_ = std::move(bytes);
  firma_ = FirmaActual();
}

std::string IniFile::BytesActuales(Firma& firma) const {
  if (pendiente_ || cache_) {
    // A snapshot reader does not look at the file; for a write it still compares the identity.
    if (instantanea_ || FirmaActual() == firma_) {
      firma = firma_;
      return pendiente_ ? *pendiente_ : cache_->original;
    }
  }
  struct stat st {};
  bool existe = false;
  std::string bytes = LeerArchivoCompleto(ruta_, &existe, kTamMaximoArchivo, &st);
  firma = existe ? FirmaDe(st) : Firma{};
  return bytes;
}

std::string IniFile::ReadString(const std::string& seccion, const std::string& clave,
                                const std::string& porDefecto) const {
  const Contenido& contenido = Leer();
  const std::size_t i = contenido.Clave(seccion, clave);
  return i == std::string::npos ? porDefecto : Acotar(contenido.Ver(contenido.lineas[i].valor));
}

bool IniFile::SectionExists(const std::string& seccion) const {
  const Contenido::Indice* i = Leer().Buscar(seccion);
  return i && i->numClaves > 0;
}

bool IniFile::ValueExists(const std::string& seccion, const std::string& clave) const {
  return Leer().Clave(seccion, clave) != std::string::npos;
}

std::vector<std::string> IniFile::ReadSection(const std::string& seccion) const {
  const Contenido& contenido = Leer();
  std::vector<std::string> claves;
  const Contenido::Indice* indice = contenido.Buscar(seccion);
  if (!indice) return claves;
  for (std::size_t i = indice->cabecera + 1; i < indice->fin; ++i) {
    if (contenido.lineas[i].tipo == Tipo::kClave) claves.push_back(contenido.Nombre(contenido.lineas[i]));
  }
  return claves;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> secciones;
  const Contenido& contenido = Leer();
  for (const auto& linea : contenido.lineas) {
    if (linea.tipo == Tipo::kSeccion) secciones.push_back(contenido.Nombre(linea));
  }
  return secciones;
}

void IniFile::WriteString(const std::string& seccion, const std::string& clave,
                          const std::string& valor) {
  WriteStrings(seccion, {{clave, valor}});
}

void IniFile::WriteStrings(const std::string& seccion,
                           const std::vector<std::pair<std::string, std::string>>& valores) {
  const std::string s = Recortar(seccion);
  if (s.empty() || s.find_first_of("]\r\n") != std::string::npos) {
    throw std::invalid_argument("Nombre de seccion invalido: " + seccion);
  }
  for (const auto& [clave, valor] : valores) {
    const std::string k = Recortar(clave);
    if (k.empty() || k.find_first_of("=\r\n") != std::string::npos || k[0] == '[' || k[0] == ';') {
      throw std::invalid_argument("Nombre de clave invalido: " + clave);
    }
  }
  // Spliced into the bytes as they stand: a job's write-back costs one pass over the file, with
  // the same result as rewriting its parsed lines.
  Firma firmaActual;
  const std::string actual = BytesActuales(firmaActual);
  const std::size_t largoBom = actual.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  const std::string_view cuerpo = std::string_view(actual).substr(largoBom);
  std::string eol = "\r\n";
  if (const auto lf = cuerpo.find('\n'); lf != std::string_view::npos && (lf == 0 || cuerpo[lf - 1] != '\r')) eol = "\n";
  bool terminado = cuerpo.empty() || cuerpo.back() == '\n';
  std::vector<std::string_view> lineas;
  for (std::size_t inicio = 0; inicio < cuerpo.size();) {
    std::size_t fin = cuerpo.find('\n', inicio);
    if (fin == std::string_view::npos) fin = cuerpo.size();
    lineas.push_back(cuerpo.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
  // The first section of that name, and the first line of each key in it.
  std::size_t cabecera = std::string::npos, finSeccion = lineas.size();
  std::unordered_map<std::string, std::size_t> claves;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const std::string_view t = RecortarVista(lineas[i]);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      const auto cierre = t.rfind(']');
      if (cierre == std::string_view::npos || cierre == 0) continue;
      if (cabecera != std::string::npos) {
        finSeccion = i;
        break;
      }
      if (MismoNombre(RecortarVista(t.substr(1, cierre - 1)), s)) cabecera = i;
    } else if (cabecera != std::string::npos) {
      const auto igual = t.find('=');
      if (igual == std::string_view::npos) continue;
      const std::string_view nombre = RecortarVista(t.substr(0, igual));
      if (!nombre.empty()) claves.try_emplace(Minusculas(std::string(nombre)), i);
    }
  }
  std::unordered_map<std::size_t, std::string> cambiadas;
  std::vector<std::pair<std::string, std::string>> nuevas;  // name, line
  for (const auto& [clave, valorDado] : valores) {
    const std::string k = Recortar(clave);
    // A NUL byte would end the value for every reader of the file: it is never written.
    std::string valor = valorDado;
    std::erase(valor, '\0');
    if (const auto it = claves.find(Minusculas(k)); it != claves.end()) {
      const std::string_view t = RecortarVista(lineas[it->second]);
      cambiadas[it->second] = std::string(RecortarVista(t.substr(0, t.find('=')))) + "=" + valor;
      continue;
    }
    bool hecha = false;
    for (auto& [nombre, linea] : nuevas) {
      if (MismoNombre(nombre, k)) {
        linea = nombre + "=" + valor;
        hecha = true;
      }
    }
    if (!hecha) nuevas.emplace_back(k, k + "=" + valor);
  }
  // New keys go after the section's last non-blank line; a new section at the end, after a blank line.
  std::size_t insertarTras = std::string::npos;
  bool seccionNueva = false;
  if (!nuevas.empty()) {
    if (cabecera != std::string::npos) {
      insertarTras = cabecera;
      for (std::size_t i = cabecera + 1; i < finSeccion; ++i) {
        if (!RecortarVista(lineas[i]).empty()) insertarTras = i;
      }
      if (insertarTras + 1 == lineas.size()) terminado = true;
    } else {
      seccionNueva = true;
      terminado = true;
    }
  }
  std::string bytes(actual, 0, largoBom);
  bytes.reserve(actual.size() + 256);
  std::size_t total = lineas.size() + (insertarTras != std::string::npos ? nuevas.size() : 0);
  bool blancoAntes = false;
  if (seccionNueva) {
    blancoAntes = !lineas.empty() && !RecortarVista(lineas.back()).empty();
    total += nuevas.size() + 1 + (blancoAntes ? 1 : 0);
  }
  std::size_t escritas = 0;
  auto poner = [&](std::string_view texto) {
    bytes += texto;
    ++escritas;
    if (escritas < total || terminado) {
      // Lines read from the file keep their CR; new and rewritten lines get the file's break.
      const bool tieneCR = !texto.empty() && texto.back() == '\r';
      bytes += (eol == "\r\n" && !tieneCR) ? "\r\n" : "\n";
    }
  };
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto cambio = cambiadas.find(i);
    poner(cambio == cambiadas.end() ? lineas[i] : std::string_view(cambio->second));
    if (i == insertarTras) {
      for (const auto& nueva : nuevas) poner(nueva.second);
    }
  }
  if (seccionNueva) {
    if (blancoAntes) poner("");
    poner("[" + s + "]");
    for (const auto& nueva : nuevas) poner(nueva.second);
  }
  const bool iguales = firmaActual.existe && bytes == actual;
  EscribirArchivo(std::move(bytes), iguales ? std::optional<Firma>(firmaActual) : std::nullopt);
}

void IniFile::EraseSection(const std::string& seccion) {
  Contenido contenido = Leer();
  bool cambio = false;
  for (std::size_t cabecera = contenido.Seccion(seccion); cabecera != std::string::npos;
       cabecera = contenido.Seccion(seccion)) {
    const std::size_t fin = contenido.FinSeccion(cabecera);
    contenido.lineas.erase(contenido.lineas.begin() + static_cast<long>(cabecera),
                           contenido.lineas.begin() + static_cast<long>(fin));
    contenido.Indexar();
    cambio = true;
  }
  if (cambio) {
    if (!contenido.lineas.empty()) contenido.terminado = true;
    Guardar(contenido);
  }
}

void IniFile::DeleteKey(const std::string& seccion, const std::string& clave) {
  Contenido contenido = Leer();
  const std::size_t i = contenido.Clave(seccion, clave);
  if (i == std::string::npos) return;
  contenido.lineas.erase(contenido.lineas.begin() + static_cast<long>(i));
  Guardar(contenido);
}


}  // namespace selvar
