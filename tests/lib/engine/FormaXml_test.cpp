// The bound on outside XML's shape, at its edges: what it counts and what it does not.
#include <gtest/gtest.h>

#include <string>

#include <libxml/tree.h>

#include <chrono>

#include "model/FormaXml.h"
#include "model/Plazo.h"

namespace {

std::string ConAtributos(int n, const std::string& valor = "1") {
  std::string s = "<r";
  for (int i = 0; i < n; ++i) s += " a" + std::to_string(i) + "=\"" + valor + "\"";
  return s + "/>";
}

// An element declaring `n` namespaces.
std::string Espacios(int n) {
  std::string s = "<r";
  for (int i = 0; i < n; ++i) s += " xmlns:p" + std::to_string(i) + "=\"u\"";
  return s + "/>";
}

std::string Repetir(const std::string& s, int veces) {
  std::string r;
  for (int i = 0; i < veces; ++i) r += s;
  return r;
}

std::string Anidado(int niveles, const std::string& hoja = "") {
  std::string s;
  for (int i = 0; i < niveles; ++i) s += "<e>";
  s += hoja;
  for (int i = 0; i < niveles; ++i) s += "</e>";
  return s;
}

TEST(FormaXml, CuentaAtributosYNivelesComoLosVeElParser) {
  const std::string atributos = "un elemento trae mas de 64 atributos";
  const std::string niveles = "los elementos se anidan en mas de 32 niveles";
  struct Caso {
    const char* nombre;
    std::string texto, motivo;
  };
  const Caso casos[] = {
      {"64 atributos", ConAtributos(64), ""},
      {"65 atributos", ConAtributos(65), atributos},
      {"declaraciones de espacio de nombres cuentan",
       "<r xmlns=\"u\" xmlns:a=\"u\"" + ConAtributos(63).substr(2), atributos},
      {"signos = dentro de los valores no cuentan", ConAtributos(64, "a=b='c'=d"), ""},
      {"apostrofos como comillas", "<r a='x=\"y\"' b=\"1\"/>" + ConAtributos(62), ""},
      {"64 atributos en cada uno de muchos elementos", "<d>" + std::string(100, ' ') + ConAtributos(64) +
                                                           ConAtributos(64) + ConAtributos(64) + "</d>", ""},
      {"32 niveles", Anidado(32), ""},
      {"33 niveles", Anidado(33), niveles},
      {"elementos vacios no anidan", Anidado(31, "<x/><x/><x a=\"/\"/>"), ""},
      {"un elemento vacio en el nivel 33 anida", Anidado(32, "<x/>"), niveles},
      {"cerrar baja de nivel", Anidado(32) + Anidado(32), ""},
      {"comentarios, CDATA e instrucciones no son elementos",
       "<?xml version=\"1.0\"?><r><!--" + ConAtributos(100) + Anidado(40) + "--><![CDATA[" + ConAtributos(100) +
           "<a><a><a>]]><?pi " + ConAtributos(100) + "?></r>",
       ""},
      {"un atributo de mas tras un comentario", "<!-- x -->" + ConAtributos(65), atributos},
      {"texto sin marcas", "solo texto = sin elementos", ""},
      {"un tipo de documento", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
       "trae una declaracion de tipo de documento o de entidades (<!DOCTYPE)"},
      {"una entidad suelta", "<r/><!ENTITY e \"x\">", "trae una declaracion de tipo de documento o de entidades (<!ENTITY?)"},
      {"un tipo de documento tras un comentario", "<!-- <!DOCTYPE --><!DOCTYPE r><r/>",
       "trae una declaracion de tipo de documento o de entidades (<!DOCTYPE)"},
      {"32 espacios de nombres en un elemento", Espacios(32), ""},
      {"33 espacios de nombres en un elemento", Espacios(33), "un elemento declara mas de 32 espacios de nombres"},
      {"el espacio por omision cuenta", "<r xmlns=\"u\"" + Espacios(32).substr(2), "un elemento declara mas de 32 espacios de nombres"},
      {"un atributo que empieza con xmlns no es una declaracion", "<r xmlnsx=\"1\"" + Espacios(32).substr(2), ""},
      // Beyond one per element, the text may declare 64 namespaces more: four elements, 68.
      {"68 en cuatro elementos", "<d>" + Repetir(Espacios(22), 3) + "</d>", ""},
      {"69 en cuatro elementos", "<d>" + Repetir(Espacios(23), 3) + "</d>",
       "declara mas espacios de nombres que los que un CFDI usa"},
      {"uno en cada elemento", "<d>" + Repetir("<x xmlns:a=\"u\"/>", 5000) + "</d>", ""},
      {"texto vacio", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(selvar::xml::MotivoFormaExcesiva(c.texto), c.motivo);
  }
}

// What the tree will hold, counted on the bytes as the parser builds it: an element one node, an
// attribute two (itself and its value's text), a comment, an instruction, a run of text one each;
// namespace declarations and the XML declaration none. No more than one for each five bytes of the
// text (8192 in a small one); with a bound of its own, no more than it besides the runs of text.
TEST(FormaXml, CuentaLosNodosDelArbol) {
  EXPECT_EQ(selvar::xml::NodosDe("<?xml version=\"1.0\"?><r a=\"1\" b=\"2\"><c/><!--x--><?p?></r>"), 8u);
  EXPECT_EQ(selvar::xml::NodosDe("<r xmlns=\"u\" xmlns:p=\"u\" p:a=\"1\"/>"), 3u);
  EXPECT_EQ(selvar::xml::NodosDe("<r>\n  <c/>\n</r>"), 2u) << "runs of text are not counted in the count";
  const std::string demasiados = "trae mas elementos y atributos que los que un CFDI de su tamano tiene";
  struct Caso {
    const char* nombre;
    std::string texto, motivo;
  };
  const Caso casos[] = {
      // 1 + 3 * 2730 = 8191 nodes in 27307 bytes: a small text's 8192; one element more, 8194.
      {"8191 nodos en un texto chico", "<d>" + Repetir("<x a=\"1\"/>", 2730) + "</d>", ""},
      {"8194 nodos en un texto chico", "<d>" + Repetir("<x a=\"1\"/>", 2731) + "</d>", demasiados},
      // 60001 nodes: in 320007 bytes (64001 allowed), then in 220007 (44001 allowed).
      {"un nodo por cada 5.3 bytes", "<d>" + Repetir("<x a=\"1234567\"/>", 20000) + "</d>", ""},
      {"un nodo por cada 3.7 bytes", "<d>" + Repetir("<x a=\"12\"/>", 20000) + "</d>", demasiados},
      // 40001 nodes with the runs of text between the elements: in 200007 bytes (40001 allowed),
      // then in 120007 (24001 allowed).
      {"texto entre elementos, un nodo por cada 5 bytes", "<d>" + Repetir("<x/>\n\n\n\n\n\n", 20000) + "</d>", ""},
      {"texto entre elementos, un nodo por cada 3 bytes", "<d>" + Repetir("<x/>\n\n", 20000) + "</d>", demasiados},
      // A comment and a line feed: 40001 nodes in 160007 bytes (32001 allowed).
      {"comentarios", "<d>" + Repetir("<!---->\n", 20000) + "</d>", demasiados},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(selvar::xml::MotivoFormaExcesiva(c.texto), c.motivo);
  }
  // A bound of its own: the attribute's two nodes count, the runs of text do not.
  EXPECT_EQ(selvar::xml::MotivoFormaExcesiva("<r a=\"1\"/>", 2), demasiados);
  EXPECT_EQ(selvar::xml::MotivoFormaExcesiva("<r a=\"1\"/>", 3), "");
  EXPECT_EQ(selvar::xml::MotivoFormaExcesiva("<r a=\"1\">\n  <!--x-->\n</r>", 4), "");
}

TEST(FormaXml, SoloUTF8SeLeeTalCual) {
  struct Caso {
    const char* nombre;
    std::string texto, codificacion;
  };
  const Caso casos[] = {
      {"sin declaracion", "<r/>", ""},
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", ""},
      {"utf-8 con apostrofos", "<?xml version='1.0' encoding='utf-8'?><r/>", ""},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r/>", ""},
      {"con marca de orden UTF-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", ""},
      {"declaracion sin codificacion", "<?xml version=\"1.0\"?><r/>", ""},
      {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r/>", "UTF-7"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding = 'ISO-8859-1'?><r/>", "ISO-8859-1"},
      {"codificacion vacia", "<?xml version=\"1.0\" encoding=\"\"?><r/>", "?"},
      {"codificacion sin comillas", "<?xml version=\"1.0\" encoding=UTF-8?><r/>", "?"},
      {"UTF-16LE con marca", std::string("\xFF\xFE<\0r\0/\0>\0", 10), "UTF-16LE"},
      {"UTF-16BE sin marca", std::string("\0<\0r\0/\0>", 8), "UTF-16BE"},
      {"UTF-32LE", std::string("<\0\0\0r\0\0\0", 8), "UTF-32LE"},
      {"EBCDIC", "\x4C\x6F\xA7\x94\x93", "EBCDIC"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(selvar::xml::CodificacionNoUTF8(c.texto), c.codificacion);
    EXPECT_EQ(selvar::xml::MotivoNoLegible(c.texto),
              c.codificacion.empty() ? "" : "esta en una codificacion que no se acepta (" + c.codificacion + "); se espera UTF-8");
  }
}

// The parse reads the calling thread's deadline between pieces of its input: past it, nothing
// comes back; a text refused on its bytes never reaches the parser.
TEST(FormaXml, ElAnalisisSeDetieneAlPasarElPlazo) {
  // Beyond 10 MB, as a large genuine answer is.
  std::string grande = "<r>";
  for (int i = 0; i < 480000; ++i) grande += "<e a=\"" + std::to_string(i) + "\">texto</e>";
  grande += "</r>";
  ASSERT_GT(grande.size(), 10u << 20);
  std::string motivo;
  xmlDoc* doc = selvar::xml::AnalizarAcotado(grande, 0, &motivo);
  ASSERT_NE(doc, nullptr) << motivo;
  xmlFreeDoc(doc);

  // A clock that moves one second on every reading: the deadline, 5 s away, passes after a few
  // readings, and a text of 480000 elements is read in hundreds.
  using selvar::RelojMonotono;
  RelojMonotono::time_point ahora{};
  int lecturas = 0;
  selvar::FijarRelojMonotono([&] {
    ++lecturas;
    return ahora += std::chrono::seconds(1);
  });
  {
    selvar::PlazoDeLlamada plazo(std::chrono::seconds(5));
    lecturas = 0;
    EXPECT_EQ(selvar::xml::AnalizarAcotado(grande, 0, &motivo), nullptr);
    EXPECT_EQ(motivo, "se agoto el tiempo de espera");
    EXPECT_TRUE(selvar::PlazoVencido());
    EXPECT_LE(lecturas, 8) << "it stopped at the first reading past the deadline";
  }
  // A text the parser reads without calling back (one comment of 8 MB): the deadline is read
  // before each piece handed to it, so it stops there too.
  const std::string comentario = "<r><!--" + std::string(8u << 20, 'x') + "--></r>";
  {
    selvar::PlazoDeLlamada plazo(std::chrono::seconds(5));
    lecturas = 0;
    EXPECT_EQ(selvar::xml::AnalizarAcotado(comentario, 0, &motivo), nullptr);
    EXPECT_EQ(motivo, "se agoto el tiempo de espera");
    EXPECT_LE(lecturas, 8) << "it stopped at the first reading past the deadline";
  }
  EXPECT_FALSE(selvar::PlazoVencido()) << "outside a call there is no deadline";
  selvar::FijarRelojMonotono({});

  for (const std::string& rechazado : {std::string("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"),
                                       std::string("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r a+AD0AIgAx-\"/>")}) {
    EXPECT_EQ(selvar::xml::AnalizarAcotado(rechazado, 0, &motivo), nullptr);
    EXPECT_EQ(motivo, selvar::xml::MotivoNoLegible(rechazado));
  }
}

// A text that is not well formed early on is not read to its end: the parser is handed nothing
// more after its first fatal error, and that error is the one reported. The clock counts how
// often it is read: once per piece handed to the parser, so a text read to its end (8 MB) costs
// thousands of readings beyond the byte scan's, and one stopped at its start only a few.
TEST(FormaXml, UnErrorTempranoDetieneElAnalisisYEsElQueSeDice) {
  std::string cuerpo;
  for (int i = 0; cuerpo.size() < (8u << 20); ++i) cuerpo += "<e a=\"" + std::to_string(i) + "\">texto largo</e>\n";
  const std::string sano = "<r>" + cuerpo + "</r>";
  const std::string roto = "<r><x>&x;</x>" + cuerpo + "</r>";
  int lecturas = 0;
  selvar::FijarRelojMonotono([&] {
    ++lecturas;
    return std::chrono::steady_clock::now();
  });
  struct Medida {
    int escaneo, analisis;
  };
  auto medir = [&](const std::string& texto, std::string& motivo, int& linea) {
    selvar::PlazoDeLlamada plazo(std::chrono::hours(1));
    lecturas = 0;
    EXPECT_EQ(selvar::xml::MotivoNoLegible(texto), "");
    Medida m{lecturas, 0};
    lecturas = 0;
    xmlDoc* doc = selvar::xml::AnalizarAcotado(texto, 0, &motivo, &linea);
    m.analisis = lecturas - m.escaneo;
    if (doc) xmlFreeDoc(doc);
    return m;
  };
  std::string motivo;
  int linea = -1;
  const Medida completo = medir(sano, motivo, linea);
  EXPECT_EQ(motivo, "");
  const Medida temprano = medir(roto, motivo, linea);
  selvar::FijarRelojMonotono({});
  EXPECT_EQ(motivo, "Entity 'x' not defined");
  EXPECT_EQ(linea, 1);
  EXPECT_GT(completo.analisis, 1000) << "the parser reads the deadline as it takes its input";
  EXPECT_LE(temprano.analisis, 16) << "stopped within its first pieces, not after " << completo.analisis;
}

}  // namespace
