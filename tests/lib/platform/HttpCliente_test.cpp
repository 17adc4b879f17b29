// The library's HTTP client against a loopback server of this test that never stops answering.
#include "platform/HttpCliente.h"
#include "model/Plazo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Answers one request with a body that has no end, until the client hangs up.
class ServidorSinFin {
 public:
  ServidorSinFin() {
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
    socklen_t largo = sizeof dir;
    ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&dir), &largo);
    puerto_ = ntohs(dir.sin_port);
    ::listen(escucha_, 1);
    hilo_ = std::thread([this] { Atender(); });
  }
  ~ServidorSinFin() {
    ::shutdown(escucha_, SHUT_RDWR);
    ::close(escucha_);
    hilo_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(puerto_) + "/ServicioTimbrado.svc"; }
  long long Enviados() const { return enviados_; }

 private:
  void Atender() {
    const int c = ::accept(escucha_, nullptr, nullptr);
    if (c < 0) return;
    char pedido[65536];
    std::string recibido;
    while (recibido.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::read(c, pedido, sizeof pedido);
      if (n <= 0) break;
      recibido.append(pedido, static_cast<size_t>(n));
    }
    const std::string cabecera = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n";
    const std::string trozo(65536, 'x');
    bool bien = ::send(c, cabecera.data(), cabecera.size(), MSG_NOSIGNAL) > 0;
    while (bien) {
      const ssize_t n = ::send(c, trozo.data(), trozo.size(), MSG_NOSIGNAL);
      bien = n > 0;
      if (bien) enviados_ += n;
    }
    ::close(c);
  }

  int escucha_ = -1;
  int puerto_ = 0;
  std::atomic<long long> enviados_{0};
  std::thread hilo_;
};

}  // namespace

TEST(HttpCliente, AnAnswerThatNeverEndsStopsAtTheCapAsAFailure) {
  ServidorSinFin servidor;
  selvar::OpcionesHttp opciones;
  opciones.segundosConexion = 5;
  opciones.segundosTotal = 60;
  selvar::HttpCliente cliente(opciones);
  const auto inicio = std::chrono::steady_clock::now();
  const selvar::RespuestaHttp r = cliente.Post(servidor.Url(), "<a/>", "text/xml");
  const auto segundos =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_FALSE(r.completa);
  EXPECT_NE(r.error.find("excede"), std::string::npos) << r.error;
  EXPECT_TRUE(r.cuerpo.empty());
  EXPECT_LT(segundos, 60) << "ended by the cap, not by the time-out";
  EXPECT_GE(servidor.Enviados(), static_cast<long long>(opciones.bytesMaximos));
}

