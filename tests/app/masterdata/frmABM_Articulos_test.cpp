/*
 * Drives the articles window through its boxes and numbered buttons, then compares what the boxes
 * show with what the database holds. The fixture opens a test database, loads user 1 and sets two
 * decimals; a test then stores its rows, calls Abrir and presses buttons with Pulsar. Messages
 * gather in dialogos, where an answer has to be queued before the press that asks for it. Modal
 * search windows are handled by a callback given to AlMostrarModal before the click that opens
 * them. Amounts are stored in ten-thousandths, so $86.21 is 862100 in the table.
 */
#include "../support/EntornoPrueba.h"
#include "../support/CatalogosDePrueba.h"
#include "../support/Ventanas.h"

#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "masterdata/Articulos.h"
#include "masterdata/Medidas.h"
#include "masterdata/gui/frmABM_Articulos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace {

using R = Mensajes::Respuesta;

// Button numbers as these tests use them: 0 first, 1 previous, 2 next, 3 last, 4 search, 5 new, 6
// edit, 8 accept, 12 the bulk tool. In the modal search windows 0 takes the current row and 1
// cancels.
class frmABM_ArticulosTest : public EntornoPrueba {
protected:
  // The order matters: the application has to exist before any widget, and the database has to be
  // open before Cargar can read user 1. The window checks that user's rights when it opens, so a
  // failed load stops the test here.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    CantidadDecimales = 2;
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  // The window goes first, while the environment it was opened in is still up. If it has already
  // deleted itself, v is null and the delete does nothing.
  void TearDown() override {
    delete v;
    EntornoPrueba::TearDown();
  }
  // Rows a test needs must be stored before this call, because the window shows the first record
  // as soon as it opens.
  void Abrir() {
    v = new frmABM_Articulos;
    v->show();
    QApplication::setActiveWindow(v); // so that leaving a box sends it its focus-out
  }
  // Stores an article without the window, so none of the window's checks or roundings apply and
  // amounts keep four decimals. The iva argument is an amount, not a rate: "100" with "16" makes a
  // total of 116. Both texts must be readable amounts, since the parsed results are dereferenced
  // directly. Returns the new Id.
  qint32 Nuevo(const char* codigo, const char* precio, const char* iva) {
    Articulos a;
    a.setcodigo(QString::fromLatin1(codigo));
    a.setarticulo(QStringLiteral("ARTÍCULO ") + QString::fromLatin1(codigo));
    a.setprecio(*Moneda::DesdeTexto(QString::fromLatin1(precio)));
    a.setIVA(*Moneda::DesdeTexto(QString::fromLatin1(iva)));
    a.setUnidad(QStringLiteral("PZA"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(a.Grabar());
    return a.Id();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QCheckBox* SinIva() { return Control<QCheckBox>(*v, QStringLiteral("chkSinIVA")); }
  // Queries the database by its path instead of asking the window, so a test sees what was really
  // stored.
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // Joins the price and VAT boxes so that one comparison checks both halves of a split, as in
  // "$86.21|$13.79". Two empty boxes give "|".
  QString Calculo() { return Caja("txtPrecioDeVenta")->text() + u'|' + Caja("txtIva")->text(); }

  QString ruta;
  // A QPointer turns null when the window is deleted, which the refusal test and TearDown both
  // rely on.
  QPointer<frmABM_Articulos> v;
};

TEST_F(frmABM_ArticulosTest, ThePriceWithVatSplitsAtTheDefaultRate) {
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Conceptos"));
  // With no articles stored there is nothing to browse, edit or search, so only two buttons are
  // enabled, New (5) among them.
  EXPECT_EQ(Habilitados(*v), QStringLiteral("5 10"));
  EXPECT_TRUE(::Boton(*v, 11)->isHidden());
  EXPECT_EQ(::Boton(*v, 12)->text(), QStringLiteral("Catálogos"));
  EXPECT_EQ(::Boton(*v, 12)->toolTip(), QStringLiteral("Catalogar conceptos masivamente"));
  Pulsar(*v, 5);
  QLineEdit* precio = Caja("txtPrecioConIva");
  const struct {
    const char* texto;
    bool sinIva;
    // The VAT is what remains after the price is rounded: 100 / 1.16 = 86.2069 gives 86.21, and
    // 100 - 86.21 = 13.79, so both boxes always add up to the typed total. The rows depend on
    // their order: "." is not yet a number and leaves the result of the row before it, while "abc"
    // empties both boxes. A thousands comma is accepted in text set this way.
    const char* esperado;
  } casos[] = {{"116", false, "$100.00|$16.00"}, {"100", false, "$86.21|$13.79"}, {"100", true, "$100.00|$0.00"},
               {".", true, "$100.00|$0.00"},    {"abc", true, "|"},              {"1,234.5", false, "$1,064.22|$170.28"}};
  for (const auto& c : casos) {
    // The box is set before the text, so that the last recalculation uses both values of the row.
    SinIva()->setChecked(c.sinIva);
    precio->setText(QString::fromLatin1(c.texto));
    EXPECT_EQ(Calculo(), QString::fromLatin1(c.esperado)) << c.texto;
  }
  // The last row left the box unticked, so this starts from a split price and each tick below has
  // something to change.
  precio->setText(QStringLiteral("100"));
  SinIva()->setChecked(true);
  EXPECT_EQ(Calculo(), QStringLiteral("$100.00|$0.00")) << "ticking recomputes at once";
  SinIva()->setChecked(false);
  EXPECT_EQ(Calculo(), QStringLiteral("$86.21|$13.79"));

  precio->setFocus();
  // Lets that selection happen now, so that it cannot fall among the keys typed next and have one
  // of them replace the text.
  QApplication::processEvents(); // the box selects its text on focus
  precio->clear();
  Teclear(precio, QStringLiteral("1,2x.3"));
  EXPECT_EQ(precio->text(), QStringLiteral("1.2.3")) << "decimal keys only, the comma a point";
  Caja("txtCodigo")->setFocus();
  // "1.2.3" has two points and is no amount, so leaving the box turns it into zero and the split
  // follows.
  EXPECT_EQ(precio->text(), QStringLiteral("$0.00"));
  EXPECT_EQ(Calculo(), QStringLiteral("$0.00|$0.00"));
}

TEST_F(frmABM_ArticulosTest, NewProposesTheCodeAndEveryCheckFocusesItsField) {
  // The proposed code comes from the highest Id plus one, 41 + 1, padded to four digits; the code
  // 'X' plays no part in it. The row also serves as the duplicate for the check further down.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Articulos (Id, Codigo, Articulo, Precio, Cantidad) VALUES (41, 'X', 'EQUIS', 0, 0)"));
  Abrir();
  Pulsar(*v, 5);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("0042"));
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  // Accepts and returns every message shown, joined by "|". Comparing the whole text also proves
  // that no second message appeared. Limpiar drops the messages but keeps queued answers, so
  // Responder may be called before this.
  auto aceptar = [&] {
    dialogos->Limpiar();
    Pulsar(*v, 8);
    return dialogos->Textos().join(u'|');
  };
  Caja("txtCodigo")->setText(QStringLiteral(" "));
  EXPECT_EQ(aceptar(), QStringLiteral("El código de Artículo es un dato obligatorio"));
  // "x" already belongs to the stored 'X', but the duplicate check runs last, so this stays
  // unreported until name, price and unit are filled in.
  Caja("txtCodigo")->setText(QStringLiteral("x"));
  EXPECT_EQ(aceptar(), QStringLiteral("El nombre del artículo es obligatorio"));
  EXPECT_EQ(v->focusWidget(), Caja("txtArticulo"));
  Caja("txtArticulo")->setFocus();
  // Four characters are cleaned here: the apostrophe is dropped, the semicolon becomes a comma,
  // and the last two go when the box loses focus.
  Teclear(Caja("txtArticulo"), QStringLiteral("tornillo o'ñ;|°"));
  Caja("txtCodigo")->setFocus();
  EXPECT_EQ(Caja("txtArticulo")->text(), QStringLiteral("TORNILLO OÑ,")) << "capitals; leaving drops | and °";
  EXPECT_EQ(aceptar(), QStringLiteral("El Precio de Venta del artículo es obligatorio"));
  EXPECT_EQ(v->focusWidget(), Caja("txtPrecioDeVenta"));
  // Filling the price with VAT also fills the sale price through the split, so the check moves on
  // to the unit.
  Caja("txtPrecioConIva")->setText(QStringLiteral("100"));
  EXPECT_EQ(aceptar(), QStringLiteral("La unidad de medida es obligatoria."));
  EXPECT_EQ(v->focusWidget(), Control<QPushButton>(*v, QStringLiteral("cmdSelUnidadDeMedida")));

  // The units a new database comes with; each proposes its catalogue key.
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Unidades de Medida"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    QStringList unidades;
    // Row 0 holds the headers, so the units start at row 1, with the code in column 2 and the name
    // in column 3. In the sorted list PZA is row 5, the one taken below.
    for (int f = 1; f < g->Filas(); ++f) unidades << g->Texto(f, 2) + u'=' + g->Texto(f, 3);
    EXPECT_EQ(unidades.join(u' '), QStringLiteral("CAJA=Caja KG=Kilogramo LT=Litro M=Metro PZA=Pieza "
                                                  "SERV=Unidad de servicio"));
    g->setFilaActual(5);
    Pulsar(d, 0);
  });
  Control<QPushButton>(*v, QStringLiteral("cmdSelUnidadDeMedida"))->click();
  EXPECT_EQ(Caja("txtUnidad")->text(), QStringLiteral("PZA"));
  EXPECT_EQ(Caja("txt_Id_ClaveUnidad")->text(), QStringLiteral("H87")) << "Pieza is the catalogue's H87";
  EXPECT_EQ(v->focusWidget(), Caja("txtArticulo"));
  EXPECT_EQ(aceptar(), QStringLiteral("El código ingresado pertence a otro artículo")) << "codes compare without case";
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  Caja("txtCodigo")->setText(QStringLiteral("0042"));
  dialogos->Responder(R::Si);
  EXPECT_EQ(aceptar(), QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?|El registro se ha "
                                      "guardado correctamente."));
  // In SQLite joining with NULL gives NULL, so the empty place before H87 also shows that the
  // missing product key is stored as empty text.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Codigo || '|' || Articulo || '|' || Precio || '|' || IVA || '|' || Unidad || "
                                   "'|' || ClaveProdServ || '|' || ClaveUnidad FROM Articulos WHERE Id = 42")),
            QStringLiteral("0042|TORNILLO OÑ,|862100|137900|PZA||H87"))
      << "saved without a product key; the unit's key; the amounts the boxes show";

  // Cancelling the unit pick empties the unit.
  Pulsar(*v, 6);
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  AlMostrarModal([](QDialog& d) { Pulsar(d, 1); });
  Control<QPushButton>(*v, QStringLiteral("cmdSelUnidadDeMedida"))->click();
  EXPECT_EQ(Caja("txtUnidad")->text(), QString());
}

