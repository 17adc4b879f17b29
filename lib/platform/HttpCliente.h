#pragma once
// The library's one HTTP client, on the libcurl easy interface. Peer and host are always
// verified on HTTPS; connect and total time-outs always apply, so no request can hang a job.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

typedef void CURL;

namespace selvar {

struct OpcionesHttp {
  long segundosConexion = 15;  // connect time-out
  long segundosTotal = 90;     // whole exchange
  std::string caBundle;        // CA file for HTTPS; empty: the system's store
  // An answer larger than this (body, or header lines) ends the exchange as a failure; a real
  // stamp or acknowledgement is a small fraction of it.
  std::size_t bytesMaximos = std::size_t{32} << 20;
};

// A provider call's whole time: transfer, reading and checking the answer, writing its result.
inline std::chrono::milliseconds TotalDeLlamada(const OpcionesHttp& o) {
  return std::chrono::seconds(o.segundosTotal < 1 ? 1 : o.segundosTotal);
}

struct RespuestaHttp {
  bool completa = false;    // a whole HTTP answer arrived (any status)
  std::string error;        // the transport's description when it did not
  // False only when the request provably never left this machine (name not resolved, connection
  // refused, TLS handshake failed): after anything else the peer may have acted on it.
  bool enviada = true;
  long estado = 0;          // HTTP status, for tests and diagnostics only
  std::string cuerpo;       // body bytes as received
  std::vector<std::string> encabezados;  // header lines of the final answer, without line ends
};

class HttpCliente {
 public:
  explicit HttpCliente(const OpcionesHttp& opciones);
  ~HttpCliente();
  HttpCliente(const HttpCliente&) = delete;
  HttpCliente& operator=(const HttpCliente&) = delete;

  // POST of `cuerpo` with the content type and the extra header lines ("Name: value").
  RespuestaHttp Post(const std::string& url, const std::string& cuerpo, const std::string& tipoContenido,
                     const std::vector<std::string>& encabezados = {});
  RespuestaHttp Get(const std::string& url);

  // One call's requests share its total time-out, counted from this client's creation (or the
  // thread's deadline, model/Plazo.h, when that comes first): a request gets what is left of it,
  // and the caller's reading of the answer is due by the same moment.
  std::chrono::steady_clock::time_point Limite() const { return limite_; }
  bool Vencido() const;

 private:
  RespuestaHttp Ejecutar(const std::string& url, const std::string* cuerpo, const std::string& tipoContenido,
                         const std::vector<std::string>& encabezados);

  OpcionesHttp opciones_;
  CURL* curl_ = nullptr;
  std::chrono::steady_clock::time_point limite_;
};

// Time spent inside transfers (connecting, sending, waiting for and receiving answers) since the
// process started: the provider's and the network's share of a job, for measurements.
std::chrono::nanoseconds TiempoEnRed();

// Body split into lines (CR LF, CR or LF) and joined again with CR LF after each line, as the
// provider clients read answers and text files are written. One pass and no copy of a line of its
// own; reads the calling thread's deadline (model/Plazo.h) as it goes, within a long line too, and
// throws PlazoAgotado once it has passed.
std::string LineasCRLF(const std::string& texto);

}  // namespace selvar
