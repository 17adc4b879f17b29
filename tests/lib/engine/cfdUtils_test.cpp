#include "engine/cfdUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "CarpetaDePrueba.h"
#include "engine/TextoPAC.h"
#include "model/Plazo.h"
#include "model/XmlDom.h"
#include "platform/HttpCliente.h"

using namespace selvar;

TEST(cfdUtils, TextBetweenAndElementText) {
  const std::string xml = "<a><RFC>AAA</RFC><RFC>BBB</RFC></a>";
  EXPECT_EQ(TextBetween("<RFC>", "</RFC>", xml), "AAA");
  EXPECT_EQ(TextBetween("<X>", "</RFC>", xml), "");
  EXPECT_EQ(TextBetween("<RFC>", "</X>", xml), "");
  EXPECT_EQ(TextAfter("|", "a|b|c"), "b|c");
  EXPECT_EQ(TextBefore("|", "a|b|c"), "a");
  EXPECT_EQ(TextBefore("|", "|a"), "");
  EXPECT_EQ(TextBefore("#", "abc"), "");
  EXPECT_EQ(ElementText("RFC", xml), "AAA");
  EXPECT_EQ(ElementText("RFC", "<RFC tipo=\"x\">AAA</RFC>"), "");
  EXPECT_EQ(ElementText("RFC", "<s:RFC>AAA</s:RFC>"), "");
  EXPECT_EQ(StripCRLF("a\r\nb\rc\nd"), "abcd");
}

TEST(cfdUtils, ReplaceAllRestartsFromTheStart) {
  struct Caso { const char* reemplazo; const char* patron; const char* texto; const char* esperado; };
  const Caso casos[] = {
      {" ", "  ", "a     b  c", "a b c"},
      {" ", "\t", "a\tb\t\tc", "a b  c"},
      {"|", " |", "||3.3 | A  |", "||3.3| A|"},
      // Removing an occurrence forms a new one with the text before it: replaced as well.
      {"b", "ab", "aab", "b"},
      {"x", "", "abc", "abc"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ReplaceAll(c.reemplazo, c.patron, c.texto), c.esperado) << c.texto;
  }
  EXPECT_THROW(ReplaceAll("aa", "a", "a"), std::invalid_argument);
}

TEST(cfdUtils, LoadTextFileEndsEveryLineWithCRLF) {
  CarpetaDePrueba dir;
  struct Caso { std::string bytes; std::string esperado; };
  const Caso casos[] = {
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb\r\n", "a\r\nb\r\n"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
      {std::string("ab\0cd", 5), "ab\r\n"},
      {"", ""},
      {"\xC3\xB1", "\xC3\xB1\r\n"},
  };
  for (const Caso& c : casos) {
    CarpetaDePrueba::Escribir(dir / "t.txt", c.bytes);
    EXPECT_EQ(LoadTextFile(dir / "t.txt"), c.esperado);
  }
  EXPECT_EQ(LoadTextFile(dir / "no-existe.txt"), "");
}

TEST(cfdUtils, SaveTextFileWritesCRLFLines) {
  CarpetaDePrueba dir;
  SaveTextFile(dir / "s.xml", "<a/>\n<b/>\r\n<c/>");
  EXPECT_EQ(CarpetaDePrueba::Leer(dir / "s.xml"), "<a/>\r\n<b/>\r\n<c/>\r\n");
  SaveTextFile(dir / "s.xml", "");
  EXPECT_EQ(CarpetaDePrueba::Leer(dir / "s.xml"), "");
  EXPECT_THROW(SaveTextFile(dir / "falta/s.xml", "x"), std::runtime_error);
}

