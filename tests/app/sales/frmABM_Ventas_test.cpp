/*
 * Drives the sales window as a user would, through its named boxes, buttons and grid, and compares
 * the result with the dialogs shown, the texts on screen and the rows stored in the test database.
 * The fixture opens a fresh database, loads user 1 and seeds one customer, three payment forms and
 * three articles; its helpers open the window, add lines, fill the header and press the save.
 * Dialog answers and handlers for modal searches are set up before the press that opens them,
 * because the press does not return until the dialog is gone. Money, rates and VAT percentages sit
 * in the database multiplied by 10000, so 1160000 is 116.00 and 160000 is 16. The tests move
 * rights, printing options, registered actions and the main window, all of it shared global state,
 * and put it back through the fixture or by hand.
 */
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"
#include "ReglasCFDI.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "sales/AccionesVenta.h"
#include "sales/ReglasVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace {

using Rsp = Mensajes::Respuesta;

// The parse result is dereferenced without a check, so the text has to be a literal that
// DesdeTexto accepts, such as "19.5".
Moneda M(const char* t) { return *Moneda::DesdeTexto(QString::fromLatin1(t)); }

// Holds one sale window at a time in v and the path of its database in ruta. Most helpers
// dereference v, so a test calls Abrir before using them; NotaDirecta, Directo and ReglasDeLaVenta
// work on the database alone and may come earlier.
class frmABM_VentasTest : public EntornoPrueba {
protected:
  // The order matters: the database has to be open before user 1 is loaded and before the rows are
  // inserted by path. The globals are set for each test because another test may have changed
  // them. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    CantidadDecimales = 2;
    CotizacionDolar = M("19.5");
    ImprimirAutomaticamente = 0;
    CarpetaComprobantes = Datos();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    // Amounts are raw stored values: A1 costs 100.00, A2 50.00 and A3 19.99. A2 has an IVA of 0,
    // which is what makes the window tick SIN IVA for it. A3's own IVA of 15992 is 8 % of its
    // price, yet its lines are taxed at the rate box, so half a unit at 16 gives 1.60. The -1 in
    // DefaultVentas makes 01 the form a new note starts with.
    for (const char* sql :
         {"INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Id_Uso_CFDI) VALUES ('C1', 'CLIENTE UNO', "
          "'XAXX010101000', 'uno@example.com', (SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'))",
          // The fixture's own three forms in place of those a new database comes with.
          "DELETE FROM FormasDePago",
          "INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES ('01', 'Efectivo', -1, "
          "'NO'), ('03', 'Transferencia', 0, 'SI'), ('99', 'Por definir', 0, 'NO')",
          "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) VALUES "
          "('A1', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87'), "
          "('A2', 'LIBRO', 500000, 0, 'PZA', '55101500', 'H87'), "
          "('A3', 'ARANDELA', 199900, 15992, 'KG', '31161800', 'KGM')"})
      SqlDirecto(ruta, QString::fromUtf8(sql));
  }
  // The registered actions are emptied because they are global and the tests' lambdas capture
  // locals by reference; left in place, the next test would call into a stack frame that is gone.
  void TearDown() override {
    delete v;
    AccionesVenta::Registradas() = {};
    EntornoPrueba::TearDown();
  }
  // Replaces whatever window is open. An id above zero is handed over before show, so the window
  // comes up on that sale; with 0 it picks what to show by itself. Events are run at the end
  // because the rights and the article list are read on activation, and a test that types a code
  // before that would find no article.
  void Abrir(qint32 id = 0) {
    delete v;
    v = new frmABM_Ventas;
    if (id > 0) v->setId_Factura(id);
    v->show();
    QApplication::setActiveWindow(v); // activation: rights, articles; leaving a box sends focus-out
    QApplication::processEvents();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QString Txt(const char* n) { return Caja(n)->text(); }
  QPushButton* Btn(const char* n) { return Control<QPushButton>(*v, QString::fromLatin1(n)); }
  Grilla* G() { return Control<Grilla>(*v, QStringLiteral("vsGrilla")); }
  QPlainTextEdit* Notas() { return Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas")); }
  // Reads the database by its path rather than through the window, so an expectation rests on what
  // was stored and not on what the screen still displays.
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // Gives the state of the window as the indexes of its enabled buttons, from 0 to 15. "5 10" is a
  // window with no sale, "8 9 10" one being edited, and a longer list one that is browsing; the
  // exact list then depends on whether the sale is a note, an invoice or cancelled.
  QString Habilitados() {
    QStringList r;
    for (int i = 0; i <= 15; ++i)
      if (::Boton(*v, i)->isEnabled()) r << QString::number(i);
    return r.join(u' ');
  }
  // Picks row `fila` in the search window that `boton` opens.
  void Elegir(const char* boton, int fila, const char* titulo = nullptr) {
    // The handler is registered before the click because the search is modal: the click returns
    // only after the handler has chosen a row and pressed button 0.
    AlMostrarModal([fila, titulo](QDialog& d) {
      if (titulo) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de ") + QString::fromUtf8(titulo));
      }
      // Row 0 of the grid holds the headings, so the first result is row 1.
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(fila);
      Pulsar(d, 0);
    });
    Btn(boton)->click();
  }
  // A line typed by its code.
  void Linea(const char* codigo, const char* cantidad, const char* descuento = nullptr, const char* precio = nullptr) {
    // QLineEdit signals a change only when the text differs. Clearing first makes the setText
    // below count as one even if the box already holds this code, so the article is looked up
    // again.
    Caja("txtArtCodigo")->clear();
    Caja("txtArtCodigo")->setText(QString::fromLatin1(codigo));
    // The price goes in after the code, because finding the article fills the price box and would
    // replace a price typed earlier. With no price given, the article's own stays.
    if (precio) Caja("txtArtimporte")->setText(QString::fromLatin1(precio));
    Caja("txtArtCantidad")->setText(QString::fromLatin1(cantidad));
    if (descuento) Caja("txtArtDescuento")->setText(QString::fromLatin1(descuento));
    Btn("cmdNuevoDetalle")->click();
  }
  // Empties the line's entry boxes.
  void LimpiarLinea() {
    // Run after a refused line, whose values stay in the boxes and would otherwise leak into the
    // next case.
    for (const char* n : {"txtArtCodigo", "txtArtDescripcion", "txtArtCantidad", "txtArtimporte", "txtArtDescuento"})
      Caja(n)->clear();
  }
  // Three lines: A1 typed (3, discount 10), A2 picked in the search (2, without VAT), A3 typed
  // (0.5) after the rate box was set to 8.
  void TresLineas() {
    // Leaves the grid with lines at two VAT rates, A1 at 16 and A3 at 8, and the rate box at 8. A
    // test that goes on to save has to take A3 out, set the box back to 16 and add A3 again.
    Linea("A1", "3", "10");
    AlMostrarModal([](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Articulos"));
      // The search is ordered by code and row 0 is the headings, so row 2 is A2.
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(2);
      Pulsar(d, 0);
    });
    Btn("cmdBuscarArticulo")->click();
    EXPECT_TRUE(Control<QCheckBox>(*v, QStringLiteral("chkArticuloSinIva"))->isChecked());
    EXPECT_EQ(Txt("txtArtDescripcion") + u'|' + Txt("txtArtimporte"), QStringLiteral("LIBRO|$50.00"));
    Caja("txtArtCantidad")->setText(QStringLiteral("2"));
    Btn("cmdNuevoDetalle")->click();
    // The rate applies to lines added from here on; A1 keeps the 46.40 it got at 16.
    Caja("txtAlicuota")->setText(QStringLiteral("8"));
    Linea("A3", "0.5");
  }
  // Joins columns 1 to 12 of one row: code, product key, unit key, unit, description, price,
  // quantity, gross amount, discount, net amount, VAT and total. Some tests read column 7, the
  // quantity, and column 11, the VAT, directly.
  QString Fila(int f) {
    QStringList r;
    for (int c = 1; c <= 12; ++c) r << G()->Texto(f, c);
    return r.join(u'|');
  }
  // Starts at 1 to skip the headings. The grid's own Filas() counts that row, so an empty grid
  // reports 1 and a grid with three lines reports 4.
  QStringList Filas() {
    QStringList r;
    for (int f = 1; f < G()->Filas(); ++f) r << Fila(f);
    return r;
  }
  // The order is gross, discount, net, VAT, total, paid and balance. The first three and the next
  // two can be checked by hand: 410.00 - 10.00 = 400.00, and 400.00 + 47.20 = 447.20.
  QString Totales() {
    return QStringList({Txt("txtSubTotal1"), Txt("txtDescuento"), Txt("txtSubTotalFina"), Txt("txtIva"), Txt("txtTotal"),
                        Txt("txtPagado"), Txt("txtSaldo")})
        .join(u' ');
  }
  // Presses the save and returns the texts of the dialogs it raised. Earlier dialogs are cleared
  // first so the list belongs to this save alone, and the answer is queued before the press
  // because the confirmation appears during it. When one of the window's checks refuses, the
  // question is not reached and the list holds just the refusal.
  QStringList Aceptar(Rsp respuesta = Rsp::Si) {
    dialogos->Limpiar();
    dialogos->Responder(respuesta);
    Pulsar(*v, 8);
    return dialogos->Textos();
  }
  // A customer picked and the payment form 01 (which brings PUE).
  void Encabezado() {
    // Row 1 is C1, the one customer the fixture creates, and row 1 of the payment forms is 01. The
    // title is checked as well, so a button that opened the wrong search would show up here.
    Elegir("cmdSelCliente", 1, "Búsqueda de Clientes");
    Elegir("cmdSelFormaDePago", 1, "Búsqueda de FormasDePago");
  }
  // The stored sale checked against the CFDI rules; `tasas` per line in saved order.
  QStringList ReglasDeLaVenta(qint32 id, const std::vector<double>& tasas) {
    // Loads the sale anew from the database and hands its lines and totals to FallasCFDI33; the
    // callers expect an empty list. Rates are fractions, 0.16 and not 16, and have to follow the
    // order in which the lines were saved, not the order in which they were typed. A line beyond
    // the end of the list is taken as rate 0.
    Ventas venta;
    EXPECT_TRUE(venta.Cargar(id));
    std::vector<ConceptoCFDI> c;
    size_t i = 0;
    for (const Ventas_Detalles& d : venta.Lineas()) {
      // Fifteen significant digits keep a quantity such as 2.345 as those digits instead of the
      // tail of its binary value.
      c.push_back({QString::number(d.Cantidad(), 'g', 15), d.precio(), d.subtotal1(), d.Descuento(), d.IVA(),
                   i < tasas.size() ? tasas[i] : 0});
      ++i;
    }
    return FallasCFDI33(c, {venta.subtotal1(), venta.Descuento(), venta.IVA(), venta.Total()});
  }
  // Puts a sales note in the database without the window and returns its Id. It has no lines, its
  // folio is 5 on every call, and the folio counter in Folios is not moved, so a note made later
  // in the window still gets 1. It needs a customer with Id 1, which the fixture's insert
  // provides. The optional text becomes the UUID.
  qint32 NotaDirecta(const char* extra = "") {
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, "
                                    "Moneda, Cotizacion, Alicuota, FormaDePago, PagoEn, UUID) VALUES (1, "
                                    "'2026-12-09 10:00:00', 'NOTA DE VENTA', '', 5, 1160000, 'ACTIVO', 'MN', 10000, "
                                    "160000, '01 - Efectivo', '%1', '%2')")
                           .arg(ReglasVenta::kPue, QString::fromLatin1(extra)));
    // The row just inserted has the highest Id in the table.
    return Directo(QStringLiteral("SELECT max(Id) FROM Ventas")).toInt();
  }
  // Saves a picture of the window when QUENTA_CAPTURAS names a folder and does nothing otherwise.
  // The result of the save is not looked at, so a missing folder does not fail a test.
  void Captura(const char* nombre) {
    const QByteArray carpeta = qgetenv("QUENTA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    QApplication::processEvents();
    v->grab().save(QString::fromLocal8Bit(carpeta) + u'/' + QString::fromLatin1(nombre));
  }

  QString ruta;
  // Turns null by itself when the window is destroyed, so the deletes in Abrir and TearDown are
  // harmless after a window has closed and deleted itself.
  QPointer<frmABM_Ventas> v;
};

