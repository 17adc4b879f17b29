/*
 * Runs a Python program as a child process that plays one of two stamping providers, and drives it
 * over HTTP from a test. Construction makes a temporary folder, spawns the child and reads the
 * port it prints; addresses and control requests rest on that port, and stopping the child sets it
 * back to 0. Programming answers and reading requests back go through one private call, so they
 * need a running child. The free functions write settings, build JSON text and check stamps with
 * command-line tools.
 */
#include "FakePac.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/HttpCliente.h"

extern char** environ;

namespace quenta::prueba {

namespace {

std::string CarpetaTemporal() {
  // mkdtemp replaces the six X in place, so it gets the string's own buffer and the returned text
  // is the real folder name.
  std::string plantilla = std::filesystem::temp_directory_path().string() + "/quenta-fake-XXXXXX";
  if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
  return plantilla;
}

// Bounds that only a dead fake reaches: a control request is small, but the fake may be slow on a
// busy machine, and "esperar" lasts as long as the request it waits for (at most 100 s).
selvar::OpcionesHttp OpcionesControl(const std::string& ca) {
  selvar::OpcionesHttp o;
  o.segundosConexion = 30;
  o.segundosTotal = 120;
  o.caBundle = ca;
  return o;
}

}  // namespace

FakePac::FakePac(Proveedor proveedor, const Opciones& opciones) : proveedor_(proveedor) {
  carpeta_ = CarpetaTemporal();
  // A fake that does not start leaves nothing behind: no destructor runs after a throw.
  try {
    Arrancar(opciones);
  } catch (...) {
    // Arrancar may already have stopped the child, or never have started it; pid_ is then -1 and
    // this call returns at once.
    Detener();
    std::error_code ec;
    std::filesystem::remove_all(carpeta_, ec);
    throw;
  }
}

void FakePac::Arrancar(const Opciones& opciones) {
  std::vector<std::string> args{"/usr/bin/python3",
                                std::string(QUENTA_TEST_SUPPORT_DIR) + "/fake_pac.py",
                                "--proveedor",
                                proveedor_ == Proveedor::Ecodex ? "ecodex" : "comerciodigital",
                                "--trabajo",
                                carpeta_,
                                "--cer-sat",
                                kCertificadoSAT,
                                "--key-sat",
                                kDatosSAT + "/csd/30001000000300023708.key",
                                "--clave-sat",
                                "12345678a"};
  if (proveedor_ == Proveedor::ComercioDigital) args.push_back("--tls");
  if (opciones.timbradoUnico) args.push_back("--timbrado-unico");
  if (opciones.noEncontradoConCodigo) args.push_back("--no-encontrado-con-codigo");
  if (opciones.descargaPorRfc) args.push_back("--descarga-por-rfc");
  if (opciones.verificarSello) {
    args.push_back("--xslt");
    args.push_back(kDatosSAT + "/xslt");
  }
  for (const auto& i : opciones.integradores) {
    args.push_back("--integrador");
    args.push_back(i);
  }
  for (const auto& c : opciones.credenciales) {
    args.push_back("--credencial");
    args.push_back(c);
  }
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int tubo[2];
  // Close-on-exec keeps both pipe ends out of the child; only the copy dup2 makes on its standard
  // output stays open there.
  if (pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
  const int rc = posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  // With this end still open in the parent, read would not report end of file for a child that
  // died, and the wait below would last its full 120 s.
  close(tubo[1]);
  if (rc != 0) {
    close(tubo[0]);
    // After a failed spawn the value in pid_ can't be relied on, and Detener would signal whatever
    // process it named.
    pid_ = -1;
    throw std::runtime_error("no se pudo iniciar el PAC de prueba");
  }
  // The fake prints its port once it listens (or ends); a bound that only a stuck start reaches.
  std::string linea;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (linea.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limite) {
    pollfd p{tubo[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[64];
    const ssize_t n = read(tubo[0], buf, sizeof buf);
    if (n <= 0) break;
    linea.append(buf, static_cast<size_t>(n));
  }
  close(tubo[0]);
  // For "PUERTO 40123" the offset 7 skips the word and its space, and atoi gives 40123. Any other
  // text leaves puerto_ at 0, which counts as a failed start.
  if (linea.rfind("PUERTO ", 0) == 0) puerto_ = std::atoi(linea.c_str() + 7);
  if (puerto_ <= 0) {
    Detener();
    throw std::runtime_error("el PAC de prueba no arranco");
  }
}

// The child is stopped first so that it can't write into the folder during the removal; the
// error_code form keeps a failed removal from throwing.
FakePac::~FakePac() {
  Detener();
  std::error_code ec;
  if (!carpeta_.empty()) std::filesystem::remove_all(carpeta_, ec);
}

// Can be called again: with pid_ at -1 it returns at once. SIGTERM gets 50 looks at 20 ms steps,
// about one second, before SIGKILL. Both ways collect the child with waitpid, so no zombie stays,
// and reset the port, which makes Activo false.
void FakePac::Detener() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int estado = 0;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, &estado, WNOHANG) == pid_) {
      pid_ = -1;
      puerto_ = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &estado, 0);
  pid_ = -1;
  puerto_ = 0;
}

std::string FakePac::Url() const {
  return std::string(proveedor_ == Proveedor::Ecodex ? "http" : "https") + "://127.0.0.1:" + std::to_string(puerto_);
}

std::string FakePac::CaBundle() const { return proveedor_ == Proveedor::Ecodex ? "" : carpeta_ + "/ca.pem"; }

// A null cuerpo sends a GET, any other a POST, even "{}". An incomplete exchange or a status other
// than 200 throws.
std::string FakePac::Control(const std::string& ruta, const std::string* cuerpo) {
  selvar::HttpCliente c(OpcionesControl(CaBundle()));
  const selvar::RespuestaHttp r =
      cuerpo ? c.Post(Url() + ruta, *cuerpo, "application/json") : c.Get(Url() + ruta);
  if (!r.completa || r.estado != 200) throw std::runtime_error("control del PAC de prueba: " + r.error);
  return r.cuerpo;
}

// accionJson goes in as raw JSON and must be a complete value; operacion is quoted without
// escaping. With kRetenerHastaSoltar and veces 1 the body ends in "accion": {"tipo":
// "hasta_soltar"}, "veces": 1}.
void FakePac::Programar(const std::string& operacion, const std::string& accionJson, int veces) {
  const std::string cuerpo = "{\"operacion\": \"" + operacion + "\", \"accion\": " + accionJson +
                             ", \"veces\": " + std::to_string(veces) + "}";
  Control("/__control/programar", &cuerpo);
}

void FakePac::Reiniciar() {
  const std::string vacio = "{}";
  Control("/__control/reiniciar", &vacio);
}

void FakePac::Soltar() {
  const std::string vacio = "{}";
  Control("/__control/soltar", &vacio);
}

std::string FakePac::Solicitudes() { return Control("/__control/solicitudes", nullptr); }

std::string FakePac::Cuerpo(int n) { return Control("/__control/solicitud/" + std::to_string(n) + "/cuerpo", nullptr); }
std::string FakePac::Ruta(int n) { return Control("/__control/solicitud/" + std::to_string(n) + "/ruta", nullptr); }
std::string FakePac::Operacion(int n) {
  return Control("/__control/solicitud/" + std::to_string(n) + "/operacion", nullptr);
}
std::string FakePac::Encabezado(int n, const std::string& nombre) {
  return Control("/__control/solicitud/" + std::to_string(n) + "/encabezado/" + nombre, nullptr);
}

// Counts by text search, so it depends on the list having exactly one space after the colon. The
// closing quote keeps a name from matching a longer one that starts with it.
int FakePac::Cuenta(const std::string& operacion) {
  const std::string todo = Solicitudes();
  const std::string marca = "\"operacion\": \"" + operacion + "\"";
  int n = 0;
  for (size_t p = todo.find(marca); p != std::string::npos; p = todo.find(marca, p + 1)) ++n;
  return n;
}

int FakePac::Timbres() { return std::stoi(Control("/__control/timbres", nullptr)); }

void FakePac::Esperar() { Control("/__control/esperar", nullptr); }

void EscribirAjustesPrueba(const std::string& ruta, const AjustesPrueba& a) {
  // An empty address falls back to the more general one, and at last to the port where nothing
  // listens. With ecodex alone given, all four Ecodex keys get it; adding ecodexProduccion changes
  // just the two production keys.
  const std::string ecodex = a.ecodex.empty() ? UrlSinServidor("http") : a.ecodex;
  const std::string uno = a.ecodexConjunto1.empty() ? ecodex : a.ecodexConjunto1;
  const std::string cd = a.comercioDigital.empty() ? UrlSinServidor("https") : a.comercioDigital;
  const std::string produccion1 = a.ecodexProduccion.empty() ? uno : a.ecodexProduccion;
  const std::string produccion2 = a.ecodexProduccion.empty() ? ecodex : a.ecodexProduccion;
  std::ofstream f(ruta, std::ios::trunc);
  f << "[Ecodex]\nUrlPruebas=" << uno << "\nUrlProduccion=" << produccion1 << "\nUrlPruebas2=" << ecodex
    << "\nUrlProduccion2=" << produccion2 << "\nIntegradorPruebas=" << kIntegradorPruebas
    << "\nIntegradorProduccion=" << kIntegradorProduccion << "\n\n[ComercioDigital]\nUrlPruebas=" << cd
    << "\nUrlTimbrado=" << cd << "\nUrlCancelacion=" << cd << "\nUrlSaldo=" << cd
    << "\nClavePruebas=QXZ\nSufijoClave=" << a.sufijoClave << "\n";
  for (size_t i = 0; i < a.credenciales.size(); ++i) f << "Credencial" << i + 1 << "=" << a.credenciales[i] << "\n";
  // The connection phase includes the TLS handshake with a fake that may be slow on a busy
  // machine; a port where nothing listens refuses at once anyway.
  f << "\n[Transporte]\nSegundosConexion=15\nSegundosTotal=" << a.segundosTotal << "\nCABundle=" << a.caBundle
    << "\n";
  f.close();
  if (a.certificadoSAT) {
    const auto barra = ruta.rfind('/');
    // For /tmp/x/ajustes.ini this is /tmp/x/certificados_sat; a bare file name means the current
    // folder. A folder left by an earlier call is used again.
    const std::string carpeta = (barra == std::string::npos ? std::string(".") : ruta.substr(0, barra)) + "/certificados_sat";
    ::mkdir(carpeta.c_str(), 0700);
    EscribirArchivo(carpeta + "/30001000000300023708.cer", LeerArchivo(kCertificadoSAT));
  }
  setenv("SELVAR_AJUSTES", ruta.c_str(), 1);
}

std::string UrlSinServidor(const std::string& esquema) {
  // A loopback port kept bound, never listening, for the life of the process: a connection there
  // is refused. A port only bound and closed again is free for the next program that asks for
  // one, and on a busy machine that can be another test's fake provider, which would then answer.
  static const unsigned short puerto = [] {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 in the zeroed address, so bind picks a free one and getsockname reads back
    // which. The static makes this run once, unless it throws.
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) != 0)
      throw std::runtime_error("no loopback port could be reserved");
    return ntohs(dir.sin_port);  // the socket stays open on purpose
  }();
  return esquema + "://127.0.0.1:" + std::to_string(puerto);
}