// Covers three stored shapes: a price with VAT at the full rate, one without VAT, and one whose
// amounts have more decimals than the boxes show.
TEST_F(frmABM_ArticulosTest, StoredArticlesShowAndSaveAgainUnchanged) {
  const qint32 conIva = Nuevo("A", "100", "16");
  const qint32 sinIva = Nuevo("B", "90.9091", "0");
  const qint32 fino = Nuevo("C", "90.9091", "14.5455");
  Abrir();
  EXPECT_FALSE(SinIva()->isChecked());
  EXPECT_EQ(Caja("txtPrecioConIva")->text(), QStringLiteral("$116.00"));
  EXPECT_EQ(Calculo(), QStringLiteral("$100.00|$16.00"));
  EXPECT_TRUE(SinIva()->isEnabled()) << "works in browse mode";
  Pulsar(*v, 2);
  // The tick is not stored in the article; it follows from a VAT of zero and changes as the
  // records are browsed.
  EXPECT_TRUE(SinIva()->isChecked());
  EXPECT_EQ(Caja("txtPrecioConIva")->text(), QStringLiteral("$90.91")) << "no VAT: no rate in the price";
  EXPECT_EQ(Calculo(), QStringLiteral("$90.91|$0.00"));
  Pulsar(*v, 2);
  // The total is added from the stored amounts and rounded once: 90.9091 + 14.5455 = 105.4546,
  // shown as 105.45. Adding the rounded boxes, 90.91 + 14.55, would give 105.46.
  EXPECT_EQ(Caja("txtPrecioConIva")->text(), QStringLiteral("$105.45"));
  EXPECT_EQ(Caja("txtIva")->text(), QStringLiteral("$14.55"));

  // Edit and save without touching the price: the stored amounts stay exactly.
  for (const qint32 id : {fino, sinIva}) {
    Pulsar(*v, 6);
    Caja("txtArticulo")->setText(QStringLiteral("OTRO NOMBRE"));
    dialogos->Responder(R::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(Directo(QStringLiteral("SELECT Precio || '/' || IVA || '/' || Articulo FROM Articulos WHERE Id = %1").arg(id)),
              id == fino ? QStringLiteral("909091/145455/OTRO NOMBRE") : QStringLiteral("909091/0/OTRO NOMBRE"));
    Pulsar(*v, 1);
  }
  // A typed price is stored as the boxes show it.
  Pulsar(*v, 0);
  Pulsar(*v, 6);
  Caja("txtPrecioConIva")->setText(QStringLiteral("100"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Directo(QStringLiteral("SELECT Precio || '/' || IVA FROM Articulos WHERE Id = %1").arg(conIva)),
            QStringLiteral("862100/137900"));
  // 862100 + 137900 = 1000000, so the stored parts add up to exactly the price typed.
  EXPECT_EQ(Caja("txtPrecioConIva")->text(), QStringLiteral("$100.00")) << "shown again as stored";
}

TEST_F(frmABM_ArticulosTest, TheBulkToolsChangesShowOnReturn) {
  const qint32 a = Nuevo("A", "100", "16");
  const qint32 b = Nuevo("B", "100", "16");
  Abrir();
  Pulsar(*v, 3);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("B"));
  // The button opens the bulk tool itself; what is changed while it is open shows on return.
  AlMostrarModal([&](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("frmCatalogarMasivamente"));
    // The factor 1.1 takes the price from 100 to 110. The change is made behind the window's back,
    // so the new value can only appear if the window reads the record again when the tool closes.
    EXPECT_TRUE(Articulos::ModificarPrecios({a, b}, 1.1, true, 1.16));
  });
  Pulsar(*v, 12);
  EXPECT_EQ(Caja("txtPrecioDeVenta")->text(), QStringLiteral("$110.00"));
  // The article on screen is deleted while the tool is open, so the window has to move to one that
  // still exists.
  AlMostrarModal([&](QDialog&) { EXPECT_TRUE(Articulos::BorrarVarios({b})); });
  Pulsar(*v, 12);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("A")) << "the deleted article is no longer shown";
  Pulsar(*v, 6);
  EXPECT_FALSE(::Boton(*v, 12)->isEnabled()) << "a browse button";
}

