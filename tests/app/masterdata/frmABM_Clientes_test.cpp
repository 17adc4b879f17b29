/*
 * Drives the customers window and checks what it shows, refuses and stores. The fixture opens a
 * test database and loads user 1; tests store customers with Nuevo, add sales where the grids or
 * the delete check need them, and then open the window. Most tests hold the window in v, but the
 * tree test opens it through frmMain, because the documents tree appears beside it in the main
 * window's area. Messages collect in dialogos, with answers queued before the press that asks, and
 * the CFDI use is picked in a modal search window answered by a callback.
 */
#include "../support/EntornoPrueba.h"
#include "../support/CatalogosDePrueba.h"
#include "../support/Ventanas.h"

#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "collections/gui/frmClientesFacturasRecibos.h"
#include "core/gui/frmMain.h"
#include "masterdata/Clientes.h"
#include "masterdata/gui/frmABM_Clientes.h"

#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

using R = Mensajes::Respuesta;

// Button numbers as used here: 1 previous, 2 next, 5 new, 6 edit, 7 delete, 8 accept, 9 cancel, 11
// the documents tree.
class frmABM_ClientesTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    CantidadDecimales = 2;
    // The user is read from the database, so this has to come after AbrirBaseDePrueba. The window
    // refuses to open for a user without the right to it.
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    delete v;
    // frmMain is one shared instance, so it is unloaded after each test; otherwise windows opened
    // in it by one test would still be there in the next. In tests that never use v, the delete
    // above has a null pointer and does nothing.
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
  void Abrir() {
    v = new frmABM_Clientes;
    v->show();
    // Needed by the RFC test, whose notice appears when the box loses the focus.
    QApplication::setActiveWindow(v); // so that leaving a box sends it its focus-out
  }
  // Stores a customer directly, past the window's checks, which lets a test give it a CFDI use
  // that does not exist. A uso of 0 means none. No email is set, so accepting such a customer in
  // the window brings up the question about the missing email.
  qint32 Nuevo(const QString& codigo, const QString& nombre, qint32 uso = 0) {
    Clientes c;
    c.setcodigo(codigo);
    c.setCliente(nombre);
    c.setRFC(QStringLiteral("XAXX010101000"));
    c.setId_Uso_CFDI(uso);
    c.setFechaAlta(QDateTime(QDate(2024, 5, 6), QTime()));
    EXPECT_TRUE(c.Grabar());
    return c.Id();
  }
  // The sales a customer's grids read, as far as they need them.
  void Ventas() {
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE IF NOT EXISTS Ventas (Id INTEGER PRIMARY KEY, Id_Cliente INTEGER, "
                                    "Fecha TEXT, Comprobante TEXT, Serie TEXT, Folio INTEGER, Total INTEGER, "
                                    "Total_NC INTEGER, Pagado INTEGER, Saldo INTEGER, Status TEXT);"
                                    "CREATE TABLE IF NOT EXISTS Ventas_Detalles (Id INTEGER PRIMARY KEY, Id_Venta INTEGER, "
                                    "Codigo TEXT, Articulo TEXT, Cantidad REAL)"));
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // Queues a single yes, meant for the save question. The customer needs an email, or the question
  // about it would come first and take that answer.
  void Aceptar() {
    dialogos->Responder(R::Si);
    Pulsar(*v, 8);
  }

  QString ruta;
  QPointer<frmABM_Clientes> v;
};

