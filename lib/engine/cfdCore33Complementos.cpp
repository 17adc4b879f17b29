// Attaching complements to the CFDI and reading them back into their holders.
#include <functional>
#include <utility>

#include <libxml/tree.h>

#include "engine/cfdCore33.h"

namespace selvar {

namespace {

// Attaching and reading back are opposite paths between the document's Complemento element and the
// holders that are members of the class. An Insertar call passes a filled holder's root and its
// constant declaration to Adjuntar, which first declares the complement on the document root and
// then adds the node under Complemento. CargarComplemento goes the other way: it scans
// Complemento's children and hands the text of a match to a holder, replacing what an earlier load
// or the caller put there. A holder must therefore be filled before its Insertar call, with no
// load of the same complement in between.
constexpr std::string_view kHostSAT = "http://www.sat.gob.mx";

constexpr DeclaracionComplemento kImpLocal{"implocal", "/implocal", "implocal.xsd",
                                           "/sitio_internet/cfd/implocal/implocal.xsd"};
// The schema file name carries a version that the prefix and namespace lack, so it has to be
// spelled out and cannot be built from the prefix.
constexpr DeclaracionComplemento kDonat{"donat", "/donat", "donat11.xsd", "/sitio_internet/cfd/donat/donat11.xsd"};
constexpr DeclaracionComplemento kLeyendas{"leyendasFisc", "/leyendasFiscales", "leyendasFisc.xsd",
                                           "/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd"};
constexpr DeclaracionComplemento kNomina{"nomina12", "/nomina12", "nomina12.xsd",
                                         "/sitio_internet/cfd/nomina/nomina12.xsd"};
// Prefix, namespace path and file name differ here in wording and in capitals; all three are used
// exactly as written, since XML names and namespaces are case-sensitive.
constexpr DeclaracionComplemento kPagos{"pago10", "/Pagos", "Pagos10.xsd", "/sitio_internet/cfd/Pagos/Pagos10.xsd"};
constexpr DeclaracionComplemento kNotarios{"notariospublicos", "/notariospublicos", "notariospublicos.xsd",
                                           "/sitio_internet/cfd/notariospublicos/notariospublicos.xsd"};
constexpr DeclaracionComplemento kServicioParcial{
    "servicioparcial", "/servicioparcialconstruccion", "servicioparcialconstruccion.xsd",
    "/sitio_internet/cfd/servicioparcialconstruccion/servicioparcialconstruccion.xsd"};
constexpr DeclaracionComplemento kVehiculoUsado{"vehiculousado", "/vehiculousado", "vehiculousado.xsd",
                                                "/sitio_internet/cfd/vehiculousado/vehiculousado.xsd"};
constexpr DeclaracionComplemento kComercioExterior{"cce11", "/ComercioExterior11", "ComercioExterior11.xsd",
                                                   "/sitio_internet/cfd/ComercioExterior11/ComercioExterior11.xsd"};
constexpr DeclaracionComplemento kINE{"ine", "/ine", "ine11.xsd", "/sitio_internet/cfd/ine/ine11.xsd"};
constexpr DeclaracionComplemento kTimbre{"tfd", "/TimbreFiscalDigital", "TimbreFiscalDigitalv11.xsd",
                                         "/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd"};

}  // namespace

// The schema pair and the prefix are tested separately, so a root holding just one of them gains
// the other, and a second call with the same declaration adds nothing.
void TCFD33::DeclararComplemento(const DeclaracionComplemento& d) {
  raizEscrita_.reset();
  const std::string ns = std::string(kHostSAT) + std::string(d.rutaNamespace);
  const std::string ubicacion = Root.GetAttribute("xsi:schemaLocation").value_or("");
  // With no schemaLocation yet, the new value starts with a blank, which is harmless in a list
  // separated by white space.
  if (ubicacion.find(d.archivoEsquema) == std::string::npos)
    Root.SetAttribute("xsi:schemaLocation",
                      ubicacion + " " + ns + " " + std::string(kHostSAT) + std::string(d.rutaEsquema));
  const std::string declaracion = "xmlns:" + std::string(d.prefijo);
  // A prefix already declared on the root keeps its binding, whatever namespace it names.
  if (!Root.HasAttribute(declaracion)) Root.SetAttribute(declaracion, ns);
}

xml::Element TCFD33::Complemento() {
  // What is done through the element returned is not seen here: the file's root is forgotten.
  raizEscrita_.reset();
  if (const xml::Node existente = Root.ChildNodes().FindNode("Complemento")) return xml::Element(existente);
  // The search above comes first so that only a newly created element is moved; one already in the
  // document stays where it stands.
  const xml::Element nuevo = Root.Get_Complemento();
  if (const xml::Node addenda = Root.ChildNodes().FindNode("Addenda")) {
    // The node is relinked, not copied, so the element returned still refers to the one in the
    // document.
    xmlUnlinkNode(nuevo.raw());
    xmlAddPrevSibling(addenda.raw(), nuevo.raw());
  }
  return nuevo;
}

// Both calls forget the root text kept from the file, so a sealed file's original bytes are no
// longer offered once a complement is attached.
void TCFD33::Adjuntar(const xml::Node& raizComplemento, const DeclaracionComplemento& declaracion) {
  DeclararComplemento(declaracion);
  Complemento().ChildNodes().Add(raizComplemento);
}

// Holder and declaration are paired by hand in these methods: a wrong pair would still compile and
// would declare one complement while attaching another.
void TCFD33::InsertarImpuestosLocales() { Adjuntar(ImpuestoLocal.Root, kImpLocal); }
void TCFD33::InsertarDonatarias() { Adjuntar(Donatarias.Root, kDonat); }
void TCFD33::InsertarLeyendasFiscales() { Adjuntar(LeyendasFiscales.Root, kLeyendas); }
void TCFD33::InsertarNomina() { Adjuntar(Nomina.Root, kNomina); }
void TCFD33::InsertarPagos() { Adjuntar(RecepcionDePagos.Root, kPagos); }
void TCFD33::InsertarNotariosPublicos() { Adjuntar(Notarios.Root, kNotarios); }
void TCFD33::InsertarServicioParcial() { Adjuntar(SPC.Root, kServicioParcial); }
void TCFD33::InsertarVehiculoUsado() { Adjuntar(VehiculoUsado.Root, kVehiculoUsado); }
void TCFD33::InsertarComercioExterior() { Adjuntar(ComercioExterior.Root, kComercioExterior); }
void TCFD33::InsertarINE() { Adjuntar(INE.Root, kINE); }
void TCFD33::InsertarTimbre() { Adjuntar(Timbre11.Root, kTimbre); }

bool TCFD33::CargarComplemento(const std::string& nombreCalificado) const {
  using Carga = std::function<void(const std::string&)>;
  // Iedu, VentaVehiculos and AcreditamientoIEPS have no entry, so their names can be found below
  // but load nothing.
  const std::pair<const char*, Carga> holders[] = {
      {"psgecfd:PrestadoresDeServiciosDeCFD", [this](const std::string& x) { PSGECFD.LoadXML(x); }},
      {"detallista:detallista", [this](const std::string& x) { Detallista.LoadXML(x); }},
      {"implocal:ImpuestosLocales", [this](const std::string& x) { ImpuestoLocal.LoadXML(x); }},
      {"donat:Donatarias", [this](const std::string& x) { Donatarias.LoadXML(x); }},
      {"divisas:Divisas", [this](const std::string& x) { Divisas.LoadXML(x); }},
      {"leyendasFisc:LeyendasFiscales", [this](const std::string& x) { LeyendasFiscales.LoadXML(x); }},
      {"nomina12:Nomina", [this](const std::string& x) { Nomina.LoadXML(x); }},
      {"pago10:Pagos", [this](const std::string& x) { RecepcionDePagos.LoadXML(x); }},
      {"notariospublicos:NotariosPublicos", [this](const std::string& x) { Notarios.LoadXML(x); }},
      {"servicioparcial:parcialesconstruccion", [this](const std::string& x) { SPC.LoadXML(x); }},
      {"aerolineas:Aerolineas", [this](const std::string& x) { Aerolineas.LoadXML(x); }},
      {"vehiculousado:VehiculoUsado", [this](const std::string& x) { VehiculoUsado.LoadXML(x); }},
      {"cce11:ComercioExterior", [this](const std::string& x) { ComercioExterior.LoadXML(x); }},
      {"ine:INE", [this](const std::string& x) { INE.LoadXML(x); }},
      {"registrofiscal:CFDIRegistroFiscal", [this](const std::string& x) { CFDIRegistroFiscal.LoadXML(x); }},
      {"tfd:TimbreFiscalDigital", [this](const std::string& x) { Timbre11.LoadXML(x); }},
  };
  const Carga* carga = nullptr;
  // The name must equal an entry in full, while the search below accepts a part: "donat" finds
  // donat:Donatarias and returns true, yet loads no holder. The binding is by reference because
  // the pointer must outlive the loop.
  for (const auto& [nombre, c] : holders)
    if (nombreCalificado == nombre) carga = &c;

  // Read in place: nothing is created, so the document stays as it was.
  const xml::Node complemento = Root.ChildNodes().FindNode("Complemento");
  // The holder is not cleared when nothing is found, so its content means something only after a
  // true result.
  if (!complemento) return false;
  // The stamp is known by its namespace, whatever prefix (or none) the provider wrote it with.
  const bool esTimbre = nombreCalificado == Timbre11.QualifiedRootName();
  const std::string_view nombreTimbre = model::Timbre11_Intf::kRootName;
  bool encontrado = false;
  for (xmlNode* c = complemento.raw()->children; c; c = c->next) {
    const xml::Node hijo(complemento.dom(), c);
    // A TimbreFiscalDigital element in the stamp's namespace matches even without a prefix, while
    // one written tfd: but bound to another namespace does not.
    if (esTimbre) {
      if (c->type != XML_ELEMENT_NODE || !c->ns || !c->ns->href ||
          Timbre11.Namespace() != reinterpret_cast<const char*>(c->ns->href) ||
          nombreTimbre != reinterpret_cast<const char*>(c->name))
        continue;
    } else if (hijo.NodeName().find(nombreCalificado) == std::string::npos) {
      continue;
    }
    // The holder receives serialised text, not the node, so later edits in the holder do not reach
    // the document. The loop does not stop at a match, so a later one replaces it.
    if (carga) (*carga)(hijo.XML());
    encontrado = true;
  }
  return encontrado;
}

}  // namespace selvar
