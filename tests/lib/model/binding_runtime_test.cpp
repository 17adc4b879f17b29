// Behaviour shared by every binding view: creation on read, attribute and child order, skip rules,
// namespaces and prefixes, collections and lists, failure texts, parsing safety.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "model/RecepcionDePagos_Intf.h"
#include "model/cfdv33.h"

using namespace selvar;
using namespace selvar::model;

namespace {

// Bare root with its prefix declared and no attributes or children, so whatever else appears in a
// serialised result was put there by the test's own calls.
constexpr const char* kEmptyCfdi =
    R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3"/>)";

// The caller keeps `doc` because the tests serialise it after writing through the view. `text`
// must have a root that binds, otherwise BindRoot throws xml::XmlError out of the test.
cfdv33::IXMLComprobante NewCfdi(xml::XmlDocument& doc, const char* text = kEmptyCfdi) {
  doc.LoadFromXML(text);
  return cfdv33::BindRoot(doc);
}

// The root element's text as the document serialises it.
std::string RootXml(const xml::XmlDocument& doc) { return doc.DocumentElement().XML(); }

// Turns a throw into a string that one EXPECT_EQ can compare. If nothing is thrown the fixed text
// comes back, so a test that expects a message fails then too. Exceptions of types other than
// XmlError pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const xml::XmlError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(BindingRuntime, SettingOnlyVersionGivesDeclarationAndVersion) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  root.Set_Version("3.3");
  EXPECT_EQ(RootXml(doc), R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="3.3"/>)");
}

TEST(BindingRuntime, ReadingAnAbsentAttributeCreatesItEmpty) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  EXPECT_FALSE(root.GetAttribute("Serie").has_value());  // the generic read creates nothing
  // Unlike the generic read above, a typed getter adds the missing attribute. The two reads leave
  // Version and Serie in the order they were made.
  EXPECT_EQ(root.Get_Version(), "");
  EXPECT_EQ(root.Get_Serie(), "");
  EXPECT_EQ(RootXml(doc),
            R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="" Serie=""/>)");
  // The same generic read that gave no value before now gives an empty one: present but empty is
  // distinct from absent.
  EXPECT_EQ(root.GetAttribute("Serie"), std::optional<std::string>(""));
}

TEST(BindingRuntime, SkipRuleAndAttributeOrder) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  root.Set_Serie("");
  EXPECT_FALSE(root.HasAttribute("Serie"));
  root.Set_Total("116.00");
  root.Set_SubTotal("100.00");
  root.Set_Total("232.00");  // keeps its place
  // A single space is not empty text, so the skip rule lets it through and Serie takes its place
  // after SubTotal.
  root.Set_Serie(" ");
  root.Set_Descuento("");
  root.Set_Folio("7");
  root.Set_Folio("");  // an existing value stays
  // The order is that of the first effective write. Total stays first although it was rewritten
  // after SubTotal, and Descuento is missing because its empty write was skipped. This has to be
  // checked before Descuento is set below.
  EXPECT_EQ(root.AttributeNames(), (std::vector<std::string>{"Total", "SubTotal", "Serie", "Folio"}));
  EXPECT_EQ(root.Get_Total(), "232.00");
  EXPECT_EQ(root.Get_Serie(), " ");
  EXPECT_EQ(root.Get_Folio(), "7");
  // The skip rule looks at the text, not at the amount: "0.00" is a value and gets written.
  root.Set_Descuento("0.00");
  EXPECT_EQ(root.Get_Descuento(), "0.00");
}

TEST(BindingRuntime, ChildrenStandInOrderOfFirstAccessAndAreNotDuplicated) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  // The getter itself creates the element, so Receptor stands before Emisor even though its Rfc is
  // set later.
  auto receptor = root.Get_Receptor();
  root.Get_Emisor().Set_Rfc("EKU9003173C9");
  // A second access must find the existing element; creating another would leave two Receptor
  // nodes in the tree.
  EXPECT_EQ(root.Get_Receptor(), receptor);
  receptor.Set_Rfc("XAXX010101000");
  EXPECT_EQ(RootXml(doc),
            R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3">)"
            R"(<cfdi:Receptor Rfc="XAXX010101000"/><cfdi:Emisor Rfc="EKU9003173C9"/></cfdi:Comprobante>)");
}

