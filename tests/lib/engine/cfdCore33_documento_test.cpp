// The document object around the seal: saving, loading, complements, stamp, addenda, transaction id.
#include <filesystem>

#include <gtest/gtest.h>

#include "FacturaDePrueba.h"
#include <libxml/tree.h>

#include "../crypto/Oraculo.h"
#include "engine/cfdCore33.h"
#include "engine/OpenSSLUtils.h"
#include "engine/cfdCryptoUtils.h"

using namespace selvar;

namespace {

const std::string kCfdi =
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Folio=\"7\" "
    "Fecha=\"2026-12-01T10:00:00\" Total=\"116.00\"><cfdi:Emisor Rfc=\"EKU9003173C9\"/>"
    "<cfdi:Receptor Rfc=\"XAXX010101000\"/>";

const std::string kTimbre =
    "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
    "UUID=\"6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D\" FechaTimbrado=\"2026-12-01T10:05:00\" "
    "RfcProvCertif=\"SPR190613I52\" SelloCFD=\"abc==\" NoCertificadoSAT=\"30001000000400002495\" "
    "SelloSAT=\"def==\"/>";

std::string Raiz(const TCFD33& cfd, const char* nombre) { return cfd.Root.GetAttribute(nombre).value_or("<none>"); }

}  // namespace

TEST(TCFD33Documento, GuardadoTerminaEnCRLFYSeReleeIgual) {
  oraculo::Carpeta tmp;
  TCFD33 cfd;
  const std::string ruta = tmp / "nuevo.xml";
  oraculo::Escribir(ruta, "un archivo anterior mucho mas largo que el documento nuevo, que debe desaparecer");
  cfd.GuardarEnArchivo(ruta);
  const std::string bytes = oraculo::Leer(ruta);
  EXPECT_EQ(bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd\" "
            "Version=\"3.3\"/>\r\n");
  // Line breaks inside the document stay as they are; only the outside ones become CR LF.
  ASSERT_TRUE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- nota -->\n"
                                "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\">"
                                "<cfdi:Addenda><x>a\nb</x></cfdi:Addenda></cfdi:Comprobante>\n"));
  cfd.GuardarEnArchivo(ruta);
  EXPECT_EQ(oraculo::Leer(ruta),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- nota -->\r\n"
            "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\">"
            "<cfdi:Addenda><x>a\nb</x></cfdi:Addenda></cfdi:Comprobante>\r\n");
  TCFD33 otro;
  ASSERT_TRUE(otro.CargarDeArchivo(ruta));
  EXPECT_EQ(otro.XML(), cfd.XML());
  // A document declared in another encoding is written in it.
  ASSERT_TRUE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<cfdi:Comprobante "
                                "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"><cfdi:Emisor Nombre=\"Pe\xF1"
                                "a\"/></cfdi:Comprobante>"));
  cfd.GuardarEnArchivo(ruta);
  EXPECT_EQ(oraculo::Leer(ruta), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<cfdi:Comprobante "
                                 "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"><cfdi:Emisor Nombre=\"Pe\xF1"
                                 "a\"/></cfdi:Comprobante>\r\n");
  ASSERT_TRUE(otro.CargarDeArchivo(ruta));
  EXPECT_EQ(otro.Root.Get_Emisor().Get_Nombre(), "Peña");
  // UTF-16 is told by its first bytes: written in it. UTF-7 is not, and a file in it could never
  // be read again: written in UTF-8 instead.
  for (const std::string codificacion : {"UTF-16", "UTF-7"}) {
    ASSERT_TRUE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
                                  "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"><cfdi:Emisor "
                                  "Nombre=\"Peña\"/></cfdi:Comprobante>"));
    xmlDoc* doc = cfd.Document.dom()->doc();
    xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(BAD_CAST codificacion.c_str());
    cfd.GuardarEnArchivo(ruta);
    const std::string escrito = oraculo::Leer(ruta);
    if (codificacion == "UTF-7")
      EXPECT_EQ(escrito.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfdi:Comprobante", 0), 0u) << escrito;
    else
      EXPECT_EQ(escrito.find("<?xml"), std::string::npos) << "written in UTF-16";
    ASSERT_TRUE(otro.CargarDeArchivo(ruta)) << codificacion;
    EXPECT_EQ(otro.Root.Get_Emisor().Get_Nombre(), "Peña");
  }
  // A folder that does not exist: an error, and nothing left behind.
  EXPECT_THROW(cfd.GuardarEnArchivo(tmp / "no/existe.xml"), xml::XmlError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / ""), {}), 1);
}

