// The CFDI 3.3 document object: the document with its typed root, the nineteen complement holders,
// loading and saving, the attachment of complements, the original strings and the seal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/OpenSSLUtils.h"
#include "model/AcreditamientoIEPS_Obj.h"
#include "model/Aerolineas_Obj.h"
#include "model/CFDIRegistroFiscal_Obj.h"
#include "model/ComercioExterior11_Obj.h"
#include "model/Divisas_Obj.h"
#include "model/Donat_Obj.h"
#include "model/INE_Obj.h"
#include "model/ImpLocal_Obj.h"
#include "model/LeyendasFiscales_Obj.h"
#include "model/Nomina_Obj.h"
#include "model/Notarios_Obj.h"
#include "model/RecepcionDePagos_Obj.h"
#include "model/SPC_Obj.h"
#include "model/Timbre11_Obj.h"
#include "model/VehiculoUsado_Obj.h"
#include "model/VentaVehiculos_Obj.h"
#include "model/XmlDom.h"
#include "model/cfdv33.h"
#include "model/detallista_Obj.h"
#include "model/iedu_Obj.h"
#include "model/psgecfd_Obj.h"

namespace selvar {

// Where a complement is declared on the CFDI root: its prefix, its namespace and schema paths under
// the tax authority's host, and the schema file name whose presence in xsi:schemaLocation means
// the pair is already there.
struct DeclaracionComplemento {
  std::string_view prefijo;
  std::string_view rutaNamespace;   // "/implocal"
  std::string_view archivoEsquema;  // "implocal.xsd"
  std::string_view rutaEsquema;     // "/sitio_internet/cfd/implocal/implocal.xsd"
};

class TCFD33 {
public:
  // The empty CFDI 3.3 document: root cfdi:Comprobante with xmlns:xsi, xsi:schemaLocation, Version;
  // every holder with its empty complement.
  TCFD33();
  TCFD33(const TCFD33&) = delete;
  TCFD33& operator=(const TCFD33&) = delete;
  virtual ~TCFD33() = default;

  // False for an empty text, a text that parses neither as it is nor read as Windows-1252, or a
  // document that is no CFDI 3.3 (no "Comprobante", no Version="3.3", root of another name or
  // namespace). After a false the document is undefined: load again before using it. Every
  // character is kept, blank text beside elements too: the seal may cover it.
  bool CargarDeTexto(const std::string& texto);
  // The same, taking `analizado` (active: `texto` as XmlDocument parsed it keeping its blanks)
  // instead of parsing the text again; one parsed without them is not taken.
  bool CargarDeTexto(const std::string& texto, xml::XmlDocument&& analizado);
  // False for a missing file, one that is no regular file or holds more than kTamMaximoArchivo
  // bytes, and as CargarDeTexto. The root's Addenda is also kept as the file wrote it, for the
  // saves that follow (later loads from a text keep it too). With `conservarRaiz`, the root
  // element as the file wrote it is kept too (RaizEscrita).
  bool CargarDeArchivo(const std::string& ruta, bool conservarRaiz = false);
  // The root element of the file last loaded with `conservarRaiz`, byte for byte as that file
  // wrote it (its line ends, quotes, references and Addenda included; what stands before and after
  // the root, a BOM and the declaration among it, is not part of it): what a provider is sent of a
  // sealed file. Only a file in UTF-8, read as it stands, gives it. Every load, Sellar and the
  // operations here that change the document (attaching, Complemento, QuitarAddenda, a move of
  // the Addenda) forget it; a change made through Root or a node it gives is not seen, so a
  // caller that makes one no longer uses it.
  const std::optional<std::string>& RaizEscrita() const { return raizEscrita_; }
  // Writes the whole document in the encoding its declaration names (UTF-8 for a new one), every
  // line break outside the root written CR LF, the file ending with CR LF after the root's closing
  // tag. An existing file is replaced only once the new one is written whole. Raises XmlError
  // when the file cannot be written. A document in UTF-8 whose last element is still the Addenda
  // of the file last loaded, unchanged, under the same namespaces, gets that Addenda's own bytes
  // (its line ends, quotes and references as the issuer wrote them).
  void GuardarEnArchivo(const std::string& ruta) const;
  // The same, always in UTF-8 under a declaration that names it, whatever the loaded document
  // declared: how a stamped CFDI is stored.
  void GuardarEnArchivoUTF8(const std::string& ruta) const;

  // The original string of the tax authority's transform; reads the document, changes nothing.
  std::string CadenaOriginal() const;
  // "||" Version|UUID|FechaTimbrado|RfcProvCertif|SelloCFD|NoCertificadoSAT "||" of the stamp, each
  // field space-normalised and always written (Leyenda never); empty without a stamp. Loads the
  // stamp into Timbre11 (as TieneTimbre).
  std::string CadenaOriginalTFD() const;

