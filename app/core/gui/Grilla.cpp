#include "core/gui/Grilla.h"

#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "core/gui/GeneralVentanas.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QHBoxLayout>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {
// Rows read at once by a paged grid, and pages kept: a few screens' worth, whatever the length.
constexpr int kFilasPorPagina = 256;
constexpr size_t kPaginasGuardadas = 16;
// Rows measured when a column is widened to its texts.
constexpr int kFilasMedidas = 200;
} // namespace

// Rows the view is given at once: its row header keeps a few bytes for each row it has, so a list
// of millions is shown through a window of it that moves as the clerk goes down it.
constexpr int kFilasEnLaVista = 4096;
// A window moves when what is shown comes this near one of its ends.
constexpr int kMargenDeLaVentana = 1024;

// The cells of the grid: the recordset's fields, read when drawn, under the texts that the window
// set itself. Rows and columns here are the data rows and columns (the grid's less one).
class ModeloGrilla : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  void Cargar(const Recordset& datos) {
    beginResetModel();
    filtrado_ = false;
    base_ = 0;
    vacia_ = false;
    visibles_.clear();
    datos_ = std::make_shared<const Recordset>(datos);
    SinPaginas();
    filas_ = filasDatos_ = datos.Filas();
    columnas_ = datos.Columnas();
    encabezados_ = datos.NombresColumnas();
    textos_.clear();
    marcas_.clear();
    alineaciones_.clear();
    resaltados_.clear();
    endResetModel();
  }

  void CargarPaginas(int filas, Grilla::LectorDeFilas lector) {
    beginResetModel();
    filtrado_ = false;
    base_ = 0;
    vacia_ = false;
    visibles_.clear();
    datos_.reset();
    SinPaginas();
    lector_ = std::move(lector);
    filas_ = filasDatos_ = qMax(0, filas);
    textos_.clear();
    marcas_.clear();
    endResetModel();
    // The first page is there for the first paint.
    if (filas_ > 0) Pagina(0);
  }

  // Other rows read by page in place of these, by removing and inserting rows (the view keeps
  // its column widths and hidden columns).
  void CambiarPaginas(int filas, Grilla::LectorDeFilas lector) {
    QuitarFiltro();
    Vaciar();
    filas_ = filasDatos_ = 0;
    textos_.clear();
    marcas_.clear();
    datos_.reset();
    SinPaginas();
    lector_ = std::move(lector);
    filas = qMax(0, filas);
    filas_ = filasDatos_ = filas;
    Llenar();
    if (filas > 0) Pagina(0);
  }

  // Keeps only the rows whose cell in `columna` contains `texto` (letter case ignored); an empty
  // text shows every row again. Rows are removed and inserted, so column widths stay.
  int Filtrar(const QString& texto, int columna) {
    QuitarFiltro();
    if (texto.isEmpty()) return filas_;
    std::vector<int> visibles;
    const QPointer<ModeloGrilla> vivo(this);
    for (int f = 0; f < filas_; ++f) {
      const bool esta = TextoDeFila(f, columna).contains(texto, Qt::CaseInsensitive);
      if (!vivo) return 0;  // a page read let events run, and they closed the grid
      if (esta) visibles.push_back(f);
    }
    Vaciar();
    filtrado_ = true;
    visibles_ = std::move(visibles);
    Llenar();
    return int(visibles_.size());
  }

  // Counts change by insertion and removal, so the view keeps its column widths.
  void setFilas(int n) {
    QuitarFiltro();
    n = qMax(0, n);
    if (n < filas_ && n < base_ + kMargenDeLaVentana && base_ > 0) {
      // The window would be left with too few rows: it goes back to the list's start.
      Vaciar();
      base_ = 0;
      Llenar();
    }
    const int vistas = EnLaVista(), quedan = qMax(0, qMin(kFilasEnLaVista, n - base_));
    if (n > filas_) {
      if (quedan > vistas) beginInsertRows({}, vistas, quedan - 1);
      filas_ = n;
      if (quedan > vistas) endInsertRows();
    } else if (n < filas_) {
      if (quedan < vistas) beginRemoveRows({}, quedan, vistas - 1);
      filas_ = n;
      // Texts set below the new end do not come back with new rows.
      for (auto i = textos_.begin(); i != textos_.end();) i = Fila(i.key()) >= n ? textos_.erase(i) : std::next(i);
      for (auto i = marcas_.begin(); i != marcas_.end();) i = Fila(i.key()) >= n ? marcas_.erase(i) : std::next(i);
      filasDatos_ = qMin(filasDatos_, n);
      if (quedan < vistas) endRemoveRows();
    }
  }

  // The rows of the grid (while a filter holds, those it keeps). The view has a window of them from
  // Base(), and the grid's own scroll bar covers the list: a row's texts are read only when it is
  // drawn or asked for, by the page that holds it.
  int Mostradas() const { return filtrado_ ? int(visibles_.size()) : filas_; }
  int Base() const { return base_; }
  // Gives the view the rows from `base` (kept within the list); what its rows show changes in place.
  void setBase(int base) {
    // Even but at the list's end, so that a row keeps its shade of the alternating colours as the
    // window moves.
    const int ultima = qMax(0, Mostradas() - kFilasEnLaVista);
    base = qBound(0, base, ultima);
    if (base < ultima) base &= ~1;
    if (base == base_) return;
    base_ = base;
    if (EnLaVista() > 0 && columnas_ > 0) emit dataChanged(index(0, 0), index(EnLaVista() - 1, columnas_ - 1));
  }
  void setColumnas(int n) {
    n = qMax(0, n);
    if (n > columnas_) {
      beginInsertColumns({}, columnas_, n - 1);
      columnas_ = n;
      endInsertColumns();
    } else if (n < columnas_) {
      beginRemoveColumns({}, n, columnas_ - 1);
      columnas_ = n;
      endRemoveColumns();
    }
  }

  // Rows of the view: while a filter holds, the n-th shown row.
  QString Texto(int fila, int columna) const {
    if (fila < 0 || fila >= Mostradas()) return {};
    return TextoDeFila(Fuente(fila), columna);
  }
  QString TextoDeFila(int fila, int columna) const {
    if (fila < 0 || fila >= filas_ || columna < 0 || columna >= columnas_) return {};
    if (auto i = textos_.constFind(Clave(fila, columna)); i != textos_.cend()) return *i;
    if (datos_ && fila < filasDatos_ && columna < datos_->Columnas()) return datos_->Campo(fila, columna).Texto();
    if (lector_ && fila < filasDatos_) return Pagina(fila / kFilasPorPagina).value(fila % kFilasPorPagina).value(columna);
    return {};
  }
  // The same without reading: a page not kept gives the empty text.
  QString TextoLeido(int fila, int columna) const {
    if (fila < 0 || fila >= Mostradas()) return {};
    const int f = Fuente(fila);
    if (lector_ && f < filasDatos_ && !textos_.contains(Clave(f, columna)) && !paginas_.contains(f / kFilasPorPagina))
      return {};
    return TextoDeFila(f, columna);
  }
  void setTexto(int fila, int columna, const QString& texto) {
    if (fila < 0 || fila >= Mostradas()) return;
    textos_.insert(Clave(Fuente(fila), columna), texto);
    if (EnVentana(fila)) emit dataChanged(index(fila - base_, columna), index(fila - base_, columna), {Qt::DisplayRole});
  }
  QString Encabezado(int columna) const { return encabezados_.value(columna); }
  void setEncabezado(int columna, const QString& texto) {
    while (encabezados_.size() <= columna) encabezados_.append(QString());
    encabezados_[columna] = texto;
    emit headerDataChanged(Qt::Horizontal, columna, columna);
  }
  void setAlineacion(int columna, Qt::Alignment a) {
    alineaciones_.insert(columna, a);
    if (EnLaVista() > 0) emit dataChanged(index(0, columna), index(EnLaVista() - 1, columna), {Qt::TextAlignmentRole});
  }
  Qt::Alignment Alineacion(int columna) const { return alineaciones_.value(columna, Qt::AlignLeft | Qt::AlignVCenter); }
  void setMarcable(int columna) {
    marcables_.insert(columna);
    if (EnLaVista() > 0) emit dataChanged(index(0, columna), index(EnLaVista() - 1, columna));
  }
  bool Marcada(int fila, int columna) const {
    return fila >= 0 && fila < Mostradas() && marcas_.value(Clave(Fuente(fila), columna));
  }
  void setMarcada(int fila, int columna, bool marcada) {
    if (fila < 0 || fila >= Mostradas() || !marcables_.contains(columna)) return;
    marcas_.insert(Clave(Fuente(fila), columna), marcada);
    if (EnVentana(fila)) emit dataChanged(index(fila - base_, columna), index(fila - base_, columna), {Qt::CheckStateRole});
  }
  std::vector<int> Marcadas(int columna) const {
    std::vector<int> filas;
    for (auto i = marcas_.cbegin(); i != marcas_.cend(); ++i)
      if (*i && int(quint32(i.key())) == columna) filas.push_back(Fila(i.key()));
    std::sort(filas.begin(), filas.end());
    return filas;
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    if (marcables_.contains(i.column())) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  bool setData(const QModelIndex& i, const QVariant& valor, int rol) override {
    if (rol != Qt::CheckStateRole || !marcables_.contains(i.column())) return false;
    const int fila = base_ + i.row();
    setMarcada(fila, i.column(), valor.toInt() == Qt::Checked);
    if (alMarcar) alMarcar(fila, i.column());
    return true;
  }
  // The user changed a tick (model row and column).
  std::function<void(int, int)> alMarcar;

  void setResaltado(int columna) {
    resaltados_.insert(columna, true);
    emit headerDataChanged(Qt::Horizontal, columna, columna);
  }

  int rowCount(const QModelIndex& padre) const override { return padre.isValid() ? 0 : EnLaVista(); }
  int columnCount(const QModelIndex& padre) const override { return padre.isValid() ? 0 : columnas_; }
  QVariant data(const QModelIndex& i, int rol) const override {
    const int fila = base_ + i.row();
    if (rol == Qt::DisplayRole) {
      // A page not read yet is read after this paint, never during it (reading lets events run).
      if (lector_ && !filtrado_ && fila < filasDatos_ && !textos_.contains(Clave(fila, i.column()))) {
        const int pagina = fila / kFilasPorPagina;
        if (!paginas_.contains(pagina)) {
          PedirPagina(pagina);
          return {};
        }
      }
      return Texto(fila, i.column());
    }
    if (rol == Qt::CheckStateRole && marcables_.contains(i.column()))
      return Marcada(fila, i.column()) ? Qt::Checked : Qt::Unchecked;
    if (rol == Qt::TextAlignmentRole) {
      if (auto a = alineaciones_.constFind(i.column()); a != alineaciones_.cend()) return QVariant::fromValue(*a);
    }
    return {};
  }
  QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override {
    // The fixed column only marks the current row; it carries no numbers.
    if (orientacion == Qt::Vertical) return rol == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const bool resaltado = resaltados_.value(seccion);
    switch (rol) {
    case Qt::DisplayRole: return Encabezado(seccion);
    case Qt::FontRole:
      if (resaltado) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::TextAlignmentRole: return resaltado ? QVariant(Qt::AlignCenter) : QVariant();
    default: return {};
    }
  }

private:
  // The view's rows: the window of the shown rows from base_.
  int EnLaVista() const { return vacia_ ? 0 : qMax(0, qMin(kFilasEnLaVista, Mostradas() - base_)); }
  bool EnVentana(int fila) const { return fila >= base_ && fila - base_ < EnLaVista(); }
  // Every row out of the view, and back in from the list's start once the rows are changed.
  void Vaciar() {
    if (vacia_) return;
    if (const int vistas = EnLaVista(); vistas > 0) {
      beginRemoveRows({}, 0, vistas - 1);
      vacia_ = true;
      endRemoveRows();
    }
    vacia_ = true;
  }
  void Llenar() {
    base_ = 0;
    vacia_ = false;
    if (const int vistas = EnLaVista(); vistas > 0) {
      vacia_ = true;
      beginInsertRows({}, 0, vistas - 1);
      vacia_ = false;
      endInsertRows();
    }
  }
  int Fuente(int fila) const { return filtrado_ ? visibles_[size_t(fila)] : fila; }
  void QuitarFiltro() {
    if (!filtrado_) return;
    Vaciar();
    visibles_.clear();
    filtrado_ = false;
    Llenar();
  }

  void SinPaginas() {
    ++cambiosDeFilas_;
    lector_ = nullptr;
    paginas_.clear();
    orden_.clear();
    pedidas_.clear();
  }
  // The texts of a page, read now when they are not kept.
  // Reading lets events run, and they may give the grid other rows meanwhile: what was read
  // then belongs to rows no longer shown, and is neither kept nor given (an empty page).
  const QList<QStringList>& Pagina(int pagina) const {
    if (auto p = paginas_.constFind(pagina); p != paginas_.cend()) return *p;
    const int desde = pagina * kFilasPorPagina;
    const Grilla::LectorDeFilas lector = lector_;  // a copy: the grid may drop its own while reading
    const quint64 filas0 = cambiosDeFilas_;
    // The events run by the read may delete the grid with its window: nothing of it is touched then.
    const QPointer<ModeloGrilla> vivo(const_cast<ModeloGrilla*>(this));
    QList<QStringList> filas;
    if (lector) {
      // The same fault met by every page read is told once.
      const AvisosDePantalla::Ambito ambito(&avisos_);
      filas = lector(desde, qMin(kFilasPorPagina, filasDatos_ - desde));
    }
    if (!vivo || filas0 != cambiosDeFilas_) {
      static const QList<QStringList> ninguna;
      return ninguna;
    }
    if (orden_.size() >= kPaginasGuardadas) {
      paginas_.remove(orden_.front());
      orden_.pop_front();
    }
    orden_.push_back(pagina);
    return *paginas_.insert(pagina, std::move(filas));
  }
  void PedirPagina(int pagina) const {
    if (pedidas_.contains(pagina)) return;
    pedidas_.insert(pagina);
    auto* yo = const_cast<ModeloGrilla*>(this);
    // Asked for the rows shown now: once other rows come, the page is theirs to ask for.
    const quint64 filas = cambiosDeFilas_;
    QMetaObject::invokeMethod(yo, [yo, pagina, filas] {
      if (filas == yo->cambiosDeFilas_) yo->Traer(pagina);
    }, Qt::QueuedConnection);
  }
  void Traer(int pagina) {
    pedidas_.remove(pagina);
    const int desde = pagina * kFilasPorPagina;
    if (!lector_ || filtrado_ || desde >= filasDatos_ || paginas_.contains(pagina)) return;
    const quint64 filas0 = cambiosDeFilas_;
    const QPointer<ModeloGrilla> vivo(this);
    Pagina(pagina);
    if (!vivo) return;  // the grid was deleted while its page was read
    if (filas0 != cambiosDeFilas_) return;  // other rows came meanwhile: they ask for their own pages
    // The page's rows the view has now.
    const int primera = qMax(desde, base_) - base_;
    const int ultima = qMin(qMin(filasDatos_, base_ + EnLaVista()), desde + kFilasPorPagina) - 1 - base_;
    if (columnas_ > 0 && ultima >= primera) emit dataChanged(index(primera, 0), index(ultima, columnas_ - 1), {Qt::DisplayRole});
  }

  static quint64 Clave(int fila, int columna) { return (quint64(quint32(fila)) << 32) | quint32(columna); }
  static int Fila(quint64 clave) { return int(clave >> 32); }

  std::shared_ptr<const Recordset> datos_;
  Grilla::LectorDeFilas lector_;                   // a paged grid's rows
  mutable QHash<int, QList<QStringList>> paginas_; // pages read, by number
  mutable std::deque<int> orden_;                  // in the order they were read
  mutable QSet<int> pedidas_;                      // pages to read after the paint
  quint64 cambiosDeFilas_ = 0;                     // times the paged rows were replaced
  int filasDatos_ = 0; // the recordset's rows still in the grid
  int filas_ = 0, columnas_ = 0;
  int base_ = 0;       // the shown row the view's first row is
  bool vacia_ = false; // the view has no rows while they are changed
  bool filtrado_ = false;
  std::vector<int> visibles_; // the rows shown while filtered
  QStringList encabezados_;
  QHash<quint64, QString> textos_;
  QHash<int, Qt::Alignment> alineaciones_;
  QHash<int, bool> resaltados_;
  QSet<int> marcables_;            // columns whose cells carry a tick box
  QHash<quint64, bool> marcas_;    // ticked cells

public:
  mutable AvisosDePantalla avisos_; // the faults told by the page reads (and the screen's reads)
};

