// The payment-terms and payment-forms windows.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "masterdata/CondicionesDePago.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/gui/frmABM_CondicionesDePago.h"
#include "masterdata/gui/frmABM_FormasDePago.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace {

using R = Mensajes::Respuesta;

// Fixture shared by both windows, with the window class as the parameter. Buttons are numbered as
// in the other master data windows: 2 next, 4 search, 5 new, 6 edit, 7 delete, 8 accept, 9 cancel.
template <class V>
class VentanaTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    // Each window starts from an empty list, not from the payment forms and units a new database
    // comes with (those are the template's tests).
    SqlDirecto(ruta, QStringLiteral("DELETE FROM FormasDePago; DELETE FROM Medidas; "
                                    "DELETE FROM sqlite_sequence WHERE name IN ('FormasDePago', 'Medidas')"));
    UsuarioActual = std::make_unique<Usuarios>(); // no rights at all: these windows ask for none
  }
  // The window is deleted before the environment is taken down; v is null if no window was opened,
  // and the delete then does nothing.
  void TearDown() override {
    delete v;
    EntornoPrueba::TearDown();
  }
  // The window is not made active here. The focus checks still work, because focusWidget() gives
  // the child that last took the focus inside the window, active or not.
  void Abrir() {
    v = new V;
    v->show();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QCheckBox* Casilla(const char* n) { return Control<QCheckBox>(*v, QString::fromLatin1(n)); }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // Accept, answering yes to the save question.
  void Aceptar() {
    // The answer has to be queued first, because the question is asked during the press itself.
    dialogos->Responder(R::Si);
    Pulsar(*v, 8);
  }

  QString ruta;
  QPointer<V> v;
};

using CondicionesTest = VentanaTest<frmABM_CondicionesDePago>;
using FormasTest = VentanaTest<frmABM_FormasDePago>;

TEST_F(CondicionesTest, TermsAreTypedInCapitalsKeptWithTheirBlanksAndNeverRepeated) {
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Condiciones de Pago"));
  EXPECT_EQ(Habilitados(*v), QStringLiteral("5 10"));
  dialogos->Limpiar();
  Pulsar(*v, 5);
  QLineEdit* t = Caja("txtCondicionesDePago");
  EXPECT_EQ(t->maxLength(), 250);
  t->setFocus();
  Teclear(t, QStringLiteral("contado o'ñ"));
  EXPECT_EQ(t->text(), QStringLiteral("CONTADO OÑ")) << "upper case, no apostrophe";

  // Blanks alone count as no text, although blanks around a real term are kept, as the next save
  // shows.
  t->setText(QStringLiteral("   "));
  Caja("txtCondicionesDePago")->clearFocus();
  Pulsar(*v, 8);
  // Comparing the whole list proves that this was the only message: the save question is not asked
  // when a check fails.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe ingresar la condición de pago.")});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
  EXPECT_EQ(v->focusWidget(), t);

  t->setText(QStringLiteral(" CRÉDITO 30 DÍAS "));
  Aceptar();
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("El registro se ha guardado correctamente."));
  // The brackets make the leading and trailing blank visible in the result.
  EXPECT_EQ(Directo(QStringLiteral("SELECT '[' || CondicionesDePago || ']' FROM CondicionesDePago")),
            QStringLiteral("[ CRÉDITO 30 DÍAS ]"));

  // Saving the unchanged term again is no repeat; a second row with the same text is.
  Pulsar(*v, 6);
  Aceptar();
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM CondicionesDePago")), QStringLiteral("1"));
  Pulsar(*v, 5);
  // The same text with the same blanks as the stored row, this time in a new record, so the repeat
  // check has no row of its own to leave out.
  t->setText(QStringLiteral(" CRÉDITO 30 DÍAS "));
  dialogos->Limpiar();
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La condición de pago ingresada ya existe en base de datos.")});
  EXPECT_EQ(v->focusWidget(), t);
  EXPECT_TRUE(v->EnEdicion());

  // Deleting the only row leaves browse mode on an empty text.
  dialogos->Responder(R::Si);
  Pulsar(*v, 9);
  dialogos->Responder(R::Si);
  Pulsar(*v, 7);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM CondicionesDePago")), QStringLiteral("0"));
  EXPECT_EQ(t->text(), QString());
  EXPECT_FALSE(v->EnEdicion());
}

TEST_F(CondicionesTest, SearchListsTermsAlphabetically) {
  for (const char* c : {"CRÉDITO", "CONTADO"}) {
    CondicionesDePago r;
    // fromUtf8 and not fromLatin1, because the É takes two bytes in the source and would be read
    // as two characters.
    r.setCondiciones(QString::fromUtf8(c));
    ASSERT_TRUE(r.Grabar());
  }
  Abrir();
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de CondicionesDePago"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    EXPECT_EQ(g->Texto(0, 2), QStringLiteral("CondicionesDePago"));
    // CONTADO was stored second but is listed first, so row 2, taken below, is CRÉDITO.
    EXPECT_EQ(g->Texto(1, 2), QStringLiteral("CONTADO"));
    g->setFilaActual(2);
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(Caja("txtCondicionesDePago")->text(), QStringLiteral("CRÉDITO"));
}

