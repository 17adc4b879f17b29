// Library state, result codes, the one library exception, and the log.
//
// Every failure inside Selvar is a SelvarError carrying a result code (0..7), the error
// text and a detail text. Jobs normally fail through RaiseError, which records the code
// and texts in the library state, logs "ERROR FATAL : ..." and throws. Lower layers
// (crypto, XML, generation) may also throw SelvarError directly; the export gate then
// records it the same way. Any other exception caught by the gate leaves the state as the
// job had it (code 7 once the job frame has started, texts untouched).
//
// No text given to SelvarError, RaiseError or WriteLog may hold a password or key material:
// they end up in the log, the job file and the caller's message boxes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace selvar {

// Result codes of every job; the values cross the library boundary, never renumber.
enum CodigoError : std::uint8_t {
  kExito = 0,
  kArchivoNoEncontrado = 1,
  kFaltanDatos = 2,
  kErrorCertificado = 3,
  kCertificadoVencido = 4,
  kErrorLlavePrivada = 5,
  kVersionInvalida = 6,
  kErrorGeneral = 7,
};

// The fixed text of a code; "Otro error no determinado" for any value outside 0..7.
const char* TextoError(std::uint8_t codigo);

// The one exception type of the library.
class SelvarError : public std::runtime_error {
 public:
  // Message is the code's table text.
  SelvarError(std::uint8_t codigo, std::string detalle);
  // Message chosen by the thrower (jobs that set their own error text).
  SelvarError(std::uint8_t codigo, const std::string& mensaje, std::string detalle);
  // The detail as the log shows it, when it differs (a provider's text inside it stays on its line).
  void FijarDetalleEnBitacora(std::string texto) { detalleEnBitacora_ = std::move(texto); }
  const std::string& DetalleEnBitacora() const noexcept {
    return detalleEnBitacora_.empty() ? detalle_ : detalleEnBitacora_;
  }

  std::uint8_t Codigo() const noexcept { return codigo_; }
  const std::string& Mensaje() const noexcept { return mensaje_; }
  const std::string& Detalle() const noexcept { return detalle_; }
  // True once the state and the log hold this failure (RaiseError, or the export gate).
  bool Registrado() const noexcept { return registrado_; }
  void MarcarRegistrado() noexcept { registrado_ = true; }

 private:
  std::uint8_t codigo_;
  std::string mensaje_;
  std::string detalle_;
  std::string detalleEnBitacora_;
  bool registrado_ = false;
};

// Process-wide state reported through the getter exports. Not thread-safe: the library
// serves one caller thread, one call at a time.
struct EstadoSelvar {
  std::uint8_t ErrorCode = kErrorGeneral;
  std::string ErrorMsg;
  std::string ErrorMsgExt;
  std::string LastCadenaOriginal;
  std::string LastSelloDigital;
  // Folder (with trailing '/') where the library keeps its local cancellation
  // acknowledgements: the host executable's folder when writable, else the per-user data
  // folder.
  std::string HostFolder;
};

EstadoSelvar& Estado();

// Records code, table text and detail in the state, logs "ERROR FATAL : " + text + " : " +
// detail, and throws SelvarError.
[[noreturn]] void RaiseError(std::uint8_t codigo, const std::string& detalle);
// The same, with the detail as the log shows it: the detail holds a provider's text, whose own
// line ends the log line shows escaped (EnUnaLinea).
[[noreturn]] void RaiseError(std::uint8_t codigo, const std::string& detalle, const std::string& enBitacora);

// A text from outside (a provider's answer or message) as it goes into a log line: each CR and
// LF written as the two characters \r and \n, so it can never start a line of its own that would
// pass for one of the library's.
std::string EnUnaLinea(const std::string& texto);

// Records an exception that did not come through RaiseError (state and log), once.
void RegistrarError(SelvarError& error);

// Full path of "bitacora de proceso.txt" in the library's private temporary folder.
std::string RutaBitacora();

// Appends one line "dd/mmm hh:nn:ss  message" to the log, emptying it first when it holds
// more than 10000 lines or 8 MiB. The message's own line breaks (the library's texts) start new
// lines; a provider's text goes in through EnUnaLinea. A log that cannot be continued starts
// over; one that cannot be written at all (a folder holding files at its path) loses the line:
// the log never stops a job. Throws std::runtime_error only when the private temporary folder
// itself is refused (it holds the job files too).
void WriteLog(const std::string& mensaje);

// One job's span for the log: its path is found once, and the file stays open from the job's
// first line to its end (each line still checks that the file is the one left by the line
// before). Outside such a span every line finds and opens the log afresh.
class BitacoraDeUnJob {
 public:
  BitacoraDeUnJob() noexcept;
  ~BitacoraDeUnJob();
  BitacoraDeUnJob(const BitacoraDeUnJob&) = delete;
  BitacoraDeUnJob& operator=(const BitacoraDeUnJob&) = delete;
};

}  // namespace selvar
