#pragma once
#include <QColor>
#include <QtGlobal>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// Tree helpers: walking a tree by sibling positions, and two colour tables kept on the items
// themselves (a value of 0 or less is never stored). Colours are numbers in the blue-green-red
// order: 0xFF0000 is blue, 0x0000FF red.

// The standard relations of a tree walk.
enum class Relacion { Raiz = 0, Siguiente = 1, Hijo = 4 };
// The item related to `elemento` (Raiz ignores it); nullptr when there is none.
QTreeWidgetItem* SiguienteElemento(QTreeWidget* arbol, QTreeWidgetItem* elemento, Relacion relacion);
QTreeWidgetItem* PrimerHijo(QTreeWidget* arbol, QTreeWidgetItem* elemento);
QTreeWidgetItem* SiguienteHermano(QTreeWidget* arbol, QTreeWidgetItem* elemento);
QTreeWidgetItem* ElementoRaiz(QTreeWidget* arbol);

// The node's position among its siblings, from 1.
qint16 PosicionDeNodo(const QTreeWidgetItem* nodo);
// The item reached in `arbol` by following the node's sibling positions from the first
// top-level item down; nullptr for an empty tree or no node.
QTreeWidgetItem* ElementoDeNodo(QTreeWidget* arbol, const QTreeWidgetItem* nodo);

void GuardarColorPrimario(QTreeWidgetItem* elemento, qint32 valor);
void GuardarColorSecundario(QTreeWidgetItem* elemento, qint32 valor);
void QuitarColorPrimario(QTreeWidgetItem* elemento);
void QuitarColorSecundario(QTreeWidgetItem* elemento);
// 0 when the item has none.
qint32 LeerColorPrimario(const QTreeWidgetItem* elemento);
qint32 LeerColorSecundario(const QTreeWidgetItem* elemento);

// A blue-green-red number as a Qt colour.
QColor ColorDesdeBGR(qint32 bgr);

// Stores `color` for the node and paints the node's text in it. Without `segundo`, returns the
// value stored for the node in the second table; with it, stores it and returns 0.
qint32 ColorearNodo(QTreeWidgetItem* nodo, std::optional<qint32> segundo = std::nullopt, qint32 color = 0xFF0000);
