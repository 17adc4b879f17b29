// What each complement binding has of its own: setter rules for empty values, lists and
// collections that count only their items, accented and namesake names, the retail document's
// text children and lists of text values.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <type_traits>

#include "ComplementWalker.h"

using namespace selvar;
using namespace selvar::model;

namespace {

// Catches XmlError and nothing else, so another kind of exception escapes and fails the test. The
// fixed text for success lets one EXPECT_EQ cover both outcomes and print a readable difference.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const xml::XmlError& e) {
    return e.what();
  }
  return "(no error)";
}

// One row of the table: an action that sets an attribute to empty text, and what must be found on
// the element afterwards. The views are handed back as plain nodes, so rows for unrelated bindings
// share one loop.
struct Regla {
  const char* caso;
  // Sets the empty value on a fresh element and returns that element.
  std::function<xml::Node()> vaciar;
  // Looked up by its literal name on the plain node, which checks the name the setter writes as
  // well as its rule.
  const char* atributo;
  bool escribe;  // the empty value is written as an empty attribute
};

}  // namespace

// The holders are locals of the test because the lambdas in the table capture them by reference
// and run later, in the loop.
TEST(ComplementBindings, EmptyValuesFollowEachUnitsSetterRule) {
  TNomina nomina;
  TComercioExterior cce;
  TImpuestoLocal implocal;
  TLeyendasFiscales leyendas;
  TDivisas divisas;
  TPSGECFD psgecfd;
  TIedu iedu;
  TVentaVehiculos venta;
  TAcreditamientoIEPS ieps;
  TNotarios notarios;
  TINE ine;
  TSPC spc;
  TVehiculoUsado usado;
  TAerolineas aerolineas;
  TCFDIRegistroFiscal registro;
  TDetallista detallista;
  const std::vector<Regla> reglas = {
      {"nomina Emisor", [&] { auto e = nomina.Root.Get_Emisor(); e.Set_Curp(""); return e; }, "Curp", false},
      {"nomina Receptor", [&] { auto r = nomina.Root.Get_Receptor(); r.Set_Antigüedad(""); return r; }, "Antigüedad", false},
      {"cce11", [&] { cce.Root.Set_Incoterm(""); return cce.Root; }, "Incoterm", false},
      {"implocal total", [&] { implocal.Root.Set_TotaldeRetenciones(""); return implocal.Root; }, "TotaldeRetenciones", false},
      {"implocal version", [&] { implocal.Root.Set_version(""); return implocal.Root; }, "version", true},
      {"implocal retencion", [&] { auto r = implocal.Root.Get_RetencionesLocales().Add(); r.Set_Importe(""); return r; }, "Importe", true},
      {"implocal traslado", [&] { auto t = implocal.Root.Get_TrasladosLocales().Add(); t.Set_TasadeTraslado(""); return t; }, "TasadeTraslado", true},
      {"leyendasFisc", [&] { auto l = leyendas.Root.Add(); l.Set_norma(""); return l; }, "norma", true},
      {"divisas", [&] { divisas.Root.Set_tipoOperacion(""); return divisas.Root; }, "tipoOperacion", true},
      {"psgecfd", [&] { psgecfd.Root.Set_nombre(""); return psgecfd.Root; }, "nombre", true},
      {"iedu", [&] { iedu.Root.Set_rfcPago(""); return iedu.Root; }, "rfcPago", true},
      {"ventavehiculos", [&] { venta.Root.Set_Niv(""); return venta.Root; }, "Niv", false},
      {"acreditamientoIEPS", [&] { ieps.Root.Set_TAR(""); return ieps.Root; }, "TAR", false},
      {"notariospublicos", [&] { auto e = notarios.Root.Get_DatosEnajenante(); e.Set_CoproSocConyugalE(""); return e; }, "CoproSocConyugalE", false},
      {"ine", [&] { auto e = ine.Root.Add(); e.Set_Ambito(""); return e; }, "Ambito", false},
      {"servicioparcial", [&] { auto i = spc.Root.Get_Inmueble(); i.Set_Calle(""); return i; }, "Calle", false},
      {"vehiculousado", [&] { auto a = usado.Root.Add(); a.Set_aduana(""); return a; }, "aduana", false},
      {"aerolineas", [&] { aerolineas.Root.Set_TUA(""); return aerolineas.Root; }, "TUA", false},
      {"registrofiscal", [&] { registro.Root.Set_Folio(""); return registro.Root; }, "Folio", false},
      {"detallista", [&] { detallista.Root.Set_documentStatus(""); return detallista.Root; }, "documentStatus", false},
  };
  // Building the table changes no document. Each setter runs when its row is reached, and rows of
  // the same holder, such as the four for implocal, work on one document in turn.
  for (const Regla& r : reglas) {
    SCOPED_TRACE(r.caso);
    xml::Node n = r.vaciar();
    // The optional tells a missing attribute from an empty one. For implocal, an empty
    // TotaldeRetenciones must give nullopt, while an empty version must give "". The rule belongs
    // to the attribute, not to the whole binding.
    EXPECT_EQ(n.GetAttribute(r.atributo), r.escribe ? std::optional<std::string>("") : std::nullopt);
  }
  // A skipping setter leaves an existing value; an always-writing one empties it.
  ASSERT_EQ(*venta.Root.GetAttribute("version"), "1.1");
  venta.Root.Set_version("");
  EXPECT_EQ(*venta.Root.GetAttribute("version"), "1.1");
  // The holder starts with its own legend. Empty text leaves that legend in place, and other text
  // replaces it.
  TDonatarias donat;
  donat.Root.Set_leyenda("");
  EXPECT_EQ(donat.Root.Get_leyenda(), TDonatarias::kLeyendaDonataria);
  donat.Root.Set_leyenda("Otra");
  EXPECT_EQ(donat.Root.Get_leyenda(), "Otra");
  // Integer attributes: psgecfd writes 0, the retail line item skips it.
  psgecfd.Root.Set_noAutorizacion(0);
  EXPECT_EQ(*psgecfd.Root.GetAttribute("noAutorizacion"), "0");
  EXPECT_EQ(psgecfd.Root.Get_noAutorizacion(), 0);
  // Zero is skipped rather than written, so it cannot clear a number either: after -12, setting 0
  // still reads back as -12.
  auto linea = detallista.Root.Get_lineItem().Add();
  linea.Set_number(0);
  EXPECT_FALSE(linea.HasAttribute("number"));
  linea.Set_number(-12);
  EXPECT_EQ(*linea.GetAttribute("number"), "-12");
  linea.Set_number(0);
  EXPECT_EQ(linea.Get_number(), -12);
  // A fresh holder is needed because psgecfd already has noAutorizacion set to 0. Reading an
  // integer from a missing attribute is an error here, not a zero.
  EXPECT_EQ(ErrorOf([&] { TPSGECFD().Root.Get_noAutorizacion(); }),
            "Could not convert variant of type (String) into type (Integer)");
}