// Every line of an answer ends in CR LF, whatever it ended in (CR LF, LF, a lone CR or nothing).
TEST(HttpCliente, AnswerLinesEndInCRLF) {
  const struct {
    std::string entrada, salida;
  } casos[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"x\n\r", "x\r\n\r\n"},
      {std::string(3, '\r') + "y", "\r\n\r\n\r\ny\r\n"},
      // A long line is split a piece of 4 KiB at a time: a CR LF across two pieces (the CR the
      // first piece's last byte), or beginning the next one, still ends one line.
      {std::string(4095, 'a') + "\r\nb", std::string(4095, 'a') + "\r\nb\r\n"},
      {std::string(4096, 'a') + "\r\nb", std::string(4096, 'a') + "\r\nb\r\n"},
      {"x\n" + std::string(8189, 'a') + "\r\n" + std::string(5000, 'c') + "\r\n",
       "x\r\n" + std::string(8189, 'a') + "\r\n" + std::string(5000, 'c') + "\r\n"},
      {std::string(4095, 'a') + "\n\r", std::string(4095, 'a') + "\r\n\r\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(selvar::LineasCRLF(c.entrada), c.salida) << c.entrada.substr(0, 40);

  // The split reads the deadline as it goes: a clock that moves a second on every reading, a
  // deadline five seconds away, and a million lines stop it within a few thousand of them.
  selvar::RelojMonotono::time_point ahora{};
  int lecturas = 0;
  selvar::FijarRelojMonotono([&] {
    ++lecturas;
    return ahora += std::chrono::seconds(1);
  });
  {
    selvar::PlazoDeLlamada plazo(std::chrono::seconds(5));
    lecturas = 0;
    EXPECT_THROW(selvar::LineasCRLF(std::string(1000000, '\n')), selvar::PlazoAgotado);
    EXPECT_LE(lecturas, 8) << "it stopped at the first reading past the deadline";
  }
  selvar::FijarRelojMonotono({});
}

namespace {

// Answers one request with the given bytes, as they are, then hangs up.
class ServidorCrudo {
 public:
  explicit ServidorCrudo(std::string respuesta) : respuesta_(std::move(respuesta)) {
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
    socklen_t largo = sizeof dir;
    ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&dir), &largo);
    puerto_ = ntohs(dir.sin_port);
    ::listen(escucha_, 1);
    hilo_ = std::thread([this] {
      const int c = ::accept(escucha_, nullptr, nullptr);
      if (c < 0) return;
      char pedido[65536];
      std::string recibido;
      while (recibido.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(c, pedido, sizeof pedido);
        if (n <= 0) break;
        recibido.append(pedido, static_cast<size_t>(n));
      }
      for (std::size_t i = 0; i < respuesta_.size();) {
        const ssize_t n = ::send(c, respuesta_.data() + i, respuesta_.size() - i, MSG_NOSIGNAL);
        if (n <= 0) break;
        i += static_cast<std::size_t>(n);
      }
      ::shutdown(c, SHUT_WR);
      char resto[4096];
      while (::read(c, resto, sizeof resto) > 0) {
      }
      ::close(c);
    });
  }
  ~ServidorCrudo() {
    ::shutdown(escucha_, SHUT_RDWR);
    ::close(escucha_);
    hilo_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(puerto_) + "/ServicioTimbrado.svc"; }

 private:
  std::string respuesta_;
  int escucha_ = -1;
  int puerto_ = 0;
  std::thread hilo_;
};

}  // namespace

// An answer that is no answer to read says what the provider sent: a redirect (never followed,
// whatever it points at), two lengths, a header line beyond the transport's bound. None is taken.
TEST(HttpCliente, LoQueNoEsUnaRespuestaDiceLoQueElPACEnvio) {
  const std::string cuerpo = "<s:Envelope><s:Body>Cancelado</s:Body></s:Envelope>";
  const struct {
    const char* nombre;
    std::string respuesta;
    std::string error;
  } casos[] = {
      {"301 a otro servidor", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://otro.example/x\r\nContent-Length: 0\r\n\r\n",
       "el PAC respondio con una redireccion (HTTP 301) a http://otro.example/x, que no se sigue"},
      {"302 a un archivo", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
       "el PAC respondio con una redireccion (HTTP 302) a file:///etc/passwd, que no se sigue"},
      {"307 a https", "HTTP/1.1 307 Temporary Redirect\r\nLocation: https://127.0.0.1:1/y\r\nContent-Length: 0\r\n\r\n",
       "el PAC respondio con una redireccion (HTTP 307) a https://127.0.0.1:1/y, que no se sigue"},
      {"308 sin destino", "HTTP/1.1 308 Permanent Redirect\r\nContent-Length: 0\r\n\r\n",
       "el PAC respondio con una redireccion (HTTP 308), que no se sigue"},
      {"dos Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: " +
                                 std::to_string(cuerpo.size()) + "\r\n\r\n" + cuerpo,
       "el PAC respondio con dos encabezados Content-Length"},
      {"una linea de encabezado de 1 MB", "HTTP/1.1 200 OK\r\nX-Relleno: " + std::string(1 << 20, 'a') +
                                              "\r\nContent-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n" + cuerpo,
       "el PAC respondio con una linea de encabezado de mas de 100 KB"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ServidorCrudo servidor(c.respuesta);
    selvar::OpcionesHttp opciones;
    opciones.segundosTotal = 30;
    selvar::HttpCliente cliente(opciones);
    const selvar::RespuestaHttp r = cliente.Post(servidor.Url(), "<a/>", "text/xml");
    EXPECT_FALSE(r.completa);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.enviada) << "the provider got the request: it may have acted on it";
    EXPECT_TRUE(r.cuerpo.empty());
  }
}