// Covers the empty database first, where the window reports that there are no records and leaves
// buttons 5 and 10, then the values a new note starts with.
TEST_F(frmABM_VentasTest, ANewNoteStartsFromTheDefaults) {
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Ventas"));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se han encontrado registros en el Sistema.")});
  EXPECT_EQ(Habilitados(), QStringLiteral("5 10"));
  EXPECT_EQ(::Boton(*v, 7)->text(), QStringLiteral("Borrar"));
  EXPECT_EQ(::Boton(*v, 15)->toolTip(), QStringLiteral("Timbrar y generar factura CFDI"));

  Pulsar(*v, 5);
  EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10"));
  // The expected date is a literal, so the test relies on the environment's day being 10 December
  // 2026, written day first. The folio is the counter plus one, 0 + 1. The form comes from its
  // DefaultVentas mark, while the method stays empty until a form or a method is picked.
  EXPECT_EQ(QStringList({Txt("cmbComprobante"), Txt("txtSerie"), Txt("txtFolio"), Txt("txtFecha"), Txt("txtAlicuota"),
                         Txt("txtFormaDePago"), Txt("txtMetodoDePago"), Txt("txtCotizacion")}),
            QStringList({"NOTA DE VENTA", "", "1", "10/12/2026", "16", "01 - Efectivo", "", "$1.00"}));
  EXPECT_TRUE(Control<QRadioButton>(*v, QStringLiteral("optMN"))->isChecked());
  // In pesos the exchange rate is fixed at 1, so its box is closed.
  EXPECT_FALSE(Caja("txtCotizacion")->isEnabled());
  EXPECT_FALSE(Btn("cmdEnviarMail")->isEnabled()) << "invoice tools off";
  EXPECT_EQ(v->focusWidget(), Btn("cmdSelCliente"));

  // Picking the customer also fills the CFDI use and the mail address from the customer's row, and
  // picking form 01 brings the method PUE, which the default form had not done.
  Encabezado();
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - CLIENTE UNO - RFC XAXX010101000"));
  EXPECT_EQ(Txt("txtId_UsoDefaultCFDI"), QStringLiteral("G03 - Gastos en general"));
  EXPECT_EQ(Txt("txtMailTo"), QStringLiteral("uno@example.com"));
  EXPECT_EQ(Txt("txtMetodoDePago"), ReglasVenta::kPue);
}

// Each line's amounts from its price, quantity, discount and the rate at the time it was added;
// the document's totals and the words of the total are their sums.
TEST_F(frmABM_VentasTest, LineAmountsAndTotalsFollowTheirRules) {
  Abrir();
  Pulsar(*v, 5);
  Encabezado();
  TresLineas();
  // 3 × 100 − 10 = 290, VAT 46.40; 2 × 50 without VAT; 0.5 × 19.99 = 9.995: 10.00, VAT at 8 % 0.80.
  EXPECT_EQ(Filas(), QStringList({"A1|31161500|H87|PZA|TORNILLO|$100.00|3|$300.00|$10.00|$290.00|$46.40|$336.40",
                                  "A2|55101500|H87|PZA|LIBRO|$50.00|2|$100.00|$0.00|$100.00|$0.00|$100.00",
                                  "A3|31161800|KGM|KG|ARANDELA|$19.99|0.5|$10.00|$0.00|$10.00|$0.80|$10.80"}));
  // Sums of the three rows: 300 + 100 + 10 = 410.00 gross and 46.40 + 0 + 0.80 = 47.20 VAT. Form
  // 01 is paid at once, so the amount paid equals the total and the balance is zero.
  EXPECT_EQ(Totales(), QStringLiteral("$410.00 $10.00 $400.00 $47.20 $447.20 $447.20 $0.00"));
  EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblTotalVenta"))->text(),
            QStringLiteral("CUATROCIENTOS CUARENTA Y SIETE PESOS  20/100. M.N."));
  Captura("ventas_edicion.png");
}

// A discount needs its reason in the notes; the sale keeps one VAT rate, so a line taxed at
// another is refused until it is added again at the sale's rate.
TEST_F(frmABM_VentasTest, TheSaveAsksADiscountsReasonAndOneRate) {
  Abrir();
  Pulsar(*v, 5);
  Encabezado();
  TresLineas();
  // Two things are wrong with this sale, the missing reason and the mixed rates. The checks stop
  // at the first one, so the rate is not mentioned until the reason is there.
  EXPECT_EQ(Aceptar(), QStringList{QStringLiteral("Debe indicar el motivo del descuento")});
  // The notes are on tab 1; the window has to switch to it, or the focus would go to a box the
  // user cannot see.
  EXPECT_EQ(Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->currentIndex(), 1);
  EXPECT_EQ(v->focusWidget(), Notas());
  // Writes the reason into the notes with the discount of the whole sale, which here is A1's
  // 10.00.
  Control<QRadioButton>(*v, QStringLiteral("Option6"))->click();
  EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("Se aplica un descuento de $10.00 para clientes especiales."));
  // The box says 8 while A1 was taxed at 16. A2, which carries no VAT, does not count as another
  // rate: further down the sale is accepted with it still in the grid.
  EXPECT_EQ(Aceptar(), QStringList{ReglasVenta::kOtraTasa});
  EXPECT_EQ(v->focusWidget(), Caja("txtAlicuota"));
  G()->setFilaActual(3);
  Btn("cmdEliminarDetalle")->click();
  // The rate has to be back at 16 before A3 is added again, because a line takes its rate at that
  // moment: 16 % of 10.00 is 1.60.
  Caja("txtAlicuota")->setText(QStringLiteral("16"));
  Linea("A3", "0.5");
  EXPECT_EQ(Fila(3), QStringLiteral("A3|31161800|KGM|KG|ARANDELA|$19.99|0.5|$10.00|$0.00|$10.00|$1.60|$11.60"));
  // VAT is now 46.40 + 0 + 1.60 = 48.00, and the total 400.00 + 48.00 = 448.00.
  EXPECT_EQ(Totales(), QStringLiteral("$410.00 $10.00 $400.00 $48.00 $448.00 $448.00 $0.00"));
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
}