TEST(ComplementBindings, PayrollListsCollectionsAndAccentedNames) {
  TNomina h;
  auto percepciones = h.Root.Get_Percepciones();
  // Percepciones gets four children in mixed order: one JubilacionPensionRetiro, a Percepcion, one
  // SeparacionIndemnizacion and a second Percepcion. The list must still count 2 and number them 0
  // and 1, passing over the siblings.
  percepciones.Get_JubilacionPensionRetiro();
  percepciones.Get_Percepcion().Add().Set_Clave("P1");
  percepciones.Get_SeparacionIndemnizacion().Set_NumAñosServicio("3");
  auto segunda = percepciones.Get_Percepcion().Add();
  EXPECT_EQ(percepciones.Get_Percepcion().Count(), 2);
  EXPECT_EQ(percepciones.Get_Percepcion().Get_Percepcion(0).Get_Clave(), "P1");
  // Element and attribute share the name HorasExtra: the list on Percepcion, the attribute on HorasExtra.
  auto horas = segunda.Get_HorasExtra().Add();
  horas.Set_HorasExtra("4");
  EXPECT_EQ(segunda.Get_HorasExtra().Count(), 1);
  EXPECT_EQ(segunda.Get_HorasExtra().Get_HorasExtra(0).Get_HorasExtra(), "4");

  // Receptor is an element with attributes and also the collection of its SubContratacion
  // children, so Add and Count work on the receiver itself and leave its attributes alone.
  auto receptor = h.Root.Get_Receptor();
  receptor.Set_Antigüedad("P1Y");
  receptor.Set_Curp("XEXX010101HNEXXXA4");
  receptor.Add().Set_RfcLabora("AAA010101AAA");
  EXPECT_EQ(receptor.Count(), 1);
  EXPECT_EQ(receptor.Get_SubContratacion(0).Get_RfcLabora(), "AAA010101AAA");
  EXPECT_EQ(receptor.AttributeNames(), (std::vector<std::string>{"Antigüedad", "Curp"}));
  // The name is spelled out in UTF-8 bytes to check what is really stored. The literal is split
  // because a hex escape takes in all hex digits that follow, and the "ed" of "edad" would be read
  // as part of it.
  EXPECT_EQ(*receptor.GetAttribute("Antig\xC3\xBC" "edad"), "P1Y");
  auto compensacion = h.Root.Get_OtrosPagos().Add().Get_CompensacionSaldosAFavor();
  compensacion.Set_Año("2025");
  EXPECT_EQ(*compensacion.GetAttribute("A\xC3\xB1o"), "2025");
  // Asking for Incapacidades makes an empty list, and an index past its end raises an error that
  // names the index.
  EXPECT_EQ(ErrorOf([&] { h.Root.Get_Incapacidades().Get_Incapacidad(0); }), "List index out of bounds (0)");
  // Children stand in the order first asked for.
  EXPECT_NE(h.Document.XML().find("<nomina12:Percepciones><nomina12:JubilacionPensionRetiro/><nomina12:Percepcion Clave=\"P1\"/>"),
            std::string::npos)
      << h.Document.XML();
}

