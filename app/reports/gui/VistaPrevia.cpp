/*
 * Shows reports on screen and prints them, either from a finished document through Qt's own
 * preview dialog or from a paged report through a dialog that lays pages out on demand. In the
 * latter, zooming, scrolling and resizing all come down to a scale and a scroll position, from
 * which the visible pages follow. Those pages are laid out into a small cache first, and painting
 * only reads that cache, because laying out may read rows and let events run. Printing works on
 * its own copy of the pages, so neither the cache nor the closing of the window affects it.
 */
#include "reports/gui/VistaPrevia.h"

#include "core/Mensajes.h"
#include "core/TareaLarga.h"
#include "reports/ArchivoProvisional.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <optional>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

namespace Reportes {

namespace {

// Swallows Escape before the dialog turns it into a close.
class SinEscape : public QObject {
public:
  using QObject::QObject;
  // Returning true ends the event here, so the dialog's own key handling never sees Escape. Other
  // events pass on, and the window can still be closed by its frame.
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

// The caller gets a dialog that deletes itself on closing, so a pointer kept beyond that must be a
// guarded one. The Escape filter is the dialog's child and goes with it.
QPrintPreviewDialog* CrearVistaPrevia(Documento doc, const QString& titulo, QWidget* padre, bool escapeCierra) {
  auto* d = new QPrintPreviewDialog(padre);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titulo);
  if (!escapeCierra) d->installEventFilter(new SinEscape(d));
  QPrinter* impresora = d->printer();
  // The layouts place everything from the paper's corner, margins included.
  impresora->setFullPage(true);
  // Reads the paper size and orientation from `doc`, so it must stay ahead of the connect below,
  // which moves `doc` into the slot.
  impresora->setPageLayout(QPageLayout(TamanoDePagina(doc), doc.orientacion, QMarginsF(0, 0, 0, 0)));
  QObject::connect(d, &QPrintPreviewDialog::paintRequested, d, [doc = std::move(doc)](QPrinter* pr) {
    QPainter p;
    if (!p.begin(pr)) return;
    // The pages are placed in twips, 1440 to the inch. At 600 dots per inch the scale is 600 /
    // 1440 = 0.4167, so 1440 twips cover 600 dots.
    const double escala = pr->resolution() / 1440.0;
    p.scale(escala, escala);
    for (int i = 0; i < doc.paginas.size(); ++i) {
      // Starting the painter already opens the first page; a new page before index 0 would leave a
      // blank sheet in front.
      if (i > 0) pr->newPage();
      Reporte::PintarPagina(p, doc, i);
    }
  });
  return d;
}

namespace {

// The captions and pictures of the program's other previews (Qt's), in the language Qt was given.
QString TextoDeQt(const char* texto) { return QCoreApplication::translate("QPrintPreviewDialog", texto); }

// The pictures are read from Qt's own resources by path; a name that is not there gives an empty
// icon, not an error.
QIcon Icono(const char* nombre) {
  return QIcon(QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png").arg(QLatin1String(nombre)));
}

// Scroll units of one page and the gap after it.
constexpr int kUnidadesPorPagina = 1000;
constexpr int kHueco = 10;  // pixels around the pages

// Paints what its preview says, nothing of its own.
class Lienzo : public QWidget {
public:
  // Strong focus lets the canvas take the keyboard by click or Tab; without it the paging keys
  // would not reach the filter that handles them.
  Lienzo(QWidget* padre, std::function<void(QPainter&)> pintar) : QWidget(padre), pintar_(std::move(pintar)) {
    setObjectName(QStringLiteral("lienzo"));
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  // `pintar_` runs while a painter is open on the canvas, so it must not read rows, run events or
  // repaint.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    pintar_(p);
  }

private:
  std::function<void(QPainter&)> pintar_;
};

} // namespace

// The canvas and the scroll bars must exist before anything asks for the scale or the current
// page, so the first arrangement comes last. The printer is shared rather than owned outright so
// that a print under way can hold on to it after the dialog is gone.
VistaDeReporte::VistaDeReporte(PaginasDeReporte paginas, const QString& titulo, QWidget* padre, bool escapeCierra)
    : QDialog(padre), paginas_(std::move(paginas)), impresora_(std::make_shared<QPrinter>()) {
  setObjectName(QStringLiteral("VistaDeReporte"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(titulo);
  if (!escapeCierra) installEventFilter(new SinEscape(this));
  // The layouts place everything from the paper's corner, margins included.
  impresora_->setFullPage(true);
  impresora_->setPageLayout(QPageLayout(Reportes::TamanoDePagina(paginas_.Formato()), paginas_.Formato().orientacion,
                                        QMarginsF(0, 0, 0, 0)));

  auto* barra = new QToolBar(this);
  barra->setObjectName(QStringLiteral("tbVista"));
  barra->setFloatable(false);
  barra->setMovable(false);
  auto accion = [&](const char* nombre, const char* icono, const char* texto) {
    QAction* a = barra->addAction(Icono(icono), TextoDeQt(texto));
    a->setObjectName(QString::fromLatin1(nombre));
    return a;
  };
  accAncho_ = accion("accAjustarAncho", "zoom-fit-width", "Fit width");
  accPagina_ = accion("accAjustarPagina", "zoom-fit-page", "Fit page");
  accAncho_->setCheckable(true);
  accPagina_->setCheckable(true);
  accAncho_->setChecked(true);
  cmbZoom_ = new QComboBox(barra);
  cmbZoom_->setObjectName(QStringLiteral("cmbZoom"));
  cmbZoom_->setEditable(true);
  // A zoom typed by hand is applied without being added to the list of fixed ones.
  cmbZoom_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* z : {"12.5%", "25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%", "800%"})
    cmbZoom_->addItem(QString::fromLatin1(z));
  barra->addWidget(cmbZoom_);
  QAction* acercar = accion("accAcercar", "zoom-in", "Zoom in");
  QAction* alejar = accion("accAlejar", "zoom-out", "Zoom out");
  barra->addSeparator();
  QAction* primera = accion("accPrimeraPagina", "go-first", "First page");
  QAction* anterior = accion("accPaginaAnterior", "go-previous", "Previous page");
  txtPagina_ = new QLineEdit(barra);
  txtPagina_->setObjectName(QStringLiteral("txtPagina"));
  txtPagina_->setAlignment(Qt::AlignRight);
  // The line edit reports Return only for text the validator accepts, so an empty box or a 0 never
  // reaches the jump to a page.
  txtPagina_->setValidator(new QIntValidator(1, Paginas(), txtPagina_));
  txtPagina_->setMaximumWidth(txtPagina_->fontMetrics().horizontalAdvance(QString::number(Paginas())) * 2 + 20);
  barra->addWidget(txtPagina_);
  lblPaginas_ = new QLabel(QStringLiteral("/ %1").arg(Paginas()), barra);
  lblPaginas_->setObjectName(QStringLiteral("lblPaginas"));
  barra->addWidget(lblPaginas_);
  QAction* siguiente = accion("accPaginaSiguiente", "go-next", "Next page");
  QAction* ultima = accion("accUltimaPagina", "go-last", "Last page");
  barra->addSeparator();
  QAction* imprimir = accion("accImprimir", "printer", "Print");

  lienzo_ = new Lienzo(this, [this](QPainter& p) { Pintar(p); });
  lienzo_->installEventFilter(this);
  barraV_ = new QScrollBar(Qt::Vertical, this);
  barraV_->setObjectName(QStringLiteral("barraVertical"));
  barraH_ = new QScrollBar(Qt::Horizontal, this);
  barraH_->setObjectName(QStringLiteral("barraHorizontal"));
  auto* rejilla = new QGridLayout;
  rejilla->setSpacing(0);
  rejilla->addWidget(lienzo_, 0, 0);
  rejilla->addWidget(barraV_, 0, 1);
  rejilla->addWidget(barraH_, 1, 0);
  auto* todo = new QVBoxLayout(this);
  todo->setContentsMargins(0, 0, 0, 0);
  todo->setSpacing(0);
  todo->addWidget(barra);
  todo->addLayout(rejilla, 1);

  connect(accAncho_, &QAction::triggered, this, [this] { PonerZoom(Ajuste::Ancho); });
  connect(accPagina_, &QAction::triggered, this, [this] { PonerZoom(Ajuste::Pagina); });
  // Dividing the current scale by that of the paper's own size gives the zoom in force in any
  // mode, so stepping also works from a fitted page. At 96 dpi a scale of 0.05 is 0.05 / 0.0667 =
  // 0.75, and one step in makes it 0.9375.
  connect(acercar, &QAction::triggered, this, [this] { PonerZoom(Ajuste::Fijo, Escala() / (lienzo_->logicalDpiX() / 1440.0) * 1.25); });
  connect(alejar, &QAction::triggered, this, [this] { PonerZoom(Ajuste::Fijo, Escala() / (lienzo_->logicalDpiX() / 1440.0) / 1.25); });
  connect(cmbZoom_, &QComboBox::activated, this, [this](int i) {
    PonerZoom(Ajuste::Fijo, cmbZoom_->itemText(i).chopped(1).toDouble() / 100);
  });
  // Takes the number with or without its sign: "80%" and "80" both give 0.8. Text that is no
  // number, zero or less is ignored. The decimal mark is a point, whatever the system's language,
  // so "12,5" is not accepted.
  connect(cmbZoom_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    QString t = cmbZoom_->currentText().trimmed();
    if (t.endsWith(u'%')) t.chop(1);
    bool ok = false;
    const double z = t.toDouble(&ok);
    if (ok && z > 0) PonerZoom(Ajuste::Fijo, z / 100);
  });
  connect(primera, &QAction::triggered, this, [this] { IrAPagina(0); });
  connect(anterior, &QAction::triggered, this, [this] { IrAPagina(PaginaActual() - 1); });
  connect(siguiente, &QAction::triggered, this, [this] { IrAPagina(PaginaActual() + 1); });
  connect(ultima, &QAction::triggered, this, [this] { IrAPagina(Paginas() - 1); });
  connect(txtPagina_, &QLineEdit::returnPressed, this, [this] { IrAPagina(txtPagina_->text().toInt() - 1); });
  connect(imprimir, &QAction::triggered, this, &VistaDeReporte::Imprimir);
  connect(barraV_, &QScrollBar::valueChanged, this, &VistaDeReporte::AlMoverse);
  // Moving sideways changes no visible page, so a repaint is enough and nothing is laid out.
  connect(barraH_, &QScrollBar::valueChanged, lienzo_, qOverload<>(&QWidget::update));
  resize(800, 900);
  // The scroll bar may not signal a change when its value stays at 0, so the page number and the
  // first layout are asked for outright. The canvas gets its real size when the window is shown,
  // and its resize event repeats the work.
  Acomodar();
  AlMoverse();
}

VistaDeReporte::~VistaDeReporte() = default;

// The paper is stored upright: 12240 x 15840 twips becomes 15840 x 12240 in landscape.
QSize VistaDeReporte::TamanoDePagina() const {
  const Documento& f = paginas_.Formato();
  return f.orientacion == QPageLayout::Landscape ? f.papel.transposed() : f.papel;
}

// The fitted modes follow the canvas less a gap on each side: 1020 pixels wide and a page of 12240
// twips give 1000 / 12240 = 0.0817. The floor of 1 keeps the scale positive on a canvas smaller
// than its gaps. Only the fixed mode uses `factor_`, where 1 at 96 dpi is 96 / 1440 = 0.0667.
double VistaDeReporte::Escala() const {
  const QSize t = TamanoDePagina();
  const double ancho = std::max(1, lienzo_->width() - 2 * kHueco), alto = std::max(1, lienzo_->height() - 2 * kHueco);
  switch (ajuste_) {
  case Ajuste::Ancho: return ancho / t.width();
  case Ajuste::Pagina: return std::min(ancho / t.width(), alto / t.height());
  case Ajuste::Fijo: break;
  }
  return factor_ * lienzo_->logicalDpiX() / 1440.0;
}

void VistaDeReporte::PonerZoom(Ajuste ajuste, double factor) {
  // Taken before the scroll range changes, since a shorter range can pull the scroll value back
  // and lose the page.
  const int pagina = PaginaActual();
  ajuste_ = ajuste;
  factor_ = qBound(0.05, factor, 10.0);
  // Clicking a checkable action flips its mark, so a click on the mode already in force would
  // clear it; both marks are set again from the mode. This does not fire `triggered`, so there is
  // no loop.
  accAncho_->setChecked(ajuste == Ajuste::Ancho);
  accPagina_->setChecked(ajuste == Ajuste::Pagina);
  Acomodar();
  IrAPagina(pagina);
  lienzo_->update();
}

// Scroll values count 1000 units for a page with its gap, at any zoom, so a page keeps its scroll
// value when the zoom changes. With a page of 990 pixels, a gap of 10, a canvas 500 high and 3
// pages, the view spans 500 units, the whole 3010, and the range ends at 2510.
void VistaDeReporte::Acomodar() {
  const double e = Escala();
  const QSize t = TamanoDePagina();
  const double hueco = t.height() * e + kHueco;  // pixels of one page and its gap
  const qint64 visibles = qint64(lienzo_->height() / hueco * kUnidadesPorPagina);
  const qint64 todo = qint64(Paginas()) * kUnidadesPorPagina + qint64(kHueco / hueco * kUnidadesPorPagina);
  // Computed in 64 bits and then clamped, because past some two million pages the units no longer
  // fit the scroll bar's int.
  barraV_->setRange(0, int(std::clamp<qint64>(todo - visibles, 0, std::numeric_limits<int>::max())));
  barraV_->setPageStep(int(std::clamp<qint64>(visibles, 1, kUnidadesPorPagina * 10)));
  barraV_->setSingleStep(std::max(1, int(20 / hueco * kUnidadesPorPagina)));
  const int ancho = int(t.width() * e) + 2 * kHueco;
  barraH_->setRange(0, std::max(0, ancho - lienzo_->width()));
  barraH_->setPageStep(std::max(1, lienzo_->width()));
  barraH_->setVisible(ancho > lienzo_->width());
  // Shows the real zoom in the fitted modes too: a scale of 0.05 at 96 dpi reads 75%.
  cmbZoom_->setEditText(QStringLiteral("%1%").arg(qRound(e * 1440 / lienzo_->logicalDpiX() * 100)));
}

int VistaDeReporte::PaginaActual() const {
  const int v = barraV_->value();
  // The next page counts as current once more than half of this one has scrolled past: 2500 is
  // still index 2, 2501 is index 3.
  const int pagina = v / kUnidadesPorPagina + (v % kUnidadesPorPagina > kUnidadesPorPagina / 2 ? 1 : 0);
  return qBound(0, pagina, Paginas() - 1);
}

// Indexes out of range are clamped, so going on from the last page or back from the first is
// harmless. The refresh is called directly because setting an unchanged scroll value emits no
// signal.
void VistaDeReporte::IrAPagina(int indice) {
  barraV_->setValue(qBound(0, indice, Paginas() - 1) * kUnidadesPorPagina);
  AlMoverse();
}

void VistaDeReporte::AlMoverse() {
  const QString n = QString::number(PaginaActual() + 1);
  if (txtPagina_->text() != n) txtPagina_->setText(n);
  // Laying out comes before the repaint request, so that the paint finds its pages in the cache.
  Preparar();
  lienzo_->update();
}

// The list is ordered by last use: a hit moves to the front without being copied, a miss is laid
// out there, and the oldest drop off the back. The limit grows with the view: with 9 pages visible
// and a limit of 6, later pages would push out earlier ones still on screen. The reference holds
// only until a later call drops that page.
const Pagina& VistaDeReporte::Guardada(int indice) {
  for (auto i = guardadas_.begin(); i != guardadas_.end(); ++i)
    if (i->indice == indice) {
      guardadas_.splice(guardadas_.begin(), guardadas_, i);
      return guardadas_.front().pagina;
    }
  guardadas_.push_front({indice, paginas_.LaPagina(indice)});
  // A few pages, or as many as a small zoom shows at once.
  const size_t tope = size_t(std::max<qsizetype>(kPaginasGuardadas, PaginasVisibles().size()));
  while (guardadas_.size() > tope) guardadas_.pop_back();
  return guardadas_.front().pagina;
}

QList<int> VistaDeReporte::PaginasGuardadas() const {
  QList<int> indices;
  for (const Hecha& h : guardadas_) indices << h.indice;
  return indices;
}

QStringList VistaDeReporte::TextosDeLaPagina(int indice) const {
  QStringList textos;
  for (const Hecha& h : guardadas_)
    if (h.indice == indice)
      for (const Colocado& c : h.pagina.elementos)
        if (!c.control.texto.isEmpty()) textos << c.control.texto;
  return textos;
}

// Starts at the page crossing the top edge and stops at the first one below the canvas. With 1000
// pixels per page and gap, a value of 2500 and a canvas 600 high, page 2 begins at -490, page 3 at
// 510, and page 4 at 1510 ends the search.
QList<int> VistaDeReporte::PaginasVisibles() const {
  const double e = Escala();
  const double hueco = TamanoDePagina().height() * e + kHueco;
  const int v = barraV_->value();
  const int alto = qRound(TamanoDePagina().height() * e);
  QList<int> visibles;
  for (int i = v / kUnidadesPorPagina; i < Paginas(); ++i) {
    const int y = kHueco + qRound(double(qint64(i) * kUnidadesPorPagina - v) / kUnidadesPorPagina * hueco);
    if (y >= lienzo_->height()) break;
    if (y + alto >= 0) visibles << i;
  }
  return visibles;
}

void VistaDeReporte::Preparar() {
  // Laid out before any paint: reading a page's rows may let events run, which a paint must not.
  if (preparando_) return;
  // Events let in while rows are read can scroll or resize the view and come back here; the flag
  // turns that inner call away. A page it would have laid out is asked for again by the paint that
  // misses it.
  preparando_ = true;
  const auto fin = qScopeGuard([this] { preparando_ = false; });
  const QPointer<VistaDeReporte> vivo(this);
  for (int i : PaginasVisibles()) {
    Guardada(i);
    if (!vivo) return;
  }
  // Said once, after this event: a page shown short of its rows would pass for the whole report.
  if (paginas_.FalloDeLectura() && !avisado_) {
    avisado_ = true;
    // Tied to this dialog, so the message is dropped if the preview is destroyed before its turn.
    QTimer::singleShot(0, this, [] {
      MsgCritico(QStringLiteral("No se pudieron leer todas las filas del reporte: las páginas que se muestran pueden estar incompletas."),
                 TituloSistema);
    });
  }
}

void VistaDeReporte::Pintar(QPainter& p) {
  const double e = Escala();
  const QSize t = TamanoDePagina();
  const QSize px(qRound(t.width() * e), qRound(t.height() * e));
  const double hueco = px.height() + kHueco;
  const int v = barraV_->value();
  // A page that fits with its gaps is centred: 600 pixels on a canvas of 800 start at 100. A page
  // of 1000 starts at 10 and scrolls up to 220, which leaves its right edge at 790, a gap short of
  // the canvas edge.
  const int x = px.width() + 2 * kHueco <= lienzo_->width() ? (lienzo_->width() - px.width()) / 2 : kHueco - barraH_->value();
  for (int i : PaginasVisibles()) {
    // The same placing as in PaginasVisibles, only with the page height in whole pixels; a change
    // to one belongs in the other.
    const int y = kHueco + qRound(double(qint64(i) * kUnidadesPorPagina - v) / kUnidadesPorPagina * hueco);
    const Pagina* pagina = nullptr;
    for (const Hecha& h : guardadas_)
      if (h.indice == i) pagina = &h.pagina;
    p.fillRect(QRect(x + 3, y + 3, px.width(), px.height()), Qt::black);
    p.fillRect(QRect(x, y, px.width(), px.height()), Qt::white);
    // A page not laid out yet (a paint between a move and its layout) is laid out next.
    if (!pagina) {
      // Queued so that the layout runs after this paint has ended; until then the page shows as a
      // blank sheet.
      QMetaObject::invokeMethod(this, [this] { Preparar(); lienzo_->update(); }, Qt::QueuedConnection);
      continue;
    }
    p.save();
    // Set before the move and the scale, so the clip is in canvas pixels; whatever a layout places
    // beyond the paper is cut off as paper would cut it.
    p.setClipRect(QRect(x, y, px.width(), px.height()));
    p.translate(x, y);
    p.scale(e, e);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Reporte::PintarPagina(p, paginas_.Formato(), *pagina, i, Paginas());
    p.restore();
  }
}

bool VistaDeReporte::eventFilter(QObject* o, QEvent* e) {
  if (o == lienzo_) {
    if (e->type() == QEvent::Resize) {
      const int pagina = PaginaActual();
      Acomodar();
      // A fitted scale changes with the canvas, so the page is brought back to the top. A fixed
      // zoom keeps its place, and the layout that follows covers the pages a taller canvas
      // uncovers.
      if (ajuste_ != Ajuste::Fijo) IrAPagina(pagina);
      Preparar();
    } else if (e->type() == QEvent::Wheel) {
      // The scroll bar turns the wheel into steps, and its change signal leads to the layout and
      // the repaint.
      QCoreApplication::sendEvent(barraV_, e);
      return true;
    } else if (e->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_PageDown: barraV_->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
      case Qt::Key_PageUp: barraV_->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
      case Qt::Key_Down: barraV_->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
      case Qt::Key_Up: barraV_->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
      case Qt::Key_Home: IrAPagina(0); return true;
      case Qt::Key_End: IrAPagina(Paginas() - 1); return true;
      default: break;
      }
    }
  }
  return QDialog::eventFilter(o, e);
}

bool VistaDeReporte::ImprimirPaginas(bool* sinLeer) {
  // Years of sales: past two seconds a box says how far it is and can stop it. Its events may
  // close the preview: the print goes on with copies of its own of the pages and the printer.
  TareaLarga tarea(windowTitle(), QStringLiteral("Imprimiendo el reporte..."));
  PaginasDeReporte paginas = paginas_;
  const std::shared_ptr<QPrinter> impresora = impresora_;
  // A print to a PDF file is written beside it and takes its place only whole: a cancelled or
  // failed print leaves the file that was there.
  std::optional<ArchivoProvisional> archivo;
  const QString destino = impresora->outputFormat() == QPrinter::PdfFormat ? impresora->outputFileName() : QString();
  if (!destino.isEmpty()) {
    archivo.emplace(destino);
    if (archivo->Ruta().isEmpty()) return false;
    // Must come before the painter starts, which is when the printer takes up its output file.
    impresora->setOutputFileName(archivo->Ruta());
  }
  // Puts the chosen name back on every way out, so the next print aims at the same file and not at
  // the provisional one. The painter is declared later and so is destroyed first.
  const auto nombre = qScopeGuard([&] {
    if (!destino.isEmpty()) impresora->setOutputFileName(destino);
  });
  QPainter p;
  if (!p.begin(impresora.get())) return false;
  const double escala = impresora->resolution() / 1440.0;
  p.scale(escala, escala);
  const int total = paginas.Paginas();
  for (int i = 0; i < total; ++i) {
    if (i > 0 && !impresora->newPage()) {
      p.end();
      return false;
    }
    // Laid out apart from the pages the view keeps: printing does not push them out.
    Reporte::PintarPagina(p, paginas.Formato(), paginas.LaPagina(i), i, total);
    // A page short of its rows is not printed as if it were whole.
    if (paginas.FalloDeLectura()) {
      // Checked only after the page was laid out, since that is when its rows are read. Stopping
      // here also leaves the provisional file unconfirmed.
      impresora->abort();
      p.end();
      if (sinLeer) *sinLeer = true;
      return false;
    }
    // Counts finished pages, 1 of 3 up to 3 of 3, so a cancel on the last page still stops the
    // print before it is closed.
    if (!tarea.Paso(i + 1, total)) {
      impresora->abort();
      p.end();
      return false;
    }
  }
  // The output is complete only once the painter has ended, so the provisional file may take its
  // place only after that. Without a named PDF there is nothing to confirm, and the print has
  // succeeded.
  if (!p.end()) return false;
  return !archivo || archivo->Confirmar();
}

void VistaDeReporte::Imprimir() {
  const bool pdfConNombre =
      impresora_->outputFormat() == QPrinter::PdfFormat && !impresora_->outputFileName().isEmpty();
  if (!pdfConNombre) {
    QPrintDialog dialogo(impresora_.get(), this);
    if (dialogo.exec() != QDialog::Accepted) return;
  }
  const QPointer<VistaDeReporte> vivo(this);
  bool sinLeer = false;
  // The preview may have been closed during the print, so `vivo` is tested before any member is
  // read again. The read fault is told first; otherwise a printer that reports itself aborted gets
  // no message.
  if (ImprimirPaginas(&sinLeer) || !vivo) return;
  if (sinLeer)
    MsgCritico(QStringLiteral("No se pudieron leer todas las filas del reporte; la impresión se canceló."), TituloSistema);
  else if (impresora_->printerState() != QPrinter::Aborted)
    MsgCritico(QStringLiteral("No se pudo imprimir el reporte."), TituloSistema);
}

// The dialog deletes itself when closed, so a caller that keeps the pointer needs a guarded one
// such as QPointer.
VistaDeReporte* MostrarVistaDeReporte(PaginasDeReporte paginas, const QString& titulo, QWidget* padre, bool escapeCierra) {
  auto* v = new VistaDeReporte(std::move(paginas), titulo, padre, escapeCierra);
  v->show();
  return v;
}

} // namespace Reportes
