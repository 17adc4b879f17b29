// One contract over the nineteen complement holders: skeleton and defaults after Reset, LoadXML
// of bad texts, Root kept on failure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
#include "model/detallista_Obj.h"
#include "model/iedu_Obj.h"
#include "model/psgecfd_Obj.h"

using namespace selvar;
using namespace selvar::model;

namespace {

// What the contract needs of a holder, whatever its root view.
struct Probe {
  // The closures below hold a raw pointer to this object, so they are valid only while this member
  // owns it. Moving a Probe moves the pointer and leaves the holder at the same address.
  std::unique_ptr<HolderBase> holder;
  std::function<void()> reset;
  std::function<void(std::string_view)> load;
  // Reads Root afresh on each call. Reset and a successful LoadXML replace it, so a Node kept from
  // an earlier call stays on the old tree.
  std::function<xml::Node()> root;
  const xml::ViewInfo& rootView;  // the typed view Root is bound to
};

// Hides the concrete holder type behind closures, because Root has a different view type in each
// holder and the tests loop over them all with the same code.
template <class H>
Probe Make() {
  auto h = std::make_unique<H>();
  // Taken before the move below. Braced initialisers run left to right, so h is already empty when
  // the lambdas are built and they must capture p instead.
  H* p = h.get();
  return Probe{std::move(h), [p] { p->Reset(); }, [p](std::string_view t) { p->LoadXML(t); },
               [p] { return xml::Node(p->Root); }, xml::Info<decltype(p->Root)>()};
}

// Expected values for one holder. The fields are filled by position, so a new field in the middle
// means editing each row of the table.
struct Row {
  const char* holder;
  const char* view;  // the root view's name
  std::function<Probe()> make;
  const char* qname;
  const char* ns;
  // Set or null together with version. The case counts: some units write "version", others
  // "Version".
  const char* versionAttr;  // nullptr: Reset sets no version
  const char* version;
  // True when the unit accepts its root by local name whatever the namespace. It also decides the
  // namespace of the root made from an empty text.
  bool byNameAlone;
};

// Has no trailing slash because each row's ns starts with one.
const std::string kHost = "http://www.sat.gob.mx";

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"TIedu", "IXMLInstEducativas", Make<TIedu>, "iedu:instEducativas", "/iedu", nullptr, nullptr, false},
      {"TVentaVehiculos", "IXMLVentaVehiculos", Make<TVentaVehiculos>, "ventavehiculos:VentaVehiculos", "/ventavehiculos", "version", "1.1", false},
      {"TAcreditamientoIEPS", "IXMLAcreditamientoIEPS", Make<TAcreditamientoIEPS>, "aieps:acreditamientoIEPS", "/acreditamiento", nullptr, nullptr, false},
      {"TPSGECFD", "IXMLPrestadoresDeServiciosDeCFD", Make<TPSGECFD>, "psgecfd:PrestadoresDeServiciosDeCFD", "/psgecfd", nullptr, nullptr, true},
      {"TDetallista", "IXMLDetallista", Make<TDetallista>, "detallista:detallista", "/detallista", nullptr, nullptr, false},
      {"TImpuestoLocal", "IXMLImpuestosLocales", Make<TImpuestoLocal>, "implocal:ImpuestosLocales", "/implocal", "version", "1.0", true},
      {"TDonatarias", "IXMLDonatarias", Make<TDonatarias>, "donat:Donatarias", "/donat", "version", "1.1", true},
      {"TDivisas", "IXMLDivisas", Make<TDivisas>, "divisas:Divisas", "/divisas", "version", "1.0", false},
      {"TLeyendasFiscales", "IXMLLeyendasFiscales", Make<TLeyendasFiscales>, "leyendasFisc:LeyendasFiscales", "/leyendasFiscales", "version", "1.0", false},
      {"TNomina", "IXMLNomina", Make<TNomina>, "nomina12:Nomina", "/nomina12", "Version", "1.2", false},
      {"TRecepcionDePagos", "IXMLPagos", Make<TRecepcionDePagos>, "pago10:Pagos", "/Pagos", "Version", "1.0", false},
      {"TNotarios", "IXMLNotariosPublicos", Make<TNotarios>, "notariospublicos:NotariosPublicos", "/notariospublicos", "Version", "1.0", false},
      {"TSPC", "IXMLParcialesconstruccion", Make<TSPC>, "servicioparcial:parcialesconstruccion", "/servicioparcialconstruccion", "Version", "1.0", false},
      {"TAerolineas", "IXMLAerolineas", Make<TAerolineas>, "aerolineas:Aerolineas", "/aerolineas", "Version", "1.0", false},
      {"TVehiculoUsado", "IXMLVehiculoUsado", Make<TVehiculoUsado>, "vehiculousado:VehiculoUsado", "/vehiculousado", "Version", "1.0", false},
      {"TComercioExterior", "IXMLComercioExterior", Make<TComercioExterior>, "cce11:ComercioExterior", "/ComercioExterior11", "Version", "1.1", false},
      {"TINE", "IXMLINE", Make<TINE>, "ine:INE", "/ine", "Version", "1.1", false},
      {"TCFDIRegistroFiscal", "IXMLCFDIRegistroFiscal", Make<TCFDIRegistroFiscal>, "registrofiscal:CFDIRegistroFiscal", "/registrofiscal", "Version", "1.0", false},
      {"TTimbre11", "IXMLTimbreFiscalDigital", Make<TTimbre11>, "tfd:TimbreFiscalDigital", "/TimbreFiscalDigital", "Version", "1.1", false},
  };
  return rows;
}