// Follows one note through its whole life in the same database: saved, opened by a second window,
// edited, saved again and deleted. Each stage depends on what the one before it left.
TEST_F(frmABM_VentasTest, ANoteWithSeveralLinesIsSavedReloadedEditedAndDeleted) {
  Abrir();
  Pulsar(*v, 5);
  Encabezado();
  TresLineas();
  Control<QRadioButton>(*v, QStringLiteral("Option6"))->click();
  G()->setFilaActual(3);
  Btn("cmdEliminarDetalle")->click();
  Caja("txtAlicuota")->setText(QStringLiteral("16"));
  Linea("A3", "0.5");
  // The headings and three lines.
  ASSERT_EQ(G()->Filas(), 4);

  EXPECT_EQ(Aceptar(), QStringList({"Está Ud. seguro de almacenar las modificaciones realizadas?",
                                    "El registro se ha guardado correctamente."}));
  // Guards the call to back(), which is undefined on an empty list.
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Operación exitosa"));
  const qint32 id = v->IdVentaActual();
  ASSERT_GT(id, 0);
  // The stored total 4480000 is 448.00, paid in full, and the peso rate of 1 is stored as 10000.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Folio || ' ' || Total || ' ' || Pagado || ' ' || Saldo || ' ' || Moneda || "
                                   "' ' || Cotizacion || ' ' || Status || ' ' || Alicuota FROM Ventas")),
            QStringLiteral("1 4480000 4480000 0 MN 10000 ACTIVO 160000"));
  // The counter moves with the save of a new note, from 0 to 1. The same query after the edit has
  // to give 1 again.
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios")), QStringLiteral("1"));
  // The rates follow the saved lines A1, A2 and A3; A2 has none.
  EXPECT_EQ(ReglasDeLaVenta(id, {0.16, 0, 0.16}), QStringList());
  // While browsing a note, 8 and 9 are off because they belong to editing, and 14 is off because
  // it cancels invoices.
  EXPECT_EQ(Habilitados(), QStringLiteral("0 1 2 3 4 5 6 7 10 11 12 13 15"));
  // Kept as texts to compare with what the next window reads from the database, so a column lost
  // or rounded on the way through storage shows up.
  const QStringList guardadas = Filas();
  const QString totales = Totales();
  Captura("ventas_consulta.png");

  // Reloaded by another window opened on it.
  Abrir(id);
  EXPECT_EQ(Filas(), guardadas);
  EXPECT_EQ(Totales(), totales);
  EXPECT_EQ(Txt("txtFolio"), QStringLiteral("1"));
  EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("Se aplica un descuento de $10.00 para clientes especiales."));

  // Edited: one line removed, one taken back and changed (it goes to the end).
  Pulsar(*v, 6);
  EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10"));
  // The kind of document cannot be changed once the note is saved.
  EXPECT_FALSE(Caja("cmbComprobante")->isEnabled());
  // Row 2 is A2. After its removal A1 is still row 1 and A3 has moved up to row 2.
  G()->setFilaActual(2);
  Btn("cmdEliminarDetalle")->click();
  G()->setFilaActual(1);
  // Editing a line moves it out of the grid and into the entry boxes, which is why the count drops
  // to the headings and A3. Until it is added again, the line exists in the boxes only.
  Btn("cmdEditarDetalle")->click();
  EXPECT_EQ(Txt("txtArtCodigo") + u'|' + Txt("txtArtCantidad") + u'|' + Txt("txtArtDescuento") + u'|' + Txt("txtArtTotal"),
            QStringLiteral("A1|3|$10.00|$336.40"));
  EXPECT_EQ(G()->Filas(), 2);
  // 4 × 100 - 10 = 390, VAT 62.40, total 452.40.
  Caja("txtArtCantidad")->setText(QStringLiteral("4"));
  Btn("cmdNuevoDetalle")->click();
  EXPECT_EQ(Filas(), QStringList({"A3|31161800|KGM|KG|ARANDELA|$19.99|0.5|$10.00|$0.00|$10.00|$1.60|$11.60",
                                  "A1|31161500|H87|PZA|TORNILLO|$100.00|4|$400.00|$10.00|$390.00|$62.40|$452.40"}));
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo || ':' || Total, ' ') FROM Ventas_Detalles")),
            QStringLiteral("A3:116000 A1:4524000"));
  // 11.60 + 452.40 = 464.00, under the same folio.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Folio || ' ' || Total FROM Ventas")), QStringLiteral("1 4640000"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios")), QStringLiteral("1"))
      << "an edited note takes no folio";
  EXPECT_EQ(ReglasDeLaVenta(id, {0.16, 0.16}), QStringList());

  // Deleted with its lines.
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 7);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("¿Confirma borrar el comprobante seleccionado?")});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("¿Confirma la operación?"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("0"));
  EXPECT_EQ(v->IdVentaActual(), 0);
  // Only the headings are left.
  EXPECT_EQ(G()->Filas(), 1);
  EXPECT_EQ(Txt("txtTotal"), QStringLiteral("$0.00"));
}

// Walks through the refusals of the line entry, of the legends and of the save. Everything happens
// on one new note that is put right step by step, so the cases cannot be reordered freely.
TEST_F(frmABM_VentasTest, EveryCheckShowsItsMessage) {
  Abrir();
  Pulsar(*v, 5);
  dialogos->Limpiar();
  // Line entry.
  const struct {
    const char *codigo, *precio, *cantidad, *mensaje, *foco;
  } lineas[] = {
      {"", nullptr, "1", "Debe seleccionar un articulo", nullptr},
      {"ZZ", nullptr, "1", "Debe ingresar el precio de venta sin iva del articulo", nullptr},
      {"A1", "0", "1", "El precio de venta debe ser mayor que cero.", "txtArtimporte"},
      {"A1", nullptr, ".", "Debe ingresar una cantidad válida", "txtArtCantidad"},
      {"A1", nullptr, "0", "La cantidad debe ser mayor a cero", "txtArtCantidad"},
  };
  for (const auto& l : lineas) {
    dialogos->Limpiar();
    Linea(l.codigo, l.cantidad, nullptr, l.precio);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(l.mensaje)}) << l.mensaje;
    if (l.foco) {
      EXPECT_EQ(v->focusWidget(), Caja(l.foco)) << l.mensaje;
    }
    // Nothing was added: the headings are still the only row.
    EXPECT_EQ(G()->Filas(), 1);
  }
  dialogos->Limpiar();
  Linea("A1", "");
  EXPECT_EQ(dialogos->Textos(), QStringList());
  EXPECT_EQ(G()->Texto(1, 7), QStringLiteral("1")) << "an empty quantity is one";
  // Adding a line leaves no row selected, so this press has nothing to act on.
  Btn("cmdEliminarDetalle")->click();
  EXPECT_EQ(G()->Filas(), 2) << "no row selected: nothing removed";
  G()->setFilaActual(1);
  Btn("cmdEliminarDetalle")->click();
  EXPECT_EQ(G()->Filas(), 1);

  // Legends whose condition fails.
  for (int o : {5, 6, 7}) {
    // With an empty grid the total and the discount are both zero. Legend 5 needs a total and
    // legends 6 and 7 need a discount; a refused legend is unchecked again and leaves the notes as
    // they were.
    dialogos->Limpiar();
    auto* opcion = Control<QRadioButton>(*v, QStringLiteral("Option%1").arg(o));
    opcion->click();
    EXPECT_EQ(dialogos->Textos(), QStringList{o == 5 ? QStringLiteral("El importe de la factuar debe ser mayor a cero")
                                                     : QStringLiteral("No hay descuentos en la facturas")});
    EXPECT_FALSE(opcion->isChecked());
    EXPECT_EQ(Notas()->toPlainText(), QString());
  }

  // The save's checks, in their order.
  auto falla = [&](const char* mensaje, QWidget* foco = nullptr) {
    EXPECT_EQ(Aceptar(), QStringList{QString::fromUtf8(mensaje)});
    if (foco) {
      EXPECT_EQ(v->focusWidget(), foco) << mensaje;
    }
    EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10"));
  };
  // The kind is forced through the box to make the note look stamped. This comes before every
  // other check: the customer and the lines are missing too, but are not mentioned.
  Caja("cmbComprobante")->setText(ReglasVenta::kFactura);
  falla("El comprobante ya ha sido timbrado. No se puede modificar.");
  Caja("cmbComprobante")->setText(ReglasVenta::kNotaDeVenta);
  falla("Debe seleccionar un cliente", Btn("cmdSelCliente"));
  Elegir("cmdSelCliente", 1);
  falla("Debe seleccionar al menos un artículo de venta");
  // 100 - 5 = 95, VAT 15.20, total 110.20, the balance expected further down. The discount is
  // there so that the missing reason can be tested.
  Linea("A1", "1", "5");
  // A blank counts as no rate.
  Caja("txtAlicuota")->setText(QStringLiteral(" "));
  falla("Debe seleccionar un IVA para la venta", Caja("txtAlicuota"));
  Caja("txtAlicuota")->setText(QStringLiteral("16"));
  falla("Debe indicar el motivo del descuento", Notas());
  Control<QRadioButton>(*v, QStringLiteral("Option7"))->click();
  EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("Se aplica un descuento de cortesía por un importe de $5.00"));
  Control<QRadioButton>(*v, QStringLiteral("optDolar"))->click();
  // Zero and a text that is no number are refused with the same message.
  for (const char* cotizacion : {"0", "abc"}) {
    Caja("txtCotizacion")->setText(QString::fromLatin1(cotizacion));
    falla("Debe ingresar la cotización del dólar");
  }
  // Returning to pesos sets the rate to 1 again, so the sale gets past that check and the method
  // of payment is next.
  Control<QRadioButton>(*v, QStringLiteral("optMN"))->click();
  falla("Debe seleccionar el método de pago", Btn("cmdSelMetodoDePago"));
  Elegir("cmdSelMetodoDePago", 1, "Búsqueda de Métodos de Pago");
  EXPECT_EQ(Txt("txtMetodoDePago"), ReglasVenta::kPue);
  EXPECT_EQ(Txt("txtFormaDePago"), QStringLiteral("01 - Efectivo")) << "PUE keeps the chosen form";
  // Row 2 is the deferred method. It forces the form to 99, since how the sale will be paid is not
  // known yet.
  Elegir("cmdSelMetodoDePago", 2);
  EXPECT_EQ(Txt("txtFormaDePago"), ReglasVenta::kPorDefinir);
  // Going back to PUE removes the 99 but does not bring back the earlier 01, so the user has to
  // pick a form.
  Elegir("cmdSelMetodoDePago", 1);
  EXPECT_EQ(Txt("txtFormaDePago"), QString()) << "a sale paid at once names how: 99 goes";
  falla("Debe seleccionar una forma de pago", Btn("cmdSelFormaDePago"));
  Elegir("cmdSelMetodoDePago", 2);
  EXPECT_EQ(Txt("txtFormaDePago"), ReglasVenta::kPorDefinir);
  EXPECT_EQ(Txt("txtPagado") + u' ' + Txt("txtSaldo"), QStringLiteral("$0.00 $110.20")) << "99: a receivable";
  // The date has the right shape but February has no day 31.
  Caja("txtFecha")->setText(QStringLiteral("31/02/2026"));
  falla("Debe ingresar una fecha válida", Caja("txtFecha"));
  Caja("txtFecha")->setText(QStringLiteral("10/12/2026"));

  // No to the question writes nothing and keeps the edit.
  EXPECT_EQ(Aceptar(Rsp::No), QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?")});
  EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));

  // Cancelling a new note never saved shows the last sale: there is none.
  dialogos->Limpiar();
  // The queued Yes answers the question; the second text is the notice of an empty database.
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 9);
  EXPECT_EQ(dialogos->Textos(), QStringList({"Está Ud. seguro de cancelar las modificaciones realizadas?",
                                             "No se han encontrado registros en el Sistema."}));
  EXPECT_EQ(Habilitados(), QStringLiteral("5 10"));
}