TEST(ComplementBindings, ListsAndCollectionsCountOnlyTheirItems) {
  TComercioExterior cce;
  // Emisor and Mercancias are asked for around the two owners, so other children stand before and
  // between them. The owners must still count 2, with the second at index 1.
  cce.Root.Get_Emisor().Get_Domicilio();
  cce.Root.Get_Propietario().Add();
  cce.Root.Get_Mercancias();
  cce.Root.Get_Propietario().Add().Set_NumRegIdTrib("2");
  EXPECT_EQ(cce.Root.Get_Propietario().Count(), 2);
  EXPECT_EQ(cce.Root.Get_Propietario().Get_Propietario(1).Get_NumRegIdTrib(), "2");
  // Asking twice for a single child gives the same element. If each call made a new one, setting
  // fields through repeated calls would spread them over several elements.
  EXPECT_EQ(cce.Root.Get_Emisor().Get_Domicilio(), cce.Root.Get_Emisor().Get_Domicilio());
  // A Destinatario is an item of one list and the collection of its own addresses, so its count
  // covers the addresses and not its siblings.
  auto destinatario = cce.Root.Get_Destinatario().Add();
  destinatario.Set_Nombre("D");
  destinatario.Add().Set_Calle("C");
  EXPECT_EQ(destinatario.Count(), 1);
  EXPECT_EQ(destinatario.AttributeNames(), std::vector<std::string>{"Nombre"});

  TNotarios notarios;
  // The nesting has two levels: the outer collection holds groups, and each group holds its
  // properties. A new group starts empty, and filling the first one leaves the outer count to grow
  // only with its own Add.
  auto inmuebles = notarios.Root.Get_DescInmuebles();
  EXPECT_EQ(inmuebles.Count(), 0);
  auto primero = inmuebles.Add();
  EXPECT_EQ(primero.Count(), 0);
  primero.Add().Set_Calle("Uno");
  inmuebles.Add();
  EXPECT_EQ(inmuebles.Count(), 2);
  EXPECT_EQ(inmuebles.Get_DescInmuebles(0).Get_DescInmueble(0).Get_Calle(), "Uno");

  TINE ine;
  EXPECT_EQ(ine.Root.Count(), 0);
  // Both entities are made before either is filled, so this shows that an item added to one goes
  // neither to its sibling nor to the root's count.
  auto jal = ine.Root.Add();
  auto col = ine.Root.Add();
  jal.Add().Set_IdContabilidad("1");
  EXPECT_EQ(jal.Count(), 1);
  EXPECT_EQ(col.Count(), 0);
  EXPECT_EQ(ine.Root.Count(), 2);

  TVentaVehiculos venta;
  // InformacionAduanera can stand under the root or under a Parte. The entry added to the part
  // must not show up in the root's list, which looks at direct children alone.
  auto parte = venta.Root.Get_Parte().Add();
  parte.Add().Set_numero("1");
  EXPECT_EQ(venta.Root.Get_InformacionAduanera().Count(), 0);
  EXPECT_EQ(parte.Count(), 1);
  venta.Root.Get_InformacionAduanera().Add();
  EXPECT_EQ(venta.Root.Get_InformacionAduanera().Count(), 1);
  EXPECT_EQ(venta.Root.Get_Parte().Count(), 1);
  // Reset empties the holder's document. The view in parte was taken before it and is not used
  // again; what follows goes through venta.Root.
  venta.Reset();
  EXPECT_EQ(venta.Root.Get_InformacionAduanera().Count(), 0);
  EXPECT_EQ(venta.Root.Get_Parte().Count(), 0);

  TVehiculoUsado usado;
  usado.Root.Add().Set_numero("1");
  usado.Root.Add().Set_numero("2");
  EXPECT_EQ(usado.Root.Get_InformacionAduanera(1).Get_numero(), "2");
  // The two units' customs-entry views are distinct types, each known only in its own unit.
  static_assert(!std::is_same_v<VehiculoUsado_Intf::IXMLT_InformacionAduanera, VentaVehiculos_Intf::IXMLT_InformacionAduanera>);

  TAerolineas aerolineas;
  auto cargos = aerolineas.Root.Get_OtrosCargos();
  // A missing text attribute reads as empty text, unlike the missing integer attribute above,
  // which raises an error.
  EXPECT_EQ(cargos.Get_TotalCargos(), "");
  EXPECT_EQ(cargos.Count(), 0);
  TSPC spc;
  EXPECT_EQ(spc.Root.Get_Inmueble(), spc.Root.Get_Inmueble());
}

