// The complement sections of the generation job through the export GeneraCFD: one small job file
// per complement gives a sealed CFDI that the tax authority's schemas accept and whose original
// string is the transform's; the numbering and empty-value rules of the sections.
#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../crypto/Oraculo.h"
#include "CarpetaDePrueba.h"
#include "SelvarPrueba.h"
#include "TrabajosDePrueba.h"

namespace {

using FnGenera = std::uint8_t (*)(const char*, const char*);
using FnTexto = const char* (*)();

// An invoice of one concept; `concepto` goes into its section, `secciones` after Impuestos.
std::string Job(const std::string& destino, const std::string& concepto, const std::string& secciones) {
  // Fills the fixed parts of a job around the two arguments. `concepto` follows the last key of
  // [Concepto1] without a header, so its keys belong to that section and must end in CRLF.
  // `secciones` comes after a blank line and has to open with its own header, or its keys would
  // fall into [Concepto1] too.
  return trabajos::Parametros(destino, "1") +
         "[Comprobante]\r\nVersion=3.3\r\nSerie=C\r\nFolio=7\r\nFecha=2026-12-10T09:30:00\r\nFormaPago=01\r\n"
         "SubTotal=100.00\r\nMoneda=MXN\r\nTotal=100.00\r\nTipoDeComprobante=I\r\nMetodoPago=PUE\r\n"
         "LugarExpedicion=06000\r\n\r\n" +
         trabajos::Partes("G03") +
         "[Concepto1]\r\nClaveProdServ=01010101\r\nCantidad=1\r\nClaveUnidad=H87\r\nDescripcion=Artículo\r\n"
         "ValorUnitario=100.00\r\nImporte=100.00\r\n" +
         concepto + "\r\n" + secciones;
}

// One complement under test. `concepto` and `secciones` are passed to Job unchanged, and either
// may be empty.
struct Caso {
  const char* nombre;
  // Bare key lines without a section header, for complements that hang from a concept.
  std::string concepto;
  // Whole sections with their headers, for complements of the document.
  std::string secciones;
  const char* enLaCadena;  // what only the complement puts into the original string
};

// Builds the table on the first call and returns the same one afterwards, so references and
// indexes into it stay valid across both loops of the test.
const std::vector<Caso>& Casos() {
  // The expected strings list values in document order and end in "||", the close of the original
  // string, so nothing may follow the complement. In implocal, "|1.0|2.00|1.00|" is the version
  // and the two totals, "ISH|2.00|2.00" the one retention, and the ISN and ISN2 groups the two
  // transfers. The last row starts at the concept's "Artículo|100.00|100.00" to show that its
  // complements follow the concept's own values.
  static const std::vector<Caso> casos = {
      {"implocal", "",
       "[ImpuestosLocales]\r\nTotalDeRetenciones=2.00\r\nTotalDeTraslados=1.00\r\nImpuestoRetenido1=ISH\r\n"
       "TasaRetencion1=2.00\r\nImporteRetencion1=2.00\r\nImpuestoTrasladado1=ISN\r\nTasaTraslado1=1.00\r\n"
       "ImporteTraslado1=1.00\r\nImpuestoTrasladado2=ISN2\r\nTasaTraslado2=3.00\r\nImporteTraslado2=3.00\r\n",
       "|1.0|2.00|1.00|ISH|2.00|2.00|ISN|1.00|1.00|ISN2|3.00|3.00||"},
      {"donat", "", "[Donatarias]\r\nNoAutorizacion=123\r\nFechaAutorizacion=2020-01-01\r\n",
       "|1.1|123|2020-01-01|Este comprobante ampara un donativo,"},
      {"leyendasFisc", "",
       "[LeyendasFiscales1]\r\nDisposicionFiscal=RESDERAUT\r\nNorma=Art 1\r\nTextoLeyenda=Primera\r\n"
       "[LeyendasFiscales2]\r\nDisposicionFiscal=R2\r\nNorma=N2\r\nTextoLeyenda=Segunda\r\n",
       "|1.0|RESDERAUT|Art 1|Primera|R2|N2|Segunda||"},
      {"vehiculousado", "",
       "[VehiculoUsado1]\r\nMontoAdquisicion=100.00\r\nMontoEnajenacion=120.00\r\nClaveVehicular=0101\r\n"
       "Marca=Marca\r\nTipo=Sedan\r\nModelo=2020\r\nNumeroMotor=M1\r\nNumeroSerie=S1\r\nNIV=NIV1\r\nValor=110.00\r\n"
       "InformacionAduaneraNumero1=123\r\nInformacionAduaneraFecha1=2020-01-01\r\nInformacionAduaneraAduana1=Veracruz\r\n"
       "[VehiculoUsado2]\r\nMontoAdquisicion=1.00\r\nMontoEnajenacion=2.00\r\nClaveVehicular=0202\r\nMarca=Otra\r\n"
       "Tipo=Pickup\r\nModelo=2019\r\nValor=3.00\r\n",
       "|NIV1|110.00|123|2020-01-01|Veracruz|1.0|1.00|2.00|0202|Otra|Pickup|2019|3.00||"},
      {"notariospublicos", "",
       "[notariosDescInmuebles1]\r\nTipoInmueble=01\r\nCalle=Uno\r\nMunicipio=Guadalajara\r\nEstado=14\r\nPais=MEX\r\n"
       "CodigoPostal=44100\r\n[notariosDescInmuebles2]\r\nTipoInmueble=02\r\nCalle=Dos\r\nMunicipio=Zapopan\r\n"
       "Estado=14\r\nPais=MEX\r\nCodigoPostal=45079\r\n"
       "[notariosDatosOperacion]\r\nNumInstrumentoNotarial=77\r\nFechaInstNotarial=2020-01-01\r\n"
       "MontoOperacion=1000.00\r\nSubtotal=1000.00\r\nIVA=0.00\r\n"
       "[notariosDatosNotario]\r\nCURP=XEXX010101HNEXXXA4\r\nNumNotaria=12\r\nEntidadFederativa=14\r\n"
       "[notariosDatosEnajenante]\r\nCoproSocConyugalE=No\r\n"
       "[notariosDatosUnEnajenante]\r\nNombre=Vendedor\r\nApellidoPaterno=Pérez\r\nRFC=XAXX010101000\r\n"
       "CURP=XEXX010101HNEXXXA4\r\n"
       "[notariosDatosAdquiriente]\r\nCoproSocConyugalE=Si\r\n"
       "[notariosDatosAdquirientesCopSC1]\r\nNombre=Uno\r\nRFC=XAXX010101000\r\nPorcentaje=50.00\r\n"
       "[notariosDatosAdquirientesCopSC2]\r\nNombre=Dos\r\nRFC=XAXX010101000\r\nPorcentaje=50.00\r\n",
       "|1.0|01|Uno|Guadalajara|14|MEX|44100|02|Dos|Zapopan|14|MEX|45079|77|2020-01-01|1000.00|1000.00|0.00|"
       "XEXX010101HNEXXXA4|12|14|No|Vendedor|Pérez|XAXX010101000|XEXX010101HNEXXXA4|Si|Uno|XAXX010101000|50.00|"
       "Dos|XAXX010101000|50.00||"},
      {"servicioparcial", "",
       "[ServicioParcialesDeConstruccion]\r\nNumPerLicoAut=LIC-9\r\nCalle=Obra\r\nNoExterior=5\r\nMunicipio=Zapopan\r\n"
       "Estado=14\r\nCodigoPostal=45079\r\n",
       "|1.0|LIC-9|Obra|5|Zapopan|14|45079||"},
      {"ine", "",
       "[INE]\r\nTipoProceso=Ordinario\r\nTipoComite=Ejecutivo Estatal\r\n"
       "[INEEntidad1]\r\nClaveEntidad=JAL\r\nAmbito=Local\r\nContabilidad1=101\r\nContabilidad2=102\r\n"
       "[INEEntidad2]\r\nClaveEntidad=COL\r\nAmbito=Local\r\n",
       "|1.1|Ordinario|Ejecutivo Estatal|JAL|Local|101|102|COL|Local||"},
      {"cce11", "",
       "[ComercioExterior]\r\nMotivoTraslado=01\r\nTipoOperacion=2\r\nClaveDePedimento=A1\r\nCertificadoOrigen=0\r\n"
       "Incoterm=FOB\r\nSubdivision=0\r\nTipoCambioUSD=20.000000\r\nTotalUSD=5.00\r\nEmisorCurp=XEXX010101HNEXXXA4\r\n"
       "EmisorCalle=Emisora\r\nEmisorEstado=JAL\r\nEmisorPais=MEX\r\nEmisorCodigoPostal=45079\r\n"
       "Propietario1NumRegIdTrib=123456789\r\nPropietario1ResidenciaFiscal=USA\r\n"
       "ReceptorNumRegIdTrib=987654321\r\nReceptorCalle=Main\r\nReceptorEstado=CA\r\nReceptorPais=USA\r\n"
       "ReceptorCodigoPostal=90001\r\nDestinatarioNombre=Destino\r\nDestinatario1DomicilioCalle=Uno\r\n"
       "Destinatario1DomicilioEstado=TX\r\nDestinatario1DomicilioPais=USA\r\nDestinatario1DomicilioCodigoPostal=75001\r\n"
       "Destinatario2DomicilioCalle=Dos\r\nDestinatario2DomicilioEstado=TX\r\nDestinatario2DomicilioPais=USA\r\n"
       "Destinatario2DomicilioCodigoPostal=75002\r\n"
       "[ComercioExteriorMercancias1]\r\nNoIdentificacion=X1\r\nFraccionArancelaria=8471300101\r\nCantidadAduana=1\r\n"
       "UnidadAduana=06\r\nValorUnitarioAduana=5.00\r\nValorDolares=5.00\r\nDescripcionesEspecificasMarca=Marca\r\n"
       "DescripcionesEspecificasModelo=M1\r\n",
       "|1.1|01|2|A1|0|FOB|0|20.000000|5.00|XEXX010101HNEXXXA4|Emisora|JAL|MEX|45079|123456789|USA|987654321|Main|CA|"
       "USA|90001|Destino|Uno|TX|USA|75001|Dos|TX|USA|75002|X1|8471300101|1|06|5.00|5.00|Marca|M1||"},
      {"nomina12", "",
       "[Nomina]\r\nTipoNomina=O\r\nFechaPago=2026-12-15\r\nFechaInicialPago=2026-12-01\r\nFechaFinalPago=2026-12-15\r\n"
       "NumDiasPagados=15.000\r\nTotalPercepciones=1000.00\r\nTotalDeducciones=100.00\r\nTotalOtrosPagos=0.00\r\n"
       "[nomEmisor]\r\nRegistroPatronal=A0000000000\r\nOrigenRecurso=IP\r\n"
       "[nomReceptor]\r\nCURP=XEXX010101HNEXXXA4\r\nNumSeguridadSocial=00000000000\r\n"
       "FechaInicioRelLaboral=2018-09-17\r\nAntigedad=P147W\r\nTipoContrato=01\r\nTipoRegimen=02\r\nNumEmpleado=8\r\n"
       "RiesgoPuesto=1\r\nPeriodicidadPago=04\r\nSalarioDiarioIntegrado=100.00\r\nClaveEntFed=JAL\r\n"
       "[nomSubcontratacion1]\r\nRfcLabora=AAA010101AAA\r\nPorcentajeTiempo=100\r\n"
       "[nomPercepciones]\r\nTotalSueldos=1000.00\r\nTotalGravado=900.00\r\nTotalExento=100.00\r\n"
       "[nomPercepcion1]\r\nTipoPercepcion=001\r\nClave=P001\r\nConcepto=Sueldo\r\nImporteGravado=900.00\r\n"
       "ImporteExento=0.00\r\n"
       "[nomPercepcion2]\r\nTipoPercepcion=019\r\nClave=P002\r\nConcepto=Horas extra\r\nImporteGravado=0.00\r\n"
       "ImporteExento=100.00\r\nHorasExtra1Dias=1\r\nHorasExtra1TipoHoras=01\r\nHorasExtra1HorasExtra=3\r\n"
       "HorasExtra1ImportePagado=100.00\r\n"
       "[nomDeducciones]\r\nTotalOtrasDeducciones=60.00\r\nTotalImpuestosRetenidos=40.00\r\n"
       "[nomDeduccion1]\r\nTipoDeduccion=002\r\nClave=D01\r\nConcepto=ISR\r\nImporte=40.00\r\n"
       "[nomDeduccion2]\r\nTipoDeduccion=001\r\nClave=D02\r\nConcepto=IMSS\r\nImporte=60.00\r\n"
       "[nomOtrosPagos1]\r\nTipoOtroPago=002\r\nClave=O01\r\nConcepto=Subsidio\r\nImporte=0.00\r\nSubsidioCausado=0.00\r\n"
       "[nomOtrosPagos2]\r\nTipoOtroPago=004\r\nClave=O02\r\nConcepto=Compensación\r\nImporte=0.00\r\n"
       "SaldoAFavor=10.00\r\nAo=2025\r\nRemanenteSalFav=5.00\r\n"
       "[nomIncapacidades1]\r\nDiasIncapacidad=2\r\nTipoIncapacidad=01\r\nImporteMonetario=10.00\r\n",
       "|1.2|O|2026-12-15|2026-12-01|2026-12-15|15.000|1000.00|100.00|0.00|A0000000000|IP|XEXX010101HNEXXXA4|"
       "00000000000|2018-09-17|P147W|01|02|8|1|04|100.00|JAL|AAA010101AAA|100|1000.00|900.00|100.00|001|P001|Sueldo|"
       "900.00|0.00|019|P002|Horas extra|0.00|100.00|1|01|3|100.00|60.00|40.00|002|D01|ISR|40.00|001|D02|IMSS|60.00|"
       "002|O01|Subsidio|0.00|0.00|004|O02|Compensación|0.00|10.00|2025|5.00|2|01|10.00||"},
      {"iedu y ventavehiculos",
       "NombreAlumno=Ana Pérez\r\nCURP=XEXX010101HNEXXXA4\r\nNivelEducativo=Primaria\r\nAutRVOE=1234\r\nRfcPago=AAA010101AAA\r\n"
       "ClaveVehicular=0101\r\nNIV=NIV-VENTA\r\nVentaVehiculosAduanaNumero1=11\r\nVentaVehiculosAduanaFecha1=2020-01-01\r\n"
       "VentaVehiculosAduana1=Veracruz\r\nVentaVehiculosAduanaNumero2=12\r\nVentaVehiculosAduanaFecha2=2020-01-02\r\n",
       "",
       "|Artículo|100.00|100.00|1.0|Ana Pérez|XEXX010101HNEXXXA4|Primaria|1234|AAA010101AAA|1.1|0101|NIV-VENTA|11|2020-01-01|"
       "Veracruz|12|2020-01-02||"},
  };
  // A row added here is picked up by both loops of the schema test, which go by the table's size.
  return casos;
}

// Loads the library for each test and needs just three of its exports, as results are read from
// the saved file and from the getter for the original string.
class GeneraComplementosTest : public ::testing::Test {
 protected:
  // The temporary folder is set before the library is opened, and so before any job runs.
  void SetUp() override {
    ::setenv("QUENTA_TEMP", (dir_ / "tmp").c_str(), 1);
    lib_ = trabajos::AbrirSelvarConReloj();
    // If the library does not open, the fatal failure skips the test body, where the function
    // pointers would still be null.
    ASSERT_NE(lib_, nullptr) << ::dlerror();
    // The casts are unchecked, so the aliases at the top must match the exported signatures.
    GeneraCFD = reinterpret_cast<FnGenera>(::dlsym(lib_, "GeneraCFD"));
    CadenaOriginal = reinterpret_cast<FnTexto>(::dlsym(lib_, "CadenaOriginal"));
    GetErrorExt = reinterpret_cast<FnTexto>(::dlsym(lib_, "GetErrorExt"));
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there is no handle to close.
    if (lib_) ::dlclose(lib_);
    ::unsetenv("QUENTA_TEMP");
  }

