// The Ecodex client against the fake Ecodex service on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "CarpetaDePrueba.h"
#include "FacturaDePrueba.h"
#include "FakePac.h"
#include "engine/Ecodex.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdCore33.h"
#include "engine/TextoPAC.h"
#include "engine/cfdUtils.h"
#include "model/Plazo.h"
#include "model/XmlDom.h"
#include "platform/AjustesSelvar.h"
#include "platform/HttpCliente.h"

using namespace quenta::prueba;
using selvar::EcodexEngine;
using selvar::ModoServicio;
using selvar::TEcodexEngine;

namespace {

const char* const kMuestra = "cfdi33_ingreso_descuentos_signed.xml";
const char* const kRfc = "EKU9003173C9";
const char* const kUuid = "6F1C4B6A-2D3E-4F50-8A9B-0C1D2E3F4A5B";

std::string Muestra(const std::string& nombre) { return LeerArchivo(std::string(QUENTA_TEST_DATA) + "/samples/" + nombre); }

std::string ConAddenda(const std::string& cfdi) {
  const std::string addenda =
      "<cfdi:Addenda><miEmpresa:Pedido xmlns:miEmpresa=\"urn:mi-empresa\" Numero=\"PO-77\"/></cfdi:Addenda>";
  std::string s = cfdi;
  s.replace(s.rfind("</cfdi:Comprobante>"), 0, addenda);
  return s;
}

// A SOAP answer of the fake's shape with `contenido` inside the response element `nombre`.
std::string Respuesta(const std::string& nombre, const std::string& contenido) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + nombre +
         " xmlns=\"http://Ecodex.WS.Model/2011/CFDI\">" + contenido + "</" + nombre + "></s:Body></s:Envelope>";
}

std::string CuerpoCrudo(const std::string& cuerpo, int estado = 200) {
  return "{\"tipo\": \"cuerpo\", \"estado\": " + std::to_string(estado) + ", \"cuerpo\": " + JsonTexto(cuerpo) + "}";
}

// The test's clock: real until the call's two exchanges (the token's and the operation's) are
// done, then an hour later from the `salto`-th reading after them (-1: never). `lecturas` counts
// the readings made after them.
void RelojQueSaltaTrasLasRespuestas(int salto, int& lecturas) {
  lecturas = 0;
  selvar::FijarRelojMonotono([salto, &lecturas, transferencias = 0, red = selvar::TiempoEnRed()]() mutable {
    if (selvar::TiempoEnRed() != red) {
      red = selvar::TiempoEnRed();
      ++transferencias;
    }
    auto ahora = std::chrono::steady_clock::now();
    if (transferencias < 2) return ahora;
    if (salto >= 0 && lecturas >= salto) ahora += std::chrono::hours(1);
    ++lecturas;
    return ahora;
  });
}

class EcodexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex);
    AjustesPrueba a;
    a.ecodex = fake_->Url();
    EscribirAjustesPrueba(fake_->Carpeta() + "/Selvar.ini", a);
  }

  bool Timbrar(std::string& cfdi, std::string& texto, ModoServicio modo = ModoServicio::Pruebas) {
    return EcodexEngine().TimbraXML(modo, cfdi, selvar::IntegradorEcodex(modo), "12345678", texto);
  }

  std::unique_ptr<FakePac> fake_;
};

