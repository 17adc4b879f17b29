// The generation job on the engine's clock: the default issue date and the certificate's validity.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "CarpetaDePrueba.h"
#include "TrabajosDePrueba.h"
#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/Reloj.h"

using namespace selvar;

namespace {

// Reads its arguments as local time in the process's time zone and returns the instant. Month and
// day are given as people write them, from 1.
FechaUTC Local(int anio, int mes, int dia, int hora, int minuto, int segundo) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: June 2026 becomes 126 and 5.
  tm.tm_year = anio - 1900;
  tm.tm_mon = mes - 1;
  tm.tm_mday = dia;
  tm.tm_hour = hora;
  tm.tm_min = minuto;
  tm.tm_sec = segundo;
  // A negative value lets mktime decide whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Calls the engine directly, without loading the library, so the tests can set its clock and read
// its state.
class GeneraReloj : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("QUENTA_TEMP", (dir_ / "tmp").c_str(), 1); }
  void TearDown() override {
    // Replaces the test's clock with an empty function, so that a fixed time does not carry over
    // into the next test.
    FijarReloj({});
    ::unsetenv("QUENTA_TEMP");
  }
  // Runs the job as the export does, catching its failure.
  std::uint8_t Generar(const std::string& texto) {
    CarpetaDePrueba::Escribir(dir_ / "job.ini", texto);
    try {
      // The exception is dropped because the outcome is read from Estado() below. Exceptions of
      // other types go on to gtest and fail the test.
      ProcesoGeneraCFD(dir_ / "job.ini", trabajos::kClave);
    } catch (const SelvarError&) {
    }
    return Estado().ErrorCode;
  }
  CarpetaDePrueba dir_;
};

}  // namespace

TEST_F(GeneraReloj, SoloLasCuatroClavesObligatorias) {
  // The extra 100 ms test the rounding: the result is 11:57:07.3, written as 07 with the fraction
  // cut off.
  FijarReloj([] { return Local(2026, 6, 1, 12, 0, 0) + std::chrono::milliseconds(100); });
  const std::string xml = dir_ / "min.xml";
  ASSERT_EQ(Generar("[Parametros]\r\nCertificado=" + trabajos::kCer + "\r\nLlavePrivada=" + trabajos::kKey +
                    "\r\nXMLDestino=" + xml + "\r\n[Comprobante]\r\nVersion=3.3\r\n"),
            0)
      << Estado().ErrorMsgExt;
  const std::string g = CarpetaDePrueba::Leer(xml);
  // 12:00:00.1 less 2 minutes 52.8 seconds.
  EXPECT_NE(g.find(" Version=\"3.3\" Fecha=\"2026-06-01T11:57:07\" NoCertificado="), std::string::npos) << g;
  // With no data, Emisor, Receptor and Conceptos are still written, as empty elements in this
  // order.
  EXPECT_NE(g.find("><cfdi:Emisor/><cfdi:Receptor/><cfdi:Conceptos/></cfdi:Comprobante>\r\n"), std::string::npos) << g;
  // A 256-byte signature in base64: 86 groups of 4 characters make 344.
  EXPECT_EQ(Estado().LastSelloDigital.size(), 344u);
  EXPECT_TRUE(Estado().LastCadenaOriginal.starts_with("||3.3|2026-06-01T11:57:07|30001000000500003416||"));

  // A Fecha in the job file is written as it stands, whatever its form.
  ASSERT_EQ(Generar("[Parametros]\r\nCertificado=" + trabajos::kCer + "\r\nLlavePrivada=" + trabajos::kKey +
                    "\r\nXMLDestino=" + xml + "\r\n[Comprobante]\r\nVersion=3.3\r\nFecha=ayer\r\n"),
            0);
  EXPECT_NE(CarpetaDePrueba::Leer(xml).find("Fecha=\"ayer\""), std::string::npos);
}