std::string JsonTexto(const std::string& texto) {
  // Valid UTF-8 sequences pass as they are; stray bytes become one \u00XX character each.
  const unsigned char* const datos = reinterpret_cast<const unsigned char*>(texto.data());
  const size_t largo = texto.size();
  auto largoUtf8 = [&](size_t i) -> size_t {
    const unsigned char c = datos[i];
    const size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > largo) return 0;
    for (size_t k = 1; k < n; ++k)
      if ((datos[i + k] & 0xC0) != 0x80) return 0;
    return n;
  };
  // Two passes over raw bytes, the size and then the text, with no call per byte: the large
  // answers' tests pass tens of megabytes through here, in code built without optimisation.
  size_t total = 2;
  // Each branch must add exactly what the same branch of the second pass writes, since that pass
  // stores through a bare pointer with no bounds check.
  for (size_t i = 0; i < largo; ++i) {
    const unsigned char c = datos[i];
    if (c >= 0x20 && c < 0x7f) {
      total += c == '"' || c == '\\' ? 2 : 1;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      // The short escapes: a text of many line ends stays about twice its size, not six times.
      total += 2;
    } else if (const size_t n = c >= 0x80 ? largoUtf8(i) : 0; n > 0) {
      total += n;
      i += n - 1;
    } else {
      total += 6;
    }
  }
  std::string s(total, '\0');
  char* o = s.data();
  *o++ = '"';
  for (size_t i = 0; i < largo; ++i) {
    const unsigned char c = datos[i];
    if (c >= 0x20 && c < 0x7f) {
      if (c == '"' || c == '\\') *o++ = '\\';
      *o++ = static_cast<char>(c);
    } else if (c == '\n' || c == '\r' || c == '\t') {
      *o++ = '\\';
      *o++ = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
    } else if (const size_t n = c >= 0x80 ? largoUtf8(i) : 0; n > 0) {
      for (size_t k = 0; k < n; ++k) *o++ = static_cast<char>(datos[i + k]);
      i += n - 1;
    } else {
      // The size 7 is six characters and the terminating zero. That zero falls on a byte still to
      // be written, at the latest the closing quote's place.
      std::snprintf(o, 7, "\\u%04x", c);
      o += 6;
    }
  }
  *o = '"';
  return s;
}