TEST(EcodexClasificador, CadaReglaYPista) {
  struct Caso {
    const char* nombre;
    std::string respuesta;
    int clase;
    std::string texto;
  };
  const std::string acuse = "&lt;Acuse&gt;&lt;EstatusUUID&gt;201&lt;/EstatusUUID&gt;&lt;/Acuse&gt;";
  const std::string cuenta =
      "<FechaInicio>2026-01-01</FechaInicio><FechaFin>2026-12-31</FechaFin>"
      "<TimbresAsignados>100</TimbresAsignados><TimbresDisponibles>95</TimbresDisponibles>";
  const std::vector<Caso> casos = {
      {"acuse", Respuesta("RespuestaRecuperarAcuse", "<AcuseXML>" + acuse + "</AcuseXML>"), 6,
       "<Acuse><EstatusUUID>201</EstatusUUID></Acuse>"},
      {"acuse sin estatus", Respuesta("RespuestaRecuperarAcuse", "<AcuseXML>&lt;Acuse/&gt;</AcuseXML>"), 0,
       "<Acuse/>"},
      {"cancelado", Respuesta("RespuestaCancelaMultiple", "<Estatus>Cancelado</Estatus>"), 4, "Cancelado"},
      {"procesando", Respuesta("RespuestaCancelaMultiple", "<Estatus>Procesando</Estatus>"), 4, "Procesando"},
      {"cancelacion rechazada", Respuesta("RespuestaCancelaMultiple", "<Estatus>No Cancelable</Estatus>"), 0,
       "No Cancelable"},
      {"otros", Respuesta("RespuestaCancelaOtros", "<Estatus>Enviado a Cancelar</Estatus>"), 5,
       "Enviado a Cancelar"},
      {"registro", Respuesta("RespuestaRegistroCliente", "<ClaveCertificado>K1</ClaveCertificado>"), 8, "K1"},
      {"asignacion",
       Respuesta("RespuestaAsignacionTimbres", "<SaldoAnterior>5</SaldoAnterior><SaldoNuevo>15</SaldoNuevo>"), 9,
       "Saldo Anterior : 5\r\nSaldo Nuevo : 15"},
      {"cuenta", Respuesta("RespuestaEstatusCuenta", cuenta), 7,
       "Vigencia del 2026-01-01 al 2026-12-31\r\n\r\nTimbres Asignados : 100\r\n\r\nTimbres Usados : 5\r\n\r\n"
       "Timbres Disponibles : 95"},
      {"cuenta no numerica",
       Respuesta("RespuestaEstatusCuenta", "<TimbresAsignados>n/d</TimbresAsignados><TimbresDisponibles>7"
                                           "</TimbresDisponibles>"),
       7,
       "Vigencia del  al \r\n\r\nTimbres Asignados : n/d\r\n\r\nTimbres Usados : -7\r\n\r\nTimbres Disponibles : 7"},
      {"cancelada", "<x><Cancelada>true</Cancelada></x>", 3, "<x><Cancelada>true</Cancelada></x>"},
      {"falla es", "<faultstring xml:lang=\"es-MX\">Pac caído</faultstring>", 0, "Pac caído"},
      {"falla en", "<faultstring xml:lang=\"en-US\">Bad action</faultstring>", 0, "Bad action"},
      {"token", Respuesta("RespuestaObtenerToken", "<Token>abc123</Token>"), 1, "abc123"},
      {"cfdi",
       Respuesta("RespuestaTimbraXML", "<DatosXML>&lt;cfdi:Comprobante Descripcion=\"A &amp;amp; B\"/&gt;</DatosXML>"),
       2, "<cfdi:Comprobante Descripcion=\"A &amp; B\"/>"},
      {"retenciones", "<DatosXML>&lt;retenciones:Retenciones/&gt;</DatosXML>", 2, "<retenciones:Retenciones/>"},
      {"desconocida", "<html>502 Bad Gateway</html>", 0, "<html>502 Bad Gateway</html>"},
      {"pista folios",
       "<faultstring xml:lang=\"es-MX\">No existen Folios disponibles para el contribuyente</faultstring>", 0,
       "No existen Folios disponibles para el contribuyente\r\n(ademas del saldo no olvide revisar su vigencia)"},
      {"pista reloj", "<faultstring xml:lang=\"es-MX\">401 Fecha fuera de rango para timbrado</faultstring>", 0,
       "401 Fecha fuera de rango para timbrado\r\n(retrase el reloj de su PC unos minutos y vuelva a intentarlo)"},
      {"pista emisor",
       "<RFC>H&amp;E951128469</RFC><faultstring xml:lang=\"es-MX\">Emisor no encontrado</faultstring>", 0,
       "Emisor no encontrado (H&amp;E951128469)"},
      {"pista emisor sin RFC", "<faultstring xml:lang=\"es-MX\">Emisor no encontrado</faultstring>", 0,
       "Emisor no encontrado ()"},
      {"pista cer", "<faultstring xml:lang=\"es-MX\">Certificado No se encontro cargado</faultstring>", 0,
       "Error en la cancelacion (cer)"},
      {"pista regimen", "<faultstring xml:lang=\"es-MX\">El RFC no cuenta con el regimen</faultstring>", 0,
       "El RFC no cuenta con el regimen\r\nSi tu certificado es reciente debes esperar hasta 72 horas"},
  };
  for (const auto& c : casos) {
    std::string r = c.respuesta;
    EXPECT_EQ(TEcodexEngine::ClasificarRespuesta(r), c.clase) << c.nombre;
    EXPECT_EQ(r, c.texto) << c.nombre;
  }
}

TEST(EcodexClasificador, UnDocumentoNuncaRecibePistas) {
  std::string r = "<DatosXML>&lt;cfdi:Comprobante Descripcion=\"Emisor no encontrado\"/&gt;</DatosXML>";
  EXPECT_EQ(TEcodexEngine::ClasificarRespuesta(r), 2);
  EXPECT_EQ(r, "<cfdi:Comprobante Descripcion=\"Emisor no encontrado\"/>");
}