  // Runs the job; the saved CFDI's text.
  std::string Generar(const std::string& xml, const std::string& concepto, const std::string& secciones) {
    // One job path serves every call in a test, and each call replaces the text. The XML path is
    // the caller's choice, so earlier documents survive if the names differ.
    const std::string job = dir_ / "job.ini";
    // Job is the free function above, which only composes the text; writing it to disk happens
    // here.
    CarpetaDePrueba::Escribir(job, Job(xml, concepto, secciones));
    // A gtest ASSERT can only be used in a function that returns void, so a failed job is recorded
    // here and execution goes on to the read. Callers check the returned text themselves.
    EXPECT_EQ(GeneraCFD(job.c_str(), trabajos::kClave), 0) << GetErrorExt();
    return CarpetaDePrueba::Leer(xml);
  }

  // As a member it is destroyed after TearDown, so the folder object outlives the loaded library.
  CarpetaDePrueba dir_;
  void* lib_ = nullptr;
  FnGenera GeneraCFD = nullptr;
  FnTexto CadenaOriginal = nullptr, GetErrorExt = nullptr;
};

}  // namespace

// Works in two passes: the first generates every document and keeps its original string, the
// second compares them after a single schema run.
TEST_F(GeneraComplementosTest, CadaComplementoValidaYDaLaCadenaDeLaTransformacion) {
  // Grows into the argument list for xmllint, one quoted path per document.
  std::string lista;
  // Parallel to Casos(): index i is the same complement in all three.
  std::vector<std::string> archivos, cadenas;
  for (size_t i = 0; i < Casos().size(); ++i) {
    SCOPED_TRACE(Casos()[i].nombre);
    // Numbered names keep all the documents on disk, because the validation comes after the loop.
    archivos.push_back(dir_ / ("cfdi" + std::to_string(i) + ".xml"));
    const std::string xml = Generar(archivos.back(), Casos()[i].concepto, Casos()[i].secciones);
    // Shows that the document was sealed before its string is kept for the comparison.
    EXPECT_NE(xml.find(" Sello=\""), std::string::npos);
    // Copied into a std::string at once: the getter answers for the latest job, and the next turn
    // runs another.
    cadenas.push_back(CadenaOriginal());
    lista += " '" + archivos.back() + "'";
  }
  // One schema run for every document: the catalogues are large.
  std::string salida;
  // xmllint exits with 0 only if all the documents pass, so one bad complement fails this check.
  // The per-file check below then tells which one.
  EXPECT_EQ(oraculo::Correr("xmllint --noout --schema " + oraculo::Datos("sat/xsd/cfdi33_all.xsd") + lista + " 2>&1",
                            salida),
            0)
      << salida;
  for (size_t i = 0; i < Casos().size(); ++i) {
    SCOPED_TRACE(Casos()[i].nombre);
    // xmllint reports "<path> validates" for each accepted file. It writes this to standard error,
    // hence the 2>&1 in the command above.
    EXPECT_NE(salida.find(archivos[i] + " validates"), std::string::npos) << CarpetaDePrueba::Leer(archivos[i]);
    // The reference string comes from the saved file, so it also covers what was written to disk
    // and not just what the library holds in memory.
    const std::string esperada = oraculo::Ejecutar("xsltproc " + oraculo::Datos("sat/xslt/cadenaoriginal_3_3.xslt") +
                                                   " '" + archivos[i] + "' 2>/dev/null");
    EXPECT_EQ(cadenas[i], esperada);
    // Equality alone would also hold if complement and transform both left the data out. Looking
    // for the complement's own values rules that out.
    EXPECT_NE(esperada.find(Casos()[i].enLaCadena), std::string::npos) << esperada;
  }
}

