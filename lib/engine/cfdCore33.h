// The CFDI 3.3 document object: the document with its typed root, its original strings and its seal.
//
// This holds what the original string and the seal need; loading falls back to nothing else, and the
// complement holders, attach operations, saving and the other document operations join it later.
#pragma once

#include <string>

#include "engine/OpenSSLUtils.h"
#include "model/XmlDom.h"
#include "model/cfdv33.h"

namespace selvar {

class TCFD33 {
public:
  // The empty CFDI 3.3 document: root cfdi:Comprobante with xmlns:xsi, xsi:schemaLocation, Version.
  TCFD33();
  TCFD33(const TCFD33&) = delete;
  TCFD33& operator=(const TCFD33&) = delete;
  virtual ~TCFD33() = default;

  // False for an empty text, a text that does not parse, or a document that is no CFDI 3.3.
  bool CargarDeTexto(const std::string& texto);
  // False for a missing file and as CargarDeTexto.
  bool CargarDeArchivo(const std::string& ruta);

  // The original string of the tax authority's transform; reads the document, changes nothing.
  std::string CadenaOriginal() const;
  // "||" Version|UUID|FechaTimbrado|RfcProvCertif|SelloCFD|NoCertificadoSAT "||" of the stamp, each
  // field space-normalised and always written (Leyenda never); empty without a stamp.
  std::string CadenaOriginalTFD() const;

  // Checks the certificate (validity now, key match), writes NoCertificado and Certificado, signs the
  // original string (RSA PKCS#1 v1.5, SHA-256) and writes Sello. "OK", or the reason it did not seal;
  // a failed signature never writes Sello.
  std::string Sellar(const std::string& certificado, const std::string& llave);
  std::string Sellar(const std::string& certificado, const std::string& llave, FechaUTC ahora);
  // The same with the certificate and key already loaded (no second parse of either).
  std::string Sellar(const TX509Certificate& certificado, const TPKCS8& llave, FechaUTC ahora);

  // The whole document as text.
  std::string XML() const { return Document.XML(); }

  xml::XmlDocument Document;
  model::cfdv33::IXMLComprobante Root;
};

}  // namespace selvar
