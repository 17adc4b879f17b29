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
#include <QTreeWidget>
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

Tipo TipoDe(const QTreeWidgetItem* item) {
  return static_cast<Tipo>(item->data(0, frmClientesFacturasRecibos::kRolTipo).toInt());
}

// A node of the tree. It keeps what tells it (kind, Id, whether it is active, a sale's kind) and
// its text; its key, picture and the other item data are worked out when asked, so a tree of
// every document of years of sales stays small. Data set on it later (the loaded mark) is kept
// as any item keeps it.
class NodoDelArbol : public QTreeWidgetItem {
public:
  NodoDelArbol(const Nodo& n, const std::map<QString, QIcon>& iconos)
      : QTreeWidgetItem(QTreeWidgetItem::UserType), texto_(Texto(n)), iconos_(iconos), id_(n.id), tipo_(n.tipo),
        activo_(Activo(n)) {
    // The two kinds every sale has share one text.
    static const QString factura = QStringLiteral("FACTURA"), nota = QStringLiteral("NOTA DE VENTA");
    if (n.tipo == Tipo::Venta) comprobante_ = n.nombre == factura ? factura : n.nombre == nota ? nota : n.nombre;
  }

  QVariant data(int columna, int rol) const override {
    if (columna != 0) return QTreeWidgetItem::data(columna, rol);
    switch (rol) {
    case Qt::DisplayRole:
    case Qt::EditRole: return texto_;
    case Qt::DecorationRole: return iconos_.at(Imagen(Esencia()));
    case frmClientesFacturasRecibos::kRolClave: return Clave(Esencia());
    case frmClientesFacturasRecibos::kRolImagen: return Imagen(Esencia());
    case frmClientesFacturasRecibos::kRolTipo: return static_cast<int>(tipo_);
    case frmClientesFacturasRecibos::kRolId: return id_;
    case kRolComprobante: return tipo_ == Tipo::Venta ? QVariant(comprobante_) : QVariant();
    default: return QTreeWidgetItem::data(columna, rol);
    }
  }

private:
  // What the key and the picture are worked out from.
  Nodo Esencia() const {
    static const QString activo = QStringLiteral("ACTIVO");
    Nodo n;
    n.tipo = tipo_;
    n.id = id_;
    if (activo_) n.status = activo;
    return n;
  }

  QString texto_, comprobante_;
  const std::map<QString, QIcon>& iconos_;
  qint32 id_;
  Tipo tipo_;
  bool activo_;
};

} // namespace

frmClientesFacturasRecibos::frmClientesFacturasRecibos(QWidget* padre)
    : QWidget(padre),
      TreeView1(new QTreeWidget(this)),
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

  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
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

  connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { CargarDocumentos(item); });
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Seleccionar(item); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { Seleccionar(item); });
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

QTreeWidgetItem* frmClientesFacturasRecibos::Nuevo(const Nodo& n) const {
  // The kind of a sale (item data kRolComprobante) decides whether it has an XML to show.
  return new NodoDelArbol(n, ImageList1);
}

void frmClientesFacturasRecibos::CargarArbol() {
  TreeView1->clear();
  QList<QTreeWidgetItem*> raices;
  for (const Nodo& n : Clientes(idCliente_)) {
    QTreeWidgetItem* item = Nuevo(n);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    raices << item;
  }
  TreeView1->addTopLevelItems(raices);
}

namespace {

// The document nodes under their customers: sales in order, under each sale its receipts, then
// its credit notes. Customers missing from `clientes` are skipped.
void Colgar(const std::vector<Nodo>& documentos, const std::unordered_map<qint32, QTreeWidgetItem*>& clientes,
            const std::function<QTreeWidgetItem*(const Nodo&)>& nuevo) {
  std::unordered_map<qint32, QTreeWidgetItem*> ventas;
  std::unordered_map<QTreeWidgetItem*, QList<QTreeWidgetItem*>> porCliente;
  std::vector<QTreeWidgetItem*> orden;
  ventas.reserve(documentos.size());
  for (const Nodo& n : documentos) {
    if (n.tipo == Tipo::Venta) {
      const auto c = clientes.find(n.padre);
      if (c == clientes.end()) continue;
      QTreeWidgetItem* item = nuevo(n);
      ventas[n.id] = item;
      auto& lista = porCliente[c->second];
      if (lista.isEmpty()) orden.push_back(c->second);
      lista << item;
    } else if (const auto v = ventas.find(n.padre); v != ventas.end()) {
      v->second->addChild(nuevo(n));
    }
  }
  for (QTreeWidgetItem* c : orden) c->addChildren(porCliente[c]);
}

} // namespace

void frmClientesFacturasRecibos::CargarDocumentos(QTreeWidgetItem* cliente) {
  if (!cliente || cliente->parent() || cliente->data(0, kRolCargado).toBool()) return;
  cliente->setData(0, kRolCargado, true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const qint32 id = cliente->data(0, kRolId).toInt();
  Colgar(Documentos(id), {{id, cliente}}, [this](const Nodo& n) { return Nuevo(n); });
  // Without sales (the database changed meanwhile) the customer keeps no expand mark.
  cliente->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  QApplication::restoreOverrideCursor();
}

// Every customer's documents at once (three queries), for the customers not read yet.
void frmClientesFacturasRecibos::CargarTodos() {
  std::unordered_map<qint32, QTreeWidgetItem*> pendientes;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* c = TreeView1->topLevelItem(i);
    if (!c->data(0, kRolCargado).toBool()) pendientes[c->data(0, kRolId).toInt()] = c;
  }
  if (pendientes.empty()) return;
  if (pendientes.size() == 1) return CargarDocumentos(pendientes.begin()->second);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (auto& [id, c] : pendientes) {
    c->setData(0, kRolCargado, true);
    c->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  }
  Colgar(Documentos(idCliente_), pendientes, [this](const Nodo& n) { return Nuevo(n); });
  QApplication::restoreOverrideCursor();
}

void frmClientesFacturasRecibos::ExpandirTodo() {
  CargarTodos();
  TreeView1->expandAll();
}

void frmClientesFacturasRecibos::ContraerTodo() { TreeView1->collapseAll(); }

void frmClientesFacturasRecibos::Seleccionar(QTreeWidgetItem* item) {
  if (!item) return;
  txtNodoActual->setText(item->text(0));
  tipo_ = TipoDe(item);
  comprobante_ = item->data(0, kRolComprobante).toString();
  HabilitarBotones(tipo_ == Tipo::Cliente, QString::number(item->data(0, kRolId).toInt()));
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
