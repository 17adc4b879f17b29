// The Comercio Digital client against the fake provider over HTTPS with a test CA.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "CarpetaDePrueba.h"
#include "FakePac.h"
#include "engine/ComercioDigital.h"
#include "engine/OpenSSLUtils.h"
#include "engine/TextoPAC.h"
#include "engine/cfdUtils.h"

using namespace quenta::prueba;
using selvar::ModoServicio;

namespace {

// A signed CFDI: in test mode the fake stamps it as it is, so a test that expects a refusal of
// this sample must cause that refusal itself, with a programmed answer, a wrong password or other
// settings.
const char* const kMuestra = "cfdi33_ingreso_descuentos_signed.xml";
// Issuer with a row in the client's password table. The first certificate loaded in the signed
// cancellation test belongs to it, which is why that cancellation gets 201.
const char* const kRfc = "EKU9003173C9";

// Returns a new string, so a test can edit its copy of the sample and still compare it with the
// file's content.
std::string Muestra(const std::string& nombre) { return LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/" + nombre); }

// Gives each test its own fake provider and a settings file that points the client at it. ajustes_
// stays a member so that a test can change one value and write the file again.
class ComercioDigitalTest : public ::testing::Test {
 protected:
  // The order matters: the fake must exist before its URL, CA bundle and folder can be put in the
  // settings, and the file is written last, once the settings are complete.
  void SetUp() override {
    // Pairs the fake accepts, as user:password. The user with an ampersand is listed as "%26"
    // because that is how the client sends it. The last pair has no row in the client's table, so
    // the client works out a different password for it; the balance test relies on that mismatch.
    FakePac::Opciones o;
    o.credenciales = {"AAA010101AAA:QXZ", "EKU9003173C9:Tabla1234", "H%26E951128469:Amp#12345",
                      "XIQB891116QE4:Otra1234"};
    fake_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, o);
    ajustes_.comercioDigital = fake_->Url();
    ajustes_.caBundle = fake_->CaBundle();
    // The client's own table, with "|" between user and password where the fake's list uses ":".
    // An RFC missing here gets a password built from its own characters.
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234", "H%26E951128469|Amp#12345"};
    Escribir();
  }
  // Changing ajustes_ has no effect on the client until this writes the file again, so a test that
  // alters a setting must call it before its next request.
  void Escribir() { EscribirAjustesPrueba(fake_->Carpeta() + "/Selvar.ini", ajustes_); }

  std::unique_ptr<FakePac> fake_;
  AjustesPrueba ajustes_;
};

// Checks how user and password are chosen without any network. Test mode gives one generic pair
// whatever the RFC; production looks the RFC up in the table and otherwise builds a password.
TEST(ComercioDigitalCredenciales, ReglaDeUsuarioYClave) {
  AjustesPrueba a;
  a.credenciales = {"EKU9003173C9|Tabla1234", "H%26E951128469|Amp#12345"};
  // Ending of the built passwords; RFCs found in the table do not use it.
  a.sufijoClave = "Zq9!";
  // In a folder of its own: the passwords' key file goes beside the settings file.
  CarpetaDePrueba dir;
  const std::string ruta = dir / "Selvar.ini";
  EscribirAjustesPrueba(ruta, a);
  struct Caso {
    ModoServicio modo;
    std::string rfc, usuario, clave;
  };
  // A built password is the third to fifth characters of the RFC followed by the suffix:
  // "XIQB891116QE4" gives "QB8" and "eku9003173C9" gives "u90", each with the suffix after it. For
  // the lookup "&" is written "%26", so "H&E951128469" finds its row.
  const std::vector<Caso> casos = {
      {ModoServicio::Pruebas, "EKU9003173C9", "AAA010101AAA", "QXZ"},
      {ModoServicio::Pruebas, "H&E951128469", "AAA010101AAA", "QXZ"},
      {ModoServicio::Produccion, "AAA010101AAA", "AAA010101AAA", "QXZ"},
      {ModoServicio::Produccion, "EKU9003173C9", "EKU9003173C9", "Tabla1234"},
      {ModoServicio::Produccion, "eku9003173C9", "eku9003173C9", "u90Zq9!"},  // the table compares exactly
      {ModoServicio::Produccion, "H&E951128469", "H%26E951128469", "Amp#12345"},
      {ModoServicio::Produccion, "XIQB891116QE4", "XIQB891116QE4", "QB8Zq9!"},
  };
  for (const auto& c : casos) {
    // Both are in-out arguments: rfc goes in as the issuer and comes back as the user name, hence
    // the copy of c.rfc. An empty clave asks for the password to be chosen.
    std::string rfc = c.rfc, clave;
    selvar::CredencialesComercioDigital(c.modo, rfc, clave);
    EXPECT_EQ(rfc, c.usuario) << c.rfc;
    EXPECT_EQ(clave, c.clave) << c.rfc;
  }
  ::unsetenv("SELVAR_AJUSTES");
}

// Runs the interpreter on bare texts, one per rule. What no rule recognises, like the last case,
// comes back unchanged, so the caller still has something to show.
TEST(ComercioDigitalInterprete, CadaRegla) {
  // 201 and 202 return the whole answer because it is the receipt of a successful cancellation;
  // 203 to 205 and the CodEstatus values become a short text. With an empty saldo the body decides
  // between an unknown issuer and a wrong password.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"<alta_empresaResult>Alta OK</alta_empresaResult>", "Alta OK"},
      {"<r><alta_timbresResult>10 timbres</alta_timbresResult></r>", "10 timbres"},
      {"<container><saldo></saldo><body>Usuario Invalido</body></container>",
       "Timbres Disponibles (PAC de Respaldo) : (Emisor no registrado)"},
      {"<container><saldo></saldo><body>Usuario o Password invalido</body></container>",
       "Timbres Disponibles (PAC de Respaldo) : (Password Invalido)"},
      {"<container><saldo>120</saldo><body></body></container>", "Timbres Disponibles (PAC de Respaldo) : 120"},
      {"<Acuse><EstatusUUID>201</EstatusUUID></Acuse>", "<Acuse><EstatusUUID>201</EstatusUUID></Acuse>"},
      {"<Acuse><EstatusUUID>202</EstatusUUID></Acuse>", "<Acuse><EstatusUUID>202</EstatusUUID></Acuse>"},
      {"<EstatusUUID>203</EstatusUUID>", "203.No corresponde al emisor"},
      {"<EstatusUUID>204</EstatusUUID>", "204.No aplicable para cancelacion"},
      {"<EstatusUUID>205</EstatusUUID>", "205.No existe"},
      {"<Acuse CodEstatus=\"301\"/>", "301.XML mal formado"},
      {"<Acuse CodEstatus=\"302\"/>", "302.Sello mal formado o invalido"},
      {"<Acuse CodEstatus=\"303\"/>", "303.Sello no corresponde al emisor"},
      {"<Acuse CodEstatus=\"304\"/>", "304.Certificado revocado o caduco"},
      {"<r><mensaje>Usuario bloqueado</mensaje></r>", "Usuario bloqueado"},
      {"<cancela_uuidResult>En proceso</cancela_uuidResult>", "En proceso"},
      {"<html>The resource cannot be found.</html>", "CDPAC HTML 404"},
      {"<html>Server Error in '/' Application</html>", "CDPAC HTML 404"},
      {"otra cosa", "otra cosa"},
  };
  for (const auto& [respuesta, mensaje] : casos) EXPECT_EQ(selvar::InterpretarRespuestaCD(respuesta), mensaje);
}