TEST(BindingRuntime, AnotherPrefixBindsAndNewChildrenTakeIt) {
  xml::XmlDocument doc;
  // The prefix differs but the namespace URI is the same, which is what binding goes by. New
  // elements copy the prefix of their parent, so Conceptos and Concepto come out with `c:` and
  // need no declaration of their own.
  auto root = NewCfdi(doc, R"(<c:Comprobante xmlns:c="http://www.sat.gob.mx/cfd/3"/>)");
  root.Get_Conceptos().Add().Set_Cantidad("1");
  EXPECT_EQ(RootXml(doc), R"(<c:Comprobante xmlns:c="http://www.sat.gob.mx/cfd/3">)"
                          R"(<c:Conceptos><c:Concepto Cantidad="1"/></c:Conceptos></c:Comprobante>)");
}

// The root's local name and namespace must both match. The prefix is free, and the URI is compared
// without regard to case, as the upper-case row shows; cfd/4, no namespace and another root name
// are each refused.
TEST(BindingRuntime, BindChecksRootNameAndNamespace) {
  struct Case {
    const char* text;
    bool binds;
  } cases[] = {
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3"/>)", true},
      {R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/3"/>)", true},
      {R"(<cfdi:Comprobante xmlns:cfdi="HTTP://WWW.SAT.GOB.MX/CFD/3"/>)", true},
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4"/>)", false},
      {R"(<Comprobante/>)", false},
      {R"(<cfdi:Factura xmlns:cfdi="http://www.sat.gob.mx/cfd/3"/>)", false},
  };
  for (const Case& c : cases) {
    xml::XmlDocument doc;
    doc.LoadFromXML(c.text);
    std::string error = ErrorOf([&] { cfdv33::BindRoot(doc); });
    EXPECT_EQ(error, c.binds ? "(no error)" : "Interface not supported") << c.text;
    // A refused bind throws but does not unload the tree, so the caller can still inspect the
    // document.
    EXPECT_TRUE(doc.Active()) << "the document stays loaded";
  }
}

TEST(BindingRuntime, EmptyDocumentGetsABareRootInTheUnitNamespace) {
  xml::XmlDocument doc;
  doc.SetXML("");
  // There is no root to check here, so BindRoot creates one. It has no prefix and declares the
  // namespace as the default, which is why Emisor below also gets a bare name and no second
  // declaration.
  auto root = cfdv33::BindRoot(doc);
  root.Get_Emisor();
  EXPECT_EQ(RootXml(doc), R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/3"><Emisor/></Comprobante>)");
}

TEST(BindingRuntime, CollectionsCountIndexAddAndInsert) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  auto conceptos = root.Get_Conceptos();
  EXPECT_EQ(conceptos.Count(), 0);
  EXPECT_EQ(ErrorOf([&] { conceptos.Get_Concepto(0); }), "List index out of bounds (0)");
  conceptos.Add().Set_Descripcion("A");
  conceptos.Add().Set_Descripcion("C");
  // Insert takes the position the new item will have: A, C becomes A, B, C, and the next insert at
  // 3 puts D at the end.
  conceptos.Insert(1).Set_Descripcion("B");
  conceptos.Insert(3).Set_Descripcion("D");  // equal to the number of children: appends
  // With four children the highest valid insert position is 4, so 5 fails and must leave the count
  // unchanged.
  EXPECT_EQ(ErrorOf([&] { conceptos.Insert(5); }), "List index out of bounds (5)");
  ASSERT_EQ(conceptos.Count(), 4);
  std::string order;
  for (int i = 0; i < conceptos.Count(); ++i) order += conceptos.Get_Concepto(i).Get_Descripcion();
  EXPECT_EQ(order, "ABCD");
  EXPECT_EQ(ErrorOf([&] { conceptos.Get_Concepto(4); }), "List index out of bounds (4)");
  EXPECT_EQ(ErrorOf([&] { conceptos.Get_Concepto(-1); }), "List index out of bounds (-1)");
  // Deleting shifts the later items down by one, so B moves from index 1 to index 0.
  conceptos.Delete(0);
  EXPECT_EQ(conceptos.Get_Concepto(0).Get_Descripcion(), "B");
}

