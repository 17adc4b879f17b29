/*
 * Takes TCFD33 from loading through original string to seal, and judges the results with outside
 * programs: xsltproc for the strings, openssl for the signature, xmllint for the schema.
 * CredencialDe turns a certificate and key pair into the texts that Sellar receives, Sellar writes
 * into the loaded document, and the tests read the outcome back from the root's attributes or the
 * serialized XML. Most seals are given an explicit instant as now, so those results do not change
 * with the day the tests run. Files meant for the external programs go to a scratch folder that is
 * removed with the test.
 */
#include "engine/cfdCore33.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "FacturaDePrueba.h"
#include "Oraculo.h"
#include "engine/cfdCryptoUtils.h"
#include "model/RecepcionDePagos_Obj.h"

using namespace selvar;
using oraculo::Csd;
using oraculo::Ejecutar;

namespace {

// hoja is a file name under sat/xslt. A non-zero exit is recorded as a test failure by Ejecutar,
// yet whatever was printed is still returned, so a broken run usually shows up a second time as a
// mismatch in the caller.
std::string Xsltproc(const std::string& hoja, const std::string& archivo) {
  return Ejecutar("xsltproc " + oraculo::Datos("sat/xslt/" + hoja) + " " + archivo + " 2>/dev/null");
}

// An absent attribute and an empty one both come back as "", so a comparison with "" cannot tell
// them apart.
std::string AtributoRaiz(const TCFD33& cfd, const char* nombre) {
  return cfd.Root.GetAttribute(nombre).value_or("");
}

// What Sellar needs, as text, with an instant that its validity check accepts for this
// certificate.
struct Credencial {
  std::string certificado;
  std::string llave;
  FechaUTC dentroDeVigencia;
};

// The moment the seals below take as now: FacturaDePrueba's Fecha (10:00 in Mexico City), inside the
// current test certificate's validity and after the expired one's.
const FechaUTC kAhora = std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours(16);

// Certificate and key texts of a test CSD, and an instant inside its validity.
Credencial CredencialDe(const std::string& cer, const std::string& key) {
  TX509Certificate c;
  c.LoadFromCertificateFile(cer);
  TPKCS8 k;
  // ASSERT_TRUE only works in functions returning void, so a key that does not open is recorded as
  // a failure and execution goes on.
  EXPECT_TRUE(k.LoadFromKeyFile(key, oraculo::kPassword));
  // One day after NotBefore lies inside the validity even of a certificate that has since expired.
  return {c.CertificateText(), k.PrivateKeyText(), c.NotBefore() + std::chrono::hours(24)};
}

std::vector<std::filesystem::path> Muestras() {
  std::vector<std::filesystem::path> muestras;
  for (const auto& e : std::filesystem::directory_iterator(oraculo::Datos("samples")))
    if (e.path().extension() == ".xml") muestras.push_back(e.path());
  // directory_iterator gives no fixed order; sorting makes the runs and their traces repeatable.
  std::sort(muestras.begin(), muestras.end());
  return muestras;
}

}  // namespace

TEST(TCFD33, DocumentoNuevo) {
  TCFD33 cfd;
  EXPECT_EQ(AtributoRaiz(cfd, "Version"), "3.3");
  // Pins the serialized root exactly, with its namespaces, schemaLocation and attribute order. A
  // search instead of an equality leaves room for whatever surrounds the element, such as an XML
  // declaration.
  EXPECT_NE(cfd.XML().find("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
                           "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd\" Version=\"3.3\"/>"),
            std::string::npos)
      << cfd.XML();
  TCFD33 otro;
  // In turn: no text, an unclosed element, version 3.2, a root outside the cfdi namespace and a
  // path that does not exist. Each is answered with false, not with an exception.
  EXPECT_FALSE(otro.CargarDeTexto(""));
  EXPECT_FALSE(otro.CargarDeTexto("<a>"));
  EXPECT_FALSE(otro.CargarDeTexto("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.2\"/>"));
  EXPECT_FALSE(otro.CargarDeTexto("<Comprobante Version=\"3.3\"/>"));
  EXPECT_FALSE(otro.CargarDeArchivo("/no/existe.xml"));
}