// Whichever road brings the article, its own tax comes with it: its code typed or the article
// picked in the search, SIN IVA follows the article whatever the box held before.
TEST_F(frmABM_VentasTest, TheArticlesTaxComesWithItOnEveryRoad) {
  // Tries both ways of bringing an article, each with an article with VAT and one without.
  Abrir();
  Pulsar(*v, 5);
  auto* sinIva = Control<QCheckBox>(*v, QStringLiteral("chkArticuloSinIva"));
  // A1: 100.00 with VAT; A2: 50.00 without. Two of each: 200 + 32 VAT, 100 + 0.
  const struct {
    const char* camino;
    const char* codigo;
    // Zero stands for the typed road, as a picked row is at least 1.
    int fila; // in the search, ordered by code
    bool antes, despues;
    const char *iva, *total;
  } casos[] = {
      {"typed", "A2", 0, false, true, "$0.00", "$100.00"},
      {"typed", "A1", 0, true, false, "$32.00", "$232.00"},
      {"picked", "A2", 2, false, true, "$0.00", "$100.00"},
      {"picked", "A1", 1, true, false, "$32.00", "$232.00"},
  };
  int filas = 1;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.camino) + " " + c.codigo);
    // The box is set to the opposite of what the article needs, so a box that simply kept its
    // state would fail.
    sinIva->setChecked(c.antes);
    if (c.fila == 0) {
      Caja("txtArtCodigo")->setFocus();
      Teclear(Caja("txtArtCodigo"), QString::fromLatin1(c.codigo));
    } else {
      AlMostrarModal([&c](QDialog& d) {
        Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(c.fila);
        Pulsar(d, 0);
      });
      Btn("cmdBuscarArticulo")->click();
    }
    ASSERT_EQ(Txt("txtArtCodigo"), QString::fromLatin1(c.codigo));
    EXPECT_EQ(sinIva->isChecked(), c.despues);
    Caja("txtArtCantidad")->setText(QStringLiteral("2"));
    EXPECT_EQ(Txt("txtArtIVA") + u'|' + Txt("txtArtTotal"), QString::fromLatin1(c.iva) + u'|' + QString::fromLatin1(c.total));
    Btn("cmdNuevoDetalle")->click();
    // The count includes the headings: the first case takes it from 1 to 2, and the new line is
    // row filas - 1.
    ASSERT_EQ(G()->Filas(), ++filas);
    EXPECT_EQ(G()->Texto(filas - 1, 11), QString::fromLatin1(c.iva));
  }
  Encabezado();
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  // The inner query fixes the order of the lines by Id before they are joined. 320000 is the 32.00
  // of two A1.
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo || ':' || IVA, ' ') FROM (SELECT * FROM Ventas_Detalles "
                                   "ORDER BY Id)")),
            QStringLiteral("A2:0 A1:320000 A2:0 A1:320000"));
}

// What the user typed into the line is what the sale keeps: a quantity of up to six decimals and
// a price of up to four, never rounded when the box is left; more decimals than that, or a
// minus sign, are refused with a message and stay in the box as typed.
TEST_F(frmABM_VentasTest, QuantitiesAndPricesAreKeptAsTyped) {
  Abrir();
  Pulsar(*v, 5);
  // 2.345 × 35.76 = 83.8572: 83.86, VAT 13.4176: 13.42. 3 × 12.3456 = 37.0368: 37.04, VAT 5.93.
  const struct {
    const char *codigo, *precio, *cantidad, *precioMostrado, *fila;
  } lineas[] = {
      {"A3", "35.76", "2.345", "$35.76", "A3|31161800|KGM|KG|ARANDELA|$35.76|2.345|$83.86|$0.00|$83.86|$13.42|$97.28"},
      {"A1", "12.3456", "3", "$12.3456", "A1|31161500|H87|PZA|TORNILLO|$12.3456|3|$37.04|$0.00|$37.04|$5.93|$42.97"},
  };
  // The text is typed key by key and the focus is moved on afterwards, because any rewriting of a
  // value would happen while typing or on leaving the box; setText alone would not go through
  // either.
  for (const auto& l : lineas) {
    Caja("txtArtCodigo")->setText(QString::fromLatin1(l.codigo));
    Caja("txtArtimporte")->setFocus();
    // The code has just filled in the article's own price, which has to go before another one is
    // typed.
    Caja("txtArtimporte")->clear();
    Teclear(Caja("txtArtimporte"), QString::fromLatin1(l.precio));
    Caja("txtArtCantidad")->setFocus(); // the price box left: its form, not another value
    EXPECT_EQ(Txt("txtArtimporte"), QString::fromLatin1(l.precioMostrado));
    Caja("txtArtCantidad")->clear();
    Teclear(Caja("txtArtCantidad"), QString::fromLatin1(l.cantidad));
    Caja("txtArtDescuento")->setFocus();
    EXPECT_EQ(Txt("txtArtCantidad"), QString::fromLatin1(l.cantidad));
    dialogos->Limpiar();
    Btn("cmdNuevoDetalle")->click();
    EXPECT_EQ(dialogos->Textos(), QStringList());
  }
  // The headings and two lines.
  ASSERT_EQ(G()->Filas(), 3);
  EXPECT_EQ(Filas(), QStringList({lineas[0].fila, lineas[1].fila}));
  Captura("ventas_decimales.png");

  // Refused, the line not added, the box keeping what was typed.
  const struct {
    const char *caja, *tecleado, *mensaje;
  } rechazos[] = {
      {"txtArtCantidad", "-2", "La cantidad debe ser mayor a cero"},
      {"txtArtimporte", "-5", "El precio de venta debe ser mayor que cero."},
      {"txtArtDescuento", "-1", "El descuento debe ser un importe de cero o más."},
      {"txtArtCantidad", "1.1234567", "La cantidad admite hasta seis decimales."},
      {"txtArtimporte", "1.23456", "El precio de venta admite hasta cuatro decimales."},
      {"txtArtDescuento", "1.555", "El descuento admite hasta dos decimales."},
  };
  // One box per case holds a bad value. The others are empty or come from A1, and an empty
  // quantity counts as one, so the message can only be about that box.
  for (const auto& r : rechazos) {
    SCOPED_TRACE(r.tecleado);
    Caja("txtArtCodigo")->setText(QStringLiteral("A1"));
    QLineEdit* caja = Caja(r.caja);
    caja->setFocus();
    caja->clear();
    Teclear(caja, QString::fromLatin1(r.tecleado));
    // The text is checked before the line is added: the box takes every key, and the refusal comes
    // from the button.
    EXPECT_EQ(caja->text(), QString::fromLatin1(r.tecleado)) << "no key dropped";
    dialogos->Limpiar();
    Btn("cmdNuevoDetalle")->click();
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(r.mensaje)});
    EXPECT_EQ(v->focusWidget(), caja);
    EXPECT_EQ(caja->text(), QString::fromLatin1(r.tecleado));
    EXPECT_EQ(G()->Filas(), 3);
    // Empties the code too, so that setting A1 in the next case is a change and brings its price
    // again.
    LimpiarLinea();
  }

  Encabezado();
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  // The quantity is stored as a real number, so 3 reads back as 3.0. The price keeps its four
  // decimals, 12.3456 as 123456, while the line's amount is rounded to cents, 37.04 as 370400.
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Cantidad || '*' || PrecioUnitario || '=' || SubTotal1, ' ') "
                                   "FROM (SELECT * FROM Ventas_Detalles ORDER BY Id)")),
            QStringLiteral("2.345*357600=838600 3.0*123456=370400"));
  EXPECT_EQ(ReglasDeLaVenta(v->IdVentaActual(), {0.16, 0.16}), QStringList());
  // Shown again as stored.
  Abrir(v->IdVentaActual());
  EXPECT_EQ(Filas(), QStringList({lineas[0].fila, lineas[1].fila}));
}

// A line without the tax authority's product or unit key is refused at the save, naming it:
// a typed code that no article has, an article deleted after the window read the articles,
// an article without its unit key.
TEST_F(frmABM_VentasTest, ALineWithoutTheAuthoritysKeysIsNamedAtTheSave) {
  // Both articles have to exist before Abrir, since the window reads its article list on
  // activation. A4 has an empty unit key.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, "
                                  "ClaveUnidad) VALUES ('A4', 'TUERCA', 100000, 16000, 'PZA', '31161700', ''), "
                                  "('A5', 'CLAVO', 100000, 16000, 'PZA', '31161600', 'H87')"));
  Abrir();
  const struct {
    const char *codigo, *descripcion, *mensaje;
  } casos[] = {
      {"ZZ", "TORNILLO SUELTO",
       "El concepto 2 (ZZ - TORNILLO SUELTO) no tiene clave de producto o servicio ni clave de unidad del SAT. "
       "Quítelo, corrija el artículo y vuelva a agregarlo."},
      {"A5", "CLAVO",
       "El concepto 2 (A5 - CLAVO) no tiene clave de producto o servicio ni clave de unidad del SAT. Quítelo, "
       "corrija el artículo y vuelva a agregarlo."},
      {"A4", "TUERCA",
       "El concepto 2 (A4 - TUERCA) no tiene clave de unidad del SAT. Quítelo, corrija el artículo y vuelva a "
       "agregarlo."},
  };
  // The window read the articles when it was activated: A5 is deleted behind it.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Articulos WHERE Codigo = 'A5'"));
  // Each case has its own new note with a good line first, which is why the messages speak of
  // concept 2. The note is cancelled at the end, so nothing carries over to the next case.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    Pulsar(*v, 5);
    Encabezado();
    Linea("A1", "1");
    Caja("txtArtCodigo")->setText(QString::fromLatin1(c.codigo));
    // Description and price are set by hand, because a code that no article has fills in neither.
    Caja("txtArtDescripcion")->setText(QString::fromLatin1(c.descripcion));
    Caja("txtArtimporte")->setText(QStringLiteral("10"));
    Caja("txtArtCantidad")->setText(QStringLiteral("1"));
    dialogos->Limpiar();
    Btn("cmdNuevoDetalle")->click();
    // The line itself is accepted; the keys are looked at only when the sale is saved.
    ASSERT_EQ(G()->Filas(), 3) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(Aceptar(), QStringList{QString::fromUtf8(c.mensaje)});
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));
    EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10")) << "still editing";
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 9);
  }
}