Grilla::Grilla(QWidget* padre)
    : QWidget(padre), vista_(new QTableView(this)), modelo_(new ModeloGrilla(this)), barra_(new QScrollBar(Qt::Vertical, this)) {
  vista_->setModel(modelo_);
  // A step of the view's bar is a row: the window's top row is its value.
  vista_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  vista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  vista_->setSelectionMode(QAbstractItemView::SingleSelection);
  vista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vista_->setAlternatingRowColors(true);
  // Rows of one height: the view never measures a row, whatever their number.
  vista_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  vista_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  vista_->horizontalHeader()->setHighlightSections(false);
  // The last shown column takes what is left of the grid's width.
  vista_->horizontalHeader()->setStretchLastSection(true);
  vista_->installEventFilter(this);
  vista_->viewport()->installEventFilter(this);
  setFocusProxy(vista_);
  auto* capa = new QHBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  capa->addWidget(vista_);
  capa->addWidget(barra_);
  barra_->hide();
  connect(vista_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Sincronizar(); });
  connect(vista_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { Sincronizar(); });
  connect(modelo_, &QAbstractItemModel::rowsInserted, this, [this] { Sincronizar(); });
  connect(modelo_, &QAbstractItemModel::rowsRemoved, this, [this] { Sincronizar(); });
  connect(modelo_, &QAbstractItemModel::modelReset, this, [this] { Sincronizar(); });
  connect(vista_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (!moviendo_) fuera_ = -1;
  });
  connect(barra_, &QScrollBar::valueChanged, this, [this](int arriba) {
    if (sincronizando_) return;
    VentanaEn(arriba);
    sincronizando_ = true;
    vista_->verticalScrollBar()->setValue(arriba - modelo_->Base());
    sincronizando_ = false;
  });
  connect(vista_, &QTableView::clicked, this, [this] { emit Click(); });
  connect(vista_, &QTableView::doubleClicked, this, [this] { emit DobleClick(); });
  modelo_->alMarcar = [this](int fila, int columna) { emit MarcaCambiada(fila + 1, columna + 1); };
}