TEST(AddendaEnElDOM, SeQuitaYVuelveSeaCualSeaElPrefijo) {
  const std::string original =
      "<c:Comprobante xmlns:c=\"http://www.sat.gob.mx/cfd/3\" xmlns:e=\"urn:e\" Version=\"3.3\" Sello=\"S\">"
      "<c:Emisor Rfc=\"EKU9003173C9\"/><c:Addenda><e:Pedido Numero=\"1\"/></c:Addenda><DEERE/></c:Comprobante>";
  std::string sinAddenda;
  ASSERT_TRUE(selvar::pac::QuitarAddenda(original, sinAddenda));
  EXPECT_EQ(sinAddenda,
            "<c:Comprobante xmlns:c=\"http://www.sat.gob.mx/cfd/3\" xmlns:e=\"urn:e\" Version=\"3.3\" Sello=\"S\">"
            "<c:Emisor Rfc=\"EKU9003173C9\"/></c:Comprobante>");
  const std::string timbrado =
      "<c:Comprobante xmlns:c=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Sello=\"S\"><c:Emisor Rfc=\"X\"/>"
      "<c:Complemento><t:T xmlns:t=\"urn:t\"/></c:Complemento></c:Comprobante>";
  const std::string junto = selvar::pac::ReinsertarAddenda(timbrado, original);
  EXPECT_NE(junto.find("</c:Complemento><c:Addenda><e:Pedido xmlns:e=\"urn:e\" Numero=\"1\"/></c:Addenda>"
                       "</c:Comprobante>"),
            std::string::npos)
      << junto;
  EXPECT_FALSE(selvar::pac::QuitarAddenda(timbrado, sinAddenda));
  EXPECT_EQ(selvar::pac::ReinsertarAddenda(timbrado, timbrado), timbrado);

  // Everything else stays as the text wrote it, byte for byte: what stands before the root goes,
  // line ends, quotes, references, empty pairs of tags, comments, CDATA and what follows the
  // Addenda and the DEERE element stay.
  const std::string escrito =
      "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\r\n<!-- antes -->\r\n"
      "<c:Comprobante xmlns:c='http://www.sat.gob.mx/cfd/3' Version=\"3.3\" Sello='S'>\r\n"
      "  <c:Emisor Rfc='EKU9003173C9' Nombre=\"Ca&#241;a &amp; Cia\"></c:Emisor>\r\n"
      "  <c:Addenda><x:P xmlns:x='urn:x'>a</x:P><!-- > --></c:Addenda>\r\n"
      "  <!-- nota --><DEERE a='>'><b/></DEERE>\r\n"
      "  <c:Complemento><u:D xmlns:u=\"urn:u\"><![CDATA[ <y> ]]>\r\n</u:D></c:Complemento>\r\n"
      "</c:Comprobante>\r\n<!-- despues -->\r\n";
  ASSERT_TRUE(selvar::pac::QuitarAddenda(escrito, sinAddenda));
  EXPECT_EQ(sinAddenda,
            "<c:Comprobante xmlns:c='http://www.sat.gob.mx/cfd/3' Version=\"3.3\" Sello='S'>\r\n"
            "  <c:Emisor Rfc='EKU9003173C9' Nombre=\"Ca&#241;a &amp; Cia\"></c:Emisor>\r\n"
            "  \r\n"
            "  <!-- nota -->\r\n"
            "  <c:Complemento><u:D xmlns:u=\"urn:u\"><![CDATA[ <y> ]]>\r\n</u:D></c:Complemento>\r\n"
            "</c:Comprobante>");
}

TEST_F(EcodexTest, TimbraConTokenYPruebaDeIdentidad) {
  const std::string original = Muestra(kMuestra);
  std::string cfdi = original, texto;
  ASSERT_TRUE(Timbrar(cfdi, texto)) << texto;

  // Token request, then the stamping request, exactly as the service expects them.
  ASSERT_EQ(fake_->Cuenta("ObtenerToken"), 1);
  ASSERT_EQ(fake_->Cuenta("TimbraXML"), 1);
  EXPECT_EQ(fake_->Ruta(0), "/ServicioSeguridad.svc");
  EXPECT_EQ(fake_->Cuerpo(0),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body "
            "xmlns:cfd=\"http://Ecodex.WS.Model/2011/CFDI\"><cfd:SolicitudObtenerToken><cfd:RFC>EKU9003173C9</cfd:RFC>"
            "<cfd:TransaccionID>12345678</cfd:TransaccionID></cfd:SolicitudObtenerToken></SOAP-ENV:Body>"
            "</SOAP-ENV:Envelope>");
  EXPECT_EQ(fake_->Encabezado(0, "SOAPAction"), "\"http://Ecodex.WS.Model/2011/CFDI/Seguridad/ObtenerToken\"");
  EXPECT_EQ(fake_->Encabezado(0, "Content-Type"), "text/xml;charset=utf-8");
  EXPECT_EQ(fake_->Ruta(1), "/ServicioTimbrado.svc");
  EXPECT_EQ(fake_->Encabezado(1, "SOAPAction"), "\"http://Ecodex.WS.Model/2011/CFDI/Timbrado/TimbraXML\"");
  const std::string timbrado = fake_->Cuerpo(1);
  EXPECT_NE(timbrado.find("<cfd:SolicitudTimbraXML><cfd:ComprobanteXML><cfd:DatosXML>&lt;cfdi:Comprobante "),
            std::string::npos);
  EXPECT_NE(timbrado.find("</cfd:ComprobanteXML><cfd:RFC>EKU9003173C9</cfd:RFC><cfd:Token>"), std::string::npos);
  EXPECT_EQ(timbrado.find("&lt;?xml"), std::string::npos) << "the document goes without its declaration";

  // The document now holds a genuine stamp of its own seal.
  EXPECT_EQ(texto, cfdi);
  const auto datos = selvar::pac::LeerComprobante(original);
  EXPECT_EQ(selvar::pac::SelloCFDDeComprobanteTimbrado(cfdi), datos.sello);
  std::string detalle;
  EXPECT_TRUE(TimbreVerifica(cfdi, fake_->Carpeta(), detalle)) << detalle;
}

TEST_F(EcodexTest, UnIntegradorDesconocidoEsRechazado) {
  std::string cfdi = Muestra(kMuestra), texto;
  EXPECT_FALSE(EcodexEngine().TimbraXML(ModoServicio::Pruebas, cfdi, "00000000-0000-4000-8000-000000000000", "1", texto));
  EXPECT_EQ(texto, "Token de seguridad invalido");
  EXPECT_EQ(cfdi, Muestra(kMuestra));
}

