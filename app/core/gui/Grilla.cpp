#include "core/gui/Grilla.h"

#include "core/Recordset.h"
#include "core/gui/GeneralVentanas.h"

#include <QHeaderView>
#include <QKeyEvent>

Grilla::Grilla(QWidget* padre) : QTableWidget(padre) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  // The last shown column takes what is left of the grid's width.
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QTableWidget::cellClicked, this, [this] { emit Click(); });
  connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit DobleClick(); });
}

void Grilla::CargarRecordset(const Recordset& datos) {
  clear();
  setColumnas(datos.Columnas() + 1);
  setFilas(datos.Filas() + 1);
  for (int c = 0; c < datos.Columnas(); ++c) setTexto(0, c + 1, datos.NombresColumnas()[c]);
  for (int f = 0; f < datos.Filas(); ++f)
    for (int c = 0; c < datos.Columnas(); ++c) setTexto(f + 1, c + 1, datos.Campo(f, c).Texto());
  // The fixed column only marks the current row; it carries no numbers.
  for (int f = 0; f < rowCount(); ++f) setVerticalHeaderItem(f, new QTableWidgetItem(QString()));
  if (datos.Filas() > 0) setFilaActual(1);
}

QString Grilla::Texto(int fila, int columna) const {
  const QTableWidgetItem* i = fila == 0 ? horizontalHeaderItem(columna - 1) : item(fila - 1, columna - 1);
  return i ? i->text() : QString();
}

void Grilla::setTexto(int fila, int columna, const QString& texto) {
  if (columna < 1 || columna >= Columnas() || fila < 0 || fila >= Filas()) return;
  if (fila == 0) {
    QTableWidgetItem* h = horizontalHeaderItem(columna - 1);
    if (!h) setHorizontalHeaderItem(columna - 1, h = new QTableWidgetItem);
    h->setText(texto);
    return;
  }
  QTableWidgetItem* i = item(fila - 1, columna - 1);
  if (!i) setItem(fila - 1, columna - 1, i = new QTableWidgetItem);
  i->setText(texto);
}

void Grilla::setAnchoColumna(int columna, int twips) {
  if (columna == 0) {
    verticalHeader()->setFixedWidth(Twips(twips));
    verticalHeader()->setVisible(twips > 0);
    return;
  }
  setColumnHidden(columna - 1, twips <= 0);
  if (twips > 0) setColumnWidth(columna - 1, Twips(twips));
}

int Grilla::AnchoColumna(int columna) const {
  if (columna == 0) return verticalHeader()->isVisible() ? verticalHeader()->width() * 15 : 0;
  return isColumnHidden(columna - 1) ? 0 : columnWidth(columna - 1) * 15;
}

void Grilla::setAlineacion(int columna, Qt::Alignment alineacion) {
  for (int f = 0; f < rowCount(); ++f)
    if (QTableWidgetItem* i = item(f, columna - 1)) i->setTextAlignment(alineacion);
}

void Grilla::setEncabezadoResaltado(int columna) {
  QTableWidgetItem* h = horizontalHeaderItem(columna - 1);
  if (!h) return;
  QFont f = h->font();
  f.setBold(true);
  h->setFont(f);
  h->setTextAlignment(Qt::AlignCenter);
}

int Grilla::BuscarFila(const QString& texto, int desde, int columna) const {
  for (int f = qMax(1, desde); f < Filas(); ++f)
    if (Texto(f, columna).startsWith(texto, Qt::CaseInsensitive)) return f;
  return -1;
}

void Grilla::setFilaActual(int fila) {
  if (fila < 1 || fila >= Filas()) return;
  // The first visible column: the current cell must not sit in a hidden one.
  int columna = 0;
  while (columna < columnCount() - 1 && isColumnHidden(columna)) ++columna;
  setCurrentCell(fila - 1, columna);
}

void Grilla::setFilaSuperior(int fila) {
  if (fila < 1 || fila >= Filas()) return;
  scrollTo(model()->index(fila - 1, qMax(0, currentColumn())), QAbstractItemView::PositionAtTop);
}

void Grilla::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    emit Enter();
    return;
  }
  QTableWidget::keyPressEvent(evento);
}
