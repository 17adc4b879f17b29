#include "reports/gui/VistaPrevia.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Reportes {

namespace {

// Swallows Escape before the dialog turns it into a close.
class SinEscape : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
    return QObject::eventFilter(o, e);
  }
};

} // namespace

QPrintPreviewDialog* MostrarVistaPrevia(Documento doc, const QString& titulo, QWidget* padre, bool escapeCierra) {
  QPrintPreviewDialog* d = CrearVistaPrevia(std::move(doc), titulo, padre, escapeCierra);
  d->show();
  return d;
}

QPrintPreviewDialog* CrearVistaPrevia(Documento doc, const QString& titulo, QWidget* padre, bool escapeCierra) {
  auto* d = new QPrintPreviewDialog(padre);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titulo);
  if (!escapeCierra) d->installEventFilter(new SinEscape(d));
  QPrinter* impresora = d->printer();
  // The layouts place everything from the paper's corner, margins included.
  impresora->setFullPage(true);
  impresora->setPageLayout(QPageLayout(TamanoDePagina(doc), doc.orientacion, QMarginsF(0, 0, 0, 0)));
  QObject::connect(d, &QPrintPreviewDialog::paintRequested, d, [doc = std::move(doc)](QPrinter* pr) {
    QPainter p;
    if (!p.begin(pr)) return;
    const double escala = pr->resolution() / 1440.0;
    p.scale(escala, escala);
    for (int i = 0; i < doc.paginas.size(); ++i) {
      if (i > 0) pr->newPage();
      Reporte::PintarPagina(p, doc, i);
    }
  });
  return d;
}

} // namespace Reportes
