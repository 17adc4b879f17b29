#pragma once
#include "collections/BitacoraDeComprobantes.h"

#include <QIcon>
#include <QWidget>
#include <map>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class ModeloDeBitacora;

// The documents issued to one customer (Id_Cliente) or to all (below 1) as a tree: customers,
// their sales, each sale's receipts and credit notes, with a picture for the kind and status.
// Opens the selected document in its own window or its stored XML in the XML viewer. Built for
// years of data: the tree sits on a model of compact nodes (kind, Id, folio, flags) whose texts and
// pictures are worked out when shown; a customer's documents are read when its node is first
// expanded.
class frmClientesFacturasRecibos : public QWidget {
  Q_OBJECT
public:
  // Item data of the tree's model: the node's key ("CLIENTE12", "FACTURA7", "RECIBO_3", "N_CRED_2"),
  // its picture's key, its kind (BitacoraDeComprobantes::Tipo) and the row's Id.
  static constexpr int kRolClave = Qt::UserRole;
  static constexpr int kRolImagen = Qt::UserRole + 1;
  static constexpr int kRolTipo = Qt::UserRole + 2;
  static constexpr int kRolId = Qt::UserRole + 3;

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
  QTreeView* TreeView1;
  QLineEdit* txtNodoActual;
  QPushButton *cmdVerComprobante, *cmdVerXML, *cmdClienteConceptosVendidos, *cmdClienteIngresos, *cmdClienteCxC,
      *cmdExpandAll, *cmdCollapseAll, *cmdSalir;
  std::map<QString, QIcon> ImageList1;
};
