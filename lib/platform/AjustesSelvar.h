#pragma once
// The library's own settings: provider addresses, integrator identifiers, the backup provider's
// credentials and the transport limits. They live in "Selvar.ini" in the per-user data folder
// (beside the program's settings; QUENTA_HOME moves that folder), mode 0600, written from the
// defaults on first use. SELVAR_AJUSTES names another settings file (tests point every provider
// address at loopback with it). The passwords are stored encrypted under "Selvar.key" beside the
// settings file (Secreto.h).

#include <string>
#include <utility>
#include <vector>

#include "platform/HttpCliente.h"

namespace selvar {

struct AjustesEcodex {
  // Base addresses ("http://host:port") of the two endpoint sets, test and production.
  std::string pruebas1, produccion1, pruebas2, produccion2;
  std::string integradorPruebas, integradorProduccion;
};

struct AjustesComercioDigital {
  std::string pruebas;  // stamping and cancellation in test mode
  std::string timbrado, cancelacion, saldo;  // production hosts
  std::string clavePruebas;    // password of the generic test RFC
  std::string sufijoClave;     // fixed tail of the password built for issuers outside the table
  std::vector<std::pair<std::string, std::string>> credenciales;  // issuer RFC, password
};

struct AjustesSelvar {
  AjustesEcodex ecodex;
  AjustesComercioDigital comercioDigital;
  OpcionesHttp http;
};

// Path of the settings file in use.
std::string RutaAjustesSelvar();

// The folder of the tax authority's certificates that seal stamps ("<NoCertificadoSAT>.cer", the
// DER files it publishes): "certificados_sat" beside the settings file. The user puts a
// certificate there; the library only reads it.
std::string CarpetaCertificadosSAT();

// Reads the settings, creating the file from the defaults when it does not exist. Keys absent
// from an existing file take their defaults. Never throws: an unreadable file gives the defaults.
// Inside an AjustesDeUnJob scope the file is read once and that copy serves every later call;
// a later job takes the last reading again while the settings file and "Selvar.key" are the
// same files, unchanged (inode, size, modification time).
AjustesSelvar CargarAjustesSelvar();

// One job's span: its provider calls share one reading of the settings.
class AjustesDeUnJob {
 public:
  AjustesDeUnJob();
  ~AjustesDeUnJob();
  AjustesDeUnJob(const AjustesDeUnJob&) = delete;
  AjustesDeUnJob& operator=(const AjustesDeUnJob&) = delete;
};

}  // namespace selvar