TEST_F(frmABM_ClientesTest, BrowsingShowsTheCustomerAndTheGridsWorkInBrowseMode) {
  Ventas();
  const qint32 a = Nuevo(QStringLiteral("00001"), QStringLiteral("ÑANDÚ O'HIGGINS"));
  Nuevo(QStringLiteral("00002"), QStringLiteral("SEGUNDO"));
  // Three sales of the first customer, each for one rule: 7 is a plain invoice, 8 is older and has
  // a NULL credit amount, and 9 is cancelled. Amounts are in ten-thousandths, so 1160000 is
  // $116.00.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Total_NC, "
                                  "Pagado, Saldo, Status) VALUES "
                                  "(7, %1, '2024-06-02 10:00:00', 'FACTURA', 'A', 12, 1160000, 0, 500000, 660000, 'ACTIVO'),"
                                  "(8, %1, '2024-06-01 09:00:00', 'NOTA DE VENTA', 'NV', 3, 23000, NULL, 0, 23000, 'ACTIVO'),"
                                  "(9, %1, '2024-06-03 09:00:00', 'FACTURA', 'A', 13, 50000, 0, 0, 50000, 'CANCELADO');"
                                  "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Cantidad) VALUES "
                                  "(7, '0001', 'TORNILLO', 2.5), (9, '0002', 'TUERCA', 3)")
                       .arg(a));
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Clientes"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
  // The apostrophe of the stored name comes back as an acute accent.
  EXPECT_EQ(Caja("txtCliente")->text(), QStringLiteral("ÑANDÚ O´HIGGINS"));
  EXPECT_EQ(Control<QDateEdit>(*v, QStringLiteral("dtFecha"))->date(), QDate(2024, 5, 6));
  EXPECT_EQ(Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->currentIndex(), 0);
  // Buttons 8 and 9, accept and cancel, are missing from the list because nothing is being edited.
  EXPECT_EQ(Habilitados(*v), QStringLiteral("0 1 2 3 4 5 6 7 10 11"));

  auto* g = Control<Grilla>(*v, QStringLiteral("vsComprobantes"));
  EXPECT_TRUE(g->isEnabled());
  // The header row counts too: one header and the two sales that are not cancelled.
  ASSERT_EQ(g->Filas(), 3) << "the cancelled invoice is not listed";
  EXPECT_EQ(g->Texto(0, 3), QStringLiteral("Comprobante"));
  // Column 1 holds the sale's Id and is hidden by its zero width, yet its text can still be read,
  // as done for row 2.
  EXPECT_EQ(g->AnchoColumna(1), 0);
  // Sale 8 was inserted after sale 7 but is dated a day earlier, so it comes first: the grid is
  // ordered by date. The folio is padded to eight digits.
  EXPECT_EQ(g->Texto(1, 2), QStringLiteral("01/06/2024"));
  EXPECT_EQ(g->Texto(1, 3), QStringLiteral("NOTA DE VENTA NV 00000003"));
  EXPECT_EQ(g->Texto(1, 5), QString()) << "a Null amount shows empty";
  EXPECT_EQ(g->Texto(2, 1), QStringLiteral("7"));
  EXPECT_EQ(g->Texto(2, 4), QStringLiteral("$116.00"));
  EXPECT_EQ(g->Texto(2, 7), QStringLiteral("$66.00"));
  EXPECT_EQ(g->Alineacion(4), Qt::AlignRight | Qt::AlignVCenter) << "amounts to the right";
  auto* c = Control<Grilla>(*v, QStringLiteral("vsConceptos"));
  // One header and two lines, TORNILLO from the active invoice and TUERCA from the cancelled one.
  // The cancelled filter of the other grid does not apply here.
  ASSERT_EQ(c->Filas(), 3) << "every line sold, the cancelled document's too";
  EXPECT_EQ(c->Texto(1, 3), QStringLiteral("TORNILLO"));
  EXPECT_EQ(c->Texto(1, 4), QStringLiteral("2.5"));
  EXPECT_EQ(c->Texto(2, 2), QStringLiteral("0002"));

  Pulsar(*v, 2);
  EXPECT_EQ(g->Filas(), 1) << "a customer without sales shows the header rows only";
  EXPECT_EQ(c->Filas(), 1);
  EXPECT_EQ(a, 1);
}