TEST_F(EcodexTest, LaAddendaNoViajaYVuelveDespuesDelTimbre) {
  const std::string original = ConAddenda(Muestra(kMuestra));
  std::string cfdi = original, texto;
  ASSERT_TRUE(Timbrar(cfdi, texto)) << texto;
  EXPECT_EQ(fake_->Cuerpo(1).find("Addenda"), std::string::npos);
  EXPECT_EQ(texto.find("Addenda"), std::string::npos);
  const auto complemento = cfdi.find("<cfdi:Complemento>");
  const auto addenda = cfdi.find("<cfdi:Addenda>");
  ASSERT_NE(complemento, std::string::npos);
  ASSERT_NE(addenda, std::string::npos);
  EXPECT_LT(complemento, addenda);
  EXPECT_NE(cfdi.find("Numero=\"PO-77\"/></cfdi:Addenda></cfdi:Comprobante>"), std::string::npos);
  // What the provider stamped is a valid CFDI with a valid stamp.
  const std::string ruta = fake_->Carpeta() + "/timbrado.xml";
  EscribirArchivo(ruta, texto);
  std::string salida;
  EXPECT_EQ(Ejecutar("xmllint --noout --schema '" + kDatosSAT + "/xsd/cfdi33_all.xsd' '" + ruta + "' 2>&1", &salida), 0)
      << salida;

  // A refused stamping leaves the caller's document exactly as it was.
  fake_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "CFDI rechazado"})");
  cfdi = original;
  EXPECT_FALSE(Timbrar(cfdi, texto));
  EXPECT_EQ(texto, "CFDI rechazado");
  EXPECT_EQ(cfdi, original);
}

TEST_F(EcodexTest, CaracteresQueNoPuedenViajar) {
  std::string cfdi = Muestra(kMuestra), texto;
  const auto p = cfdi.find("Descripcion=\"");
  ASSERT_NE(p, std::string::npos);
  // The character in a value, whatever form the text writes it in: the document travels as it is
  // written, so a reference or a '>' as it stands is the same value as its escape.
  const struct {
    const char* valor;
    char caracter;
  } casos[] = {{"a &lt; b ", '<'},  {"a &gt; b ", '>'}, {"a &#60; b ", '<'},
               {"a &#x3E; b ", '>'}, {"a > b ", '>'},    {"a &#62; &#x3c; b ", '<'}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    std::string con = cfdi;
    con.insert(p + 13, c.valor);
    EXPECT_FALSE(Timbrar(con, texto));
    EXPECT_EQ(texto, std::string("El CFDI tiene un caracter invalido \"") + c.caracter + "\"");
  }
  EXPECT_EQ(fake_->Cuenta("ObtenerToken"), 0) << "nothing is sent";

  // An ampersand travels, escaped once more inside DatosXML (the seal check of the fake then fails,
  // since the text changed after sealing: what matters here is the wire form).
  std::string conAmp = cfdi;
  conAmp.insert(p + 13, "A &amp; B ");
  Timbrar(conAmp, texto);
  EXPECT_NE(fake_->Cuerpo(-1).find("A &amp;amp; B"), std::string::npos);
}

TEST_F(EcodexTest, FallasDelServicioDeToken) {
  fake_->Programar("ObtenerToken", R"({"tipo": "fault", "texto": "Servicio en mantenimiento: intente más tarde"})");
  std::string cfdi = Muestra(kMuestra), texto;
  EXPECT_FALSE(Timbrar(cfdi, texto));
  EXPECT_EQ(texto, "Servicio en mantenimiento: intente más tarde");
  EXPECT_EQ(fake_->Cuenta("TimbraXML"), 0);

  fake_->Programar("ObtenerToken", R"({"tipo": "fault", "texto": "Emisor no encontrado", "lang": "en-US"})");
  EXPECT_FALSE(Timbrar(cfdi, texto));
  EXPECT_EQ(texto, "Emisor no encontrado ()");

  // A recognised answer of the wrong kind.
  fake_->Programar("ObtenerToken", CuerpoCrudo(Respuesta("RespuestaCancelaOtros", "<Estatus>Enviado a Cancelar</Estatus>")));
  EXPECT_FALSE(Timbrar(cfdi, texto));
  EXPECT_EQ(texto, "Error Local: Error Desconocido");
}

TEST_F(EcodexTest, UnExitoSinTimbreDeEsteSelloNoEsExito) {
  // A stamped CFDI whose stamp belongs to another seal (another document, with more elements and
  // attributes than the one sent: refused before it is read), and one with no stamp at all.
  const std::string ajeno = Muestra("cfdi33_ingreso_eku_signed.xml");
  for (const auto& [devuelto, motivo] : {std::pair{ajeno, "el CFDI devuelto no es el que se envio"},
                                         std::pair{Muestra(kMuestra), "el CFDI devuelto no trae timbre"}}) {
    fake_->Programar("TimbraXML", CuerpoCrudo(Respuesta("RespuestaTimbraXML", "<ComprobanteXML><DatosXML>" +
                                                                                 selvar::XMLEscape(devuelto) +
                                                                                 "</DatosXML></ComprobanteXML>")));
    std::string cfdi = Muestra(kMuestra), texto;
    EXPECT_FALSE(Timbrar(cfdi, texto));
    EXPECT_EQ(texto, std::string("El PAC no devolvio un timbre valido para este CFDI: ") + motivo);
    EXPECT_EQ(cfdi, Muestra(kMuestra));
  }
}

