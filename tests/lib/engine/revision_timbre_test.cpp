// The stamp's form and values, one row per required attribute and per constrained value, with the
// tax authority's TimbreFiscalDigital 1.1 schema (xmllint) as the oracle of each row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "CarpetaDePrueba.h"
#include "FacturaDePrueba.h"
#include "engine/OpenSSLUtils.h"
#include "engine/RevisionTimbrado.h"
#include "engine/TextoPAC.h"
#include "engine/cfdCore33.h"

#include <libxml/parser.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <vector>
#include <algorithm>

namespace {

// QUENTA_TEST_DATA is joined to the path as a neighbouring literal, so it must be a string literal
// itself and not a variable.
const char* const kXsdTimbre = QUENTA_TEST_DATA "/sat/xsd/TimbreFiscalDigitalv11.xsd";

// Index i here names the value at index i of Valores::v. The two lists must keep the same order
// and length, or values end up under the wrong attribute.
const char* const kNombres[] = {"Version",  "UUID",     "FechaTimbrado",    "RfcProvCertif",
                                "Leyenda",  "SelloCFD", "NoCertificadoSAT", "SelloSAT"};

// The defaults make a stamp that is taken as it stands. A nullopt leaves the attribute out, as
// with Leyenda here, while an empty string writes it with an empty value; the rows expect
// different reasons for the two.
struct Valores {
  std::optional<std::string> v[8] = {"1.1",
                                     "5FB2822E-396D-4725-8521-CDC4BDD20CCF",
                                     "2026-12-10T10:00:00",
                                     "SPR190613I52",
                                     std::nullopt,
                                     "QUJD",
                                     "30001000000300023708",
                                     "QUJDRA=="};
};

// Escapes just what would break a value held in double quotes; a '>' or an apostrophe may stay as
// it is. For example, "s" & <=> becomes &quot;s&quot; &amp; &lt;=>. A line break is left raw, and
// an XML parser reads it in an attribute as a blank.
std::string Escapado(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '&') r += "&amp;";
    else if (c == '<') r += "&lt;";
    else if (c == '"') r += "&quot;";
    else r += c;
  }
  return r;
}

// Writes the attributes in the order of kNombres. Both extra and contenido go in unescaped, so
// that a row can add markup: extra has to start with a blank, since it follows the namespace
// declaration directly, and contenido sits between the tags.
std::string Timbre(const Valores& v, const std::string& extra = "", const std::string& contenido = "") {
  std::string s = "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\"" + extra;
  for (int i = 0; i < 8; ++i)
    if (v.v[i]) s += std::string(" ") + kNombres[i] + "=\"" + Escapado(*v.v[i]) + "\"";
  // With no content the element closes itself, so an empty contenido cannot ask for a separate
  // closing tag.
  return contenido.empty() ? s + "/>" : s + ">" + contenido + "</tfd:TimbreFiscalDigital>";
}

// Starts from the valid defaults, so a row differs from a good stamp in one attribute and its
// reason can come from nothing else. A name that is not in kNombres changes nothing and yields the
// valid stamp.
Valores Con(const std::string& nombre, std::optional<std::string> valor) {
  Valores v;
  for (int i = 0; i < 8; ++i)
    if (nombre == kNombres[i]) v.v[i] = std::move(valor);
  return v;
}

// Each call writes to the same timbre.xml, so calls sharing a folder must not overlap. The
// declaration put in front states the encoding for rows with bytes beyond ASCII, such as the Ñ.
bool ValidaElEsquema(const CarpetaDePrueba& dir, const std::string& timbre) {
  const std::string archivo = dir / "timbre.xml";
  CarpetaDePrueba::Escribir(archivo, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + timbre);
  const std::string comando =
      std::string("xmllint --noout --nonet --schema '") + kXsdTimbre + "' '" + archivo + "' >/dev/null 2>&1";
  // Only the exit status counts, as the output is thrown away. A missing xmllint also gives a
  // nonzero status and looks like a refusal; the rows that expect acceptance then fail and show
  // it.
  return std::system(comando.c_str()) == 0;
}

