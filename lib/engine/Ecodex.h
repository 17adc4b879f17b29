#pragma once
// Client of the Ecodex stamping services: SOAP 1.1 over HTTP. Every operation asks for a
// security token first and proves itself with the SHA-1 of the integrator identifier and that
// token. No operation throws: each returns true or false and leaves its text in `texto`.

#include <chrono>
#include <string>

#include "engine/ModoServicio.h"
#include "engine/TextoPAC.h"

namespace selvar {

namespace xml {
class XmlDocument;
}

class TEcodexEngine {
 public:
  // Replaces the answer by its useful text (rules and hints of the provider's answers) and
  // returns its class: 0 error, 1 token, 2 stamped document, 3 cancelled document, 4 multiple
  // cancellation accepted, 5 other cancellation sent, 6 acknowledgement, 7 account summary,
  // 8 registration, 9 stamp assignment.
  static int ClasificarRespuesta(std::string& respuesta);

  // `comprobante`: the sealed CFDI's XML text, sent as it is written (its declaration, and its
  // Addenda's bytes, aside); a value holding '<' or '>' is refused before anything is sent. True
  // when a stamped CFDI with a stamp for this very seal came back; `comprobante` then holds it
  // (its Addenda, if it had one, back in place after the stamp) and `texto` the stamped CFDI.
  // False: `comprobante` unchanged.
  bool TimbraXML(ModoServicio modo, std::string& comprobante, const std::string& integrador,
                 const std::string& transaccionID, std::string& texto);
  // The same, with what the caller already read of `comprobante` (`datos.documento`, when set, its
  // parse: without an Addenda, the answer is compared with it). With `timbrado`, a stamped
  // CFDI taken (without an Addenda to put back) also comes back there as XmlDocument parses it;
  // otherwise `timbrado` is left inactive. After false, `fallo` (when given) tells whether the
  // stamping request may have been acted on.
  bool TimbraXML(ModoServicio modo, std::string& comprobante, const pac::DatosComprobante& datos,
                 const std::string& integrador, const std::string& transaccionID, std::string& texto,
                 xml::XmlDocument* timbrado = nullptr, pac::FalloTimbrado* fallo = nullptr);
  // True with "Cancelado" or "Procesando". After a refused cancellation a CancelaOtros
  // request follows for the same folio; the text is the refusal, ended by "; no se sabe si
  // cancelo el CFDI" when that request was sent and its outcome never came back.
  bool CancelaMultiple(ModoServicio modo, const std::string& rfc, const std::string& integrador,
                       const std::string& uuid, std::string& texto);
  bool CancelaOtros(ModoServicio modo, const std::string& rfc, const std::string& integrador,
                    const std::string& uuid, std::string& texto);
  bool RecuperarAcuses(ModoServicio modo, const std::string& rfc, const std::string& integrador,
                       const std::string& uuid, std::string& texto);
  bool EstatusCuenta(ModoServicio modo, const std::string& rfc, const std::string& transaccionID,
                     const std::string& integrador, std::string& texto);
  // With `limite`, the moment by which the caller's checks of the document are due: the call's
  // total time-out covers them too.
  bool ObtenerComprobante(ModoServicio modo, const std::string& rfc, const std::string& transaccionID,
                          const std::string& transaccionOriginal, const std::string& integrador,
                          const std::string& uuid, std::string& texto,
                          std::chrono::steady_clock::time_point* limite = nullptr);
};

// The one client object of the library.
TEcodexEngine& EcodexEngine();

// The integrator identifier of the mode, from the library's settings.
std::string IntegradorEcodex(ModoServicio modo);

}  // namespace selvar