TEST_F(EcodexTest, ConDocumentoElTimbradoVuelveAnalizado) {
  // With the caller's reading and a document to fill: the same outcome as from the text alone,
  // and on success the stamped CFDI comes back parsed as a fresh XmlDocument would parse it,
  // keeping its blank text as every loaded CFDI does.
  const auto desde = [&](const std::string& original, std::string& cfdi, std::string& texto,
                         selvar::xml::XmlDocument& doc) {
    cfdi = original;
    doc.LoadFromXML("<x/>");  // whatever the document held before is dropped
    return EcodexEngine().TimbraXML(ModoServicio::Pruebas, cfdi, selvar::pac::LeerComprobante(original),
                                    selvar::IntegradorEcodex(ModoServicio::Pruebas), "12345678", texto, &doc);
  };
  std::string cfdi, texto;
  selvar::xml::XmlDocument doc;
  ASSERT_TRUE(desde(Muestra(kMuestra), cfdi, texto, doc)) << texto;
  ASSERT_TRUE(doc.Active());
  selvar::xml::XmlDocument esperado;
  esperado.LoadFromXML(cfdi, selvar::xml::Blanks::Keep);
  EXPECT_TRUE(doc.KeepsBlanks());
  EXPECT_EQ(doc.XML(), esperado.XML());
  EXPECT_EQ(selvar::pac::SelloCFDDeComprobanteTimbrado(cfdi), selvar::pac::LeerComprobante(Muestra(kMuestra)).sello);

  // An Addenda put back after the stamp makes another text: the document stays empty.
  ASSERT_TRUE(desde(ConAddenda(Muestra(kMuestra)), cfdi, texto, doc)) << texto;
  EXPECT_NE(cfdi.find("<cfdi:Addenda>"), std::string::npos);
  EXPECT_FALSE(doc.Active());

  // A stamp of another seal, a document without a stamp and an unreadable one: refused, empty.
  const std::string ajeno = Muestra("cfdi33_ingreso_eku_signed.xml");
  for (const std::string& devuelto : {ajeno, Muestra(kMuestra), std::string("<cfdi:Comprobante")}) {
    fake_->Programar("TimbraXML", CuerpoCrudo(Respuesta("RespuestaTimbraXML", "<ComprobanteXML><DatosXML>" +
                                                                                 selvar::XMLEscape(devuelto) +
                                                                                 "</DatosXML></ComprobanteXML>")));
    EXPECT_FALSE(desde(Muestra(kMuestra), cfdi, texto, doc)) << devuelto.substr(0, 60);
    EXPECT_EQ(texto.rfind("El PAC no devolvio un timbre valido para este CFDI: el ", 0), 0u) << texto;
    EXPECT_EQ(cfdi, Muestra(kMuestra));
    EXPECT_FALSE(doc.Active());
  }
}

// The call's total time-out covers reading and checking the answer: the work reads the clock as
// it goes (an invoice of 2000 concepts dozens of times) and stops at the first reading past the
// deadline, the answer then not taken. The clock is the test's: real until the answer is in,
// then, after `saltoTras` more readings, an hour later.
TEST_F(EcodexTest, ElPlazoSeLeeMientrasSeLeeLaRespuestaYLaDetiene) {
  const std::string csd = std::string(QUENTA_TEST_DATA) + "/sat/csd/30001000000500003416";
  selvar::TX509Certificate certificado;
  certificado.LoadFromCertificateFile(csd + ".cer");
  selvar::TPKCS8 llave;
  ASSERT_TRUE(llave.LoadFromKeyFile(csd + ".key", "12345678a"));
  selvar::TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(oraculo::FacturaDePrueba(2000)));
  ASSERT_EQ(cfd.Sellar(certificado.CertificateText(), llave.PrivateKeyText(),
                       certificado.NotBefore() + std::chrono::hours(24)),
            "OK");
  const std::string sellado = cfd.XML();
  // The document sent with a stamp of its seal, as the provider answers.
  std::string timbrado = sellado;
  timbrado.insert(timbrado.rfind("</cfdi:Comprobante>"),
                  "<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\""
                  " Version=\"1.1\" UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-14T10:00:05\""
                  " RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + cfd.Root.Get_Sello() +
                  "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"/></cfdi:Complemento>");
  const std::string respuesta =
      CuerpoCrudo(Respuesta("RespuestaTimbraXML", "<ComprobanteXML><DatosXML>" + selvar::XMLEscape(timbrado) +
                                                      "</DatosXML></ComprobanteXML>"));
  struct Caso {
    int saltoTras;  // -1: never
    bool tomado;
    int minimo, maximo;  // readings after the answer arrived
  };
  for (const Caso c : {Caso{-1, true, 30, 1000}, Caso{0, false, 1, 3}, Caso{12, false, 13, 16}}) {
    SCOPED_TRACE(c.saltoTras);
    fake_->Programar("TimbraXML", respuesta, 1);
    int despues = 0;
    RelojQueSaltaTrasLasRespuestas(c.saltoTras, despues);
    std::string enviado = sellado, texto;
    selvar::xml::XmlDocument analizado;
    const bool tomado = EcodexEngine().TimbraXML(ModoServicio::Pruebas, enviado,
                                                 selvar::pac::LeerComprobante(cfd.Document.dom()->doc()),
                                                 selvar::IntegradorEcodex(ModoServicio::Pruebas), "12345678", texto,
                                                 &analizado);
    selvar::FijarRelojMonotono({});
    EXPECT_EQ(tomado, c.tomado) << texto.substr(0, 200);
    EXPECT_GE(despues, c.minimo);
    EXPECT_LE(despues, c.maximo);
    if (!c.tomado) {
      EXPECT_EQ(texto, selvar::pac::kPlazoAgotadoAlRevisar);
      EXPECT_TRUE(enviado == sellado) << "the document sent stays as it was";
      EXPECT_FALSE(analizado.Active());
    }
  }
}