// "Bitácora" opens the customer documents tree in the main window, as the program does, on the
// customer shown (by its Id).
TEST_F(frmABM_ClientesTest, TheTreeOpensOnTheCustomerShown) {
  Ventas();
  Nuevo(QStringLiteral("00001"), QStringLiteral("UNO"));
  // Both customers have the same name on purpose: a tree opened by name could not tell them apart,
  // so only the Id can lead to the right one.
  const qint32 b = Nuevo(QStringLiteral("00002"), QStringLiteral("UNO"));
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Status) VALUES "
                                  "(7, 1, '2024-06-02 10:00:00', 'FACTURA', 'A', 12, 'ACTIVO'),"
                                  "(8, %1, '2024-06-02 10:00:00', 'FACTURA', 'A', 13, 'ACTIVO')")
                       .arg(b));
  // The window is opened from the main window's menu and not by Abrir, so v stays null and the
  // window is found as the active one in the MDI area.
  frmMain& principal = frmMain::Instancia();
  principal.show();
  principal.Elegir(frmMain::Menu::Clientes);
  // Lets the new window finish opening and become the active one before it is looked up.
  QApplication::processEvents();
  auto* clientes = principal.Area()->activeSubWindow()->widget();
  ASSERT_EQ(clientes->objectName(), QStringLiteral("frmABM_Clientes"));
  EXPECT_EQ(Habilitados(*clientes), QStringLiteral("0 1 2 3 4 5 6 7 10 11"));
  // Moves to the second customer, so that a tree opened on the first record would be noticed.
  Pulsar(*clientes, 2);
  Pulsar(*clientes, 11);
  QApplication::processEvents();
  QWidget* arbol = principal.Area()->activeSubWindow()->widget();
  ASSERT_EQ(arbol->objectName(), QStringLiteral("frmClientesFacturasRecibos"));
  auto* t = Control<ArbolDeComprobantes>(*arbol, QStringLiteral("TreeView1"));
  const QAbstractItemModel* m = t->model();
  ASSERT_EQ(m->rowCount(), 1);
  // The node carries its key in UserRole, the word CLIENTE followed by the Id, which is CLIENTE2
  // for the second customer.
  EXPECT_EQ(m->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("CLIENTE%1").arg(b));
  // The model is flat: opening a node puts its children in the rows after it at the same level.
  // That is why rowCount goes from 1 to 2 and the sale is found at row 1, not under index(0, 0).
  t->Abrir(m->index(0, 0));
  ASSERT_EQ(m->rowCount(), 2) << "the customer's one sale under it";
  EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("FACTURA 13"));

  // The tree is active now, so the customers window is brought back first. Its parent widget is
  // the MDI subwindow that holds it.
  principal.Area()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(clientes->parentWidget()));
  Pulsar(*clientes, 6);
  EXPECT_FALSE(::Boton(*clientes, 11)->isEnabled()) << "a browse button";
  // The button of the sales grid stays usable while editing, unlike the browse buttons.
  EXPECT_TRUE(Control<QPushButton>(*clientes, QStringLiteral("cmdVerComprobante"))->isEnabled());
}

TEST_F(frmABM_ClientesTest, NewProposesTheNextCodeAndTheCountryAndChecksInOrder) {
  // The next code is the highest Id plus one, 41 + 1, padded to five digits; the text 'A41' has no
  // influence. This customer has a CFDI use, so the empty box checked below shows that New does
  // not carry it over.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Id_Uso_CFDI) VALUES "
                                  "(41, 'A41', 'CUARENTA Y UNO', 'XAXX010101000', 3)"));
  Abrir();
  dialogos->Limpiar();
  Pulsar(*v, 5);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("00042"));
  EXPECT_EQ(Caja("txtPais")->text(), QStringLiteral("México"));
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), QString());
  EXPECT_EQ(Control<QDateEdit>(*v, QStringLiteral("dtFecha"))->date(), kAhoraDePrueba.date());

  // Accepts and returns all messages joined by "|", so each comparison also shows that checking
  // stopped at the first failure. No answer is queued, and a question without one counts as
  // answered No.
  auto aceptar = [&] {
    dialogos->Limpiar();
    Pulsar(*v, 8);
    return dialogos->Textos().join(u'|');
  };
  Caja("txtCodigo")->setText(QStringLiteral("  "));
  EXPECT_EQ(aceptar(), QStringLiteral("El código de cliente es obligatorio"));
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  // This collides with 'A41', but the repeated code is checked last and is reported only once RFC,
  // name and email are in order.
  Caja("txtCodigo")->setText(QStringLiteral("a41"));
  EXPECT_EQ(aceptar(), QStringLiteral("El RFC es un dato obligatorio"));
  EXPECT_EQ(v->focusWidget(), Caja("txtRFC"));
  Caja("txtRFC")->setText(QStringLiteral("ABCD1234"));
  EXPECT_EQ(aceptar(), QStringLiteral("RFC inválido"));
  // Four letters and a six-digit date, 99-12-31, are enough here; the last three characters of a
  // full RFC are not required.
  Caja("txtRFC")->setText(QStringLiteral("ABCD991231"));
  EXPECT_EQ(aceptar(), QStringLiteral("Debe ingresar el nombre fiscal del cliente"));
  EXPECT_EQ(v->focusWidget(), Caja("txtCliente"));
  Caja("txtCliente")->setText(QStringLiteral("NUEVO"));
  EXPECT_EQ(aceptar(), QStringLiteral("¿Confirma registrar el cliente sin el email?")) << "answered No";
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("No podrá enviar las facturas por mail desde Korvex CFDI"));
  // Answering No stops the save and leads to the box that was empty.
  EXPECT_EQ(v->focusWidget(), Caja("txtEmail"));
  Caja("txtEmail")->setText(QStringLiteral("nuevo@ejemplo.mx"));
  // Emptied together with the last failing check, to show that the country is filled in even when
  // the save is then refused.
  Caja("txtPais")->clear();
  EXPECT_EQ(aceptar(), QStringLiteral("El código asignado pertenece a otro cliente")) << "codes compare without case";
  EXPECT_EQ(Caja("txtPais")->text(), QStringLiteral("México")) << "an empty country becomes México";
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  Caja("txtCodigo")->setText(QStringLiteral("00042"));
  // Blanks and case are ignored when the country is compared, and the accented form is what gets
  // stored.
  Caja("txtPais")->setText(QStringLiteral("  MeXiCo "));
  // Both cleanings show in the stored text: the semicolon becomes a comma, and the line break is
  // removed with nothing in its place, which joins "los" and "viernes".
  Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas"))->setPlainText(QStringLiteral("paga; los\nviernes"));
  Aceptar();
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("El registro se ha guardado correctamente."));
  // The date is cut to its first ten characters because only the day is compared, not the time
  // stored with it.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Codigo || '|' || Pais || '|' || Id_Uso_CFDI || '|' || Notas || '|' || "
                                   "substr(FechaAlta, 1, 10) FROM Clientes WHERE Id = 42")),
            QStringLiteral("00042|México|0|paga, losviernes|") + kAhoraDePrueba.date().toString(Qt::ISODate))
      << "a new customer starts without a CFDI use; texts cleaned as stored";

  // The unchanged customer saves again.
  Pulsar(*v, 6);
  Aceptar();
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("2"));

  // "mexico" followed by more text stays as typed.
  Pulsar(*v, 6);
  Caja("txtPais")->setText(QStringLiteral("mexico lindo"));
  Aceptar();
  EXPECT_EQ(Directo(QStringLiteral("SELECT Pais FROM Clientes WHERE Id = 42")), QStringLiteral("mexico lindo"));
}