// Compares text fragments and runs no schema, since many of these sections are deliberately
// incomplete and could not validate.
TEST_F(GeneraComplementosTest, NumeracionYValoresVacios) {
  // A small input with the fragments its document must contain and those it must not.
  struct Regla {
    const char* nombre;
    std::string concepto, secciones;
    // Plain substrings of the saved XML. A short one such as "Curp=" in `noTiene` bans the
    // attribute from the whole document, so it must not occur in the fixed part of the job.
    std::vector<std::string> tiene, noTiene;
  };
  // Shows where reading stops and what is left out. VehiculoUsado2 without a first one gives no
  // complement at all. With Destinatario1DomicilioPais=USA and only a Calle for the second
  // address, the list ends at the empty Pais and one Domicilio is written. Details also depend on
  // their parent: nomPercepcion1 needs nomPercepciones. For iedu, empty CURP, nivelEducativo and
  // autRVOE are still written as "", while rfcPago disappears.
  const std::vector<Regla> reglas = {
      {"VehiculoUsado2 sin VehiculoUsado1", "", "[VehiculoUsado2]\r\nMarca=X\r\n", {}, {"vehiculousado"}},
      {"Donatarias sin Leyenda", "", "[Donatarias]\r\nNoAutorizacion=1\r\n",
       {"<donat:Donatarias xmlns:donat=\"http://www.sat.gob.mx/donat\" version=\"1.1\" leyenda=\"Este comprobante "
        "ampara un donativo,"},
       {}},
      {"Leyenda con solo el texto", "", "[LeyendasFiscales1]\r\nTextoLeyenda=T\r\n",
       {"<leyendasFisc:Leyenda textoLeyenda=\"T\"/>"}, {"disposicionFiscal", "norma="}},
      {"EmisorCalle sola", "", "[ComercioExterior]\r\nEmisorCalle=X\r\n",
       {"<cce11:Emisor><cce11:Domicilio Calle=\"X\"/></cce11:Emisor>"}, {"Curp=", "cce11:Receptor"}},
      {"Propietario2 sin Propietario1", "", "[ComercioExterior]\r\nPropietario2NumRegIdTrib=1\r\n", {},
       {"cce11:Propietario"}},
      {"Domicilio sin Destinatario", "",
       "[ComercioExterior]\r\nDestinatario1DomicilioCalle=X\r\nDestinatario1DomicilioPais=USA\r\n", {},
       {"cce11:Destinatario"}},
      {"Destinatario con domicilio hasta el primer Pais vacio", "",
       "[ComercioExterior]\r\nDestinatarioNombre=D\r\nDestinatario1DomicilioPais=USA\r\nDestinatario2DomicilioCalle=Y\r\n",
       {"<cce11:Destinatario Nombre=\"D\"><cce11:Domicilio Pais=\"USA\"/></cce11:Destinatario>"}, {}},
      {"nomPercepcion1 sin nomPercepciones", "", "[Nomina]\r\nTipoNomina=O\r\n[nomPercepcion1]\r\nClave=P1\r\n", {},
       {"nomina12:Percepci"}},
      {"nomSubcontratacion sin nomReceptor", "", "[Nomina]\r\nTipoNomina=O\r\n[nomSubcontratacion1]\r\nRfcLabora=A\r\n",
       {}, {"nomina12:Receptor", "SubContratacion"}},
      {"Antigüedad y Año", "",
       "[Nomina]\r\nTipoNomina=O\r\n[nomReceptor]\r\nAntigedad=P1W\r\n[nomOtrosPagos1]\r\nSaldoAFavor=1\r\nAo=2025\r\n",
       {"Antigüedad=\"P1W\"", "<nomina12:OtrosPagos><nomina12:OtroPago><nomina12:CompensacionSaldosAFavor "
                              "SaldoAFavor=\"1\" Año=\"2025\"/>"},
       {"SubsidioAlEmpleo"}},
      {"iedu sin RfcPago", "NombreAlumno=Ana\r\n", "",
       {"<iedu:instEducativas xmlns:iedu=\"http://www.sat.gob.mx/iedu\" version=\"1.0\" nombreAlumno=\"Ana\" CURP=\"\" "
        "nivelEducativo=\"\" autRVOE=\"\"/>"},
       {"rfcPago"}},
  };
  // The trace name identifies the rule, as all of them share the checks below.
  for (const Regla& r : reglas) {
    SCOPED_TRACE(r.nombre);
    // Every rule writes to the same r.xml, and the returned text is checked before the next rule
    // replaces it.
    const std::string xml = Generar(dir_ / "r.xml", r.concepto, r.secciones);
    // On failure prints the fragment and then the whole document, so the difference can be seen
    // without rerunning.
    for (const std::string& t : r.tiene) EXPECT_NE(xml.find(t), std::string::npos) << t << "\n" << xml;
    for (const std::string& t : r.noTiene) EXPECT_EQ(xml.find(t), std::string::npos) << t << "\n" << xml;
  }
}