// The download job's checks run within the call's time-out too: wherever the deadline passes
// after the answer has arrived (in the client, in the job's checks of the document, before it is
// written), the job fails with the time-out's text and writes nothing; never an empty file
// reported as a stored CFDI. The clock is the test's: real until the answer is in, then an hour
// later after `salto` more readings, for every reading the job makes.
TEST_F(EcodexTest, LaDescargaCuyoPlazoPasaAlRevisarlaNoGuardaNada) {
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  std::string cfdi = Muestra(kMuestra), texto;
  ASSERT_TRUE(Timbrar(cfdi, texto)) << texto;
  const std::string uuid = cfdi.substr(cfdi.find("UUID=\"") + 6, 36);
  const std::string destino = dir / "Recuperacion.xml";
  const std::string job = dir / "Recupera.ini";
  CarpetaDePrueba::Escribir(job, "[Parametros]\r\nXMLDestino=" + destino + "\r\nPAC=ECODEX\r\n[ECODEX]\r\n"
                                 "Servicio=Prueba\r\nRFC=" + std::string(kRfc) + "\r\nUUID=" + uuid + "\r\n");
  const std::string respuesta = CuerpoCrudo(Respuesta(
      "RespuestaObtenerComprobante", "<ComprobanteXML><DatosXML>" + selvar::XMLEscape(cfdi) + "</DatosXML></ComprobanteXML>"));
  // Runs the job with the clock jumping after `salto` readings past the answer (-1: never); gives
  // the readings made past the answer and the job's failure text (empty: it ended well).
  auto descargar = [&](int salto, std::string& falla) {
    std::filesystem::remove(destino);
    fake_->Programar("ObtenerComprobante", respuesta, 1);
    int despues = 0;
    RelojQueSaltaTrasLasRespuestas(salto, despues);
    falla.clear();
    try {
      selvar::ProcesoRecuperarCFD(job);
    } catch (const selvar::SelvarError& e) {
      falla = e.Detalle();
    }
    selvar::FijarRelojMonotono({});
    return despues;
  };
  std::string falla;
  const int lecturas = descargar(-1, falla);
  ASSERT_EQ(falla, "");
  EXPECT_NE(CarpetaDePrueba::Leer(destino).find(uuid), std::string::npos);
  // The job's own checks read the clock too: more than the client's few readings.
  ASSERT_GE(lecturas, 4);
  for (int salto = 0; salto < lecturas; ++salto) {
    SCOPED_TRACE("salto tras " + std::to_string(salto) + " de " + std::to_string(lecturas) + " lecturas");
    descargar(salto, falla);
    EXPECT_EQ(falla, selvar::pac::kPlazoAgotadoAlRevisar);
    EXPECT_EQ(selvar::Estado().ErrorCode, 7);
    EXPECT_FALSE(std::filesystem::exists(destino));
  }
  ::unsetenv("QUENTA_TEMP");
}

// Wherever the call's deadline falls once the answer is in (while the answer is checked, loaded
// into the document, its stamp read again for the original string, or the file written), the
// stamping job ends with the provider's time-out text, never without a reason. The clock is the
// test's: real until both exchanges are done, then an hour later from its `saltoTras`-th reading.
TEST_F(EcodexTest, DondeCaigaElPlazoElTrabajoDiceQueSeAgoto) {
  CarpetaDePrueba dir;
  ::setenv("QUENTA_TEMP", (dir / "tmp").c_str(), 1);
  const std::string xml = dir / "Factura_A00000001.xml";
  const std::string job = dir / "fact_temp.ini";
  CarpetaDePrueba::Escribir(job, "[Parametros]\r\nXMLDestino=" + xml + "\r\nPAC=ECODEX\r\n"
                                 "[Ecodex]\r\nServicio=Prueba\r\nTransaccionID=4711\r\n");
  // Readings of the clock after both exchanges in a run that the deadline never cuts; -1: never.
  int lecturas = 0;
  auto correr = [&](int saltoTras) {
    CarpetaDePrueba::Escribir(xml, Muestra(kMuestra));
    RelojQueSaltaTrasLasRespuestas(saltoTras, lecturas);
    selvar::EstadoSelvar resultado;
    {
      const selvar::BitacoraDeUnJob bitacora;
      const selvar::AjustesDeUnJob ajustes;
      try {
        selvar::ProcesoTimbrarCFD(job);
      } catch (const selvar::SelvarError&) {
        // recorded in the state, as the export records it
      } catch (...) {
        // the export leaves the state as the job left it
      }
      resultado = selvar::Estado();
    }
    selvar::FijarRelojMonotono({});
    return resultado;
  };
  const selvar::EstadoSelvar libre = correr(-1);
  ASSERT_EQ(libre.ErrorCode, 0) << libre.ErrorMsgExt;
  const int total = lecturas;
  ASSERT_GT(total, 3);
  for (int salto = 0; salto <= total; ++salto) {
    SCOPED_TRACE(salto);
    const selvar::EstadoSelvar r = correr(salto);
    if (r.ErrorCode == 0) continue;  // past the last reading: the job was done
    EXPECT_EQ(r.ErrorMsgExt, std::string("Ecodex: ") + selvar::pac::kPlazoAgotadoAlRevisar);
    EXPECT_EQ(CarpetaDePrueba::Leer(xml), Muestra(kMuestra)) << "nothing written";
  }
  ::unsetenv("QUENTA_TEMP");
}