// "iedu:instEducativas" gives "iedu" here and "instEducativas" from Local. A name without a colon
// would come back whole from both.
std::string Prefix(const Row& r) {
  std::string q = r.qname;
  return q.substr(0, q.find(':'));
}
std::string Local(const Row& r) {
  std::string q = r.qname;
  return q.substr(q.find(':') + 1);
}

// The text a holder holds just after Reset.
std::string ExpectedSkeleton(const Row& r) {
  // The tests compare this as exact text, so the order of namespace, version and legend matters,
  // as do the missing space before "/>" and the final newline.
  std::string out = std::string("<") + r.qname + " xmlns:" + Prefix(r) + "=\"" + kHost + r.ns + "\"";
  if (r.versionAttr) out += std::string(" ") + r.versionAttr + "=\"" + r.version + "\"";
  // The one holder with a second default attribute. Wrapping the name in a std::string compares
  // the characters, not the pointers.
  if (std::string(r.holder) == "TDonatarias")
    out += std::string(" leyenda=\"") + TDonatarias::kLeyendaDonataria + "\"";
  return out + "/>\n";
}

// Turns success and failure into one comparable string. Only XmlError is caught; another exception
// type escapes and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const xml::XmlError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(Holders, NineteenHoldersResetToTheirSkeleton) {
  // Guards the loops: a row lost from the table would otherwise shrink the coverage with no
  // failure.
  ASSERT_EQ(Rows().size(), 19u);
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.holder);
    Probe p = r.make();
    EXPECT_EQ(p.holder->Document.XML(), ExpectedSkeleton(r));
    // The skeleton text is only the element and its namespace. The version and legend seen in
    // Document.XML() are added on top of it, and here there is a space before "/>" and no newline.
    EXPECT_EQ(p.holder->SkeletonText(),
              std::string("<") + r.qname + " xmlns:" + Prefix(r) + "=\"" + kHost + r.ns + "\" />");
    EXPECT_EQ(p.root().NodeName(), r.qname);
    EXPECT_EQ(p.root().NamespaceURI(), kHost + r.ns);

    // Root is bound to the unit's typed root view, which reads the default version back.
    EXPECT_EQ(p.rootView.name, r.view);
    ASSERT_FALSE(p.rootView.members.empty());
    if (r.versionAttr) {
      const xml::MemberInfo* version = p.rootView.Find(r.versionAttr, true);
      // A fatal check, since the next line dereferences the pointer. It ends the whole test, so
      // later rows are not run.
      ASSERT_NE(version, nullptr);
      EXPECT_EQ(version->get(p.root()), r.version);
    }

    // Filling and resetting gives a holder equal to a new one.
    p.root().SetAttribute("Extra", "1");
    xml::Element(p.root()).ChildElement("Hijo");
    p.reset();
    EXPECT_EQ(p.holder->Document.XML(), ExpectedSkeleton(r));
  }
}

