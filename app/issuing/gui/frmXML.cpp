/*
 * Shows a stored XML document as a tree that is filled one level ahead of what the user opens. The
 * first showing runs CargarXML, which takes the file the record class wrote, parses it into
 * documento_ and adds the top nodes with their attributes and children. From then on each
 * expansion adds what lies below the children of the opened item. nodos_ and items_ share their
 * keys: one leads to the parsed node, the other to its line in the tree. The node pointers belong
 * to documento_, so the maps must be emptied whenever it is.
 */
#include "issuing/gui/frmXML.h"

#include "core/General.h"
#include "core/Mensajes.h"
#include "core/gui/GeneralVentanas.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString EnTemporal(const QString& nombre) { return ObtenerCarpetaTemporal() + u'/' + nombre; }

QString Copia() { return EnTemporal(QStringLiteral("comprobante.xml")); }

// Every item of the tree, parents before their children.
QList<QTreeWidgetItem*> Items(QTreeWidget* arbol) {
  QList<QTreeWidgetItem*> todos;
  QList<QTreeWidgetItem*> pendientes;
  // The list works as a stack: siblings are pushed last to first so that takeLast returns them in
  // order. Roots A and B, with A1 under A, come out as A, A1, B.
  for (int i = arbol->topLevelItemCount() - 1; i >= 0; --i) pendientes << arbol->topLevelItem(i);
  while (!pendientes.isEmpty()) {
    QTreeWidgetItem* item = pendientes.takeLast();
    todos << item;
    for (int i = item->childCount() - 1; i >= 0; --i) pendientes << item->child(i);
  }
  return todos;
}

} // namespace

frmXML::frmXML(QWidget* parent)
    : QDialog(parent),
      tvwXMLDoc(new QTreeWidget(this)),
      cmdExpandAll(new QPushButton(QStringLiteral("Expandir Nodos"), this)),
      cmdCollapseAll(new QPushButton(QStringLiteral("Contraer Nodos"), this)),
      cmdSalir(new QPushButton(QStringLiteral("Salir"), this)) {
  setObjectName(QStringLiteral("frmXML"));
  tvwXMLDoc->setObjectName(QStringLiteral("tvwXMLDoc"));
  cmdExpandAll->setObjectName(QStringLiteral("cmdExpandAll"));
  cmdCollapseAll->setObjectName(QStringLiteral("cmdCollapseAll"));
  cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
  setWindowTitle(QStringLiteral("Ver Comprobante XML"));
  resize(Twips(10500), Twips(8400));

  QStyle* estilo = style();
  // These keys are the picture names passed to Agregar, which looks them up with []: an unknown
  // name would give an empty icon, not an error.
  imlIcons = {{QStringLiteral("node"), estilo->standardIcon(QStyle::SP_DirIcon)},
              {QStringLiteral("attribute"), estilo->standardIcon(QStyle::SP_FileDialogDetailedView)},
              {QStringLiteral("text"), estilo->standardIcon(QStyle::SP_FileIcon)},
              {QStringLiteral("comment"), estilo->standardIcon(QStyle::SP_MessageBoxInformation)},
              {QStringLiteral("procinstr"), estilo->standardIcon(QStyle::SP_ComputerIcon)}};
  cmdExpandAll->setIcon(estilo->standardIcon(QStyle::SP_ArrowDown));
  cmdCollapseAll->setIcon(estilo->standardIcon(QStyle::SP_ArrowUp));

  tvwXMLDoc->setHeaderHidden(true);
  tvwXMLDoc->setColumnCount(1);
  // The column grows with its contents and is not stretched to the window, so long values can be
  // reached by scrolling sideways.
  tvwXMLDoc->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tvwXMLDoc->header()->setStretchLastSection(false);

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(tvwXMLDoc);
  auto* botones = new QHBoxLayout;
  botones->addWidget(cmdExpandAll);
  botones->addWidget(cmdCollapseAll);
  botones->addStretch();
  botones->addWidget(cmdSalir);
  capa->addLayout(botones);

  connect(tvwXMLDoc, &QTreeWidget::itemExpanded, this, &frmXML::AlExpandir);
  connect(cmdExpandAll, &QPushButton::clicked, this, &frmXML::ExpandirTodo);
  connect(cmdCollapseAll, &QPushButton::clicked, this, &frmXML::ContraerTodo);
  // reject ends in done, so this button goes through the same postponement and cleaning up as any
  // other close.
  connect(cmdSalir, &QPushButton::clicked, this, &QDialog::reject);
}

// Needed for a window destroyed without passing through done; after a normal close the cleaning up
// just runs a second time.
frmXML::~frmXML() { Descargar(); }

void frmXML::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A window hidden and shown again gets this event again. The flag is set before loading because
  // the reads let events run, and a showing in between must not start a second load.
  if (cargado_) return;
  cargado_ = true;
  CentrarFormulario(this);
  AplicarSkin(this);
  // Stays only when the document cannot be shown.
  tvwXMLDoc->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("<NO SE ENCONTRÓ EL COMPROBANTE XML")}));
  CargarXML();
}

void frmXML::done(int resultado) {
  // While CargarXML is at work the end is put off, and nothing may be released yet: the maps and
  // the document are still being filled.
  if (TrabajoDeVentana::AplazarFin(this, resultado)) return;
  Descargar();
  QDialog::done(resultado);
}

void frmXML::Descargar() {
  // The maps go first because they point into documento_. The tree keeps its lines, but an
  // expansion after this finds no key and adds nothing.
  nodos_.clear();
  items_.clear();
  documento_.Vaciar();
  QFile::remove(Copia());
}

// Each prefix has its own counter, which starts at 0 when first used: n, n, a gives "n1", "n2",
// "a1".
QString frmXML::NuevaClave(QChar prefijo) { return prefijo + QString::number(++contadores_[prefijo]); }

QTreeWidgetItem* frmXML::Agregar(QTreeWidgetItem* padre, const QString& clave, const QString& texto,
                                 const QString& imagen) {
  auto* item = new QTreeWidgetItem(QStringList{texto});
  item->setData(0, kRolClave, clave);
  item->setData(0, kRolImagen, imagen);
  item->setIcon(0, imlIcons[imagen]);
  if (padre) padre->addChild(item);
  else tvwXMLDoc->addTopLevelItem(item);
  // The tree owns the item; this is only a reference to find it by key, and it dangles once the
  // tree is cleared.
  items_[clave] = item;
  return item;
}

void frmXML::CargarXML() {
  using Tipo = DocumentoXML::Nodo::Tipo;
  // The reads and a box let events run, the first time before the modal loop has started: a
  // close asked meanwhile waits until the document is loaded.
  TrabajoDeVentana trabajo(this);
  QFile::remove(EnTemporal(QStringLiteral("temp_fact.xml")));
  // QFile::rename does not overwrite, so a copy left from before would block the new one and be
  // read in its place.
  QFile::remove(Copia());

  // Stays empty for an unrecognised comprobante_ too, which then ends like a missing document.
  QString ruta;
  if (comprobante_ == QLatin1String("RECIBO")) {
    Recibos r;
    r.Cargar(idVenta_);
    setWindowTitle(QStringLiteral("Recibo de pago ") + r.Serie() + r.Folio());
    ruta = r.RecuperarXML();
  } else if (comprobante_ == QStringLiteral("NOTA DE CRÉDITO")) {
    Notas_de_Creditos n;
    n.Cargar(idVenta_);
    setWindowTitle(QStringLiteral("Nota de crédito ") + n.Serie() + QString::number(n.Folio()));
    ruta = n.RecuperarXML();
  } else if (comprobante_ == QLatin1String("FACTURA")) {
    Ventas v;
    v.Cargar(idVenta_);
    setWindowTitle(QStringLiteral("Factura ") + v.Serie() + QString::number(v.Folio()));
    ruta = v.RecuperarXML();
  }
  // No stored document: the placeholder line says so.
  if (ruta.isEmpty()) return;

  // The working copy the records wrote already is the document exactly (the two zero bytes that
  // close a stored blob are dropped when it is read back), so nothing more is cut here.
  QFile::rename(ruta, Copia());
  QByteArray bytes;
  {
    QFile f(Copia());
    // If the copy cannot be opened, `bytes` stays empty and goes to the parser like that.
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
  }
  if (!documento_.Cargar(bytes)) {
    const DocumentoXML::Error& e = documento_.Falla();
    MsgExclamacion(QStringLiteral("Error al analizar el archivo XML\r\n\r\nCodigo Error: %1\r\nNº de línea: %2\r\n"
                                  "Posicion en la línea: %3\r\nRazón: %4\r\n")
                       .arg(e.codigo)
                       .arg(e.linea)
                       .arg(e.posicion)
                       .arg(e.razon),
                   QStringLiteral("Error en análisis de XML"));
    return;
  }

  // The placeholder goes only now that parsing has succeeded. Clearing the tree deletes its items,
  // so the maps are emptied with it, and the counters restart so that keys begin at 1 again.
  tvwXMLDoc->clear();
  nodos_.clear();
  items_.clear();
  contadores_.clear();
  for (const auto& hijo : documento_.Raiz().hijos) {
    // A comment has nothing to expand, so it gets a "c" key and no entry in nodos_.
    if (hijo->tipo == Tipo::Comentario) {
      Agregar(nullptr, NuevaClave(u'c'), hijo->texto, QStringLiteral("comment"));
      continue;
    }
    const QString clave = NuevaClave(u'n');
    // Must be registered, along with the item that Agregar records, before the two calls below,
    // which find both by key.
    nodos_[clave] = hijo.get();
    Agregar(nullptr, clave, hijo->nombre,
            hijo->tipo == Tipo::Instruccion ? QStringLiteral("procinstr") : QStringLiteral("node"));
    // Filled at once, so the line can already be opened; a node of another type stays a single
    // line.
    if (hijo->tipo == Tipo::Instruccion || hijo->tipo == Tipo::Elemento) {
      AgregarAtributos(clave);
      AgregarHijos(clave);
    }
  }
}

void frmXML::AgregarAtributos(const QString& clave) {
  const auto nodo = nodos_.find(clave);
  const auto item = items_.find(clave);
  // A key missing from either map is passed over in silence.
  if (nodo == nodos_.end() || item == items_.end()) return;
  const DocumentoXML::Nodo& n = *nodo->second;
  // Of the processing instructions only the XML declaration shows its pseudo-attributes.
  if (n.tipo == DocumentoXML::Nodo::Tipo::Instruccion &&
      (n.nombre != QLatin1String("xml") || !n.padre || n.padre->tipo != DocumentoXML::Nodo::Tipo::Documento))
    return;
  for (const auto& [nombre, valor] : n.atributos) {
    // An attribute takes two lines, its name and below it the value: Folio="12" becomes an "a"
    // item "Folio" with a "t" child "12".
    QTreeWidgetItem* atributo = Agregar(item->second, NuevaClave(u'a'), nombre, QStringLiteral("attribute"));
    Agregar(atributo, NuevaClave(u't'), valor, QStringLiteral("text"));
  }
}

void frmXML::AgregarHijos(const QString& clave) {
  const auto nodo = nodos_.find(clave);
  const auto item = items_.find(clave);
  if (nodo == nodos_.end() || item == items_.end()) return;
  for (const auto& hijo : nodo->second->hijos) {
    // The name decides the kind of line. Only the last branch records the node in nodos_, because
    // only "n" items are filled further.
    if (hijo->nombre == QLatin1String("#text")) {
      Agregar(item->second, NuevaClave(u't'), hijo->texto, QStringLiteral("text"));
    } else if (hijo->nombre == QLatin1String("#comment")) {
      Agregar(item->second, NuevaClave(u'c'), hijo->texto, QStringLiteral("comment"));
    } else {
      const QString k = NuevaClave(u'n');
      nodos_[k] = hijo.get();
      Agregar(item->second, k, hijo->nombre, QStringLiteral("node"));
    }
  }
}

void frmXML::AlExpandir(QTreeWidgetItem* item) {
  // Without this check, closing and reopening an item would add the same lines again.
  if (item->data(0, kRolTag).toString() == QLatin1String("Expanded")) return;
  // The item's own children are already there; what is added is the level below them, so that each
  // child can be opened in turn. Attributes, texts and comments are skipped by their key.
  for (int i = 0; i < item->childCount(); ++i) {
    const QString clave = item->child(i)->data(0, kRolClave).toString();
    if (!clave.startsWith(u'n')) continue;
    AgregarAtributos(clave);
    AgregarHijos(clave);
  }
  item->setData(0, kRolTag, QStringLiteral("Expanded"));
}

void frmXML::ExpandirTodo() {
  // Each expansion may add a level below: repeat until a pass adds nothing.
  qsizetype antes = -1;
  QList<QTreeWidgetItem*> items = Items(tvwXMLDoc);
  while (items.size() != antes) {
    antes = items.size();
    for (QTreeWidgetItem* item : items) {
      // Called directly because setExpanded gives no signal for an item that is already open. When
      // the signal does come, the tag makes the second call return at once.
      AlExpandir(item);
      item->setExpanded(true);
    }
    // The list is a snapshot, so lines added during a pass are first visited in the next one.
    items = Items(tvwXMLDoc);
  }
}

void frmXML::ContraerTodo() {
  // Only closes the lines: the items and their tags remain, and reopening adds nothing.
  for (QTreeWidgetItem* item : Items(tvwXMLDoc)) item->setExpanded(false);
}
