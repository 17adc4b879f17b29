#include "platform/HttpCliente.h"

#include <cctype>
#include <cstring>

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "model/Plazo.h"

namespace selvar {

namespace {

std::atomic<std::int64_t> g_nanosegundosEnRed{0};

void IniciarCurlUnaVez() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where an answer is received, with its bound.
struct Recepcion {
  std::string* cuerpo;
  std::vector<std::string>* encabezados;
  std::size_t maximo;
  std::size_t recibidos = 0;
  bool excedida = false;
  // The header block of the answer under way: its Content-Length headers, whether it ended, and
  // what made it unreadable (said as the exchange's failure).
  int largos = 0;
  bool finEncabezados = false;
  std::string motivo;
};

bool EmpiezaSinMayusculas(const std::string& linea, const char* prefijo) {
  const std::size_t n = std::strlen(prefijo);
  if (linea.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(linea[i])) != prefijo[i]) return false;
  return true;
}

bool Cabe(Recepcion& r, std::size_t n) {
  r.recibidos += n;
  if (r.recibidos > r.maximo) r.excedida = true;
  return !r.excedida;
}

size_t AlCuerpo(char* datos, size_t tam, size_t n, void* destino) {
  auto* r = static_cast<Recepcion*>(destino);
  if (!Cabe(*r, tam * n)) return 0;  // ends the transfer
  r->cuerpo->append(datos, tam * n);
  return tam * n;
}

// Keeps only the header block of the last answer (after 1xx or redirect answers).
size_t AlEncabezado(char* datos, size_t tam, size_t n, void* destino) {
  auto* r = static_cast<Recepcion*>(destino);
  if (!Cabe(*r, tam * n)) return 0;
  auto* lineas = r->encabezados;
  std::string linea(datos, tam * n);
  while (!linea.empty() && (linea.back() == '\n' || linea.back() == '\r')) linea.pop_back();
  if (linea.rfind("HTTP/", 0) == 0) {
    lineas->clear();
    r->largos = 0;
    r->finEncabezados = false;
  } else if (!linea.empty()) {
    // Two lengths leave the answer's end to whichever one a reader believes: nothing of it is read.
    if (EmpiezaSinMayusculas(linea, "content-length:") && ++r->largos > 1) {
      r->motivo = "el PAC respondio con dos encabezados Content-Length";
      return 0;
    }
    lineas->push_back(linea);
  } else {
    r->finEncabezados = true;
  }
  return tam * n;
}

// Failures that end an exchange before a byte of the request is written to the peer.
bool SinEnvio(CURLcode rc) {
  switch (rc) {
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_URL_MALFORMAT:
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_CONNECT:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
    return true;
  default:
    return false;
  }
}

}  // namespace

HttpCliente::HttpCliente(const OpcionesHttp& opciones)
    : opciones_(opciones), limite_(AhoraMonotono() + std::chrono::seconds(std::max(opciones.segundosTotal, 1L))) {
  // Within a call that has a deadline of its own (the answer's checks and writing count too).
  if (const auto plazo = PlazoActual(); plazo && *plazo < limite_) limite_ = *plazo;
  IniciarCurlUnaVez();
  curl_ = curl_easy_init();
}

bool HttpCliente::Vencido() const { return AhoraMonotono() > limite_; }

HttpCliente::~HttpCliente() {
  if (curl_) curl_easy_cleanup(curl_);
}

RespuestaHttp HttpCliente::Post(const std::string& url, const std::string& cuerpo, const std::string& tipoContenido,
                                const std::vector<std::string>& encabezados) {
  return Ejecutar(url, &cuerpo, tipoContenido, encabezados);
}

RespuestaHttp HttpCliente::Get(const std::string& url) { return Ejecutar(url, nullptr, "", {}); }