TEST_F(ComercioDigitalTest, TimbraEnPruebasConElUsuarioGenerico) {
  const std::string cfdi = Muestra(kMuestra);
  // Output of the call: the stamp on success, the reason on failure. That is why the assertions
  // print it.
  std::string texto;
  ASSERT_TRUE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, cfdi, kRfc, "", texto)) << texto;
  EXPECT_EQ(fake_->Ruta(0), "/timbre/timbrarV5.aspx");
  // The generic user goes in the header although the call was given kRfc: in test mode the issuer
  // does not choose the credentials.
  EXPECT_EQ(fake_->Encabezado(0, "usrws"), "AAA010101AAA");
  EXPECT_EQ(fake_->Encabezado(0, "pwdws"), "QXZ");
  EXPECT_EQ(fake_->Encabezado(0, "tipo"), "TIMBRE");
  EXPECT_EQ(fake_->Encabezado(0, "Content-Type"), "text/plain");
  // rfind with position 0 matches only at the start, so this is a prefix test. It fixes the
  // declaration, its line end and the root element that must follow at once.
  EXPECT_EQ(fake_->Cuerpo(0).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<cfdi:Comprobante ", 0), 0u);

  // The text is the stamp alone, genuine and for this document's seal.
  EXPECT_EQ(texto.rfind("<tfd:TimbreFiscalDigital ", 0), 0u) << texto;
  // The stamp repeats the seal of the document it was made for; equal seals show that it belongs
  // to this CFDI and not to another.
  EXPECT_EQ(selvar::pac::SelloCFDDeTimbre(texto), selvar::pac::LeerComprobante(cfdi).sello);
  std::string detalle;
  EXPECT_TRUE(TimbreVerifica(texto, fake_->Carpeta(), detalle)) << detalle;
}