Grilla::~Grilla() = default;

AvisosDePantalla& Grilla::Avisos() const { return modelo_->avisos_; }

void Grilla::CargarRecordset(const Recordset& datos) {
  modelo_->Cargar(datos);
  if (datos.Filas() > 0) setFilaActual(1);
}

void Grilla::CargarPaginas(int filas, LectorDeFilas lector) {
  modelo_->CargarPaginas(filas, std::move(lector));
}

int Grilla::Filas() const { return modelo_->Mostradas() + 1; }
void Grilla::setFilas(int filas) { modelo_->setFilas(filas - 1); }
int Grilla::Columnas() const { return modelo_->columnCount({}) + 1; }
void Grilla::setColumnas(int columnas) { modelo_->setColumnas(columnas - 1); }

QString Grilla::Texto(int fila, int columna) const {
  if (columna < 1) return {};
  return fila == 0 ? modelo_->Encabezado(columna - 1) : modelo_->Texto(fila - 1, columna - 1);
}

void Grilla::setTexto(int fila, int columna, const QString& texto) {
  if (columna < 1 || columna >= Columnas() || fila < 0 || fila >= Filas()) return;
  if (fila == 0) modelo_->setEncabezado(columna - 1, texto);
  else modelo_->setTexto(fila - 1, columna - 1, texto);
}

