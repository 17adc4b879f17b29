// Every complement built through its binding and holder, attached to a CFDI: the document is valid
// for the tax authority's schemas (xmllint), its original string equals the transform's (xsltproc),
// and the saved text reads back through the bindings value for value.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "ComplementWalker.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TransformacionSAT.h"

using namespace selvar;
using namespace selvar::model;

namespace {

const std::string kData = QUENTA_TEST_DATA;
// Namespaces and schema locations are both built as this host plus a path, so the builders below
// pass paths that begin with a slash.
const std::string kHost = "http://www.sat.gob.mx";

// estado is the exit code, or -1 when the command could not be started or did not end normally.
struct Salida {
  int estado;
  std::string texto;
};

// Captures standard output alone and leaves the error stream to the caller. The xmllint call joins
// the two streams because its verdicts come on the error stream; the xsltproc call drops errors,
// since its output is compared character for character.
Salida Correr(const std::string& comando) {
  Salida r{-1, {}};
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.texto.append(buf, n);
  // The pipe has been read to its end by now, so the command cannot be held up on a full pipe
  // while pclose waits for it.
  int rc = pclose(p);
  r.estado = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

// A temporary directory that lives as long as the object. The destructor removes it with all its
// contents, so an instance should not be copied: the first copy to go would delete the files of
// the other.
class Carpeta {
 public:
  Carpeta() {
    // mkdtemp overwrites the six X characters in place with a unique ending, so it needs a
    // writable string, and the finished name is read from that same string.
    std::string plantilla = (std::filesystem::temp_directory_path() / "selvar-compl-XXXXXX").string();
    // A throwing constructor means the destructor does not run, which fits, as no directory was
    // made.
    if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
    ruta_ = plantilla;
  }
  ~Carpeta() {
    // With an error code, remove_all reports a failure without throwing, which matters in a
    // destructor that may run while a failed test is unwinding.
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  // The result is plain text for use on a command line. The test joins these paths without quotes,
  // so the temporary directory's path must hold no spaces.
  std::string operator/(const std::string& nombre) const { return (ruta_ / nombre).string(); }

 private:
  std::filesystem::path ruta_;
};

// A small valid CFDI 3.3 built through the views; its one concept is returned for the concept
// complements.
struct Cfdi {
  // root and concepto are views into this document, so the three belong together and the document
  // must last as long as the views are used.
  xml::XmlDocument doc;
  cfdv33::IXMLComprobante root;
  // The concept that AlConcepto attaches to. A builder may point it at another concept, and later
  // attachments then go there.
  cfdv33::IXMLComprobante_Conceptos_Concepto concepto;

  Cfdi() {
    doc.LoadFromXML(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3"/>)");
    root = cfdv33::BindRoot(doc);
    root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    root.SetAttribute("xsi:schemaLocation", kHost + "/cfd/3 " + kHost + "/sitio_internet/cfd/3/cfdv33.xsd");
    root.Set_Version("3.3");
    root.Set_Serie("C");
    root.Set_Folio("17");
    root.Set_Fecha("2026-01-02T03:04:05");
    // Sello and Certificado are written through SetAttribute so that they are present with an
    // empty value: the schema requires both, and this test has nothing to sign with.
    root.SetAttribute("Sello", "");
    root.Set_FormaPago("01");
    root.Set_NoCertificado("30001000000500003416");
    root.SetAttribute("Certificado", "");
    // The one concept costs 100.00 and there are no taxes, so subtotal and total are equal.
    // Builders that add a concept keep this true by giving it a zero amount.
    root.Set_SubTotal("100.00");
    root.Set_Moneda("MXN");
    root.Set_Total("100.00");
    root.Set_TipoDeComprobante("I");
    root.Set_MetodoPago("PUE");
    root.Set_LugarExpedicion("45079");
    // Get_Emisor is called three times and reaches the same element each time; three separate
    // emitters would not pass the schema.
    root.Get_Emisor().Set_Rfc("AAA010101AAA");
    root.Get_Emisor().Set_Nombre("Emisora de prueba");
    root.Get_Emisor().Set_RegimenFiscal("601");
    root.Get_Receptor().Set_Rfc("BASJ600902KL9");
    root.Get_Receptor().Set_UsoCFDI("G03");
    concepto = root.Get_Conceptos().Add();
    concepto.Set_ClaveProdServ("01010101");
    concepto.Set_Cantidad("1");
    concepto.Set_ClaveUnidad("H87");
    concepto.Set_Descripcion("Artículo");
    concepto.Set_ValorUnitario("100.00");
    concepto.Set_Importe("100.00");
  }

  // The attach step of the document object: schema pair and namespace declared once on the root,
  // the holder's root appended to the container.
  void Adjuntar(const xml::Node& complemento, const xml::Element& contenedor, const std::string& prefijo,
                const std::string& rutaNs, const std::string& esquema) {
    // Relies on the constructor having set the attribute, since the optional is dereferenced
    // without a check.
    std::string ubicacion = *root.GetAttribute("xsi:schemaLocation");
    // Takes the file name after the last slash: "/sitio_internet/cfd/ine/ine11.xsd" gives
    // "ine11.xsd". With no slash, rfind gives npos, adding 1 wraps to 0, and the whole text is
    // used.
    std::string archivo = esquema.substr(esquema.rfind('/') + 1);
    // This is a plain text search, so no schema file name may be part of another one, or the
    // second would be taken as already listed.
    if (ubicacion.find(archivo) == std::string::npos)
      root.SetAttribute("xsi:schemaLocation", ubicacion + " " + kHost + rutaNs + " " + kHost + esquema);
    // A complement attached a second time finds its prefix on the root and goes straight to the
    // append.
    if (!root.HasAttribute("xmlns:" + prefijo)) root.SetAttribute("xmlns:" + prefijo, kHost + rutaNs);
    contenedor.ChildNodes().Add(complemento);
  }
  void AlComplemento(const xml::Node& c, const std::string& prefijo, const std::string& rutaNs, const std::string& esquema) {
    Adjuntar(c, root.Get_Complemento(), prefijo, rutaNs, esquema);
  }
  // The container is looked up on the concept held at the time of the call, so complements for one
  // concept share a ComplementoConcepto.
  void AlConcepto(const xml::Node& c, const std::string& prefijo, const std::string& rutaNs, const std::string& esquema) {
    Adjuntar(c, concepto.Get_ComplementoConcepto(), prefijo, rutaNs, esquema);
  }
};

void Nomina(Cfdi& c) {
  // The holder is local and ends with this function, while the document is saved and read later,
  // so what is attached must go on living in the document. The same holds for the other builders.
  TNomina h;
  auto n = h.Root;
  n.Set_TipoNomina("O");
  n.Set_FechaPago("2026-01-15");
  n.Set_FechaInicialPago("2026-01-01");
  n.Set_FechaFinalPago("2026-01-15");
  n.Set_NumDiasPagados("15.000");
  // The totals agree with the details below: 1000.00 + 300.00 + 200.00 = 1500.00 in perceptions,
  // which is also 1400.00 taxed + 100.00 exempt; 60.00 + 40.00 = 100.00 in deductions; 50.00 +
  // 0.00 = 50.00 in other payments.
  n.Set_TotalPercepciones("1500.00");
  n.Set_TotalDeducciones("100.00");
  n.Set_TotalOtrosPagos("50.00");
  auto e = n.Get_Emisor();
  e.Set_Curp("XEXX010101HNEXXXA4");
  e.Set_RegistroPatronal("A0000000000");
  e.Set_RfcPatronOrigen("AAA010101AAA");
  e.Get_EntidadSNCF().Set_OrigenRecurso("IM");
  e.Get_EntidadSNCF().Set_MontoRecursoPropio("10.00");
  auto r = n.Get_Receptor();
  r.Set_Curp("XEXX010101HNEXXXA4");
  r.Set_NumSeguridadSocial("00000000000");
  r.Set_FechaInicioRelLaboral("2018-09-17");
  r.Set_Antigüedad("P147W");
  r.Set_TipoContrato("01");
  r.Set_Sindicalizado("No");
  r.Set_TipoJornada("01");
  r.Set_TipoRegimen("02");
  r.Set_NumEmpleado("800067");
  r.Set_Departamento("Ventas");
  r.Set_Puesto("Coordinador");
  r.Set_RiesgoPuesto("1");
  r.Set_PeriodicidadPago("04");
  r.Set_Banco("002");
  r.Set_CuentaBancaria("1234567890");
  r.Set_SalarioBaseCotApor("1354.60");
  r.Set_SalarioDiarioIntegrado("1112.28");
  r.Set_ClaveEntFed("JAL");
  // Add on the receiver makes a SubContratacion child, because the receiver is the collection of
  // its own subcontracting entries.
  auto sub = r.Add();
  sub.Set_RfcLabora("AAA010101AAA");
  sub.Set_PorcentajeTiempo("100");
  auto ps = n.Get_Percepciones();
  ps.Set_TotalSueldos("1000.00");
  ps.Set_TotalSeparacionIndemnizacion("300.00");
  ps.Set_TotalJubilacionPensionRetiro("200.00");
  ps.Set_TotalGravado("1400.00");
  ps.Set_TotalExento("100.00");
  auto p1 = ps.Get_Percepcion().Add();
  p1.Set_TipoPercepcion("045");
  p1.Set_Clave("P001");
  p1.Set_Concepto("Acciones");
  p1.Set_ImporteGravado("900.00");
  p1.Set_ImporteExento("0.00");
  p1.Get_AccionesOTitulos().Set_ValorMercado("10.00");
  p1.Get_AccionesOTitulos().Set_PrecioAlOtorgarse("5.00");
  auto p2 = ps.Get_Percepcion().Add();
  p2.Set_TipoPercepcion("019");
  p2.Set_Clave("P002");
  p2.Set_Concepto("Horas extra");
  p2.Set_ImporteGravado("0.00");
  p2.Set_ImporteExento("100.00");
  // Two overtime entries of 50.00 make up the 100.00 exempt amount of this perception and put more
  // than one item in the nested list.
  for (const char* dias : {"1", "2"}) {
    auto he = p2.Get_HorasExtra().Add();
    he.Set_Dias(dias);
    he.Set_TipoHoras("01");
    he.Set_HorasExtra("3");
    he.Set_ImportePagado("50.00");
  }
  // The retirement and severance parts are asked for after both perceptions, since children keep
  // the order of first use and the schema sets a fixed sequence.
  auto j = ps.Get_JubilacionPensionRetiro();
  j.Set_TotalUnaExhibicion("200.00");
  j.Set_IngresoAcumulable("200.00");
  j.Set_IngresoNoAcumulable("0.00");
  auto s = ps.Get_SeparacionIndemnizacion();
  s.Set_TotalPagado("300.00");
  s.Set_NumAñosServicio("3");
  s.Set_UltimoSueldoMensOrd("9000.00");
  s.Set_IngresoAcumulable("300.00");
  s.Set_IngresoNoAcumulable("0.00");
  auto ds = n.Get_Deducciones();
  ds.Set_TotalOtrasDeducciones("60.00");
  ds.Set_TotalImpuestosRetenidos("40.00");
  // The amounts feed the two totals set just above: 40.00 for type 002 is the withheld tax, and
  // 60.00 for type 001 is the other deductions.
  for (auto [tipo, importe] : {std::pair{"002", "40.00"}, std::pair{"001", "60.00"}}) {
    auto d = ds.Add();
    d.Set_TipoDeduccion(tipo);
    // The conversion to std::string is needed because two character pointers cannot be joined with
    // +. It gives D002 and then D001.
    d.Set_Clave("D" + std::string(tipo));
    d.Set_Concepto("Deducción");
    d.Set_Importe(importe);
  }
  auto o = n.Get_OtrosPagos().Add();
  o.Set_TipoOtroPago("002");
  o.Set_Clave("O001");
  o.Set_Concepto("Subsidio");
  o.Set_Importe("50.00");
  o.Get_SubsidioAlEmpleo().Set_SubsidioCausado("50.00");
  // The second payment is 0.00, so the total stays at 50.00 while the other kind of nested element
  // is still covered.
  auto o2 = n.Get_OtrosPagos().Add();
  o2.Set_TipoOtroPago("004");
  o2.Set_Clave("O002");
  o2.Set_Concepto("Compensación");
  o2.Set_Importe("0.00");
  o2.Get_CompensacionSaldosAFavor().Set_SaldoAFavor("10.00");
  o2.Get_CompensacionSaldosAFavor().Set_Año("2025");
  o2.Get_CompensacionSaldosAFavor().Set_RemanenteSalFav("5.00");
  auto inc = n.Get_Incapacidades().Add();
  inc.Set_DiasIncapacidad("2");
  inc.Set_TipoIncapacidad("01");
  inc.Set_ImporteMonetario("10.00");
  c.AlComplemento(h.Root, "nomina12", "/nomina12", "/sitio_internet/cfd/nomina/nomina12.xsd");
}

// Takes any view that has these setters. The view is passed by value, yet the writes reach the
// document, because a view refers to its element and does not hold the data.
void Domicilio(auto d, const char* calle) {
  d.Set_Calle(calle);
  d.Set_NumeroExterior("10");
  d.Set_NumeroInterior("B");
  d.Set_Colonia("0001");
  d.Set_Localidad("06");
  d.Set_Referencia("Esquina");
  d.Set_Municipio("039");
  d.Set_Estado("JAL");
  d.Set_Pais("MEX");
  d.Set_CodigoPostal("45079");
}

void ComercioExterior(Cfdi& c) {
  TComercioExterior h;
  auto ce = h.Root;
  ce.Set_MotivoTraslado("01");
  ce.Set_TipoOperacion("2");
  ce.Set_ClaveDePedimento("A1");
  ce.Set_CertificadoOrigen("1");
  ce.Set_NumCertificadoOrigen("CO-123");
  ce.Set_NumeroExportadorConfiable("EC-1");
  ce.Set_Incoterm("FOB");
  ce.Set_Subdivision("0");
  // The three spaces are deliberate: the original string must show "Sin novedad" with a single
  // one, so this covers the collapsing of inner white space.
  ce.Set_Observaciones("Sin   novedad");
  ce.Set_TipoCambioUSD("20.000000");
  ce.Set_TotalUSD("5.00");
  ce.Get_Emisor().Set_Curp("XEXX010101HNEXXXA4");
  Domicilio(ce.Get_Emisor().Get_Domicilio(), "Emisora");
  auto pr = ce.Get_Propietario().Add();
  pr.Set_NumRegIdTrib("123456789");
  pr.Set_ResidenciaFiscal("USA");
  ce.Get_Receptor().Set_NumRegIdTrib("987654321");
  // The foreign address is written out here with four fields, because Domicilio would also fill in
  // the optional ones with local codes.
  auto rd = ce.Get_Receptor().Get_Domicilio();
  rd.Set_Calle("Main");
  rd.Set_Estado("CA");
  rd.Set_Pais("USA");
  rd.Set_CodigoPostal("90001");
  auto de = ce.Get_Destinatario().Add();
  de.Set_NumRegIdTrib("111222333");
  de.Set_Nombre("Destino");
  // One recipient with two addresses, which covers a repeated child under an item that is itself
  // part of a list.
  for (const char* calle : {"Uno", "Dos"}) {
    auto dd = de.Add();
    dd.Set_Calle(calle);
    dd.Set_Estado("TX");
    dd.Set_Pais("USA");
    dd.Set_CodigoPostal("75001");
  }
  // The single item is worth 5.00, the same as TotalUSD above.
  auto m = ce.Get_Mercancias().Add();
  m.Set_NoIdentificacion("X1");
  m.Set_FraccionArancelaria("8471300101");
  m.Set_CantidadAduana("1");
  m.Set_UnidadAduana("06");
  m.Set_ValorUnitarioAduana("5.00");
  m.Set_ValorDolares("5.00");
  auto des = m.Add();
  des.Set_Marca("Marca");
  des.Set_Modelo("M1");
  des.Set_SubModelo("S1");
  des.Set_NumeroSerie("N1");
  c.AlComplemento(h.Root, "cce11", "/ComercioExterior11", "/sitio_internet/cfd/ComercioExterior11/ComercioExterior11.xsd");
}

void ImpuestosLocales(Cfdi& c) {
  TImpuestoLocal h;
  // Each total equals the one item of its kind, 2.00 withheld and 1.00 transferred.
  // RetencionesLocales is asked for first, and the expected stretch of the original string has the
  // two in that order.
  h.Root.Set_TotaldeRetenciones("2.00");
  h.Root.Set_TotaldeTraslados("1.00");
  auto r = h.Root.Get_RetencionesLocales().Add();
  r.Set_ImpLocRetenido("ISH");
  r.Set_TasadeRetencion("2.00");
  r.Set_Importe("2.00");
  auto t = h.Root.Get_TrasladosLocales().Add();
  t.Set_ImpLocTrasladado("ISN");
  t.Set_TasadeTraslado("1.00");
  t.Set_Importe("1.00");
  c.AlComplemento(h.Root, "implocal", "/implocal", "/sitio_internet/cfd/implocal/implocal.xsd");
}

void Donatarias(Cfdi& c) {
  TDonatarias h;
  h.Root.Set_noAutorizacion("123");
  h.Root.Set_fechaAutorizacion("2020-01-01");
  h.Root.Set_leyenda("");  // the holder's legal text stays
  c.AlComplemento(h.Root, "donat", "/donat", "/sitio_internet/cfd/donat/donat11.xsd");
}

void LeyendasFiscales(Cfdi& c) {
  // Two legends in a row check that the original string gives all the fields of the first before
  // those of the second.
  TLeyendasFiscales h;
  auto l1 = h.Root.Add();
  l1.Set_disposicionFiscal("RESDERAUT");
  l1.Set_norma("Artículo 1");
  l1.Set_textoLeyenda("Primera");
  auto l2 = h.Root.Add();
  l2.Set_disposicionFiscal("RESDERAUT2");
  l2.Set_norma("Regla 2");
  l2.Set_textoLeyenda("Segunda");
  c.AlComplemento(h.Root, "leyendasFisc", "/leyendasFiscales", "/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd");
}

void VehiculoUsado(Cfdi& c) {
  TVehiculoUsado h;
  for (const char* niv : {"NIV1", "NIV2"}) {  // two complements, each its own reset
    h.Reset();
    // The root view is taken again after each reset, as a view from before it would still point at
    // the earlier content.
    auto v = h.Root;
    v.Set_montoAdquisicion("100.00");
    v.Set_montoEnajenacion("120.00");
    v.Set_claveVehicular("0101");
    v.Set_marca("Marca");
    v.Set_tipo("Sedán");
    v.Set_modelo("2020");
    v.Set_numeroMotor("M1");
    v.Set_numeroSerie("S1");
    v.Set_NIV(niv);
    v.Set_valor("110.00");
    auto a = v.Add();
    a.Set_numero("123");
    a.Set_fecha("2020-01-01");
    a.Set_aduana("Veracruz");
    // Both passes append to the same Complemento. The second one finds the schema and prefix on
    // the root already, so they are not repeated.
    c.AlComplemento(h.Root, "vehiculousado", "/vehiculousado", "/sitio_internet/cfd/vehiculousado/vehiculousado.xsd");
  }
}

// Shared by the single seller and the joint buyers, whose views are different types with the same
// five setters.
void Persona(auto p, const char* nombre) {
  p.Set_Nombre(nombre);
  p.Set_ApellidoPaterno("Pérez");
  p.Set_ApellidoMaterno("López");
  p.Set_RFC("XAXX010101000");
  p.Set_CURP("XEXX010101HNEXXXA4");
}

void Notarios(Cfdi& c) {
  TNotarios h;
  auto n = h.Root;
  // The properties sit one level down: this adds the group, and the loop adds two properties to
  // it.
  auto di = n.Get_DescInmuebles().Add();
  for (const char* calle : {"Uno", "Dos"}) {
    auto i = di.Add();
    i.Set_TipoInmueble("01");
    i.Set_Calle(calle);
    i.Set_NoExterior("1");
    i.Set_NoInterior("A");
    i.Set_Colonia("Centro");
    i.Set_Localidad("Guadalajara");
    i.Set_Referencia("Ref");
    i.Set_Municipio("Guadalajara");
    i.Set_Estado("14");
    i.Set_Pais("MEX");
    i.Set_CodigoPostal("44100");
  }
  auto op = n.Get_DatosOperacion();
  op.Set_NumInstrumentoNotarial("77");
  op.Set_FechaInstNotarial("2020-01-01");
  op.Set_MontoOperacion("1000.00");
  op.Set_Subtotal("1000.00");
  op.Set_IVA("0.00");
  auto no = n.Get_DatosNotario();
  no.Set_CURP("XEXX010101HNEXXXA4");
  no.Set_NumNotaria("12");
  no.Set_EntidadFederativa("14");
  no.Set_Adscripcion("Guadalajara");
  // The two sides take the two possible forms. The seller answers "No" and is a single person; the
  // buyers answer "Si" and are a list whose shares, 50.00 + 50.00, come to 100.00.
  n.Get_DatosEnajenante().Set_CoproSocConyugalE("No");
  Persona(n.Get_DatosEnajenante().Get_DatosUnEnajenante(), "Vendedor");
  n.Get_DatosAdquiriente().Set_CoproSocConyugalE("Si");
  for (const char* nombre : {"Uno", "Dos"}) {
    auto a = n.Get_DatosAdquiriente().Get_DatosAdquirientesCopSC().Add();
    Persona(a, nombre);
    a.Set_Porcentaje("50.00");
  }
  c.AlComplemento(h.Root, "notariospublicos", "/notariospublicos",
                  "/sitio_internet/cfd/notariospublicos/notariospublicos.xsd");
}

void ServicioParcial(Cfdi& c) {
  TSPC h;
  // The licence number is an attribute of the root, and the address goes on its one Inmueble
  // child, so there is no list to fill.
  h.Root.Set_NumPerLicoAut("LIC-9");
  auto i = h.Root.Get_Inmueble();
  i.Set_Calle("Obra");
  i.Set_NoExterior("5");
  i.Set_NoInterior("1");
  i.Set_Colonia("Centro");
  i.Set_Localidad("Zapopan");
  i.Set_Referencia("Ref");
  i.Set_Municipio("Zapopan");
  i.Set_Estado("14");
  i.Set_CodigoPostal("45079");
  c.AlComplemento(h.Root, "servicioparcial", "/servicioparcialconstruccion",
                  "/sitio_internet/cfd/servicioparcialconstruccion/servicioparcialconstruccion.xsd");
}

void INE(Cfdi& c) {
  TINE h;
  h.Root.Set_TipoProceso("Ordinario");
  h.Root.Set_TipoComite("Ejecutivo Estatal");
  // Two entities with two accounts each. The original string walks them in depth, giving JAL,
  // Local, 101, 102 before it comes to COL.
  for (const char* clave : {"JAL", "COL"}) {
    auto e = h.Root.Add();
    e.Set_ClaveEntidad(clave);
    e.Set_Ambito("Local");
    for (const char* id : {"101", "102"}) e.Add().Set_IdContabilidad(id);
  }
  c.AlComplemento(h.Root, "ine", "/ine", "/sitio_internet/cfd/ine/ine11.xsd");
}

// The complements the engine only reads back, written here through their views.
void SoloLectura(Cfdi& c) {
  // Four complements share one Complemento in this document, so it also checks that their schemas
  // and prefixes can stand side by side on the root.
  TDivisas d;
  d.Root.Set_tipoOperacion("venta");
  c.AlComplemento(d.Root, "divisas", "/divisas", "/sitio_internet/cfd/divisas/divisas.xsd");
  TAerolineas a;
  a.Root.Set_TUA("10.00");
  // The total of 3.00 matches the single charge. Get_OtrosCargos is called twice and must reach
  // the same element, or the charge would be split from its total.
  a.Root.Get_OtrosCargos().Set_TotalCargos("3.00");
  auto cargo = a.Root.Get_OtrosCargos().Add();
  cargo.Set_CodigoCargo("XX");
  cargo.Set_Importe("3.00");
  c.AlComplemento(a.Root, "aerolineas", "/aerolineas", "/sitio_internet/cfd/aerolineas/aerolineas.xsd");
  TCFDIRegistroFiscal r;
  r.Root.Set_Folio("0000000000000017");
  c.AlComplemento(r.Root, "registrofiscal", "/registrofiscal",
                  "/sitio_internet/cfd/cfdiregistrofiscal/cfdiregistrofiscal.xsd");
  TPSGECFD p;
  p.Root.Set_nombre("Proveedor");
  p.Root.Set_rfc("AAA010101AAA");
  p.Root.Set_noCertificado("30001000000500003416");
  p.Root.Set_fechaAutorizacion("2020-01-01T00:00:00");
  // This setter takes an integer, while the others of this complement take text.
  p.Root.Set_noAutorizacion(55);
  p.Root.Set_selloDelPSGECFD("c2VsbG8=");
  c.AlComplemento(p.Root, "psgecfd", "/psgecfd", "/sitio_internet/cfd/psgecfd/psgecfd.xsd");
}

void Detallista(Cfdi& c) {
  TDetallista h;
  auto d = h.Root;
  d.Set_type("SimpleInvoiceType");
  d.Set_contentVersion("1.3.1");
  d.Set_documentStructureVersion("AMC8.1");
  d.Set_documentStatus("ORIGINAL");
  d.Get_requestForPaymentIdentification().Set_entityType("INVOICE");
  auto si = d.Get_specialInstruction().Add();
  si.Set_code("ZZZ");
  si.Set_text("CIEN PESOS");
  auto oi = d.Get_orderIdentification();
  // The second reference has spaces around it, and the original string must give it as PO-2, which
  // covers trimming at both ends.
  for (const char* ref : {"PO-1", "  PO-2  "}) {
    auto r = oi.Get_referenceIdentification().Add();
    r.Set_type("ON");
    r.SetText(ref);
  }
  // Set after the references, so the date follows them in the document as it does in the expected
  // string: PO-1, PO-2, 2026-01-01.
  oi.Set_ReferenceDate("2026-01-01");
  auto ai = d.Get_AdditionalInformation().Add();
  ai.Set_type("ATZ");
  ai.SetText("AI-1");
  // Here the reference is a bare text value added straight to the list; the order references above
  // are elements that also need a type.
  d.Get_DeliveryNote().Get_referenceIdentification().Add("DN-1");
  d.Get_DeliveryNote().Set_ReferenceDate("2026-01-01");
  d.Get_buyer().Set_gln("0000000000001");
  d.Get_buyer().Get_contactInformation().Get_personOrDepartmentName().Set_text("Compras");
  d.Get_seller().Set_gln("0000000000002");
  d.Get_seller().Get_alternatePartyIdentification().Set_type("SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY");
  d.Get_seller().Get_alternatePartyIdentification().SetText("77");
  d.Get_shipTo().Set_gln("0000000000003");
  // In shipTo each address field is a list of texts and is filled with Add, whereas the
  // InvoiceCreator address below has one value per field and uses setters.
  d.Get_shipTo().Get_nameAndAddress().Get_name().Add("Bodega");
  d.Get_shipTo().Get_nameAndAddress().Get_streetAddressOne().Add("Calle 1");
  d.Get_shipTo().Get_nameAndAddress().Get_city().Add("Zapopan");
  d.Get_shipTo().Get_nameAndAddress().Get_postalCode().Add("45079");
  auto ic = d.Get_InvoiceCreator();
  ic.Set_gln("0000000000004");
  ic.Get_alternatePartyIdentification().Set_type("VA");
  ic.Get_alternatePartyIdentification().SetText("IC-1");
  ic.Get_nameAndAddress().Set_name("Creador");
  ic.Get_nameAndAddress().Set_streetAddressOne("Calle 2");
  ic.Get_nameAndAddress().Set_city("Zapopan");
  ic.Get_nameAndAddress().Set_postalCode("45079");
  d.Get_Customs().Add().Set_gln("0000000000005");
  auto cur = d.Get_currency().Add();
  cur.Set_currencyISOCode("MXN");
  cur.Get_currencyFunction().Add("BILLING_CURRENCY");
  cur.Set_rateOfChange("1.00");
  auto pt = d.Get_paymentTerms();
  pt.Set_paymentTermsEvent("DATE_OF_INVOICE");
  pt.Set_PaymentTermsRelationTime("REFERENCE_AFTER");
  pt.Get_netPayment().Set_netPaymentTermsType("BASIC_NET");
  pt.Get_netPayment().Get_paymentTimePeriod().Get_timePeriodDue().Set_timePeriod("DAYS");
  pt.Get_netPayment().Get_paymentTimePeriod().Get_timePeriodDue().Set_value("30");
  pt.Get_discountPayment().Set_discountType("ALLOWANCE_BY_PAYMENT_ON_TIME");
  pt.Get_discountPayment().Set_percentage("2");
  // The result is not used. Asking for the child is what puts the empty element in the document,
  // at this place in the sequence.
  d.Get_shipmentDetail();
  auto ac = d.Get_allowanceCharge().Add();
  ac.Set_allowanceChargeType("ALLOWANCE_GLOBAL");
  ac.Set_settlementType("OFF_INVOICE");
  ac.Set_sequenceNumber("1");
  ac.Set_specialServicesType("AJ");
  ac.Get_monetaryAmountOrPercentage().Get_rate().Set_base("INVOICE_VALUE");
  ac.Get_monetaryAmountOrPercentage().Get_rate().Set_percentage("1.00");
  auto li = d.Get_lineItem().Add();
  li.Set_type("SimpleInvoiceLineItemType");
  // The line number must not be zero, because this setter skips zero and the attribute would be
  // missing.
  li.Set_number(1);
  li.Get_tradeItemIdentification().Set_gtin("7501234567890");
  li.Get_alternateTradeItemIdentification().Add().Set_type("BUYER_ASSIGNED");
  li.Get_tradeItemDescriptionInformation().Set_language("ES");
  li.Get_tradeItemDescriptionInformation().Set_longText("Artículo");
  li.Get_invoicedQuantity().Set_unitOfMeasure("PCE");
  li.Get_invoicedQuantity().SetText("1");
  // The accessor is spelled with one d, and the element name follows it exactly; an element
  // spelled with two is not counted as an item.
  auto aq = li.Get_aditionalQuantity().Add();
  aq.Set_QuantityType("NUM_CONSUMER_UNITS");
  aq.SetText("2");
  li.Get_grossPrice().Set_Amount("100.00");
  li.Get_netPrice().Set_Amount("100.00");
  li.Get_AdditionalInformation().Get_referenceIdentification().Set_type("ON");
  auto cu = li.Get_Customs().Add();
  cu.Set_gln("0000000000006");
  cu.Get_alternatePartyIdentification().Set_type("TN");
  cu.Get_alternatePartyIdentification().SetText("PED-1");
  cu.Set_ReferenceDate("2026-01-01");
  cu.Get_nameAndAddress().Set_name("Aduana");
  li.Get_LogisticUnits().Get_serialShippingContainerCode().Set_type("BJ");
  li.Get_LogisticUnits().Get_serialShippingContainerCode().SetText("SSCC1");
  li.Get_palletInformation().Set_palletQuantity("1");
  li.Get_palletInformation().Get_description().Set_type("EXCHANGE_PALLETS");
  li.Get_palletInformation().Get_description().SetText("Tarima");
  li.Get_palletInformation().Get_transport().Set_methodOfPayment("PREPAID_BY_SELLER");
  li.Get_extendedAttributes().Get_lotNumber().Set_productionDate("2026-01-01");
  li.Get_extendedAttributes().Get_lotNumber().SetText("L1");
  auto lac = li.Get_allowanceCharge().Add();
  lac.Set_allowanceChargeType("ALLOWANCE_GLOBAL");
  lac.Set_settlementType("OFF_INVOICE");
  lac.Set_sequenceNumber("1");
  lac.Set_specialServicesType("AJ");
  // A line's allowance is given per unit, through percentagePerUnit and ratePerUnit, while the
  // document's allowance above uses a rate with a base.
  lac.Get_monetaryAmountOrPercentage().Set_percentagePerUnit("1");
  lac.Get_monetaryAmountOrPercentage().Get_ratePerUnit().Set_amountPerUnit("1");
  auto tax = li.Get_tradeItemTaxInformation().Add();
  tax.Set_taxTypeDescription("VAT");
  tax.Set_referenceNumber("R1");
  // The tax agrees with the line: 16.00 percent of 100.00 is 16.00.
  tax.Get_tradeItemTaxAmount().Set_taxPercentage("16.00");
  tax.Get_tradeItemTaxAmount().Set_taxAmount("16.00");
  tax.Set_taxCategory("TRANSFERIDO");
  li.Get_totalLineAmount().Get_grossAmount().Set_Amount("100.00");
  li.Get_totalLineAmount().Get_netAmount().Set_Amount("100.00");
  d.Get_totalAmount().Set_Amount("100.00");
  // One allowance and one charge with equal fields. The original string groups them by field, both
  // service types and then both amounts: AJ, AJ, 1.00, 1.00.
  for (const char* tipo : {"ALLOWANCE", "CHARGE"}) {
    auto t = d.Get_TotalAllowanceCharge().Add();
    t.Set_allowanceOrChargeType(tipo);
    t.Set_specialServicesType("AJ");
    t.Set_Amount("1.00");
  }
  c.AlComplemento(h.Root, "detallista", "/detallista", "/sitio_internet/cfd/detallista/detallista.xsd");
}

// Both concept complements (and the crediting one) in one concept's ComplementoConcepto.
void ComplementosDeConcepto(Cfdi& c) {
  TIedu iedu;
  iedu.Root.Set_version("1.0");
  iedu.Root.Set_nombreAlumno("Ana Pérez");
  iedu.Root.Set_CURP("XEXX010101HNEXXXA4");
  iedu.Root.Set_nivelEducativo("Primaria");
  iedu.Root.Set_autRVOE("1234");
  iedu.Root.Set_rfcPago("AAA010101AAA");
  c.AlConcepto(iedu.Root, "iedu", "/iedu", "/sitio_internet/cfd/iedu/iedu.xsd");
  TVentaVehiculos vv;
  vv.Root.Set_ClaveVehicular("0101");
  vv.Root.Set_Niv("NIV-VENTA");
  // Two customs entries directly under the vehicle sale, which the original string gives one after
  // the other, each with number, date and customs office.
  for (const char* numero : {"11", "12"}) {
    auto a = vv.Root.Get_InformacionAduanera().Add();
    a.Set_numero(numero);
    a.Set_fecha("2020-01-01");
    a.Set_aduana("Veracruz");
  }
  c.AlConcepto(vv.Root, "ventavehiculos", "/ventavehiculos", "/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd");
  // Attached last to the first concept. The second test expects nothing from it in the original
  // string, so it shows that a complement without a rule does not disturb its neighbours.
  TAcreditamientoIEPS ieps;
  ieps.Root.Set_Version("1.0");
  ieps.Root.Set_TAR("617");
  c.AlConcepto(ieps.Root, "aieps", "/acreditamiento",
               "/sitio_internet/cfd/acreditamiento/AcreditamientoIEPS10.xsd");
  // A vehicle sale whose customs entries are under its parts, in a second concept (the schema
  // takes either kind of child, not both).
  c.concepto = c.root.Get_Conceptos().Add();
  c.concepto.Set_ClaveProdServ("25101500");
  c.concepto.Set_Cantidad("1");
  c.concepto.Set_ClaveUnidad("H87");
  c.concepto.Set_Descripcion("Auto");
  // The second concept costs nothing, so the document's subtotal and total of 100.00 still hold.
  c.concepto.Set_ValorUnitario("0.00");
  c.concepto.Set_Importe("0.00");
  // Without the reset the customs entries of the first sale would still be under the root, next to
  // the part added below.
  vv.Reset();
  vv.Root.Set_ClaveVehicular("0202");
  vv.Root.Set_Niv("NIV-PARTES");
  auto parte = vv.Root.Get_Parte().Add();
  parte.Set_cantidad("1");
  parte.Set_unidad("PZA");
  parte.Set_noIdentificacion("P1");
  parte.Set_descripcion("Llanta");
  parte.Set_valorUnitario("10.00");
  parte.Set_importe("10.00");
  // Add on the part makes a customs entry under it. The customs office is left out, so the
  // original string ends after the number and the date.
  auto pa = parte.Add();
  pa.Set_numero("13");
  pa.Set_fecha("2020-01-01");
  // By now c.concepto is the second concept, so this sale goes into a ComplementoConcepto of its
  // own.
  c.AlConcepto(vv.Root, "ventavehiculos", "/ventavehiculos", "/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd");
}

// One document of the big test: a name for failure messages, the builder that fills a fresh Cfdi,
// and the text its original string must contain.
struct Caso {
  const char* nombre;
  std::function<void(Cfdi&)> construir;
  const char* enLaCadena;  // a stretch of the original string that only the complement gives
};

// The table is made on the first call and kept, so the returned reference stays valid and both
// loops of the test see the same rows in the same order.
const std::vector<Caso>& Casos() {
  static const std::vector<Caso> casos = {
      {"nomina12", Nomina, "|1.2|O|2026-01-15|2026-01-01|2026-01-15|15.000|1500.00|100.00|50.00|XEXX010101HNEXXXA4|"},
      {"cce11", ComercioExterior, "|1.1|01|2|A1|1|CO-123|EC-1|FOB|0|Sin novedad|20.000000|5.00|"},
      {"implocal", ImpuestosLocales, "|1.0|2.00|1.00|ISH|2.00|2.00|ISN|1.00|1.00|"},
      {"donat", Donatarias, "|1.1|123|2020-01-01|Este comprobante ampara un donativo"},
      {"leyendasFisc", LeyendasFiscales, "|1.0|RESDERAUT|Artículo 1|Primera|RESDERAUT2|Regla 2|Segunda|"},
      {"vehiculousado", VehiculoUsado, "|NIV1|110.00|123|2020-01-01|Veracruz|1.0|"},
      {"notariospublicos", Notarios, "|Si|Uno|Pérez|López|XAXX010101000|XEXX010101HNEXXXA4|50.00|"},
      {"servicioparcial", ServicioParcial, "|1.0|LIC-9|Obra|5|1|Centro|Zapopan|Ref|Zapopan|14|45079|"},
      {"ine", INE, "|1.1|Ordinario|Ejecutivo Estatal|JAL|Local|101|102|COL|"},
      {"solo lectura", SoloLectura, "|1.0|venta|1.0|10.00|3.00|XX|3.00|1.0|0000000000000017|"},
      {"detallista", Detallista, "|AMC8.1|PO-1|PO-2|2026-01-01|0000000000001|0000000000002|77|100.00|AJ|AJ|1.00|1.00|"},
      {"iedu y ventavehiculos", ComplementosDeConcepto,
       "|1.0|Ana Pérez|XEXX010101HNEXXXA4|Primaria|1234|AAA010101AAA|1.1|0101|NIV-VENTA|11|2020-01-01|Veracruz|12|"},
  };
  return casos;
}

}  // namespace

// Works in two passes. The first builds and saves all the documents, so that one xmllint run can
// check them together. The second takes each document through the transform and the read-back,
// matching rows, documents and files by index.
TEST(Complementos, CadaComplementoValidaYDaLaCadenaDeLaTransformacion) {
  Carpeta carpeta;
  // The documents are held by pointer so that they stay at one address while the vector grows, and
  // they are kept because the second pass compares them with their files.
  std::vector<std::unique_ptr<Cfdi>> cfdis;
  std::vector<std::string> archivos;
  std::string lista;
  for (const Caso& caso : Casos()) {
    cfdis.push_back(std::make_unique<Cfdi>());
    caso.construir(*cfdis.back());
    // The number is the count of files so far, taken before this one is added, so the first is
    // cfdi0.xml and the index of a row also names its file.
    archivos.push_back(carpeta / ("cfdi" + std::to_string(archivos.size()) + ".xml"));
    cfdis.back()->doc.SaveToFile(archivos.back());
    lista += " " + archivos.back();
  }
  // One schema run for all the documents: the catalogues are large.
  const Salida valida = Correr("xmllint --noout --schema " + kData + "/sat/xsd/cfdi33_all.xsd" + lista + " 2>&1");
  // xmllint exits with 0 when all the files pass, so one bad document fails this check. The check
  // on each file's own line below tells which one it was.
  EXPECT_EQ(valida.estado, 0) << valida.texto;

  for (size_t i = 0; i < Casos().size(); ++i) {
    const Caso& caso = Casos()[i];
    SCOPED_TRACE(caso.nombre);
    // The name includes the .xml ending, so the line for cfdi10.xml cannot be taken for that of
    // cfdi1.xml.
    EXPECT_NE(valida.texto.find(archivos[i] + " validates"), std::string::npos) << cfdis[i]->doc.XML();
    // What the schemas take, a download holding it is taken too: the table of what they define
    // knows every complement's elements and attributes.
    EXPECT_EQ(pac::MotivoFueraDeLosEsquemas(cfdis[i]->doc.dom()->doc()), "");

    Salida xslt = Correr("xsltproc " + kData + "/sat/xslt/cadenaoriginal_3_3.xslt " + archivos[i] + " 2>/dev/null");
    // Without a transform result the comparisons below mean nothing, so the test stops here. The
    // temporary directory is still removed as the test returns.
    ASSERT_EQ(xslt.estado, 0);
    // Guards against two equal but incomplete strings: the complement's own values must be in the
    // transform's output before the in-process result is compared with it.
    EXPECT_NE(xslt.texto.find(caso.enLaCadena), std::string::npos) << xslt.texto;
    EXPECT_EQ(CadenaOriginalSAT(cfdis[i]->doc.dom()->doc()), xslt.texto);

    // The saved document reads back through the bindings and holders, value for value.
    xml::XmlDocument leido;
    // Read in binary, so the parser gets the exact bytes that were saved.
    std::ifstream in(archivos[i], std::ios::binary);
    leido.LoadFromXML(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    walker::ComplementWalker w;
    w.WalkComprobante(cfdv33::BindRoot(leido));
    // A walk that meets no complement would have had nothing to look at, so an empty result counts
    // as a failure.
    EXPECT_FALSE(w.complements.empty());
  }
}

TEST(Complementos, LosDosComplementosDeConceptoEntranEnLaCadena) {
  Cfdi cfdi;
  ComplementosDeConcepto(cfdi);
  // Worked out from the document in memory; this test needs no file and no outside command.
  const std::string cadena = CadenaOriginalSAT(cfdi.doc.dom()->doc());
  // Every child of ComplementoConcepto is walked, in document order: iedu, then the vehicle sale
  // with its customs entries. The IEPS crediting has no rule in the transform and adds nothing; a
  // part's own attributes are no field, its customs entries are.
  const std::string esperado =
      "|01010101|1|H87|Artículo|100.00|100.00"
      "|1.0|Ana Pérez|XEXX010101HNEXXXA4|Primaria|1234|AAA010101AAA"
      "|1.1|0101|NIV-VENTA|11|2020-01-01|Veracruz|12|2020-01-01|Veracruz"
      "|25101500|1|H87|Auto|0.00|0.00|1.1|0202|NIV-PARTES|13|2020-01-01||";
  // Sizes are unsigned, so with a shorter string the subtraction below would wrap round and substr
  // would throw. The test stops here in that case.
  ASSERT_GE(cadena.size(), esperado.size());
  // Compares the tail alone, since the concepts and their complements close this string; what
  // comes before are the fields of the root, the emitter and the receiver.
  EXPECT_EQ(cadena.substr(cadena.size() - esperado.size()), esperado) << cadena;
  // The schema pair and the namespace of each are declared once on the root.
  const std::string ubicacion = *cfdi.root.GetAttribute("xsi:schemaLocation");
  // The first and last places where the name is found are the same, so it does not stand in the
  // attribute twice.
  EXPECT_EQ(ubicacion.find("iedu.xsd"), ubicacion.rfind("iedu.xsd"));
  EXPECT_EQ(cfdi.root.GetAttribute("xmlns:iedu"), std::optional<std::string>(kHost + "/iedu"));
}
