/*
 * Turns the settings file into an AjustesSelvar, filling gaps from the same built-in text that
 * seeds a new file. CargarAjustesSelvar is the way in: outside a job scope it goes straight to
 * LeerAjustesSelvar, inside one it serves a copy held for the whole process. A later job may take
 * over the last reading if the signatures of the settings file and its key still match. Reading
 * can also write, since plain passwords go back to the file encrypted.
 */
#include "platform/AjustesSelvar.h"

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ArchivoCompleto.h"
#include "platform/IniFile.h"
#include "platform/Secreto.h"

namespace selvar {

namespace {

namespace fs = std::filesystem;

// Written once, when the file does not exist yet. The integrator identifiers and the built
// password tail are placeholders until the provider accounts are set up on the machine.
const char* const kDefaults =
    "[Ecodex]\n"
    "UrlPruebas=http://pruebas.ecodex.com.mx:2044\n"
    "UrlProduccion=http://servicios.ecodex.com.mx:4040\n"
    "UrlPruebas2=http://pruebas.ecodex.com.mx:2044\n"
    "UrlProduccion2=http://wsdext.ecodex.com.mx:4040\n"
    "IntegradorPruebas=2f6a8c1e-5b3d-4e7a-9c0f-1d2e3f4a5b6c\n"
    "IntegradorProduccion=7c9e4b2a-1f3d-4a5b-8e6c-0d1f2a3b4c5d\n"
    "\n"
    "[ComercioDigital]\n"
    "UrlPruebas=https://pruebas.comercio-digital.mx\n"
    "UrlTimbrado=https://ws.comercio-digital.mx\n"
    "UrlCancelacion=https://cancela.comercio-digital.mx\n"
    "UrlSaldo=https://ws.comercio-digital.mx\n"
    "ClavePruebas=QXZ\n"
    "SufijoClave=Cd33\n"
    "; Credencial1 .. Credencial12 = issuer RFC|password\n"
    "\n"
    "[Transporte]\n"
    "SegundosConexion=15\n"
    "SegundosTotal=90\n"
    "; CA file for HTTPS; empty: the system's certificate store\n"
    "CABundle=\n";

// Inner blanks stay: " ab c " has a=1 and b=4, giving the four characters "ab c". Text of blanks
// alone gives "".
std::string Recortar(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The default of one key, taken from the text written on first use.
std::string Defecto(const std::string& seccion, const std::string& clave) {
  // The key is sought with a newline before it and "=" after it, so "UrlPruebas" does not hit
  // "UrlPruebas2". The 2 added to the key's length skips those two characters. A key found only in
  // a ";" line, such as Credencial1, gives "".
  const std::string texto = kDefaults;
  const auto inicio = texto.find("[" + seccion + "]\n");
  if (inicio == std::string::npos) return "";
  const auto fin = texto.find("\n[", inicio + 1);
  const std::string bloque = texto.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
  const auto p = bloque.find("\n" + clave + "=");
  if (p == std::string::npos) return "";
  const auto desde = p + clave.size() + 2;
  return bloque.substr(desde, bloque.find('\n', desde) - desde);
}

// A variable set to empty counts as unset. The last resort carries the user id, so two users do
// not share a folder.
std::string CarpetaDatos() {
  if (const char* q = std::getenv("QUENTA_HOME"); q && *q) return q;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/quenta";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/quenta";
  return "/tmp/quenta-" + std::to_string(getuid());
}

void CrearDesdeDefaults(const std::string& ruta) {
  std::error_code ec;
  const fs::path carpeta = fs::path(ruta).parent_path();
  // Only a folder missing until now gets mode 0700; one that exists keeps its own.
  if (!carpeta.empty() && !fs::exists(carpeta, ec)) {
    fs::create_directories(carpeta, ec);
    ::chmod(carpeta.c_str(), 0700);
  }
  // O_EXCL: two processes starting together never write over each other.
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // Failure is silent, whether the file appeared meanwhile or the folder refuses it: the reading
  // that follows falls back on kDefaults.
  if (fd < 0) return;
  EscribirTodo(fd, kDefaults);
  ::close(fd);
}

// Accepts a positive number that fills the whole text: "90" gives 90, while "15s" (2 of 3
// characters used), "0", "-5", empty or overflowing text give porDefecto.
long Numero(const std::string& texto, long porDefecto) {
  try {
    size_t usado = 0;
    const long n = std::stol(texto, &usado);
    return (usado == texto.size() && n > 0) ? n : porDefecto;
  } catch (...) {
    return porDefecto;
  }
}

}  // namespace

std::string RutaAjustesSelvar() {
  if (const char* r = std::getenv("SELVAR_AJUSTES"); r && *r) return r;
  return CarpetaDatos() + "/Selvar.ini";
}

std::string CarpetaCertificadosSAT() {
  const fs::path carpeta = fs::path(RutaAjustesSelvar()).parent_path();
  return (carpeta.empty() ? std::string(".") : carpeta.string()) + "/certificados_sat";
}

namespace {

// Which settings file (and key file beside it) a reading came from, as they stood before it.
struct FirmaAjustes {
  // The path is part of the comparison, so pointing SELVAR_AJUSTES elsewhere between jobs forces a
  // new reading.
  std::string ruta;
  struct Archivo {
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inodo = 0;
    off_t tamano = 0;
    long long segundos = 0, nanosegundos = 0;
    bool operator==(const Archivo&) const = default;
  } ajustes, llave;
  bool operator==(const FirmaAjustes&) const = default;
};

FirmaAjustes::Archivo EstadoDe(const std::string& ruta) {
  FirmaAjustes::Archivo a;
  struct stat st {};
  // Any stat failure leaves the zeroed record, so a key file absent both times compares equal.
  // Links are followed: the signature describes their target.
  if (::stat(ruta.c_str(), &st) != 0) return a;
  a.existe = true;
  a.dispositivo = st.st_dev;
  a.inodo = st.st_ino;
  a.tamano = st.st_size;
  a.segundos = st.st_mtim.tv_sec;
  a.nanosegundos = st.st_mtim.tv_nsec;
  return a;
}

FirmaAjustes FirmaActual() {
  FirmaAjustes f;
  f.ruta = RutaAjustesSelvar();
  const fs::path carpeta = fs::path(f.ruta).parent_path();
  f.ajustes = EstadoDe(f.ruta);
  // Must name the same key file as rutaLlave in LeerAjustesSelvar, or a changed key would go
  // unnoticed.
  f.llave = EstadoDe((carpeta.empty() ? fs::path("Selvar.key") : carpeta / "Selvar.key").string());
  return f;
}

struct AjustesRecordados {
  // Count of live AjustesDeUnJob objects; nested scopes share one copy.
  int alcances = 0;
  std::optional<AjustesSelvar> ajustes;
  // The last reading, kept for the next job while neither file has changed since.
  std::optional<std::pair<FirmaAjustes, AjustesSelvar>> ultima;
};

AjustesRecordados& Recordados() {
  static AjustesRecordados r;
  return r;
}

AjustesSelvar LeerAjustesSelvar();

}  // namespace

AjustesDeUnJob::AjustesDeUnJob() { ++Recordados().alcances; }

AjustesDeUnJob::~AjustesDeUnJob() {
  // Closing an inner scope (2 to 1) keeps the copy; the outermost (1 to 0) drops it but leaves
  // `ultima` for the next job.
  if (--Recordados().alcances == 0) Recordados().ajustes.reset();
}

AjustesSelvar CargarAjustesSelvar() {
  AjustesRecordados& r = Recordados();
  if (r.alcances == 0) return LeerAjustesSelvar();
  if (!r.ajustes) {
    // Taken before the reading: a change made while the file is being read then leaves an older
    // signature behind, and the next job reads again.
    FirmaAjustes firma = FirmaActual();
    if (!firma.ajustes.existe || !r.ultima || !(r.ultima->first == firma)) {
      // Dropped first, so a reading that is not remembered leaves no outdated one behind.
      r.ultima.reset();
      AjustesSelvar leidos = LeerAjustesSelvar();
      // A reading that wrote the file (defaults, a password stored encrypted) is read again
      // by the next job.
      if (firma.ajustes.existe) r.ultima.emplace(std::move(firma), leidos);
      r.ajustes = std::move(leidos);
    } else {
      r.ajustes = r.ultima->second;
    }
  }
  return *r.ajustes;
}

namespace {

AjustesSelvar LeerAjustesSelvar() {
  const std::string ruta = RutaAjustesSelvar();
  std::error_code ec;
  if (!fs::exists(ruta, ec)) CrearDesdeDefaults(ruta);

  const IniFile archivo(ruta);
  auto leerArchivo = [&](const std::string& seccion, const std::string& clave) {
    try {
      return archivo.ReadString(seccion, clave);
    } catch (const std::exception&) {
      return std::string();  // unreadable file: the defaults
    }
  };
  // A key left empty in the file counts as absent and takes its default.
  auto leer = [&](const char* seccion, const char* clave) {
    std::string v = leerArchivo(seccion, clave);
    return v.empty() ? Defecto(seccion, clave) : v;
  };
  // Passwords: a plain value (the defaults, or one typed into the file) is stored back encrypted.
  const fs::path carpeta = fs::path(ruta).parent_path();
  const std::string rutaLlave = (carpeta.empty() ? fs::path("Selvar.key") : carpeta / "Selvar.key").string();
  auto leerSecreto = [&](const std::string& seccion, const std::string& clave) {
    std::string v = leerArchivo(seccion, clave);
    // A value that cannot be decrypted, for instance after the key file was replaced, comes back
    // empty and is not rewritten.
    if (EsSecretoCifrado(v)) return DescifrarSecreto(v, rutaLlave).value_or(std::string());
    if (!v.empty()) {
      try {
        IniFile(ruta).WriteString(seccion, clave, CifrarSecreto(v, rutaLlave));
      } catch (const std::exception&) {
        // read-only file: the value still serves this call
      }
    }
    return v;
  };
  // Defaults supplied here are only returned; encryption applies to values found in the file.
  auto secreto = [&](const char* seccion, const char* clave) {
    std::string v = leerSecreto(seccion, clave);
    return v.empty() ? Defecto(seccion, clave) : v;
  };

  AjustesSelvar a;
  a.ecodex.pruebas1 = leer("Ecodex", "UrlPruebas");
  a.ecodex.produccion1 = leer("Ecodex", "UrlProduccion");
  a.ecodex.pruebas2 = leer("Ecodex", "UrlPruebas2");
  a.ecodex.produccion2 = leer("Ecodex", "UrlProduccion2");
  a.ecodex.integradorPruebas = leer("Ecodex", "IntegradorPruebas");
  a.ecodex.integradorProduccion = leer("Ecodex", "IntegradorProduccion");

  auto& cd = a.comercioDigital;
  cd.pruebas = leer("ComercioDigital", "UrlPruebas");
  cd.timbrado = leer("ComercioDigital", "UrlTimbrado");
  cd.cancelacion = leer("ComercioDigital", "UrlCancelacion");
  cd.saldo = leer("ComercioDigital", "UrlSaldo");
  cd.clavePruebas = secreto("ComercioDigital", "ClavePruebas");
  cd.sufijoClave = secreto("ComercioDigital", "SufijoClave");
  for (int i = 1; i <= 12; ++i) {
    // Uses leerSecreto because these rows have no default. The whole row is encrypted, RFC
    // included, so it is split only after decryption.
    const std::string fila = leerSecreto("ComercioDigital", "Credencial" + std::to_string(i));
    const auto barra = fila.find('|');
    // Rows may have gaps: an empty one, or one with no RFC before the bar, is skipped. The first
    // bar splits, so a password may contain others.
    if (barra == std::string::npos || barra == 0) continue;
    cd.credenciales.emplace_back(Recortar(fila.substr(0, barra)), Recortar(fila.substr(barra + 1)));
  }

  // The second 15 is needed: leer covers a missing key, Numero a value that is present but
  // malformed.
  a.http.segundosConexion = Numero(leer("Transporte", "SegundosConexion"), 15);
  a.http.segundosTotal = Numero(leer("Transporte", "SegundosTotal"), 90);
  // Read without leer because empty is a meaningful value here: the system's certificate store.
  a.http.caBundle = leerArchivo("Transporte", "CABundle");
  return a;
}

}  // namespace

}  // namespace selvar