// Only the headers sent are under test, so the results of both stampings are ignored. Index -1
// reads the latest request.
TEST_F(ComercioDigitalTest, EnProduccionUsaLaTablaYEscapaElAmpersand) {
  std::string texto;
  selvar::TimbrarComercioDigital(ModoServicio::Produccion, Muestra(kMuestra), kRfc, "", texto);
  EXPECT_EQ(fake_->Encabezado(-1, "usrws"), "EKU9003173C9");
  EXPECT_EQ(fake_->Encabezado(-1, "pwdws"), "Tabla1234");
  selvar::TimbrarComercioDigital(ModoServicio::Produccion, Muestra(kMuestra), "H&E951128469", "", texto);
  EXPECT_EQ(fake_->Encabezado(-1, "usrws"), "H%26E951128469");
  // In a header the "#" travels as it is; in the query of a cancellation or balance request the
  // same password needs "%23".
  EXPECT_EQ(fake_->Encabezado(-1, "pwdws"), "Amp#12345");
}

TEST_F(ComercioDigitalTest, LaAddendaNoViajaYElDocumentoNoCambia) {
  std::string cfdi = Muestra(kMuestra);
  // Replacing zero characters inserts the Addenda just before the root's closing tag. It declares
  // its own prefix, so the document stays well formed.
  cfdi.replace(cfdi.rfind("</cfdi:Comprobante>"), 0, "<cfdi:Addenda><x:Y xmlns:x=\"urn:x\"/></cfdi:Addenda>");
  const std::string antes = cfdi;
  std::string texto;
  ASSERT_TRUE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, cfdi, kRfc, "", texto)) << texto;
  EXPECT_EQ(fake_->Cuerpo(-1).find("Addenda"), std::string::npos);
  // The Addenda is left out of the body sent, while the caller's string must keep it.
  EXPECT_EQ(cfdi, antes);
}

