/*
 * Builds the signed XML that asks for one CFDI to be cancelled. A fixed template gets its date,
 * issuer RFC and folio, the finished text goes to FirmaXML, and the signature it returns is placed
 * just inside the closing tag. Filling must end before signing, since a later change to the text
 * would no longer match what was signed.
 */
#include "engine/CancelaSAT.h"

#include <cctype>
#include <ctime>

#include "engine/cfdCryptoUtils.h"

namespace selvar {

namespace {

constexpr std::string_view kSolicitud =
    "<Cancelacion xmlns=\"http://cancelacfd.sat.gob.mx\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Fecha=\"%fecha%\" RfcEmisor=\"%RfcEmisor%\">"
    "<Folios><UUID>%UUID%</UUID></Folios></Cancelacion>";

// Must stay identical to the end of kSolicitud: its length decides how much is cut off before the
// signature is added.
constexpr std::string_view kCierre = "</Cancelacion>";

// Replaces the first occurrence only; a text without the mark comes back unchanged.
std::string Reemplazar(std::string texto, std::string_view marca, std::string_view valor) {
  const auto pos = texto.find(marca);
  if (pos != std::string::npos) texto.replace(pos, marca.size(), valor);
  return texto;
}

// Attribute value: a quote is escaped too, so no RFC can end the attribute.
std::string EscaparAtributo(std::string_view texto) {
  std::string out;
  for (char c : texto) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

std::string FechaSolicitud(std::chrono::system_clock::time_point ahora) {
  // 0.007 day before the local clock.
  const auto antes = ahora - std::chrono::milliseconds(604800);
  // 604800 ms is 10 min 4.8 s, and floor drops the fraction: 12:00:00 gives 11:49:55.
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(antes));
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

}  // namespace

std::string SolicitudCancelacionSAT(std::string_view certificado, std::string_view llave,
                                    std::string_view rfc, std::string_view uuid,
                                    std::chrono::system_clock::time_point ahora) {
  std::string folio(uuid);
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : folio) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string solicitud = Reemplazar(std::string(kSolicitud), "%fecha%", FechaSolicitud(ahora));
  solicitud = Reemplazar(std::move(solicitud), "%RfcEmisor%", EscaparAtributo(rfc));
  solicitud = Reemplazar(std::move(solicitud), "%UUID%", EscaparAtributo(folio));

  const std::string firma = FirmaXML(solicitud, certificado, llave);
  // Reopens the root element so that the signature becomes its last child, after Folios.
  solicitud.resize(solicitud.size() - kCierre.size());
  return solicitud + firma + std::string(kCierre);
}

std::string SolicitudCancelacionSAT(std::string_view certificado, std::string_view llave,
                                    std::string_view rfc, std::string_view uuid) {
  return SolicitudCancelacionSAT(certificado, llave, rfc, uuid, std::chrono::system_clock::now());
}

}  // namespace selvar