std::string LeerArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void EscribirArchivo(const std::string& ruta, const std::string& texto) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << texto;
}

// Cuts the stamp out, validates it, transforms it, then verifies the signature over the
// transform's output. The working files have fixed names, so checks running at the same time need
// separate folders. Paths stand in single quotes in the commands and must not contain one. cadena
// is filled even if the signature then fails.
bool TimbreVerifica(const std::string& xml, const std::string& carpeta, std::string& detalle, std::string* cadena) {
  const std::string doc = carpeta + "/oraculo_doc.xml", tfd = carpeta + "/oraculo_tfd.xml";
  const std::string co = carpeta + "/oraculo_tfd.txt", firma = carpeta + "/oraculo_firma.bin";
  const std::string pub = carpeta + "/oraculo_sat.pem";
  EscribirArchivo(doc, xml);
  if (Ejecutar("xmllint --xpath '//*[local-name()=\"TimbreFiscalDigital\"]' '" + doc + "' > '" + tfd +
               "' 2>/dev/null") != 0) {
    detalle = "no hay TimbreFiscalDigital";
    return false;
  }
  std::string salida;
  if (Ejecutar("xmllint --noout --schema '" + kDatosSAT + "/xsd/TimbreFiscalDigitalv11.xsd' '" + tfd + "' 2>&1",
               &salida) != 0) {
    detalle = "esquema: " + salida;
    return false;
  }
  if (Ejecutar("xsltproc '" + kDatosSAT + "/xslt/cadenaoriginal_TFD_1_1.xslt' '" + tfd + "' 2>/dev/null > '" + co +
               "'") != 0) {
    detalle = "xsltproc";
    return false;
  }
  if (cadena) *cadena = LeerArchivo(co);
  // The attribute holds base64, while openssl needs raw bytes. This status and the next go
  // unchecked: an unusable signature or key makes the verification below fail.
  Ejecutar("xmllint --xpath 'string(//@SelloSAT)' '" + tfd + "' | base64 -d > '" + firma + "'");
  Ejecutar("openssl x509 -inform DER -in '" + kCertificadoSAT + "' -noout -pubkey > '" + pub + "'");
  // Ejecutar appends, so the validator's messages must go first or they would end up in detalle.
  salida.clear();
  const int rc = Ejecutar("openssl dgst -sha256 -verify '" + pub + "' -signature '" + firma + "' '" + co + "' 2>&1",
                          &salida);
  detalle = salida;
  return rc == 0;
}

// Output is read to its end even when salida is null, so a command that prints a lot doesn't stall
// on a full pipe. The result is -1 when popen fails or the shell ends by a signal.
int Ejecutar(const std::string& comando, std::string* salida) {
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    if (salida) salida->append(buf, n);
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace quenta::prueba
