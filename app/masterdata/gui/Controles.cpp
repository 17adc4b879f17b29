/*
 * Provides the grid layout, the pending label and the button lock that the master-data windows
 * share. FormatearGrilla prepares the grid before it has rows and AlinearFilas finishes it
 * afterwards, both from the same column list. Entry 0 of that list is grid column 1, since column
 * 0 is the fixed one.
 */
#include "masterdata/gui/Controles.h"

#include "core/gui/Grilla.h"

#include <QHeaderView>
#include <QLabel>
#include <algorithm>

namespace {

// Watches one button and turns it off again whenever it gets enabled without permission. It is the
// button's child, so Qt deletes both together.
class SiempreApagado final : public QObject {
public:
  SiempreApagado(QPushButton* boton, std::function<bool()> permitido)
      : QObject(boton), boton_(boton), permitido_(std::move(permitido)) {}

protected:
  bool eventFilter(QObject*, QEvent* evento) override {
    // Disabling the button raises another EnabledChange, but by then isEnabled is false and the
    // chain ends there.
    if (evento->type() == QEvent::EnabledChange && boton_->isEnabled() && !permitido_()) boton_->setEnabled(false);
    return false;
  }

private:
  QPushButton* boton_;
  std::function<bool()> permitido_;
};

} // namespace

void MantenerDeshabilitado(QPushButton* boton, std::function<bool()> permitido) {
  // The filter sees only later changes, so the present state is settled first, and before
  // `permitido` is moved away.
  if (!permitido()) boton->setEnabled(false);
  boton->installEventFilter(new SiempreApagado(boton, std::move(permitido)));
}

void FormatearGrilla(Grilla* g, const std::vector<ColumnaGrilla>& columnas) {
  g->setFilas(1);
  g->setColumnas(static_cast<int>(columnas.size()) + 1);
  for (size_t i = 0; i < columnas.size(); ++i) {
    const int c = static_cast<int>(i) + 1;
    g->setTexto(0, c, QString::fromUtf8(columnas[i].titulo));
    g->setAnchoColumna(c, columnas[i].ancho);
    g->setEncabezadoResaltado(c);
  }
}

void AlinearFilas(Grilla* g, const std::vector<ColumnaGrilla>& columnas) {
  for (size_t i = 0; i < columnas.size(); ++i) {
    const int c = static_cast<int>(i) + 1;
    g->setAlineacion(c, columnas[i].alineacion);
    // The given width at least; wider where a header or a value would be cut.
    if (columnas[i].ancho > 0) {
      // Back to the given width before widening, so that a column does not stay wide for a long
      // value shown earlier.
      g->setAnchoColumna(c, columnas[i].ancho);
      g->AmpliarColumna(c);
    }
  }
}

QLabel* EtiquetaDePendiente(QWidget* padre) {
  auto* l = new QLabel(padre);
  l->setObjectName(QStringLiteral("lblPendiente"));
  l->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold;"));
  l->setWordWrap(true);
  l->setVisible(false);
  return l;
}