TEST(TCFD33Documento, CargaTextoANSIBajoDeclaracionUTF8) {
  TCFD33 cfd;
  const std::string ansi = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante "
                           "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"><cfdi:Emisor Nombre=\"Compa\xF1\xED" "a "
                           "\x80\"/></cfdi:Comprobante>";
  ASSERT_TRUE(cfd.CargarDeTexto(ansi));
  EXPECT_EQ(cfd.Root.Get_Emisor().Get_Nombre(), "Compañía €");
  EXPECT_FALSE(cfd.CargarDeTexto("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.2\"/>"));
  EXPECT_FALSE(cfd.CargarDeTexto("<x:Comprobante xmlns:x=\"urn:otro\" Version=\"3.3\"/>"));
}

// The document a job names is read in the encoding it declares, and judged on the characters the
// parser sees: UTF-7 hides no attribute, and no document type or entity is read.
TEST(TCFD33Documento, CargaJuzgaLoQueElParserVe) {
  const std::string raiz = "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"><cfdi:Emisor ";
  TCFD33 cfd;
  // Nombre="Peña" in UTF-7: the quotes and "=" as base64.
  ASSERT_TRUE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + raiz +
                                "Nombre+AD0AIgBQ-e+APEAYQAi-/></cfdi:Comprobante>"));
  EXPECT_EQ(cfd.Root.Get_Emisor().Get_Nombre(), "Peña");
  std::string ocultos;
  for (int i = 0; i < 65; ++i) ocultos += " a" + std::to_string(i) + "+AD0AIgAx-\"";
  EXPECT_FALSE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + raiz + ocultos + "/></cfdi:Comprobante>"));
  EXPECT_FALSE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE cfdi:Comprobante [<!ENTITY e "
                                 "\"x\">]>" + raiz + "Nombre=\"&e;\"/></cfdi:Comprobante>"));
  EXPECT_FALSE(cfd.CargarDeTexto(raiz + "Nombre=\"x\"/></cfdi:Comprobante><!ENTITY e \"x\">"));
  EXPECT_FALSE(cfd.CargarDeTexto("<?xml version=\"1.0\" encoding=\"X-NINGUNA\"?>" + raiz + "/></cfdi:Comprobante>"));
}

