#include "collections/gui/frmClientesFacturasRecibos.h"

#include "collections/gui/frmVerNotaDeCredito.h"
#include "collections/gui/frmVerReciboDePago.h"
#include "core/Mensajes.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmMain.h"
#include "issuing/gui/frmXML.h"
#include "masterdata/gui/Controles.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <QVBoxLayout>
#include <functional>
#include <unordered_map>

using namespace BitacoraDeComprobantes;

namespace {

// A customer node whose documents were read already; a sale's kind ("FACTURA", "NOTA DE VENTA").
constexpr int kRolCargado = Qt::UserRole + 4;
constexpr int kRolComprobante = Qt::UserRole + 5;

// The pictures of the image list, 16 by 16: a person for the customer, a sheet in the colour of
// the document's kind, paler and marked with a red cross when the document is not active.
QIcon Persona() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x1f, 0x3b, 0x73), 1));
  g.setBrush(QColor(0x4a, 0x78, 0xc2));
  g.drawEllipse(QRectF(5, 1, 6, 6));
  QPainterPath cuerpo;
  cuerpo.moveTo(2, 15);
  cuerpo.cubicTo(2, 8, 14, 8, 14, 15);
  cuerpo.closeSubpath();
  g.drawPath(cuerpo);
  return QIcon(p);
}

QIcon Hoja(const QColor& color, bool cancelada) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor tinta = cancelada ? color.lighter(150) : color;
  QPainterPath hoja;
  hoja.moveTo(1.5, 0.5);
  hoja.lineTo(9.5, 0.5);
  hoja.lineTo(12.5, 3.5);
  hoja.lineTo(12.5, 15.5);
  hoja.lineTo(1.5, 15.5);
  hoja.closeSubpath();
  g.setPen(QPen(tinta.darker(150), 1));
  g.setBrush(Qt::white);
  g.drawPath(hoja);
  g.fillRect(QRectF(3, 4, 8, 2), tinta);
  g.fillRect(QRectF(3, 7.5, 8, 1.5), tinta.lighter(130));
  g.fillRect(QRectF(3, 10.5, 6, 1.5), tinta.lighter(130));
  if (cancelada) {
    // A red mark in the corner: the kind stays readable.
    g.setPen(QPen(Qt::white, 1));
    g.setBrush(QColor(0xd0, 0x10, 0x10));
    g.drawEllipse(QRectF(6, 6, 10, 10));
    g.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(8.8, 8.8), QPointF(13.2, 13.2));
    g.drawLine(QPointF(13.2, 8.8), QPointF(8.8, 13.2));
  }
  return QIcon(p);
}

const QColor kFactura(0x1f, 0x6f, 0xc5), kRecibo(0x2e, 0x8b, 0x57), kNota(0xd9, 0x7a, 0x1b);

QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, const QString& ayuda = QString()) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setAutoDefault(false);
  b->setProperty("tag", QString());
  if (!ayuda.isEmpty()) b->setToolTip(ayuda);
  return b;
}

} // namespace

// The tree's nodes, kept small for years of documents (16 bytes a document): customers with their
// names; sales as Id, the place of their first receipt or credit note, folio and flags, a
// customer's side by side; receipts and credit notes as Id, their sale's place, folio and flags, a
// sale's side by side in the order of the sales (its receipts, then its credit notes). A folio is
// kept as its number when it is written as one, otherwise in one shared buffer. Texts, keys and
// pictures are worked out when the view asks. A customer's documents are read when it is fetched
// (the view fetches a node as it opens), every customer's at once for "Expandir Nodos".
class ModeloDeBitacora : public QAbstractItemModel {
public:
  ModeloDeBitacora(const std::map<QString, QIcon>& iconos, QObject* padre)
      : QAbstractItemModel(padre), iconos_(iconos) {}

  void Cargar(std::vector<Nodo> clientes) {
    beginResetModel();
    clientes_.clear();
    ventas_.clear();
    hijos_.clear();
    tramos_.clear();
    folios_.clear();
    for (Nodo& n : clientes) clientes_.push_back({n.id, std::move(n.nombre)});
    endResetModel();
  }

