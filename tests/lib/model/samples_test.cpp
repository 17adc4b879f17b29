// Every public CFDI 3.3 sample loads, and every attribute read through the typed views equals the
// file's, with the views' registrations driving the walk (one walk for every binding).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "model/Nomina_Obj.h"
#include "model/RecepcionDePagos_Obj.h"
#include "model/Timbre11_Obj.h"
#include "model/cfdv33.h"

using namespace selvar;
using namespace selvar::model;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Walker {
  int attributes = 0;
  std::set<std::string> complements;
  TTimbre11 timbre;
  TRecepcionDePagos pagos;
  TNomina nomina;

  // Reads every attribute of `node` through its view and every child through its getter, list or
  // collection; a complement under a container is loaded into its holder and walked there.
  void Walk(const xml::Node& node, const xml::ViewInfo& info, const std::string& path) {
    const std::vector<std::string> before = node.AttributeNames();
    for (const std::string& name : before) {
      if (name.find(':') != std::string::npos) continue;  // xsi:schemaLocation is no binding's
      const xml::MemberInfo* m = info.Find(name, true);
      ASSERT_NE(m, nullptr) << path << " has no getter for " << name << " in " << info.name;
      EXPECT_EQ(m->get(node), *node.GetAttribute(name)) << path << "/@" << name;
      ++attributes;
    }
    EXPECT_EQ(node.AttributeNames(), before) << path << ": reading added attributes";

    auto children = node.ChildNodes();
    int itemIndex = 0;
    for (int i = 0; i < children.Count(); ++i) {
      xml::Node child = children.Nodes(i);
      if (child.NodeType() != xml::XmlNodeType::Element) continue;
      std::string childPath = path + "/" + child.LocalName();
      if (!info.item.empty() && child.LocalName() == info.item) {
        // An item of this collection: reached by index among the items.
        EXPECT_EQ(xml::Collection(node, info.item.data()).ItemNode(itemIndex++), child) << childPath;
        Walk(child, info.itemView(), childPath);
        continue;
      }
      const xml::MemberInfo* m = info.Find(child.LocalName(), false);
      ASSERT_NE(m, nullptr) << childPath << " is not reachable through " << info.name;
      if (m->kind == xml::MemberKind::List) {
        const xml::ViewInfo& list = m->view();
        xml::Collection items(m->child(node), list.item.data());
        bool found = false;
        for (int k = 0; k < items.Count(); ++k) found = found || items.ItemNode(k) == child;
        EXPECT_TRUE(found) << childPath << " is not an item of its list";
        if (list.itemView) Walk(child, list.itemView(), childPath);  // none: a list of text values
      } else if (m->kind == xml::MemberKind::Container) {
        EXPECT_EQ(m->child(node), child) << childPath;
        WalkContainer(child, childPath);
      } else {
        EXPECT_EQ(m->child(node), child) << childPath << ": the getter gave another element";
        Walk(child, m->view(), childPath);
      }
    }
  }

  void WalkContainer(const xml::Node& container, const std::string& path) {
    auto children = container.ChildNodes();
    for (int i = 0; i < children.Count(); ++i) {
      xml::Node c = children.Nodes(i);
      if (c.NodeType() != xml::XmlNodeType::Element) continue;
      complements.insert(c.NodeName());
      std::string text = c.XML();
      if (c.NodeName() == "tfd:TimbreFiscalDigital") {
        timbre.LoadXML(text);
        Walk(timbre.Root, xml::Info<Timbre11_Intf::IXMLTimbreFiscalDigital>(), path + "/tfd");
      } else if (c.NodeName() == "pago10:Pagos") {
        pagos.LoadXML(text);
        Walk(pagos.Root, xml::Info<RecepcionDePagos_Intf::IXMLPagos>(), path + "/pago10");
      } else if (c.NodeName() == "nomina12:Nomina") {
        nomina.LoadXML(text);  // binds; its typed views come with the payroll binding
        EXPECT_EQ(nomina.Root.GetAttribute("Version"), std::optional<std::string>("1.2"));
      }
    }
  }
};

}  // namespace

TEST(Samples, EverySampleLoadsAndReadsBackThroughTheViews) {
  const std::filesystem::path dir = std::string(QUENTA_SHARED_DATA) + "/samples";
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
    Walker w;
    w.Walk(root, xml::Info<cfdv33::IXMLComprobante>(), "Comprobante");
    EXPECT_GT(w.attributes, 10);
    EXPECT_EQ(doc.XML(), before) << "reading existing values changed the document";
    complements.insert(w.complements.begin(), w.complements.end());
  }
  EXPECT_GE(files, 9);
  EXPECT_TRUE(complements.count("tfd:TimbreFiscalDigital"));
  EXPECT_TRUE(complements.count("pago10:Pagos"));
}

TEST(Samples, SpotValuesThroughTypedGetters) {
  xml::XmlDocument doc;
  doc.LoadFromXML(ReadFile(std::string(QUENTA_SHARED_DATA) + "/samples/cfdi33_ingreso_eku_signed.xml"));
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
