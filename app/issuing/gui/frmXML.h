#pragma once
#include "issuing/DocumentoXML.h"

#include <QDialog>
#include <QIcon>
#include <map>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The stored XML of an invoice (Ventas), a payment receipt (Recibos) or a credit note
// (Notas_de_Creditos) as a tree: elements, their attributes and values, texts, comments and the
// XML declaration. The caller sets Comprobante and Id_Venta and shows the window modally; the first showing loads the document. A level is added
// when its parent is first expanded. A document that does not parse is reported with the
// parser's code, line, position and reason, and the tree keeps its placeholder line.
class frmXML : public QDialog {
  Q_OBJECT
public:
  // Item data of the tree: the node's key ("n1", "a3", "t7", "c2"; none for the placeholder),
  // its picture's key ("node", "attribute", "text", "comment", "procinstr") and its tag.
  static constexpr int kRolClave = Qt::UserRole;
  static constexpr int kRolImagen = Qt::UserRole + 1;
  static constexpr int kRolTag = Qt::UserRole + 2;

  explicit frmXML(QWidget* parent = nullptr);
  ~frmXML() override;

  // "FACTURA", "RECIBO" or "NOTA DE CRÉDITO"; Id_Venta is then the row's Id in that table.
  void setComprobante(const QString& comprobante) { comprobante_ = comprobante; }
  void setId_Venta(qint32 id) { idVenta_ = id; }

  // Copies the stored document out, parses it and fills the top level (done by the first showing).
  void CargarXML();
  // Adds the attributes (with their values) and the children of the node of key `clave` under it.
  void AgregarAtributos(const QString& clave);
  void AgregarHijos(const QString& clave);

  // Closed while it reads the document (its Salir, its close button), it ends once the reading
  // is over.
  void done(int resultado) override;

protected:
  void showEvent(QShowEvent* evento) override;

private:
  QTreeWidgetItem* Agregar(QTreeWidgetItem* padre, const QString& clave, const QString& texto, const QString& imagen);
  QString NuevaClave(QChar prefijo);
  void AlExpandir(QTreeWidgetItem* item);
  void ExpandirTodo();
  void ContraerTodo();
  void Descargar();

  QTreeWidget* tvwXMLDoc;
  QPushButton* cmdExpandAll;
  QPushButton* cmdCollapseAll;
  QPushButton* cmdSalir;
  std::map<QString, QIcon> imlIcons;

  QString comprobante_;
  qint32 idVenta_ = 0;
  bool cargado_ = false;
  DocumentoXML documento_;
  std::map<QString, const DocumentoXML::Nodo*> nodos_;
  std::map<QString, QTreeWidgetItem*> items_;
  std::map<QChar, int> contadores_;
};