// A genuine stamped CFDI beyond 10 MB, written on one line as the library writes it, is read
// (libxml2's own limits refused it where the byte bounds already keep the parse linear).
TEST(TCFD33Documento, UnCFDITimbradoDeMasDe10MBSeLee) {
  // The invoice on one line, with a seal of the right shape (only read here) and its stamp.
  const std::string factura = oraculo::FacturaDePrueba(28000);
  std::string timbrado;
  for (std::size_t i = 0; i < factura.size(); ++i) {
    if (factura[i] == '\n' && i > 40) {
      while (i + 1 < factura.size() && factura[i + 1] == ' ') ++i;
      continue;
    }
    timbrado += factura[i];
  }
  const std::string sello(344, 'S');
  timbrado.replace(timbrado.find("Sello=\"\""), 8, "Sello=\"" + sello + "\"");
  timbrado.insert(timbrado.rfind("</cfdi:Comprobante>"),
                  "<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\""
                  " Version=\"1.1\" UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-14T10:00:05\""
                  " RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + sello +
                  "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"/></cfdi:Complemento>");
  ASSERT_GT(timbrado.size(), 10u << 20);
  TCFD33 leido;
  ASSERT_TRUE(leido.CargarDeTexto(timbrado));
  EXPECT_TRUE(leido.TieneTimbre());
  EXPECT_EQ(leido.Timbre11.Root.Get_SelloCFD(), sello);
}

TEST(TCFD33Documento, AdjuntarDeclaraUnaVezYRespetaLaAddenda) {
  TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "<cfdi:Addenda><p/></cfdi:Addenda><DEERE/></cfdi:Comprobante>"));
  cfd.RecepcionDePagos.Reset();
  cfd.RecepcionDePagos.Root.Add().Set_Monto("10.00");
  cfd.InsertarPagos();
  cfd.InsertarPagos();
  EXPECT_EQ(Raiz(cfd, "xsi:schemaLocation"),
            " http://www.sat.gob.mx/Pagos http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos10.xsd");
  EXPECT_EQ(Raiz(cfd, "xmlns:pago10"), "http://www.sat.gob.mx/Pagos");
  const std::string xml = cfd.XML();
  // The new Complemento stands before the Addenda and holds both payments complements.
  EXPECT_NE(xml.find("<cfdi:Receptor Rfc=\"XAXX010101000\"/><cfdi:Complemento><pago10:Pagos"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</cfdi:Complemento><cfdi:Addenda><p/></cfdi:Addenda><DEERE/>"), std::string::npos) << xml;
  EXPECT_TRUE(cfd.CargarComplemento("pago10:Pagos"));
  EXPECT_EQ(cfd.RecepcionDePagos.Root.Get_Pago(0).Get_Monto(), "10.00");

  // A schema already named is not named again.
  cfd.Root.SetAttribute("xsi:schemaLocation", "x nomina12.xsd");
  cfd.InsertarNomina();
  EXPECT_EQ(Raiz(cfd, "xsi:schemaLocation"), "x nomina12.xsd");

  EXPECT_TRUE(cfd.TieneAddenda());
  cfd.QuitarAddenda();
  EXPECT_FALSE(cfd.TieneAddenda());
  EXPECT_EQ(cfd.XML().find("DEERE"), std::string::npos);
  const std::string sinAddenda = cfd.XML();
  cfd.QuitarAddenda();
  EXPECT_EQ(cfd.XML(), sinAddenda);
}

TEST(TCFD33Documento, AddendaAlFinalDespuesDelTimbre) {
  TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "<cfdi:Addenda><p/></cfdi:Addenda></cfdi:Comprobante>"));
  // A Complemento appended by hand after the Addenda, as a provider's answer may put it.
  cfd.Root.ChildNodes().Add(xml::Node(cfd.Root.Get_Complemento()));
  cfd.Timbre11.LoadXML(kTimbre);
  cfd.InsertarTimbre();
  cfd.AddendaAlFinal();
  const std::string xml = cfd.XML();
  EXPECT_NE(xml.find("</cfdi:Complemento><cfdi:Addenda><p/></cfdi:Addenda></cfdi:Comprobante>"), std::string::npos)
      << xml;
}

