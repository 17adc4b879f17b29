#include "collections/gui/frmClientesFacturasRecibos.h"

#include "collections/gui/frmVerNotaDeCredito.h"
#include "collections/gui/frmVerReciboDePago.h"
#include "core/CambiosDeDocumentos.h"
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
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string>
#include <QVBoxLayout>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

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
// kept as its number when it is written as one, otherwise in one shared buffer. The rows are the
// nodes shown, in tree order, 4 bytes each; opening a node puts the rows under it after it,
// closing it takes them away. Texts, keys and pictures are worked out when the view asks. The
// customers come by Id a page at a time, as the view reaches the last one; a customer's documents
// come a page of sales at a time too, the first when its node is first opened, each next one as
// the view reaches the last one held of an open customer that has more. A customer's pages go
// into the arrays as they come, after everything held: its sales are the stretches it lists.
// "Expandir Nodos" opens every node a page of customers at a time, each with its first page of
// documents: the rest come open as the view reaches them, so that what is held follows what was
// shown, never every document of the file.
class ModeloDeBitacora : public QAbstractListModel {
public:
  ModeloDeBitacora(const std::map<QString, QIcon>& iconos, QObject* padre)
      : QAbstractListModel(padre), iconos_(iconos) {}

  // The first page of customers; the rest come as the view reaches them (fetchMore).
  void Cargar() {
    todoAbierto_ = false;
    std::vector<Nodo> clientes = BitacoraDeComprobantes::Clientes(idTodos_, 0, kSinTope, kPagina);
    hayMas_ = static_cast<int>(clientes.size()) == kPagina;
    ultimoId_ = clientes.empty() ? 0 : clientes.back().id;
    beginResetModel();
    clientes_.clear();
    ventas_.clear();
    hijos_.clear();
    tramos_.clear();
    leyendo_ = false;
    folios_.clear();
    filas_.clear();
    viejos_ = 0;
    for (Nodo& n : clientes) {
      filas_.push_back(Codigo(0, static_cast<quint32>(clientes_.size())));
      clientes_.push_back({n.id, std::move(n.nombre)});
    }
    endResetModel();
  }

  void setIdTodos(qint32 id) { idTodos_ = id; }

  bool canFetchMore(const QModelIndex& padre) const override { return !padre.isValid() && hayMas_ && !leyendo_; }

  // The next page of customers, after the last one read, at the end of the rows (customers go by Id).
  void fetchMore(const QModelIndex& padre) override {
    if (!canFetchMore(padre)) return;
    // The data layer lets events run: a close asked meanwhile waits, and no second page is asked.
    TrabajoDeVentana trabajo(qobject_cast<QWidget*>(QObject::parent()));
    leyendo_ = true;
    std::vector<Nodo> mas = BitacoraDeComprobantes::Clientes(idTodos_, ultimoId_, kSinTope, kPagina);
    leyendo_ = false;
    hayMas_ = static_cast<int>(mas.size()) == kPagina;
    const size_t antes = clientes_.size();
    Anexar(std::move(mas));
    if (todoAbierto_) AbrirClientes(antes);
  }

  int rowCount(const QModelIndex& padre = QModelIndex()) const override {
    return padre.isValid() ? 0 : static_cast<int>(filas_.size());
  }