  // Whether a child of Complemento has a name containing `nombreCalificado` (case counts). The
  // last such child of a known complement is loaded into its holder; an unknown name loads
  // nothing. Creates nothing in the document. A child its holder cannot parse raises XmlError.
  bool CargarComplemento(const std::string& nombreCalificado) const;
  // CargarComplemento("tfd:TimbreFiscalDigital").
  bool TieneTimbre() const;
  // Whether the root has an Addenda child in the CFDI namespace.
  bool TieneAddenda() const;
  // Removes the root's Addenda and a root child DEERE (any namespace); nothing when absent.
  void QuitarAddenda();
  // Moves the root's Addenda (when there is one) to be the root's last element, after a
  // Complemento that was created later. Nothing else moves.
  void AddendaAlFinal();
  // Eight digits 1-9 from the upper-case SHA-1 of Folio (or Fecha when the root has no Folio
  // attribute) + Emisor Rfc + Receptor Rfc + Total. Reads without creating anything.
  std::string CalcularTransaccionID() const;

  // Checks the certificate (validity now, key match), writes NoCertificado and Certificado, signs the
  // original string (RSA PKCS#1 v1.5, SHA-256) and writes Sello. "OK", or the reason it did not seal;
  // a failed signature never writes Sello.
  std::string Sellar(const std::string& certificado, const std::string& llave);
  std::string Sellar(const std::string& certificado, const std::string& llave, FechaUTC ahora);
  // The same with the certificate and key already loaded (no second parse of either).
  std::string Sellar(const TX509Certificate& certificado, const TPKCS8& llave, FechaUTC ahora);
  // The original string the last "OK" of Sellar signed (empty before one): the document's own
  // for as long as nothing but Sello changes in it.
  const std::string& CadenaSellada() const { return cadenaSellada_; }

  // Attach operations: each declares its complement on the root (schema pair and namespace, when
  // missing) and appends a copy of its holder's root as the last child of Complemento (created when
  // missing, before an Addenda). No test for one of the same kind already there.
  void InsertarImpuestosLocales();
  void InsertarDonatarias();
  void InsertarLeyendasFiscales();
  void InsertarNomina();
  void InsertarPagos();
  void InsertarNotariosPublicos();
  void InsertarServicioParcial();
  void InsertarVehiculoUsado();
  void InsertarComercioExterior();
  void InsertarINE();
  void InsertarTimbre();

  // Adds the schema pair to xsi:schemaLocation when its schema file name is not in it, and
  // xmlns:prefix when the root lacks it. For complements attached elsewhere (concept level).
  void DeclararComplemento(const DeclaracionComplemento& declaracion);
  // The root's Complemento, created when missing (before an Addenda, so the document stays valid).
  xml::Element Complemento();

  // The whole document as text.
  std::string XML() const { return Document.XML(); }

  xml::XmlDocument Document;
  model::cfdv33::IXMLComprobante Root;

  // The holders answer what the read-only operations load into them, so reading a const
  // document may change them.
  mutable model::TIedu Iedu;
  mutable model::TVentaVehiculos VentaVehiculos;
  mutable model::TAcreditamientoIEPS AcreditamientoIEPS;
  mutable model::TPSGECFD PSGECFD;
  mutable model::TDetallista Detallista;
  mutable model::TImpuestoLocal ImpuestoLocal;
  mutable model::TDonatarias Donatarias;
  mutable model::TDivisas Divisas;
  mutable model::TLeyendasFiscales LeyendasFiscales;
  mutable model::TNomina Nomina;
  mutable model::TRecepcionDePagos RecepcionDePagos;
  mutable model::TNotarios Notarios;
  mutable model::TSPC SPC;
  mutable model::TAerolineas Aerolineas;
  mutable model::TVehiculoUsado VehiculoUsado;
  mutable model::TComercioExterior ComercioExterior;
  mutable model::TINE INE;
  mutable model::TCFDIRegistroFiscal CFDIRegistroFiscal;
  mutable model::TTimbre11 Timbre11;

private:
  // The root's Addenda of the file last loaded: its bytes there (in UTF-8), its serialisation as
  // loaded, and the root's namespace bindings around it (prefix, "" the default; namespace, ""
  // none), which its bytes may rely on.
  struct AddendaEscrita {
    std::string bytes;
    std::string forma;
    std::vector<std::pair<std::string, std::string>> espacios;
  };

  std::string cadenaSellada_;
  std::optional<AddendaEscrita> addendaEscrita_;
  std::optional<std::string> raizEscrita_;
  // The last load read the text as it stands (not as Windows-1252).
  bool leidoTalCual_ = false;
  void Adjuntar(const xml::Node& raizComplemento, const DeclaracionComplemento& declaracion);
  void Guardar(const std::string& ruta, bool siempreUTF8) const;
  void RecordarAddendaEscrita(const std::string& texto);
  void RecordarRaizEscrita(const std::string& texto);
  // The document's text with the Addenda of the file last loaded written as that file wrote it,
  // when the document still holds it unchanged as its last element; nothing otherwise.
  std::optional<std::string> ConAddendaEscrita(bool declaracion) const;
};

// The eight digits of a transaction number taken from a hexadecimal digest: its digits 1 to 9 in
// order; when it holds fewer than eight, the scan goes on over the SHA-1 of the digest text, and so
// on, so the result is always eight digits and always the same for the same digest.
std::string DigitosDeTransaccion(const std::string& digestoHex);

}  // namespace selvar