TEST(ComplementBindings, RetailDocumentTextChildrenAndTextLists) {
  TDetallista h;
  auto d = h.Root;
  // Reading a missing text child returns empty text and also creates the child, so this getter
  // changes the document, as the next check shows.
  EXPECT_EQ(d.Get_buyer().Get_gln(), "");
  EXPECT_NE(h.Document.XML().find("<detallista:buyer><detallista:gln/></detallista:buyer>"), std::string::npos);
  // The setter given empty text creates nothing, so seller is left without children.
  d.Get_seller().Set_gln("");
  EXPECT_EQ(d.Get_seller().ChildNodes().Count(), 0);

  auto instruccion = d.Get_specialInstruction().Add();
  instruccion.Set_text("Texto");
  EXPECT_EQ(instruccion.Get_text(), "Texto");
  EXPECT_EQ(instruccion.ChildNodes().Nodes(0).LocalName(), "text");

  auto nombres = d.Get_shipTo().Get_nameAndAddress().Get_name();
  // An empty text still adds an item and raises the count to 2, but that item holds no text node,
  // and reading it gives a null conversion error instead of "".
  nombres.Add("Bodega");
  nombres.Add("");
  EXPECT_EQ(nombres.Count(), 2);
  EXPECT_EQ(nombres.Get_name(0), "Bodega");
  EXPECT_EQ(ErrorOf([&] { nombres.Get_name(1); }), "Could not convert variant of type (Null) into type (OleStr)");

  // Under DeliveryNote the references are a list of bare text values, while under
  // orderIdentification the same name stands for elements that have a type attribute and text.
  auto nota = d.Get_DeliveryNote().Get_referenceIdentification();
  nota.Add("DN-1");
  EXPECT_EQ(nota.Get_referenceIdentification(0), "DN-1");
  auto pedido = d.Get_orderIdentification().Get_referenceIdentification().Add();
  pedido.Set_type("ON");
  pedido.SetText("PO-1");
  EXPECT_EQ(d.Get_orderIdentification().Get_referenceIdentification().Get_referenceIdentification(0).Text(), "PO-1");
  d.Get_AdditionalInformation().Add().Set_type("ATZ");
  EXPECT_EQ(d.Get_AdditionalInformation().Get_referenceIdentification(0).Get_type(), "ATZ");

  // A text child holding elements is refused.
  d.Get_totalAmount().Get_Amount();
  // The getter above has already made an empty Amount. Putting an element inside it leaves a child
  // that is no longer plain text.
  xml::Element(d.Get_totalAmount().ChildElement("Amount")).ChildElement("dentro");
  EXPECT_EQ(ErrorOf([&] { d.Get_totalAmount().Get_Amount(); }), "Element does not contain a single text node");

  // Names are matched exactly: "additionalQuantity" with two d is no item.
  h.LoadXML(R"(<detallista:detallista xmlns:detallista="http://www.sat.gob.mx/detallista"><detallista:lineItem>)"
            R"(<detallista:additionalQuantity QuantityType="X"/></detallista:lineItem></detallista:detallista>)");
  // Loading replaces the document, so the check starts again from h.Root and not from the view
  // taken at the top.
  EXPECT_EQ(h.Root.Get_lineItem().Get_lineItem(0).Get_aditionalQuantity().Count(), 0);
}