// Takes rights away from the loaded user in memory and opens the window again after each change,
// as the window applies the rights when it is activated.
TEST_F(frmABM_VentasTest, RightsDecideWhatTheUserMayDo) {
  const qint32 nota = NotaDirecta();
  // Rate and price boxes: typed only with the rights (-1).
  for (qint32 derecho : {-1, 0, 1}) {
    UsuarioActual->setModifica_IVA(derecho);
    UsuarioActual->setModificaPrecios(derecho);
    Abrir(nota);
    Pulsar(*v, 5);
    EXPECT_EQ(Caja("txtAlicuota")->isReadOnly(), derecho != -1) << derecho;
    EXPECT_EQ(Caja("txtArtimporte")->isReadOnly(), derecho != -1) << derecho;
    Caja("txtAlicuota")->setFocus();
    // Lets the focus change take effect before the keys arrive. The expected text is 8 and not
    // 168: what is typed replaces the 16.
    QApplication::processEvents();
    Teclear(Caja("txtAlicuota"), QStringLiteral("8"));
    EXPECT_EQ(Txt("txtAlicuota"), derecho == -1 ? QStringLiteral("8") : QStringLiteral("16")) << derecho;
  }
  UsuarioActual->setModifica_IVA(-1);

  const struct {
    // The setter that takes one right away, called below through the member pointer with 0.
    void (Usuarios::*quitar)(qint32);
    int boton;
    const char* mensaje;
  } casos[] = {
      {&Usuarios::setEditaComprobantes, 6, "No tiene privilegios de usuario para editar comprobantes de ventas "},
      {&Usuarios::setCancelaComprobantes, 7, "No tiene privilegios de usuario para borrar comprobantes de ventas"},
  };
  for (const auto& c : casos) {
    // Loading the user again restores all the rights, so each case lacks just the one it names.
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    (UsuarioActual.get()->*c.quitar)(0);
    Abrir(nota);
    dialogos->Limpiar();
    Pulsar(*v, c.boton);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(c.mensaje)});
    EXPECT_EQ(Habilitados(), QStringLiteral("0 1 2 3 4 5 6 7 10 11 12 13 15")) << "still browsing";
  }
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("1"));

  // Cancelling an invoice needs the right too.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA', UUID = 'U-1'"));
  Abrir(nota);
  dialogos->Limpiar();
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No tiene privilegios de usuario para cancelar comprobantes de ventas")});

  // Without Vende the window says so and closes.
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  UsuarioActual->setVende(0);
  dialogos->Limpiar();
  Abrir(nota);
  // Gives the window another turn of the event loop to close itself.
  QApplication::processEvents();
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No tiene privilegios de usuario para realizar esta operación")});
  // After closing, the window may be hidden or already destroyed, so both are accepted; v is
  // tested first because it may be null.
  EXPECT_FALSE(v && v->isVisible());
}

TEST_F(frmABM_VentasTest, ADollarSaleKeepsItsRate) {
  Abrir();
  Pulsar(*v, 5);
  Encabezado();
  Linea("A1", "2");
  auto* dolar = Control<QRadioButton>(*v, QStringLiteral("optDolar"));
  // The rate was 1 and is replaced by the 19.5 set up by the fixture. The words count the same
  // total, 200 + 32 = 232, in dollars.
  dolar->click();
  EXPECT_TRUE(Caja("txtCotizacion")->isEnabled());
  EXPECT_EQ(Txt("txtCotizacion"), QStringLiteral("$19.50")) << "a rate of 1 gets the configured one";
  auto* letras = Control<QLabel>(*v, QStringLiteral("lblTotalVenta"));
  EXPECT_EQ(letras->text(), QStringLiteral("DOSCIENTOS TREINTA Y DOS DOLARES  00/100. U$D"));
  Caja("txtCotizacion")->setText(QStringLiteral("19.8765"));
  // A second click on a radio button that is already checked still runs its handler, which has to
  // leave any rate other than 1 alone.
  dolar->click();
  EXPECT_EQ(Txt("txtCotizacion"), QStringLiteral("19.8765")) << "a typed rate stays";
  Linea("A2", "1"); // an article without VAT: 50.00
  EXPECT_TRUE(letras->text().contains(QLatin1String("DOLARES"))) << "adding a line keeps the dollar words";
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  // 232.00 + 50.00 = 282.00, stored as 2820000, with the rate 19.8765 as 198765. The amounts are
  // in dollars and are not converted.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Moneda || ' ' || Cotizacion || ' ' || Total FROM Ventas")),
            QStringLiteral("DOLAR 198765 2820000"));
  EXPECT_EQ(ReglasDeLaVenta(v->IdVentaActual(), {0.16, 0}), QStringList());

  Abrir(v->IdVentaActual());
  EXPECT_TRUE(Control<QRadioButton>(*v, QStringLiteral("optDolar"))->isChecked());
  EXPECT_EQ(Txt("txtCotizacion"), QStringLiteral("$19.8765")) << "the stored precision";
  EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblTotalVenta"))->text(),
            QStringLiteral("DOSCIENTOS OCHENTA Y DOS DOLARES  00/100. U$D"));
  // Saved again unchanged, the rate is the same.
  Pulsar(*v, 6);
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  EXPECT_EQ(Directo(QStringLiteral("SELECT Cotizacion FROM Ventas")), QStringLiteral("198765"));
  // Back to pesos: rate 1, the words in pesos.
  Pulsar(*v, 6);
  Control<QRadioButton>(*v, QStringLiteral("optMN"))->click();
  EXPECT_EQ(Txt("txtCotizacion"), QStringLiteral("$1.00"));
  EXPECT_FALSE(Caja("txtCotizacion")->isEnabled());
  EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblTotalVenta"))->text(),
            QStringLiteral("DOSCIENTOS OCHENTA Y DOS PESOS  00/100. M.N."));
}

// A whole-number rate is saved, shown and saved again as typed: 10 stays 10.
TEST_F(frmABM_VentasTest, WholeNumberRatesAreKeptThroughTheWindow) {
  // Typed text, stored value and text shown on reading: 10 is stored as 10 × 10000 = 100000 and
  // comes back as $10.00.
  const struct {
    const char *tecleada, *guardada, *mostrada;
  } casos[] = {{"10", "100000", "$10.00"}, {"20", "200000", "$20.00"}, {"100", "1000000", "$100.00"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tecleada);
    Abrir();
    Pulsar(*v, 5);
    Encabezado();
    Linea("A1", "1");
    Control<QRadioButton>(*v, QStringLiteral("optDolar"))->click();
    Caja("txtCotizacion")->setText(QString::fromLatin1(c.tecleada));
    EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
    const qint32 id = v->IdVentaActual();
    // Selected by Id because each case adds one more sale to the same table.
    const QString cotizacion = QStringLiteral("SELECT Cotizacion FROM Ventas WHERE Id = %1").arg(id);
    EXPECT_EQ(Directo(cotizacion), QString::fromLatin1(c.guardada));
    Abrir(id);
    EXPECT_EQ(Txt("txtCotizacion"), QString::fromLatin1(c.mostrada));
    // The second save starts from the text $10.00 and not from the typed 10, and has to store the
    // same number.
    Pulsar(*v, 6);
    EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
    EXPECT_EQ(Directo(cotizacion), QString::fromLatin1(c.guardada)) << "saved again unchanged";
  }
}

// Replaces the stamping and cancelling actions with lambdas that change the row directly, and
// checks what the window does before, during and after them. The sale becomes first an invoice and
// then a cancelled one, so the parts depend on each other.
TEST_F(frmABM_VentasTest, ALongActionHoldsTheWindowOnItsSaleAndShowsItsResult) {
  NotaDirecta();
  const qint32 segunda = NotaDirecta();
  // Opens the first of the two notes; the Ids are consecutive in the new table. A later sale has
  // to exist, or the navigation tried during the action would have nowhere to go.
  Abrir(segunda - 1);
  // An empty slot does nothing.
  AccionesVenta::Registradas().timbrar = {};
  dialogos->Limpiar();
  Pulsar(*v, 15);
  EXPECT_EQ(dialogos->Textos(), QStringList());
  EXPECT_EQ(Txt("cmbComprobante"), QStringLiteral("NOTA DE VENTA"));

  QStatusBar* estado = frmMain::Instancia().statusBar();
  // Runs inside the press of button 15, so its expectations see the window while it is busy. A
  // failed ASSERT leaves only the lambda, not the test.
  AccionesVenta::Registradas().timbrar = [&](const ContextoVenta& c) {
    EXPECT_EQ(c.idVenta, segunda - 1);
    EXPECT_EQ(c.ventana, v.data());
    EXPECT_TRUE(v->Ocupada());
    // While the provider answers: the busy pointer and a line that says why.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(estado->currentMessage(),
              QStringLiteral("Timbrando el comprobante con el proveedor de certificación, espere por favor..."));
    Pulsar(*v, 3);
    Pulsar(*v, 2);
    EXPECT_EQ(v->IdVentaActual(), c.idVenta) << "no other sale while the action runs";
    // A second long action is refused with false while one is running.
    EXPECT_FALSE(v->EjecutarAccionLarga([] {}));
    // Leaves the row as a stamped invoice. The lambda does not touch the window, so the invoice
    // shown afterwards comes from the window reading its sale again.
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA', Serie = 'F', Folio = 7, UUID = "
                                    "'6F1C5E2A-0000-4000-8000-000000000001' WHERE Id = %1")
                         .arg(c.idVenta));
  };
  Pulsar(*v, 15);
  EXPECT_FALSE(v->Ocupada());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(estado->currentMessage(), QString());
  // Comes after the last use of estado, which belongs to the main window being unloaded.
  frmMain::Descargar();
  EXPECT_EQ(v->IdVentaActual(), segunda - 1);
  // An invoice shows its folio with eight digits, 7 as 00000007, while a note shows it plain.
  EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtFolio"), QStringLiteral("FACTURA 00000007"));
  EXPECT_EQ(Txt("txtUUID"), QStringLiteral("6F1C5E2A-0000-4000-8000-000000000001"));
  // Compared with a note, 6, 7 and 15 are off, as an invoice is not edited, deleted or stamped
  // again, and 14 is on.
  EXPECT_EQ(Habilitados(), QStringLiteral("0 1 2 3 4 5 10 11 12 13 14"));
  EXPECT_TRUE(Btn("cmdEnviarMail")->isEnabled()) << "invoice tools on";
  EXPECT_EQ(Txt("txtMailAsunto"), QStringLiteral("Factura electrónica F00000007"));
  EXPECT_EQ(Txt("txtPathRecuperar"), CarpetaComprobantes);
  dialogos->ResponderTexto(QStringLiteral("/media/usb"));
  Btn("cmdCopiarXML")->click();
  EXPECT_EQ(Txt("txtPathDestinoXML"), QStringLiteral("/media/usb"));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().titulo,
            QStringLiteral("Seleccione la unidad de destino y carpeta para copiar factura CFDI"));
  // No answer is queued this time, which acts as a cancelled folder choice.
  Btn("cmdCopiarXML")->click();
  EXPECT_EQ(Txt("txtPathDestinoXML"), QString()) << "a cancelled choice empties the box";
  Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(3);
  Captura("ventas_factura_archivos.png");
  Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(1);
  Captura("ventas_factura_notas.png");

  // Cancelling: receipts first, then credit notes, then the question.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Recibos (Id_Factura, Status) VALUES (%1, 'CANCELADO')").arg(segunda - 1));
  dialogos->Limpiar();
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La factura seleccionada tiene  1 recibos asociados.")});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("No se puede cancelar el comprobante."));
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Recibos"));
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Notas_de_Creditos (Id_Venta, Status) VALUES (%1, 'ACTIVO'), (%1, 'ACTIVO')")
                       .arg(segunda - 1));
  dialogos->Limpiar();
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("La factura seleccionada tiene  2 notas de crédito activas asociadas.")});
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Notas_de_Creditos"));
  // Changes only the status in the database; the label and the buttons checked below follow from
  // the window reading the sale again.
  AccionesVenta::Registradas().cancelarCFDI = [&](const ContextoVenta& c) {
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = %1").arg(c.idVenta));
  };
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("¿Confirma CANCELAR el comprobante actual?")});
  EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->text(), QStringLiteral("COMPROBANTE CANCELADO"));
  // Asks whether the label would show within its window, so the answer does not depend on the
  // window being on screen.
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisibleTo(v));
  EXPECT_EQ(Habilitados(), QStringLiteral("0 1 2 3 4 5 10 11 12 13"));
  Captura("ventas_cancelada.png");

  // A note that carries a UUID is not deleted.
  const qint32 conUuid = NotaDirecta("X-UUID");
  Abrir(conUuid);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 7);
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[1].texto,
            QStringLiteral("El registro del CFDI UUID X-UUID no puede eliminarse. El comprobante está timbrado"));
  EXPECT_EQ(dialogos->Mostrados()[1].titulo, QStringLiteral("No puede borrar el folio  5"));
  EXPECT_EQ(dialogos->Mostrados()[1].icono, Mensajes::Icono::Critico);
  // The two notes from the start and this one.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("3"));
}

} // namespace

