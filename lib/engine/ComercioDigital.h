#pragma once
// Client of the Comercio Digital stamping services, over HTTPS (peer and host verified). No
// operation throws: each returns true or false and leaves its text in `texto`. An empty
// password makes each operation take the credentials from CredencialesComercioDigital.

#include <string>
#include <vector>

#include "engine/ModoServicio.h"
#include "engine/TextoPAC.h"

namespace selvar {

// Test mode: the generic test RFC. Every "&" of the RFC becomes "%26" (the user name); the
// password: the test password for the generic test RFC, the table's for an RFC of the table,
// else three characters of the RFC from its third one on plus the fixed tail of the settings.
void CredencialesComercioDigital(ModoServicio modo, std::string& rfc, std::string& clave);

// The provider's answers turned into the texts the jobs report.
std::string InterpretarRespuestaCD(const std::string& respuesta);

// The answers as received (header lines, body bytes) read as the operations below read them.
// Stamping: true with the stamp's XML in `texto` only when the provider accepted the document
// and the stamp is the one of `sello`; else false with the provider's reason.
bool RespuestaTimbradoCD(const std::vector<std::string>& encabezados, const std::string& cuerpo,
                         const std::string& sello, std::string& texto,
                         long estado = 200);
// Cancellation: true when the folio is cancelled now or before; `texto` is the answer's text.
bool RespuestaCancelacionCD(const std::string& cuerpo, std::string& texto);
// Balance: true when the result code is "000"; `texto` is the balance line or the reason.
bool RespuestaSaldoCD(const std::vector<std::string>& encabezados, const std::string& cuerpo, std::string& texto);

// `comprobante`: the sealed CFDI's XML text; its root element is sent as it is written, without
// its Addenda's bytes, and is not changed.
// True with the stamp's XML (tfd:TimbreFiscalDigital) in `texto`, only when that stamp
// belongs to the document's seal. After false, `fallo` (when given) tells whether the request
// may have been acted on.
bool TimbrarComercioDigital(ModoServicio modo, const std::string& comprobante, const std::string& rfc,
                            const std::string& clave, std::string& texto, pac::FalloTimbrado* fallo = nullptr);

// Builds the tax authority's signed cancellation request for the certificate text, the private
// key text, the issuer's RFC and the UUID, and sends it. True when the answer reports the folio
// cancelled now or before; `texto` is then the whole answer (the local acknowledgement).
bool CancelarComercioDigital(ModoServicio modo, const std::string& rfc, const std::string& uuid,
                             const std::string& certificado, const std::string& llave, const std::string& clave,
                             std::string& texto);

// Sends `solicitud`, an already signed cancellation request. True when the answer
// reports the folio cancelled now or before; `texto` is then the whole answer.
bool EnviarCancelacionComercioDigital(ModoServicio modo, const std::string& rfc, const std::string& solicitud,
                                      const std::string& clave, std::string& texto);

// True when the result code is "000"; the text is the balance line or the reason.
bool SaldoComercioDigital(ModoServicio modo, const std::string& rfc, const std::string& clave, std::string& texto);

}  // namespace selvar