void Grilla::setAnchoColumna(int columna, int twips) {
  if (columna == 0) {
    vista_->verticalHeader()->setFixedWidth(Twips(twips));
    vista_->verticalHeader()->setVisible(twips > 0);
    return;
  }
  vista_->setColumnHidden(columna - 1, twips <= 0);
  if (twips > 0) vista_->setColumnWidth(columna - 1, Twips(twips));
  AnchoDado(columna);
}

void Grilla::setColumnaMarcable(int columna) {
  if (columna >= 1) modelo_->setMarcable(columna - 1);
}

bool Grilla::Marcada(int fila, int columna) const { return columna >= 1 && modelo_->Marcada(fila - 1, columna - 1); }

std::vector<int> Grilla::FilasMarcadas(int columna) const {
  std::vector<int> filas;
  if (columna < 1) return filas;
  for (int f : modelo_->Marcadas(columna - 1)) filas.push_back(f + 1);
  return filas;
}

void Grilla::setMarcada(int fila, int columna, bool marcada) {
  if (columna >= 1) modelo_->setMarcada(fila - 1, columna - 1, marcada);
}

void Grilla::AmpliarColumna(int columna) {
  if (columna < 1 || columna >= Columnas() || vista_->isColumnHidden(columna - 1)) return;
  int necesario = vista_->horizontalHeader()->sectionSizeHint(columna - 1);
  const QFontMetrics medidas = vista_->fontMetrics();
  // Shaping a text is the cost: a text repeated down the column (a currency, a zero amount) is
  // measured once.
  QSet<QString> medidos;
  for (int f = 1; f < qMin(Filas(), kFilasMedidas + 1); ++f) {
    QString texto = modelo_->TextoLeido(f - 1, columna - 1);
    if (medidos.contains(texto)) continue;
    necesario = qMax(necesario, medidas.horizontalAdvance(texto) + 12);
    medidos.insert(std::move(texto));
  }
  if (necesario > vista_->columnWidth(columna - 1)) vista_->setColumnWidth(columna - 1, necesario);
  AnchoDado(columna);
}