TEST_F(FormasTest, TheDefaultFormIsSingleAndTheBankFlagIsSiOrNo) {
  // A default form is marked with -1, not 1. The lower-case 'si' is there to show how the flag is
  // read: the box stays clear, and the next save therefore writes NO.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES "
                                  "('01', 'EFECTIVO', -1, 'NO'), ('03', 'TRANSFERENCIA', 0, 'si')"));
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Catálogo de Formas de Pago"));
  EXPECT_EQ(Caja("txtCodigo")->text(), QStringLiteral("01"));
  EXPECT_TRUE(Casilla("chkDefectoParaVentas")->isChecked());
  EXPECT_FALSE(Casilla("chkDefectoParaVentas")->isEnabled()) << "browse mode";
  Pulsar(*v, 2);
  EXPECT_FALSE(Casilla("chkBancarizado")->isChecked()) << "only \"SI\" exactly counts";

  // The second row becomes the default: the first loses it. Its bank flag is now written "NO".
  Pulsar(*v, 6);
  EXPECT_TRUE(Casilla("chkDefectoParaVentas")->isEnabled());
  Casilla("chkDefectoParaVentas")->setChecked(true);
  // Only one form may be the default, so this save changes two rows: 03 gets -1 and 01 drops to 0.
  Aceptar();
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo || ':' || DefaultVentas || ':' || Bancarizado, ' ') "
                                   "FROM FormasDePago")),
            QStringLiteral("01:0:NO 03:-1:NO"));

  // New: the focus goes to the name, every box starts clear; the name is typed in capitals.
  Pulsar(*v, 5);
  EXPECT_EQ(v->focusWidget(), Caja("txtFormaDePago"));
  EXPECT_FALSE(Casilla("chkDefectoParaVentas")->isChecked());
  dialogos->Limpiar();
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe ingresar el código del catálogo.")});
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  // "01" is already taken, but the missing name is reported first; the repeated code only shows
  // once the name has been typed.
  Caja("txtCodigo")->setText(QStringLiteral("01"));
  Caja("txtFormaDePago")->setFocus();
  Pulsar(*v, 8);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("Debe ingresar el nombre de la forma de pago"));
  EXPECT_EQ(v->focusWidget(), Caja("txtFormaDePago"));
  Teclear(Caja("txtFormaDePago"), QStringLiteral("cheque o'ñ"));
  EXPECT_EQ(Caja("txtFormaDePago")->text(), QStringLiteral("CHEQUE OÑ"));
  Pulsar(*v, 8);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("El código ingresado ya existe en base de datos"));
  EXPECT_EQ(v->focusWidget(), Caja("txtCodigo"));
  // Codes are compared with their blanks, so " 01" differs from "01" and passes the check that has
  // just refused it.
  Caja("txtCodigo")->setText(QStringLiteral(" 01"));
  Casilla("chkBancarizado")->setChecked(true);
  Aceptar();
  // The parts after the bracket run together: 0 for not the default, then SI for the ticked bank
  // flag. Ids 1 and 2 belong to the two rows inserted at the start.
  EXPECT_EQ(Directo(QStringLiteral("SELECT '[' || Codigo || ']' || DefaultVentas || Bancarizado FROM FormasDePago "
                                   "WHERE Id = 3")),
            QStringLiteral("[ 01]0SI")) << "a leading blank makes another code";
  // Saving a form that is not the default leaves the existing default alone.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Codigo FROM FormasDePago WHERE DefaultVentas = -1")), QStringLiteral("03"));
}

TEST_F(FormasTest, SearchListsFormsByCode) {
  // Stored with 28 first, so 01 in row 1 shows the order by code and row 2 is the debit card.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES "
                                  "('28', 'TARJETA DE DÉBITO', 0, 'SI'), ('01', 'EFECTIVO', 0, 'NO')"));
  Abrir();
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de FormasDePago"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    EXPECT_EQ(g->Texto(0, 3), QStringLiteral("Forma de Pago"));
    EXPECT_EQ(g->AnchoColumna(2), 1500);
    EXPECT_EQ(g->Texto(1, 2), QStringLiteral("01"));
    g->setFilaActual(2);
    Pulsar(d, 0);
  });
  Pulsar(*v, 4);
  EXPECT_EQ(Caja("txtFormaDePago")->text(), QStringLiteral("TARJETA DE DÉBITO"));
}

} // namespace