TEST_F(GeneraReloj, FueraDeVigenciaPorElReloj) {
  const std::string texto = trabajos::Factura(dir_ / "f.xml");
  // One instant after the certificate's validity and one before it, since both ends must be
  // refused.
  for (const FechaUTC ahora : {Local(2027, 5, 19, 0, 0, 0), Local(2023, 5, 17, 0, 0, 0)}) {
    // Captured by value, because the engine keeps the function and the loop variable ends with the
    // turn.
    FijarReloj([ahora] { return ahora; });
    EXPECT_EQ(Generar(texto), kErrorCertificado);
    EXPECT_EQ(Estado().ErrorMsgExt, "Certificado fuera de vigencia");
    // Meaningful only because the accepted run comes last; it would leave the file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "f.xml"));
  }
  // Two days before the refused date the same job passes, so the refusals above are due to the
  // clock alone.
  FijarReloj([] { return Local(2027, 5, 17, 0, 0, 0); });
  EXPECT_EQ(Generar(texto), kExito);
}

// Numbered sections and keys end at the first missing number; empty values write nothing.
TEST_F(GeneraReloj, NumeracionYValoresVacios) {
  FijarReloj([] { return Local(2026, 6, 1, 12, 0, 0); });
  const std::string xml = dir_ / "n.xml";
  // Ends inside [Comprobante], so the keys appended by the tests below belong to that section
  // until they open another.
  const std::string base = "[Parametros]\r\nCertificado=" + trabajos::kCer + "\r\nLlavePrivada=" + trabajos::kKey +
                           "\r\nXMLDestino=" + xml + "\r\n[Comprobante]\r\nVersion=3.3\r\nSerie=\r\n";
  // The gaps are deliberate: Concepto3 has no Concepto2 before it, and TrasladoImpuesto3 no second
  // one, so neither is reached. TipoRelacion is empty, which suppresses the related CFDI although
  // its UUID is given.
  ASSERT_EQ(Generar(base +
                    "TipoRelacion=\r\nCfdiRelacionado1=5FB2822E-396D-4725-8521-CDC4BDD20CCF\r\n"
                    "[Concepto1]\r\nDescripcion=uno\r\nTrasladoBase1=\r\nTrasladoImpuesto1=002\r\n"
                    "RetencionImpuesto1=001\r\nAduanaNumeroPedimento2=x\r\nPredial=\r\n"
                    "[Concepto3]\r\nDescripcion=tres\r\n"
                    "[Impuestos]\r\nTrasladoImpuesto1=002\r\nTrasladoImpuesto3=003\r\n"),
            0);
  const std::string g = CarpetaDePrueba::Leer(xml);
  EXPECT_EQ(g.find("CfdiRelacionados"), std::string::npos);
  EXPECT_EQ(g.find("Serie="), std::string::npos);
  // One unbroken fragment proves that nothing stands between the parts: no Retenciones, customs or
  // property data, and no Base attribute for the empty TrasladoBase1.
  EXPECT_NE(g.find("<cfdi:Conceptos><cfdi:Concepto Descripcion=\"uno\"><cfdi:Impuestos><cfdi:Traslados>"
                   "<cfdi:Traslado Impuesto=\"002\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto>"
                   "</cfdi:Conceptos><cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Impuesto=\"002\"/>"
                   "</cfdi:Traslados></cfdi:Impuestos>"),
            std::string::npos)
      << g;

  // An empty number ends the list just as a missing one does: A is written, 2 is empty, and C is
  // not reached.
  ASSERT_EQ(Generar(base + "TipoRelacion=04\r\nCfdiRelacionado1=A\r\nCfdiRelacionado2=\r\nCfdiRelacionado3=C\r\n"), 0);
  EXPECT_NE(CarpetaDePrueba::Leer(xml).find("<cfdi:CfdiRelacionados TipoRelacion=\"04\"><cfdi:CfdiRelacionado "
                                            "UUID=\"A\"/></cfdi:CfdiRelacionados>"),
            std::string::npos);
}