TEST(TCFD33Documento, TimbreSoloPorSuNombreYSinCrearNada) {
  TCFD33 cfd;
  ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "</cfdi:Comprobante>"));
  const std::string antes = cfd.XML();
  EXPECT_FALSE(cfd.TieneTimbre());
  EXPECT_EQ(cfd.CadenaOriginalTFD(), "");
  EXPECT_EQ(cfd.XML(), antes);

  // The stamp is known by its namespace: another prefix, or none, is the same stamp; its prefix
  // on an element of another namespace is none.
  std::string otroPrefijo = kTimbre;
  otroPrefijo.replace(otroPrefijo.find("tfd:Timbre"), 3, "t");  // <t:TimbreFiscalDigital xmlns:tfd=...
  otroPrefijo.replace(otroPrefijo.find("xmlns:tfd"), 9, "xmlns:t");
  std::string sinPrefijo = kTimbre;
  sinPrefijo.replace(sinPrefijo.find("tfd:Timbre"), 4, "");
  sinPrefijo.replace(sinPrefijo.find("xmlns:tfd"), 9, "xmlns");
  std::string otroEspacio = kTimbre;
  otroEspacio.replace(otroEspacio.find("http://www.sat.gob.mx/TimbreFiscalDigital"), 41, "http://www.sat.gob.mx/aviso");
  const std::string esperada =
      "||1.1|6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D|2026-12-01T10:05:00|SPR190613I52|abc==|30001000000400002495||";
  for (const auto& [timbre, encontrado] :
       {std::pair{otroPrefijo, true}, std::pair{sinPrefijo, true}, std::pair{otroEspacio, false}}) {
    SCOPED_TRACE(timbre.substr(0, 60));
    ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "<cfdi:Complemento>" + timbre + "</cfdi:Complemento></cfdi:Comprobante>"));
    EXPECT_EQ(cfd.TieneTimbre(), encontrado);
    EXPECT_EQ(cfd.CadenaOriginalTFD(), encontrado ? esperada : "");
  }

  ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "</cfdi:Comprobante>"));
  cfd.Timbre11.LoadXML(kTimbre);
  cfd.InsertarTimbre();
  cfd.Timbre11.Reset();
  EXPECT_EQ(cfd.CadenaOriginalTFD(), esperada);
  EXPECT_EQ(cfd.Timbre11.Root.Get_SelloSAT(), "def==");  // loaded for the stamping job to read

  std::string conLeyenda = kTimbre;
  conLeyenda.insert(conLeyenda.find("SelloCFD"), "Leyenda=\"Una leyenda\" ");
  ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "<cfdi:Complemento>" + conLeyenda + "</cfdi:Complemento></cfdi:Comprobante>"));
  EXPECT_EQ(cfd.CadenaOriginalTFD(), esperada);

  // A name the holders do not know is found, and loads nothing.
  ASSERT_TRUE(cfd.CargarDeTexto(kCfdi + "<cfdi:Complemento><iedu:instEducativas xmlns:iedu=\"http://www.sat.gob.mx/iedu\" "
                                        "version=\"1.0\"/></cfdi:Complemento></cfdi:Comprobante>"));
  EXPECT_TRUE(cfd.CargarComplemento("iedu:instEducativas"));
  EXPECT_FALSE(cfd.CargarComplemento("pago10:Pagos"));
}

TEST(TCFD33Documento, NumeroDeTransaccion) {
  TCFD33 a, b;
  ASSERT_TRUE(a.CargarDeTexto(kCfdi + "</cfdi:Comprobante>"));
  std::string otraFecha = kCfdi;
  otraFecha.replace(otraFecha.find("2026-12-01"), 10, "2026-12-02");
  ASSERT_TRUE(b.CargarDeTexto(otraFecha + "</cfdi:Comprobante>"));
  const std::string id = a.CalcularTransaccionID();
  ASSERT_EQ(id.size(), 8u);
  EXPECT_EQ(id.find_first_not_of("123456789"), std::string::npos);
  EXPECT_EQ(b.CalcularTransaccionID(), id);  // same Folio
  // The digits of the SHA-1 of the seed, in order.
  std::string esperado;
  for (char c : HexDigest("7EKU9003173C9XAXX010101000116.00", kSHA1))
    if (c >= '1' && c <= '9' && esperado.size() < 8) esperado += c;
  EXPECT_EQ(id, esperado);

  xmlUnsetProp(a.Root.raw(), BAD_CAST "Folio");
  xmlUnsetProp(b.Root.raw(), BAD_CAST "Folio");
  EXPECT_NE(a.CalcularTransaccionID(), b.CalcularTransaccionID());  // Fecha decides now
  EXPECT_EQ(a.XML().find("<cfdi:Complemento"), std::string::npos);

  // A digest with fewer than eight digits 1-9 goes on with the digest of the digest.
  const std::string corto = "A1B2C3D4E5F6000000000000000000000000000A";
  const std::string siguiente = HexDigest(corto, kSHA1);
  std::string esperadoCorto = "123456";
  for (char c : siguiente)
    if (c >= '1' && c <= '9' && esperadoCorto.size() < 8) esperadoCorto += c;
  EXPECT_EQ(DigitosDeTransaccion(corto), esperadoCorto);
}