TEST(BindingRuntime, ListsAppendAfterTheOwnersOtherChildren) {
  xml::XmlDocument doc;
  auto concepto = NewCfdi(doc).Get_Conceptos().Add();
  // Asking for a repeated child gives a list without adding an element: the count is 0 and the
  // expected text has nothing ahead of Impuestos.
  auto partes = concepto.Get_Parte();
  EXPECT_EQ(partes.Count(), 0);
  concepto.Get_Impuestos();
  concepto.Get_CuentaPredial().Set_Numero("51888");
  // The position is decided when the item is added, not when the list was obtained, so Parte lands
  // after Impuestos and CuentaPredial.
  auto parte = partes.Add();
  parte.Set_Cantidad("1");
  // A Parte is itself a collection, so Add on it creates an InformacionAduanera inside the Parte.
  // The concept has a separate list with the same element name, filled on the next line.
  parte.Add().Set_NumeroPedimento("15  48  4567  6001234");
  concepto.Get_InformacionAduanera().Add().Set_NumeroPedimento("15  48  4567  6001235");
  EXPECT_EQ(partes.Count(), 1);
  EXPECT_EQ(concepto.Get_InformacionAduanera().Count(), 1);  // the Parte's item is not the concept's
  // The concept's text repeats the cfdi declaration, which in the document sits on the root, so
  // that the fragment can be parsed by itself.
  EXPECT_EQ(concepto.XML(),
            R"(<cfdi:Concepto xmlns:cfdi="http://www.sat.gob.mx/cfd/3"><cfdi:Impuestos/>)"
            R"(<cfdi:CuentaPredial Numero="51888"/><cfdi:Parte Cantidad="1">)"
            R"(<cfdi:InformacionAduanera NumeroPedimento="15  48  4567  6001234"/></cfdi:Parte>)"
            R"(<cfdi:InformacionAduanera NumeroPedimento="15  48  4567  6001235"/></cfdi:Concepto>)");
}

TEST(BindingRuntime, ItemsOfAnotherNamespaceAreNotItems) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3"><cfdi:Conceptos>)"
                           R"(<x:Concepto xmlns:x="urn:other"/><cfdi:Concepto Importe="1"/>)"
                           R"(</cfdi:Conceptos></cfdi:Comprobante>)");
  auto conceptos = root.Get_Conceptos();
  // The foreign Concepto has the same local name but is left out of both counting and indexing, so
  // index 0 is the second child element.
  EXPECT_EQ(conceptos.Count(), 1);
  EXPECT_EQ(conceptos.Get_Concepto(0).Get_Importe(), "1");
}

