#pragma once
// Starts tests/support/fake_pac.py on a free loopback port for one test and stops it afterwards.
// The fakes stamp for real: SelloSAT signed with the SAT test certificate `kCertificadoSAT`.

#include <sys/types.h>

#include <string>
#include <vector>

namespace quenta::prueba {

inline const std::string kDatosSAT = std::string(QUENTA_TEST_DATA) + "/sat";
inline const std::string kCertificadoSAT = kDatosSAT + "/csd/30001000000300023708.cer";
inline const std::string kIntegradorPruebas = "11111111-2222-4333-8444-555555555555";
inline const std::string kIntegradorProduccion = "99999999-8888-4777-8666-555555555555";

class FakePac {
 public:
  enum class Proveedor { Ecodex, ComercioDigital };
  struct Opciones {
    std::vector<std::string> integradores{kIntegradorPruebas, kIntegradorProduccion};
    std::vector<std::string> credenciales{"AAA010101AAA:QXZ"};  // RFC:password
    bool verificarSello = true;
    // A sealed document is stamped once only, as the real services do: asked again, Ecodex
    // refuses it as stamped before and Comercio Digital answers 307 with the earlier stamp.
    bool timbradoUnico = false;
    // Ecodex's repository answers a download of a document it does not hold with its coded
    // fault ("(803) No se encontro el comprobante solicitado"), the provider's confirmed "not
    // found"; without it, with the uncoded text, which rules nothing out.
    bool noEncontradoConCodigo = false;
    // Ecodex's repository finds a document only for the RFC it was stamped for (an account's
    // repository); asked with another RFC, it answers as for a document it does not hold.
    bool descargaPorRfc = false;
  };

  FakePac(Proveedor proveedor, const Opciones& opciones);
  explicit FakePac(Proveedor proveedor) : FakePac(proveedor, Opciones{}) {}
  ~FakePac();
  FakePac(const FakePac&) = delete;
  FakePac& operator=(const FakePac&) = delete;

  bool Activo() const { return puerto_ > 0; }
  std::string Url() const;         // base address, http:// or https://
  std::string CaBundle() const;    // the test CA of the HTTPS fake
  std::string Carpeta() const { return carpeta_; }

  // Next answers to `operacion`: `accionJson` as the fake's control expects it; veces < 0: until reset.
  void Programar(const std::string& operacion, const std::string& accionJson, int veces = -1);
  void Reiniciar();
  // Lets the requests held by kRetenerHastaSoltar go on (and those that come until Reiniciar).
  void Soltar();
  // JSON list of the requests received so far.
  std::string Solicitudes();
  // One field of request n as received (n from 0; -1 the last one).
  std::string Cuerpo(int n);
  std::string Ruta(int n);
  std::string Operacion(int n);
  std::string Encabezado(int n, const std::string& nombre);
  // Number of requests received for `operacion` (the fake's operation names).
  int Cuenta(const std::string& operacion);
  // Number of stamps the fake has issued since it started (Reiniciar keeps it).
  int Timbres();
  // Returns once the fake serves no request (a slow or held answer it is still giving, a late
  // stamp), at most ~100 s.
  void Esperar();
  void Detener();

 private:
  std::string Control(const std::string& ruta, const std::string* cuerpo);
  void Arrancar(const Opciones& opciones);

  Proveedor proveedor_;
  pid_t pid_ = -1;
  int puerto_ = 0;
  std::string carpeta_;
};

// The total time-out of a call the fake must answer: far above what the fake needs on a busy
// machine (it runs openssl, xsltproc and xmlsec1 per request), so that only a fault reaches it.
// A test of a time-out holds its fake on purpose (kRetenerHastaQueCierre) under a short one.
inline constexpr long kSegundosConRespuesta = 60;

// A stamping request held by the fake until the program gives up on it: the program's time-out
// always ends the wait first, however busy the machine, and the fake then does the operation (a
// late stamp) whose answer reaches no one. `Esperar` returns once it is done.
inline constexpr const char* kRetenerHastaQueCierre = R"({"tipo": "retener"})";
// A request held by the fake until the test calls Soltar (at most 120 s), then answered as usual:
// the test acts while the program waits on the provider.
inline constexpr const char* kRetenerHastaSoltar = R"({"tipo": "hasta_soltar"})";
// The total time-out of a call whose request the fake holds. It need only outlast what comes
// before the held request (a token, the main provider's refusal, a TLS handshake) on a busy
// machine; the held request itself ends with it.
inline constexpr long kSegundosConRetencion = 6;

// Writes a settings file that points every provider address at the fakes (an empty URL leaves a
// closed loopback port) and makes the library use it (SELVAR_AJUSTES); the fakes' SAT certificate
// goes beside it unless told otherwise.
struct AjustesPrueba {
  std::string ecodex;            // base URL of both Ecodex endpoint sets, both modes
  std::string ecodexConjunto1;   // when set, overrides the first set (both modes)
  // When set, both Ecodex endpoint sets in production mode (`ecodex` and `ecodexConjunto1` then
  // serve the test mode alone): a fake per service, each with its own records.
  std::string ecodexProduccion;
  std::string comercioDigital;   // base URL of every Comercio Digital host
  std::string caBundle;
  long segundosTotal = kSegundosConRespuesta;
  std::vector<std::string> credenciales;  // "RFC|password" rows
  std::string sufijoClave = "Cd33";
  // The tax authority's certificate the fakes seal stamps with (kCertificadoSAT), put where the
  // library looks for it ("certificados_sat" beside the settings file).
  bool certificadoSAT = true;
};
void EscribirAjustesPrueba(const std::string& ruta, const AjustesPrueba& a);

// A loopback address where nothing listens, nor will while the process lives (one port, reserved).
std::string UrlSinServidor(const std::string& esquema);

// A JSON string literal holding `texto` (control characters and bytes outside ASCII escaped).
std::string JsonTexto(const std::string& texto);

std::string LeerArchivo(const std::string& ruta);
void EscribirArchivo(const std::string& ruta, const std::string& texto);

// Independent check of a stamp with the tax authority's tools: the TimbreFiscalDigital in `xml`
// (a stamped CFDI or the stamp alone) validates against its schema and its SelloSAT verifies
// over the TFD transform's output with kCertificadoSAT. `cadena` receives that output.
bool TimbreVerifica(const std::string& xml, const std::string& carpeta, std::string& detalle,
                    std::string* cadena = nullptr);
// Runs a shell command, giving its exit status; its standard output goes to `salida` when given.
int Ejecutar(const std::string& comando, std::string* salida = nullptr);

}  // namespace quenta::prueba