TEST_F(ComercioDigitalTest, RechazosDelTimbrado) {
  std::string texto;
  // The final 1 makes the fake give this answer once; the calls after it get the fake's own checks
  // again. Each ": " in the provider's message comes out as "=", as the expected text shows.
  fake_->Programar("timbrar", R"({"tipo": "error", "codigo": "301", "errmsg": "Error: XML invalido: linea 3"})", 1);
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
  EXPECT_EQ(texto, "Error=XML invalido=linea 3");

  // A seal that does not verify, and wrong credentials: the provider's own texts.
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra("cfdi33_min_unsigned.xml"), kRfc, "", texto));
  EXPECT_EQ(texto, "Sello del CFDI invalido");
  // A password passed by the caller is used in place of the chosen one, so a wrong one reaches the
  // provider and is refused there.
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "mala", texto));
  EXPECT_EQ(texto, "Usuario o contraseña invalidos");

  // "000" without a stamp of this seal is no success.
  fake_->Programar("timbrar", R"({"tipo": "cuerpo", "cuerpo": "OK", "encabezados": {"codigo": "000"}})", 1);
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
  // Not "of the backup": this client serves as the main provider too.
  EXPECT_EQ(texto, "El PAC no devolvio un timbre valido para este CFDI: la respuesta no trae timbre");
  // Takes the stamp out of another signed sample: well formed, but made for a different seal.
  const std::string ajeno = selvar::TextBetween("<cfdi:Complemento>", "</cfdi:Complemento>",
                                                     Muestra("cfdi33_ingreso_eku_signed.xml"));
  // TextBetween gives an empty text when a mark is missing. Without this check the refusal below
  // could pass merely because no stamp was sent.
  ASSERT_NE(ajeno.find("TimbreFiscalDigital"), std::string::npos);
  // Success code and empty error message, so the refusal has to come from comparing the stamp with
  // the document sent.
  fake_->Programar("timbrar", "{\"tipo\": \"cuerpo\", \"cuerpo\": " + JsonTexto(ajeno) +
                                  ", \"encabezados\": {\"codigo\": \"000\", \"errmsg\": \"\"}}", 1);
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
}

TEST_F(ComercioDigitalTest, RespuestasIlegiblesTiempoAgotadoYNada) {
  std::string texto;
  // An empty body, noise that merely names the stamp element, and a stamp cut off inside its tag:
  // finding the name must not be enough to count as success.
  for (const std::string cuerpo : {"", "\x01\x02garbage TimbreFiscalDigital", "<tfd:TimbreFiscalDigital"}) {
    fake_->Programar("timbrar", "{\"tipo\": \"cuerpo\", \"cuerpo\": " + JsonTexto(cuerpo) + "}", 1);
    EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
  }
  // Held until the library gives up (else up to the fake's own 120 s; the library's default is 90 s).
  fake_->Programar("timbrar", kRetenerHastaQueCierre, 1);
  // Shortens the total time-out so the held request ends in seconds; it applies once the file is
  // written again.
  ajustes_.segundosTotal = 3;
  Escribir();
  // A steady clock, so a change of the system time during the wait cannot distort the measured
  // seconds.
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  // Wide enough for a busy machine; far below any other bound that could have ended it.
  EXPECT_GE(segundos, 3.0 - 0.1) << "ended by the time-out";
  EXPECT_LT(segundos, 3.0 + 5.0) << "the configured bound is 3 s";
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;
  fake_->Esperar();

  // A provider that gives no answer is reported with the same prefix as a time-out, so callers can
  // treat both as connection failures.
  fake_->Programar("timbrar", R"({"tipo": "nada"})", 1);
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;
}

TEST_F(ComercioDigitalTest, ElCertificadoDelServidorSeVerifica) {
  ajustes_.caBundle.clear();  // the system's store does not know the test CA
  Escribir();
  std::string texto;
  EXPECT_FALSE(selvar::TimbrarComercioDigital(ModoServicio::Pruebas, Muestra(kMuestra), kRfc, "", texto));
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;
  // The connection is refused before the stamping request goes out, so neither the document nor
  // the credentials reach a server whose certificate does not verify.
  EXPECT_EQ(fake_->Cuenta("timbrar"), 0);
}

