// Every public CFDI 3.3 sample loads, and every attribute read through the typed views equals the
// file's, with the views' registrations driving the walk (one walk for every binding), and every
// complement read back through its holder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ComplementWalker.h"

using namespace selvar;
using namespace selvar::model;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Samples, EverySampleLoadsAndReadsBackThroughTheViews) {
  const std::filesystem::path dir = std::string(QUENTA_TEST_DATA) + "/samples";
  int files = 0;
  std::set<std::string> complements;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    xml::XmlDocument doc;
    doc.LoadFromXML(ReadFile(entry.path()));
    auto root = cfdv33::BindRoot(doc);
    const std::string before = doc.XML();
    walker::ComplementWalker w;
    w.WalkComprobante(root);
    EXPECT_GT(w.attributes, 10);
    EXPECT_EQ(doc.XML(), before) << "reading existing values changed the document";
    complements.insert(w.complements.begin(), w.complements.end());
  }
  EXPECT_GE(files, 9);
  EXPECT_TRUE(complements.count("tfd:TimbreFiscalDigital"));
  EXPECT_TRUE(complements.count("pago10:Pagos"));
  EXPECT_TRUE(complements.count("nomina12:Nomina"));
}

TEST(Samples, SpotValuesThroughTypedGetters) {
  xml::XmlDocument doc;
  doc.LoadFromXML(ReadFile(std::string(QUENTA_TEST_DATA) + "/samples/cfdi33_ingreso_eku_signed.xml"));
  auto root = cfdv33::BindRoot(doc);
  EXPECT_EQ(root.Get_Folio(), "167ABC");
  EXPECT_EQ(root.Get_CfdiRelacionados().Get_CfdiRelacionado(0).Get_UUID(), "A39DA66B-52CA-49E3-879B-5C05185B0EF7");
  auto tercero = root.Get_Conceptos().Get_Concepto(2);
  EXPECT_EQ(tercero.Get_Impuestos().Get_Retenciones().Get_Retencion(0).Get_TasaOCuota(), "0.110000");
  EXPECT_EQ(tercero.Get_Parte().Get_Parte(0).Get_InformacionAduanera(0).Get_NumeroPedimento(), "15  48  4567  6981235");
  EXPECT_EQ(root.Get_Conceptos().Get_Concepto(1).Get_InformacionAduanera().Get_InformacionAduanera(0).Get_NumeroPedimento(),
            "15  48  4567  6001234");
  EXPECT_EQ(root.Get_Impuestos().Get_Traslados().Get_Traslado(0).Get_Importe(), "363104");
  // The stamp through its holder, as the stamping jobs read it.
  xml::Node tfd = root.Get_Complemento().ChildNodes().FindNode("TimbreFiscalDigital", "");
  ASSERT_TRUE(tfd);
  TTimbre11 timbre;
  timbre.LoadXML(tfd.XML());
  EXPECT_EQ(timbre.Root.Get_UUID(), "9FB6ED1A-5F37-4FEF-980A-7F8C83B51894");
  EXPECT_EQ(timbre.Root.Get_NoCertificadoSAT(), "20001000000300022779");
  EXPECT_EQ(timbre.Root.Get_Leyenda(), "");  // absent: read as empty and added to the holder only
  EXPECT_TRUE(timbre.Root.HasAttribute("Leyenda"));
  EXPECT_EQ(tfd.GetAttribute("Leyenda"), std::nullopt);
}