TEST_F(frmABM_ClientesTest, KeysOfTheCodeNameAndRfcAndTheRfcDateNotice) {
  Nuevo(QStringLiteral("00001"), QStringLiteral("UNO"));
  Abrir();
  Pulsar(*v, 6);
  QLineEdit* rfc = Caja("txtRFC");
  rfc->clear();
  rfc->setFocus();
  // Blank, hyphen and apostrophe are refused as they are typed; Ñ and & stay, as both can occur in
  // an RFC.
  Teclear(rfc, QStringLiteral("ab c-d'ñ&1"));
  EXPECT_EQ(rfc->text(), QStringLiteral("ABCDÑ&1"));
  Teclear(Caja("txtCliente"), QStringLiteral("o'ñ"));
  // The box already holds the stored name, so only the end of the text is compared.
  EXPECT_TRUE(Caja("txtCliente")->text().endsWith(QStringLiteral("OÑ")));

  // Leaving the RFC: a company's 12-character RFC is read with a leading blank.
  const struct {
    const char* rfc;
    // With the leading blank, the date of a 12-character RFC falls in the same place as in one of
    // 13. The third row fails for month 13, the fourth because its date has letters, and the last
    // because it is too short to hold a date.
    bool aviso;
  } casos[] = {{"ABC991231XY1", false}, {"ABCD991231XY1", false}, {"ABC991331XY1", true}, {"ABCDXX1231XY1", true},
               {"ABC", true}};
  for (const auto& c : casos) {
    rfc->setText(QString::fromLatin1(c.rfc));
    // The box must have the focus before it can lose it. Messages are cleared after that, so the
    // count below covers just the move to txtCalle.
    rfc->setFocus();
    dialogos->Limpiar();
    Caja("txtCalle")->setFocus();
    EXPECT_EQ(dialogos->Mostrados().size(), c.aviso ? 1u : 0u) << c.rfc;
    if (c.aviso) {
      ASSERT_GE(dialogos->Mostrados().size(), 1u);
      EXPECT_EQ(dialogos->Mostrados()[0].texto,
                QStringLiteral("El RFC ingresado puede ocasionar problemas al momento de timbrar facturas"));
      EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Revisar RFC"));
    }
  }
  EXPECT_EQ(rfc->text(), QStringLiteral("ABC")) << "the text stays";
}

