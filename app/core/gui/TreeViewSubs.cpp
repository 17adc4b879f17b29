/*
 * Walks a tree by first child and next sibling, and colours nodes through values kept in the
 * items' own data. Colouring first retraces the node's position from the root with the walk
 * functions, then stores the colour on the item found, reads it back and paints with what was
 * read. Values of 0 or less are dropped on storing and an absent value reads as 0, so 0 stands for
 * no colour.
 */
#include "core/gui/TreeViewSubs.h"

#include <QTreeWidget>
#include <vector>

namespace {

// The two tables live in the items' own data, so they go with the item when it is deleted.
constexpr int kRolPrimario = Qt::UserRole + 0x7101;
constexpr int kRolSecundario = Qt::UserRole + 0x7102;

// Clears the role first, so storing 0 or a negative number removes the old value; the Quitar
// functions rely on this.
void Guardar(QTreeWidgetItem* elemento, int rol, qint32 valor) {
  if (!elemento) return;
  elemento->setData(0, rol, QVariant());
  if (valor > 0) elemento->setData(0, rol, valor);
}

qint32 Leer(const QTreeWidgetItem* elemento, int rol) {
  return elemento ? elemento->data(0, rol).toInt() : 0;
}

} // namespace

QTreeWidgetItem* SiguienteElemento(QTreeWidget* arbol, QTreeWidgetItem* elemento, Relacion relacion) {
  switch (relacion) {
  case Relacion::Raiz:
    return arbol && arbol->topLevelItemCount() > 0 ? arbol->topLevelItem(0) : nullptr;
  case Relacion::Hijo:
    return elemento && elemento->childCount() > 0 ? elemento->child(0) : nullptr;
  case Relacion::Siguiente: {
    if (!elemento) return nullptr;
    if (QTreeWidgetItem* padre = elemento->parent()) {
      const int i = padre->indexOfChild(elemento);
      return i + 1 < padre->childCount() ? padre->child(i + 1) : nullptr;
    }
    // Top-level items have no parent, so their siblings come from the tree: the one given, or else
    // the item's own.
    QTreeWidget* dueno = arbol ? arbol : elemento->treeWidget();
    if (!dueno) return nullptr;
    const int i = dueno->indexOfTopLevelItem(elemento);
    // An item of another tree has index -1; without the i >= 0 test, i + 1 would be 0 and yield
    // the first item.
    return i >= 0 && i + 1 < dueno->topLevelItemCount() ? dueno->topLevelItem(i + 1) : nullptr;
  }
  }
  return nullptr;
}

QTreeWidgetItem* PrimerHijo(QTreeWidget* arbol, QTreeWidgetItem* elemento) {
  return SiguienteElemento(arbol, elemento, Relacion::Hijo);
}

QTreeWidgetItem* SiguienteHermano(QTreeWidget* arbol, QTreeWidgetItem* elemento) {
  return SiguienteElemento(arbol, elemento, Relacion::Siguiente);
}

QTreeWidgetItem* ElementoRaiz(QTreeWidget* arbol) { return SiguienteElemento(arbol, nullptr, Relacion::Raiz); }

qint16 PosicionDeNodo(const QTreeWidgetItem* nodo) {
  if (!nodo) return 0;
  int indice = 0;
  if (const QTreeWidgetItem* padre = nodo->parent()) indice = padre->indexOfChild(const_cast<QTreeWidgetItem*>(nodo));
  else if (const QTreeWidget* arbol = nodo->treeWidget())
    indice = arbol->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(nodo));
  // A detached node, with neither parent nor tree, keeps index 0 and gets position 1.
  return static_cast<qint16>(qMax(indice, 0) + 1);
}

QTreeWidgetItem* ElementoDeNodo(QTreeWidget* arbol, const QTreeWidgetItem* nodo) {
  if (!nodo) return nullptr;
  std::vector<qint16> posiciones; // level 1 (the node) first
  for (const QTreeWidgetItem* n = nodo; n; n = n->parent()) posiciones.push_back(PosicionDeNodo(n));
  QTreeWidgetItem* elemento = ElementoRaiz(arbol);
  // Read from the top level down. A node that is the second child of the third top-level item
  // gives {2, 3}: two steps across, down to the first child, one step across. If the tree runs out
  // of siblings or children, elemento turns null and both loops stop.
  for (auto nivel = posiciones.rbegin(); elemento && nivel != posiciones.rend(); ++nivel) {
    for (int k = 1; elemento && k < *nivel; ++k) elemento = SiguienteHermano(arbol, elemento);
    if (elemento && std::next(nivel) != posiciones.rend()) elemento = PrimerHijo(arbol, elemento);
  }
  return elemento;
}

void GuardarColorPrimario(QTreeWidgetItem* elemento, qint32 valor) { Guardar(elemento, kRolPrimario, valor); }
void GuardarColorSecundario(QTreeWidgetItem* elemento, qint32 valor) { Guardar(elemento, kRolSecundario, valor); }
void QuitarColorPrimario(QTreeWidgetItem* elemento) { Guardar(elemento, kRolPrimario, 0); }
void QuitarColorSecundario(QTreeWidgetItem* elemento) { Guardar(elemento, kRolSecundario, 0); }
qint32 LeerColorPrimario(const QTreeWidgetItem* elemento) { return Leer(elemento, kRolPrimario); }
qint32 LeerColorSecundario(const QTreeWidgetItem* elemento) { return Leer(elemento, kRolSecundario); }

// The lowest byte is red: 0x0080FF gives red 255, green 128, blue 0.
QColor ColorDesdeBGR(qint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

qint32 ColorearNodo(QTreeWidgetItem* nodo, std::optional<qint32> segundo, qint32 color) {
  if (!nodo) return 0;
  QTreeWidget* arbol = nodo->treeWidget();
  QTreeWidgetItem* elemento = ElementoDeNodo(arbol, nodo);
  if (!elemento) return 0;
  GuardarColorPrimario(elemento, color);
  qint32 resultado = 0;
  if (segundo) GuardarColorSecundario(elemento, *segundo);
  else resultado = LeerColorSecundario(elemento);
  // A colour of 0 or less was not stored, so this reads 0 and the empty brush puts the text back
  // to the default colour.
  const qint32 guardado = LeerColorPrimario(elemento);
  for (int c = 0; c < qMax(1, elemento->columnCount()); ++c)
    elemento->setForeground(c, guardado > 0 ? QBrush(ColorDesdeBGR(guardado)) : QBrush());
  if (arbol) arbol->viewport()->update();
  return resultado;
}