int Grilla::AnchoDeTexto(const QString& texto) const {
  const QFontMetrics medidas = vista_->fontMetrics();
  QChar ancha = u'0';
  for (char16_t d = u'1'; d <= u'9'; ++d)
    if (medidas.horizontalAdvance(QChar(d)) > medidas.horizontalAdvance(ancha)) ancha = QChar(d);
  QString peor = texto;
  for (QChar& c : peor)
    if (c.isDigit()) c = ancha;
  // The cell's own margins, a few pixels each side, and a little room.
  return medidas.horizontalAdvance(peor) + 2 * (vista_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista_) + 1) + 2;
}

int Grilla::AnchoDeLoMostrado(int columna) const {
  if (columna < 1 || columna >= Columnas()) return 0;
  int ancho = vista_->horizontalHeader()->sectionSizeHint(columna - 1);
  // The longest texts are the widest amounts: only they are measured.
  QString largo;
  for (int f = 1; f < qMin(Filas(), kFilasMedidas + 1); ++f) {
    const QString texto = modelo_->TextoLeido(f - 1, columna - 1);
    if (texto.size() > largo.size()) largo = texto;
  }
  return qMax(ancho, largo.isEmpty() ? 0 : AnchoDeTexto(largo));
}

void Grilla::AsegurarAncho(int columna, int pixeles) {
  if (columna < 1 || columna >= Columnas()) return;
  minimos_[columna] = pixeles;
  if (pixeles > vista_->columnWidth(columna - 1)) vista_->setColumnWidth(columna - 1, pixeles);
  AnchoDado(columna);
}