TEST(BindingRuntime, PaymentsAddFollowCallOrderAndSkipEmptyValues) {
  xml::XmlDocument doc;
  doc.LoadFromXML(R"(<pago10:Pagos xmlns:pago10="http://www.sat.gob.mx/Pagos" Version="1.0"/>)");
  auto pagos = RecepcionDePagos_Intf::BindRoot(doc);
  EXPECT_EQ(pagos.Count(), 0);
  auto pago = pagos.Add();
  EXPECT_EQ(pagos.Count(), 1);
  // Add creates a bare element; no attribute appears until it is set to a non-empty value or read
  // through its typed getter.
  EXPECT_TRUE(pago.AttributeNames().empty());
  pago.Set_TipoCambioP("");
  pago.Set_Monto("0.00");
  // DoctoRelacionado items sit directly under Pago with no wrapper element. Each getter call gives
  // a view over the same children, so the second Add appends and the count reaches 2.
  pago.Get_DoctoRelacionado().Add().Set_IdDocumento("A");
  pago.Get_DoctoRelacionado().Add().Set_IdDocumento("B");
  EXPECT_EQ(pago.Get_DoctoRelacionado().Count(), 2);
  EXPECT_EQ(ErrorOf([&] { pago.Get_DoctoRelacionado().Get_DoctoRelacionado(2); }),
            "List index out of bounds (2)");
  EXPECT_EQ(RootXml(doc), R"(<pago10:Pagos xmlns:pago10="http://www.sat.gob.mx/Pagos" Version="1.0">)"
                          R"(<pago10:Pago Monto="0.00"><pago10:DoctoRelacionado IdDocumento="A"/>)"
                          R"(<pago10:DoctoRelacionado IdDocumento="B"/></pago10:Pago></pago10:Pagos>)");
}

TEST(BindingRuntime, NewItemUnderADefaultDeclarationTakesTheBareName) {
  xml::XmlDocument doc;
  doc.LoadFromXML(R"(<Pagos xmlns="http://www.sat.gob.mx/Pagos"/>)");
  // The views in this chain are temporaries, but each Add writes straight into the tree, so the
  // elements are there when the document is serialised.
  RecepcionDePagos_Intf::BindRoot(doc).Add().Get_DoctoRelacionado().Add();
  EXPECT_EQ(doc.DocumentElement().XML(),
            R"(<Pagos xmlns="http://www.sat.gob.mx/Pagos"><Pago><DoctoRelacionado/></Pago></Pagos>)");
}

TEST(BindingRuntime, TextChildrenAndIntegerAttributes) {
  xml::XmlDocument doc;
  // One child for each case: `n` holds plain text, `t` mixes text with an element, and `x` carries
  // an attribute that is not a number.
  doc.LoadFromXML(R"(<r><n>12</n><t>a<b/>c</t><x n="abc"/></r>)");
  xml::Element root(doc.DocumentElement());
  EXPECT_EQ(root.ReadTextChild("n"), "12");
  // Under SkipEmpty an empty write cannot clear an existing text; 12 stays.
  root.WriteTextChild("n", "", xml::SetRule::SkipEmpty);
  EXPECT_EQ(root.ReadTextChild("n"), "12");
  root.WriteTextChild("n", "13 & <14>", xml::SetRule::SkipEmpty);
  EXPECT_EQ(root.ReadTextChild("n"), "13 & <14>");
  EXPECT_EQ(root.ReadTextChild("nuevo"), "");  // created empty
  // Caught by hand rather than through ErrorOf because the exception's Argument, the name of the
  // offending child, is checked as well as its message.
  try {
    root.ReadTextChild("t");
    ADD_FAILURE() << "mixed content read as a text";
  } catch (const xml::XmlError& e) {
    EXPECT_STREQ(e.what(), "Element does not contain a single text node");
    EXPECT_EQ(e.Argument(), "t");
  }
  xml::Element x(root.ChildElement("x"));
  const std::string convert = "Could not convert variant of type (String) into type (Integer)";
  EXPECT_EQ(ErrorOf([&] { x.ReadIntAttr("n"); }), convert);
  // An absent integer attribute is not read as zero: it fails with the same conversion error as
  // "abc".
  EXPECT_EQ(ErrorOf([&] { x.ReadIntAttr("vacio"); }), convert);
  // SkipZero leaves an absent attribute absent when the value is 0, while Always, used for `z`
  // below, writes "0".
  x.WriteIntAttr("m", 0, xml::IntRule::SkipZero);
  EXPECT_FALSE(x.HasAttribute("m"));
  x.WriteIntAttr("m", -42, xml::IntRule::SkipZero);
  x.WriteIntAttr("z", 0, xml::IntRule::Always);
  EXPECT_EQ(x.ReadIntAttr("m"), -42);
  EXPECT_EQ(x.GetAttribute("z"), std::optional<std::string>("0"));
}

TEST(BindingRuntime, AttributeValuesAreEscapedOnOutput) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  root.Get_Emisor().Set_Nombre("H&E <SA> \"Ñandú\"");
  // Markup characters and the quote are escaped, while Ñ and ú stay as they are. Parsing the
  // output again below must give back the original text.
  EXPECT_EQ(root.Get_Emisor().XML(), R"(<cfdi:Emisor xmlns:cfdi="http://www.sat.gob.mx/cfd/3" )"
                                     R"(Nombre="H&amp;E &lt;SA&gt; &quot;Ñandú&quot;"/>)");
  xml::XmlDocument again;
  again.LoadFromXML(doc.XML());
  EXPECT_EQ(cfdv33::BindRoot(again).Get_Emisor().Get_Nombre(), "H&E <SA> \"Ñandú\"");
}

TEST(BindingRuntime, ViewsKeepTheirDocumentAlive) {
  cfdv33::IXMLComprobante_Emisor emisor;
  {
    xml::XmlDocument doc;
    emisor = NewCfdi(doc).Get_Emisor();
    // The view now points into a tree that the document has let go of, and the document itself is
    // destroyed at the end of this block.
    doc.LoadFromXML(kEmptyCfdi);  // reloading releases the document's hold on the old tree
  }
  emisor.Set_Rfc("EKU9003173C9");
  EXPECT_EQ(emisor.Get_Rfc(), "EKU9003173C9");
  // Going up through the parent shows that the whole old tree survives, not just the Emisor
  // element. The list holds the root's children, and Emisor is the one child.
  auto conceptos = emisor.ParentNode().ChildNodes();
  EXPECT_EQ(conceptos.Count(), 1);
}

TEST(BindingRuntime, NodeListFindDeleteAndAppendFromAnotherDocument) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3">)"
                           R"(<cfdi:Emisor/><cfdi:Addenda><x/></cfdi:Addenda><DEERE xmlns="urn:d"/></cfdi:Comprobante>)");
  auto children = root.ChildNodes();
  // With one argument the search stays in the namespace of the list's owner and accepts the local
  // name or the prefixed name.
  EXPECT_TRUE(children.FindNode("Addenda"));
  EXPECT_TRUE(children.FindNode("cfdi:Addenda"));
  EXPECT_FALSE(children.FindNode("DEERE"));  // not in the root's namespace
  // With this second argument DEERE is found although it belongs to urn:d, so the owner's
  // namespace no longer limits the search. Delete follows the same two forms.
  EXPECT_TRUE(children.FindNode("DEERE", ""));
  EXPECT_TRUE(children.Delete("Addenda"));
  EXPECT_TRUE(children.Delete("DEERE", ""));
  // Delete tells whether it removed something; a name that is already gone gives false, not an
  // error.
  EXPECT_FALSE(children.Delete("Addenda"));
  EXPECT_EQ(children.Count(), 1);

  xml::XmlDocument stamp;
  stamp.LoadFromXML(R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" Version="1.1"/>)");
  // Adding a node from another document copies it together with its tfd declaration and returns
  // the copy in this tree.
  auto added = root.Get_Complemento().ChildNodes().Add(stamp.DocumentElement());
  EXPECT_EQ(added.NodeName(), "tfd:TimbreFiscalDigital");
  stamp.LoadFromXML("<otro/>");  // the CFDI keeps its own copy
  EXPECT_EQ(RootXml(doc), R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3"><cfdi:Emisor/>)"
                          R"(<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
                          R"(Version="1.1"/></cfdi:Complemento></cfdi:Comprobante>)");
}