TEST_F(EcodexTest, RespuestasIlegiblesNuncaSonExito) {
  const std::vector<std::string> basura = {
      "",
      "\x01\x02\xff\xfe garbage",
      "<s:Envelope><s:Body><RespuestaTimbraXML><DatosXML>&lt;cfdi:Comprobante",
      "<DatosXML>&lt;cfdi:Comprobante &#x41; /&gt;</DatosXML>",
      "<DatosXML>&lt;cfdi:Comprobante &#99999999999; /&gt;</DatosXML>",
      "<html><body>Server Error</body></html>",
      std::string(200000, '<'),
  };
  for (const auto& b : basura) {
    fake_->Programar("TimbraXML", CuerpoCrudo(b, 500), 1);
    std::string cfdi = Muestra(kMuestra), texto;
    EXPECT_FALSE(Timbrar(cfdi, texto)) << b.substr(0, 60);
    EXPECT_FALSE(texto.empty());
    EXPECT_EQ(cfdi, Muestra(kMuestra));
  }
}

TEST_F(EcodexTest, TiempoAgotadoSinRespuestaYServidorCaido) {
  AjustesPrueba a;
  a.ecodex = fake_->Url();
  a.segundosTotal = 3;
  EscribirAjustesPrueba(fake_->Carpeta() + "/Selvar.ini", a);
  std::string cfdi = Muestra(kMuestra), texto;
  // Held until the library gives up (else up to the fake's own 120 s; the library's default is 90 s).
  fake_->Programar("TimbraXML", kRetenerHastaQueCierre, 1);
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_FALSE(Timbrar(cfdi, texto));
  const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;
  // Wide enough for a busy machine; far below any other bound that could have ended it.
  EXPECT_GE(segundos, 3.0 - 0.1) << "ended by the time-out";
  EXPECT_LT(segundos, 3.0 + 5.0) << "the configured bound is 3 s";
  fake_->Esperar();

  fake_->Programar("ObtenerToken", R"({"tipo": "nada"})");
  EXPECT_FALSE(Timbrar(cfdi, texto));
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;

  fake_->Detener();
  EXPECT_FALSE(Timbrar(cfdi, texto));
  EXPECT_EQ(texto.rfind("Error de Conexion: ", 0), 0u) << texto;
  EXPECT_EQ(cfdi, Muestra(kMuestra));
}

TEST_F(EcodexTest, CancelacionMultiple) {
  std::string texto;
  const std::string integ = selvar::IntegradorEcodex(ModoServicio::Produccion);
  EXPECT_TRUE(EcodexEngine().CancelaMultiple(ModoServicio::Produccion, kRfc, integ, kUuid, texto));
  EXPECT_EQ(texto, "Cancelado");
  EXPECT_EQ(fake_->Ruta(1), "/ServicioCancelacion.svc");
  EXPECT_NE(fake_->Cuerpo(1).find("<cfd:ListaCancelar><cfd:guid>" + std::string(kUuid) +
                                  "</cfd:guid></cfd:ListaCancelar><cfd:RFC>EKU9003173C9</cfd:RFC><cfd:Token>"),
            std::string::npos);
  EXPECT_NE(fake_->Cuerpo(1).find("<cfd:TransaccionID>690504</cfd:TransaccionID>"), std::string::npos);
  EXPECT_NE(fake_->Cuerpo(0).find("<cfd:TransaccionID>690504</cfd:TransaccionID>"), std::string::npos);

  fake_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "Procesando"})", 1);
  EXPECT_TRUE(EcodexEngine().CancelaMultiple(ModoServicio::Produccion, kRfc, integ, kUuid, texto));
  EXPECT_EQ(texto, "Procesando");
  EXPECT_EQ(fake_->Cuenta("CancelaOtros"), 0);

  // Refused: the refusal is reported, and a CancelaOtros request follows for the same folio.
  fake_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "No Cancelable"})", 1);
  EXPECT_FALSE(EcodexEngine().CancelaMultiple(ModoServicio::Produccion, kRfc, integ, kUuid, texto));
  EXPECT_EQ(texto, "No Cancelable");
  EXPECT_EQ(fake_->Cuenta("CancelaOtros"), 1);
  EXPECT_NE(fake_->Cuerpo(-1).find("<cfd:RFCEmisor>EKU9003173C9</cfd:RFCEmisor><cfd:RFCReceptor>EKU9003173C9"
                                   "</cfd:RFCReceptor>"),
            std::string::npos);

  // An RFC with "&" travels escaped.
  EcodexEngine().CancelaMultiple(ModoServicio::Produccion, "H&E951128469", integ, kUuid, texto);
  EXPECT_NE(fake_->Cuerpo(-1).find("<cfd:RFC>H&amp;E951128469</cfd:RFC>"), std::string::npos);
}