void Grilla::setColumnasElasticas(const std::vector<int>& columnas) {
  ajustable_ = true;
  elasticas_.clear();
  for (const int c : columnas) elasticas_.insert(c);
  for (int c = 1; c < Columnas(); ++c) AnchoDado(c);
}

void Grilla::AnchoDado(int columna) {
  if (!ajustable_ || repartiendo_ || columna < 1 || columna >= Columnas()) return;
  Ajuste& a = ajustes_[columna];
  a.dada = vista_->isColumnHidden(columna - 1) ? 0 : vista_->columnWidth(columna - 1);
  a.encabezado = vista_->horizontalHeader()->sectionSizeHint(columna - 1);
  const auto m = minimos_.find(columna);
  a.textos = qMax(AnchoDeLoMostrado(columna), m == minimos_.end() ? 0 : m->second);
  Repartir();
}

void Grilla::Repartir() {
  if (!ajustable_ || repartiendo_) return;
  repartiendo_ = true;
  const QHeaderView* h = vista_->horizontalHeader();
  int ultima = -1;
  for (int c = h->count() - 1; c >= 0 && ultima < 0; --c)
    if (!vista_->isColumnHidden(c)) ultima = c;
  // The shown columns before the last one, at the widths they were given; the last one takes
  // what is left and needs its header or its least.
  std::vector<int> columnas, anchos;
  int usado = 0, ultimaPide = 0;
  for (int c = 0; c <= ultima; ++c) {
    if (vista_->isColumnHidden(c)) continue;
    if (c == ultima) {
      const auto m = minimos_.find(c + 1);
      ultimaPide = qMax(AnchoDeLoMostrado(c + 1), m == minimos_.end() ? 0 : m->second);
      usado += ultimaPide;
      continue;
    }
    const auto a = ajustes_.find(c + 1);
    const int dada = a == ajustes_.end() ? vista_->columnWidth(c) : a->second.dada;
    columnas.push_back(c + 1);
    anchos.push_back(dada);
    usado += dada;
  }
  int sobra = usado - vista_->viewport()->width();
  // First the room every column's texts leave unused, then, of the elastic columns only, down to
  // their headers: each gives in proportion to what it can give.
  for (int paso = 0; paso < 2 && sobra > 0; ++paso) {
    std::vector<int> puede;
    int total = 0;
    for (size_t i = 0; i < columnas.size(); ++i) {
      const auto a = ajustes_.find(columnas[i]);
      int piso = anchos[i];
      if (a != ajustes_.end())
        piso = paso == 0 ? qMax(a->second.textos, a->second.encabezado)
                         : (elasticas_.count(columnas[i]) ? a->second.encabezado : anchos[i]);
      puede.push_back(qMax(0, anchos[i] - piso));
      total += puede.back();
    }
    if (total == 0) continue;
    const int quitar = qMin(sobra, total);
    int quitado = 0;
    for (size_t i = 0; i < columnas.size(); ++i) {
      const int r = qMin(puede[i], static_cast<int>((qint64(quitar) * puede[i] + total - 1) / total));
      const int q = qMin(r, quitar - quitado);
      anchos[i] -= q;
      quitado += q;
    }
    sobra -= quitado;
  }
  for (size_t i = 0; i < columnas.size(); ++i)
    if (anchos[i] > 0 && anchos[i] != vista_->columnWidth(columnas[i] - 1)) vista_->setColumnWidth(columnas[i] - 1, anchos[i]);
  // The stretched last column never goes below the width it was last given: that is what it needs.
  if (ultima >= 0) vista_->setColumnWidth(ultima, ultimaPide);
  repartiendo_ = false;
}

