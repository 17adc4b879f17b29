#include "../support/EntornoPrueba.h"

#include "core/gui/TreeViewSubs.h"

#include <QTreeWidget>

namespace {

// A tree of two top-level items: "A" with children A1, A2, A3 (A2 with child A2a), and "B".
// Made before the tree, which needs the application.
struct ConAplicacion {
  ConAplicacion() { AsegurarAplicacion(); }
};

struct Arbol : ConAplicacion {
  Arbol() {
    arbol.setColumnCount(2);
    a = new QTreeWidgetItem(&arbol, {QStringLiteral("A"), QStringLiteral("1")});
    b = new QTreeWidgetItem(&arbol, {QStringLiteral("B"), QStringLiteral("2")});
    for (const char* n : {"A1", "A2", "A3"}) new QTreeWidgetItem(a, {QString::fromLatin1(n)});
    a2a = new QTreeWidgetItem(a->child(1), {QStringLiteral("A2a")});
  }
  QTreeWidget arbol;
  QTreeWidgetItem* a;
  QTreeWidgetItem* b;
  QTreeWidgetItem* a2a;
};

TEST(TreeViewSubs, PositionsAndTheWalkToANode) {
  Arbol t;
  EXPECT_EQ(PosicionDeNodo(t.a->child(0)), 1);
  EXPECT_EQ(PosicionDeNodo(t.a->child(2)), 3);
  EXPECT_EQ(PosicionDeNodo(t.b), 2);
  EXPECT_EQ(ElementoRaiz(&t.arbol), t.a);
  EXPECT_EQ(SiguienteHermano(&t.arbol, t.a), t.b);
  EXPECT_EQ(SiguienteHermano(&t.arbol, t.b), nullptr);
  EXPECT_EQ(PrimerHijo(&t.arbol, t.a), t.a->child(0));
  EXPECT_EQ(PrimerHijo(&t.arbol, t.b), nullptr);
  for (QTreeWidgetItem* n : {t.a, t.b, t.a->child(0), t.a->child(2), t.a2a}) EXPECT_EQ(ElementoDeNodo(&t.arbol, n), n);

  QTreeWidget vacio;
  EXPECT_EQ(ElementoDeNodo(&vacio, t.a2a), nullptr);
  EXPECT_EQ(ElementoRaiz(&vacio), nullptr);
}

TEST(TreeViewSubs, TablesStoreOnlyPositiveValues) {
  Arbol t;
  EXPECT_EQ(LeerColorSecundario(t.b), 0);
  GuardarColorSecundario(t.b, 7);
  EXPECT_EQ(LeerColorSecundario(t.b), 7);
  GuardarColorSecundario(t.b, -3);
  EXPECT_EQ(LeerColorSecundario(t.b), 0);
  GuardarColorPrimario(t.b, 0x00FF00);
  GuardarColorPrimario(t.b, 0);
  EXPECT_EQ(LeerColorPrimario(t.b), 0);
  GuardarColorPrimario(t.b, 0x123456);
  QuitarColorPrimario(t.b);
  EXPECT_EQ(LeerColorPrimario(t.b), 0);
  GuardarColorSecundario(t.b, 4);
  QuitarColorSecundario(t.b);
  EXPECT_EQ(LeerColorSecundario(t.b), 0);
  // Nothing fails on a missing item.
  GuardarColorPrimario(nullptr, 5);
  EXPECT_EQ(LeerColorSecundario(nullptr), 0);
}

TEST(TreeViewSubs, ColoursAreBlueGreenRed) {
  const struct {
    qint32 bgr;
    QColor color;
  } casos[] = {
      {0xFF0000, QColor(0, 0, 255)},
      {0x0000FF, QColor(255, 0, 0)},
      {0x00FF00, QColor(0, 255, 0)},
      {0x123456, QColor(0x56, 0x34, 0x12)},
  };
  for (const auto& c : casos) EXPECT_EQ(ColorDesdeBGR(c.bgr), c.color) << c.bgr;
}

TEST(TreeViewSubs, ColorearNodoPaintsAndKeepsTheSecondValue) {
  Arbol t;
  // The documents tree's call: the number of children as second value, the default colour.
  EXPECT_EQ(ColorearNodo(t.a, t.a->childCount()), 0);
  EXPECT_EQ(LeerColorPrimario(t.a), 0xFF0000);
  EXPECT_EQ(t.a->foreground(0).color(), QColor(Qt::blue));
  EXPECT_EQ(t.a->foreground(1).color(), QColor(Qt::blue));
  EXPECT_EQ(LeerColorSecundario(t.a), 3);

  // Without a second value it answers the stored one.
  EXPECT_EQ(ColorearNodo(t.a, std::nullopt, 0x0000FF), 3);
  EXPECT_EQ(t.a->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(ColorearNodo(t.a2a), 0);
  EXPECT_EQ(t.a2a->foreground(0).color(), QColor(Qt::blue));
  // Other nodes keep their look.
  EXPECT_EQ(t.b->foreground(0).style(), Qt::NoBrush);

  // A colour of 0 removes the node's colour.
  ColorearNodo(t.a, 1, 0);
  EXPECT_EQ(LeerColorPrimario(t.a), 0);
  EXPECT_EQ(t.a->foreground(0).style(), Qt::NoBrush);

  // A node outside any tree is left alone.
  QTreeWidgetItem suelto({QStringLiteral("x")});
  EXPECT_EQ(ColorearNodo(&suelto, 2), 0);
  EXPECT_EQ(LeerColorSecundario(&suelto), 0);
}

} // namespace