RespuestaHttp HttpCliente::Ejecutar(const std::string& url, const std::string* cuerpo,
                                    const std::string& tipoContenido, const std::vector<std::string>& encabezados) {
  RespuestaHttp r;
  if (!curl_) {
    r.error = "no se pudo crear el cliente HTTP";
    r.enviada = false;
    return r;
  }
  // The TLS layer opens the CA file blocking: a FIFO or a device there would hold the call past
  // its time-out.
  if (struct stat ca {}; !opciones_.caBundle.empty() && ::stat(opciones_.caBundle.c_str(), &ca) == 0 &&
                         !S_ISREG(ca.st_mode)) {
    r.error = "no se pudo leer el archivo de certificados CA " + opciones_.caBundle + ": no es un archivo regular";
    r.enviada = false;
    return r;
  }
  // Every request starts from a clean handle: nothing of the previous request carries over.
  curl_easy_reset(curl_);
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* lista = nullptr;
  for (const auto& e : encabezados) lista = curl_slist_append(lista, e.c_str());
  if (!tipoContenido.empty()) lista = curl_slist_append(lista, ("Content-Type: " + tipoContenido).c_str());
  // No "Expect: 100-continue" round trip on large bodies.
  if (cuerpo) lista = curl_slist_append(lista, "Expect:");

  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, opciones_.segundosConexion);
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite_ - AhoraMonotono());
  if (resta.count() <= 0) {
    r.error = "se agoto el tiempo de espera de " + std::to_string(opciones_.segundosTotal) + " s";
    r.enviada = false;
    curl_slist_free_all(lista);
    return r;
  }
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(resta.count()));
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!opciones_.caBundle.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, opciones_.caBundle.c_str());
  curl_easy_setopt(curl_, CURLOPT_USERAGENT, "Selvar");
  if (cuerpo) {
    // Never over a reused connection: libcurl sends a request again when such a connection dies
    // without an answer, and the peer may have acted on the first one (a second stamp).
    curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, cuerpo->data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo->size()));
  } else {
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, lista);
  Recepcion recepcion{&r.cuerpo, &r.encabezados, opciones_.bytesMaximos};
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, AlCuerpo);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &recepcion);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, AlEncabezado);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &recepcion);

  const auto inicio = std::chrono::steady_clock::now();
  CURLcode rc = curl_easy_perform(curl_);
  g_nanosegundosEnRed += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicio).count();
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(lista);
  if (rc == CURLE_OK) {
    r.completa = true;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.estado);
    // A redirect is never followed (it could lead anywhere, even to a file): said as what came.
    if (r.estado >= 300 && r.estado <= 399) {
      const char* destino = nullptr;
      curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &destino);
      std::string a = destino ? destino : "";
      if (a.size() > 200) a = a.substr(0, 200) + "...";
      r.completa = false;
      r.error = "el PAC respondio con una redireccion (HTTP " + std::to_string(r.estado) + ")" +
                (a.empty() ? std::string() : " a " + a) + ", que no se sigue";
      r.cuerpo.clear();
      r.encabezados.clear();
    }
  } else {
    if (recepcion.excedida) {
      r.error = "la respuesta excede " + std::to_string(opciones_.bytesMaximos) + " bytes";
    } else if (!recepcion.motivo.empty()) {
      r.error = recepcion.motivo;
    } else if (rc == CURLE_OUT_OF_MEMORY && !recepcion.finEncabezados) {
      // The transport's refusal of a header line beyond its own bound (100 KiB) reads "Out of memory".
      r.error = "el PAC respondio con una linea de encabezado de mas de 100 KB";
    } else {
      r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    r.enviada = !SinEnvio(rc);
    r.cuerpo.clear();
    r.encabezados.clear();
  }
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
  return r;
}

std::chrono::nanoseconds TiempoEnRed() { return std::chrono::nanoseconds(g_nanosegundosEnRed.load()); }

std::string LineasCRLF(const std::string& texto) {
  const char* const t = texto.data();
  const std::size_t n = texto.size();
  // Each step copies one line, or a piece of a long one: the deadline is read every so many
  // steps, so neither many short lines nor one long line go far without it.
  constexpr std::size_t kPieza = 4096;
  VigiaDePlazo vigia(1024);
  // The result's size first (a byte more for each line end that is a CR or a LF alone, two for
  // a last line without one), so that it is made once: growing it as it fills would copy
  // everything written so far, at once, with no reading of the deadline.
  std::size_t largo = n + 2;
  for (std::size_t i = 0; i < n; i += kPieza) {
    vigia.Paso();
    const std::size_t hasta = std::min(n, i + kPieza);
    for (std::size_t j = i; j < hasta; ++j)
      largo += (t[j] == '\n' && (j == 0 || t[j - 1] != '\r')) || (t[j] == '\r' && (j + 1 == n || t[j + 1] != '\n'));
  }
  std::string out;
  out.reserve(largo);
  std::size_t i = 0;
  bool abierta = false;  // a line begun and not yet ended
  while (i < n) {
    vigia.Paso();
    const std::size_t hasta = std::min(n, i + kPieza);
    std::size_t j = i;
    while (j < hasta && t[j] != '\r' && t[j] != '\n') ++j;
    out.append(t + i, j - i);
    if (j == hasta) {
      abierta = true;
      i = j;
      continue;
    }
    out += "\r\n";
    abierta = false;
    if (t[j] == '\r' && j + 1 < n && t[j + 1] == '\n') ++j;
    i = j + 1;
  }
  if (abierta) out += "\r\n";
  return out;
}

}  // namespace selvar
