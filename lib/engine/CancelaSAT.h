// The tax authority's request to cancel one stamped CFDI, signed by the issuer.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace selvar {

// The signed request for the certificate text, the key's private-key text, the issuer's RFC and
// the folio (upper-cased in the request). Raises EOpenSSL when it cannot be signed: no unsigned
// request ever leaves here.
std::string SolicitudCancelacionSAT(std::string_view certificado, std::string_view llave,
                                    std::string_view rfc, std::string_view uuid);

// The same at a given instant: Fecha is its local time minus 0.007 day.
std::string SolicitudCancelacionSAT(std::string_view certificado, std::string_view llave,
                                    std::string_view rfc, std::string_view uuid,
                                    std::chrono::system_clock::time_point ahora);

}  // namespace selvar