// The reasons are compared as whole texts, so rewording one in the engine means changing it here
// too. Rows use EXPECT, so one bad row does not hide the rest.
TEST(FormaDelTimbre, CadaAtributoYCadaValorComoElEsquemaLoPide) {
  const std::string falta = "al timbre le falta el atributo ";
  // The 36 characters are 8+4+4+4+12 = 32 digits and 4 hyphens. Upper and lower case are both
  // taken.
  const std::string uuid = "el UUID del timbre no es un folio fiscal (36 caracteres hexadecimales en grupos 8-4-4-4-12)";
  // The rows check the calendar as well as the form: 29 February passes in 2028, a leap year, but
  // not in 2026, and 31 April is refused. Hour 24, a time zone and a date in 2009 are refused too,
  // while blanks around a good value are taken.
  const std::string fecha =
      "la FechaTimbrado del timbre no es una fecha y hora valida en la forma AAAA-MM-DDThh:mm:ss";
  // The form is three letters, a yymmdd date and three final characters: SPR, 190613, I52.
  // CACX7605101P8 has four letters in front and is refused. The last character may be a digit or
  // A, so I5A passes and I5B does not.
  const std::string rfc = "el RfcProvCertif del timbre no es un RFC de persona moral";
  // The length counts characters and not bytes. The rows stand on both sides of each limit: 11 and
  // 151 are refused, 12 and 150 taken. A full stop and a slash are outside the permitted set.
  const std::string leyenda = "la Leyenda del timbre no es de 12 a 150 de los caracteres que el esquema permite";
  const std::string certificado = "el NoCertificadoSAT del timbre no son 20 digitos";
  // This reason also covers a stamp that has version in lower case and no Version, whereas a stamp
  // with neither gets the missing attribute reason.
  const std::string version = "el timbre no es de la version 1.1";
  // A row that gives three values keeps masEstrictoQueElEsquema false, which asks that the schema
  // agree with it.
  struct Caso {
    const char* nombre;
    std::string timbre;
    std::string motivo;  // empty: taken
    // Refused here though the schema takes it: a folio with blanks around it names no file, a
    // seal that is no Base64 (as the schema's documentation asks) is none, and nothing but the
    // stamp's attributes belongs inside it.
    bool masEstrictoQueElEsquema = false;
  };
  const std::string cienMil(100000, 'a');
  // The seal lengths follow from Base64, four characters per three bytes, rounded up: 2048 bits
  // are 256 bytes, 86 groups, 344 characters. In the same way 4096 bits give 684 and 8192 give
  // 1368. The refused 4100 is also a multiple of four, so its size alone is at fault. In the \x
  // escapes the next character must not be a hexadecimal digit, or C++ reads it as part of the
  // escape.
  const Caso casos[] = {
      {"tal cual", Timbre(Valores{}), ""},
      {"con Leyenda", Timbre(Con("Leyenda", "Comprobante emitido en prueba")), ""},
      {"sin Version", Timbre(Con("Version", std::nullopt)), falta + "Version"},
      {"sin UUID", Timbre(Con("UUID", std::nullopt)), falta + "UUID"},
      {"sin FechaTimbrado", Timbre(Con("FechaTimbrado", std::nullopt)), falta + "FechaTimbrado"},
      {"sin RfcProvCertif", Timbre(Con("RfcProvCertif", std::nullopt)), falta + "RfcProvCertif"},
      {"sin SelloCFD", Timbre(Con("SelloCFD", std::nullopt)), falta + "SelloCFD"},
      {"sin NoCertificadoSAT", Timbre(Con("NoCertificadoSAT", std::nullopt)), falta + "NoCertificadoSAT"},
      {"sin SelloSAT", Timbre(Con("SelloSAT", std::nullopt)), falta + "SelloSAT"},
      {"Version 1.0", Timbre(Con("Version", "1.0")), version},
      {"Version vacia", Timbre(Con("Version", "")), version},
      {"Version entre blancos", Timbre(Con("Version", " 1.1 ")), version},
      {"Version con un salto", Timbre(Con("Version", "1.1\n")), version},
      {"version en minusculas", Timbre(Con("Version", std::nullopt), " version=\"1.1\""), version},
      {"UUID en minusculas", Timbre(Con("UUID", "5fb2822e-396d-4725-8521-cdc4bdd20ccf")), ""},
      {"UUID corto", Timbre(Con("UUID", "5FB2822E-396D-4725-8521-CDC4BDD20CC")), uuid},
      {"UUID con una G", Timbre(Con("UUID", "5FB2822E-396D-4725-8521-CDC4BDD20CCG")), uuid},
      {"UUID sin guiones", Timbre(Con("UUID", "5FB2822E0396D047250852100CDC4BDD20CCF")), uuid},
      {"UUID con blancos", Timbre(Con("UUID", " 5FB2822E-396D-4725-8521-CDC4BDD20CCF ")), uuid, true},
      {"FechaTimbrado ayer", Timbre(Con("FechaTimbrado", "ayer")), fecha},
      {"FechaTimbrado vacia", Timbre(Con("FechaTimbrado", "")), fecha},
      {"FechaTimbrado sin hora", Timbre(Con("FechaTimbrado", "2026-12-10")), fecha},
      {"FechaTimbrado con zona", Timbre(Con("FechaTimbrado", "2026-12-10T10:00:00Z")), fecha},
      {"FechaTimbrado de 2009", Timbre(Con("FechaTimbrado", "2009-12-31T23:59:59")), fecha},
      {"FechaTimbrado a las 24", Timbre(Con("FechaTimbrado", "2026-12-10T24:00:00")), fecha},
      {"29 de febrero de un anio comun", Timbre(Con("FechaTimbrado", "2026-02-29T10:00:00")), fecha},
      {"31 de abril", Timbre(Con("FechaTimbrado", "2026-04-31T10:00:00")), fecha},
      {"29 de febrero bisiesto", Timbre(Con("FechaTimbrado", "2028-02-29T10:00:00")), ""},
      {"FechaTimbrado entre blancos", Timbre(Con("FechaTimbrado", " 2026-12-10T10:00:00 ")), ""},
      {"RfcProvCertif X", Timbre(Con("RfcProvCertif", "X")), rfc},
      {"RfcProvCertif vacio", Timbre(Con("RfcProvCertif", "")), rfc},
      {"RFC de persona fisica", Timbre(Con("RfcProvCertif", "CACX7605101P8")), rfc},
      {"RFC en minusculas", Timbre(Con("RfcProvCertif", "spr190613I52")), rfc},
      {"RFC con mes 13", Timbre(Con("RfcProvCertif", "SPR191313I52")), rfc},
      {"RFC con mes 00", Timbre(Con("RfcProvCertif", "SPR190013I52")), rfc},
      {"RFC con dia 00", Timbre(Con("RfcProvCertif", "SPR190600I52")), rfc},
      {"RFC del 31 de diciembre", Timbre(Con("RfcProvCertif", "SPR191231I52")), ""},
      {"RFC que acaba en B", Timbre(Con("RfcProvCertif", "SPR190613I5B")), rfc},
      {"RFC con Ñ y que acaba en A", Timbre(Con("RfcProvCertif", "\xC3\x91PR190613I5A")), ""},
      {"Leyenda vacia", Timbre(Con("Leyenda", "")), leyenda},
      {"Leyenda de 11", Timbre(Con("Leyenda", std::string(11, 'a'))), leyenda},
      {"Leyenda de 12", Timbre(Con("Leyenda", std::string(12, 'a'))), ""},
      {"Leyenda de 150", Timbre(Con("Leyenda", std::string(150, 'a'))), ""},
      {"Leyenda de 151", Timbre(Con("Leyenda", std::string(151, 'a'))), leyenda},
      {"Leyenda de cien mil", Timbre(Con("Leyenda", cienMil)), leyenda},
      {"Leyenda con punto", Timbre(Con("Leyenda", "Pagado el dia 3.")), leyenda},
      {"Leyenda con diagonal", Timbre(Con("Leyenda", "Pagado en http://x")), leyenda},
      {"Leyenda con acentos y signos",
       Timbre(Con("Leyenda", "Se\xC3\xB1or \xC3\x91o\xC3\xB1o: ping\xC3\xBCino \"s\xC3\xAD\" & {ok} <=> @_`~")), ""},
      {"NoCertificadoSAT ABC", Timbre(Con("NoCertificadoSAT", "ABC")), certificado},
      {"NoCertificadoSAT de 19", Timbre(Con("NoCertificadoSAT", "3000100000030002370")), certificado},
      {"NoCertificadoSAT de 21", Timbre(Con("NoCertificadoSAT", "300010000003000237080")), certificado},
      {"SelloCFD que no es Base64", Timbre(Con("SelloCFD", "no es base64!")),
       "el SelloCFD del timbre no es un texto en Base64", true},
      // Seals of RSA keys of 2048, 4096 and 8192 bits, and the longest taken; one more is refused.
      {"SelloSAT de 2048 bits", Timbre(Con("SelloSAT", std::string(344, 'A'))), ""},
      {"SelloCFD de 4096 bits", Timbre(Con("SelloCFD", std::string(684, 'A'))), ""},
      {"SelloCFD de 8192 bits", Timbre(Con("SelloCFD", std::string(1368, 'A'))), ""},
      {"SelloSAT de 4096 caracteres", Timbre(Con("SelloSAT", std::string(4096, 'A'))), ""},
      {"SelloSAT de 4100 caracteres", Timbre(Con("SelloSAT", std::string(4100, 'A'))),
       "el SelloSAT del timbre mide 4100 caracteres, mas que cualquier sello (hasta 4096)", true},
      {"SelloCFD de 4100 caracteres", Timbre(Con("SelloCFD", std::string(4100, 'A'))),
       "el SelloCFD del timbre mide 4100 caracteres, mas que cualquier sello (hasta 4096)", true},
      {"SelloSAT vacio", Timbre(Con("SelloSAT", "")), "el SelloSAT del timbre no es un texto en Base64", true},
      {"SelloSAT que no es Base64", Timbre(Con("SelloSAT", "QUJ$")), "el SelloSAT del timbre no es un texto en Base64",
       true},
      {"un comentario dentro", Timbre(Valores{}, "", "<!-- nota -->"), ""},
      {"texto dentro", Timbre(Valores{}, "", "Pagado"), "el timbre trae texto dentro"},
      {"una instruccion de procesamiento dentro", Timbre(Valores{}, "", "<?xml-stylesheet href=\"http://x/y.xsl\"?>"),
       "el timbre trae una instruccion de procesamiento dentro", true},
  };
  CarpetaDePrueba dir;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(selvar::pac::MotivoTimbreSolo(c.timbre), c.motivo);
    // An ordinary row holds both ways: the schema must take it exactly when the expected reason is
    // empty.
    if (!c.masEstrictoQueElEsquema) {
      EXPECT_EQ(ValidaElEsquema(dir, c.timbre), c.motivo.empty()) << "the schema judges this row otherwise";
    } else {
      // A row marked as stricter must still pass the schema. This keeps the mark from being put on
      // a row where the two really agree.
      EXPECT_TRUE(ValidaElEsquema(dir, c.timbre)) << "a row stricter than the schema that the schema refuses too";
    }
  }
  // Far beyond any seal (libxml2's own tools refuse a value of this size outright).
  EXPECT_EQ(selvar::pac::MotivoTimbreSolo(Timbre(Con("SelloSAT", std::string(20000000, 'A')))),
            "el SelloSAT del timbre mide 20000000 caracteres, mas que cualquier sello (hasta 4096)");
}

}  // namespace