  Qt::ItemFlags flags(const QModelIndex& nodo) const override {
    if (!nodo.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  }

  QVariant data(const QModelIndex& nodo, int rol) const override {
    if (!nodo.isValid() || nodo.row() >= rowCount()) return QVariant();
    const quint32 c = filas_[static_cast<size_t>(nodo.row())];
    switch (rol) {
    case frmClientesFacturasRecibos::kRolNivel: return Nivel(c);
    case frmClientesFacturasRecibos::kRolMarca: return TieneHijos(c) ? (Abierto(c) ? 2 : 1) : 0;
    case frmClientesFacturasRecibos::kRolHijos: return static_cast<int>(Hijos(c));
    default: break;
    }
    const Nodo n = Esencia(c);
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

  bool Abierto(int fila) const { return Abierto(filas_[static_cast<size_t>(fila)]); }

  // Opens the node of the row: its documents (read now for a customer not read yet) show under it,
  // each open one with its own.
  void Abrir(int fila) {
    const quint32 c = filas_[static_cast<size_t>(fila)];
    if (Abierto(c) || !TieneHijos(c)) return;
    if (Nivel(c) == 0 && !clientes_[Indice(c)].cargado) LeerPaginas({Indice(c)});
    if (!TieneHijos(c)) { // no sales after all: the mark goes
      emit dataChanged(index(fila), index(fila));
      return;
    }
    Marcar(c, true);
    std::vector<quint32> debajo;
    Debajo(c, &debajo);
    beginInsertRows(QModelIndex(), fila + 1, fila + static_cast<int>(debajo.size()));
    filas_.insert(filas_.begin() + fila + 1, debajo.begin(), debajo.end());
    endInsertRows();
    emit dataChanged(index(fila), index(fila));
  }

  // The rows under the node's row, [fila + 1, the returned row).
  int FinDe(int fila) const {
    const int nivel = Nivel(filas_[static_cast<size_t>(fila)]);
    size_t fin = static_cast<size_t>(fila) + 1;
    while (fin < filas_.size() && Nivel(filas_[fin]) > nivel) ++fin;
    return static_cast<int>(fin);
  }

  void Cerrar(int fila) {
    const quint32 c = filas_[static_cast<size_t>(fila)];
    if (!Abierto(c)) return;
    Marcar(c, false);
    const int fin = FinDe(fila);
    if (fin > fila + 1) {
      beginRemoveRows(QModelIndex(), fila + 1, fin - 1);
      filas_.erase(filas_.begin() + fila + 1, filas_.begin() + fin);
      endRemoveRows();
    }
    emit dataChanged(index(fila), index(fila));
  }

  // The node and every node under it open (every customer's, for a row below 0).
  void AbrirDebajo(int fila) {
    if (fila < 0) {
      // Every node open, a page of customers at a time: those after the first page go, to come
      // again open as the view reaches them.
      todoAbierto_ = true;
      Recortar(kPagina);
      AbrirClientes(0);
      return;
    }
    const quint32 c = filas_[static_cast<size_t>(fila)];
    if (Nivel(c) == 0) {
      Cerrar(fila);
      const quint32 i = Indice(c);
      if (!clientes_[i].cargado) LeerPaginas({i});
      // Its next pages come open too.
      clientes_[i].todo = true;
      for (const auto& [desde, hasta] : clientes_[i].tramos)
        for (quint32 k = desde; k < hasta; ++k) Marcar(Codigo(1, k), HijosDe(k) > 0);
    }
    Abrir(fila);
  }

  // The documents of customers read again after another window changed them: those of
  // `clientes` (by Id). `todos` (a change that names no customer): the list of customers too (a
  // customer's node comes with its first sale), and every other customer read so far is marked as
  // out of date, to be read again when it comes into view. Open nodes stay open; the rows are made
  // anew.
  void Releer(const std::set<qint32>& clientes, bool todos) {
    beginResetModel();
    std::unordered_set<qint32> ventasAbiertas;
    for (const Cliente& c : clientes_)
      if (c.cargado && clientes.count(c.id))
        for (const auto& [desde, hasta] : c.tramos)
          for (quint32 k = desde; k < hasta; ++k)
            if (ventas_[k].banderas & kAbierto) ventasAbiertas.insert(ventas_[k].id);
    bool nuevos = todos;
    for (qint32 id : clientes)
      nuevos = nuevos || std::none_of(clientes_.begin(), clientes_.end(), [id](const Cliente& c) { return c.id == id; });
    if (nuevos) {
      // The list by Id as the database gives it now; a customer already there keeps what was read.
      std::vector<Cliente> lista;
      size_t k = 0;
      // Those up to the last read; with every customer read, any new one after them too.
      std::vector<Nodo> leidos = BitacoraDeComprobantes::Clientes(idTodos_, 0, hayMas_ ? ultimoId_ : kSinTope, -1);
      if (!leidos.empty()) ultimoId_ = std::max(ultimoId_, leidos.back().id);
      for (Nodo& n : leidos) {
        while (k < clientes_.size() && clientes_[k].id < n.id) ++k;
        Cliente c = k < clientes_.size() && clientes_[k].id == n.id ? clientes_[k] : Cliente{n.id, QString()};
        c.nombre = std::move(n.nombre);
        lista.push_back(std::move(c));
      }
      clientes_.swap(lista);
    }
    // Each customer read again as far as it was read: to its last sale held, or to its end when
    // it was read whole (a sale added after it shows).
    struct Leido {
      quint32 fila;
      qint32 ultima;
      bool mas;
    };
    std::vector<Leido> leer;
    quint32 usadas = 0;
    viejos_ = 0;
    for (size_t k = 0; k < clientes_.size(); ++k) {
      Cliente& c = clientes_[k];
      if (!c.cargado) continue;
      if (clientes.count(c.id)) {
        leer.push_back({static_cast<quint32>(k), c.ultimaVenta, c.mas});
        c.cargado = c.viejo = c.mas = false;
        c.tramos.clear();
        c.ventas = 0;
        c.ultimaVenta = 0;
        continue;
      }
      c.viejo = c.viejo || todos;
      viejos_ += c.viejo ? 1 : 0;
      usadas += c.ventas;
    }
    // What was read before stays in the arrays, unused, until it outweighs what is used: then
    // what is used is copied into fresh arrays.
    if (ventas_.size() > 2 * static_cast<size_t>(usadas) + 1024) Compactar();
    tramos_.clear();
    for (size_t k = 0; k < clientes_.size(); ++k)
      if (clientes_[k].cargado)
        for (const auto& t : clientes_[k].tramos) tramos_.push_back({t.first, static_cast<quint32>(k)});
    std::sort(tramos_.begin(), tramos_.end());
    for (const Leido& l : leer) {
      std::vector<quint32> uno{l.fila};
      do LeerPaginas(uno);
      while (l.fila < clientes_.size() && clientes_[l.fila].mas && (!l.mas || clientes_[l.fila].ultimaVenta < l.ultima));
    }
    for (const Leido& l : leer) {
      if (l.fila >= clientes_.size()) continue;
      Cliente& c = clientes_[l.fila];
      c.abierto = c.abierto && c.ventas > 0;
      for (const auto& [desde, hasta] : c.tramos)
        for (quint32 k = desde; k < hasta; ++k)
          Marcar(Codigo(1, k), (c.todo || ventasAbiertas.count(ventas_[k].id)) && HijosDe(k) > 0);
    }
    filas_.clear();
    for (quint32 k = 0; k < clientes_.size(); ++k) {
      filas_.push_back(Codigo(0, k));
      Debajo(Codigo(0, k), &filas_);
    }
    endResetModel();
  }

  // The next page of each open customer in the rows [desde, hasta] that wants one: its first (its
  // node opened by "Expandir Nodos" before any was read), or the one after the last it holds when
  // that row is among them and it has more. One customer at a time, from the top, each shown under
  // it: what it brings pushes those below out of the rows, and they wait until they come back.
  // True when any was read.
  bool LeerLoQueSeVe(int desde, int hasta) {
    if (leyendo_) return false;
    bool leido = false;
    for (int f = std::max(desde, 0); f <= hasta && f < rowCount(); ++f) {
      const quint32 c = filas_[static_cast<size_t>(f)];
      quint32 i = Indice(c);
      if (Nivel(c) == 0) {
        if (!clientes_[i].abierto || clientes_[i].cargado) continue;
      } else {
        if (f + 1 < rowCount() && Nivel(filas_[static_cast<size_t>(f) + 1]) != 0) continue;
        i = ClienteDe(Nivel(c) == 2 ? hijos_[Indice(c)].venta : i);
        if (!clientes_[i].abierto || !clientes_[i].mas) continue;
      }
      const size_t antes = clientes_[i].tramos.size();
      const qint32 id = clientes_[i].id;
      LeerPaginas({i});
      leido = true;
      // Events ran while it was read: its row is found again.
      if (i >= clientes_.size() || clientes_[i].id != id) return true;
      const int fila = FilaDe(Codigo(0, i));
      Cliente& cliente = clientes_[i];
      if (fila < 0 || Nivel(filas_[static_cast<size_t>(fila)]) != 0) return true;
      std::vector<quint32> nuevas;
      for (size_t t = antes; cliente.abierto && t < cliente.tramos.size(); ++t)
        for (quint32 v = cliente.tramos[t].first; v < cliente.tramos[t].second; ++v) {
          nuevas.push_back(Codigo(1, v));
          if (ventas_[v].banderas & kAbierto) Debajo(Codigo(1, v), &nuevas);
        }
      // A customer whose sales are gone meanwhile shows no mark.
      if (!cliente.ventas) cliente.abierto = false;
      const int fin = FinDe(fila);
      if (!nuevas.empty()) {
        beginInsertRows(QModelIndex(), fin, fin + static_cast<int>(nuevas.size()) - 1);
        filas_.insert(filas_.begin() + fin, nuevas.begin(), nuevas.end());
        endInsertRows();
      }
      emit dataChanged(index(fila), index(fila));
      // The rows read are looked at next.
      f = fila;
    }
    return leido;
  }

  // Customers read before the last change that named none, not read again since.
  bool HayViejos() const { return viejos_ > 0; }
  // The customers read with a node in the rows [desde, hasta] (only those out of date, `viejos`), by Id.
  std::set<qint32> ClientesEnFilas(int desde, int hasta, bool viejos) const {
    std::set<qint32> r;
    for (int f = std::max(desde, 0); f <= hasta && f < rowCount(); ++f) {
      const quint32 c = filas_[static_cast<size_t>(f)];
      quint32 i = Indice(c);
      if (Nivel(c) == 2) i = hijos_[i].venta;
      if (Nivel(c) > 0) i = ClienteDe(i);
      if (clientes_[i].cargado && (clientes_[i].viejo || !viejos)) r.insert(clientes_[i].id);
    }
    return r;
  }

  // The row showing the node of that kind and Id; -1 when none shows it.
  int FilaDelNodo(Tipo tipo, qint32 id) const {
    for (size_t f = 0; f < filas_.size(); ++f) {
      const quint32 c = filas_[f];
      const quint32 i = Indice(c);
      bool es = false;
      switch (Nivel(c)) {
      case 0: es = tipo == Tipo::Cliente && clientes_[i].id == id; break;
      case 1: es = tipo == Tipo::Venta && ventas_[i].id == id; break;
      default:
        es = hijos_[i].id == id && tipo == ((hijos_[i].banderas & kRecibo) ? Tipo::Recibo : Tipo::NotaDeCredito);
        break;
      }
      if (es) return static_cast<int>(f);
    }
    return -1;
  }

  // Every node closed: the customers alone show.
  void CerrarTodo() {
    todoAbierto_ = false;
    for (Cliente& c : clientes_) c.abierto = c.todo = false;
    for (Venta& v : ventas_) v.banderas &= static_cast<quint8>(~kAbierto);
    std::vector<quint32> filas;
    filas.reserve(clientes_.size());
    for (quint32 k = 0; k < clientes_.size(); ++k) filas.push_back(Codigo(0, k));
    Rehacer(std::move(filas));
  }

  // The row of the node shown above the row's node (its parent), -1 for a customer.
  int FilaDelPadre(int fila) const {
    const int nivel = Nivel(filas_[static_cast<size_t>(fila)]);
    for (int k = fila - 1; k >= 0; --k)
      if (Nivel(filas_[static_cast<size_t>(k)]) < nivel) return k;
    return -1;
  }

private:
  static constexpr qint32 kSinTope = std::numeric_limits<qint32>::max();
  // Customers read per page: a few screens of the tree.
  static constexpr int kPagina = 100;
  // A customer's sales read per page, with their receipts and credit notes.
  static constexpr int kVentasPorPagina = 100;

  // Customers read after the last one held, at the end of the rows.
  void Anexar(std::vector<Nodo> mas) {
    // A list read again meanwhile may hold some of them already.
    mas.erase(std::remove_if(mas.begin(), mas.end(), [this](const Nodo& n) { return n.id <= ultimoId_; }), mas.end());
    if (mas.empty()) return;
    ultimoId_ = mas.back().id;
    const int fila = static_cast<int>(filas_.size());
    beginInsertRows(QModelIndex(), fila, fila + static_cast<int>(mas.size()) - 1);
    for (Nodo& n : mas) {
      filas_.push_back(Codigo(0, static_cast<quint32>(clientes_.size())));
      clientes_.push_back({n.id, std::move(n.nombre)});
    }
    endInsertRows();
  }

  // Opens every customer from row `desde` of the customers on, each sale with documents under it
  // too; the rows are made anew. A customer none of whose documents were read gets its first page
  // when the view reaches it.
  void AbrirClientes(size_t desde) {
    for (size_t k = desde; k < clientes_.size(); ++k) {
      Cliente& c = clientes_[k];
      c.abierto = !c.cargado || c.ventas > 0;
      c.todo = true;
      for (const auto& [primera, fin] : c.tramos)
        for (quint32 v = primera; v < fin; ++v) Marcar(Codigo(1, v), HijosDe(v) > 0);
    }
    std::vector<quint32> filas;
    filas.reserve(filas_.size());
    for (quint32 k = 0; k < clientes_.size(); ++k) {
      filas.push_back(Codigo(0, k));
      Debajo(Codigo(0, k), &filas);
    }
    Rehacer(std::move(filas));
  }

  // Keeps the first `cuantos` customers and their rows; those after them go, to be read again
  // as the view reaches the end.
  void Recortar(size_t cuantos) {
    if (clientes_.size() <= cuantos || cuantos == 0) return;
    const int desde = FilaDe(Codigo(0, static_cast<quint32>(cuantos)));
    if (desde >= 0) beginRemoveRows(QModelIndex(), desde, rowCount() - 1);
    if (desde >= 0) filas_.resize(static_cast<size_t>(desde));
    clientes_.resize(cuantos);
    if (desde >= 0) endRemoveRows();
    tramos_.erase(std::remove_if(tramos_.begin(), tramos_.end(),
                                 [cuantos](const std::pair<quint32, quint32>& t) { return t.second >= cuantos; }),
                  tramos_.end());
    ultimoId_ = clientes_.back().id;
    hayMas_ = true;
    viejos_ = static_cast<int>(std::count_if(clientes_.begin(), clientes_.end(), [](const Cliente& c) { return c.viejo; }));
  }

  qint32 ultimoId_ = 0;
  bool hayMas_ = false, leyendo_ = false;
  // "Expandir Nodos" is in force: each page of customers read comes open.
  bool todoAbierto_ = false;

  struct Cliente {
    qint32 id;
    QString nombre;
    // Its sales held, page by page in its order: stretches [first, end) of ventas_.
    std::vector<std::pair<quint32, quint32>> tramos;
    quint32 ventas = 0;     // how many are held
    qint32 ultimaVenta = 0; // the Id of the last one held
    bool cargado = false, abierto = false;
    bool mas = false;   // sales remain after the last one held
    bool todo = false;  // each page read comes with its sales open
    bool viejo = false; // read before a change that named no customer
  };
  enum Bandera : quint8 { kActivo = 1, kPendiente = 2, kNotaDeVenta = 4, kRecibo = 8, kFolioEnTexto = 16, kAbierto = 32 };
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

  // The documents of what is held, copied side by side into fresh arrays in the same order: each
  // customer's pages become one stretch.
  void Compactar() {
    std::vector<Venta> ventas;
    std::vector<Hijo> hijos;
    std::string folios;
    const auto Copiar = [&](quint32 folio, quint8 largo, quint8 banderas) {
      if (!(banderas & kFolioEnTexto)) return folio;
      const auto donde = static_cast<quint32>(folios.size());
      folios.append(folios_.data() + folio, largo);
      return donde;
    };
    for (Cliente& c : clientes_) {
      if (!c.cargado) continue;
      const auto primera = static_cast<quint32>(ventas.size());
      for (const auto& [desde, hasta] : c.tramos)
        for (quint32 k = desde; k < hasta; ++k) {
          Venta v = ventas_[k];
          v.primerHijo = static_cast<quint32>(hijos.size());
          for (quint32 j = ventas_[k].primerHijo, n = HijosDe(k); n; ++j, --n) {
            Hijo h = hijos_[j];
            h.venta = static_cast<quint32>(ventas.size());
            h.folio = Copiar(h.folio, h.largo, h.banderas);
            hijos.push_back(h);
          }
          v.folio = Copiar(v.folio, v.largo, v.banderas);
          ventas.push_back(v);
        }
      c.tramos.clear();
      if (ventas.size() > primera) c.tramos.push_back({primera, static_cast<quint32>(ventas.size())});
    }
    ventas_.swap(ventas);
    hijos_.swap(hijos);
    folios_.swap(folios);
  }

  // The next page of documents of each customer of the rows `filas` (the first for one not read):
  // its sales go after every sale held, each one's receipts and credit notes after every one held,
  // so that a sale's documents end where the next sale's start.
  void LeerPaginas(const std::vector<quint32>& filas) {
    std::vector<std::pair<qint32, qint32>> pedidos;
    std::vector<quint32> cuales;
    for (quint32 f : filas) {
      if (f >= clientes_.size()) continue;
      const Cliente& c = clientes_[f];
      if (c.cargado && !c.mas) continue;
      pedidos.push_back({c.id, c.cargado ? c.ultimaVenta : 0});
      cuales.push_back(f);
    }
    if (pedidos.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The data layer lets events run: a close asked meanwhile waits, and no paint asks for a page.
    TrabajoDeVentana trabajo(qobject_cast<QWidget*>(QObject::parent()));
    leyendo_ = true;
    std::vector<BitacoraDeComprobantes::Pagina> paginas = BitacoraDeComprobantes::PaginasDeDocumentos(pedidos, kVentasPorPagina);
    leyendo_ = false;
    QApplication::restoreOverrideCursor();
    for (size_t k = 0; k < cuales.size(); ++k) {
      if (cuales[k] >= clientes_.size() || clientes_[cuales[k]].id != pedidos[k].first) continue;
      Cliente& c = clientes_[cuales[k]];
      const auto inicio = static_cast<quint32>(ventas_.size());
      for (const Nodo& n : paginas[k].nodos) {
        if (n.tipo == Tipo::Venta) {
          Venta v;
          v.id = n.id;
          v.primerHijo = static_cast<quint32>(hijos_.size());
          Describir(n, &v.folio, &v.largo, &v.banderas);
          ventas_.push_back(v);
          continue;
        }
        Hijo h;
        h.id = n.id;
        h.venta = static_cast<quint32>(ventas_.size()) - 1;
        Describir(n, &h.folio, &h.largo, &h.banderas);
        hijos_.push_back(h);
      }
      const auto fin = static_cast<quint32>(ventas_.size());
      c.cargado = true;
      c.mas = paginas[k].mas;
      if (fin == inicio) continue;
      c.tramos.push_back({inicio, fin});
      c.ventas += fin - inicio;
      c.ultimaVenta = ventas_.back().id;
      // Places only grow: the stretches stay in order.
      tramos_.push_back({inicio, cuales[k]});
      if (c.todo)
        for (quint32 v = inicio; v < fin; ++v) Marcar(Codigo(1, v), HijosDe(v) > 0);
    }
  }

  // New rows for the view; the nodes it keeps (its current one, its selection) keep their rows,
  // or take their shown ancestor's.
  void Rehacer(std::vector<quint32> filas) {
    emit layoutAboutToBeChanged();
    const QModelIndexList antes = persistentIndexList();
    std::vector<quint32> nodos;
    for (const QModelIndex& i : antes) nodos.push_back(filas_[static_cast<size_t>(i.row())]);
    filas_.swap(filas);
    std::vector<quint32>().swap(filas);
    QModelIndexList despues;
    for (quint32 nodo : nodos) despues << index(FilaDe(nodo));
    changePersistentIndexList(antes, despues);
    emit layoutChanged();
  }

  // The row of the node, or of its nearest shown ancestor.
  int FilaDe(quint32 nodo) const {
    for (;;) {
      const auto f = std::find(filas_.begin(), filas_.end(), nodo);
      if (f != filas_.end()) return static_cast<int>(f - filas_.begin());
      switch (Nivel(nodo)) {
      case 2: nodo = Codigo(1, hijos_[Indice(nodo)].venta); break;
      case 1: nodo = Codigo(0, ClienteDe(Indice(nodo))); break;
      default: return -1;
      }
    }
  }

  // The rows under an open node: its documents, each open one followed by its own.
  void Debajo(quint32 c, std::vector<quint32>* filas) const {
    const quint32 i = Indice(c);
    if (Nivel(c) == 1) {
      for (quint32 k = ventas_[i].primerHijo, n = HijosDe(i); n; ++k, --n) filas->push_back(Codigo(2, k));
      return;
    }
    if (Nivel(c) != 0 || !clientes_[i].abierto) return;
    for (const auto& [desde, hasta] : clientes_[i].tramos)
      for (quint32 k = desde; k < hasta; ++k) {
        filas->push_back(Codigo(1, k));
        if (ventas_[k].banderas & kAbierto) Debajo(Codigo(1, k), filas);
      }
  }

  bool TieneHijos(quint32 c) const {
    const quint32 i = Indice(c);
    switch (Nivel(c)) {
    case 0: return !clientes_[i].cargado || clientes_[i].ventas;
    case 1: return HijosDe(i) > 0;
    default: return false;
    }
  }
  quint32 Hijos(quint32 c) const {
    const quint32 i = Indice(c);
    switch (Nivel(c)) {
    case 0: return clientes_[i].cargado ? clientes_[i].ventas : 0;
    case 1: return HijosDe(i);
    default: return 0;
    }
  }
  bool Abierto(quint32 c) const {
    switch (Nivel(c)) {
    case 0: return clientes_[Indice(c)].abierto;
    case 1: return ventas_[Indice(c)].banderas & kAbierto;
    default: return false;
    }
  }
  void Marcar(quint32 c, bool abierto) {
    if (Nivel(c) == 0) clientes_[Indice(c)].abierto = abierto;
    if (Nivel(c) != 1) return;
    quint8& b = ventas_[Indice(c)].banderas;
    b = abierto ? (b | kAbierto) : (b & static_cast<quint8>(~kAbierto));
  }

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

  // A row's node: its level in the top two bits, its place in its array below.
  static quint32 Codigo(int nivel, quint32 i) { return (static_cast<quint32>(nivel) << 30) | i; }
  static int Nivel(quint32 c) { return static_cast<int>(c >> 30); }
  static quint32 Indice(quint32 c) { return c & 0x3fffffffu; }

  // What the text, key and picture are worked out from.
  Nodo Esencia(quint32 c) const {
    static const QString activo = QStringLiteral("ACTIVO"), factura = QStringLiteral("FACTURA"),
                         nota = QStringLiteral("NOTA DE VENTA");
    Nodo n;
    const quint32 i = Indice(c);
    quint8 banderas = 0;
    switch (Nivel(c)) {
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
  std::vector<quint32> filas_;
  qint32 idTodos_ = 0;
  int viejos_ = 0;
};

namespace {

// Draws a row as the tree does: indented by its level, the node's mark, then picture and text.
class DelegadoDeArbol : public QStyledItemDelegate {
public:
  explicit DelegadoDeArbol(ArbolDeComprobantes* arbol) : QStyledItemDelegate(arbol), arbol_(arbol) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& nodo) const override {
    const int marca = nodo.data(frmClientesFacturasRecibos::kRolMarca).toInt();
    const int sangria = arbol_->Sangria();
    const QRect rama(opcion.rect.x() + nodo.data(frmClientesFacturasRecibos::kRolNivel).toInt() * sangria,
                     opcion.rect.y(), sangria, opcion.rect.height());
    if (marca) {
      QStyleOption o;
      o.initFrom(arbol_);
      o.rect = rama;
      o.state = QStyle::State_Item | QStyle::State_Children | (marca == 2 ? QStyle::State_Open : QStyle::State_None) |
                (opcion.state & QStyle::State_Enabled);
      arbol_->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &o, p, arbol_);
    }
    QStyleOptionViewItem resto = opcion;
    resto.rect.setLeft(rama.right() + 1);
    QStyledItemDelegate::paint(p, resto, nodo);
  }

  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& nodo) const override {
    const QSize s = QStyledItemDelegate::sizeHint(opcion, nodo);
    return {s.width() + (nodo.data(frmClientesFacturasRecibos::kRolNivel).toInt() + 1) * arbol_->Sangria(), s.height()};
  }

private:
  ArbolDeComprobantes* arbol_;
};

} // namespace

ArbolDeComprobantes::ArbolDeComprobantes(ModeloDeBitacora* modelo, QWidget* padre)
    : QListView(padre), modelo_(modelo), sangria_(style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this)) {
  setModel(modelo);
  setItemDelegate(new DelegadoDeArbol(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true); // every row as high as the first: millions scroll without measuring each
  setIconSize(QSize(16, 16));
}

void ArbolDeComprobantes::paintEvent(QPaintEvent* evento) {
  // Rows of customers out of date are read again before they are drawn; the next paint draws them.
  if (alDia_ && !poniendoAlDia_) {
    poniendoAlDia_ = true;
    const bool leidos = alDia_();
    poniendoAlDia_ = false;
    if (leidos) {
      viewport()->update();
      return;
    }
  }
  QListView::paintEvent(evento);
}

bool ArbolDeComprobantes::Abierto(const QModelIndex& nodo) const {
  return nodo.isValid() && modelo_->Abierto(nodo.row());
}

void ArbolDeComprobantes::GuardarActual(int desde, int hasta, int fila) {
  const QModelIndex actual = currentIndex();
  if (!actual.isValid() || actual.row() < desde || actual.row() >= hasta) return;
  {
    const QSignalBlocker quieto(selectionModel());
    selectionModel()->setCurrentIndex(modelo_->index(fila), QItemSelectionModel::ClearAndSelect);
  }
  viewport()->update();
}

void ArbolDeComprobantes::Abrir(const QModelIndex& nodo) {
  if (nodo.isValid()) modelo_->Abrir(nodo.row());
}

void ArbolDeComprobantes::Cerrar(const QModelIndex& nodo) {
  if (!nodo.isValid() || !modelo_->Abierto(nodo.row())) return;
  GuardarActual(nodo.row() + 1, modelo_->FinDe(nodo.row()), nodo.row());
  modelo_->Cerrar(nodo.row());
}

void ArbolDeComprobantes::AbrirDebajo(const QModelIndex& nodo) {
  if (!nodo.isValid()) return;
  GuardarActual(nodo.row() + 1, modelo_->FinDe(nodo.row()), nodo.row());
  modelo_->AbrirDebajo(nodo.row());
}

void ArbolDeComprobantes::Alternar(const QModelIndex& nodo) {
  if (Abierto(nodo)) Cerrar(nodo);
  else Abrir(nodo);
}

QRect ArbolDeComprobantes::Marca(const QModelIndex& nodo) const {
  if (!nodo.isValid() || !nodo.data(frmClientesFacturasRecibos::kRolMarca).toInt()) return {};
  const QRect r = visualRect(nodo);
  return {r.x() + nodo.data(frmClientesFacturasRecibos::kRolNivel).toInt() * sangria_, r.y(), sangria_, r.height()};
}

void ArbolDeComprobantes::mousePressEvent(QMouseEvent* evento) {
  // A click on the mark opens or closes the node and leaves the current node where it was.
  const QModelIndex nodo = indexAt(evento->position().toPoint());
  if (evento->button() == Qt::LeftButton && Marca(nodo).contains(evento->position().toPoint())) {
    Alternar(nodo);
    return;
  }
  QListView::mousePressEvent(evento);
}

void ArbolDeComprobantes::mouseDoubleClickEvent(QMouseEvent* evento) {
  const QModelIndex nodo = indexAt(evento->position().toPoint());
  if (evento->button() == Qt::LeftButton && Marca(nodo).contains(evento->position().toPoint())) {
    Alternar(nodo); // a second quick click on the mark
    return;
  }
  QListView::mouseDoubleClickEvent(evento);
  if (evento->button() == Qt::LeftButton && nodo.isValid()) Alternar(nodo);
}

void ArbolDeComprobantes::keyPressEvent(QKeyEvent* evento) {
  const QModelIndex nodo = currentIndex();
  if (nodo.isValid()) {
    const int marca = nodo.data(frmClientesFacturasRecibos::kRolMarca).toInt();
    const auto Ir = [this](int fila) {
      if (fila >= 0) selectionModel()->setCurrentIndex(modelo_->index(fila), QItemSelectionModel::ClearAndSelect);
    };
    switch (evento->key()) {
    case Qt::Key_Right:
      // A closed node opens; an open one hands the focus to its first document.
      if (marca == 1) Abrir(nodo);
      else if (marca == 2) Ir(nodo.row() + 1);
      return;
    case Qt::Key_Left:
      if (marca == 2) Cerrar(nodo);
      else Ir(modelo_->FilaDelPadre(nodo.row()));
      return;
    case Qt::Key_Plus: Abrir(nodo); return;
    case Qt::Key_Minus: Cerrar(nodo); return;
    case Qt::Key_Asterisk: AbrirDebajo(nodo); return;
    default: break;
    }
  }
  QListView::keyPressEvent(evento);
}

frmClientesFacturasRecibos::frmClientesFacturasRecibos(QWidget* padre)
    : QWidget(padre),
      modelo_(nullptr),
      TreeView1(nullptr),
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
  TreeView1 = new ArbolDeComprobantes(modelo_, this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  // The longest row (a pending credit note, two levels in, with an eight-digit folio) is read
  // whole at the window's first size.
  TreeView1->setMinimumWidth(
      3 * TreeView1->Sangria() + TreeView1->iconSize().width() +
      TreeView1->fontMetrics().horizontalAdvance(QStringLiteral(" NOTA DE CRÉDITO 00000000 (TIMBRADO PENDIENTE)")) +
      2 * TreeView1->frameWidth() + TreeView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TreeView1) + 24);
  TreeView1->AntesDePintar([this] { return AlDia(); });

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

  connect(TreeView1, &QAbstractItemView::clicked, this, [this](const QModelIndex& nodo) { Seleccionar(nodo); });
  connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& nodo) { Seleccionar(nodo); });
  connect(cmdVerComprobante, &QPushButton::clicked, this, [this] { VerComprobante(); });
  connect(cmdVerXML, &QPushButton::clicked, this, [this] { VerXML(); });
  connect(cmdExpandAll, &QPushButton::clicked, this, [this] { ExpandirTodo(); });
  connect(cmdCollapseAll, &QPushButton::clicked, this, [this] { ContraerTodo(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { Cerrar(); });
  // The customer buttons name views this window does not offer: they do nothing.
  // A document stamped, paid or cancelled in another window shows here at once.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios& cambios) { Releer(cambios); });
}

void frmClientesFacturasRecibos::Releer(const std::set<std::pair<QString, qint64>>& cambios) {
  if (!cargado_) return;
  std::set<qint32> clientes;
  bool todos = false;
  for (const auto& [tabla, id] : cambios) {
    // Many rows at once, or a row gone with its customer unknown: any customer may have changed.
    const qint32 cliente = id == 0 ? 0 : ClienteDelDocumento(tabla, id);
    if (cliente == 0) todos = true;
    else if (idCliente_ < 1 || cliente == idCliente_) clientes.insert(cliente);
  }
  if (!todos && clientes.empty()) return;
  // Of every customer read, only those in view are read now: the others when they come into view.
  if (todos) {
    const auto [desde, hasta] = FilasALaVista();
    clientes.merge(modelo_->ClientesEnFilas(desde, hasta, false));
  }
  Recargar(clientes, todos);
}

std::pair<int, int> frmClientesFacturasRecibos::FilasALaVista() const {
  const QModelIndex arriba = TreeView1->indexAt(QPoint(1, 1));
  if (!arriba.isValid()) return {0, -1};
  const QModelIndex abajo = TreeView1->indexAt(QPoint(1, TreeView1->viewport()->height() - 1));
  return {arriba.row(), abajo.isValid() ? abajo.row() : modelo_->rowCount() - 1};
}

bool frmClientesFacturasRecibos::AlDia() {
  const auto [desde, hasta] = FilasALaVista();
  if (modelo_->LeerLoQueSeVe(desde, hasta)) return true;
  if (!modelo_->HayViejos()) return false;
  const std::set<qint32> viejos = modelo_->ClientesEnFilas(desde, hasta, true);
  if (viejos.empty()) return false;
  Recargar(viejos, false);
  return true;
}

void frmClientesFacturasRecibos::Recargar(const std::set<qint32>& clientes, bool todos) {
  // Where the user was: the current node and the first one shown, by kind and Id.
  auto nodo = [](const QModelIndex& i) {
    return std::pair{static_cast<Tipo>(i.data(kRolTipo).toInt()), i.data(kRolId).toInt()};
  };
  const QModelIndex actual = TreeView1->currentIndex(), arriba = TreeView1->indexAt(QPoint(1, 1));
  const auto enActual = nodo(actual), enArriba = nodo(arriba);
  modelo_->Releer(clientes, todos);
  if (arriba.isValid()) {
    const int f = modelo_->FilaDelNodo(enArriba.first, enArriba.second);
    if (f >= 0) TreeView1->scrollTo(modelo_->index(f), QAbstractItemView::PositionAtTop);
  }
  if (actual.isValid()) {
    const int f = modelo_->FilaDelNodo(enActual.first, enActual.second);
    if (f >= 0) {
      TreeView1->selectionModel()->setCurrentIndex(modelo_->index(f), QItemSelectionModel::ClearAndSelect);
    } else {
      // The document is gone: nothing is current, and its buttons go off.
      txtNodoActual->clear();
      for (QPushButton* b : {cmdClienteConceptosVendidos, cmdClienteIngresos, cmdClienteCxC, cmdVerComprobante, cmdVerXML}) {
        b->setEnabled(false);
        b->setProperty("tag", QString());
      }
    }
  }
}

void frmClientesFacturasRecibos::Cerrar() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void frmClientesFacturasRecibos::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (cargado_) return;
  cargado_ = true;
  // The customers are read through the data layer, which lets events run: a close asked then waits.
  TrabajoDeVentana trabajo(this);
  // One document shown at a time: the sale window and the payment registration close.
  frmMain::CerrarAbierta(frmMain::Menu::GenerarVentas);
  frmMain::CerrarAbierta(frmMain::Menu::Cobros);
  AplicarSkin(this);
  CargarArbol();
}

void frmClientesFacturasRecibos::CargarArbol() {
  modelo_->setIdTodos(idCliente_);
  modelo_->Cargar();
}

void frmClientesFacturasRecibos::ExpandirTodo() {
  modelo_->AbrirDebajo(-1);
}

void frmClientesFacturasRecibos::ContraerTodo() { modelo_->CerrarTodo(); }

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