TEST_F(frmABM_ClientesTest, ACustomerWithDocumentsIsNotDeleted) {
  Ventas();
  const qint32 a = Nuevo(QStringLiteral("00001"), QStringLiteral("UNO"));
  // The sale is cancelled on purpose: it still counts as a document and blocks the delete.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Comprobante, Status) VALUES (%1, 'FACTURA', 'CANCELADO')")
                       .arg(a));
  Abrir();
  // The delete is confirmed, so it is the documents and not the answer that keep the customer.
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("1"));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Operación Cancelada"));
  EXPECT_EQ(Caja("txtCliente")->text(), QStringLiteral("UNO"));
  EXPECT_FALSE(v->EnEdicion());
}

TEST_F(frmABM_ClientesTest, TheCfdiUseIsPickedFromTheCatalogueAndCancellingDropsIt) {
  SqlDirecto(ruta, SqlCatalogosDePrueba());
  // The box shows a use as code, " - " and description; the expected text is built the same way
  // from the catalogue, which therefore has to be loaded first.
  const QString uso = Directo(QStringLiteral("SELECT Codigo || ' - ' || Uso FROM Uso_CFDI WHERE Codigo = 'G03'"));
  const qint32 idUso = Directo(QStringLiteral("SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'")).toInt();
  const qint32 a = Nuevo(QStringLiteral("00001"), QStringLiteral("UNO"), idUso);
  Nuevo(QStringLiteral("00002"), QStringLiteral("DOS"), 999999);
  Abrir();
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), uso);
  Pulsar(*v, 2);
  // The stored Id 999999 finds no row, so both halves are empty and just the separator is left.
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), QStringLiteral(" - ")) << "a use that no longer exists";
  // Goes back to the customer with a use, so that New has something it could wrongly carry over.
  Pulsar(*v, 1);

  // New right after a customer with a use: the box starts empty and saves 0.
  Pulsar(*v, 5);
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), QString());
  // Confirms leaving the unfinished record, which returns the window to browse mode.
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  Pulsar(*v, 1);
  ASSERT_EQ(Caja("txtCliente")->text(), QStringLiteral("UNO"));

  Pulsar(*v, 6);
  EXPECT_TRUE(Control<QPushButton>(*v, QStringLiteral("cmdSelUsoCFDI"))->isEnabled());
  Control<QPushButton>(*v, QStringLiteral("cmdBorrarUsoCFDI"))->click();
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), QString());
  // The box shows text, while its tag property holds the Id of the use, with 0 for none. Clearing
  // has to reset both, or the old Id could still be saved.
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->property("tag").toString(), QStringLiteral("0"));
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Uso de CFDI"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    g->setFilaActual(g->BuscarFila(QStringLiteral("G03"), 1, 2));
    Pulsar(d, 0);
  });
  Control<QPushButton>(*v, QStringLiteral("cmdSelUsoCFDI"))->click();
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), uso);
  // Starts from a use that has just been picked, so the empty box afterwards can only come from
  // the cancelled search.
  AlMostrarModal([](QDialog& d) { Pulsar(d, 1); });
  Control<QPushButton>(*v, QStringLiteral("cmdSelUsoCFDI"))->click();
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), QString()) << "cancelling drops the choice";
  // Nuevo stored no email. Without one, the question about it would take the single yes queued
  // below and leave none for the save question.
  Caja("txtEmail")->setText(QStringLiteral("uno@ejemplo.mx"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Directo(QStringLiteral("SELECT Id_Uso_CFDI FROM Clientes WHERE Id = %1").arg(a)), QStringLiteral("0"));
}

TEST_F(frmABM_ClientesTest, AUserWithoutTheRightIsRefused) {
  UsuarioActual->setAbm_Clientes(0);
  v = new frmABM_Clientes;
  v->show();
  v->activateWindow();
  QApplication::setActiveWindow(v);
  // The refusal is handled in the event loop after show. The loop ends as soon as the window is
  // hidden or deleted, and after 20 rounds at the latest, so that the test cannot hang.
  for (int i = 0; i < 20 && v && v->isVisible(); ++i) QApplication::processEvents();
  ASSERT_FALSE(dialogos->Mostrados().empty());
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("No tiene privilegios de usuario para realizar esta operación"));
  // Either outcome is accepted: the window may have deleted itself, which makes v null, or may
  // only be closed.
  EXPECT_TRUE(!v || !v->isVisible());
}

} // namespace