TEST_F(EcodexTest, AcuseDeCancelacion) {
  std::string texto;
  const std::string integ = selvar::IntegradorEcodex(ModoServicio::Pruebas);
  EXPECT_FALSE(EcodexEngine().RecuperarAcuses(ModoServicio::Pruebas, kRfc, integ, kUuid, texto));
  EXPECT_EQ(texto, std::string("No existe acuse de cancelacion para el UUID ") + kUuid);

  ASSERT_TRUE(EcodexEngine().CancelaMultiple(ModoServicio::Pruebas, kRfc, integ, kUuid, texto));
  ASSERT_TRUE(EcodexEngine().RecuperarAcuses(ModoServicio::Pruebas, kRfc, integ, kUuid, texto)) << texto;
  EXPECT_EQ(texto.rfind("<Acuse xmlns=\"http://cancelacfd.sat.gob.mx\"", 0), 0u) << texto;
  EXPECT_NE(texto.find("<UUID>" + std::string(kUuid) + "</UUID><EstatusUUID>201</EstatusUUID>"), std::string::npos);
  EXPECT_EQ(fake_->Encabezado(-1, "SOAPAction"), "\"http://Ecodex.WS.Model/2011/CFDI/Cancelaciones/RecuperarAcuses\"");

  fake_->Programar("RecuperarAcuses",
                   CuerpoCrudo(Respuesta("RespuestaRecuperarAcuse", "<AcuseXML>&lt;Acuse Estado=\"x\"/&gt;</AcuseXML>")));
  EXPECT_FALSE(EcodexEngine().RecuperarAcuses(ModoServicio::Pruebas, kRfc, integ, kUuid, texto));
  EXPECT_EQ(texto, "<Acuse Estado=\"x\"/>");
}

TEST_F(EcodexTest, EstadoDeCuenta) {
  std::string texto;
  const std::string integ = selvar::IntegradorEcodex(ModoServicio::Pruebas);
  ASSERT_TRUE(EcodexEngine().EstatusCuenta(ModoServicio::Pruebas, kRfc, "690504", integ, texto)) << texto;
  EXPECT_EQ(texto,
            "Vigencia del 2026-01-01 al 2027-12-31\r\n\r\nTimbres Asignados : 100\r\n\r\nTimbres Usados : 0\r\n\r\n"
            "Timbres Disponibles : 100");
  EXPECT_EQ(fake_->Ruta(-1), "/ServicioClientes.svc");
  EXPECT_EQ(fake_->Encabezado(-1, "SOAPAction"), "\"http://Ecodex.WS.Model/2011/CFDI/ServicioClientes/EstatusCuenta\"");

  fake_->Programar("EstatusCuenta", R"({"tipo": "fault", "texto": "El contribuyente aun no tiene folios asignados"})");
  EXPECT_FALSE(EcodexEngine().EstatusCuenta(ModoServicio::Pruebas, kRfc, "690504", integ, texto));
  EXPECT_EQ(texto, "El contribuyente aun no tiene folios asignados\r\n(ademas del saldo no olvide revisar su vigencia)");
}

TEST_F(EcodexTest, DescargaPorUUIDOPorTransaccion) {
  std::string cfdi = Muestra(kMuestra), texto;
  ASSERT_TRUE(Timbrar(cfdi, texto)) << texto;
  const std::string uuid = selvar::TextBetween("UUID=\"", "\"", cfdi);
  const std::string integ = selvar::IntegradorEcodex(ModoServicio::Pruebas);

  ASSERT_TRUE(EcodexEngine().ObtenerComprobante(ModoServicio::Pruebas, kRfc, "690504", "", integ, uuid, texto)) << texto;
  EXPECT_EQ(texto, cfdi);
  EXPECT_EQ(fake_->Ruta(-1), "/ServicioRepositorio.svc");
  EXPECT_NE(fake_->Cuerpo(-1).find("<cfd:TransaccionID>690504</cfd:TransaccionID><cfd:TransaccionOriginal>"
                                   "</cfd:TransaccionOriginal><cfd:UUID>" + uuid + "</cfd:UUID>"),
            std::string::npos);

  ASSERT_TRUE(EcodexEngine().ObtenerComprobante(ModoServicio::Pruebas, kRfc, "690504", "12345678", integ, "", texto));
  EXPECT_EQ(texto, cfdi);

  EXPECT_FALSE(EcodexEngine().ObtenerComprobante(ModoServicio::Pruebas, kRfc, "690504", "", integ, kUuid, texto));
  EXPECT_EQ(texto, "No se encontro el comprobante solicitado");
}

TEST_F(EcodexTest, ModoYConjuntoDeServiciosEligenElDestino) {
  // Stamping and CancelaOtros use the first endpoint set; everything else the second.
  FakePac primero(FakePac::Proveedor::Ecodex);
  AjustesPrueba a;
  a.ecodex = fake_->Url();
  a.ecodexConjunto1 = primero.Url();
  EscribirAjustesPrueba(fake_->Carpeta() + "/Selvar.ini", a);
  std::string cfdi = Muestra(kMuestra), texto;
  ASSERT_TRUE(Timbrar(cfdi, texto, ModoServicio::Produccion)) << texto;
  EXPECT_EQ(primero.Cuenta("TimbraXML"), 1);
  EXPECT_EQ(fake_->Cuenta("TimbraXML"), 0);
  EXPECT_TRUE(EcodexEngine().EstatusCuenta(ModoServicio::Produccion, kRfc, "690504",
                                           selvar::IntegradorEcodex(ModoServicio::Produccion), texto));
  EXPECT_EQ(fake_->Cuenta("EstatusCuenta"), 1);
  EXPECT_EQ(primero.Cuenta("EstatusCuenta"), 0);
}

}  // namespace