namespace {

// Goes through moving between sales, the sales search, the choices in the header, a refresh of the
// articles and a save with automatic printing, all in one window, with state carried from step to
// step.
TEST_F(frmABM_VentasTest, SearchNavigationHeaderChoicesAndAutomaticPrinting) {
  const qint32 primera = NotaDirecta();
  const qint32 segunda = NotaDirecta();
  Abrir();
  EXPECT_EQ(v->IdVentaActual(), primera);
  EXPECT_EQ(Txt("txtFolio") + u' ' + Txt("txtPagado"), QStringLiteral("5 $0.00"));
  dialogos->Limpiar();
  // The window is on the first of two notes, so 1 only reports that. Button 3 moves to the second
  // without a message, and from there 2 finds no further sale.
  Pulsar(*v, 1);
  Pulsar(*v, 3);
  Pulsar(*v, 2);
  EXPECT_EQ(dialogos->Textos(),
            QStringList({"Este es el primer registro del Sistema.", "Este es el último registro del Sistema."}));
  EXPECT_EQ(v->IdVentaActual(), segunda);
  Pulsar(*v, 0);
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Ventas"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    QStringList fila;
    // Pairs each heading in row 0 with the cell below it in row 2, so a column that moved without
    // its heading fails.
    for (int c = 2; c <= 7; ++c) fila << g->Texto(0, c) + u'=' + g->Texto(2, c); // column 1: the hidden Id
    EXPECT_EQ(fila.join(u' '), QStringLiteral("Fecha=09/12/2026 Cliente=CLIENTE UNO RFC=XAXX010101000 Comp.=NOTA DE VENTA "
                                              "Folio=5 Total=116.00"));
    g->setFilaActual(2);
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(v->IdVentaActual(), segunda);

  // Header choices.
  Pulsar(*v, 5);
  Elegir("cmdSelCliente", 1);
  // The search is dismissed without a choice. For the customer this empties the box and its tag;
  // the method of payment, tried below, keeps its value.
  AlMostrarModal([](QDialog& d) { d.reject(); });
  Btn("cmdSelCliente")->click();
  EXPECT_EQ(Txt("txtId_Cliente"), QString()) << "a cancelled search clears the customer";
  EXPECT_EQ(Caja("txtId_Cliente")->property("tag").toString(), QString());
  // Row 3 is form 99, which brings the deferred method, and row 2, chosen later, is 03, which
  // brings PUE. The form sets the method just as the method can change the form.
  Elegir("cmdSelFormaDePago", 3);
  EXPECT_EQ(Txt("txtFormaDePago") + u'|' + Txt("txtMetodoDePago"), QStringLiteral("99 - Por definir|") + ReglasVenta::kPpd);
  AlMostrarModal([](QDialog& d) { d.reject(); });
  Btn("cmdSelMetodoDePago")->click();
  EXPECT_EQ(Txt("txtMetodoDePago"), ReglasVenta::kPpd) << "a cancelled method search keeps the method";
  Elegir("cmdSelFormaDePago", 2);
  EXPECT_EQ(Txt("txtFormaDePago") + u'|' + Txt("txtMetodoDePago"), QStringLiteral("03 - Transferencia|") + ReglasVenta::kPue);
  // The cancelled search emptied the customer, and the save needs one.
  Elegir("cmdSelCliente", 1);

  // Articles added elsewhere are found after the next activation.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, ClaveProdServ, ClaveUnidad) VALUES "
                                  "('A9', 'NUEVO', 20000, 3200, '31161500', 'H87')"));
  // The window's article list is older than A9, so the code finds nothing yet.
  Caja("txtArtCodigo")->setText(QStringLiteral("A9"));
  EXPECT_EQ(Txt("txtArtDescripcion"), QString());
  // Taking the activation away and giving it back makes the window read the articles again. The
  // code box is then cleared, since setting the same text again would not count as a change.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(v);
  QApplication::processEvents();
  Caja("txtArtCodigo")->clear();
  Caja("txtArtCodigo")->setText(QStringLiteral("A9"));
  EXPECT_EQ(Txt("txtArtDescripcion") + u'|' + Txt("txtArtimporte"), QStringLiteral("NUEVO|$2.00"));
  Btn("cmdNuevoDetalle")->click();

  // With automatic printing the preview comes before the notice.
  ImprimirAutomaticamente = -1;
  QStringList antesDeImprimir;
  // Copies the dialogs shown up to the moment of printing. Finding only the question among them
  // shows that the notice of success came later.
  AccionesVenta::Registradas().imprimir = [&](const ContextoVenta& c, bool pdf, bool sinMensaje) {
    EXPECT_EQ(c.idVenta, v->IdVentaActual());
    EXPECT_FALSE(pdf);
    EXPECT_FALSE(sinMensaje);
    antesDeImprimir = dialogos->Textos();
  };
  // Another copy of the program saved notes meanwhile: the folio is taken when this one is saved.
  EXPECT_EQ(Txt("txtFolio"), QStringLiteral("1"));
  // The folio on screen is a proposal. With the counter at 41 the save has to take 42 and correct
  // the box, not store the 1 it showed.
  SqlDirecto(ruta, QStringLiteral("UPDATE Folios SET UltimoFolioNotaDeVenta = 41"));
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  EXPECT_EQ(antesDeImprimir, QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?")});
  EXPECT_EQ(Directo(QStringLiteral("SELECT Folio FROM Ventas ORDER BY Id DESC LIMIT 1")), QStringLiteral("42"));
  EXPECT_EQ(Txt("txtFolio"), QStringLiteral("42"));
}

// Breaks the save halfway and checks that header, lines and folio counter are written together or
// not at all, and that the edit on screen survives.
TEST_F(frmABM_VentasTest, AFailedStatementLeavesNothingOfTheSave) {
  // The third line's insert fails.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON Ventas_Detalles WHEN NEW.Codigo = 'A3' "
                                  "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
  Abrir();
  Pulsar(*v, 5);
  Encabezado();
  Linea("A1", "1");
  Linea("A2", "1");
  Linea("A3", "1");
  const QStringList lineas = Filas();
  const QStringList mensajes = Aceptar();
  // The question and the error; the text given to RAISE has to reach the user.
  ASSERT_EQ(mensajes.size(), 2);
  EXPECT_TRUE(mensajes[1].contains(QLatin1String("disco lleno"))) << mensajes[1].toStdString();
  for (const char* tabla : {"Ventas", "Ventas_Detalles"})
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(tabla))), QStringLiteral("0"))
        << tabla;
  // The folio was not used up either, so the repeated save gets 1 and leaves no gap.
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios")), QStringLiteral("0"));
  EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10")) << "still editing, nothing typed is lost";
  EXPECT_EQ(Filas(), lineas);
  EXPECT_EQ(v->IdVentaActual(), 0);
  // Once the fault is gone the same sale saves whole.
  SqlDirecto(ruta, QStringLiteral("DROP TRIGGER falla"));
  EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) || ' ' || (SELECT Folio FROM Ventas) FROM Ventas_Detalles")),
            QStringLiteral("3 1"));
}

} // namespace

