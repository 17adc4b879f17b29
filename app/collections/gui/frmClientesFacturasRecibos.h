#pragma once
#include "collections/BitacoraDeComprobantes.h"

#include <QIcon>
#include <QListView>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <utility>

class QLineEdit;
class QModelIndex;
class QPushButton;
class ModeloDeBitacora;

// The documents tree's view: one row per node shown, indented by its level, with the mark that
// opens or closes a node with documents under it (a click on the mark, a double click on the node,
// the keys Right and Left, + and -, and * for the node with everything under it). Only the rows
// shown are laid out, so every node of years of documents opens without the view keeping a record
// for each open one.
class ArbolDeComprobantes : public QListView {
  Q_OBJECT
public:
  explicit ArbolDeComprobantes(ModeloDeBitacora* modelo, QWidget* padre = nullptr);

  bool Abierto(const QModelIndex& nodo) const;
  void Abrir(const QModelIndex& nodo);
  void Cerrar(const QModelIndex& nodo);
  // The node and every node under it open.
  void AbrirDebajo(const QModelIndex& nodo);
  // Where the node's open or close mark is drawn (empty for a node without one).
  QRect Marca(const QModelIndex& nodo) const;
  int Sangria() const { return sangria_; }
  // Called before the rows are drawn; true when it changed them (they are drawn at the next paint).
  void AntesDePintar(std::function<bool()> alDia) { alDia_ = std::move(alDia); }

protected:
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;

private:
  void Alternar(const QModelIndex& nodo);
  // The current node kept out of the rows about to go: its shown ancestor takes its place
  // quietly, as a tree moves its selection when a node above it closes.
  void GuardarActual(int desde, int hasta, int fila);

  ModeloDeBitacora* modelo_;
  int sangria_;
  std::function<bool()> alDia_;
  bool poniendoAlDia_ = false;
};

// The documents issued to one customer (Id_Cliente) or to all (below 1) as a tree: customers,
// their sales, each sale's receipts and credit notes, with a picture for the kind and status.
// Opens the selected document in its own window or its stored XML in the XML viewer. Built for
// years of data: the tree sits on a model of compact nodes (kind, Id, folio, flags) whose texts and
// pictures are worked out when shown, and lists the rows shown; the customers are read a page at a
// time as the view reaches them, and a customer's documents a page of sales at a time: the first when
// its node is first opened, each next one as the view reaches the last one held.
class frmClientesFacturasRecibos : public QWidget {
  Q_OBJECT
public:
  // Item data of the tree's model: the node's key ("CLIENTE12", "FACTURA7", "RECIBO_3", "N_CRED_2"),
  // its picture's key, its kind (BitacoraDeComprobantes::Tipo) and the row's Id.
  static constexpr int kRolClave = Qt::UserRole;
  static constexpr int kRolImagen = Qt::UserRole + 1;
  static constexpr int kRolTipo = Qt::UserRole + 2;
  static constexpr int kRolId = Qt::UserRole + 3;
  // The node's level (0 customer, 1 sale, 2 receipt or credit note), its mark (0 none, 1 closed,
  // 2 open) and the number of nodes under it read so far (none for a customer not read yet).
  static constexpr int kRolNivel = Qt::UserRole + 6;
  static constexpr int kRolMarca = Qt::UserRole + 7;
  static constexpr int kRolHijos = Qt::UserRole + 8;

  explicit frmClientesFacturasRecibos(QWidget* padre = nullptr);

  // Set by the opener before the window is shown; the first showing builds the tree.
  void setId_Cliente(qint32 id) { idCliente_ = id; }

  // The customer nodes (their documents come when a node is expanded).
  void CargarArbol();
  // Switches the customer buttons (for a customer node) or the document buttons (for a document)
  // on and the others off, and keeps the node's Id in their tags.
  void HabilitarBotones(bool cliente, const QString& id);

protected:
  void showEvent(QShowEvent* evento) override;

private:
  // The customers' documents that the notices `cambios` (table, Id) touch read again, the open
  // nodes and the current one kept.
  void Releer(const std::set<std::pair<QString, qint64>>& cambios);
  // The customers' documents (by Id) read again, and `todos`, the list of customers with every
  // other customer read marked out of date; the open nodes, the current one and the first shown kept.
  void Recargar(const std::set<qint32>& clientes, bool todos);
  // The customers out of date shown in the view read again; false when there were none.
  bool AlDia();
  // The first and last rows in the view ({0, -1} for none).
  std::pair<int, int> FilasALaVista() const;
  void Seleccionar(const QModelIndex& nodo);
  void VerComprobante();
  void VerXML();
  void ExpandirTodo();
  void ContraerTodo();
  void Cerrar();

  qint32 idCliente_ = 0;
  bool cargado_ = false;
  // The node clicked last: its kind and, for a sale, "FACTURA" or "NOTA DE VENTA".
  BitacoraDeComprobantes::Tipo tipo_ = BitacoraDeComprobantes::Tipo::Cliente;
  QString comprobante_;

  ModeloDeBitacora* modelo_;
  ArbolDeComprobantes* TreeView1;
  QLineEdit* txtNodoActual;
  QPushButton *cmdVerComprobante, *cmdVerXML, *cmdClienteConceptosVendidos, *cmdClienteIngresos, *cmdClienteCxC,
      *cmdExpandAll, *cmdCollapseAll, *cmdSalir;
  std::map<QString, QIcon> ImageList1;
};