TEST(cfdUtils, XMLUnescapeDecodesWholeCodePoints) {
  struct Caso { const char* entrada; const char* esperado; };
  const Caso casos[] = {
      {"Jos&#233; P&#xE9;rez", "Jos\xC3\xA9 P\xC3\xA9rez"},
      {"&#8364; 100", "\xE2\x82\xAC 100"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#65;&#65;&#066;", "AAB"},
      {"&quot;a&apos; &lt;b&gt; &amp;c", "\"a' <b> &c"},
      {"&amp;lt;", "<"},
      {"sin referencias", "sin referencias"},
  };
  for (const Caso& c : casos) EXPECT_EQ(XMLUnescape(c.entrada), c.esperado) << c.entrada;
  for (const char* malo : {"&#;", "&#12a;", "&#xZZ;", "&#0;", "&#xD800;", "&#1114112;", "a &# b"}) {
    EXPECT_THROW(XMLUnescape(malo), std::invalid_argument) << malo;
  }
}

// A decoded character is read again with what follows it; a provider answer made of a long
// nest of such references, or of many escapes, must not cost a pass over the text for each one.
TEST(cfdUtils, XMLUnescapeOfLongNestsAndManyEscapes) {
  EXPECT_EQ(XMLUnescape("&#38;#38;#60;"), "<");
  EXPECT_EQ(XMLUnescape("&&#35;60;"), "<");
  std::string nido = "&#38;";
  for (int i = 0; i < 500000; ++i) nido += "#38;";
  EXPECT_EQ(XMLUnescape(nido + "EstatusUUID"), "&EstatusUUID");
  std::string escapes;
  for (int i = 0; i < 500000; ++i) escapes += "&amp;";
  EXPECT_EQ(XMLUnescape(escapes), std::string(500000, '&'));
  EXPECT_EQ(XMLEscape(std::string(500000, '<')).size(), 2000000u);
}

// The named references are replaced as five whole passes in a row would replace them: "&amp;lt;"
// ends as "<", "&amp;amp;" as "&amp;". Checked against those passes over texts made of the
// references' own letters.
TEST(cfdUtils, XMLUnescapeOfNamedReferencesIsFivePassesInARow) {
  const auto pasada = [](const std::string& t, const std::string& de, const std::string& a) {
    std::string r;
    std::size_t i = 0;
    for (std::size_t p = t.find(de); p != std::string::npos; p = t.find(de, i)) {
      r += t.substr(i, p - i) + a;
      i = p + de.size();
    }
    return r + t.substr(i);
  };
  const auto cinco = [&](std::string t) {
    for (const auto& [de, a] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"},
                                {"&lt;", "<"}, {"&gt;", ">"}})
      t = pasada(t, de, a);
    return t;
  };
  for (const char* t : {"&amp;lt;", "&amp;amp;lt;", "&amp;gt;&amp;&lt;", "&&lt;", "&amp;quot;", "&l&amp;t;", "x&amp;"})
    EXPECT_EQ(XMLUnescape(t), cinco(t)) << t;
  const std::string letras = "&&&&amplgtquos;;x";
  unsigned estado = 12345;
  for (int caso = 0; caso < 20000; ++caso) {
    std::string t;
    const int largo = static_cast<int>(estado % 24);
    for (int k = 0; k < largo; ++k) {
      estado = estado * 1103515245u + 12345u;
      t += letras[(estado >> 16) % letras.size()];
    }
    estado = estado * 1103515245u + 12345u;
    ASSERT_EQ(XMLUnescape(t), cinco(t)) << t;
  }
}

TEST(cfdUtils, XMLEscapeLeavesQuotes) {
  EXPECT_EQ(XMLEscape("a & \"b\" <c> 'd'"), "a &amp; \"b\" &lt;c&gt; 'd'");
  EXPECT_EQ(XMLUnescape(XMLEscape("<&amp;>")), "<&amp;>");
}

TEST(cfdUtils, Utf8AndWindows1252) {
  struct Caso { std::string texto; bool utf8; };
  const Caso casos[] = {
      {"PUBLICO", true},           {"P\xC3\x91" "BLICO", true}, {"P\xD1" "BLICO", false},
      {"\xC3", false},             {"\xC0\x80", false},         // truncated, overlong
      {"\xED\xA0\x80", false},     {"\xF4\x90\x80\x80", false}, // surrogate, past U+10FFFF
      {"\xE2\x82\xAC", true},      {"\xF0\x9F\x98\x80", true},
  };
  for (const Caso& c : casos) EXPECT_EQ(EsUtf8(c.texto), c.utf8) << c.texto;
  EXPECT_EQ(DeWindows1252("P\xD1" "BLICO \x80 \x81"), "P\xC3\x91" "BLICO \xE2\x82\xAC \xC2\x81");
}

TEST(cfdUtils, DocumentTypeDeclarationInTheProlog) {
  EXPECT_TRUE(TieneDTD("<!DOCTYPE a [<!ENTITY x \"y\">]><a/>"));
  EXPECT_TRUE(TieneDTD("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- c -->\n<!DOCTYPE a><a/>"));
  EXPECT_FALSE(TieneDTD("<?xml version=\"1.0\"?><a>&lt;!DOCTYPE</a>"));
  EXPECT_FALSE(TieneDTD("<a><!-- <!DOCTYPE a> --></a>"));
  EXPECT_FALSE(TieneDTD(""));
}

