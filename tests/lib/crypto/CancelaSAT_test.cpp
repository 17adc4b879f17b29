#include "engine/CancelaSAT.h"

#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "Oraculo.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdCryptoUtils.h"

using namespace selvar;
using oraculo::Csd;
using oraculo::Ejecutar;

namespace {

struct Credenciales {
  std::string certificado;
  std::string llave;
  std::string pem;
};

Credenciales Cargar(const std::string& numero) {
  TX509Certificate c;
  c.LoadFromCertificateFile(Csd(numero, "cer"));
  TPKCS8 k;
  EXPECT_TRUE(k.LoadFromKeyFile(Csd(numero, "key"), oraculo::kPassword));
  return {c.CertificateText(), k.PrivateKeyText(), c.CertificatePEM()};
}

std::string Entre(const std::string& texto, const std::string& a, const std::string& b) {
  const auto i = texto.find(a);
  if (i == std::string::npos) return {};
  const auto j = texto.find(b, i + a.size());
  return texto.substr(i + a.size(), j - i - a.size());
}

// xmlsec1 checks the signature with the certificate's key alone (no chain to a trusted root).
std::string Verificar(const oraculo::Carpeta& tmp, const std::string& solicitud, const std::string& pem) {
  oraculo::Escribir(tmp / "solicitud.xml", solicitud);
  oraculo::Escribir(tmp / "cert.pem", pem);
  return "xmlsec1 --verify --enabled-key-data rsa --pubkey-cert-pem " + (tmp / "cert.pem") + " " +
         (tmp / "solicitud.xml") + " 2>&1";
}

}  // namespace

TEST(SolicitudCancelacionSAT, VerificaConXmlsec) {
  const auto cred = Cargar(oraculo::kVigente);
  oraculo::Carpeta tmp;
  struct Caso {
    const char* rfc;
    const char* uuid;
    const char* rfcEscrito;
  };
  for (const Caso& caso : {Caso{"EKU9003173C9", "6a7b1c2d-0000-4e5f-8a9b-0c1d2e3f4a5b", "EKU9003173C9"},
                           Caso{"H&E951128469", "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", "H&amp;E951128469"},
                           Caso{"HAÑ930228SM9", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", "HAÑ930228SM9"}}) {
    SCOPED_TRACE(caso.rfc);
    const std::string s = SolicitudCancelacionSAT(cred.certificado, cred.llave, caso.rfc, caso.uuid);
    std::string salida;
    EXPECT_EQ(oraculo::Correr(Verificar(tmp, s, cred.pem), salida), 0) << salida << "\n" << s;
    EXPECT_NE(salida.find("OK"), std::string::npos) << salida;

    std::string folio = caso.uuid;
    for (char& c : folio) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Entre(s, "<UUID>", "</UUID>"), folio);
    EXPECT_EQ(Entre(s, "RfcEmisor=\"", "\""), caso.rfcEscrito);
    // Signature is the last child, after Folios; the key information names the certificate.
    EXPECT_NE(s.find("</Folios><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo"), std::string::npos);
    EXPECT_TRUE(s.ends_with("</KeyInfo></Signature></Cancelacion>"));
    EXPECT_EQ(Entre(s, "<X509SerialNumber>", "<"), oraculo::kVigente);
    EXPECT_EQ(Entre(s, "<X509Certificate>", "<"), cred.certificado);
    // The request without its signature is already canonical: DigestValue is the SHA-1 of its text.
    const auto inicio = s.find("<Signature");
    const auto fin = s.find("</Signature>") + std::string("</Signature>").size();
    const std::string sinFirma = s.substr(0, inicio) + s.substr(fin);
    EXPECT_EQ(Entre(s, "<DigestValue>", "<"), Base64Digest(sinFirma, kSHA1));

    // Any change to the signed content breaks the signature.
    std::string alterada = s;
    alterada.replace(alterada.find("<UUID>") + 6, 1, "F");
    // xmlsec1's own reason: the reference's digest no longer matches (not a missing tool or a bad file).
    EXPECT_NE(oraculo::Correr(Verificar(tmp, alterada, cred.pem), salida), 0) << salida;
    EXPECT_NE(salida.find("data and digest do not match"), std::string::npos) << salida;
    EXPECT_NE(salida.find("\nFAIL\nSignedInfo References (ok/all): 0/1\n"), std::string::npos) << salida;
  }
}

TEST(SolicitudCancelacionSAT, OtroCertificadoNoVerifica) {
  const auto cred = Cargar(oraculo::kVigente);
  const auto otro = Cargar(oraculo::kVencido);
  oraculo::Carpeta tmp;
  const std::string s = SolicitudCancelacionSAT(cred.certificado, cred.llave, "EKU9003173C9", "A-B");
  std::string salida;
  // The digest still matches; the signature does not verify with the other certificate's key.
  EXPECT_NE(oraculo::Correr(Verificar(tmp, s, otro.pem), salida), 0) << salida;
  EXPECT_NE(salida.find("signature verification failed"), std::string::npos) << salida;
  EXPECT_NE(salida.find("\nFAIL\nSignedInfo References (ok/all): 1/1\n"), std::string::npos) << salida;
}

TEST(SolicitudCancelacionSAT, FechaDiezMinutosAntes) {
  const auto cred = Cargar(oraculo::kVigente);
  // 00:05:00 local time (the tests run in America/Mexico_City, UTC-6 all year since 2022).
  using namespace std::chrono;
  const auto ahora = sys_days{year{2026} / 3 / 1} + hours{6} + minutes{5};
  const std::string s = SolicitudCancelacionSAT(cred.certificado, cred.llave, "EKU9003173C9", "x", ahora);
  EXPECT_EQ(Entre(s, "Fecha=\"", "\""), "2026-02-28T23:54:55");
}

// A request that cannot be signed is never produced.
TEST(SolicitudCancelacionSAT, SinFirmaNoHaySolicitud) {
  const auto cred = Cargar(oraculo::kVigente);
  struct Caso {
    const char* nombre;
    std::string certificado;
    std::string llave;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"sin certificado", "", cred.llave, "XMLSignature. Error en Certificado"},
      {"sin llave", cred.certificado, "", "XMLSignature. Error en Llave"},
      {"certificado dañado", "QUJD", cred.llave, "Bad Base64 certificate encoding."},
      {"llave dañada", cred.certificado, "QUJD", "Bad Base64 Private Key encoding."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    try {
      SolicitudCancelacionSAT(c.certificado, c.llave, "EKU9003173C9", "x");
      ADD_FAILURE() << "a request was produced";
    } catch (const EOpenSSL& e) {
      EXPECT_STREQ(e.what(), c.mensaje);
    }
    // The signature routine on its own gives the error text in place of a signature.
    const std::string texto = XMLSignature("<a></a>", c.certificado, c.llave);
    EXPECT_EQ(texto.find("<Signature"), std::string::npos);
    EXPECT_NE(texto.find(c.mensaje), std::string::npos) << texto;
  }
}