// Optional attributes left empty in the job file stay out of the document, which the schemas accept.
TEST_F(GeneraComplementosTest, OpcionalesVaciosNoRompenElEsquema) {
  // Two separate files, so that one xmllint run can validate both afterwards.
  const std::string leyenda = dir_ / "leyenda.xml", alumno = dir_ / "alumno.xml";
  // The returned text is not needed here; the schema run reads the file. Disposition and norm are
  // absent from this section.
  Generar(leyenda, "", "[LeyendasFiscales1]\r\nTextoLeyenda=Solo el texto\r\n");
  // RfcPago is present but empty. Writing it as an empty attribute is what this test guards
  // against.
  Generar(alumno,
          "NombreAlumno=Ana\r\nCURP=XEXX010101HNEXXXA4\r\nNivelEducativo=Primaria\r\nAutRVOE=1234\r\nRfcPago=\r\n", "");
  std::string salida;
  // Exit status 0 covers both documents, and `salida` shows which attribute was rejected
  // otherwise.
  EXPECT_EQ(oraculo::Correr("xmllint --noout --schema " + oraculo::Datos("sat/xsd/cfdi33_all.xsd") + " '" + leyenda +
                                "' '" + alumno + "' 2>&1",
                            salida),
            0)
      << salida;
}

// Two concepts with a student: one iedu under each, the schema pair and namespace once on the root;
// a concept with both complements carries iedu first.
TEST_F(GeneraComplementosTest, ComplementosDeConceptoEnCadaConcepto) {
  // Passed as `secciones`, this opens its own [Concepto2] section. Its amounts are 0.00, so the
  // job's SubTotal and Total of 100.00 still equal the sum of the concepts.
  const std::string segundo =
      "[Concepto2]\r\nClaveProdServ=01010101\r\nCantidad=1\r\nClaveUnidad=H87\r\nDescripcion=Otro\r\n"
      "ValorUnitario=0.00\r\nImporte=0.00\r\nNombreAlumno=Luis\r\nCURP=XEXX010101HNEXXXA4\r\n"
      "NivelEducativo=Secundaria\r\nAutRVOE=5678\r\nRfcPago=AAA010101AAA\r\n";
  // The first concept gets the keys of both complements, the second one only those of the student.
  const std::string xml = Generar(dir_ / "c.xml",
                                  "NombreAlumno=Ana\r\nCURP=XEXX010101HNEXXXA4\r\nNivelEducativo=Primaria\r\n"
                                  "AutRVOE=1234\r\nRfcPago=AAA010101AAA\r\nClaveVehicular=0101\r\nNIV=N1\r\n",
                                  segundo);
  // The / of the folder binds tighter than +, so the path is complete before it is joined to the
  // command. Counting matches with grep -o works although both elements may be on one line.
  EXPECT_EQ(oraculo::Ejecutar("grep -o '<iedu:instEducativas ' '" + dir_ / "c.xml" + "' | wc -l"), "2\n");
  // The search for '>' starts at the root's name, which skips the one that closes the XML
  // declaration. The result ends just before the root tag closes and so includes its namespaces
  // and schemaLocation.
  const auto raiz = xml.substr(0, xml.find('>', xml.find("<cfdi:Comprobante")));
  // The first and last occurrence coincide when the text is not repeated, although two concepts
  // use the complement.
  EXPECT_EQ(raiz.find("iedu.xsd"), raiz.rfind("iedu.xsd"));
  EXPECT_EQ(raiz.find("xmlns:iedu="), raiz.rfind("xmlns:iedu="));
  EXPECT_NE(raiz.find("ventavehiculos11.xsd"), std::string::npos);
  // The student's name tells the first iedu from the second, which the element name could not do.
  const size_t iedu = xml.find("nombreAlumno=\"Ana\"");
  const size_t venta = xml.find("<ventavehiculos:VentaVehiculos");
  // Without this stop the comparisons below would work on npos.
  ASSERT_NE(iedu, std::string::npos);
  // Together with the next check this fixes the order Ana, vehicle, Luis. A missing vehicle would
  // be npos, the largest size_t, and would fail the next comparison.
  EXPECT_LT(iedu, venta);
  EXPECT_LT(venta, xml.find("nombreAlumno=\"Luis\""));
  std::string salida;
  // Validates the combined document as well, since the cases table has no job with complements on
  // two concepts.
  EXPECT_EQ(oraculo::Correr("xmllint --noout --schema " + oraculo::Datos("sat/xsd/cfdi33_all.xsd") + " '" +
                                dir_ / "c.xml" + "' 2>&1",
                            salida),
            0)
      << salida;
  // The original string must follow the same order of concepts and complements as the saved
  // document.
  EXPECT_EQ(CadenaOriginal(), oraculo::Ejecutar("xsltproc " + oraculo::Datos("sat/xslt/cadenaoriginal_3_3.xslt") +
                                                " '" + dir_ / "c.xml" + "' 2>/dev/null"));
}