TEST(BindingRuntime, ChildTextCarriesTheDeclarationsItNeeds) {
  xml::XmlDocument doc;
  doc.LoadFromXML(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:pago10="http://www.sat.gob.mx/Pagos" )"
                  R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><cfdi:Complemento>)"
                  R"(<pago10:Pagos Version="1.0" xsi:schemaLocation="a b"/></cfdi:Complemento></cfdi:Comprobante>)");
  // Pagos uses the pago10 and xsi prefixes, but both are declared on the root two levels up. Its
  // XML must bring those declarations along, or the parse below would meet unbound prefixes.
  auto pagos = cfdv33::BindRoot(doc).Get_Complemento().ChildNodes().Nodes(0);
  xml::XmlDocument alone;
  alone.LoadFromXML(pagos.XML());
  EXPECT_EQ(RecepcionDePagos_Intf::BindRoot(alone).Get_Version(), "1.0");
  EXPECT_EQ(alone.DocumentElement().GetAttribute("xsi:schemaLocation"), std::optional<std::string>("a b"));
}

TEST(BindingRuntime, GenericAttributeWritesHandleNamespaces) {
  xml::XmlDocument doc;
  auto root = NewCfdi(doc);
  root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  root.SetAttribute("xsi:schemaLocation", "uno");
  root.Set_Version("3.3");
  // Rewriting keeps the attribute's place ahead of Version, as with the typed setters.
  root.SetAttribute("xsi:schemaLocation", "uno dos");
  EXPECT_EQ(root.GetAttribute("xmlns:xsi"), std::optional<std::string>("http://www.w3.org/2001/XMLSchema-instance"));
  EXPECT_FALSE(root.GetAttribute("xmlns:pago10").has_value());
  // Namespace declarations can be read with GetAttribute but are not listed among the attribute
  // names.
  EXPECT_EQ(root.AttributeNames(), (std::vector<std::string>{"xsi:schemaLocation", "Version"}));
  EXPECT_EQ(RootXml(doc), R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" )"
                          R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="uno dos" Version="3.3"/>)");
}