// Original string and stamp original string of every public sample against the transforms,
// and every sample's seal against its own certificate.
TEST(TCFD33, MuestrasContraTransformaciones) {
  oraculo::Carpeta tmp;
  int sellos = 0, timbres = 0;
  for (const auto& ruta : Muestras()) {
    SCOPED_TRACE(ruta.filename().string());
    TCFD33 cfd;
    ASSERT_TRUE(cfd.CargarDeArchivo(ruta.string()));
    const std::string antes = cfd.XML();
    const std::string cadena = cfd.CadenaOriginal();
    EXPECT_EQ(cadena, Xsltproc("cadenaoriginal_3_3.xslt", ruta.string()));
    EXPECT_EQ(cfd.XML(), antes);  // reading creates nothing

    // The signature is verified with the certificate embedded in the sample, over the string
    // computed here. A wrong character in the string would make the check fail even if the
    // stylesheet agreed with it.
    const std::string sello = AtributoRaiz(cfd, "Sello");
    if (!sello.empty()) {
      TX509Certificate propio;
      propio.LoadFromText(AtributoRaiz(cfd, "Certificado"));
      std::vector<unsigned char> firma;
      ASSERT_TRUE(Base64ToBytes(sello, firma));
      EXPECT_TRUE(propio.VerificarFirma(cadena, firma, kSHA256));
      ++sellos;
    }
    const std::string tfd = cfd.CadenaOriginalTFD();
    const std::string xml = cfd.XML();
    if (xml.find("TimbreFiscalDigital") != std::string::npos) {
      // The stamp's stylesheet is run on the stamp alone, so xmllint first cuts that element out
      // of the invoice into a file of its own.
      oraculo::Escribir(tmp / "tfd.xml",
                        Ejecutar("xmllint --xpath '//*[local-name()=\"TimbreFiscalDigital\"]' " + ruta.string()));
      const std::string esperada = Xsltproc("cadenaoriginal_TFD_1_1.xslt", tmp / "tfd.xml");
      // A sample with a Leyenda attribute is not compared with the stylesheet's output; it is held
      // only to the prefix check below.
      if (xml.find("Leyenda=") == std::string::npos) {
        EXPECT_EQ(tfd, esperada);
      }
      EXPECT_TRUE(tfd.starts_with("||1.1|"));
      ++timbres;
    } else {
      EXPECT_EQ(tfd, "");
    }
  }
  // These minimums keep the branches above from being skipped unnoticed, for example if the sealed
  // samples left the folder.
  EXPECT_GE(sellos, 7);
  EXPECT_GE(timbres, 2);
}

// Resealing a sample with the key of its own certificate reproduces its Sello byte for byte.
TEST(TCFD33, SelloReproduceElDeCadaMuestra) {
  int reproducidas = 0;
  for (const auto& ruta : Muestras()) {
    TCFD33 cfd;
    ASSERT_TRUE(cfd.CargarDeArchivo(ruta.string()));
    // Both values are read before Sellar, which writes these attributes again; read afterwards,
    // the seal would be compared with itself.
    const std::string numero = AtributoRaiz(cfd, "NoCertificado");
    const std::string sello = AtributoRaiz(cfd, "Sello");
    // Samples without a seal, or whose private key is not among the test data, cannot be
    // reproduced and are passed over.
    if (sello.empty() || !std::filesystem::exists(Csd(numero, "key"))) continue;
    SCOPED_TRACE(ruta.filename().string());
    const Credencial cred = CredencialDe(Csd(numero, "cer"), Csd(numero, "key"));
    EXPECT_EQ(cfd.Sellar(cred.certificado, cred.llave, cred.dentroDeVigencia), "OK");
    // An RSA signature with PKCS#1 v1.5 padding has no random part, so the same key over the same
    // string must give the same bytes.
    EXPECT_EQ(AtributoRaiz(cfd, "Sello"), sello);
    ++reproducidas;
  }
  EXPECT_GE(reproducidas, 4);
}