TEST(Holders, LoadXmlFailuresKeepThePreviousRoot) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.holder);
    Probe p = r.make();
    // Compared after both failed loads to show that Root is still the same node, not merely an
    // equal one.
    xml::Node before = p.root();

    // The newline puts the mismatched tags on the second line, which is the line number and source
    // text the message must quote.
    std::string parse = ErrorOf([&] { p.load("<" + std::string(r.qname) + " a=\"1\">\n<sin-cerrar></x>"); });
    EXPECT_NE(parse.find("\nLine: 2\n<sin-cerrar></x>"), std::string::npos) << parse;
    // After a parse error the document is inactive while Root still points into the earlier tree,
    // so the two no longer describe the same text.
    EXPECT_FALSE(p.holder->Document.Active());
    EXPECT_EQ(p.root(), before);

    // Another root element fails the bind; the new text stays loaded.
    EXPECT_EQ(ErrorOf([&] { p.load(R"(<pago10:Otro xmlns:pago10="http://www.sat.gob.mx/Pagos"/>)"); }),
              "Interface not supported");
    // Parsing succeeded and only the bind failed. The element uses the namespace of the
    // TRecepcionDePagos row, so for that row the refusal rests on the local name alone.
    EXPECT_TRUE(p.holder->Document.Active());
    EXPECT_EQ(p.root(), before);

    // The right name in another namespace binds only for the units that bind by name alone.
    std::string foreign = "<x:" + Local(r) + " xmlns:x=\"urn:otro\"/>";
    // For TDonatarias "x:Donatarias" binds and replaces Root, while for TDivisas "x:Divisas" is
    // refused. This has to follow the last comparison with before, which would no longer hold for
    // the rows that bind.
    EXPECT_EQ(ErrorOf([&] { p.load(foreign); }), r.byNameAlone ? "(no error)" : "Interface not supported");

    // The right text binds and replaces Root; an empty text gives a bare root.
    p.load(std::string("<") + r.qname + " xmlns:" + Prefix(r) + "=\"" + kHost + r.ns + "\" dato=\"ñ\"/>");
    EXPECT_EQ(p.root().GetAttribute("dato"), std::optional<std::string>("ñ"));
    p.load("");
    // The bare root carries no prefix: "Divisas", not "divisas:Divisas".
    EXPECT_EQ(p.root().NodeName(), Local(r));
    EXPECT_EQ(p.root().NamespaceURI(), r.byNameAlone ? "" : kHost + r.ns);
  }
}

TEST(Holders, DonationLegendIsTheFixedText) {
  TDonatarias d;
  std::string legend = *d.Root.GetAttribute("leyenda");
  size_t characters = 0;
  // Counts UTF-8 characters, not bytes, by skipping continuation bytes of the form 10xxxxxx. An
  // "ñ" is C3 B1: C3 counts, B1 does not, so it adds one.
  for (unsigned char c : legend) characters += (c & 0xC0) != 0x80;
  EXPECT_EQ(characters, 382u);
  EXPECT_EQ(d.Root.AttributeNames(), (std::vector<std::string>{"version", "leyenda"}));
}

TEST(Holders, HoldersNeverShareNodes) {
  TRecepcionDePagos a, b;
  a.Root.Add().Set_Monto("1.00");
  EXPECT_EQ(b.Root.Count(), 0);
  // Nor with the holders made after a filled one (each new holder starts from the same skeleton).
  TRecepcionDePagos c;
  EXPECT_EQ(c.Root.Count(), 0);
  EXPECT_EQ(c.Document.XML(), b.Document.XML());
  TTimbre11 t;
  // Copies the view, not the tree, so it still refers to the nodes t had before Reset.
  auto old = t.Root;
  t.Reset();
  old.Set_UUID("X");  // the old view keeps its old tree, not the holder's
  EXPECT_FALSE(t.Root.HasAttribute("UUID"));
}