TEST_F(frmABM_ArticulosTest, SearchListsArticlesWithTheirAmounts) {
  // B is stored before A, so finding A in row 1 shows that the list is sorted by code and not by
  // Id.
  Nuevo("B", "100", "16");
  Nuevo("A", "50", "0");
  Abrir();
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Articulos"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    EXPECT_EQ(g->Texto(0, 6), QStringLiteral("Total"));
    EXPECT_EQ(g->Texto(1, 2), QStringLiteral("A"));
    // The total is price plus VAT, 100 + 16, written in the grid without the currency sign.
    EXPECT_EQ(g->Texto(2, 6), QStringLiteral("116.00"));
    g->setFilaActual(2);
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("B"));
}

TEST_F(frmABM_ArticulosTest, TheKeysArePickedFromTheCatalogues) {
  SqlDirecto(ruta, SqlCatalogosDePrueba());
  // In capitals, because the description is added to the article name in capitals.
  const QString descripcion =
      Directo(QStringLiteral("SELECT Descripcion FROM Claves_Productos_Servicios WHERE Clave = '43211500'")).toUpper();
  Nuevo("A", "100", "16");
  Abrir();
  Pulsar(*v, 6);
  // Arranges the answer to the search window and then clicks the button that opens it. A null
  // clave cancels; any other is looked up in the grid and accepted. The callback runs inside the
  // click, so clave is still valid.
  auto elegir = [&](const char* boton, const char* clave) {
    AlMostrarModal([clave](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      if (!clave) return Pulsar(d, 1);
      g->setFilaActual(g->BuscarFila(QString::fromLatin1(clave), 1, 2));
      Pulsar(d, 0);
    });
    Control<QPushButton>(*v, QString::fromLatin1(boton))->click();
  };
  elegir("cmdSelClaveProdServ", "43211500");
  EXPECT_EQ(Caja("txt_Id_ClaveProdServ")->text(), QStringLiteral("43211500"));
  EXPECT_EQ(Caja("txtArticulo")->text(), QStringLiteral("ARTÍCULO A ") + descripcion);
  elegir("cmdSelClaveProdServ", "43211500");
  EXPECT_EQ(Caja("txtArticulo")->text(), QStringLiteral("ARTÍCULO A ") + descripcion + u' ' + descripcion)
      << "every pick appends";
  elegir("cmdSelClaveUnidad", "H87");
  EXPECT_EQ(Caja("txt_Id_ClaveUnidad")->text(), QStringLiteral("H87"));
  // Keeps the name as the two picks left it, to show that cancelling touches the key alone.
  const QString antes = Caja("txtArticulo")->text();
  elegir("cmdSelClaveProdServ", nullptr);
  EXPECT_EQ(Caja("txt_Id_ClaveProdServ")->text(), QString()) << "cancelling empties the key";
  EXPECT_EQ(Caja("txtArticulo")->text(), antes);
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Directo(QStringLiteral("SELECT '[' || ClaveProdServ || '|' || ClaveUnidad || ']' FROM Articulos")),
            QStringLiteral("[|H87]"));
}

TEST_F(frmABM_ArticulosTest, AUserWithoutTheRightIsRefused) {
  UsuarioActual->setAbm_Articulos(0);
  v = new frmABM_Articulos;
  v->show();
  QApplication::setActiveWindow(v);
  // The refusal comes from the event loop after show, so events are run until the window closes,
  // at most 20 rounds so that a failure cannot hang the test. The window may also delete itself,
  // hence the test of v in each round.
  for (int i = 0; i < 20 && v && v->isVisible(); ++i) QApplication::processEvents();
  // Stops here if nothing was shown, since back() on an empty list is undefined.
  ASSERT_FALSE(dialogos->Mostrados().empty());
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("No tiene privilegios de usuario para realizar esta operación"));
  EXPECT_TRUE(!v || !v->isVisible());
}

} // namespace
