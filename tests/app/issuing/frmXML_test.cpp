// The stored-XML viewer driven through its control names: the tree of an invoice's and a
// receipt's stored XML, levels added on expansion, damaged documents reported.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/General.h"
#include "issuing/gui/frmXML.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Declaration, a top-level comment, attributes with namespaces, a comment inside an element and
// an element chain five levels deep.
const QByteArray kFactura =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- copia del emisor -->\r\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Serie=\"A\" Folio=\"123\">\r\n"
    "  <cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"Ñandú &amp; Cía\"/>\r\n"
    "  <cfdi:Conceptos>\r\n"
    "    <cfdi:Concepto Descripcion=\"Servicio\"><!-- interno --><a><b><c>texto</c></b></a></cfdi:Concepto>\r\n"
    "  </cfdi:Conceptos>\r\n"
    "</cfdi:Comprobante>\r\n";

// What the tests compare of a tree item: its text, its key and the name of its picture.
struct Nodo {
  QString texto, clave, imagen;
};

// Text, key and picture all come from column 0, the last two from the window's own data roles.
Nodo Ver(const QTreeWidgetItem* i) {
  return {i->text(0), i->data(0, frmXML::kRolClave).toString(), i->data(0, frmXML::kRolImagen).toString()};
}

// "text[key,picture]" of the item's children, joined by " | ".
QString Hijos(const QTreeWidgetItem* item) {
  // Reads one level and expands nothing, so it shows just what the window has loaded so far.
  QStringList r;
  for (int i = 0; i < item->childCount(); ++i) {
    const Nodo n = Ver(item->child(i));
    r << n.texto + u'[' + n.clave + u',' + n.imagen + u']';
  }
  return r.join(QStringLiteral(" | "));
}

int Cuenta(const QTreeWidget* arbol) {
  int total = 0;
  // A `std::function` because the lambda calls itself through the captured reference. Collapsed
  // items count too, so the total changes only when items are added or removed.
  std::function<void(const QTreeWidgetItem*)> contar = [&](const QTreeWidgetItem* i) {
    ++total;
    for (int k = 0; k < i->childCount(); ++k) contar(i->child(k));
  };
  for (int k = 0; k < arbol->topLevelItemCount(); ++k) contar(arbol->topLevelItem(k));
  return total;
}

// Finds only items already in the tree: a null result may mean that the level holding the text was
// not loaded yet. With several matches the first is returned.
QTreeWidgetItem* Buscar(const QTreeWidget* arbol, const QString& texto) {
  const auto encontrados = arbol->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
  return encontrados.isEmpty() ? nullptr : encontrados.first();
}

class frmXMLTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
  }
  QString Archivo(const QByteArray& bytes) {
    // Each call overwrites the same file. It is closed, and so flushed, when `f` goes out of
    // scope, before the caller reads it by the returned path.
    const QString ruta = Datos() + QStringLiteral("/origen.xml");
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return ruta;
  }
  // A null pointer leaves the sale without a stored document, while a pointer to an empty array
  // stores an empty one; the tests expect a different outcome for each.
  qint32 Venta(const QByteArray* xml, const QString& serie = QStringLiteral("A"), qint32 folio = 123) {
    Ventas v;
    v.setSerie(serie);
    v.setFolio(folio);
    EXPECT_TRUE(v.Grabar());
    if (xml) {
      EXPECT_TRUE(v.GrabarArchivoXML(Archivo(*xml)));
    }
    return v.Id();
  }
  std::unique_ptr<frmXML> Abrir(const QString& comprobante, qint32 id) {
    auto w = std::make_unique<frmXML>();
    // Type and Id are set before `show`, and callers read the tree as soon as this returns. For
    // "RECIBO" the Id passed to setId_Venta is the receipt's.
    w->setComprobante(comprobante);
    w->setId_Venta(id);
    w->show();
    return w;
  }
  static QString Copia() { return ObtenerCarpetaTemporal() + QStringLiteral("/comprobante.xml"); }
};

