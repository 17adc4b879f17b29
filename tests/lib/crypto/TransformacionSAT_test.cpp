/*
 * Holds CadenaOriginalSAT to the output of xsltproc running the 3.3 stylesheet on the same
 * document. Each file is read twice, once parsed here with libxml2 and once by the external
 * program from its path, and the two strings must match byte for byte. NormalizarEspacios is
 * checked apart, on literals.
 */
#include "engine/TransformacionSAT.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "Oraculo.h"

using namespace selvar;

namespace {

struct LiberaDoc { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
using DocPtr = std::unique_ptr<xmlDoc, LiberaDoc>;

// Gives a null pointer when the text is not well-formed, so callers assert on it before use.
// XML_PARSE_NONET keeps the parser from fetching anything over the network.
DocPtr Analizar(const std::string& xml) {
  return DocPtr(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
}

std::string Xsltproc(const std::string& archivo) {
  return oraculo::Ejecutar("xsltproc " + oraculo::Datos("sat/xslt/cadenaoriginal_3_3.xslt") + " " + archivo +
                           " 2>/dev/null");
}

}  // namespace

TEST(TransformacionSAT, IgualAXsltprocEnCadaMuestra) {
  int muestras = 0;
  for (const auto& e : std::filesystem::directory_iterator(oraculo::Datos("samples"))) {
    if (e.path().extension() != ".xml") continue;
    SCOPED_TRACE(e.path().filename().string());
    const DocPtr doc = Analizar(oraculo::Leer(e.path().string()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(CadenaOriginalSAT(doc.get()), Xsltproc(e.path().string()));
    ++muestras;
  }
  // Without a minimum, a folder emptied of samples would pass with nothing compared.
  EXPECT_GE(muestras, 8);
}

TEST(TransformacionSAT, NormalizarEspacios) {
  EXPECT_EQ(NormalizarEspacios("  a \t\r\n b  c "), "a b c");
  EXPECT_EQ(NormalizarEspacios(" \t "), "");
  EXPECT_EQ(NormalizarEspacios("a | b"), "a | b");
}

// Every construct of the transform at once: see the comment in the file.
TEST(TransformacionSAT, IgualAXsltprocConTodosLosComplementos) {
  const std::string archivo = std::string(QUENTA_SOURCE_DIR) + "/tests/lib/crypto/datos/complementos.xml";
  const DocPtr doc = Analizar(oraculo::Leer(archivo));
  ASSERT_TRUE(doc);
  const std::string esperada = Xsltproc(archivo);
  ASSERT_NE(esperada.find("|F-1texto   sueltoy más||"), std::string::npos);  // the oracle saw it all
  EXPECT_EQ(CadenaOriginalSAT(doc.get()), esperada);
}
