/*
 * Lays captioned read-only boxes out in a grid, left to right, wrapping by width.
 */
#include "collections/gui/GrupoDeCajas.h"

#include "masterdata/gui/Controles.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

QGroupBox* GrupoDeCajas(QWidget* padre, const QString& titulo, const std::vector<CajaDeGrupo>& cajas, int pares) {
  auto* g = new QGroupBox(titulo, padre);
  auto* l = new QGridLayout(g);
  l->setVerticalSpacing(4);
  int fila = 0, par = 0;
  for (const CajaDeGrupo& c : cajas) {
    // With `pares` 2 and widths 1, 2, 1, each box gets its own row: the second does not fit beside
    // the first. `pares` must be at least 1.
    const int ancho = std::clamp(c.ancho, 1, pares);
    if (par + ancho > pares) ++fila, par = 0;
    auto* t = new QLineEdit(g);
    t->setObjectName(QString::fromLatin1(c.nombre));
    SoloLectura(t);
    l->addWidget(new QLabel(QString::fromUtf8(c.caption), g), fila, par * 2);
    // A box of width 2 spans three columns, covering the next pair's caption column too.
    l->addWidget(t, fila, par * 2 + 1, 1, ancho * 2 - 1);
    par += ancho;
    if (par == pares) ++fila, par = 0;
  }
  // The boxes share the width; the captions keep theirs.
  for (int p = 0; p < pares; ++p) l->setColumnStretch(p * 2 + 1, 1);
  return g;
}