TEST(BindingRuntime, ParseErrorsNameReasonLineAndSource) {
  xml::XmlDocument doc;
  // SetXML stores the text without parsing it, so the mismatched tag on the second line is
  // reported by Activate.
  doc.SetXML("<a>\n  <b>texto que sigue y sigue hasta pasar de cuarenta caracteres</c>\n</a>");
  try {
    doc.Activate();
    ADD_FAILURE() << "malformed text parsed";
  } catch (const xml::XmlError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("\nLine: 2\n"), std::string::npos) << m;
    // The message ends with the offending source line cut to 40 characters, counting its two
    // leading spaces.
    EXPECT_EQ(m.substr(m.rfind('\n') + 1), "  <b>texto que sigue y sigue hasta pasar") << m;
    EXPECT_NE(m.find("mismatch"), std::string::npos) << m;
  }
  EXPECT_FALSE(doc.Active());
}

TEST(BindingRuntime, ParsingNeverReadsExternalEntitiesOrDtds) {
  auto dir = std::filesystem::temp_directory_path();
  auto secret = dir / "selvar_model_secret.txt";
  auto dtd = dir / "selvar_model_extra.dtd";
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // parser could look for it.
  std::ofstream(secret) << "SECRETO";
  std::ofstream(dtd) << "<!ATTLIST r extra CDATA \"DEL-DTD\">";
  // The first text pulls in a file through an external entity; the second names an external DTD
  // whose default would add the attribute `extra`. If either file were read, the checks below
  // would find its content.
  const std::string texts[] = {
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret.string() + "\">]><r a=\"x\">&s;</r>",
      "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\"><r a=\"x\"/>",
  };
  for (const std::string& text : texts) {
    xml::XmlDocument doc;
    try {
      doc.LoadFromXML(text);
      EXPECT_EQ(doc.XML().find("SECRETO"), std::string::npos) << text;
      EXPECT_EQ(doc.DocumentElement().Text().find("SECRETO"), std::string::npos) << text;
      EXPECT_FALSE(doc.DocumentElement().HasAttribute("extra")) << text;
    } catch (const xml::XmlError&) {
      // refusing the document is as good
    }
  }
  std::filesystem::remove(secret);
  std::filesystem::remove(dtd);
}