TEST(cfdUtils, BuscarFindsTheFirstOccurrenceAcrossItsPieces) {
  const std::size_t mega = std::size_t{1} << 20;
  std::string t(3 * mega, 'a');
  // One occurrence across the first piece's end, one inside the third piece.
  t.replace(mega - 2, 4, "XYZW");
  t.replace(2 * mega + 10, 4, "XYZW");
  EXPECT_EQ(Buscar(t, "XYZW"), mega - 2);
  EXPECT_EQ(Buscar(t, "XYZW", mega - 1), 2 * mega + 10);
  EXPECT_EQ(Buscar(t, "XYZWX"), std::string::npos);
  EXPECT_EQ(Buscar(t, "a", t.size()), std::string::npos);
  EXPECT_EQ(Buscar("", "a"), std::string::npos);
  EXPECT_EQ(TextBetween("XYZW", "XYZW", t).size(), mega + 8);
}

// A document carried as an element's content comes out as a parser of the answer reads it: each
// line end one LF (the answer's lines were ended CR LF), then each reference replaced once, so a CR
// written "&#13;" before a line end is one CR LF, never two line ends.
TEST(cfdUtils, ElContenidoDeUnElementoSeLeeComoLoLeeUnParser) {
  const std::size_t tramo = std::size_t{1} << 20;
  const struct {
    std::string contenido, texto;
  } casos[] = {
      {"a\r\nb", "a\nb"},
      {"a\rb\r", "a\nb\n"},
      {"a&#13;\r\nb", "a\r\nb"},
      {"a&#xD;&#10;b", "a\r\nb"},
      {"a&amp;#13;\r\nb", "a&#13;\nb"},
      {"&lt;t&gt; \r\n&lt;/t&gt;", "<t> \n</t>"},
      {"\r\n\r\n", "\n\n"},
      // A CR LF across the pieces the text is read in.
      {std::string(tramo - 1, 'a') + "\r\nb", std::string(tramo - 1, 'a') + "\nb"},
  };
  for (const auto& c : casos) EXPECT_EQ(pac::TextoDeContenidoXML(c.contenido), c.texto) << c.contenido.substr(0, 40);
}

// Every pass over a provider's answer after its last byte reads the call's deadline as it goes,
// within one long line or one long text as well: with a clock that moves a second at each reading
// and a deadline five seconds away, each stops within a few readings of it, never at the end of
// 32 MiB. A written file the deadline cut is left as it was, with nothing beside it.
TEST(cfdUtils, EveryPassOverALargeAnswerReadsTheDeadline) {
  CarpetaDePrueba dir;
  const std::size_t n = std::size_t{32} << 20;
  const std::string lineaLarga(n, 'a');
  const std::string ochoMiB(std::size_t{8} << 20, 'a');
  std::string lineas;
  for (std::size_t i = 0; i < n / 2; ++i) lineas += "a\n";
  std::string conDocumento = "<r>" + std::string(n, ' ') + "</r>";
  selvar::xml::XmlDocument documento;
  documento.LoadFromXML(conDocumento);
  conDocumento = std::string();
  const std::string archivo = dir / "destino.xml";
  struct Caso {
    const char* nombre;
    std::function<void()> pasada;
  };
  const Caso casos[] = {
      {"lineas de una linea larga", [&] { selvar::LineasCRLF(lineaLarga); }},
      {"lineas de muchas lineas", [&] { selvar::LineasCRLF(lineas); }},
      {"busqueda", [&] { Buscar(lineaLarga, "b"); }},
      {"texto entre marcas", [&] { TextAfter("a", lineaLarga); }},
      {"contenido de un elemento", [&] { pac::TextoDeContenidoXML(lineaLarga); }},
      {"escritura del documento", [&] { documento.XML(); }},
      // Its lines take four readings: the deadline falls while it is written.
      {"archivo cortado al escribirlo", [&] { SaveTextFile(archivo, ochoMiB); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaDePrueba::Escribir(archivo, "antes");
    RelojMonotono::time_point ahora{};
    int lecturas = 0;
    FijarRelojMonotono([&] {
      ++lecturas;
      return ahora += std::chrono::seconds(1);
    });
    {
      PlazoDeLlamada plazo(std::chrono::seconds(5));
      EXPECT_THROW(c.pasada(), PlazoAgotado);
      EXPECT_LE(lecturas, 8) << "it stopped at the first reading past the deadline";
    }
    FijarRelojMonotono({});
    EXPECT_EQ(CarpetaDePrueba::Leer(archivo), "antes");
    int archivos = 0;
    for ([[maybe_unused]] const auto& a : std::filesystem::directory_iterator(dir.Ruta())) ++archivos;
    EXPECT_EQ(archivos, 1) << "nothing left beside the file";
  }
  // Without a deadline the same passes run to their end.
  SaveTextFile(archivo, lineas);
  EXPECT_EQ(std::filesystem::file_size(archivo), n / 2 * 3);
}