TEST_F(frmXMLTest, InvoiceTreeLevelByLevel) {
  auto w = Abrir(QStringLiteral("FACTURA"), Venta(&kFactura));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Factura A123"));
  auto* arbol = Control<QTreeWidget>(*w, QStringLiteral("tvwXMLDoc"));
  ASSERT_EQ(arbol->topLevelItemCount(), 3);
  const QTreeWidgetItem* declaracion = arbol->topLevelItem(0);
  // Text, key and picture run together: "xml", "n1" and "procinstr". Keys are a letter for the
  // kind and a number counted separately for each kind.
  EXPECT_EQ(Ver(declaracion).texto + Ver(declaracion).clave + Ver(declaracion).imagen, QStringLiteral("xmln1procinstr"));
  EXPECT_EQ(Hijos(declaracion), QStringLiteral("version[a1,attribute] | encoding[a2,attribute]"));
  EXPECT_EQ(Hijos(declaracion->child(0)), QStringLiteral("1.0[t1,text]"));
  EXPECT_EQ(Hijos(declaracion->child(1)), QStringLiteral("UTF-8[t2,text]"));
  const QTreeWidgetItem* comentario = arbol->topLevelItem(1);
  EXPECT_EQ(Ver(comentario).texto, QStringLiteral(" copia del emisor "));
  EXPECT_EQ(Ver(comentario).clave + Ver(comentario).imagen, QStringLiteral("c1comment"));
  EXPECT_EQ(comentario->childCount(), 0);
  QTreeWidgetItem* raiz = arbol->topLevelItem(2);
  // The root's attributes go on from the declaration's a1 and a2, and its child elements come
  // after its four attributes, at positions 4 and 5.
  EXPECT_EQ(Hijos(raiz), QStringLiteral("xmlns:cfdi[a3,attribute] | Version[a4,attribute] | Serie[a5,attribute] | "
                                        "Folio[a6,attribute] | cfdi:Emisor[n3,node] | cfdi:Conceptos[n4,node]"));
  EXPECT_EQ(Hijos(raiz->child(0)), QStringLiteral("http://www.sat.gob.mx/cfd/3[t3,text]"));
  // Deeper levels wait for an expansion.
  EXPECT_EQ(raiz->child(4)->childCount(), 0);
  EXPECT_EQ(raiz->child(5)->childCount(), 0);

  // Expanding the root fills its child elements. Numbers are given in the order of loading: t1 and
  // t2 belong to the declaration, t3 to t6 to the root's attributes, t7 to Rfc, and so t8 to
  // Nombre.
  raiz->setExpanded(true);
  EXPECT_EQ(Hijos(raiz->child(4)), QStringLiteral("Rfc[a7,attribute] | Nombre[a8,attribute]"));
  EXPECT_EQ(Hijos(raiz->child(4)->child(1)), QStringLiteral("Ñandú & Cía[t8,text]"));
  EXPECT_EQ(Hijos(raiz->child(5)), QStringLiteral("cfdi:Concepto[n5,node]"));
  // Counted after the first expansion, so a level loaded twice would show as a higher total.
  const int antes = Cuenta(arbol);
  raiz->setExpanded(false);
  raiz->setExpanded(true);
  EXPECT_EQ(Cuenta(arbol), antes) << "a second expansion adds nothing";

  // The copy that is parsed exists while the window is open, and only it.
  EXPECT_TRUE(QFile::exists(Copia()));
  EXPECT_FALSE(QFile::exists(ObtenerCarpetaTemporal() + QStringLiteral("/temp_fact.xml")));
  // The window object is still alive after this click, so the copy has to go when the window
  // closes and not when it is destroyed.
  Control<QPushButton>(*w, QStringLiteral("cmdSalir"))->click();
  EXPECT_FALSE(QFile::exists(Copia()));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(frmXMLTest, ExpandAllReachesTheDeepestTextAndCollapseRemovesNothing) {
  auto w = Abrir(QStringLiteral("FACTURA"), Venta(&kFactura));
  auto* arbol = Control<QTreeWidget>(*w, QStringLiteral("tvwXMLDoc"));
  // One click must load every missing level: "texto" lies under c, b, a and cfdi:Concepto, none of
  // which is in the tree when the window opens.
  Control<QPushButton>(*w, QStringLiteral("cmdExpandAll"))->click();
  const QTreeWidgetItem* texto = Buscar(arbol, QStringLiteral("texto"));
  ASSERT_NE(texto, nullptr);
  EXPECT_EQ(Ver(texto).imagen, QStringLiteral("text"));
  EXPECT_EQ(Ver(texto->parent()).texto, QStringLiteral("c"));
  const QTreeWidgetItem* interno = Buscar(arbol, QStringLiteral(" interno "));
  ASSERT_NE(interno, nullptr);
  EXPECT_EQ(Ver(interno).imagen, QStringLiteral("comment"));
  EXPECT_EQ(interno->childCount(), 0);
  // Items without children are left out, as they have nothing to expand.
  for (QTreeWidgetItem* i : arbol->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
    if (i->childCount() > 0) {
      EXPECT_TRUE(i->isExpanded()) << i->text(0).toStdString();
    }
  const int total = Cuenta(arbol);

  Control<QPushButton>(*w, QStringLiteral("cmdCollapseAll"))->click();
  // Collapsing only hides: the levels loaded stay in the tree.
  EXPECT_EQ(Cuenta(arbol), total);
  for (QTreeWidgetItem* i : arbol->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
    EXPECT_FALSE(i->isExpanded()) << i->text(0).toStdString();

  // Pictures are saved only when this variable names a folder; an ordinary run ends the test here.
  if (const QByteArray carpeta = qgetenv("QUENTA_CAPTURAS"); !carpeta.isEmpty()) {
    Control<QPushButton>(*w, QStringLiteral("cmdExpandAll"))->click();
    w->resize(900, 700);
    w->grab().save(QString::fromLocal8Bit(carpeta) + QStringLiteral("/frmXML.png"));
    // A sealed invoice as the library writes it, its root expanded once.
    QFile muestra(QStringLiteral(QUENTA_TEST_DATA "/samples/cfdi33_ingreso_descuentos_signed.xml"));
    ASSERT_TRUE(muestra.open(QIODevice::ReadOnly));
    const QByteArray xml = muestra.readAll();
    // Both windows would use the one path of Copia(), so the first is destroyed before the second
    // opens.
    w.reset();
    auto real = Abrir(QStringLiteral("FACTURA"), Venta(&xml, QStringLiteral("F"), 123));
    auto* a = Control<QTreeWidget>(*real, QStringLiteral("tvwXMLDoc"));
    // The root element is the last top-level item, whatever declaration or comments come before
    // it.
    a->topLevelItem(a->topLevelItemCount() - 1)->setExpanded(true);
    real->resize(900, 700);
    real->grab().save(QString::fromLocal8Bit(carpeta) + QStringLiteral("/frmXML_factura.png"));
  }
}

TEST_F(frmXMLTest, DamagedDocumentsAreReported) {
  struct Caso {
    const char* nombre;
    // The binary case gives its length, 13, which is twelve characters and the terminating zero.
    // Without it the array would end at its first byte, a zero, and repeat the empty case.
    QByteArray xml;
  } const casos[] = {
      {"unclosed element", "<cfdi:Comprobante xmlns:cfdi=\"x\"><a></cfdi:Comprobante>"},
      {"cut in storage", kFactura.left(kFactura.size() / 2)},
      {"empty", QByteArray()},
      {"binary", QByteArray("\x00\x01\xff\xfe garbage", 13)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The box of the previous case is cleared, so the count of one below belongs to this case
    // alone.
    dialogos->Limpiar();
    auto w = Abrir(QStringLiteral("FACTURA"), Venta(&c.xml));
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    const auto& d = dialogos->Mostrados()[0];
    EXPECT_EQ(d.titulo, QStringLiteral("Error en análisis de XML"));
    EXPECT_EQ(d.icono, Mensajes::Icono::Exclamacion);
    // The pattern fixes the layout and leaves the parser's values open. The code may be negative
    // but not 0, the line and position may be 0, and the reason must have some text.
    static const QRegularExpression forma(QStringLiteral(
        "^Error al analizar el archivo XML\r\n\r\nCodigo Error: -?[1-9][0-9]*\r\nNº de línea: [0-9]+\r\n"
        "Posicion en la línea: [0-9]+\r\nRazón: .+\r\n$"));
    EXPECT_TRUE(forma.match(d.texto).hasMatch()) << d.texto.toStdString();
    auto* arbol = Control<QTreeWidget>(*w, QStringLiteral("tvwXMLDoc"));
    // The placeholder is the only item: nothing read before the error stays in the tree.
    ASSERT_EQ(Cuenta(arbol), 1);
    EXPECT_EQ(arbol->topLevelItem(0)->text(0), QStringLiteral("<NO SE ENCONTRÓ EL COMPROBANTE XML"));
    // The buttons act on the placeholder alone.
    Control<QPushButton>(*w, QStringLiteral("cmdExpandAll"))->click();
    Control<QPushButton>(*w, QStringLiteral("cmdCollapseAll"))->click();
    EXPECT_EQ(Cuenta(arbol), 1);
  }
}

TEST_F(frmXMLTest, UnclosedElementNamesLineAndReason) {
  const QByteArray xml = "<?xml version=\"1.0\"?>\n<r>\n  <a>\n</r>\n";
  auto w = Abrir(QStringLiteral("FACTURA"), Venta(&xml));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  const QString texto = dialogos->Mostrados()[0].texto;
  EXPECT_TRUE(texto.contains(QStringLiteral("Nº de línea: 4\r\n"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("Razón: Opening and ending tag mismatch"))) << texto.toStdString();
}

TEST_F(frmXMLTest, ReceiptAndMissingDocuments) {
  // Without a declaration the root is the only top-level item, and the attribute keys start at a1
  // with its own.
  const QByteArray xml = "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" TipoDeComprobante=\"P\"/>";
  Recibos r;
  // The receipt hangs from a sale without a document, so the tree shown can only come from the
  // receipt's own XML.
  r.setId_Factura(Venta(nullptr));
  r.setSerie(QStringLiteral("R"));
  r.setFolio(QStringLiteral("15"));
  ASSERT_TRUE(r.Grabar());
  ASSERT_TRUE(r.GrabarArchivoXML(Archivo(xml)));
  auto w = Abrir(QStringLiteral("RECIBO"), r.Id());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Recibo de pago R15"));
  auto* arbol = Control<QTreeWidget>(*w, QStringLiteral("tvwXMLDoc"));
  ASSERT_EQ(arbol->topLevelItemCount(), 1);
  EXPECT_EQ(Hijos(arbol->topLevelItem(0)),
            QStringLiteral("xmlns:cfdi[a1,attribute] | TipoDeComprobante[a2,attribute]"));

  // A sale without a stored XML, and a row that does not exist: the placeholder, no box.
  for (qint32 id : {Venta(nullptr, QString(), 7), qint32{9999}}) {
    auto v = Abrir(QStringLiteral("FACTURA"), id);
    auto* a = Control<QTreeWidget>(*v, QStringLiteral("tvwXMLDoc"));
    ASSERT_EQ(Cuenta(a), 1);
    EXPECT_EQ(a->topLevelItem(0)->text(0), QStringLiteral("<NO SE ENCONTRÓ EL COMPROBANTE XML"));
  }
  // A document that is absent is not an error, unlike a damaged one; this also covers the receipt
  // opened above.
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace
