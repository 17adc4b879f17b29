// The customer documents tree opened as the program opens it (the main window's menu entry and
// toolbar button, the customers window's "Bitácora" button) on a seeded database of invoices and
// sales notes, receipts and credit notes, active and cancelled: its nodes, keys, texts and
// pictures, the documents read when a customer is expanded, the buttons each node switches, and
// the window each button opens for each kind and status.
#include "../SemillaCobranza.h"
#include "collections/gui/frmClientesFacturasRecibos.h"
#include "collections/gui/frmVerReciboDePago.h"
#include "core/CambiosDeDocumentos.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "issuing/gui/frmXML.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "sales/gui/frmABM_Ventas.h"
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

using F = frmClientesFacturasRecibos;
using M = frmMain::Menu;

// Beside the shared fixture: a cancelled invoice (sale 5) with an active and a cancelled receipt
// and a cancelled credit note, an invoice with an empty status, and a customer without sales.
const char* kMas = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (5, 'C005', 'SIN VENTAS', 'EEE010101EEE');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda) VALUES
  (10, 4, '2026-11-14 00:00:00', 'FACTURA', 'A', 102, 10000, '', 'MN');
INSERT INTO Recibos (Id, Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, ImpPagado) VALUES
  (5, 5, '2026-11-24 00:00:00', 'RECIBO', 'P', '7', 'ACTIVO', 'MN', 10000),
  (6, 5, '2026-11-24 00:00:00', 'RECIBO', 'P', '8', 'CANCELADO', 'MN', 10000);
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Fecha, Serie, Folio, Total, Status) VALUES
  (4, 5, '2026-11-28 00:00:00', 'NC', 9, 10000, 'CANCELADO');
)";

// Every node shown, one line each: indentation by level, key, text between brackets, picture.
QString Arbol(const ArbolDeComprobantes& t) {
  QStringList lineas;
  const QAbstractItemModel* m = t.model();
  for (int k = 0; k < m->rowCount(); ++k) {
    const QModelIndex i = m->index(k, 0);
    lineas << QString(i.data(F::kRolNivel).toInt() * 2, u' ') + i.data(F::kRolClave).toString() + u'[' +
                  i.data().toString() + u']' + i.data(F::kRolImagen).toString();
  }
  return lineas.join(u'\n');
}

// The customer node at `fila` of the tree's first level.
QModelIndex Raiz(const ArbolDeComprobantes* t, int fila) {
  const QAbstractItemModel* m = t->model();
  for (int k = 0; k < m->rowCount(); ++k)
    if (m->index(k, 0).data(F::kRolNivel).toInt() == 0 && fila-- == 0) return m->index(k, 0);
  return {};
}
// The nodes under it read so far.
int Hijos(const ArbolDeComprobantes*, const QModelIndex& i) { return i.data(F::kRolHijos).toInt(); }

// Worked from the fixture: customers by Id (the two "ACME" apart), sales by Id, under each sale its
// receipts, then its credit notes; customer 5 has no sales and is not there.
const char* const kTodo =
    "CLIENTE1[ACME]cliente\n"
    "  FACTURA1[FACTURA 1]factura\n"
    "    N_CRED_1[ NOTA DE CRÉDITO 1]nc\n"
    "  FACTURA2[NOTA DE VENTA 45]factura\n"
    "    RECIBO_1[ RECIBO DE PAGO 1]recibo_cancel\n"
    "    RECIBO_2[ RECIBO DE PAGO 2]recibo\n"
    "  FACTURA3[FACTURA 2]factura\n"
    "    RECIBO_3[ RECIBO DE PAGO 3]recibo\n"
    "  FACTURA9[NOTA DE VENTA 46]factura\n"
    "CLIENTE2[ACME]cliente\n"
    "  FACTURA4[FACTURA 3]factura\n"
    "    N_CRED_2[ NOTA DE CRÉDITO 2]nc_cancel\n"
    "  FACTURA5[FACTURA 4]factura_cancel\n"
    "    RECIBO_5[ RECIBO DE PAGO 7]recibo\n"
    "    RECIBO_6[ RECIBO DE PAGO 8]recibo_cancel\n"
    "    N_CRED_4[ NOTA DE CRÉDITO 9]nc_cancel\n"
    "CLIENTE3[BETA]cliente\n"
    "  FACTURA6[FACTURA 5]factura\n"
    "    RECIBO_4[ RECIBO DE PAGO 4]recibo\n"
    "  FACTURA7[FACTURA 6]factura\n"
    "    N_CRED_3[ NOTA DE CRÉDITO 3]nc\n"
    "CLIENTE4[ZETA]cliente\n"
    "  FACTURA8[FACTURA 7]factura_cancel\n"
    "  FACTURA10[FACTURA 102]factura_cancel";

// Runs `accion` on the modal window named `nombre` once it is the active one (the window that
// opens it is left alone); closes it if left open.
void AlMostrarVentana(const QString& nombre, std::function<void(QDialog&)> accion, int intentos = 2000) {
  QTimer::singleShot(intentos == 2000 ? 0 : 5, [nombre, accion, intentos] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || d->objectName() != nombre) {
      if (intentos > 0) AlMostrarVentana(nombre, accion, intentos - 1);
      else ADD_FAILURE() << "no window " << nombre.toStdString() << " was shown";
      return;
    }
    accion(*d);
    if (d->isVisible()) d->reject();
  });
}

class frmClientesFacturasRecibosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromUtf8(kSemillaCobranza));
    SqlDirecto(ruta, QString::fromUtf8(kMas));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    frmMain::Instancia().show();
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }

  static frmMain& Principal() { return frmMain::Instancia(); }
  // The open windows of the main window's area, by object name.
  static QStringList Abiertas() {
    QStringList r;
    for (QMdiSubWindow* s : Principal().Area()->subWindowList())
      if (s->widget() && s->isVisible()) r << s->widget()->objectName();
    return r;
  }
  static F* Bitacora() {
    for (QMdiSubWindow* s : Principal().Area()->subWindowList())
      if (auto* f = qobject_cast<F*>(s->widget()); f && s->isVisible()) return f;
    return nullptr;
  }
  // The tree opened from the menu with "Expandir Nodos" clicked, drawn.
  static F* AbiertaYExpandida() {
    Principal().Elegir(M::Cuentas);
    F* f = Bitacora();
    if (f) {
      Btn(f, "cmdExpandAll")->click();
      Dibujado(f);
    }
    return f;
  }
  // The tree drawn as it is now: the documents of what comes into view are read before it is
  // drawn, which may bring more into view; drawn again until it holds still (a bounded number of times).
  static void Dibujado(F* f) {
    ArbolDeComprobantes* t = Arbol1(f);
    for (int k = 0; k < 100; ++k) {
      QApplication::processEvents();
      const int antes = t->model()->rowCount();
      t->viewport()->repaint();
      QApplication::processEvents();
      if (t->model()->rowCount() == antes) return;
    }
    ADD_FAILURE() << "the tree never held still";
  }
  // The view taken down a screen at a time from where it is, each drawn, until its end is shown
  // and nothing more comes: every row was in view once.
  static void HastaElFinal(F* f) {
    ArbolDeComprobantes* t = Arbol1(f);
    QScrollBar* barra = t->verticalScrollBar();
    for (int k = 0; k < 5000; ++k) {
      Dibujado(f);
      const int antes = t->model()->rowCount();
      if (barra->value() == barra->maximum()) {
        // At the end: a page of customers may still come.
        barra->setValue(barra->maximum());
        Dibujado(f);
        if (t->model()->rowCount() == antes && barra->value() == barra->maximum()) return;
        continue;
      }
      barra->setValue(barra->value() + std::max(1, barra->pageStep() / 2));
    }
    ADD_FAILURE() << "the tree never reached its end";
  }
  // The keys of every row, in order.
  static QStringList Claves(F* f) {
    QStringList r;
    const QAbstractItemModel* m = Arbol1(f)->model();
    for (int k = 0; k < m->rowCount(); ++k) r << m->index(k, 0).data(F::kRolClave).toString();
    return r;
  }
  // The keys of kTodo's rows.
  static QStringList ClavesDeTodo() {
    QStringList r;
    for (const QString& l : QString::fromUtf8(kTodo).split(u'\n')) r << l.trimmed().section(u'[', 0, 0);
    return r;
  }
  static ArbolDeComprobantes* Arbol1(F* f) { return Control<ArbolDeComprobantes>(*f, QStringLiteral("TreeView1")); }
  // The node shown with the key.
  static QModelIndex Nodo(F* f, const QString& clave) {
    const QAbstractItemModel* m = Arbol1(f)->model();
    for (int k = 0; k < m->rowCount(); ++k)
      if (m->index(k, 0).data(F::kRolClave).toString() == clave) return m->index(k, 0);
    ADD_FAILURE() << "no node " << clave.toStdString();
    return {};
  }
  // Clicks the node as a user does (it becomes the current one).
  static void Elegir(F* f, const QString& clave) {
    const QModelIndex n = Nodo(f, clave);
    ASSERT_TRUE(n.isValid());
    Arbol1(f)->setCurrentIndex(n);
    emit Arbol1(f)->clicked(n);
  }
  static QPushButton* Btn(F* f, const char* nombre) { return Control<QPushButton>(*f, QString::fromLatin1(nombre)); }
  static QString Habilitados(F* f) {
    QStringList r;
    for (const char* n : {"cmdVerComprobante", "cmdVerXML", "cmdClienteConceptosVendidos", "cmdClienteIngresos",
                          "cmdClienteCxC"})
      if (Btn(f, n)->isEnabled()) r << QString::fromLatin1(n);
    return r.join(u' ');
  }
  QString Guardar(const QByteArray& xml) {
    const QString archivo = Datos() + QStringLiteral("/origen.xml");
    QFile f(archivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    return archivo;
  }
  static QByteArray Xml(const char* tipo, const char* serie, const char* folio) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
                      "TipoDeComprobante=\"") +
           tipo + "\" Serie=\"" + serie + "\" Folio=\"" + folio + "\"/>\r\n";
  }

  // With QUENTA_CAPTURAS set, the main window's picture is kept there to be looked at.
  static void Capturar(const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    QApplication::processEvents();
    Principal().grab().save(carpeta + u'/' + nombre + QStringLiteral(".png"));
  }

  QString ruta;
};

TEST_F(frmClientesFacturasRecibosTest, ElMenuMuestraATodosLosClientesYCadaClienteLeeSusComprobantesAlExpandirse) {
  auto* entrada = Principal().findChild<QAction*>(QStringLiteral("Cuentas"));
  ASSERT_NE(entrada, nullptr);
  EXPECT_EQ(entrada->text(), QStringLiteral("Bitácora de Comprobantes"));
  ASSERT_TRUE(entrada->isEnabled());
  entrada->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Abiertas(), QStringList{QStringLiteral("frmClientesFacturasRecibos")});
  F* f = Bitacora();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Bitácora de comprobantes emitidos"));
  ArbolDeComprobantes* t = Arbol1(f);
  // Only the customers before anything is expanded: each shows it can be opened.
  EXPECT_EQ(Arbol(*t), QStringLiteral("CLIENTE1[ACME]cliente\nCLIENTE2[ACME]cliente\nCLIENTE3[BETA]cliente\n"
                                      "CLIENTE4[ZETA]cliente"));
  for (int k = 0; k < t->model()->rowCount(); ++k) EXPECT_EQ(Raiz(t, k).data(F::kRolMarca).toInt(), 1);

  // Expanding one customer reads that customer's documents alone.
  t->Abrir(Raiz(t, 1));
  EXPECT_TRUE(t->Abierto(Raiz(t, 1)));
  EXPECT_EQ(Hijos(t, Raiz(t, 1)), 2);
  EXPECT_EQ(Hijos(t, Raiz(t, 0)), 0);
  EXPECT_EQ(Hijos(t, Nodo(f, QStringLiteral("FACTURA5"))), 3);
  EXPECT_EQ(Arbol(*t), QStringLiteral("CLIENTE1[ACME]cliente\nCLIENTE2[ACME]cliente\n  FACTURA4[FACTURA 3]factura\n"
                                      "  FACTURA5[FACTURA 4]factura_cancel\nCLIENTE3[BETA]cliente\nCLIENTE4[ZETA]cliente"));

  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  EXPECT_EQ(Arbol(*t), QString::fromUtf8(kTodo));
  Elegir(f, QStringLiteral("RECIBO_6"));
  Capturar(QStringLiteral("frmClientesFacturasRecibos"));
  int expandidos = 0, marcas = 0;
  for (int k = 0; k < t->model()->rowCount(); ++k) {
    const QModelIndex i = t->model()->index(k, 0);
    if (Hijos(t, i) && t->Abierto(i)) ++expandidos;
    if (i.data(F::kRolMarca).toInt()) ++marcas;
  }
  EXPECT_EQ(t->model()->rowCount(), 24);
  EXPECT_EQ(expandidos, 11) << "every node with children is open";
  EXPECT_EQ(marcas, 11) << "a mark only where something is under the node";
  Btn(f, "cmdCollapseAll")->click();
  EXPECT_EQ(t->model()->rowCount(), 4);
  for (int k = 0; k < t->model()->rowCount(); ++k) EXPECT_FALSE(t->Abierto(Raiz(t, k)));
  t->Abrir(Raiz(t, 1));
  EXPECT_FALSE(t->Abierto(Nodo(f, QStringLiteral("FACTURA5"))));
  EXPECT_EQ(Nodo(f, QStringLiteral("FACTURA5")).data(F::kRolMarca).toInt(), 1);

  // A document another program changed shows at once in a new tree: the toolbar button builds
  // one, for every customer again.
  SqlDirecto(ruta, QStringLiteral("UPDATE Recibos SET status = 'CANCELADO' WHERE Id = 5"));
  auto* boton = Principal().findChild<QAction*>(QStringLiteral("Toolbar1_treeview"));
  ASSERT_NE(boton, nullptr);
  EXPECT_TRUE(boton->isEnabled());
  boton->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Abiertas(), QStringList{QStringLiteral("frmClientesFacturasRecibos")});
  f = Bitacora();
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  EXPECT_EQ(Nodo(f, QStringLiteral("RECIBO_5")).data(F::kRolImagen).toString(), QStringLiteral("recibo_cancel"));
  EXPECT_EQ(Arbol1(f)->model()->rowCount(), 24);
}

TEST_F(frmClientesFacturasRecibosTest, ElBotonBitacoraDelClienteAbreElArbolDeEseClientePorSuId) {
  Principal().Elegir(M::Clientes);
  QApplication::processEvents();
  auto* clientes = qobject_cast<QWidget*>(Principal().Area()->activeSubWindow()->widget());
  ASSERT_EQ(clientes->objectName(), QStringLiteral("frmABM_Clientes"));
  // The second customer: the same name as the first.
  Pulsar(*clientes, 2);
  ASSERT_EQ(Control<QLineEdit>(*clientes, QStringLiteral("txtRFC"))->text(), QStringLiteral("BBB010101BBB"));
  auto* bitacora = ::Boton(*clientes, 11);
  EXPECT_EQ(bitacora->text(), QStringLiteral("Bitácora"));
  ASSERT_TRUE(bitacora->isEnabled());
  bitacora->click();
  QApplication::processEvents();
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Principal().Area()->activeSubWindow()->widget(), f);
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  EXPECT_EQ(Arbol(*Arbol1(f)), QStringLiteral("CLIENTE2[ACME]cliente\n"
                                              "  FACTURA4[FACTURA 3]factura\n"
                                              "    N_CRED_2[ NOTA DE CRÉDITO 2]nc_cancel\n"
                                              "  FACTURA5[FACTURA 4]factura_cancel\n"
                                              "    RECIBO_5[ RECIBO DE PAGO 7]recibo\n"
                                              "    RECIBO_6[ RECIBO DE PAGO 8]recibo_cancel\n"
                                              "    N_CRED_4[ NOTA DE CRÉDITO 9]nc_cancel"));

  // The customer without sales: the open tree closes and the new one is empty.
  Principal().Area()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(clientes->parentWidget()));
  Pulsar(*clientes, 3);
  ASSERT_EQ(Control<QLineEdit>(*clientes, QStringLiteral("txtRFC"))->text(), QStringLiteral("EEE010101EEE"));
  ::Boton(*clientes, 11)->click();
  QApplication::processEvents();
  EXPECT_EQ(Abiertas(), (QStringList{QStringLiteral("frmABM_Clientes"), QStringLiteral("frmClientesFacturasRecibos")}));
  ASSERT_NE(Bitacora(), nullptr);
  EXPECT_EQ(Arbol1(Bitacora())->model()->rowCount(), 0);
}

TEST_F(frmClientesFacturasRecibosTest, CadaNodoEnciendeSusBotonesYSinDocumentoElegidoNadaSeAbre) {
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  dialogos->Limpiar();
  // Nothing chosen yet: the document buttons carry no Id and do nothing.
  Btn(f, "cmdVerComprobante")->click();
  Btn(f, "cmdVerXML")->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialogos->Mostrados().empty());
  EXPECT_EQ(Abiertas(), QStringList{QStringLiteral("frmClientesFacturasRecibos")});

  Elegir(f, QStringLiteral("CLIENTE2"));
  EXPECT_EQ(Control<QLineEdit>(*f, QStringLiteral("txtNodoActual"))->text(), QStringLiteral("ACME"));
  EXPECT_EQ(Habilitados(f), QStringLiteral("cmdClienteConceptosVendidos cmdClienteIngresos cmdClienteCxC"));
  EXPECT_EQ(Btn(f, "cmdClienteCxC")->property("tag").toString(), QStringLiteral("2"));
  EXPECT_EQ(Btn(f, "cmdClienteCxC")->toolTip(), QStringLiteral("Saldos pendientes segun comprobantes CFDI registrados"));
  for (const char* b : {"cmdClienteConceptosVendidos", "cmdClienteIngresos", "cmdClienteCxC"}) Btn(f, b)->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialogos->Mostrados().empty());
  EXPECT_EQ(Abiertas(), QStringList{QStringLiteral("frmClientesFacturasRecibos")});

  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  Elegir(f, QStringLiteral("N_CRED_4"));
  EXPECT_EQ(Control<QLineEdit>(*f, QStringLiteral("txtNodoActual"))->text(), QStringLiteral(" NOTA DE CRÉDITO 9"));
  EXPECT_EQ(Habilitados(f), QStringLiteral("cmdVerComprobante cmdVerXML"));
  for (const char* b : {"cmdVerComprobante", "cmdVerXML", "cmdClienteIngresos"})
    EXPECT_EQ(Btn(f, b)->property("tag").toString(), QStringLiteral("4"));

  // A sales note has no stamped XML.
  Elegir(f, QStringLiteral("FACTURA9"));
  Btn(f, "cmdVerXML")->click();
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("El comprobante no está timbrado."));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The modal window a document button opens, by its kind and its Id, for active and cancelled
// documents; the key decides, whatever the node's text says.
TEST_F(frmClientesFacturasRecibosTest, CadaDocumentoAbreSuVentanaYSuXML) {
  {
    Ventas v;
    ASSERT_TRUE(v.Cargar(1));
    ASSERT_TRUE(v.GrabarArchivoXML(Guardar(Xml("I", "A", "1"))));
    Recibos r;
    ASSERT_TRUE(r.Cargar(2));
    ASSERT_TRUE(r.GrabarArchivoXML(Guardar(Xml("P", "P", "2"))));
    Notas_de_Creditos n;
    ASSERT_TRUE(n.Cargar(3));
    ASSERT_TRUE(n.GrabarArchivoXML(Guardar(Xml("E", "NC", "3"))));
  }
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);

  struct Caso {
    const char* clave;
    const char* ventana;  // the modal window "Comprobante" opens
    const char* xmlTitulo; // the XML viewer's caption
    const char* tipo;      // TipoDeComprobante in the stored XML shown
  };
  const Caso casos[] = {
      {"RECIBO_2", "frmVerReciboDePago", "Recibo de pago P2", "P"},
      {"RECIBO_1", "frmVerReciboDePago", "Recibo de pago P1", nullptr},
      {"N_CRED_3", "frmVerNotaDeCredito", "Nota de crédito NC3", "E"},
      {"N_CRED_2", "frmVerNotaDeCredito", "Nota de crédito NC2", nullptr},
      {"FACTURA1", nullptr, "Factura A1", "I"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    const QString clave = QString::fromLatin1(c.clave);
    const qint32 id = clave.mid(7).toInt();
    Elegir(f, clave);
    if (c.ventana) {
      QString visto, folio;
      qint32 idVisto = -1;
      AlMostrarModal([&](QDialog& d) {
        visto = d.objectName();
        if (auto* r = dynamic_cast<frmVerReciboDePago*>(&d)) idVisto = r->Id_Recibo();
        if (auto* n = d.findChild<QLineEdit*>(QStringLiteral("txtNC_Folio"))) folio = n->text();
      });
      Btn(f, "cmdVerComprobante")->click();
      EXPECT_EQ(visto, QString::fromLatin1(c.ventana));
      if (visto == QLatin1String("frmVerReciboDePago")) {
        EXPECT_EQ(idVisto, id);
      }
      // Notes 3 and 2 carry folios 3 and 2.
      if (visto == QLatin1String("frmVerNotaDeCredito")) {
        EXPECT_EQ(folio, QStringLiteral("%1").arg(id, 8, 10, QChar(u'0')));
      }
    }
    QString titulo, primero, tipo;
    AlMostrarModal([&](QDialog& d) {
      titulo = d.windowTitle();
      auto* t = d.findChild<QTreeWidget*>(QStringLiteral("tvwXMLDoc"));
      if (!t || !t->topLevelItemCount()) return;
      primero = t->topLevelItem(t->topLevelItemCount() - 1)->text(0);
      const auto atributo = t->findItems(QStringLiteral("TipoDeComprobante"), Qt::MatchExactly | Qt::MatchRecursive);
      if (!atributo.isEmpty() && atributo[0]->childCount()) tipo = atributo[0]->child(0)->text(0);
    });
    Btn(f, "cmdVerXML")->click();
    EXPECT_EQ(titulo, QString::fromUtf8(c.xmlTitulo));
    if (c.tipo) {
      EXPECT_EQ(primero, QStringLiteral("cfdi:Comprobante"));
      EXPECT_EQ(tipo, QString::fromLatin1(c.tipo));
    } else {
      EXPECT_EQ(primero, QStringLiteral("<NO SE ENCONTRÓ EL COMPROBANTE XML")) << "nothing stored for it";
    }
    ASSERT_NE(Bitacora(), nullptr);
  }
}

// Sales open in the sale window, which then closes the tree; loading a tree closes the sale window.
TEST_F(frmClientesFacturasRecibosTest, UnaVentaSeAbreEnLaVentanaDeVentasQueCierraElArbol) {
  for (const char* clave : {"FACTURA5", "FACTURA2"}) {
    SCOPED_TRACE(clave);
    Principal().Elegir(M::Cuentas);
    QApplication::processEvents();
    EXPECT_EQ(Abiertas(), QStringList{QStringLiteral("frmClientesFacturasRecibos")}) << "the sale window closed";
    F* f = Bitacora();
    ASSERT_NE(f, nullptr);
    Btn(f, "cmdExpandAll")->click();
    Dibujado(f);
    Elegir(f, QString::fromLatin1(clave));
    Btn(f, "cmdVerComprobante")->click();
    QApplication::processEvents();
    ASSERT_EQ(Abiertas(), QStringList{QStringLiteral("frmABM_Ventas")});
    auto* ventas = dynamic_cast<frmABM_Ventas*>(Principal().Area()->subWindowList().back()->widget());
    ASSERT_NE(ventas, nullptr);
    EXPECT_EQ(ventas->IdVentaActual(), QString::fromLatin1(clave).mid(7).toInt());
  }
}

// The receipt viewer opened from the tree closes the tree before it starts a cancellation.
// Documents written by the program while the tree is open (a receipt cancelled, a new receipt, a
// first sale of a customer) show at once: the customer touched is read again, its open nodes stay
// open, the current node stays current; a customer not opened is not read.
TEST_F(frmClientesFacturasRecibosTest, LoQueOtraVentanaGrabaSeVeEnElArbolAbierto) {
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  t->AbrirDebajo(Raiz(t, 0));
  Elegir(f, QStringLiteral("RECIBO_2"));
  ASSERT_EQ(Control<QLineEdit>(*f, QStringLiteral("txtNodoActual"))->text(), QStringLiteral(" RECIBO DE PAGO 2"));
  {
    Transaccion tx(*GestorBD);
    ASSERT_TRUE(tx.Ejecutar(QStringLiteral("UPDATE Recibos SET status = 'CANCELADO' WHERE Id = 2")));
    ASSERT_TRUE(tx.Ejecutar(QStringLiteral(
        "INSERT INTO Recibos (Id, Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, ImpPagado) VALUES "
        "(7, 3, '2026-11-29 00:00:00', 'RECIBO', 'P', '11', 'ACTIVO', 'USD', 100000)")));
    ASSERT_TRUE(tx.Ejecutar(QStringLiteral(
        "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda) VALUES "
        "(11, 5, '2026-11-30 00:00:00', 'FACTURA', 'A', 103, 10000, 'ACTIVO', 'MN')")));
    ASSERT_TRUE(tx.Confirmar());
  }
  QApplication::processEvents();
  EXPECT_EQ(Arbol(*t), QStringLiteral("CLIENTE1[ACME]cliente\n"
                                      "  FACTURA1[FACTURA 1]factura\n"
                                      "    N_CRED_1[ NOTA DE CRÉDITO 1]nc\n"
                                      "  FACTURA2[NOTA DE VENTA 45]factura\n"
                                      "    RECIBO_1[ RECIBO DE PAGO 1]recibo_cancel\n"
                                      "    RECIBO_2[ RECIBO DE PAGO 2]recibo_cancel\n"
                                      "  FACTURA3[FACTURA 2]factura\n"
                                      "    RECIBO_3[ RECIBO DE PAGO 3]recibo\n"
                                      "    RECIBO_7[ RECIBO DE PAGO 11]recibo\n"
                                      "  FACTURA9[NOTA DE VENTA 46]factura\n"
                                      "CLIENTE2[ACME]cliente\n"
                                      "CLIENTE3[BETA]cliente\n"
                                      "CLIENTE4[ZETA]cliente\n"
                                      "CLIENTE5[SIN VENTAS]cliente"));
  EXPECT_EQ(t->currentIndex().data(F::kRolClave).toString(), QStringLiteral("RECIBO_2"));
  EXPECT_EQ(Hijos(t, Raiz(t, 1)), 0) << "a customer never opened is not read";
  EXPECT_EQ(Habilitados(f), QStringLiteral("cmdVerComprobante cmdVerXML"));

  // The current receipt deleted: nothing is current and its buttons go off.
  {
    Conexion c(*GestorBD);
    ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Recibos WHERE Id = 2")));
  }
  QApplication::processEvents();
  EXPECT_FALSE(t->currentIndex().isValid() && t->currentIndex().data(F::kRolClave).toString() == QStringLiteral("RECIBO_2"));
  EXPECT_EQ(Habilitados(f), QString());
  EXPECT_EQ(Control<QLineEdit>(*f, QStringLiteral("txtNodoActual"))->text(), QString());
  EXPECT_EQ(Hijos(t, Nodo(f, QStringLiteral("FACTURA2"))), 1);
}

TEST_F(frmClientesFacturasRecibosTest, LaCancelacionDeUnReciboCierraElArbol) {
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  Elegir(f, QStringLiteral("RECIBO_2"));
  bool arbolDuranteLaCancelacion = true, cancelacion = false;
  AlMostrarVentana(QStringLiteral("frmVerReciboDePago"), [&](QDialog& visor) {
    // No: nothing happens, the tree stays.
    Control<QPushButton>(visor, QStringLiteral("cmdCancelarComprobante"))->click();
    EXPECT_NE(Bitacora(), nullptr);
    AlMostrarVentana(QStringLiteral("frmCancelarReciboPago"), [&](QDialog&) {
      cancelacion = true;
      arbolDuranteLaCancelacion = Bitacora() != nullptr;
    });
    dialogos->Responder(Mensajes::Respuesta::Si);
    Control<QPushButton>(visor, QStringLiteral("cmdCancelarComprobante"))->click();
  });
  Btn(f, "cmdVerComprobante")->click();
  QApplication::processEvents();
  EXPECT_TRUE(cancelacion);
  EXPECT_FALSE(arbolDuranteLaCancelacion);
  EXPECT_TRUE(Abiertas().isEmpty());
  EXPECT_EQ(dialogos->Textos().first(), QStringLiteral("¿Confirma cancelar el comprobante actual?"));
}

} // namespace

namespace {

void Raton(QWidget* w, QEvent::Type tipo, const QPoint& p) {
  QMouseEvent e(tipo, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Clic(ArbolDeComprobantes* t, const QPoint& p) {
  Raton(t->viewport(), QEvent::MouseButtonPress, p);
  Raton(t->viewport(), QEvent::MouseButtonRelease, p);
  QApplication::processEvents();
}
void DobleClic(ArbolDeComprobantes* t, const QPoint& p) {
  Clic(t, p);
  Raton(t->viewport(), QEvent::MouseButtonDblClick, p);
  Raton(t->viewport(), QEvent::MouseButtonRelease, p);
  QApplication::processEvents();
}
void Tecla(ArbolDeComprobantes* t, int tecla) {
  QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(t, &e);
  QApplication::processEvents();
}

// After "Expandir Nodos" single nodes still open and close by hand, as in any tree: a click on a
// node's mark, a double click on the node, the keys Right, Left, + and -; a node going out of
// sight hands its place as the current node to the node closed, and "Contraer Nodos" keeps the
// customer above the current node current.
TEST_F(frmClientesFacturasRecibosTest, TrasExpandirNodosCadaNodoSeAbreYSeCierraAMano) {
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  auto* nodoActual = Control<QLineEdit>(*f, QStringLiteral("txtNodoActual"));
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  QApplication::processEvents();
  ASSERT_EQ(Arbol(*t), QString::fromUtf8(kTodo));
  const auto Actual = [t] { return t->currentIndex().data(F::kRolClave).toString(); };

  Elegir(f, QStringLiteral("RECIBO_6"));
  // The mark of sale 5 closes it: its three documents go, the sale becomes the current node and
  // the box keeps the node clicked last.
  const QRect marca = t->Marca(Nodo(f, QStringLiteral("FACTURA5")));
  ASSERT_FALSE(marca.isEmpty());
  EXPECT_TRUE(t->Marca(Nodo(f, QStringLiteral("FACTURA9"))).isEmpty()) << "a sale with nothing under it";
  Clic(t, marca.center());
  EXPECT_EQ(t->model()->rowCount(), 21);
  EXPECT_FALSE(t->Abierto(Nodo(f, QStringLiteral("FACTURA5"))));
  EXPECT_EQ(Actual(), QStringLiteral("FACTURA5"));
  EXPECT_EQ(nodoActual->text(), QStringLiteral(" RECIBO DE PAGO 8"));
  // The mark again: the same rows as before.
  Clic(t, t->Marca(Nodo(f, QStringLiteral("FACTURA5"))).center());
  EXPECT_EQ(Arbol(*t), QString::fromUtf8(kTodo));
  EXPECT_EQ(Actual(), QStringLiteral("FACTURA5"));

  // A click on a node's text chooses it and leaves it open.
  const QRect cliente3 = t->visualRect(Nodo(f, QStringLiteral("CLIENTE3")));
  Clic(t, QPoint(t->Marca(Nodo(f, QStringLiteral("CLIENTE3"))).right() + 30, cliente3.center().y()));
  EXPECT_EQ(Actual(), QStringLiteral("CLIENTE3"));
  EXPECT_EQ(nodoActual->text(), QStringLiteral("BETA"));
  EXPECT_TRUE(t->Abierto(Nodo(f, QStringLiteral("CLIENTE3"))));

  // Keys: Left closes the open customer, Right opens it and then goes to its first sale.
  Tecla(t, Qt::Key_Left);
  EXPECT_EQ(t->model()->rowCount(), 20);
  Tecla(t, Qt::Key_Right);
  EXPECT_EQ(t->model()->rowCount(), 24);
  EXPECT_EQ(Actual(), QStringLiteral("CLIENTE3"));
  Tecla(t, Qt::Key_Right);
  EXPECT_EQ(Actual(), QStringLiteral("FACTURA6"));
  EXPECT_EQ(nodoActual->text(), QStringLiteral("FACTURA 5"));
  Tecla(t, Qt::Key_Minus);
  EXPECT_FALSE(t->Abierto(Nodo(f, QStringLiteral("FACTURA6"))));
  EXPECT_EQ(t->model()->rowCount(), 23);
  Tecla(t, Qt::Key_Plus);
  EXPECT_EQ(t->model()->rowCount(), 24);
  Tecla(t, Qt::Key_Left);
  EXPECT_FALSE(t->Abierto(Nodo(f, QStringLiteral("FACTURA6"))));
  Tecla(t, Qt::Key_Left);
  EXPECT_EQ(Actual(), QStringLiteral("CLIENTE3")) << "a closed node's Left goes to the node above it";
  // A double click on the sale's text opens it and another closes it; the row is as wide as the view.
  const QRect venta6 = t->visualRect(Nodo(f, QStringLiteral("FACTURA6")));
  EXPECT_GE(venta6.right(), t->viewport()->width() - 2);
  const QPoint texto6(t->Marca(Nodo(f, QStringLiteral("FACTURA6"))).right() + 30, venta6.center().y());
  DobleClic(t, texto6);
  EXPECT_TRUE(t->Abierto(Nodo(f, QStringLiteral("FACTURA6"))));
  EXPECT_EQ(Actual(), QStringLiteral("FACTURA6"));
  DobleClic(t, texto6);
  EXPECT_FALSE(t->Abierto(Nodo(f, QStringLiteral("FACTURA6"))));
  Tecla(t, Qt::Key_Asterisk);
  EXPECT_EQ(Arbol(*t), QString::fromUtf8(kTodo));

  // "Contraer Nodos" with a document current: its customer takes its place; "Expandir Nodos" keeps it.
  Elegir(f, QStringLiteral("N_CRED_4"));
  Btn(f, "cmdCollapseAll")->click();
  EXPECT_EQ(t->model()->rowCount(), 4);
  EXPECT_EQ(Actual(), QStringLiteral("CLIENTE2"));
  EXPECT_EQ(nodoActual->text(), QStringLiteral(" NOTA DE CRÉDITO 9"));
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  EXPECT_EQ(Actual(), QStringLiteral("CLIENTE2"));
  EXPECT_EQ(t->model()->rowCount(), 24);
  Elegir(f, QStringLiteral("RECIBO_3"));
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  EXPECT_EQ(Actual(), QStringLiteral("RECIBO_3"));
}

// A pending document's marker is read whole at the window's default size: every row of the tree,
// the deepest and longest included, fits the view without being cut.
TEST_F(frmClientesFacturasRecibosTest, LaMarcaDePendienteSeLeeEnteraAlTamanoInicial) {
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES "
                       "('PAGO', 3, 'P', 3, 'ENVIADO'), ('NOTA_CREDITO', 4, 'NC', 9, 'ENVIADO');"));
  auto* entrada = Principal().findChild<QAction*>(QStringLiteral("Cuentas"));
  ASSERT_NE(entrada, nullptr);
  entrada->trigger();
  QApplication::processEvents();
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  QApplication::processEvents();
  EXPECT_EQ(Nodo(f, QStringLiteral("RECIBO_3")).data().toString(), QStringLiteral(" RECIBO DE PAGO 3 (TIMBRADO PENDIENTE)"));
  EXPECT_EQ(Nodo(f, QStringLiteral("N_CRED_4")).data().toString(), QStringLiteral(" NOTA DE CRÉDITO 9 (TIMBRADO PENDIENTE)"));
  QStyleOptionViewItem opcion;
  opcion.initFrom(t);
  opcion.font = t->font();
  opcion.decorationSize = t->iconSize();
  opcion.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  for (int k = 0; k < t->model()->rowCount(); ++k) {
    const QModelIndex i = t->model()->index(k, 0);
    EXPECT_LE(t->itemDelegate()->sizeHint(opcion, i).width(), t->viewport()->width()) << i.data().toString().toStdString();
  }
  Capturar(QStringLiteral("frmClientesFacturasRecibos_pendiente"));
}

// A document whose stamping is not settled is drawn as what it is, never as cancelled: a credit
// note being issued ("PENDIENTE" until its stamp is stored) and an active receipt, both with an
// attempt still open, keep their plain pictures; a cancelled note keeps the cancelled one.
TEST_F(frmClientesFacturasRecibosTest, UnDocumentoPendienteNoSeDibujaCancelado) {
  SqlDirecto(ruta, QStringLiteral(
                       "UPDATE Notas_de_Creditos SET Status = 'PENDIENTE', UUID = NULL WHERE Id = 3;"
                       "UPDATE Recibos SET UUID = NULL WHERE Id = 4;"
                       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES "
                       "('NOTA_CREDITO', 3, 'NC', 3, 'ENVIADO'), ('PAGO', 4, 'P', 4, 'PREPARADO');"));
  F* f = AbiertaYExpandida();
  ASSERT_NE(f, nullptr);
  const auto Visto = [f](const char* clave) {
    const QModelIndex n = Nodo(f, QString::fromLatin1(clave));
    return n.data().toString() + u'|' + n.data(F::kRolImagen).toString();
  };
  EXPECT_EQ(Visto("N_CRED_3"), QStringLiteral(" NOTA DE CRÉDITO 3 (TIMBRADO PENDIENTE)|nc"));
  EXPECT_EQ(Visto("RECIBO_4"), QStringLiteral(" RECIBO DE PAGO 4 (TIMBRADO PENDIENTE)|recibo"));
  EXPECT_EQ(Visto("N_CRED_2"), QStringLiteral(" NOTA DE CRÉDITO 2|nc_cancel"));
}

TEST_F(frmClientesFacturasRecibosTest, LoQueGrabaOtroProgramaSeLeeCuandoSuClienteSeVe) {
  // Sixty more customers with one invoice each (customer 6 + k, sale 100 + k, folio 200 + k): every
  // node open, the last ones are far below the view.
  QString sql;
  for (int k = 0; k < 60; ++k)
    sql += QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (%1, 'K%1', 'OTRO %1', 'KKK010101KKK');"
                          "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda) "
                          "VALUES (%2, %1, '2026-11-15 00:00:00', 'FACTURA', 'A', %3, 10000, 'ACTIVO', 'MN');")
               .arg(6 + k)
               .arg(100 + k)
               .arg(200 + k);
  SqlDirecto(ruta, sql);
  F* f = AbiertaYExpandida();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  // Only what came into view was read; taken to the end and back, every customer was: 24 rows of
  // the first four customers, then two for each of the sixty.
  EXPECT_LT(t->model()->rowCount(), 24 + 120);
  HastaElFinal(f);
  t->scrollToTop();
  Dibujado(f);
  ASSERT_EQ(t->model()->rowCount(), 24 + 120);
  const auto Visible = [t](const QModelIndex& i) { return t->viewport()->rect().intersects(t->visualRect(i)); };
  ASSERT_TRUE(Visible(Nodo(f, QStringLiteral("FACTURA1"))));
  ASSERT_FALSE(Visible(Nodo(f, QStringLiteral("CLIENTE65"))));
  const auto Claves = [t](int desde) {
    QStringList r;
    for (int k = desde; k < t->model()->rowCount(); ++k) r << t->model()->index(k, 0).data(F::kRolClave).toString();
    return r;
  };
  Elegir(f, QStringLiteral("RECIBO_2"));

  // Another program cancels invoice 1 (customer 1, in view) and the last customer's invoice, and
  // adds an invoice for it; the file's change count tells it.
  CambiosDeDocumentos::Instancia().VigilarArchivo(ruta);
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id IN (1, 159);"
                                  "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, "
                                  "Moneda) VALUES (160, 65, '2026-11-16 00:00:00', 'FACTURA', 'A', 300, 10000, "
                                  "'ACTIVO', 'MN');"));
  CambiosDeDocumentos::Instancia().RevisarArchivo();
  // Two turns of the event loop: the notice, then the window's gathering of notices.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(Nodo(f, QStringLiteral("FACTURA1")).data(F::kRolImagen).toString(), QStringLiteral("factura_cancel"));
  EXPECT_EQ(t->currentIndex().data(F::kRolClave).toString(), QStringLiteral("RECIBO_2"));
  EXPECT_EQ(t->indexAt(QPoint(1, 1)).data(F::kRolClave).toString(), QStringLiteral("CLIENTE1"));
  // Out of view, the last customer still holds what was read before.
  EXPECT_EQ(Claves(t->model()->rowCount() - 2), QStringList({"CLIENTE65", "FACTURA159"}));
  EXPECT_EQ(Nodo(f, QStringLiteral("FACTURA159")).data(F::kRolImagen).toString(), QStringLiteral("factura"));

  // Scrolled to the end, it is read before it is drawn.
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(Claves(t->model()->rowCount() - 3), QStringList({"CLIENTE65", "FACTURA159", "FACTURA160"}));
  EXPECT_EQ(Nodo(f, QStringLiteral("FACTURA159")).data(F::kRolImagen).toString(), QStringLiteral("factura_cancel"));
  // The first node shown stays first: the new invoice is one row further down.
  EXPECT_FALSE(Visible(Nodo(f, QStringLiteral("FACTURA160"))));
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(Visible(Nodo(f, QStringLiteral("FACTURA160"))));
  EXPECT_EQ(t->currentIndex().data(F::kRolClave).toString(), QStringLiteral("RECIBO_2"));
  CambiosDeDocumentos::Instancia().VigilarArchivo({});
}

TEST_F(frmClientesFacturasRecibosTest, LosClientesSeLeenPorPaginasAlBajarTambienAbiertosTrasExpandirNodos) {
  // 250 more customers with one invoice each (customer 6 + k, sale 100 + k): with the fixture's four,
  // 254 customers with sales, read a hundred at a time by Id as the view reaches them.
  QString sql;
  for (int k = 0; k < 250; ++k)
    sql += QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (%1, 'K%1', 'OTRO %1', 'KKK010101KKK');"
                          "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda) "
                          "VALUES (%2, %1, '2026-11-15 00:00:00', 'FACTURA', 'A', %2, 10000, 'ACTIVO', 'MN');")
               .arg(6 + k)
               .arg(100 + k);
  SqlDirecto(ruta, sql);
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  QApplication::processEvents();
  const auto Clave = [t](int fila) { return t->model()->index(fila, 0).data(F::kRolClave).toString(); };
  // The first page: customers 1 to 4, then 6 to 101.
  ASSERT_EQ(t->model()->rowCount(), 100);
  EXPECT_EQ(Clave(3), QStringLiteral("CLIENTE4"));
  EXPECT_EQ(Clave(4), QStringLiteral("CLIENTE6"));
  EXPECT_EQ(Clave(99), QStringLiteral("CLIENTE101"));

  // Scrolled to the end, the next page comes after it.
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  QApplication::processEvents();
  ASSERT_EQ(t->model()->rowCount(), 200);
  EXPECT_EQ(Clave(100), QStringLiteral("CLIENTE102"));
  EXPECT_EQ(Clave(199), QStringLiteral("CLIENTE201"));

  // "Expandir Nodos" opens the first page of customers: those in view come with their documents,
  // the rest as the view reaches them; the page read after it goes, and comes again open, with
  // the last one, as the view reaches the end (from the top: a view left at the end reads the
  // next page at once).
  t->scrollToTop();
  QApplication::processEvents();
  Btn(f, "cmdExpandAll")->click();
  Dibujado(f);
  EXPECT_GE(t->model()->rowCount(), 100);
  EXPECT_LT(t->model()->rowCount(), 24 + 2 * 96);
  EXPECT_EQ(Clave(24), QStringLiteral("CLIENTE6"));
  EXPECT_EQ(Clave(25), QStringLiteral("FACTURA100"));
  EXPECT_TRUE(t->Abierto(t->model()->index(24, 0)));
  EXPECT_TRUE(t->Abierto(Nodo(f, QStringLiteral("CLIENTE101"))));
  EXPECT_EQ(Nodo(f, QStringLiteral("CLIENTE101")).data(F::kRolMarca).toInt(), 2);
  HastaElFinal(f);
  QStringList esperadas = ClavesDeTodo();
  for (int k = 0; k < 250; ++k) esperadas << QStringLiteral("CLIENTE%1").arg(6 + k) << QStringLiteral("FACTURA%1").arg(100 + k);
  EXPECT_EQ(Claves(f), esperadas);
  // Nothing more to read: scrolling to the end adds no row.
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  Dibujado(f);
  EXPECT_EQ(t->model()->rowCount(), 24 + 2 * 250);
  // "Contraer Nodos" closes them all; the pages read stay.
  Btn(f, "cmdCollapseAll")->click();
  EXPECT_EQ(t->model()->rowCount(), 254);
}

// A customer with 250 invoices (sales 1000 to 1249, folios alike): its 100th (the last of a page)
// with a receipt, its 101st with a credit note, its last with a receipt whose folio is no number;
// a customer after it with one invoice.
const char* kGrande = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (6, 'C006', 'GRANDE', 'GGG010101GGG'),
  (7, 'C007', 'DESPUES', 'HHH010101HHH');
WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 249)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda)
  SELECT 1000 + k, 6, '2026-11-15 00:00:00', 'FACTURA', 'A', 1000 + k, 10000, 'ACTIVO', 'MN' FROM n;
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda) VALUES
  (2000, 7, '2026-11-15 00:00:00', 'FACTURA', 'A', 2000, 10000, 'ACTIVO', 'MN');
INSERT INTO Recibos (Id, Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, ImpPagado) VALUES
  (50, 1099, '2026-11-24 00:00:00', 'RECIBO', 'P', '50', 'ACTIVO', 'MN', 10000),
  (51, 1249, '2026-11-24 00:00:00', 'RECIBO', 'P', 'P-51', 'ACTIVO', 'MN', 10000);
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Fecha, Serie, Folio, Total, Status) VALUES
  (50, 1100, '2026-11-28 00:00:00', 'NC', 50, 10000, 'ACTIVO');
)";

// The keys of the big customer's rows, every node open, worked from kGrande: each sale, then its
// receipt, then its credit note.
QStringList ClavesDelGrande(int ventas) {
  QStringList r{QStringLiteral("CLIENTE6")};
  for (int k = 0; k < ventas; ++k) {
    r << QStringLiteral("FACTURA%1").arg(1000 + k);
    if (1000 + k == 1099) r << QStringLiteral("RECIBO_50");
    if (1000 + k == 1100) r << QStringLiteral("N_CRED_50");
    if (1000 + k == 1249) r << QStringLiteral("RECIBO_51");
  }
  return r;
}

TEST_F(frmClientesFacturasRecibosTest, ExpandirNodosConUnClienteGrandeLeeSuPrimeraPaginaYLasDemasAlLlegarALaVista) {
  SqlDirecto(ruta, QString::fromUtf8(kGrande));
  F* f = AbiertaYExpandida();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  // In view: the fixture's customers, then the big one's first page of a hundred sales (its
  // hundredth's receipt the last of them), read one customer at a time from the top; that page
  // pushed the customer after it out of view, open and not read, and its next pages wait below.
  QStringList claves = Claves(f);
  ASSERT_EQ(claves.mid(0, 24), ClavesDeTodo());
  EXPECT_EQ(claves.mid(24), ClavesDelGrande(100) + QStringList{QStringLiteral("CLIENTE7")});
  EXPECT_EQ(Nodo(f, QStringLiteral("CLIENTE7")).data(F::kRolMarca).toInt(), 2);
  EXPECT_EQ(Nodo(f, QStringLiteral("CLIENTE6")).data(F::kRolHijos).toInt(), 100);
  EXPECT_EQ(Nodo(f, QStringLiteral("RECIBO_50")).data().toString(), QStringLiteral(" RECIBO DE PAGO 50"));

  // Reaching its last row held brings its next page right after it, open, before the customer after it.
  t->scrollTo(Nodo(f, QStringLiteral("RECIBO_50")), QAbstractItemView::PositionAtBottom);
  Dibujado(f);
  claves = Claves(f);
  ASSERT_GE(claves.size(), 24 + 1 + 200 + 2);
  EXPECT_EQ(claves.mid(24, 1 + 200 + 2), ClavesDelGrande(200));
  // To the end: every one of its documents, in order, and then the customer after it.
  HastaElFinal(f);
  QStringList todas = ClavesDeTodo() + ClavesDelGrande(250);
  todas << QStringLiteral("CLIENTE7") << QStringLiteral("FACTURA2000");
  ASSERT_EQ(Claves(f), todas);
  EXPECT_EQ(Nodo(f, QStringLiteral("RECIBO_51")).data().toString(), QStringLiteral(" RECIBO DE PAGO P-51"));
  EXPECT_EQ(Nodo(f, QStringLiteral("N_CRED_50")).data().toString(), QStringLiteral(" NOTA DE CRÉDITO 50"));

  // Another program cancels its last invoice and adds one after it; the view, at the end, shows it
  // at once, with the rows before it kept and the current node kept.
  Elegir(f, QStringLiteral("FACTURA1248"));
  CambiosDeDocumentos::Instancia().VigilarArchivo(ruta);
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 1249;"
                                  "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, "
                                  "Moneda) VALUES (1300, 6, '2026-11-16 00:00:00', 'FACTURA', 'A', 1300, 10000, "
                                  "'ACTIVO', 'MN');"));
  CambiosDeDocumentos::Instancia().RevisarArchivo();
  QApplication::processEvents();
  QApplication::processEvents();
  Dibujado(f);
  todas.insert(todas.indexOf(QStringLiteral("CLIENTE7")), QStringLiteral("FACTURA1300"));
  EXPECT_EQ(Claves(f), todas);
  EXPECT_EQ(Nodo(f, QStringLiteral("FACTURA1249")).data(F::kRolImagen).toString(), QStringLiteral("factura_cancel"));
  EXPECT_EQ(Nodo(f, QStringLiteral("FACTURA1248")).data(F::kRolImagen).toString(), QStringLiteral("factura"));
  EXPECT_EQ(t->currentIndex().data(F::kRolClave).toString(), QStringLiteral("FACTURA1248"));
  CambiosDeDocumentos::Instancia().VigilarArchivo({});
}

TEST_F(frmClientesFacturasRecibosTest, UnClienteGrandeAbiertoMuestraSuPrimeraPaginaYLaSiguienteAlLlegarASuUltimaFila) {
  SqlDirecto(ruta, QString::fromUtf8(kGrande));
  Principal().Elegir(M::Cuentas);
  F* f = Bitacora();
  ASSERT_NE(f, nullptr);
  ArbolDeComprobantes* t = Arbol1(f);
  Dibujado(f);
  // Its node opened with the keyboard: its first hundred sales, closed (its receipt under the
  // hundredth waits for that node), then the customer after it.
  Elegir(f, QStringLiteral("CLIENTE6"));
  t->setFocus();
  QTest::keyClick(t, Qt::Key_Right);
  Dibujado(f);
  QStringList claves = Claves(f);
  const int desde = static_cast<int>(claves.indexOf(QStringLiteral("CLIENTE6")));
  ASSERT_EQ(desde, 4);
  QStringList pagina{QStringLiteral("CLIENTE6")};
  for (int k = 0; k < 100; ++k) pagina << QStringLiteral("FACTURA%1").arg(1000 + k);
  // Nothing of it below the view is read: its last sale held is not in view yet.
  EXPECT_EQ(claves.mid(desde), pagina + QStringList{QStringLiteral("CLIENTE7")});
  // Moving down to its last sale held reads its next page after it.
  for (int k = 0; k < 100; ++k) {
    QTest::keyClick(t, Qt::Key_Down);
    Dibujado(f);
  }
  EXPECT_EQ(t->currentIndex().data(F::kRolClave).toString(), QStringLiteral("FACTURA1099"));
  QTest::keyClick(t, Qt::Key_Down);
  EXPECT_EQ(t->currentIndex().data(F::kRolClave).toString(), QStringLiteral("FACTURA1100"));
  claves = Claves(f);
  EXPECT_EQ(claves.mid(desde + 101, 100).first(), QStringLiteral("FACTURA1100"));
  EXPECT_EQ(claves.mid(desde + 101 + 99, 1).first(), QStringLiteral("FACTURA1199"));
  // Its last page holds fifty: with it read, nothing more comes for it.
  HastaElFinal(f);
  pagina.clear();
  pagina << QStringLiteral("CLIENTE6");
  for (int k = 0; k < 250; ++k) pagina << QStringLiteral("FACTURA%1").arg(1000 + k);
  EXPECT_EQ(Claves(f).mid(desde), pagina + QStringList{QStringLiteral("CLIENTE7")});
  EXPECT_EQ(Nodo(f, QStringLiteral("CLIENTE6")).data(F::kRolHijos).toInt(), 250);
}

} // namespace