TEST(ComplementBindings, RootsBindByNameAloneOnlyWhereTheUnitSaysSo) {
  struct Caso {
    // The holders are of different types, so each LoadXML is wrapped in a function with one
    // signature that the loop can call.
    std::function<void(std::string_view)> load;
    const char* raiz;
    const char* ruta;  // namespace path
    bool porNombre;
  };
  TImpuestoLocal implocal;
  TDonatarias donat;
  TPSGECFD psgecfd;
  TINE ine;
  TAerolineas aerolineas;
  TDivisas divisas;
  const std::vector<Caso> casos = {
      {[&](std::string_view t) { implocal.LoadXML(t); }, "ImpuestosLocales", "/implocal", true},
      {[&](std::string_view t) { donat.LoadXML(t); }, "Donatarias", "/donat", true},
      {[&](std::string_view t) { psgecfd.LoadXML(t); }, "PrestadoresDeServiciosDeCFD", "/psgecfd", true},
      {[&](std::string_view t) { ine.LoadXML(t); }, "INE", "/ine", false},
      {[&](std::string_view t) { aerolineas.LoadXML(t); }, "Aerolineas", "/aerolineas", false},
      {[&](std::string_view t) { divisas.LoadXML(t); }, "Divisas", "/divisas", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.raiz);
    // Gives a root with the right local name in a foreign namespace, such as an o:INE element
    // bound to urn:otro. It loads for the bindings that go by name alone and is refused by the
    // others.
    const std::string ajeno = std::string("<o:") + c.raiz + " xmlns:o=\"urn:otro\"/>";
    EXPECT_EQ(ErrorOf([&] { c.load(ajeno); }), c.porNombre ? "(no error)" : "Interface not supported");
    // The namespace compares without regard to case.
    std::string ns = "http://www.sat.gob.mx" + std::string(c.ruta);
    // The host and path are both put in upper case, while the element name keeps its own. The cast
    // to unsigned char is needed because toupper is undefined for negative char values.
    for (char& ch : ns) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string mayusculas = std::string("<o:") + c.raiz + " xmlns:o=\"" + ns + "\"/>";
    EXPECT_EQ(ErrorOf([&] { c.load(mayusculas); }), "(no error)");
  }
}