namespace {

// Each legend is a radio button whose click changes the notes: 1, 2, 3 and 5 add text, and 4
// empties them, which the test uses to start again.
TEST_F(frmABM_VentasTest, LegendsWriteIntoTheNotes) {
  Abrir();
  Pulsar(*v, 5);
  // The signature legend prints the customer's text, so one has to be chosen first.
  Elegir("cmdSelCliente", 1);
  auto opcion = [&](int i) { Control<QRadioButton>(*v, QStringLiteral("Option%1").arg(i))->click(); };
  opcion(3);
  EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("\n\n") + QString(20, u' ') + QString(50, u'_') + u'\n' +
                                        QString(30, u' ') + QStringLiteral("Firma cliente C1 - CLIENTE UNO - RFC XAXX010101000"))
      << "the signature is appended even to empty notes";
  opcion(4);
  EXPECT_EQ(Notas()->toPlainText(), QString());
  opcion(1);
  opcion(2);
  EXPECT_EQ(Notas()->toPlainText(), ReglasVenta::kEntregaMercaderia + u'\n' + ReglasVenta::kCumplimientoServicio);
  opcion(4);
  // Legend 5 needs a total above zero: 100 + 16 = 116.00.
  Linea("A1", "1");
  opcion(5);
  EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("Se entrega la presente factura con un saldo pendiente de $116.00 al 10/12/2026"));

  // Closing the window deletes the exchange files.
  CarpetaTemporal = ObtenerCarpetaTemporal();
  ASSERT_FALSE(CarpetaTemporal.isEmpty());
  QFile f(CarpetaTemporal + QStringLiteral("/temp.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  v->close();
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/temp.txt")));
  CarpetaTemporal.clear();
}

} // namespace

namespace {

// The sales menu entry and the toolbar's "Facturas" button open one sale window in the main
// window's area, activated there (its article list is read).
TEST_F(frmABM_VentasTest, TheSalesMenuOpensOneWindow) {
  frmMain& m = frmMain::Instancia();
  m.resize(1024, 768);
  m.show();
  auto* accion = m.findChild<QAction*>(QStringLiteral("GenerarVentas"));
  ASSERT_NE(accion, nullptr);
  // The sale window is requested twice, by the menu and then by the toolbar; the second request
  // has to find the window of the first, so one subwindow is expected.
  accion->trigger();
  m.Toolbar1_ButtonClick(QStringLiteral("Ventas"));
  QApplication::processEvents();
  ASSERT_EQ(m.Area()->subWindowList().size(), 1);
  auto* w = dynamic_cast<frmABM_Ventas*>(m.Area()->activeSubWindow()->widget());
  ASSERT_NE(w, nullptr);
  // On a 1024 x 768 screen the window lies inside the main window's area, no edge cut off.
  const QRect area = m.Area()->viewport()->rect();
  const QRect ventana = m.Area()->activeSubWindow()->geometry();
  EXPECT_TRUE(area.contains(ventana)) << ventana.x() << ',' << ventana.y() << ' ' << ventana.width() << 'x'
                                      << ventana.height() << " in " << area.width() << 'x' << area.height();
  if (const QByteArray carpeta = qgetenv("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    m.grab().save(QString::fromLocal8Bit(carpeta) + QStringLiteral("/ventas_1024x768.png"));
  // This window belongs to the main window's area and not to v, so the fixture's helpers cannot be
  // used and its controls are fetched by name.
  Pulsar(*w, 5);
  Control<QLineEdit>(*w, QStringLiteral("txtArtCodigo"))->setText(QStringLiteral("A1"));
  EXPECT_EQ(Control<QLineEdit>(*w, QStringLiteral("txtArtDescripcion"))->text(), QStringLiteral("TORNILLO"));
  // The sale window is closed before the main window that holds it is unloaded.
  m.Area()->closeAllSubWindows();
  frmMain::Descargar();
}

// The window's routines by their own names do their buttons' work; the report data file takes
// the grid's cells in the layout's order: quantity, unit, keys, description, price, amounts.
TEST_F(frmABM_VentasTest, TheRoutinesByTheirOwnNames) {
  const qint32 nota = NotaDirecta();
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, "
                                  "UnidadMedida, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, "
                                  "SubTotalFinal, IVA, Total) VALUES (%1, 'A1', '31161500', 'H87', 'PZA', 'TORNILLO', "
                                  "1000000, 3, 3000000, 100000, 2900000, 464000, 3364000)")
                       .arg(nota));
  Abrir(nota);
  // Cuts the grid down to its headings, so the row found next can only come from CargarDetalle.
  G()->setFilas(1);
  v->CargarDetalle();
  EXPECT_EQ(Filas(), QStringList{QStringLiteral("A1|31161500|H87|PZA|TORNILLO|$100.00|3|$300.00|$10.00|$290.00|$46.40|"
                                                "$336.40")});
  CarpetaTemporal = Datos();
  // Writes temp.txt into CarpetaTemporal. The line has eleven of the grid's twelve columns, as the
  // code is left out, separated by semicolons and ended by CR LF; the file is compared byte for
  // byte.
  ASSERT_TRUE(v->GrabarDetalleParaReporte());
  QFile temp(Datos() + QStringLiteral("/temp.txt"));
  ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
  EXPECT_EQ(temp.readAll(), QByteArray("3;PZA;31161500;H87;TORNILLO;$100.00;$300.00;$10.00;$290.00;$46.40;$336.40\r\n"));
  CarpetaTemporal.clear();

  // Articles added elsewhere are found once the cache is read again.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad) VALUES "
                                  "('A9', 'TUERCA', 10000, 1600, 'PZA')"));
  v->CargarArticulos();
  // Does the work of button 5, and ValidarVenta below that of the save's checks, without writing
  // anything.
  v->NuevaVenta();
  EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10"));
  EXPECT_EQ(Txt("txtFormaDePago"), QStringLiteral("01 - Efectivo"));
  Caja("txtArtCodigo")->setText(QStringLiteral("A9"));
  EXPECT_EQ(Txt("txtArtDescripcion"), QStringLiteral("TUERCA"));
  dialogos->Limpiar();
  EXPECT_FALSE(v->ValidarVenta());
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe seleccionar un cliente")});
  dialogos->Responder(Rsp::Si);
  // Leaves the edit, with the queued Yes, before the search for a stored sale.
  Pulsar(*v, 9);

  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Ventas"));
    Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
    Pulsar(d, 0);
  });
  v->BuscarVenta();
  EXPECT_EQ(v->IdVentaActual(), nota);
}

// "Ver Comprobante" and a double click in the customer's documents open that sale in the main
// window, replacing a sale window already open.
TEST_F(frmABM_VentasTest, TheCustomersWindowOpensTheChosenSaleInTheMainWindow) {
  const qint32 primera = NotaDirecta();
  const qint32 segunda = NotaDirecta();
  // Both notes are created with folio 5; a different one tells the two windows apart.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Folio = 6 WHERE Id = %1").arg(segunda));
  frmMain& m = frmMain::Instancia();
  m.show();
  m.Elegir(frmMain::Menu::Clientes);
  QApplication::processEvents();
  ASSERT_EQ(m.Area()->subWindowList().size(), 1);
  QWidget* clientes = m.Area()->subWindowList().front()->widget();
  auto* g = Control<Grilla>(*clientes, QStringLiteral("vsComprobantes"));
  ASSERT_EQ(g->Filas(), 3);
  // Looks a sale up by the Id in column 1, so the test does not depend on how the list is sorted.
  // It gives -1 when the sale is not there.
  auto fila = [&](qint32 id) {
    for (int f = 1; f < g->Filas(); ++f)
      if (g->Texto(f, 1).toInt() == id) return f;
    return -1;
  };
  // Finds the sale window among the area's subwindows, or gives null. It is called anew each time
  // because the window is replaced during the test.
  auto ventanaDeVentas = [&]() -> frmABM_Ventas* {
    for (QMdiSubWindow* s : m.Area()->subWindowList())
      if (auto* w = dynamic_cast<frmABM_Ventas*>(s->widget())) return w;
    return nullptr;
  };
  auto* ver = Control<QPushButton>(*clientes, QStringLiteral("cmdVerComprobante"));
  EXPECT_TRUE(ver->isEnabled());

  g->setFilaActual(fila(segunda));
  ver->click();
  QApplication::processEvents();
  // A QPointer, so that it turns null when this window is destroyed, which is checked below.
  QPointer<frmABM_Ventas> abierta = ventanaDeVentas();
  ASSERT_NE(abierta, nullptr);
  EXPECT_EQ(abierta->IdVentaActual(), segunda);
  EXPECT_EQ(Control<QLineEdit>(*abierta, QStringLiteral("txtFolio"))->text(), QStringLiteral("6"));
  EXPECT_EQ(m.Area()->activeSubWindow()->widget(), abierta.data());

  // The open sale window gives way to one on the other sale.
  g->setFilaActual(fila(primera));
  auto* vista = g->findChild<QTableView*>();
  // Raises the view's signal directly instead of clicking at a position. The model has no row for
  // the headings, so grid row 1 is model row 0.
  emit vista->doubleClicked(vista->model()->index(fila(primera) - 1, 1));
  QApplication::processEvents();
  EXPECT_TRUE(abierta.isNull()) << "the sale window was closed first";
  ASSERT_NE(ventanaDeVentas(), nullptr);
  EXPECT_EQ(ventanaDeVentas()->IdVentaActual(), primera);
  EXPECT_EQ(Control<QLineEdit>(*ventanaDeVentas(), QStringLiteral("txtFolio"))->text(), QStringLiteral("5"));
  // The customers window and one sale window.
  EXPECT_EQ(m.Area()->subWindowList().size(), 2);
  m.Area()->closeAllSubWindows();
  frmMain::Descargar();
}

} // namespace

namespace {

// "Pdf" writes the shown sale's PDF into the documents folder (a sales note then shows its preview).
TEST_F(frmABM_VentasTest, PdfWritesTheSalesNoteIntoTheDocumentsFolder) {
  const qint32 id = NotaDirecta();
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, PrecioUnitario, Cantidad, "
                                  "SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES (%1, 'A1', 'TORNILLO', "
                                  "1000000, 1, 1000000, 0, 1000000, 160000, 1160000)")
                       .arg(id));
  Abrir(id);
  dialogos->Limpiar();
  Pulsar(*v, 12);
  // The name is the kind of document followed by the folio in eight digits: folio 5 gives
  // 00000005.
  const QString pdf = CarpetaComprobantes + QStringLiteral("/NOTA DE VENTA00000005.pdf");
  EXPECT_EQ(dialogos->Textos(), QStringList{pdf + QStringLiteral(" generado")});
  EXPECT_TRUE(QFile::exists(pdf));
  // The preview is a top-level window of its own; left open, it would outlast this test.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != v && w->isVisible() && w->inherits("QDialog")) w->close();
  EXPECT_FALSE(v->Ocupada());
}

