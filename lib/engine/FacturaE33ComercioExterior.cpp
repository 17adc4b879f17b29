// The foreign-trade sections of the generation job: section ComercioExterior and the numbered
// sections ComercioExteriorMercancias n. An issuer, receiver or addressee element is made only when
// one of its deciding keys has a value, so an empty one never reaches the document.
#include "engine/ErrTrap.h"
#include "engine/FacturaE33Campos.h"
#include "engine/FacturaE33Complementos.h"

namespace selvar {

namespace {

using namespace campos;
namespace cce = model::ComercioExterior11_Intf;

using CE = cce::IXMLComercioExterior;
// Entries are copied in table order under their plain names. None is marked optional, so an empty
// key still reaches its setter and the view decides what to write.
constexpr Campo<CE> kComercioExterior[] = {
    {"MotivoTraslado", &CE::Set_MotivoTraslado},
    {"TipoOperacion", &CE::Set_TipoOperacion},
    {"ClaveDePedimento", &CE::Set_ClaveDePedimento},
    {"CertificadoOrigen", &CE::Set_CertificadoOrigen},
    {"NumCertificadoOrigen", &CE::Set_NumCertificadoOrigen},
    {"NumeroExportadorConfiable", &CE::Set_NumeroExportadorConfiable},
    {"Incoterm", &CE::Set_Incoterm},
    {"Subdivision", &CE::Set_Subdivision},
    {"Observaciones", &CE::Set_Observaciones},
    {"TipoCambioUSD", &CE::Set_TipoCambioUSD},
    {"TotalUSD", &CE::Set_TotalUSD}};

// The ten fields of an address, under each of its three views.
template <class Vista>
constexpr Campo<Vista> kDomicilio[] = {
    {"Calle", &Vista::Set_Calle},         {"NumeroExterior", &Vista::Set_NumeroExterior},
    {"NumeroInterior", &Vista::Set_NumeroInterior}, {"Colonia", &Vista::Set_Colonia},
    {"Localidad", &Vista::Set_Localidad}, {"Referencia", &Vista::Set_Referencia},
    {"Municipio", &Vista::Set_Municipio}, {"Estado", &Vista::Set_Estado},
    {"Pais", &Vista::Set_Pais},           {"CodigoPostal", &Vista::Set_CodigoPostal}};

using PR = cce::IXMLComercioExterior_Propietario;
// These names are completed by a numbered prefix: the second owner is read from
// Propietario2NumRegIdTrib and Propietario2ResidenciaFiscal.
constexpr Campo<PR> kPropietario[] = {{"NumRegIdTrib", &PR::Set_NumRegIdTrib},
                                      {"ResidenciaFiscal", &PR::Set_ResidenciaFiscal}};

using ME = cce::IXMLComercioExterior_Mercancias_Mercancia;
constexpr Campo<ME> kMercancia[] = {{"NoIdentificacion", &ME::Set_NoIdentificacion},
                                    {"FraccionArancelaria", &ME::Set_FraccionArancelaria},
                                    {"CantidadAduana", &ME::Set_CantidadAduana},
                                    {"UnidadAduana", &ME::Set_UnidadAduana},
                                    {"ValorUnitarioAduana", &ME::Set_ValorUnitarioAduana},
                                    {"ValorDolares", &ME::Set_ValorDolares}};

using DE = cce::IXMLComercioExterior_Mercancias_Mercancia_DescripcionesEspecificas;
// The long names are spelled out here because these keys share the section with those of
// kMercancia, which are read without a prefix.
constexpr Campo<DE> kDescripciones[] = {{"DescripcionesEspecificasMarca", &DE::Set_Marca},
                                        {"DescripcionesEspecificasModelo", &DE::Set_Modelo},
                                        {"DescripcionesEspecificasSubModelo", &DE::Set_SubModelo},
                                        {"DescripcionesEspecificasNumeroSerie", &DE::Set_NumeroSerie}};

// A key that is present but empty counts the same as a missing one. Reading goes through Valor, so
// a control character in a deciding key already ends the job here.
bool AlgunValor(const IniFile& ini, const std::string& s, std::initializer_list<const char*> claves) {
  for (const char* clave : claves)
    if (!Valor(ini, s, clave).empty()) return true;
  return false;
}

}  // namespace

void InsertarSeccionesComercioExterior(const IniFile& ini, TCFD33& cfd) {
  const std::string s = "ComercioExterior";
  WriteLog("Insertando Complemento de Comercio Exterior");
  // The reset precedes taking `raiz`, so that everything below is written into the fresh
  // complement.
  cfd.ComercioExterior.Reset();
  const CE raiz = cfd.ComercioExterior.Root;
  Copiar(ini, s, raiz, kComercioExterior);

  // One of the three keys is enough. A section that fills only EmisorColonia gets no issuer, and
  // its other Emisor keys are not read.
  if (AlgunValor(ini, s, {"EmisorCurp", "EmisorCalle", "EmisorPais"})) {
    const auto emisor = raiz.Get_Emisor();
    emisor.Set_Curp(Valor(ini, s, "EmisorCurp"));
    // The prefix turns the shared address names into this party's keys, so Calle is read from
    // EmisorCalle.
    Copiar(ini, s, emisor.Get_Domicilio(), kDomicilio<cce::IXMLComercioExterior_Emisor_Domicilio>, "Emisor");
  }
  // The list ends at the first owner whose NumRegIdTrib is empty: with numbers 1 and 3 filled,
  // only owner 1 is copied.
  for (int n = 1; !Valor(ini, s, "Propietario" + N(n) + "NumRegIdTrib").empty(); ++n)
    Copiar(ini, s, raiz.Get_Propietario().Add(), kPropietario, "Propietario" + N(n));
  if (AlgunValor(ini, s, {"ReceptorNumRegIdTrib", "ReceptorCalle", "ReceptorPais"})) {
    const auto receptor = raiz.Get_Receptor();
    receptor.Set_NumRegIdTrib(Valor(ini, s, "ReceptorNumRegIdTrib"));
    Copiar(ini, s, receptor.Get_Domicilio(), kDomicilio<cce::IXMLComercioExterior_Receptor_Domicilio>,
           "Receptor");
  }
  // There is at most one addressee, whose own keys carry no number; only its addresses are
  // numbered.
  if (AlgunValor(ini, s, {"DestinatarioNumRegIdTrib", "DestinatarioNombre"})) {
    const auto destinatario = raiz.Get_Destinatario().Add();
    destinatario.Set_NumRegIdTrib(Valor(ini, s, "DestinatarioNumRegIdTrib"));
    destinatario.Set_Nombre(Valor(ini, s, "DestinatarioNombre"));
    // Pais decides whether an address exists. Destinatario1DomicilioPais must have a value before
    // Destinatario1DomicilioCalle is looked at, and a gap ends the list.
    for (int n = 1; !Valor(ini, s, "Destinatario" + N(n) + "DomicilioPais").empty(); ++n)
      Copiar(ini, s, destinatario.Add(), kDomicilio<cce::IXMLComercioExterior_Destinatario_Domicilio>,
             "Destinatario" + N(n) + "Domicilio");
  }

  // Goods are counted by section, not by value, so an existing section adds an item even when its
  // keys are empty. A missing number ends the list.
  for (int n = 1; ini.SectionExists("ComercioExteriorMercancias" + N(n)); ++n) {
    const std::string m = "ComercioExteriorMercancias" + N(n);
    const ME mercancia = raiz.Get_Mercancias().Add();
    Copiar(ini, m, mercancia, kMercancia);
    // Marca alone decides: a section that gives only a model or a serial number adds no
    // description.
    if (!Valor(ini, m, "DescripcionesEspecificasMarca").empty()) Copiar(ini, m, mercancia.Add(), kDescripciones);
  }
  // Attached last, once the owners, parties and goods are all in place.
  cfd.InsertarComercioExterior();
}

}  // namespace selvar
