// The complement sections of the generation job. Every key is optional and copied unchanged into
// its holder's views (which apply their own empty-value rules); numbering stops at the first
// missing section or key, or, where a complement says so, at the first empty value.
#include "engine/FacturaE33Complementos.h"

#include "engine/ErrTrap.h"
#include "engine/FacturaE33Campos.h"

#include <type_traits>

namespace selvar {

namespace {

using namespace campos;
namespace implocal = model::ImpLocal_Intf;
namespace donat = model::Donat_Intf;
namespace leyendas = model::LeyendasFiscales_Intf;
namespace usado = model::VehiculoUsado_Intf;
namespace notarios = model::Notarios_Intf;
namespace spc = model::SPC_Intf;
namespace ine = model::INE_Intf;
namespace iedu = model::iedu_Intf;
namespace venta = model::VentaVehiculos_Intf;

// Only the two concept complements need a declaration here, because AlConcepto adds their nodes
// itself; the document complements go through the Insertar methods of TCFD33.
constexpr DeclaracionComplemento kIedu{"iedu", "/iedu", "iedu.xsd", "/sitio_internet/cfd/iedu/iedu.xsd"};
constexpr DeclaracionComplemento kVentaVehiculos{"ventavehiculos", "/ventavehiculos", "ventavehiculos11.xsd",
                                                 "/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd"};

// ---- Concept level

using IE = iedu::IXMLInstEducativas;
// Only RfcPago is marked optional and skipped when empty. The other four reach their setters even
// without a value.
constexpr Campo<IE> kAlumno[] = {{"NombreAlumno", &IE::Set_nombreAlumno}, {"CURP", &IE::Set_CURP},
                                {"NivelEducativo", &IE::Set_nivelEducativo}, {"AutRVOE", &IE::Set_autRVOE},
                                {"RfcPago", &IE::Set_rfcPago, true}};

using VA = venta::IXMLT_InformacionAduanera;
// The entry number goes at the end of each name, so entry 1 is read from
// VentaVehiculosAduanaNumero1, VentaVehiculosAduanaFecha1 and VentaVehiculosAduana1.
constexpr Campo<VA> kVentaAduana[] = {{"VentaVehiculosAduanaNumero", &VA::Set_numero},
                                      {"VentaVehiculosAduanaFecha", &VA::Set_fecha},
                                      {"VentaVehiculosAduana", &VA::Set_aduana}};

// The holder's root as the concept's last concept complement, declared once on the CFDI root.
void AlConcepto(TCFD33& cfd, const model::cfdv33::IXMLComprobante_Conceptos_Concepto& concepto,
                const xml::Node& raiz, const DeclaracionComplemento& declaracion) {
  // Runs for each concept that has the complement, so a second student brings the same declaration
  // again; nothing here checks for an earlier one, and that is left to DeclararComplemento.
  concepto.Get_ComplementoConcepto().ChildNodes().Add(raiz);
  cfd.DeclararComplemento(declaracion);
}

// ---- Document level

using IL = implocal::IXMLImpuestosLocales;
// The key names and the setter names differ in the case of "De"; the job file is asked for the
// spelling in quotes.
constexpr Campo<IL> kImpLocal[] = {{"TotalDeRetenciones", &IL::Set_TotaldeRetenciones},
                                   {"TotalDeTraslados", &IL::Set_TotaldeTraslados}};
using RL = implocal::IXMLRetencionesLocales;
// Numbered by suffix: the second withholding is ImpuestoRetenido2, TasaRetencion2 and
// ImporteRetencion2.
constexpr Campo<RL> kRetencionLocal[] = {{"ImpuestoRetenido", &RL::Set_ImpLocRetenido},
                                         {"TasaRetencion", &RL::Set_TasadeRetencion},
                                         {"ImporteRetencion", &RL::Set_Importe}};
using TL = implocal::IXMLTrasladosLocales;
constexpr Campo<TL> kTrasladoLocal[] = {{"ImpuestoTrasladado", &TL::Set_ImpLocTrasladado},
                                        {"TasaTraslado", &TL::Set_TasadeTraslado},
                                        {"ImporteTraslado", &TL::Set_Importe}};

// Totals and details come from one section. The totals are copied as given and are not computed
// from, or compared with, the numbered amounts.
void ImpuestosLocales(const IniFile& ini, TCFD33& cfd) {
  const std::string s = "ImpuestosLocales";
  WriteLog("Insertando Impuestos Locales");
  cfd.ImpuestoLocal.Reset();
  const IL raiz = cfd.ImpuestoLocal.Root;
  Copiar(ini, s, raiz, kImpLocal);
  // The amount key decides whether an entry exists, even when its value is empty. If
  // ImporteRetencion2 is missing, ImpuestoRetenido2 is not read and the list ends after entry 1.
  for (int n = 1; ini.ValueExists(s, "ImporteRetencion" + N(n)); ++n)
    Copiar(ini, s, raiz.Get_RetencionesLocales().Add(), kRetencionLocal, {}, N(n));
  // Transfers are counted on their own from 1, whatever number of withholdings came before.
  for (int n = 1; ini.ValueExists(s, "ImporteTraslado" + N(n)); ++n)
    Copiar(ini, s, raiz.Get_TrasladosLocales().Add(), kTrasladoLocal, {}, N(n));
  cfd.InsertarImpuestosLocales();
}

using DO = donat::IXMLDonatarias;
// An empty Leyenda leaves the holder's legal text (the setter skips it).
constexpr Campo<DO> kDonat[] = {{"NoAutorizacion", &DO::Set_noAutorizacion},
                                {"FechaAutorizacion", &DO::Set_fechaAutorizacion},
                                {"Leyenda", &DO::Set_leyenda}};

void Donatarias(const IniFile& ini, TCFD33& cfd) {
  WriteLog("Insertando Complemento Donatarias");
  // The reset has to come before the copy, since an empty Leyenda relies on the text the holder
  // already carries.
  cfd.Donatarias.Reset();
  Copiar(ini, "Donatarias", cfd.Donatarias.Root, kDonat);
  cfd.InsertarDonatarias();
}

using LE = leyendas::IXMLLeyenda;
// An empty DisposicionFiscal or Norma is left out, while TextoLeyenda always goes to its setter.
constexpr Campo<LE> kLeyenda[] = {{"DisposicionFiscal", &LE::Set_disposicionFiscal, true},
                                  {"Norma", &LE::Set_norma, true},
                                  {"TextoLeyenda", &LE::Set_textoLeyenda}};

// All the sections feed a single complement, with one legend added to the root for each, so the
// reset and the attachment stay outside the loop.
void LeyendasFiscales(const IniFile& ini, TCFD33& cfd) {
  WriteLog("Insertando Complemento Leyendas Fiscales");
  cfd.LeyendasFiscales.Reset();
  for (int n = 1; ini.SectionExists("LeyendasFiscales" + N(n)); ++n)
    Copiar(ini, "LeyendasFiscales" + N(n), cfd.LeyendasFiscales.Root.Add(), kLeyenda);
  cfd.InsertarLeyendasFiscales();
}

using VU = usado::IXMLVehiculoUsado;
// The last key, Valor, is a plain name in the job file and has nothing to do with the function
// Valor that reads it.
constexpr Campo<VU> kVehiculoUsado[] = {
    {"MontoAdquisicion", &VU::Set_montoAdquisicion}, {"MontoEnajenacion", &VU::Set_montoEnajenacion},
    {"ClaveVehicular", &VU::Set_claveVehicular},     {"Marca", &VU::Set_marca},
    {"Tipo", &VU::Set_tipo},                         {"Modelo", &VU::Set_modelo},
    {"NumeroMotor", &VU::Set_numeroMotor},           {"NumeroSerie", &VU::Set_numeroSerie},
    {"NIV", &VU::Set_NIV},                           {"Valor", &VU::Set_valor}};
using UA = usado::IXMLT_InformacionAduanera;
// The number follows the whole name, as in InformacionAduaneraAduana1.
constexpr Campo<UA> kUsadoAduana[] = {{"InformacionAduaneraNumero", &UA::Set_numero},
                                      {"InformacionAduaneraFecha", &UA::Set_fecha},
                                      {"InformacionAduaneraAduana", &UA::Set_aduana}};

// One complement per section.
void VehiculosUsados(const IniFile& ini, TCFD33& cfd) {
  WriteLog("Insertando Complemento Vehiculo Usado");
  for (int n = 1; ini.SectionExists("VehiculoUsado" + N(n)); ++n) {
    const std::string s = "VehiculoUsado" + N(n);
    // The same holder serves every vehicle. Without a reset in each round, the second vehicle
    // would be filled on top of the first one's values and customs entries.
    cfd.VehiculoUsado.Reset();
    const VU raiz = cfd.VehiculoUsado.Root;
    Copiar(ini, s, raiz, kVehiculoUsado);
    // Customs entries are numbered inside the vehicle's own section and start again at 1 for each
    // vehicle.
    for (int a = 1; ini.ValueExists(s, "InformacionAduaneraNumero" + N(a)); ++a)
      Copiar(ini, s, raiz.Add(), kUsadoAduana, {}, N(a));
    // Must stay inside the loop: each vehicle has to be attached before the next round resets the
    // holder.
    cfd.InsertarVehiculoUsado();
  }
}

using NI = notarios::IXMLDescInmueble;
// Read from the sections notariosDescInmuebles n without prefix or suffix, since each property has
// a section to itself.
constexpr Campo<NI> kInmueble[] = {
    {"TipoInmueble", &NI::Set_TipoInmueble}, {"Calle", &NI::Set_Calle},         {"NoExterior", &NI::Set_NoExterior},
    {"NoInterior", &NI::Set_NoInterior},     {"Colonia", &NI::Set_Colonia},     {"Localidad", &NI::Set_Localidad},
    {"Referencia", &NI::Set_Referencia},     {"Municipio", &NI::Set_Municipio}, {"Estado", &NI::Set_Estado},
    {"Pais", &NI::Set_Pais},                 {"CodigoPostal", &NI::Set_CodigoPostal}};
using NO = notarios::IXMLDatosOperacion;
constexpr Campo<NO> kOperacion[] = {{"NumInstrumentoNotarial", &NO::Set_NumInstrumentoNotarial},
                                    {"FechaInstNotarial", &NO::Set_FechaInstNotarial},
                                    {"MontoOperacion", &NO::Set_MontoOperacion},
                                    {"Subtotal", &NO::Set_Subtotal},
                                    {"IVA", &NO::Set_IVA}};
using NN = notarios::IXMLDatosNotario;
constexpr Campo<NN> kNotario[] = {{"CURP", &NN::Set_CURP}, {"NumNotaria", &NN::Set_NumNotaria},
                                  {"EntidadFederativa", &NN::Set_EntidadFederativa},
                                  {"Adscripcion", &NN::Set_Adscripcion}};

// The five fields of a single party, the six of a co-owner (both sides share the key names).
template <class Vista>
constexpr Campo<Vista> kParte[] = {{"Nombre", &Vista::Set_Nombre},
                                   {"ApellidoPaterno", &Vista::Set_ApellidoPaterno},
                                   {"ApellidoMaterno", &Vista::Set_ApellidoMaterno},
                                   {"RFC", &Vista::Set_RFC},
                                   {"CURP", &Vista::Set_CURP}};
// A table of its own is needed because Campo is bound to one view type and the single-party views
// are not asked for a Set_Porcentaje.
template <class Vista>
constexpr Campo<Vista> kCopropietario[] = {{"Nombre", &Vista::Set_Nombre},
                                           {"ApellidoPaterno", &Vista::Set_ApellidoPaterno},
                                           {"ApellidoMaterno", &Vista::Set_ApellidoMaterno},
                                           {"RFC", &Vista::Set_RFC},
                                           {"CURP", &Vista::Set_CURP},
                                           {"Porcentaje", &Vista::Set_Porcentaje}};

// DatosEnajenante or DatosAdquiriente: the co-ownership flag, the single party when its section
// exists, one co-owner per numbered section.
template <class Datos, class Uno, class Copropietarios>
void Partes(const IniFile& ini, const std::string& lado, const Datos& datos, Uno (Datos::*uno)() const,
            Copropietarios (Datos::*copropietarios)() const, const std::string& seccionUno,
            const std::string& seccionCopSC) {
  // The flag is copied as it stands and steers nothing below. Which parties are written depends
  // only on the sections that exist, so a single party and co-owners can both appear.
  datos.Set_CoproSocConyugalE(Valor(ini, lado, "CoproSocConyugalE"));
  // The getter is called only when the section exists, so no single-party element is asked for
  // otherwise.
  if (ini.SectionExists(seccionUno)) Copiar(ini, seccionUno, (datos.*uno)(), kParte<Uno>);
  // The decltype only names the type that Add returns, to pick the right table; its operand is not
  // evaluated, so each round adds exactly one co-owner.
  for (int n = 1; ini.SectionExists(seccionCopSC + N(n)); ++n)
    Copiar(ini, seccionCopSC + N(n), (datos.*copropietarios)().Add(),
           kCopropietario<std::remove_cvref_t<decltype((datos.*copropietarios)().Add())>>);
}

// The two sides, seller and buyer, have the same shape and go through Partes; the rest is copied
// directly. The caller starts this only when notariosDescInmuebles1 exists.
void NotariosPublicos(const IniFile& ini, TCFD33& cfd) {
  WriteLog("Insertando Complemento Notarios Publicos");
  cfd.Notarios.Reset();
  const notarios::IXMLNotariosPublicos raiz = cfd.Notarios.Root;
  // One list element is added once, before the loop, and each property becomes a child of it.
  // Adding it inside the loop would give every property a list of its own.
  const notarios::IXMLDescInmuebles inmuebles = raiz.Get_DescInmuebles().Add();
  for (int n = 1; ini.SectionExists("notariosDescInmuebles" + N(n)); ++n)
    Copiar(ini, "notariosDescInmuebles" + N(n), inmuebles.Add(), kInmueble);
  // These two parts are filled without a check that their sections exist. If one is missing, its
  // keys read as empty and go to the setters that way.
  Copiar(ini, "notariosDatosOperacion", raiz.Get_DatosOperacion(), kOperacion);
  Copiar(ini, "notariosDatosNotario", raiz.Get_DatosNotario(), kNotario);
  using EN = notarios::IXMLDatosEnajenante;
  // The member pointers tell Partes which getters belong to this side. The last argument is a stem
  // that takes a number, as in notariosDatosEnajenantesCopSC1.
  Partes(ini, "notariosDatosEnajenante", raiz.Get_DatosEnajenante(), &EN::Get_DatosUnEnajenante,
         &EN::Get_DatosEnajenantesCopSC, "notariosDatosUnEnajenante", "notariosDatosEnajenantesCopSC");
  using AD = notarios::IXMLDatosAdquiriente;
  Partes(ini, "notariosDatosAdquiriente", raiz.Get_DatosAdquiriente(), &AD::Get_DatosUnAdquiriente,
         &AD::Get_DatosAdquirientesCopSC, "notariosDatosUnAdquiriente", "notariosDatosAdquirientesCopSC");
  cfd.InsertarNotariosPublicos();
}

using SI = spc::IXMLInmueble;
// Unlike kInmueble, this table has no Pais entry, so a Pais key in the section is not read.
constexpr Campo<SI> kObra[] = {
    {"Calle", &SI::Set_Calle},         {"NoExterior", &SI::Set_NoExterior}, {"NoInterior", &SI::Set_NoInterior},
    {"Colonia", &SI::Set_Colonia},     {"Localidad", &SI::Set_Localidad},   {"Referencia", &SI::Set_Referencia},
    {"Municipio", &SI::Set_Municipio}, {"Estado", &SI::Set_Estado},         {"CodigoPostal", &SI::Set_CodigoPostal}};

void ServicioParcial(const IniFile& ini, TCFD33& cfd) {
  const std::string s = "ServicioParcialesDeConstruccion";
  WriteLog("Insertando Complemento SPC");
  cfd.SPC.Reset();
  // The permit number sits on the root and the address one level below, though both come from the
  // same section.
  cfd.SPC.Root.Set_NumPerLicoAut(Valor(ini, s, "NumPerLicoAut"));
  Copiar(ini, s, cfd.SPC.Root.Get_Inmueble(), kObra);
  cfd.InsertarServicioParcial();
}

using IN = ine::IXMLINE;
constexpr Campo<IN> kINE[] = {{"TipoProceso", &IN::Set_TipoProceso}, {"TipoComite", &IN::Set_TipoComite},
                              {"IdContabilidad", &IN::Set_IdContabilidad}};
using EI = ine::IXMLEntidad;
constexpr Campo<EI> kEntidad[] = {{"ClaveEntidad", &EI::Set_ClaveEntidad}, {"Ambito", &EI::Set_Ambito}};

// Builds three levels: the root from section INE, one entity for each INEEntidad section, and the
// accounting ids from numbered keys inside that section.
void INE(const IniFile& ini, TCFD33& cfd) {
  WriteLog("Insertando Complemento INE");
  cfd.INE.Reset();
  Copiar(ini, "INE", cfd.INE.Root, kINE);
  for (int n = 1; ini.SectionExists("INEEntidad" + N(n)); ++n) {
    const std::string s = "INEEntidad" + N(n);
    const EI entidad = cfd.INE.Root.Add();
    Copiar(ini, s, entidad, kEntidad);
    // An INEEntidad1 holding Contabilidad1 and Contabilidad2 gives one entity with two children.
    // Counting goes by the key's presence, so an empty one is still added and does not end the
    // list.
    for (int j = 1; ini.ValueExists(s, "Contabilidad" + N(j)); ++j)
      entidad.Add().Set_IdContabilidad(Valor(ini, s, "Contabilidad" + N(j)));
  }
  cfd.InsertarINE();
}

}  // namespace

// The two blocks are independent: a concept may have both complements, one or none. The holders in
// `cfd` are shared by all concepts, so each block resets, fills and attaches its holder before the
// next concept uses it.
void InsertarComplementosConcepto(const IniFile& ini, const std::string& s, TCFD33& cfd,
                                  const model::cfdv33::IXMLComprobante_Conceptos_Concepto& concepto) {
  // A student name is what calls for this complement. Without it, the section's CURP,
  // NivelEducativo and the rest are ignored.
  if (!Valor(ini, s, "NombreAlumno").empty()) {
    // Needed for each concept: RfcPago is skipped when empty, so without the reset the previous
    // student's value could remain.
    cfd.Iedu.Reset();
    // The version is a constant of this code, not a job-file key, and is written before the copied
    // attributes.
    cfd.Iedu.Root.Set_version("1.0");
    Copiar(ini, s, cfd.Iedu.Root, kAlumno);
    AlConcepto(cfd, concepto, cfd.Iedu.Root, kIedu);
  }
  // ClaveVehicular decides alone: a section with a NIV but no vehicle key gets no complement.
  if (!Valor(ini, s, "ClaveVehicular").empty()) {
    cfd.VentaVehiculos.Reset();
    const venta::IXMLVentaVehiculos raiz = cfd.VentaVehiculos.Root;
    raiz.Set_ClaveVehicular(Valor(ini, s, "ClaveVehicular"));
    raiz.Set_Niv(Valor(ini, s, "NIV"));
    for (int t = 1; ini.ValueExists(s, "VentaVehiculosAduanaNumero" + N(t)); ++t)
      Copiar(ini, s, raiz.Get_InformacionAduanera().Add(), kVentaAduana, {}, N(t));
    // Comes after the customs loop, so the root is complete when it is added to the concept.
    AlConcepto(cfd, concepto, raiz, kVentaVehiculos);
  }
}

// The order of these lines is the order in which the complements are attached. Each function
// assumes its section check was made here, since it resets and attaches its holder without one,
// VehiculosUsados apart.
void InsertarComplementosDocumento(const IniFile& ini, TCFD33& cfd) {
  if (ini.SectionExists("ImpuestosLocales")) ImpuestosLocales(ini, cfd);
  if (ini.SectionExists("Donatarias")) Donatarias(ini, cfd);
  // Numbered complements are recognised by their first section: a job with LeyendasFiscales2 but
  // no LeyendasFiscales1 gets no legends.
  if (ini.SectionExists("LeyendasFiscales1")) LeyendasFiscales(ini, cfd);
  if (ini.SectionExists("VehiculoUsado1")) VehiculosUsados(ini, cfd);
  // A property section is the condition for the whole notary complement, so notariosDatosOperacion
  // or the party sections alone do not produce it.
  if (ini.SectionExists("notariosDescInmuebles1")) NotariosPublicos(ini, cfd);
  if (ini.SectionExists("ServicioParcialesDeConstruccion")) ServicioParcial(ini, cfd);
  if (ini.SectionExists("INE")) INE(ini, cfd);
  if (ini.SectionExists("ComercioExterior")) InsertarSeccionesComercioExterior(ini, cfd);
  if (ini.SectionExists("Nomina")) InsertarSeccionesNomina(ini, cfd);
}

}  // namespace selvar