TEST(BindingRuntime, DocumentTextKeepsOrOmitsTheDeclaration) {
  xml::XmlDocument doc;
  doc.LoadFromXML(kEmptyCfdi);
  // Searching backwards from position 0 can match at the very start only, so this is a starts-with
  // test.
  EXPECT_EQ(doc.XML().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  doc.LoadFromXML("<a/>");
  // A document parsed without a declaration is written without one, and the text ends with a line
  // break.
  EXPECT_EQ(doc.XML(), "<a/>\n");
  doc.SetXML("<sin cerrar");
  EXPECT_EQ(doc.XML(), "<sin cerrar");  // inactive: the text as set
}

// The declaration forms the complement bindings need, on a small unit of our own.
namespace prueba_Intf {
// Sets the namespace and the default write rule for the unit; an element class can override the
// rule with its own kSetRule.
SELVAR_UNIT("http://www.sat.gob.mx/prueba", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLHoja)
  static constexpr auto kSetRule = ::selvar::xml::SetRule::Always;  // this class always writes
  // Follows the class rule above, so Set_Clave with empty text still yields Clave="" in the test
  // below, where Antigüedad, under the unit's rule, is skipped.
  SELVAR_ATTR(Clave)
SELVAR_END

SELVAR_TEXT_LIST(IXMLNameList, name)
SELVAR_END

SELVAR_ELEMENT(IXMLRaiz)
  SELVAR_ATTR_ALWAYS(version)
  SELVAR_ATTR(Antigüedad)
  SELVAR_ATTR_INT(noAutorizacion, ::selvar::xml::IntRule::SkipZero)
  SELVAR_ATTR_INT(Cuenta, ::selvar::xml::IntRule::Always)
  SELVAR_TEXT(Nota)
  SELVAR_CHILD(Hoja, IXMLHoja)
  SELVAR_LIST_OF(name, IXMLNameList)
SELVAR_END

SELVAR_BIND_ROOT_BY_NAME(IXMLRaiz, "Raiz")
}  // namespace prueba_Intf

TEST(BindingRuntime, DeclarationFormsOfTheComplementUnits) {
  xml::XmlDocument doc;
  doc.LoadFromXML(R"(<p:Raiz xmlns:p="urn:cualquiera"/>)");  // by name alone: any namespace
  auto raiz = prueba_Intf::BindRoot(doc);
  raiz.Set_version("");
  raiz.Set_Antigüedad("");
  raiz.Set_noAutorizacion(0);
  raiz.Set_Cuenta(0);
  // The earlier empty and zero writes left no trace, so Antigüedad and noAutorizacion take their
  // places now, after version and Cuenta, whose rules wrote them at once.
  raiz.Set_Antigüedad("P1Y");
  raiz.Set_noAutorizacion(1234);
  raiz.Set_Nota("texto");
  raiz.Get_Hoja().Set_Clave("");
  EXPECT_EQ(raiz.Get_Antigüedad(), "P1Y");
  EXPECT_EQ(raiz.Get_noAutorizacion(), 1234);
  EXPECT_EQ(raiz.Get_Nota(), "texto");
  EXPECT_EQ(doc.DocumentElement().XML(),
            R"(<p:Raiz xmlns:p="urn:cualquiera" version="" Cuenta="0" Antigüedad="P1Y" noAutorizacion="1234">)"
            R"(<p:Nota>texto</p:Nota><p:Hoja Clave=""/></p:Raiz>)");

  const xml::ViewInfo& info = xml::Info<prueba_Intf::IXMLRaiz>();
  EXPECT_EQ(info.name, "IXMLRaiz");
  std::vector<std::string_view> members;
  for (const auto& m : info.members) members.push_back(m.name);
  // Members are listed in declaration order, whatever their kind, and not in the order of the
  // document.
  EXPECT_EQ(members, (std::vector<std::string_view>{"version", "Antigüedad", "noAutorizacion", "Cuenta", "Nota", "Hoja", "name"}));
  // The flag chooses between attributes (true) and child members (false). The reflected getter
  // returns text even for an integer attribute.
  EXPECT_EQ(info.Find("noAutorizacion", true)->get(raiz), "1234");
  // Compares addresses: Info has to hand out one shared description per view type.
  EXPECT_EQ(&info.Find("Hoja", false)->view(), &xml::Info<prueba_Intf::IXMLHoja>());

  // A list of text values.
  auto names = raiz.Get_name();
  names.Add("Uno");
  names.Add("");
  // The list goes from Uno, empty to Cero, Uno, empty.
  names.Insert(0, "Cero");
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Get_name(0), "Cero");
  EXPECT_EQ(names.Get_name(1), "Uno");
  // An item without text counts as an item, but reading it fails as a null value; the index past
  // the end on the next line gives the bounds error instead.
  EXPECT_EQ(ErrorOf([&] { names.Get_name(2); }), "Could not convert variant of type (Null) into type (OleStr)");
  EXPECT_EQ(ErrorOf([&] { names.Get_name(3); }), "List index out of bounds (3)");
  EXPECT_NE(doc.DocumentElement().XML().find("<p:name>Cero</p:name>"), std::string::npos);

  xml::XmlDocument vacio;
  vacio.SetXML("");
  EXPECT_EQ(prueba_Intf::BindRoot(vacio).XML(), "<Raiz/>");  // bare root in no namespace
}

TEST(BindingRuntime, SavingKeepsTheDeclaredEncodingAndReportsFailures) {
  xml::XmlDocument doc;
  // The literal is split because a hex escape takes as many hex digits as follow, and the letter
  // `a` is one: unsplit, it would be read as part of the escape.
  doc.LoadFromXML("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"Pe\xF1" "a\"/>");
  // Values are handed out as UTF-8 whatever encoding the source declared.
  EXPECT_EQ(xml::Element(doc.DocumentElement()).ReadAttr("a"), "Peña");
  auto path = std::filesystem::temp_directory_path() / "selvar_model_latin1.xml";
  doc.SaveToFile(path.string());
  // Opened as binary so that the bytes compared are exactly those written.
  std::ifstream in(path, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("encoding=\"ISO-8859-1\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("Pe\xF1" "a"), std::string::npos) << saved;
  std::filesystem::remove(path);
  // In memory the text is UTF-8 and the declaration says so; the declared Latin-1 applies to the
  // saved file.
  EXPECT_NE(doc.XML().find("encoding=\"UTF-8\"?>\n<r a=\"Peña\"/>"), std::string::npos) << doc.XML();

  EXPECT_THROW(doc.SaveToFile("/nonexistent-folder/x.xml"), xml::XmlError);
}