namespace {

// Reads in binary so the bytes reach the parser unchanged. A file that cannot be opened gives an
// empty string and no error.
std::string Leido(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Which of `archivos` the schemas take, in one xmllint run (the catalogues are large).
std::vector<bool> ValidanCFDI(const std::vector<std::string>& archivos) {
  // One run has one exit status for all files, so the verdicts are read from the printed lines,
  // and the result keeps the order of archivos.
  std::string comando = "xmllint --noout --nonet --schema '" QUENTA_TEST_DATA "/sat/xsd/cfdi33_all.xsd'";
  for (const std::string& a : archivos) comando += " '" + a + "'";
  std::string salida;
  // xmllint writes its verdicts to the error stream, hence the 2>&1. If the process cannot start,
  // salida stays empty and every file counts as refused.
  if (FILE* p = popen((comando + " 2>&1").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) salida.append(buf, n);
    pclose(p);
  }
  std::vector<bool> validan;
  // For a good file xmllint prints its path followed by " validates"; for a bad one it prints
  // "fails to validate", which this search does not match. The path must therefore be spelled
  // exactly as it was passed.
  for (const std::string& a : archivos) validan.push_back(salida.find(a + " validates\n") != std::string::npos);
  return validan;
}

// Text that does not parse gives "no se lee", which differs from both the empty reason and the
// refusals expected below. The reason is held in its own string before the document is freed, and
// xmlFreeDoc accepts a null pointer.
std::string FueraDeLosEsquemas(const std::string& texto) {
  xmlDoc* d = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
  const std::string motivo = d ? selvar::pac::MotivoFueraDeLosEsquemas(d) : "no se lee";
  xmlFreeDoc(d);
  return motivo;
}

}  // namespace

// The table of what the schemas define judges as the schemas do (xmllint, the oracle): every
// sample CFDI the schemas take is taken, and each piece of text that no seal's transform reads is
// refused by both.
TEST(EstructuraDelCFDI, JuzgaComoLosEsquemas) {
  CarpetaDePrueba dir;
  std::vector<std::string> muestras;
  // Takes every entry of the samples folder. Those the schemas refuse are skipped below, so a
  // sample may be invalid without failing the test.
  for (const auto& e : std::filesystem::directory_iterator(QUENTA_TEST_DATA "/samples")) muestras.push_back(e.path());
  const std::vector<bool> muestrasValidas = ValidanCFDI(muestras);
  int validas = 0;
  for (size_t i = 0; i < muestras.size(); ++i) {
    SCOPED_TRACE(muestras[i]);
    if (!muestrasValidas[i]) continue;
    ++validas;
    EXPECT_EQ(FueraDeLosEsquemas(Leido(muestras[i])), "");
  }
  // Without this floor, a run in which xmllint took nothing would skip every sample and pass
  // without comparing any.
  EXPECT_GE(validas, 5);

  const std::string base = Leido(QUENTA_TEST_DATA "/samples/cfdi33_pago10_signed.xml");
  // Inserts before the first occurrence of the mark, so a mark such as " Rfc=" lands in whichever
  // element carries it first; the expected reason names that element. A mark that is not found is
  // reported, and the sample comes back unchanged.
  auto antesDe = [&](const std::string& marca, const std::string& agregado) {
    std::string s = base;
    const auto p = s.find(marca);
    EXPECT_NE(p, std::string::npos) << marca;
    return p == std::string::npos ? s : s.insert(p, agregado);
  };
  const std::string aviso = "Pagar a la cuenta 0123 de otro banco";
  // Each row changes the same valid sample in one place, so the refusal can be due only to that
  // addition. The marks and the replaced UsoCFDI text must stay present in that sample.
  const struct {
    const char* nombre;
    std::string cfdi, motivo;
  } casos[] = {
      {"un elemento de un espacio de nombres parecido",
       antesDe("</cfdi:Complemento>", "<av:Aviso xmlns:av=\"http://www.sat.gob.mx/aviso\" Texto=\"" + aviso + "\"/>"),
       "lo descargado trae el elemento av:Aviso en cfdi:Complemento, que ni el CFDI ni sus complementos definen"},
      {"un elemento del timbre fuera de su lugar",
       antesDe("</cfdi:Complemento>",
               "<tfd:Aviso xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Texto=\"" + aviso + "\"/>"),
       "lo descargado trae el elemento tfd:Aviso en cfdi:Complemento, que ni el CFDI ni sus complementos definen"},
      {"un elemento cfdi antes del Emisor", antesDe("<cfdi:Emisor", "<cfdi:Aviso Texto=\"" + aviso + "\"/>"),
       "lo descargado trae el elemento cfdi:Aviso en cfdi:Comprobante, que ni el CFDI ni sus complementos definen"},
      {"un atributo en el Emisor", antesDe(" Rfc=", " Aviso=\"" + aviso + "\""),
       "lo descargado trae el atributo Aviso en cfdi:Emisor, que el CFDI no define"},
      // Only xsi:schemaLocation passes among attributes in a namespace: not any other xsi: one, nor
      // a schemaLocation in another namespace.
      {"un atributo xsi en el Emisor", antesDe(" Rfc=", " xsi:Aviso=\"" + aviso + "\""),
       "lo descargado trae el atributo xsi:Aviso, que no es del CFDI"},
      {"un schemaLocation de otro espacio en el Emisor",
       antesDe(" Rfc=", " xmlns:av=\"http://www.sat.gob.mx/aviso\" av:schemaLocation=\"" + aviso + "\""),
       "lo descargado trae el atributo av:schemaLocation, que no es del CFDI"},
      {"un atributo en un pago", antesDe(" FechaPago=", " Aviso=\"" + aviso + "\""),
       "lo descargado trae el atributo Aviso en pago10:Pago, que el CFDI no define"},
      {"texto en el Receptor", selvar::pac::Reemplazar(base, "UsoCFDI=\"P01\"/>", "UsoCFDI=\"P01\">" + aviso + "</cfdi:Receptor>"),
       "lo descargado trae texto dentro de cfdi:Receptor"},
  };
  std::vector<std::string> archivos;
  for (const auto& c : casos) {
    // The size is read before the new name is added, so the files are agregado0.xml, agregado1.xml
    // and so on, and index i means the same row in archivos, validan and casos.
    archivos.push_back(dir / ("agregado" + std::to_string(archivos.size()) + ".xml"));
    CarpetaDePrueba::Escribir(archivos.back(), c.cfdi);
  }
  const std::vector<bool> validan = ValidanCFDI(archivos);
  for (size_t i = 0; i < archivos.size(); ++i) {
    SCOPED_TRACE(casos[i].nombre);
    EXPECT_EQ(FueraDeLosEsquemas(casos[i].cfdi), casos[i].motivo);
    EXPECT_FALSE(validan[i]) << "the schemas take it";
  }
  // The oracle's verdict is read right: the sample itself validates in the same kind of run.
  EXPECT_EQ(ValidanCFDI({QUENTA_TEST_DATA "/samples/cfdi33_pago10_signed.xml"}), std::vector<bool>{true});
}

namespace {

// Captures standard output alone; errors go to the test's own error stream. The exit status is not
// returned, so callers have to judge the run by what it printed, as the counts below do.
std::string Salida(const std::string& comando) {
  std::string salida;
  if (FILE* p = popen(comando.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) salida.append(buf, n);
    pclose(p);
  }
  return salida;
}

}  // namespace

// Every complement whose original string the library computes: a document holding it, written
// from its transform (every element the transform names, with every attribute it reads), sealed
// with the test key and stamped, is taken by the download's check; the same with an attribute or
// an element the transform does not read is refused. The tax authority's transforms (xsltproc) are
// the oracle that each value written is in the original string, so the seal covers all of it.
TEST(EstructuraDelCFDI, CadaComplementoQueElSelloCubreSeDescarga) {
  CarpetaDePrueba dir;
  const std::string csd = std::string(QUENTA_TEST_DATA) + "/sat/csd/30001000000500003416";
  selvar::TX509Certificate certificado;
  certificado.LoadFromCertificateFile(csd + ".cer");
  selvar::TPKCS8 llave;
  // An ASSERT, because nothing after it can be sealed without the key.
  ASSERT_TRUE(llave.LoadFromKeyFile(csd + ".key", "12345678a"));
  const std::string transformaciones = QUENTA_TEST_DATA "/sat/xslt";
  // Every transform of the set but the document's own, the stamp's and the helpers'.
  std::vector<std::string> archivos;
  for (const auto& e : std::filesystem::directory_iterator(transformaciones)) {
    const std::string archivo = e.path().filename();
    if (archivo != "cadenaoriginal_3_3.xslt" && archivo != "cadenaoriginal_TFD_1_1.xslt" && archivo != "utilerias.xslt")
      archivos.push_back(e.path().string());
  }
  // A directory is listed in no fixed order; sorting makes the documents, their file numbers and
  // the failures the same on each run.
  std::sort(archivos.begin(), archivos.end());
  // Adding a transform to the folder or removing one means changing this number, so a complement
  // cannot drop out of the test unnoticed.
  EXPECT_EQ(archivos.size(), 32u);
  // Each complement as its transform reads it, all written by one process.
  std::string lista;
  for (const std::string& a : archivos) lista += " '" + a + "'";
  // The output is read line by line: a "COMPLEMENTO " line with the name, the complement's XML on
  // a single line, a line VALORES, and then one written value per line.
  const std::string generado = Salida("python3 '" QUENTA_TEST_DATA "/../support/complemento_de_prueba.py'" + lista);
  // The loop below fills in all but genuino, which holds the sealed and stamped document and is
  // set once every complement has been read.
  struct Complemento {
    std::string archivo, xml, raiz, genuino;
    std::vector<std::string> valores;
  };
  std::vector<Complemento> complementos;
  bool enValores = false;
  for (std::size_t i = 0; i < generado.size();) {
    // The min covers a last line with no line break: in "ab\ncd" the first line ends at 2 and the
    // second at 5, the size, after which i is 6 and the loop stops.
    const std::size_t fin = std::min(generado.find('\n', i), generado.size());
    const std::string linea = generado.substr(i, fin - i);
    i = fin + 1;
    // Searching backwards from position 0 tests the start of the line only. The prefix is 12
    // characters long, so the name starts at 12.
    if (linea.rfind("COMPLEMENTO ", 0) == 0) {
      complementos.push_back({linea.substr(12), "", "", "", {}});
      enValores = false;
    } else if (complementos.empty()) {
      // Output ahead of the first header belongs to no complement, and calling back() on the empty
      // vector would be undefined.
      ADD_FAILURE() << linea;
    } else if (linea == "VALORES") {
      enValores = true;
    } else if (enValores) {
      complementos.back().valores.push_back(linea);
    } else {
      complementos.back().xml = linea;
      // Takes the name between '<' and the first blank: in <a:B X="1"> the blank is at 4, which
      // gives the 3 characters a:B. The root must therefore have something after its name.
      complementos.back().raiz = linea.substr(1, linea.find(' ') - 1);
    }
  }
  // The later steps pair complements and original strings by index, so a short or broken list
  // stops the test here and prints what the script wrote.
  ASSERT_EQ(complementos.size(), archivos.size()) << generado;
  // Puts the complement into a fresh invoice, seals it and then adds the stamp. The order matters:
  // the seal has to be made with the complement in place, and the stamp repeats that seal in
  // SelloCFD, so it can only be written afterwards.
  auto sellado = [&](const std::string& comp) {
    std::string xml = oraculo::FacturaDePrueba(1);
    xml.insert(xml.rfind("</cfdi:Comprobante>"), "<cfdi:Complemento>" + comp + "</cfdi:Complemento>");
    selvar::TCFD33 cfd;
    // The checks in here are EXPECT because the ASSERT macros return without a value, which a
    // lambda that returns a string does not allow.
    EXPECT_TRUE(cfd.CargarDeTexto(xml));
    // The date given is one day after the certificate's start and not the present moment, so it
    // does not depend on the day the test is run.
    EXPECT_EQ(cfd.Sellar(certificado.CertificateText(), llave.PrivateKeyText(),
                         certificado.NotBefore() + std::chrono::hours(24)),
              "OK");
    std::string t = cfd.XML();
    // The last closing tag is the one of the cfdi:Complemento inserted above, so the stamp becomes
    // a sibling of the complement under test.
    t.insert(t.rfind("</cfdi:Complemento>"),
             "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\""
             " Version=\"1.1\" UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2026-12-14T10:00:05\""
             " RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + cfd.Root.Get_Sello() +
             "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"QUJD\"/>");
    return t;
  };
  // The oracle, one run over every document: the tax authority's transform gives each one's
  // original string, in order, each starting with the document's version.
  std::string rutas;
  for (std::size_t k = 0; k < complementos.size(); ++k) {
    complementos[k].genuino = sellado(complementos[k].xml);
    const std::string ruta = dir / ("genuino_" + std::to_string(k) + ".xml");
    CarpetaDePrueba::Escribir(ruta, complementos[k].genuino);
    rutas += " '" + ruta + "'";
  }
  // xsltproc handles the files in the order given, and that order is what ties the k-th string to
  // the k-th complement.
  const std::string cadenas = Salida("xsltproc '" + transformaciones + "/cadenaoriginal_3_3.xslt'" + rutas);
  std::vector<std::size_t> inicios;
  // The output is one run of text, cut where each original string begins. The ASSERT below catches
  // a document that gave no string, or a start found where there is none.
  for (std::size_t p = cadenas.find("||3.3|"); p != std::string::npos; p = cadenas.find("||3.3|", p + 1))
    inicios.push_back(p);
  ASSERT_EQ(inicios.size(), complementos.size()) << cadenas;
  // The end of the text closes the last piece: starts 0 and 500 in 900 characters become 0, 500,
  // 900, so the pieces are 0 to 500 and 500 to 900, with no special case for the last.
  inicios.push_back(cadenas.size());

  for (std::size_t k = 0; k < complementos.size(); ++k) {
    const Complemento& c = complementos[k];
    SCOPED_TRACE(c.archivo);
    // Every value written is in the original string, so the seal covers all of it.
    const std::string cadena = cadenas.substr(inicios[k], inicios[k + 1] - inicios[k]);
    // With no values the loop below would check nothing and the complement would pass unproved.
    ASSERT_FALSE(c.valores.empty());
    // The bars on both sides demand a whole field: a value 1 must not be found inside |10|.
    for (const std::string& v : c.valores) EXPECT_NE(cadena.find("|" + v + "|"), std::string::npos) << v;

    std::string aGuardar;
    // An empty reason means the document is taken, and aGuardar must then have been filled.
    EXPECT_EQ(selvar::pac::MotivoDescargaInvalida(c.genuino, "", aGuardar), "");
    EXPECT_FALSE(aGuardar.empty());
    // An attribute, then an element, that the transform does not read: the seal still verifies
    // (it does not cover them), the download refuses them.
    std::string conAtributo = c.xml;
    // Position 1 + raiz.size() is right after the root's name, so <a:B X="1"> becomes <a:B
    // Ajeno="..." X="1">. The added text brings its own leading blank.
    conAtributo.insert(1 + c.raiz.size(), " Ajeno=\"Pagar a la cuenta 0123\"");
    // The changed complement is sealed anew, so a broken seal cannot be what refuses it, and the
    // exact reason shows that the added attribute is.
    EXPECT_EQ(selvar::pac::MotivoDescargaInvalida(sellado(conAtributo), "", aGuardar),
              "lo descargado trae el atributo Ajeno en " + c.raiz + ", que el CFDI no define");
    std::string conElemento = c.xml;
    // The first '>' ends the root's opening tag, provided no attribute value in it holds a raw
    // '>'.
    const std::size_t cierre = conElemento.find('>');
    // A root that closes itself has to be opened first: <a:B X="1"/> becomes <a:B
    // X="1"><c:Ajeno/></a:B>. Otherwise the new element goes in as the first child. Either way its
    // parent is the root, as the expected reason says.
    if (conElemento[cierre - 1] == '/')
      conElemento.replace(cierre - 1, 2, "><c:Ajeno/></" + c.raiz + ">");
    else
      conElemento.insert(cierre + 1, "<c:Ajeno/>");
    EXPECT_EQ(selvar::pac::MotivoDescargaInvalida(sellado(conElemento), "", aGuardar),
              "lo descargado trae el elemento c:Ajeno en " + c.raiz + ", que ni el CFDI ni sus complementos definen");
  }
}