// A stored line amount that is no number would print as another amount: "Pdf" writes no file and
// one box names the note, the line and the value.
TEST_F(frmABM_VentasTest, PdfOfANoteWithAnAmountThatIsNoNumberIsRefused) {
  const qint32 id = NotaDirecta();
  // SQLite stores the text NaN in the Total column as it is. The other amounts are plain numbers,
  // so only this value can cause the refusal.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, PrecioUnitario, Cantidad, "
                                  "SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES (%1, 'A1', 'TORNILLO', "
                                  "1000000, 1, 1000000, 0, 1000000, 160000, 'NaN')")
                       .arg(id));
  Abrir(id);
  dialogos->Limpiar();
  Pulsar(*v, 12);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("La nota de venta 5 guarda en su línea 1 (artículo \"A1\") un valor que no es un "
                                       "número: Total = «NaN». No se imprimió ni se generó su PDF. Borre esa línea y "
                                       "vuelva a capturarla.")});
  EXPECT_FALSE(QFile::exists(CarpetaComprobantes + QStringLiteral("/NOTA DE VENTA00000005.pdf")));
  EXPECT_FALSE(v->Ocupada());
}

} // namespace

namespace {

// A value another tool wrote where an amount belongs ('NaN', 'inf' as text, an infinite real)
// is no amount: the note opened and accepted unchanged is refused with one box naming the note
// and the line, and nothing is written. Without such a value the same note saves.
TEST_F(frmABM_VentasTest, AStoredAmountThatIsNoNumberRefusesTheSave) {
  // Takes a picture of both tables as text. quote() keeps the type visible, so 'NaN' as text
  // differs from a number, and turns a NULL into a word; without it one NULL would make the whole
  // joined value NULL.
  auto filas = [this] {
    return Directo(QStringLiteral("SELECT group_concat(quote(Id) || quote(Folio) || quote(subtotal1) || quote(IVA) || "
                                  "quote(Total) || quote(Pagado) || quote(Saldo) || quote(Fecha) || quote(Status), ';') "
                                  "FROM Ventas")) +
           u'/' +
           Directo(QStringLiteral("SELECT group_concat(quote(Id) || quote(Id_Venta) || quote(Codigo) || "
                                  "quote(PrecioUnitario) || quote(Cantidad) || quote(SubTotal1) || quote(Descuento) || "
                                  "quote(SubTotalFinal) || quote(IVA) || quote(Total), ';') FROM Ventas_Detalles"));
  };
  // The %1 is filled in by each case with the column and the value as the message shows them.
  const QString linea2 = QStringLiteral("La nota de venta 5 guarda en su línea 2 (artículo \"A2\") un valor que no es un "
                                        "número: %1. No se guardó ningún cambio. Borre esa línea y vuelva a capturarla.");
  // The value is SQL text pasted into an UPDATE. 9e999 is too large for a real number and becomes
  // infinity, which the message shows as inf. An empty message marks the case that has to save.
  const struct {
    const char *tabla, *columna, *valor;
    QString mensaje;
  } casos[] = {
      {"Ventas_Detalles", "Total", "'NaN'", linea2.arg(QStringLiteral("Total = «NaN»"))},
      {"Ventas_Detalles", "Total", "'inf'", linea2.arg(QStringLiteral("Total = «inf»"))},
      {"Ventas_Detalles", "SubTotal1", "9e999", linea2.arg(QStringLiteral("SubTotal1 = «inf»"))},
      {"Ventas_Detalles", "Cantidad", "'NaN'", linea2.arg(QStringLiteral("Cantidad = «NaN»"))},
      {"Ventas", "Pagado", "'NaN'",
       QStringLiteral("La nota de venta 5 guarda un valor que no es un número: Pagado = «NaN». No se guardó ningún "
                      "cambio.")},
      // The control: the same note with numbers only.
      {"Ventas_Detalles", "Total", "500000", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " " + c.valor);
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles; DELETE FROM Ventas"));
    const qint32 nota = NotaDirecta();
    // Makes the header agree with the two lines inserted next: 100 + 50 = 150.00, VAT 16.00, total
    // 166.00.
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET subtotal1 = 1500000, SubTotalFinal = 1500000, IVA = 160000, Total "
                                    "= 1660000, Pagado = 1660000, Saldo = 0 WHERE Id = %1")
                         .arg(nota));
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, "
                                    "UnidadMedida, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, "
                                    "SubTotalFinal, IVA, Total) VALUES (%1, 'A1', '31161500', 'H87', 'PZA', 'TORNILLO', "
                                    "1000000, 1, 1000000, 0, 1000000, 160000, 1160000), (%1, 'A2', '55101500', 'H87', "
                                    "'PZA', 'LIBRO', 500000, 1, 500000, 0, 500000, 0, 500000)")
                         .arg(nota));
    // The highest Id is the second line, A2, in the table of lines, and the note itself in Ventas.
    SqlDirecto(ruta, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE Id = (SELECT max(Id) FROM %1)")
                         .arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.columna), QString::fromLatin1(c.valor)));
    const QString antes = filas();
    Abrir(nota);
    Pulsar(*v, 6);
    const QStringList cajas = Aceptar();
    if (c.mensaje.isEmpty()) {
      EXPECT_EQ(cajas.last(), QStringLiteral("El registro se ha guardado correctamente."));
      EXPECT_EQ(Directo(QStringLiteral("SELECT Total FROM Ventas")), QStringLiteral("1660000"));
      continue;
    }
    // The question comes before the refusal, so these values are found after the user has
    // confirmed and not by the window's earlier checks.
    ASSERT_EQ(cajas, QStringList({QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"), c.mensaje}));
    EXPECT_EQ(filas(), antes);
    EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10")) << "still editing";
    // Only a bad value in a line can be removed with its line; the one in Pagado belongs to the
    // note itself.
    if (QLatin1String(c.tabla) == QLatin1String("Ventas_Detalles")) {
      // The box's way out: the line taken out, the note saves on the first line alone.
      G()->setFilaActual(2);
      Btn("cmdEliminarDetalle")->click();
      EXPECT_EQ(Aceptar().last(), QStringLiteral("El registro se ha guardado correctamente."));
      // The first line alone gives 100 + 16 = 116.00.
      EXPECT_EQ(Directo(QStringLiteral("SELECT Total || ' ' || (SELECT count(*) FROM Ventas_Detalles) FROM Ventas")),
                QStringLiteral("1160000 1"));
    }
  }
}

} // namespace

namespace {

// A note whose customer row was already missing when the window read it (a file an earlier build
// wrote) is refused on Aceptar saying just that; a customer the window showed and another computer
// deleted meanwhile is named as it was shown. Nothing is written either way.
TEST_F(frmABM_VentasTest, ACustomerMissingWhenTheNoteWasReadIsNotOneDeletedMeanwhile) {
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C2', 'CLIENTE DOS', "
                                  "'XEXX010101000')"));
  const QString c2 = Directo(QStringLiteral("SELECT Id FROM Clientes WHERE Codigo = 'C2'"));
  // In the first case the note points to an Id that no customer has. In the second the customer
  // exists when the window opens and is deleted during the edit. The two messages have to differ,
  // as only the second can name the customer.
  const struct {
    const char* nombre;
    QString idCliente;
    bool borrarAlEditar;
    QString aviso;
  } casos[] = {
      {"faltaba al leer", QStringLiteral("99"), false,
       QStringLiteral("El cliente de esta nota no existe en el archivo: ningún cliente registrado corresponde al que la "
                      "nota tiene guardado. No se guardó ningún cambio. Elija un cliente para la nota.")},
      {"borrado mientras se editaba", c2, true,
       QStringLiteral("El cliente \"C2 - CLIENTE DOS - RFC XEXX010101000\" ya no existe: otro usuario lo eliminó "
                      "mientras usted capturaba. No se guardó ningún cambio. Elija otro cliente.")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles; DELETE FROM Ventas"));
    const qint32 nota = NotaDirecta();
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Id_Cliente = %1 WHERE Id = %2").arg(c.idCliente).arg(nota));
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, "
                                    "UnidadMedida, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, "
                                    "SubTotalFinal, IVA, Total) VALUES (%1, 'A1', '31161500', 'H87', 'PZA', 'TORNILLO', "
                                    "1000000, 1, 1000000, 0, 1000000, 160000, 1160000)")
                         .arg(nota));
    // Includes the notes, so the text typed below would show up in the comparison if it had been
    // stored.
    const QString filas = QStringLiteral("SELECT group_concat(quote(Id) || quote(Id_Cliente) || quote(Total) || "
                                         "quote(Fecha) || quote(Notas), ';') FROM Ventas");
    Abrir(nota);
    Pulsar(*v, 6);
    Notas()->setPlainText(QStringLiteral("UN CAMBIO"));
    if (c.borrarAlEditar) {
      EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C2 - CLIENTE DOS - RFC XEXX010101000"));
      SqlDirecto(ruta, QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'C2'"));
      // Back from another window: the window looks at its customer again, and the box still names
      // it as shown.
      QEvent activacion(QEvent::WindowActivate);
      QApplication::sendEvent(v, &activacion);
      QApplication::processEvents();
      EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C2 - CLIENTE DOS - RFC XEXX010101000"));
    }
    // Taken after the customer has been deleted and just before the save, so any difference comes
    // from the save.
    const QString antes = Directo(filas);
    const QStringList cajas = Aceptar();
    ASSERT_FALSE(cajas.isEmpty());
    EXPECT_EQ(cajas.last(), c.aviso);
    // Exactly one box may speak of the customer. The filter is case sensitive, so a name in
    // capitals does not count.
    EXPECT_EQ(cajas.filter(QStringLiteral("cliente")).size(), 1) << cajas.join(u'\n').toStdString();
    EXPECT_EQ(Directo(filas), antes);
    EXPECT_EQ(Txt("txtId_Cliente"), QString()) << "the customer is chosen again";
    EXPECT_EQ(Habilitados(), QStringLiteral("8 9 10")) << "still editing";
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    // Cancels the edit, with the queued Yes, so that the next case can replace the window and its
    // note.
    Pulsar(*v, 9);
  }
}

} // namespace