  // Reads the documents of the customers not read yet: one customer, or (fila below 0) all.
  void CargarDocumentos(int fila) {
    std::vector<int> pendientes;
    if (fila >= 0) {
      if (!clientes_[static_cast<size_t>(fila)].cargado) pendientes.push_back(fila);
    } else {
      for (size_t k = 0; k < clientes_.size(); ++k)
        if (!clientes_[k].cargado) pendientes.push_back(static_cast<int>(k));
    }
    if (pendientes.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unordered_map<qint32, int> filaDe;
    for (int f : pendientes) filaDe[clientes_[static_cast<size_t>(f)].id] = f;
    // Sales arrive by Id (their customer's row kept meanwhile in primerHijo), receipts and credit
    // notes after them: a document's sale is found by halving the sales read, and both groups are
    // then placed by counting.
    std::vector<Venta> ventas;
    std::vector<Hijo> hijos;
    RecorrerDocumentos(pendientes.size() == 1 ? clientes_[static_cast<size_t>(pendientes[0])].id : idTodos_,
                       [&](const Nodo& n) {
                         if (n.tipo == Tipo::Venta) {
                           const auto c = filaDe.find(n.padre);
                           if (c == filaDe.end()) return;
                           Venta v;
                           v.id = n.id;
                           v.primerHijo = static_cast<quint32>(c->second);
                           Describir(n, &v.folio, &v.largo, &v.banderas);
                           ventas.push_back(v);
                           return;
                         }
                         const auto v = std::lower_bound(ventas.begin(), ventas.end(), n.padre,
                                                         [](const Venta& d, qint32 id) { return d.id < id; });
                         if (v == ventas.end() || v->id != n.padre) return;
                         Hijo h;
                         h.id = n.id;
                         h.venta = static_cast<quint32>(v - ventas.begin());
                         Describir(n, &h.folio, &h.largo, &h.banderas);
                         hijos.push_back(h);
                       });
    // The sales grouped by customer, in Id order within each: lugar is each one's place.
    std::vector<quint32> porCliente(clientes_.size() + 1, 0);
    for (const Venta& d : ventas) ++porCliente[d.primerHijo + 1];
    for (size_t k = 1; k < porCliente.size(); ++k) porCliente[k] += porCliente[k - 1];
    const auto baseVentas = static_cast<quint32>(ventas_.size());
    std::vector<quint32> lugar(ventas.size());
    {
      std::vector<quint32> siguiente(porCliente.begin(), porCliente.end() - 1);
      for (size_t k = 0; k < ventas.size(); ++k) lugar[k] = siguiente[ventas[k].primerHijo]++;
    }
    // Each sale's documents side by side, sales in their places' order: receipts, then credit
    // notes, each by Id.
    std::vector<quint32> porLugar(ventas.size() + 1, 0);
    for (const Hijo& h : hijos) ++porLugar[lugar[h.venta] + 1];
    for (size_t k = 1; k < porLugar.size(); ++k) porLugar[k] += porLugar[k - 1];
    const auto baseHijos = static_cast<quint32>(hijos_.size());
    hijos_.resize(hijos_.size() + hijos.size());
    {
      std::vector<quint32> siguiente(porLugar.begin(), porLugar.end() - 1);
      for (Hijo h : hijos) {
        const quint32 l = lugar[h.venta];
        h.venta = baseVentas + l;
        hijos_[baseHijos + siguiente[l]++] = h;
      }
    }
    std::vector<Hijo>().swap(hijos);
    ventas_.resize(ventas_.size() + ventas.size());
    for (size_t k = 0; k < ventas.size(); ++k) {
      Venta d = ventas[k];
      d.primerHijo = baseHijos + porLugar[lugar[k]];
      ventas_[baseVentas + lugar[k]] = d;
    }
    std::vector<Venta>().swap(ventas);
    const auto Marcar = [&](int f) {
      Cliente& c = clientes_[static_cast<size_t>(f)];
      c.cargado = true;
      c.primera = baseVentas + porCliente[static_cast<size_t>(f)];
      c.ventas = porCliente[static_cast<size_t>(f) + 1] - porCliente[static_cast<size_t>(f)];
      // Places only grow: the customers' stretches stay in order.
      if (c.ventas) tramos_.push_back({c.primera, static_cast<quint32>(f)});
    };
    if (pendientes.size() == 1) {
      const int f = pendientes[0];
      const quint32 n = porCliente[static_cast<size_t>(f) + 1] - porCliente[static_cast<size_t>(f)];
      const QModelIndex cliente = index(f, 0);
      if (n) beginInsertRows(cliente, 0, static_cast<int>(n) - 1);
      Marcar(f);
      if (n) endInsertRows();
      // Without sales (the database changed meanwhile) the customer keeps no expand mark.
      else emit dataChanged(cliente, cliente);
    } else {
      // Only rows under customers appear: the open nodes and the current one stay.
      emit layoutAboutToBeChanged();
      for (int f : pendientes) Marcar(f);
      emit layoutChanged();
    }
    QApplication::restoreOverrideCursor();
  }

  void setIdTodos(qint32 id) { idTodos_ = id; }

  QModelIndex index(int fila, int columna, const QModelIndex& padre = QModelIndex()) const override {
    if (columna != 0 || fila < 0 || fila >= rowCount(padre)) return QModelIndex();
    if (!padre.isValid()) return createIndex(fila, 0, Codigo(0, static_cast<quint32>(fila)));
    const quint32 i = Indice(padre);
    if (Nivel(padre) == 0) return createIndex(fila, 0, Codigo(1, clientes_[i].primera + static_cast<quint32>(fila)));
    return createIndex(fila, 0, Codigo(2, ventas_[i].primerHijo + static_cast<quint32>(fila)));
  }

  QModelIndex parent(const QModelIndex& hijo) const override {
    if (!hijo.isValid()) return QModelIndex();
    const quint32 i = Indice(hijo);
    switch (Nivel(hijo)) {
    case 1: {
      const quint32 c = ClienteDe(i);
      return createIndex(static_cast<int>(c), 0, Codigo(0, c));
    }
    case 2: {
      const quint32 v = hijos_[i].venta;
      return createIndex(static_cast<int>(v - clientes_[ClienteDe(v)].primera), 0, Codigo(1, v));
    }
    default: return QModelIndex();
    }
  }

  int rowCount(const QModelIndex& padre = QModelIndex()) const override {
    if (!padre.isValid()) return static_cast<int>(clientes_.size());
    if (padre.column() != 0) return 0;
    const quint32 i = Indice(padre);
    switch (Nivel(padre)) {
    case 0: return clientes_[i].cargado ? static_cast<int>(clientes_[i].ventas) : 0;
    case 1: return static_cast<int>(HijosDe(i));
    default: return 0;
    }
  }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }

  bool hasChildren(const QModelIndex& padre = QModelIndex()) const override {
    if (padre.isValid() && Nivel(padre) == 0) return !clientes_[Indice(padre)].cargado || clientes_[Indice(padre)].ventas;
    return rowCount(padre) > 0;
  }
  bool canFetchMore(const QModelIndex& padre) const override {
    return padre.isValid() && Nivel(padre) == 0 && !clientes_[Indice(padre)].cargado;
  }
  void fetchMore(const QModelIndex& padre) override {
    if (canFetchMore(padre)) CargarDocumentos(padre.row());
  }

  Qt::ItemFlags flags(const QModelIndex& nodo) const override {
    if (!nodo.isValid()) return Qt::NoItemFlags;
    // A document without documents under it says so: "Expandir Nodos" then opens only the nodes
    // that show something, and the view keeps no open mark for the rest.
    const bool hoja = Nivel(nodo) == 2 || (Nivel(nodo) == 1 && HijosDe(Indice(nodo)) == 0);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (hoja ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
  }

  QVariant data(const QModelIndex& nodo, int rol) const override {
    if (!nodo.isValid()) return QVariant();
    const Nodo n = Esencia(nodo);
    switch (rol) {
    case Qt::DisplayRole: return Texto(n);
    case Qt::DecorationRole: return iconos_.at(Imagen(n));
    case frmClientesFacturasRecibos::kRolClave: return Clave(n);
    case frmClientesFacturasRecibos::kRolImagen: return Imagen(n);
    case frmClientesFacturasRecibos::kRolTipo: return static_cast<int>(n.tipo);
    case frmClientesFacturasRecibos::kRolId: return n.id;
    case kRolComprobante: return n.tipo == Tipo::Venta ? QVariant(n.nombre) : QVariant();
    default: return QVariant();
    }
  }

private:
  struct Cliente {
    qint32 id;
    QString nombre;
    quint32 primera = 0, ventas = 0;
    bool cargado = false;
  };
  enum Bandera : quint8 { kActivo = 1, kPendiente = 2, kNotaDeVenta = 4, kRecibo = 8, kFolioEnTexto = 16 };
  struct Venta {
    qint32 id = 0;
    quint32 primerHijo = 0; // its first receipt or credit note in hijos_; the next sale's ends them
    quint32 folio = 0;      // the number, or where its text starts in folios_
    quint8 largo = 0, banderas = 0;
  };
  struct Hijo {
    qint32 id = 0;
    quint32 venta = 0; // its sale's place in ventas_
    quint32 folio = 0;
    quint8 largo = 0, banderas = 0;
  };

  void Describir(const Nodo& n, quint32* folio, quint8* largo, quint8* banderas) {
    *banderas = (Activo(n) ? kActivo : 0) | (n.pendiente ? kPendiente : 0) |
                (n.tipo == Tipo::Venta && n.nombre == QLatin1String("NOTA DE VENTA") ? kNotaDeVenta : 0) |
                (n.tipo == Tipo::Recibo ? kRecibo : 0);
    // A folio written as a plain number (no sign, no leading zero, up to nine digits) is kept as
    // that number; any other text as it is.
    const QString& f = n.folio;
    bool numero = !f.isEmpty() && f.size() <= 9 && (f.size() == 1 || f[0] != u'0');
    for (QChar c : f) numero = numero && c >= u'0' && c <= u'9';
    if (numero) {
      *folio = f.toUInt();
      *largo = 0;
      return;
    }
    const QByteArray texto = f.toUtf8().left(255);
    *folio = static_cast<quint32>(folios_.size());
    *largo = static_cast<quint8>(texto.size());
    *banderas |= kFolioEnTexto;
    folios_.append(texto.constData(), static_cast<size_t>(texto.size()));
  }
  QString Folio(quint32 folio, quint8 largo, quint8 banderas) const {
    if (banderas & kFolioEnTexto) return QString::fromUtf8(folios_.data() + folio, largo);
    return QString::number(folio);
  }

  quint32 HijosDe(quint32 venta) const {
    const quint32 fin = venta + 1 < ventas_.size() ? ventas_[venta + 1].primerHijo : static_cast<quint32>(hijos_.size());
    return fin - ventas_[venta].primerHijo;
  }
  // The customer row whose stretch of sales holds the place.
  quint32 ClienteDe(quint32 venta) const {
    const auto t = std::upper_bound(tramos_.begin(), tramos_.end(), venta,
                                    [](quint32 v, const std::pair<quint32, quint32>& t) { return v < t.first; });
    return std::prev(t)->second;
  }

  // Level in the top byte, the place in its array below, stirred: the views keep their open nodes
  // in hashes of the index, which take its id as it is, and ids in sequence crowd them.
  static constexpr quint64 kMezcla = 0x9e3779b97f4a7c15ull;
  static constexpr quint64 Inverso(quint64 c) {
    quint64 x = c;
    for (int k = 0; k < 6; ++k) x *= 2 - c * x;
    return x;
  }
  static constexpr quint64 Revolver(quint64 x) {
    x ^= x >> 32;
    return x * kMezcla;
  }
  static constexpr quint64 Desenredar(quint64 y) {
    const quint64 x = y * Inverso(kMezcla);
    return x ^ (x >> 32);
  }
  static quintptr Codigo(int nivel, quint32 i) { return Revolver((static_cast<quint64>(nivel) << 56) | i); }
  static int Nivel(const QModelIndex& m) { return static_cast<int>(Desenredar(m.internalId()) >> 56); }
  static quint32 Indice(const QModelIndex& m) { return static_cast<quint32>(Desenredar(m.internalId()) & 0xffffffffu); }

  // What the text, key and picture are worked out from.
  Nodo Esencia(const QModelIndex& m) const {
    static const QString activo = QStringLiteral("ACTIVO"), factura = QStringLiteral("FACTURA"),
                         nota = QStringLiteral("NOTA DE VENTA");
    Nodo n;
    const quint32 i = Indice(m);
    quint8 banderas = 0;
    switch (Nivel(m)) {
    case 0:
      n.tipo = Tipo::Cliente;
      n.id = clientes_[i].id;
      n.nombre = clientes_[i].nombre;
      return n;
    case 1: {
      const Venta& v = ventas_[i];
      n.tipo = Tipo::Venta;
      n.id = v.id;
      banderas = v.banderas;
      n.nombre = banderas & kNotaDeVenta ? nota : factura;
      n.folio = Folio(v.folio, v.largo, banderas);
      break;
    }
    default: {
      const Hijo& h = hijos_[i];
      banderas = h.banderas;
      n.tipo = banderas & kRecibo ? Tipo::Recibo : Tipo::NotaDeCredito;
      n.id = h.id;
      n.folio = Folio(h.folio, h.largo, banderas);
      break;
    }
    }
    if (banderas & kActivo) n.status = activo;
    n.pendiente = banderas & kPendiente;
    return n;
  }

  const std::map<QString, QIcon>& iconos_;
  std::vector<Cliente> clientes_;
  std::vector<Venta> ventas_;
  std::vector<Hijo> hijos_;
  // Where each read customer's sales start in ventas_, with its row, by place.
  std::vector<std::pair<quint32, quint32>> tramos_;
  std::string folios_;
  qint32 idTodos_ = 0;
};


frmClientesFacturasRecibos::frmClientesFacturasRecibos(QWidget* padre)
    : QWidget(padre),
      modelo_(nullptr),
      TreeView1(new QTreeView(this)),
      txtNodoActual(new QLineEdit(this)),
      cmdVerComprobante(Boton(this, "cmdVerComprobante", QStringLiteral("Comprobante"))),
      cmdVerXML(Boton(this, "cmdVerXML", QStringLiteral("Ver XML"))),
      cmdClienteConceptosVendidos(Boton(this, "cmdClienteConceptosVendidos", QStringLiteral("Conceptos"),
                                        QStringLiteral("Conceptos vendidos en Facturas CFDI"))),
      cmdClienteIngresos(Boton(this, "cmdClienteIngresos", QStringLiteral("Pagos"),
                               QStringLiteral("Pagos registrados por comprobantes CFDI emitidos"))),
      cmdClienteCxC(Boton(this, "cmdClienteCxC", QStringLiteral("CxC "),
                          QStringLiteral("Saldos pendientes segun comprobantes CFDI registrados"))),
      cmdExpandAll(Boton(this, "cmdExpandAll", QStringLiteral("Expandir Nodos"))),
      cmdCollapseAll(Boton(this, "cmdCollapseAll", QStringLiteral("Contraer Nodos"))),
      cmdSalir(Boton(this, "cmdSalir", QStringLiteral("&Salir"))) {
  setObjectName(QStringLiteral("frmClientesFacturasRecibos"));
  setWindowTitle(QStringLiteral("Bitácora de comprobantes emitidos"));
  resize(Twips(10020), Twips(7305));
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  txtNodoActual->setObjectName(QStringLiteral("txtNodoActual"));
  SoloLectura(txtNodoActual);

  // The pictures by key.
  ImageList1 = {{QStringLiteral("cliente"), Persona()},
                {QStringLiteral("nc_cancel"), Hoja(kNota, true)},
                {QStringLiteral("nc"), Hoja(kNota, false)},
                {QStringLiteral("factura_cancel"), Hoja(kFactura, true)},
                {QStringLiteral("recibo_cancel"), Hoja(kRecibo, true)},
                {QStringLiteral("recibo"), Hoja(kRecibo, false)},
                {QStringLiteral("factura"), Hoja(kFactura, false)}};

  modelo_ = new ModeloDeBitacora(ImageList1, this);
  TreeView1->setModel(modelo_);
  TreeView1->setHeaderHidden(true);
  TreeView1->setRootIsDecorated(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setUniformRowHeights(true); // thousands of rows scroll without measuring each
  TreeView1->setIconSize(QSize(16, 16));

  auto* todo = new QHBoxLayout(this);
  todo->addWidget(TreeView1, 1);
  auto* derecha = new QVBoxLayout;
  todo->addLayout(derecha);
  derecha->addWidget(new QLabel(QStringLiteral("Nodo actual"), this));
  derecha->addWidget(txtNodoActual);

  auto* documento = new QGroupBox(QStringLiteral("Comprobante"), this);
  auto* d = new QHBoxLayout(documento);
  d->addWidget(cmdVerComprobante);
  d->addWidget(cmdVerXML);
  derecha->addWidget(documento);

  auto* cliente = new QGroupBox(QStringLiteral("Cliente"), this);
  auto* c = new QHBoxLayout(cliente);
  c->addWidget(cmdClienteConceptosVendidos);
  c->addWidget(cmdClienteIngresos);
  c->addWidget(cmdClienteCxC);
  derecha->addWidget(cliente);

  auto* nodos = new QHBoxLayout;
  nodos->addWidget(cmdExpandAll);
  nodos->addWidget(cmdCollapseAll);
  derecha->addLayout(nodos);

  auto* leyenda = new QGroupBox(QStringLiteral("Referencias"), this);
  leyenda->setObjectName(QStringLiteral("fraLeyenda"));
  auto* l = new QGridLayout(leyenda);
  const std::pair<const char*, const char*> referencias[] = {
      {"factura", "Factura"}, {"factura_cancel", "Factura Cancelada"}, {"recibo", "Recibo"},
      {"recibo_cancel", "Recibo Cancelado"}, {"nc", "Nota de Crédito"}, {"nc_cancel", "Nota de Crédito Cancelada"}};
  int fila = 0;
  for (const auto& [clave, texto] : referencias) {
    auto* imagen = new QLabel(leyenda);
    imagen->setPixmap(ImageList1.at(QString::fromLatin1(clave)).pixmap(16, 16));
    l->addWidget(imagen, fila, 0);
    l->addWidget(new QLabel(QString::fromUtf8(texto), leyenda), fila, 1);
    ++fila;
  }
  l->setColumnStretch(1, 1);
  derecha->addWidget(leyenda);
  derecha->addStretch();
  derecha->addWidget(cmdSalir, 0, Qt::AlignRight);

  connect(TreeView1, &QTreeView::expanded, this, [this](const QModelIndex& nodo) {
    if (modelo_->canFetchMore(nodo)) modelo_->fetchMore(nodo);
  });
  connect(TreeView1, &QTreeView::clicked, this, [this](const QModelIndex& nodo) { Seleccionar(nodo); });
  connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& nodo) { Seleccionar(nodo); });
  connect(cmdVerComprobante, &QPushButton::clicked, this, [this] { VerComprobante(); });
  connect(cmdVerXML, &QPushButton::clicked, this, [this] { VerXML(); });
  connect(cmdExpandAll, &QPushButton::clicked, this, [this] { ExpandirTodo(); });
  connect(cmdCollapseAll, &QPushButton::clicked, this, [this] { ContraerTodo(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { Cerrar(); });
  // The customer buttons name views this window does not offer: they do nothing.
}

void frmClientesFacturasRecibos::Cerrar() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void frmClientesFacturasRecibos::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (cargado_) return;
  cargado_ = true;
  // One document shown at a time: the sale window and the payment registration close.
  frmMain::CerrarAbierta(frmMain::Menu::GenerarVentas);
  frmMain::CerrarAbierta(frmMain::Menu::Cobros);
  AplicarSkin(this);
  CargarArbol();
}

void frmClientesFacturasRecibos::CargarArbol() {
  modelo_->setIdTodos(idCliente_);
  modelo_->Cargar(Clientes(idCliente_));
}

void frmClientesFacturasRecibos::ExpandirTodo() {
  modelo_->CargarDocumentos(-1);
  TreeView1->expandAll();
}

void frmClientesFacturasRecibos::ContraerTodo() { TreeView1->collapseAll(); }

void frmClientesFacturasRecibos::Seleccionar(const QModelIndex& nodo) {
  if (!nodo.isValid()) return;
  txtNodoActual->setText(nodo.data(Qt::DisplayRole).toString());
  tipo_ = static_cast<Tipo>(nodo.data(kRolTipo).toInt());
  comprobante_ = nodo.data(kRolComprobante).toString();
  HabilitarBotones(tipo_ == Tipo::Cliente, QString::number(nodo.data(kRolId).toInt()));
}

void frmClientesFacturasRecibos::HabilitarBotones(bool cliente, const QString& id) {
  for (QPushButton* b : {cmdClienteConceptosVendidos, cmdClienteIngresos, cmdClienteCxC}) b->setEnabled(cliente);
  for (QPushButton* b : {cmdVerComprobante, cmdVerXML}) b->setEnabled(!cliente);
  for (QPushButton* b : {cmdClienteConceptosVendidos, cmdClienteIngresos, cmdClienteCxC, cmdVerComprobante, cmdVerXML})
    b->setProperty("tag", id);
}

void frmClientesFacturasRecibos::VerComprobante() {
  const QString tag = cmdVerComprobante->property("tag").toString().trimmed();
  if (tag.isEmpty() || tipo_ == Tipo::Cliente) return;
  const qint32 id = tag.toInt();
  // The modal viewers belong to the main window: this window may be closed while they are open
  // (a receipt's cancellation closes it), so nothing here runs after they return.
  QWidget* principal = window();
  if (tipo_ != Tipo::Venta) {
    // A sale window still open (it refused to close when the tree loaded) goes first.
    frmMain::CerrarAbierta(frmMain::Menu::GenerarVentas);
    QApplication::processEvents();
  }
  switch (tipo_) {
  case Tipo::Venta:
    // An open sale window is closed first (its own rules apply); the new one closes this tree.
    Fabricas::MostrarVenta(id, true);
    return;
  case Tipo::Recibo: frmVerReciboDePago::MostrarModal(id, principal); return;
  case Tipo::NotaDeCredito: {
    frmVerNotaDeCredito vista(principal);
    vista.setId_NotaCredito(id);
    vista.exec();
    return;
  }
  case Tipo::Cliente: return;
  }
}

void frmClientesFacturasRecibos::VerXML() {
  if (cmdVerComprobante->property("tag").toString().trimmed().isEmpty() || tipo_ == Tipo::Cliente) return;
  if (tipo_ == Tipo::Venta && comprobante_ != QLatin1String("FACTURA")) {
    MsgInformacion(QStringLiteral("El comprobante no está timbrado."), TituloSistema);
    return;
  }
  frmXML xml(window());
  xml.setComprobante(tipo_ == Tipo::Recibo          ? QStringLiteral("RECIBO")
                     : tipo_ == Tipo::NotaDeCredito ? QStringLiteral("NOTA DE CRÉDITO")
                                                    : QStringLiteral("FACTURA"));
  xml.setId_Venta(cmdVerXML->property("tag").toString().toInt());
  xml.exec();
}

QWidget* Fabricas::frmClientesFacturasRecibos() { return new ::frmClientesFacturasRecibos; }

void Fabricas::MostrarBitacora(int idCliente) {
  QApplication::processEvents();
  // The entry rebuilds the window: an open tree closes and a new one loads this customer.
  frmMain::Instancia().AbrirVentana(frmMain::Menu::Cuentas, [idCliente](QWidget* w) {
    if (auto* arbol = dynamic_cast<::frmClientesFacturasRecibos*>(w)) arbol->setId_Cliente(idCliente);
  });
}