TEST_F(ComercioDigitalTest, CancelacionRespuestasYConsulta) {
  std::string texto;
  // Unsigned request: refused with the status text; the credentials travel in the query.
  EXPECT_FALSE(selvar::EnviarCancelacionComercioDigital(ModoServicio::Pruebas, kRfc, "<Cancelacion/>", "", texto));
  EXPECT_EQ(texto, "301.XML mal formado");
  EXPECT_EQ(fake_->Ruta(-1), "/cancela/cancelar.aspx?rfc=AAA010101AAA&pwd=QXZ");
  EXPECT_EQ(fake_->Encabezado(-1, "Content-Type"), "text/xml; charset=UTF-8");

  const std::string acuse = "<Acuse><Folios><UUID>X</UUID><EstatusUUID>202</EstatusUUID></Folios></Acuse>";
  fake_->Programar("cancelar", "{\"tipo\": \"cuerpo\", \"cuerpo\": " + JsonTexto(acuse) + "}", 1);
  EXPECT_TRUE(selvar::EnviarCancelacionComercioDigital(ModoServicio::Pruebas, kRfc, "<Cancelacion/>", "", texto));
  // The answer's lines are ended with CR LF, so a one-line body without a line end comes back with
  // one added.
  EXPECT_EQ(texto, acuse + "\r\n");

  // An HTML error page must come back as the short fixed text, not as markup shown to the user.
  fake_->Programar("cancelar", R"({"tipo": "cuerpo", "estado": 500, "cuerpo": "<html>Server Error</html>"})", 1);
  EXPECT_FALSE(selvar::EnviarCancelacionComercioDigital(ModoServicio::Pruebas, kRfc, "<Cancelacion/>", "", texto));
  EXPECT_EQ(texto, "CDPAC HTML 404");

  // The production query carries the issuer's user name, "&" written "%26".
  selvar::EnviarCancelacionComercioDigital(ModoServicio::Produccion, "H&E951128469", "<Cancelacion/>", "", texto);
  // The user name already holds "%26" and is not escaped a second time into "%2526". The password
  // is escaped here, since a bare "#" would end the query and cut it short.
  EXPECT_EQ(fake_->Ruta(-1), "/cancela/cancelar.aspx?rfc=H%26E951128469&pwd=Amp%2312345");
  EXPECT_EQ(texto, "301.XML mal formado") << "the fake accepted the credentials";
}

TEST_F(ComercioDigitalTest, CancelacionFirmadaVerificadaPorElPAC) {
  // Loads a certificate and its key as the texts the client takes. A failed ASSERT inside a lambda
  // leaves only the lambda: the test would go on with empty strings, so look at the first failure
  // reported.
  auto cargar = [](const std::string& numero, std::string& cer, std::string& key) {
    selvar::TX509Certificate c;
    c.LoadFromCertificateFile(kDatosSAT + "/csd/" + numero + ".cer");
    selvar::TPKCS8 k;
    ASSERT_TRUE(k.LoadFromKeyFile(kDatosSAT + "/csd/" + numero + ".key", "12345678a"));
    cer = c.CertificateText();
    key = k.PrivateKeyText();
  };
  std::string cer, key, otroCer, otraKey, texto;
  cargar("30001000000500003416", cer, key);
  cargar("30001000000400002463", otroCer, otraKey);
  // Written in lower case on purpose: the answer must show the folio in upper case.
  const std::string uuid = "6f1c4b6a-2d3e-4f50-8a9b-0c1d2e3f4a5b";

  // The fake remembers this folio, so the same call repeated below gets 202 instead of 201; keep
  // the two in this order.
  ASSERT_TRUE(selvar::CancelarComercioDigital(ModoServicio::Pruebas, kRfc, uuid, cer, key, "", texto)) << texto;
  EXPECT_NE(texto.find("<UUID>6F1C4B6A-2D3E-4F50-8A9B-0C1D2E3F4A5B</UUID><EstatusUUID>201</EstatusUUID>"),
            std::string::npos) << texto;
  // Test mode: the generic user in the query, the issuer's RFC inside the signed request.
  EXPECT_EQ(fake_->Ruta(-1), "/cancela/cancelar.aspx?rfc=AAA010101AAA&pwd=QXZ");
  EXPECT_NE(fake_->Cuerpo(-1).find("RfcEmisor=\"EKU9003173C9\""), std::string::npos);

  // Cancelled before: still a success, the whole answer as text.
  ASSERT_TRUE(selvar::CancelarComercioDigital(ModoServicio::Pruebas, kRfc, uuid, cer, key, "", texto)) << texto;
  EXPECT_NE(texto.find("<EstatusUUID>202</EstatusUUID>"), std::string::npos);

  // Certificate of another taxpayer, and a key that does not match the certificate.
  EXPECT_FALSE(selvar::CancelarComercioDigital(ModoServicio::Pruebas, kRfc, uuid, otroCer, otraKey, "", texto));
  EXPECT_EQ(texto, "303.Sello no corresponde al emisor");
  EXPECT_FALSE(selvar::CancelarComercioDigital(ModoServicio::Pruebas, kRfc, uuid, cer, otraKey, "", texto));
  EXPECT_EQ(texto, "302.Sello mal formado o invalido");

  // No key: nothing can be signed, nothing is sent.
  const int antes = fake_->Cuenta("cancelar");
  EXPECT_FALSE(selvar::CancelarComercioDigital(ModoServicio::Pruebas, kRfc, uuid, cer, "", "", texto));
  // A failure before sending must still leave a reason in the text.
  EXPECT_FALSE(texto.empty());
  EXPECT_EQ(fake_->Cuenta("cancelar"), antes);
}