int Grilla::AnchoNecesario() const {
  const QHeaderView* h = vista_->horizontalHeader();
  int ultima = -1;
  for (int c = h->count() - 1; c >= 0 && ultima < 0; --c)
    if (!vista_->isColumnHidden(c)) ultima = c;
  int ancho = 2 * vista_->frameWidth() + vista_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vista_);
  if (vista_->verticalHeader()->isVisibleTo(this)) ancho += vista_->verticalHeader()->width();
  for (int c = 0; c <= ultima; ++c) {
    if (vista_->isColumnHidden(c)) continue;
    const auto m = minimos_.find(c + 1);
    const int minimo = m == minimos_.end() ? 0 : m->second;
    // A column at the width it was given, not at what a narrow view left it.
    const auto a = ajustes_.find(c + 1);
    const int columna = a == ajustes_.end() ? vista_->columnWidth(c) : a->second.dada;
    // The last column's width is whatever is left over: what it needs is its header or its least.
    ancho += c == ultima ? qMax(AnchoDeLoMostrado(c + 1), minimo) : columna;
  }
  return ancho;
}

int Grilla::AnchoColumna(int columna) const {
  if (columna == 0) return vista_->verticalHeader()->isVisible() ? vista_->verticalHeader()->width() * 15 : 0;
  return vista_->isColumnHidden(columna - 1) ? 0 : vista_->columnWidth(columna - 1) * 15;
}

void Grilla::setAlineacion(int columna, Qt::Alignment alineacion) {
  if (columna >= 1) modelo_->setAlineacion(columna - 1, alineacion);
}