// A new invoice sealed with the current test CSD: the original string is the transform's and the
// seal is what openssl makes of it.
TEST(TCFD33, SelloIgualAOpenSSL) {
  oraculo::Carpeta tmp;
  const std::string cer = Csd(oraculo::kVigente, "cer");
  const std::string key = Csd(oraculo::kVigente, "key");
  const Credencial cred = CredencialDe(cer, key);
  TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(oraculo::FacturaDePrueba(3)));
  ASSERT_EQ(cfd.Sellar(cred.certificado, cred.llave, kAhora), "OK");
  EXPECT_EQ(AtributoRaiz(cfd, "NoCertificado"), oraculo::kVigente);
  EXPECT_EQ(AtributoRaiz(cfd, "Certificado"), cred.certificado);
  oraculo::Escribir(tmp / "cfdi.xml", cfd.XML());
  // Taken from the sealed document, since Sellar fills in NoCertificado and that number is part of
  // the original string. The Sello itself is not, so the string is still the one that was signed.
  const std::string cadena = Xsltproc("cadenaoriginal_3_3.xslt", tmp / "cfdi.xml");
  EXPECT_EQ(cfd.CadenaOriginal(), cadena);
  EXPECT_NE(cadena.find("Artículo número 1, acción y diseño"), std::string::npos);  // signed as UTF-8
  oraculo::Escribir(tmp / "cadena.txt", cadena);
  // Leaves the key unencrypted as PEM in the scratch folder, for the signing command below.
  Ejecutar("openssl pkcs8 -inform DER -in " + key + " -passin pass:12345678a -out " + (tmp / "k.pem"));
  // The -w0 option keeps base64 from breaking lines and from ending in a newline, so the output
  // can be compared directly with the attribute.
  EXPECT_EQ(AtributoRaiz(cfd, "Sello"),
            Ejecutar("openssl dgst -sha256 -sign " + (tmp / "k.pem") + " " + (tmp / "cadena.txt") + " | base64 -w0"));
  // An invalid document makes xmllint exit non-zero, which Ejecutar reports. Its messages go to
  // standard error, and 2>&1 brings them into the captured text shown with the failure.
  Ejecutar("xmllint --noout --schema " + oraculo::Datos("sat/xsd/cfdv33.xsd") + " " + (tmp / "cfdi.xml") + " 2>&1");
}

// A payment receipt built through the model's views, with its payments complement from the holder.
TEST(TCFD33, DocumentoConstruidoConElModelo) {
  oraculo::Carpeta tmp;
  TCFD33 cfd;
  const auto& r = cfd.Root;
  r.Set_Serie("P");
  r.Set_Folio("00000007");
  r.Set_Fecha("2026-12-14T09:30:00");
  r.Set_SubTotal("0");
  r.Set_Moneda("XXX");
  r.Set_Total("0");
  r.Set_TipoDeComprobante("P");
  r.Set_LugarExpedicion("06000");
  r.Get_CfdiRelacionados().Set_TipoRelacion("04");
  r.Get_CfdiRelacionados().Add().Set_UUID("11111111-2222-3333-4444-555555555555");
  r.Get_Emisor().Set_Rfc("EKU9003173C9");
  r.Get_Emisor().Set_Nombre("ESCUELA KEMPER URGATE");
  r.Get_Emisor().Set_RegimenFiscal("601");
  r.Get_Receptor().Set_Rfc("XAXX010101000");
  // The repeated and trailing blanks are deliberate: the original string must collapse them to
  // "Cliente con blancos", as checked below, while the document keeps what was set.
  r.Get_Receptor().Set_Nombre("Cliente  con   blancos  ");
  r.Get_Receptor().Set_UsoCFDI("P01");
  const auto concepto = r.Get_Conceptos().Add();
  concepto.Set_ClaveProdServ("84111506");
  concepto.Set_Cantidad("1");
  concepto.Set_ClaveUnidad("ACT");
  concepto.Set_Descripcion("Pago");
  concepto.Set_ValorUnitario("0");
  concepto.Set_Importe("0");

  model::TRecepcionDePagos pagos;
  pagos.Reset();
  const auto pago = pagos.Root.Add();
  pago.Set_FechaPago("2026-12-13T12:00:00");
  pago.Set_FormaDePagoP("03");
  pago.Set_MonedaP("MXN");
  pago.Set_Monto("1160.00");
  const auto docto = pago.Get_DoctoRelacionado().Add();
  docto.Set_IdDocumento("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
  docto.Set_MonedaDR("MXN");
  docto.Set_MetodoDePagoDR("PPD");
  docto.Set_NumParcialidad("1");
  docto.Set_ImpSaldoAnt("1160.00");
  docto.Set_ImpPagado("1160.00");
  docto.Set_ImpSaldoInsoluto("0.00");
  r.SetAttribute("xmlns:pago10", "http://www.sat.gob.mx/Pagos");
  // The payments tree is built apart and hung under Complemento before sealing, because its data
  // belong to the signed string.
  r.Get_Complemento().ChildNodes().Add(pagos.Root);

  const Credencial cred = CredencialDe(Csd(oraculo::kVigente, "cer"), Csd(oraculo::kVigente, "key"));
  ASSERT_EQ(cfd.Sellar(cred.certificado, cred.llave, kAhora), "OK");
  oraculo::Escribir(tmp / "recibo.xml", cfd.XML());
  const std::string cadena = cfd.CadenaOriginal();
  EXPECT_EQ(cadena, Xsltproc("cadenaoriginal_3_3.xslt", tmp / "recibo.xml"));
  EXPECT_NE(cadena.find("|Cliente con blancos|P01|"), std::string::npos) << cadena;
  // The 1.0 is not set anywhere in this test; it comes from the payments holder. The rest shows
  // that the payment and its related document entered the string in order.
  EXPECT_NE(cadena.find("|1.0|2026-12-13T12:00:00|03|MXN|1160.00|aaaaaaaa-"), std::string::npos) << cadena;
  TX509Certificate propio;
  propio.LoadFromText(AtributoRaiz(cfd, "Certificado"));
  std::vector<unsigned char> firma;
  ASSERT_TRUE(Base64ToBytes(AtributoRaiz(cfd, "Sello"), firma));
  EXPECT_TRUE(propio.VerificarFirma(cadena, firma, kSHA256));
}

// What each failing input gives: the seal's text, or the library error that stops before it.
TEST(TCFD33, ErroresDeCertificadoYLlave) {
  oraculo::Carpeta tmp;
  const std::string cer = Csd(oraculo::kVigente, "cer");
  const std::string key = Csd(oraculo::kVigente, "key");
  Ejecutar("openssl x509 -inform DER -in " + cer + " -out " + (tmp / "cert.pem"));
  Ejecutar("openssl pkcs8 -inform DER -in " + key + " -passin pass:12345678a -out " + (tmp / "key.pem"));
  Ejecutar("openssl pkcs12 -export -in " + (tmp / "cert.pem") + " -inkey " + (tmp / "key.pem") +
           " -passout pass: -out " + (tmp / "cert.p12"));
  Ejecutar("openssl pkcs12 -export -in " + (tmp / "cert.pem") + " -inkey " + (tmp / "key.pem") +
           " -passout pass:secreta -out " + (tmp / "cerrado.p12"));
  std::string corrupta = oraculo::Leer(key);
  // Changes one byte in the middle and leaves the length as it was, so the file has the size of a
  // good key but does not open.
  corrupta[corrupta.size() / 2] ^= 0x5A;
  oraculo::Escribir(tmp / "corrupta.key", corrupta);

  struct Caso {
    const char* nombre;
    std::string cer;
    std::string key;
    std::string password;
    bool abreLlave;         // what the key file gives (the jobs answer code 5 when it does not open)
    std::string resultado;  // the seal's text, or the message of the error raised before sealing
    int codigo;             // the library error's code when one is raised, else -1
  };
  // Serves two cases: beside the current certificate it is a mismatched key, and beside its own
  // certificate it is a matching pair that has expired.
  const std::string otroKey = Csd(oraculo::kVencido, "key");
  const Caso casos[] = {
      {"todo en orden (DER)", cer, key, oraculo::kPassword, true, "OK", -1},
      {"certificado PEM", tmp / "cert.pem", key, oraculo::kPassword, true, "OK", -1},
      {"certificado PKCS#12", tmp / "cert.p12", key, oraculo::kPassword, true, "OK", -1},
      {"contraseña equivocada", cer, key, "87654321a", false, "", -1},
      {"llave corrupta", cer, tmp / "corrupta.key", oraculo::kPassword, false, "", -1},
      {"llave de otro certificado", cer, otroKey, oraculo::kPassword, true,
       "El Certificado y la Llave no se corresponden", -1},
      {"certificado vencido", Csd(oraculo::kVencido, "cer"), otroKey, oraculo::kPassword, true,
       "Certificado fuera de vigencia", -1},
      {"PKCS#12 con contraseña", tmp / "cerrado.p12", key, oraculo::kPassword, true,
       "Unable to read certificate from file " + (tmp / "cerrado.p12") + ".", kErrorGeneral},
      {"certificado inexistente", tmp / "no.cer", key, oraculo::kPassword, true,
       "Certificate file not found (" + (tmp / "no.cer") + ")", kErrorGeneral},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCFD33 cfd;
    ASSERT_TRUE(cfd.CargarDeTexto(oraculo::FacturaDePrueba(1)));
    const std::string antes = cfd.XML();
    TPKCS8 k;
    EXPECT_EQ(k.LoadFromKeyFile(c.key, c.password), c.abreLlave);
    // A key that does not open ends its case here, so the resultado and codigo of those rows are
    // not compared.
    if (!c.abreLlave) continue;
    std::string resultado;
    int codigo = -1;
    // Failures arrive in two ways. An unreadable or absent certificate file throws SelvarError,
    // whose code is kept, while a refusal by Sellar is returned as text and leaves codigo at -1.
    try {
      TX509Certificate x;
      x.LoadFromCertificateFile(c.cer);
      resultado = cfd.Sellar(x.CertificateText(), k.PrivateKeyText(), kAhora);
    } catch (const SelvarError& e) {
      resultado = e.what();
      codigo = e.Codigo();
    }
    EXPECT_EQ(resultado, c.resultado);
    EXPECT_EQ(codigo, c.codigo);
    EXPECT_EQ(resultado.find(c.password), std::string::npos);  // no password in any text
    if (resultado != "OK") EXPECT_EQ(cfd.XML(), antes);         // nothing written on a refusal
    else EXPECT_FALSE(AtributoRaiz(cfd, "Sello").empty());
  }
}

// Validity is compared in UTC, strictly, with no extra hour at either end.
TEST(TCFD33, VigenciaEnUTC) {
  const Credencial cred = CredencialDe(Csd(oraculo::kVigente, "cer"), Csd(oraculo::kVigente, "key"));
  TX509Certificate c;
  c.LoadFromText(cred.certificado);
  using std::chrono::seconds;
  struct Caso {
    FechaUTC ahora;
    const char* resultado;
  };
  // Both ends are exclusive: the exact instants NotBefore and NotAfter are refused, and one second
  // inward either way seals. The last case, thirty minutes late, would pass if an hour of
  // tolerance or a clock-change offset slipped into the comparison.
  for (const Caso& caso : {Caso{c.NotBefore(), "Certificado fuera de vigencia"},
                           Caso{c.NotBefore() + seconds(1), "OK"},
                           Caso{c.NotAfter() - seconds(1), "OK"},
                           Caso{c.NotAfter(), "Certificado fuera de vigencia"},
                           Caso{c.NotAfter() + std::chrono::minutes(30), "Certificado fuera de vigencia"}}) {
    // A new document for each instant, so that a seal from an earlier case cannot affect the next.
    TCFD33 cfd;
    ASSERT_TRUE(cfd.CargarDeTexto(oraculo::FacturaDePrueba(1)));
    EXPECT_EQ(cfd.Sellar(cred.certificado, cred.llave, caso.ahora), caso.resultado);
  }
}

TEST(TCFD33, TextosQueNoCarganNoSellan) {
  const Credencial cred = CredencialDe(Csd(oraculo::kVigente, "cer"), Csd(oraculo::kVigente, "key"));
  TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(oraculo::FacturaDePrueba(1)));
  // Texts that do not load are reported by Sellar through its return value, unlike the exceptions
  // from the certificate file above. Each call spoils only one of the two texts, so the message
  // shows which one was at fault.
  EXPECT_EQ(cfd.Sellar("QUJD", cred.llave), "Bad Base64 certificate encoding.");
  EXPECT_EQ(cfd.Sellar(cred.certificado, "QUJD"), "Bad Base64 Private Key encoding.");
  // Checked after both refusals: neither may leave a seal behind in the document.
  EXPECT_EQ(AtributoRaiz(cfd, "Sello"), "");
}