TEST_F(ComercioDigitalTest, Saldo) {
  std::string texto;
  ASSERT_TRUE(selvar::SaldoComercioDigital(ModoServicio::Produccion, kRfc, "", texto)) << texto;
  EXPECT_EQ(texto, "Timbres Disponibles (PAC de Respaldo) : 100");
  EXPECT_EQ(fake_->Ruta(-1), "/x3/saldo?usr=EKU9003173C9&pwd=Tabla1234");

  // "#" of the password is sent as "%23".
  ASSERT_TRUE(selvar::SaldoComercioDigital(ModoServicio::Produccion, "H&E951128469", "", texto)) << texto;
  EXPECT_EQ(fake_->Ruta(-1), "/x3/saldo?usr=H%26E951128469&pwd=Amp%2312345");

  // The fake knows this RFC, but the client has no row for it and builds a password that does not
  // match. The RFC in the next call is unknown to the fake, hence the other message.
  EXPECT_FALSE(selvar::SaldoComercioDigital(ModoServicio::Produccion, "XIQB891116QE4", "", texto));
  EXPECT_EQ(texto, "Timbres Disponibles (PAC de Respaldo) : (Password Invalido)");
  EXPECT_FALSE(selvar::SaldoComercioDigital(ModoServicio::Produccion, "ZZZ010101ZZZ", "", texto));
  EXPECT_EQ(texto, "Timbres Disponibles (PAC de Respaldo) : (Emisor no registrado)");

  // No test service: nothing is sent.
  const int antes = fake_->Cuenta("saldo");
  EXPECT_FALSE(selvar::SaldoComercioDigital(ModoServicio::Pruebas, kRfc, "", texto));
  // Although no connection is tried, the text has the connection error's prefix, so callers see
  // one kind of failure.
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;
  EXPECT_EQ(fake_->Cuenta("saldo"), antes);
}

TEST_F(ComercioDigitalTest, NingunTextoLlevaLaClave) {
  // With the fake stopped, requests fail at the connection. Cancellation and balance carry the
  // password in the URL, which an error text could easily quote.
  fake_->Detener();
  std::string texto;
  // Both modes are needed because they use different passwords: the generic one in test mode, the
  // table's in production.
  for (auto modo : {ModoServicio::Pruebas, ModoServicio::Produccion}) {
    EXPECT_FALSE(selvar::EnviarCancelacionComercioDigital(modo, kRfc, "<Cancelacion/>", "", texto));
    EXPECT_EQ(texto.find("Tabla1234"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("QXZ"), std::string::npos) << texto;
    EXPECT_FALSE(selvar::SaldoComercioDigital(modo, kRfc, "", texto));
    EXPECT_EQ(texto.find("Tabla1234"), std::string::npos) << texto;
    EXPECT_FALSE(selvar::TimbrarComercioDigital(modo, Muestra(kMuestra), kRfc, "", texto));
    EXPECT_EQ(texto.find("Tabla1234"), std::string::npos) << texto;
  }
}

}  // namespace