Qt::Alignment Grilla::Alineacion(int columna) const {
  return columna >= 1 ? modelo_->Alineacion(columna - 1) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void Grilla::setEncabezadoResaltado(int columna) {
  if (columna >= 1 && columna < Columnas()) modelo_->setResaltado(columna - 1);
}

int Grilla::BuscarFila(const QString& texto, int desde, int columna) const {
  const QPointer<const Grilla> vivo(this);
  for (int f = qMax(1, desde); f < Filas(); ++f) {
    const bool empieza = Texto(f, columna).startsWith(texto, Qt::CaseInsensitive);
    if (!vivo) return -1;  // a page read let events run, and they closed the grid
    if (empieza) return f;
  }
  return -1;
}

int Grilla::Filtrar(const QString& texto, int columna) {
  const QPointer<Grilla> vivo(this);
  const int mostradas = columna >= 1 ? modelo_->Filtrar(texto, columna - 1) : Filas() - 1;
  return vivo ? MostrarFiltradas(mostradas) : 0;
}

void Grilla::FiltrarPaginas(int filas, LectorDeFilas lector) {
  const QPointer<Grilla> vivo(this);
  modelo_->CambiarPaginas(filas, std::move(lector));
  if (vivo) MostrarFiltradas(Filas() - 1);
}

int Grilla::MostrarFiltradas(int mostradas) {
  if (mostradas > 0) {
    setFilaActual(1);
    setFilaSuperior(1);
  } else {
    vista_->setCurrentIndex(QModelIndex());
    fuera_ = -1;
  }
  return mostradas;
}

int Grilla::FilaActual() const {
  const QModelIndex i = vista_->currentIndex();
  if (i.isValid()) return modelo_->Base() + i.row() + 1;
  return fuera_ >= 0 && fuera_ < modelo_->Mostradas() ? fuera_ + 1 : 0;
}

void Grilla::setFilaActual(int fila) {
  if (fila < 1 || fila >= Filas()) return;
  VentanaEn(fila - 1);
  // The first visible column: the current cell must not sit in a hidden one.
  int columna = 0;
  while (columna < modelo_->columnCount({}) - 1 && vista_->isColumnHidden(columna)) ++columna;
  vista_->setCurrentIndex(modelo_->index(fila - 1 - modelo_->Base(), columna));
}

void Grilla::setFilaSuperior(int fila) {
  if (fila < 1 || fila >= Filas()) return;
  VentanaEn(fila - 1);
  vista_->scrollTo(modelo_->index(fila - 1 - modelo_->Base(), qMax(0, vista_->currentIndex().column())),
                   QAbstractItemView::PositionAtTop);
}

int Grilla::FilaSuperior() const {
  const int fila = vista_->rowAt(0);
  return fila < 0 ? 0 : modelo_->Base() + fila + 1;
}

int Grilla::FilasVisibles() const {
  return qMax(1, vista_->viewport()->height() / qMax(1, vista_->verticalHeader()->defaultSectionSize()));
}

void Grilla::MoverVentana(int base) {
  const int antes = modelo_->Base();
  const int arriba = antes + qMax(0, vista_->rowAt(0));
  const int actual = FilaActual() - 1;
  const QModelIndex celda = vista_->currentIndex();
  int columna = celda.isValid() ? celda.column() : 0;
  while (!celda.isValid() && columna < modelo_->columnCount({}) - 1 && vista_->isColumnHidden(columna)) ++columna;
  moviendo_ = true;
  modelo_->setBase(base);
  const int ahora = modelo_->Base();
  if (ahora != antes && actual >= 0) {
    if (actual >= ahora && actual - ahora < modelo_->rowCount({})) {
      vista_->selectionModel()->setCurrentIndex(modelo_->index(actual - ahora, columna),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      fuera_ = -1;
    } else {
      vista_->selectionModel()->clear();
      fuera_ = actual;
    }
  }
  sincronizando_ = true;
  vista_->verticalScrollBar()->setValue(arriba - ahora);
  sincronizando_ = false;
  moviendo_ = false;
  Sincronizar();
}

void Grilla::VentanaEn(int fila) {
  const int total = modelo_->Mostradas();
  if (total <= kFilasEnLaVista) return;
  const int base = modelo_->Base(), visibles = FilasVisibles();
  const int desde = base > 0 ? base + kMargenDeLaVentana : 0;
  const int hasta = base + kFilasEnLaVista < total ? base + kFilasEnLaVista - kMargenDeLaVentana : total;
  if (fila >= desde && fila + visibles <= hasta) return;
  MoverVentana(fila - (kFilasEnLaVista - visibles) / 2);
}

void Grilla::Sincronizar() {
  if (sincronizando_) return;
  const int total = modelo_->Mostradas();
  const bool larga = total > kFilasEnLaVista;
  if (larga == barra_->isHidden()) {
    vista_->setVerticalScrollBarPolicy(larga ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    barra_->setVisible(larga);
  }
  if (!larga) return;
  const int visibles = FilasVisibles();
  sincronizando_ = true;
  barra_->setRange(0, qMax(0, total - visibles));
  barra_->setPageStep(visibles);
  barra_->setSingleStep(1);
  barra_->setValue(modelo_->Base() + vista_->verticalScrollBar()->value());
  sincronizando_ = false;
  // The view moved itself (a key, the wheel): the window follows once its move is over.
  if (!recentrarPedido_ && !moviendo_) {
    recentrarPedido_ = true;
    QMetaObject::invokeMethod(this, [this] {
      recentrarPedido_ = false;
      Recentrar();
    }, Qt::QueuedConnection);
  }
}

void Grilla::Recentrar() {
  if (modelo_->Mostradas() <= kFilasEnLaVista) return;
  VentanaEn(modelo_->Base() + vista_->verticalScrollBar()->value());
}

void Grilla::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    emit Enter();
    return;
  }
  QWidget::keyPressEvent(evento);
}

bool Grilla::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == vista_->viewport() && evento->type() == QEvent::Resize) {
    Repartir();
    Sincronizar();
  }
  if (objeto == vista_ && evento->type() == QEvent::KeyPress) {
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
      emit Enter();
      return true;
    }
    // The view knows only its window: the list's first and last rows are the grid's to reach.
    if (modelo_->Mostradas() > kFilasEnLaVista && (tecla->modifiers() & Qt::ControlModifier) &&
        (tecla->key() == Qt::Key_Home || tecla->key() == Qt::Key_End)) {
      setFilaActual(tecla->key() == Qt::Key_Home ? 1 : Filas() - 1);
      return true;
    }
  }
  return QWidget::eventFilter(objeto, evento);
}
