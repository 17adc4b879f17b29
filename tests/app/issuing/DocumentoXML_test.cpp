// The stored XML read into the viewer's tree: the declaration as a node, nothing read from
// outside the stored bytes.
#include "issuing/DocumentoXML.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Tipo = DocumentoXML::Nodo::Tipo;

TEST(DocumentoXML, DeclarationWithItsPseudoAttributes) {
  struct Caso {
    QByteArray xml;
    std::vector<std::pair<QString, QString>> atributos;  // empty: no declaration node
  } const casos[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r/>",
       {{"version", "1.0"}, {"encoding", "UTF-8"}, {"standalone", "yes"}}},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<r/>\r\n", {{"version", "1.0"}}},
      {"<r/>", {}},
  };
  // The second input starts with a UTF-8 byte order mark and breaks its lines with CRLF. Neither
  // may leave a node behind: the root still has exactly two children, the declaration and the
  // element r.
  for (const Caso& c : casos) {
    DocumentoXML d;
    ASSERT_TRUE(d.Cargar(c.xml)) << c.xml.toStdString();
    const auto& hijos = d.Raiz().hijos;
    if (c.atributos.empty()) {
      ASSERT_EQ(hijos.size(), 1u);
      EXPECT_EQ(hijos[0]->tipo, Tipo::Elemento);
      continue;
    }
    ASSERT_EQ(hijos.size(), 2u);
    EXPECT_EQ(hijos[0]->tipo, Tipo::Instruccion);
    EXPECT_EQ(hijos[0]->nombre, QStringLiteral("xml"));
    EXPECT_EQ(hijos[0]->atributos, c.atributos);
    EXPECT_EQ(hijos[0]->padre, &d.Raiz());
  }
}

TEST(DocumentoXML, NothingOutsideTheBytesIsRead) {
  QTemporaryDir dir;
  const QString secreto = dir.filePath(QStringLiteral("secreto.txt"));
  {
    QFile f(secreto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CONTENIDO-PRIVADO");
  }
  const QByteArray xml = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secreto.toUtf8() +
                         "\">]><r a=\"1\">&x;<!-- c --><?otra instr?></r>";
  DocumentoXML d;
  ASSERT_TRUE(d.Cargar(xml));
  ASSERT_EQ(d.Raiz().hijos.size(), 1u);
  const DocumentoXML::Nodo& r = *d.Raiz().hijos[0];
  // A std::function, since the lambda calls itself by name. It goes down to every depth, because
  // text taken from the file could hang from any node below r.
  std::function<void(const DocumentoXML::Nodo&)> revisar = [&](const DocumentoXML::Nodo& n) {
    EXPECT_FALSE(n.texto.contains(QStringLiteral("CONTENIDO-PRIVADO")));
    for (const auto& h : n.hijos) revisar(*h);
  };
  revisar(r);
  // Whatever stands for the reference to x keeps its place as the first child, so the comment is
  // at index 1 and the instruction at index 2.
  ASSERT_EQ(r.hijos.size(), 3u);
  EXPECT_EQ(r.hijos[1]->nombre, QStringLiteral("#comment"));
  EXPECT_EQ(r.hijos[2]->tipo, Tipo::Instruccion);
  EXPECT_EQ(r.hijos[2]->nombre, QStringLiteral("otra"));
}

// One object is loaded three times, so each result must replace the one before: a tree, then a
// failure with no tree, then a tree without failure.
TEST(DocumentoXML, TheFirstErrorIsKeptAndTheTreeEmptied) {
  DocumentoXML d;
  ASSERT_TRUE(d.Cargar("<a><b/></a>"));
  EXPECT_FALSE(d.Cargar("<a>\n<b>\n</a>\n<c"));
  EXPECT_TRUE(d.Raiz().hijos.empty());
  EXPECT_EQ(d.Falla().linea, 3);
  EXPECT_TRUE(d.Falla().razon.startsWith(QStringLiteral("Opening and ending tag mismatch"))) << d.Falla().razon.toStdString();
  // A good document afterwards clears the failure.
  EXPECT_TRUE(d.Cargar("<a/>"));
  EXPECT_EQ(d.Falla().codigo, 0);
}

} // namespace
