/*
 * Drives the issuer's data window against a real test database: each test opens it, sets boxes and
 * clicks buttons as a user would, then compares the message boxes, the tab and focus, and the
 * stored row. The fixture opens the database and loads the user before any window exists; a test
 * prepares its row by direct SQL, calls Abrir, and enters edit mode with button 6 or, without a
 * row, button 5. Answers to boxes are queued in dialogos before the click that raises them, since
 * the click returns only once the boxes are answered. Stored amounts are whole ten-thousandths, so
 * 1234500 reads as $123.45.
 */
#include "../support/EntornoPrueba.h"
#include "../support/PendientesDePrueba.h"
#include "../support/CatalogosDePrueba.h"
#include "../support/Ventanas.h"

#include "admin/gui/Arranque.h"
#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "masterdata/Empresa.h"
#include "masterdata/gui/frmABM_Empresa.h"

#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

using R = Mensajes::Respuesta;

class frmABM_EmpresaTest : public EntornoPrueba {
protected:
  // The database must be open before the user is loaded from it, and the user must be in place
  // before a window is made. Two decimals are set here because the expected texts and the rounding
  // of the limits depend on it.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    CantidadDecimales = 2;
    UsuarioActual = std::make_unique<Usuarios>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no window opens without a
    // loaded user.
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  // The window goes before the environment it works on. A window that has already deleted itself
  // leaves the QPointer null, and deleting null does nothing.
  void TearDown() override {
    delete v;
    EntornoPrueba::TearDown();
  }
  // The pointer is overwritten without deleting the former window, so a test that reopens must
  // delete v first.
  void Abrir() {
    v = new frmABM_Empresa;
    v->show();
    QApplication::setActiveWindow(v); // so that leaving a box sends it its focus-out
  }
  // The stored row made complete, so that it saves as it stands.
  void Completar() {
    // MaximoPorFactura is 123.45 in ten-thousandths. The yearly limit and the branch data are left
    // as the new database has them, and the save accepts that.
    SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET RFC = 'VAL010101AB1', Nombre = 'VALDURA', Id_RegimenFiscal = 3, "
                                    "CP = '58000', email = 'a@b.mx', InicioAnioFiscal = '2024-01-01 00:00:00', "
                                    "FinAnioFiscal = '2024-12-31 00:00:00', MaximoPorFactura = 1234500"));
  }
  // The name is decoded as UTF-8 because some controls of this window, such as dtFinAñoFiscal,
  // have an ñ in theirs.
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromUtf8(n)); }
  // Looks a button up by name and hides the global Boton, which takes a window and an index; tests
  // that need the indexed one must write ::Boton.
  QPushButton* Boton(const char* n) { return Control<QPushButton>(*v, QString::fromUtf8(n)); }
  QDateEdit* Fecha(const char* n) { return Control<QDateEdit>(*v, QString::fromUtf8(n)); }
  int Pestana() { return Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->currentIndex(); }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }

  QString ruta;
  // Turns null when the window is destroyed, which the refusal test uses to know when to stop
  // waiting.
  QPointer<frmABM_Empresa> v;
};

TEST_F(frmABM_EmpresaTest, OpensOnTheIssuerRowWithOnlyEditAcceptCancelAndExit) {
  Completar();
  Abrir();
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Datos Fiscales"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
  EXPECT_EQ(Pestana(), 0);
  EXPECT_EQ(Caja("txtRFC")->text(), QStringLiteral("VAL010101AB1"));
  // 1234500 ten-thousandths divided by 10000 is 123.45, shown with the currency sign.
  EXPECT_EQ(Caja("txtMaximoPorFactura")->text(), QStringLiteral("$123.45"));
  EXPECT_EQ(Caja("txtMaximaFacturacionAnual")->text(), QStringLiteral("$0.00"));
  EXPECT_EQ(Fecha("dtFinAñoFiscal")->date(), QDate(2024, 12, 31));
  QStringList visibles;
  // isHidden tells whether the button itself was hidden, whatever its parents do, so the answer
  // doesn't depend on the tab or window being on screen.
  for (int i = 0; i <= 10; ++i)
    if (!::Boton(*v, i)->isHidden()) visibles << QString::number(i);
  EXPECT_EQ(visibles.join(u' '), QStringLiteral("6 8 9 10"));
  EXPECT_EQ(::Boton(*v, 6)->toolTip(), QStringLiteral("Editar información fiscal"));
  EXPECT_FALSE(Caja("txtRFC")->isEnabled());
  // The boxes are disabled while browsing but the tab widget isn't, otherwise the other tabs
  // couldn't be looked at.
  EXPECT_TRUE(Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->isEnabled());
  EXPECT_TRUE(Caja("txtId_Regimen_Fiscal")->isReadOnly());
  EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("Label1"))->text(), QStringLiteral("0 = Sin límite"));
}

TEST_F(frmABM_EmpresaTest, AUserWithoutTheRightIsRefusedOnActivation) {
  // The right is taken away before the window exists, so the first activation already finds it
  // missing.
  UsuarioActual->setConfig_Empresa(0);
  QMdiArea area;
  area.resize(1000, 700);
  area.show();
  v = new frmABM_Empresa;
  // Closing must also destroy the window, or v would never become null and the subwindow check
  // below would prove less.
  v->setAttribute(Qt::WA_DeleteOnClose);
  QMdiSubWindow* sub = area.addSubWindow(v);
  sub->show();
  area.setActiveSubWindow(sub);
  QApplication::processEvents();
  // Stops here if no box was shown, since back() on an empty list is undefined.
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("No tiene privilegios de usuario para realizar esta operación"));
  // Qt holds deferred deletions until control is back in an event loop, so they are sent by hand.
  // One deletion may post another, hence up to three rounds, ending as soon as v is null.
  for (int i = 0; i < 3 && v; ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), QApplication::processEvents();
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(frmABM_EmpresaTest, KeysAndLeavingTheNameCleanWhatIsTyped) {
  Abrir();
  Pulsar(*v, 6);
  QLineEdit* rfc = Caja("txtRFC");
  rfc->clear();
  rfc->setFocus();
  // Typed key by key so that the key filter acts: letters are raised, ñ included, while the
  // hyphen, the blank and the apostrophe are dropped and & is kept.
  Teclear(rfc, QStringLiteral("abc-123 ñ'&"));
  EXPECT_EQ(rfc->text(), QStringLiteral("ABC123Ñ&"));

  QLineEdit* nombre = Caja("txtNombre");
  nombre->setFocus();
  // setText bypasses the keyboard, so what is cleaned here is cleaned by leaving the box.
  // Brackets, points, slashes, the bar and the degree sign go; the comma and the blanks stay,
  // which is why two blanks remain where the bar stood and one at the end.
  nombre->setText(QStringLiteral("ACME (MÉXICO), S.A. de C.V. 1/2 | 3° \\"));
  Caja("txtCalle")->setFocus();
  EXPECT_EQ(nombre->text(), QStringLiteral("ACME MÉXICO, SA de CV 12  3 "));

  QLineEdit* limite = Caja("txtMaximaFacturacionAnual");
  limite->setFocus();
  limite->clear();
  // The comma is turned into a decimal point and the letter is refused, giving 12.5.
  Teclear(limite, QStringLiteral("12,5a"));
  EXPECT_EQ(limite->text(), QStringLiteral("12.5"));
  limite->clear();
  // Leaving the box empty writes a formatted zero into it.
  Caja("txtCalle")->setFocus();
  EXPECT_EQ(limite->text(), QStringLiteral("$0.00"));
}

TEST_F(frmABM_EmpresaTest, LegendButtonsAppendOnceAndClear) {
  Abrir();
  Pulsar(*v, 6);
  auto* leyenda = Control<QPlainTextEdit>(*v, QStringLiteral("txtLeyenda"));
  leyenda->clear();
  Boton("Command1")->click();
  // The second click finds the phrase already in the text and adds nothing.
  Boton("Command1")->click();
  EXPECT_EQ(leyenda->toPlainText(), QStringLiteral(" - Efectos fiscales al pago"));
  Boton("Command3")->click();
  EXPECT_EQ(leyenda->toPlainText(), QStringLiteral(" - Efectos fiscales al pago - Impuesto retenido de conformidad con la "
                                                   "Ley del Impuesto al Valor Agregado"));
  // The phrase is here in capitals and without the leading dash, so the search for it must ignore
  // case and must not count on the separator.
  leyenda->setPlainText(QStringLiteral("PAGO EN UNA SOLA EXHIBICIÓN. EFECTOS FISCALES AL PAGO"));
  Boton("Command1")->click();
  EXPECT_EQ(leyenda->toPlainText(), QStringLiteral("PAGO EN UNA SOLA EXHIBICIÓN. EFECTOS FISCALES AL PAGO"));
  Boton("Command4")->click();
  EXPECT_EQ(leyenda->toPlainText(), QString());
}

TEST_F(frmABM_EmpresaTest, TheFiscalYearEndsTheDayBeforeTheSameDateAYearLater) {
  Abrir();
  Pulsar(*v, 6);
  // The first and third cases cross a leap day: a fixed 364 days from 1 March 2023 would end on 28
  // February 2024, and from 1 January 2020 on 30 December.
  const struct {
    QDate inicio, fin;
  } casos[] = {{QDate(2023, 3, 1), QDate(2024, 2, 29)}, {QDate(2021, 1, 1), QDate(2021, 12, 31)},
               {QDate(2020, 1, 1), QDate(2020, 12, 31)}};
  for (const auto& c : casos) {
    Fecha("dtInicioAñoFiscal")->setDate(c.inicio);
    Boton("cmdCalcularUnAño")->click();
    EXPECT_EQ(Fecha("dtFinAñoFiscal")->date(), c.fin);
  }
}

// Follows the order of the checks: RFC, name, regime, postal code, email, limits, dates, branch.
// Each step repairs just the datum last refused, so the next message proves that the former check
// now passes and which one comes after it.
TEST_F(frmABM_EmpresaTest, EveryCheckShowsItsTabAndFocusAndTheLimitsMustBeNumbers) {
  Abrir();
  EXPECT_EQ(Fecha("dtInicioAñoFiscal")->date(), QDate(1900, 1, 1)) << "browsing shows what is stored";
  Pulsar(*v, 6);
  // Dates never set: editing proposes the calendar year of the program's clock.
  EXPECT_EQ(Fecha("dtInicioAñoFiscal")->date(), QDate(2026, 1, 1));
  EXPECT_EQ(Fecha("dtFinAñoFiscal")->date(), QDate(2026, 12, 31));
  // Puts back the date that stands for one never set, so that the date check further down has
  // something to refuse.
  Fecha("dtInicioAñoFiscal")->setDate(QDate(1900, 1, 1));
  // Empties the log, presses accept and returns all the texts joined, so an unexpected second box
  // would break the comparison too.
  auto aceptar = [&] {
    dialogos->Limpiar();
    Pulsar(*v, 8);
    return dialogos->Textos().join(u'|');
  };
  // Starts from another tab, so that finding tab 0 afterwards proves the failed check switched to
  // it.
  Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(3);
  EXPECT_EQ(aceptar(), QStringLiteral("El RFC emisor es un dato OBLIGATORIO"));
  EXPECT_EQ(Pestana(), 0);
  EXPECT_EQ(v->focusWidget(), Caja("txtRFC"));
  Caja("txtRFC")->setText(QStringLiteral("VAL010101AB1"));
  // A name of blanks alone counts as missing.
  Caja("txtNombre")->setText(QStringLiteral("   "));
  EXPECT_EQ(aceptar(), QStringLiteral("El NOMBRE del emisor es un dato OBLIGATORIO"));
  EXPECT_EQ(v->focusWidget(), Caja("txtNombre"));
  Caja("txtNombre")->setText(QStringLiteral("VALDURA"));
  EXPECT_EQ(aceptar(), QStringLiteral("El RÉGIMEN FISCAL del emisor es un dato OBLIGATORIO"))
      << "the stored regime 0 is no regime";
  EXPECT_EQ(v->focusWidget(), Boton("cmdSelRegimenFiscal"));
  // The regime's Id lives in the box's tag property, which is what the check reads; setting it
  // directly spares the search dialog.
  Caja("txtId_Regimen_Fiscal")->setProperty("tag", QStringLiteral("3"));
  EXPECT_EQ(aceptar(), QStringLiteral("El CP es un dato obligatorio"));
  Caja("txtCP")->setText(QStringLiteral("58000"));
  EXPECT_EQ(aceptar(), QStringLiteral("Su Email es un dato obligatorio"));
  EXPECT_EQ(v->focusWidget(), Caja("txtEmail"));
  Caja("txtEmail")->setText(QStringLiteral("a@b.mx"));
  Caja("txtMaximaFacturacionAnual")->setText(QStringLiteral("1.2.3"));
  EXPECT_EQ(aceptar(), QStringLiteral("El Límite Anual no es un número válido"));
  EXPECT_EQ(Pestana(), 2);
  EXPECT_EQ(v->focusWidget(), Caja("txtMaximaFacturacionAnual"));
  Caja("txtMaximaFacturacionAnual")->setText(QString());
  // A thousands comma and a third decimal are accepted as a number; the rounding shows only in the
  // stored row at the end.
  Caja("txtMaximoPorFactura")->setText(QStringLiteral("1,500.555"));
  EXPECT_EQ(aceptar(), QStringLiteral("Las fechas de inicio y fin de año fiscal son datos obligatorios"));
  EXPECT_EQ(Caja("txtMaximaFacturacionAnual")->text(), QStringLiteral("0")) << "an empty limit becomes 0";
  EXPECT_EQ(Pestana(), 2);
  // There is no 29 February 2025. The end stored below is 28 February 2025, the day before 1
  // March, whereas QDate::addYears less one day would give the 27th.
  Fecha("dtInicioAñoFiscal")->setDate(QDate(2024, 2, 29));
  Boton("cmdCalcularUnAño")->click();
  Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(0);
  // One branch datum alone makes the rest of the branch required; with all of them empty the
  // branch is optional, as the final save shows.
  Caja("txtSucCalle")->setText(QStringLiteral("Juárez 1"));
  EXPECT_EQ(aceptar(), QStringLiteral("Si tiene sucursales, debe ingresar todos los datos requeridos"));
  EXPECT_EQ(Pestana(), 3);
  EXPECT_EQ(v->focusWidget(), Caja("txtSucCalle"));
  EXPECT_TRUE(v->EnEdicion());
  EXPECT_EQ(Directo(QStringLiteral("SELECT RFC FROM Empresa")), QString()) << "nothing saved yet";

  Caja("txtSucCalle")->clear();
  Caja("txtNombre")->setText(QStringLiteral("Ñandú O'Higgins"));
  dialogos->Limpiar();
  // One Yes for the confirmation. The refused attempts above needed none, because the checks run
  // before the question.
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("El registro se ha guardado correctamente."));
  // Joined into one text to check the whole row at once: still a single row with Id 1, the
  // apostrophe replaced by an acute accent, and 1,500.555 rounded to 1500.56, which is 15005600
  // ten-thousandths.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) || '|' || Id || '|' || Nombre || '|' || Id_RegimenFiscal || '|' || "
                                   "MaximoFacturacionAnual || '|' || MaximoPorFactura || '|' || FinAnioFiscal FROM Empresa")),
            QStringLiteral("1|1|Ñandú O´Higgins|3|0|15005600|2025-02-28 00:00:00"))
      << "the limit is kept at the configured decimals";
  EXPECT_EQ(Caja("txtMaximaFacturacionAnual")->text(), QStringLiteral("$0.00")) << "shown again as stored";
  EXPECT_EQ(Caja("txtMaximoPorFactura")->text(), QStringLiteral("$1,500.56"));
  EXPECT_EQ(Pestana(), 0);
  EXPECT_FALSE(v->EnEdicion());
}

// The issuer's RFC edited while documents are pending: one box names those sent with the former
// RFC, each with the service and RFC it was sent with, which settle it, and those whose row can't
// tell them; a save that keeps the RFC tells nothing.
TEST_F(frmABM_EmpresaTest, ANewRfcWithPendingDocumentsNamesThemInOneBox) {
  RegistrarArranque();  // the stamping kinds and what this window tells, as the program registers them
  Completar();
  // The last one's job text no longer tells its service and RFC (a row changed by hand).
  SqlDirecto(ruta, pendientes::Factura(42, QStringLiteral("Produccion"), QStringLiteral("VAL010101AB1")) +
                       pendientes::Recibo(7, QStringLiteral("Produccion"), QStringLiteral("VAL010101AB1")) +
                       pendientes::Factura(44, QString(), QString()));
  const QString guardado = QStringLiteral("El registro se ha guardado correctamente.");
  Abrir();
  Pulsar(*v, 6);
  // Changes something other than the RFC, so that a real save goes through without calling for the
  // notice.
  Caja("txtCalle")->setText(QStringLiteral("Madero 5"));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"),
                                             guardado}))
      << "the RFC kept: nothing to tell";

  Pulsar(*v, 6);
  Caja("txtRFC")->setText(QStringLiteral("VAL010101AB2"));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // The notice only informs: the new RFC is stored all the same.
  EXPECT_EQ(Directo(QStringLiteral("SELECT RFC FROM Empresa")), QStringLiteral("VAL010101AB2"));
  // The order matters: the question, then the notice, then the word that it was saved. Folios are
  // padded to eight digits after their series, so 42 reads A00000042, and document 44, without
  // service or RFC, gets the line that says they aren't known.
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"),
                         QStringLiteral("Estos documentos se enviaron a timbrar con otro servicio del PAC o con otro RFC "
                                        "del emisor que los de ahora, y su timbrado sigue sin confirmar:\r\n\r\n"
                                        "- la factura A00000042: servicio de producción, RFC VAL010101AB1\r\n"
                                        "- el recibo de pago P00000007: servicio de producción, RFC VAL010101AB1\r\n"
                                        "- la factura A00000044: no se sabe a qué servicio ni con qué RFC se envió\r\n\r\n"
                                        "Cada uno se confirmará o se descartará con el servicio y el RFC con los que se "
                                        "envió, no con los de ahora; mientras tanto su folio queda reservado. Los que no "
                                        "dicen con qué servicio ni RFC se enviaron quedan pendientes hasta que el PAC "
                                        "devuelva su timbre: ninguna respuesta de que no lo tiene los descarta."),
                         guardado}));
}

TEST_F(frmABM_EmpresaTest, TheRegimeIsPickedFromTheCatalogue) {
  SqlDirecto(ruta, SqlCatalogosDePrueba());
  // The expected text is read from the catalogue itself, so the test doesn't depend on how the
  // regime is worded there.
  const QString regimen = Directo(QStringLiteral("SELECT Codigo || ' - ' || Regimen FROM RegimenFiscal WHERE Codigo = '601'"));
  Completar();
  Abrir();
  EXPECT_EQ(Caja("txtId_Regimen_Fiscal")->property("tag").toString(), QStringLiteral("3"));
  Pulsar(*v, 6);
  // The handler must be set before the click, which doesn't return until the modal dialog is
  // closed. Button 0 of the dialog takes the current row and button 1 cancels.
  AlMostrarModal([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de Búsqueda de Regímenes fiscales"));
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    g->setFilaActual(g->BuscarFila(QStringLiteral("601"), 1, 2));
    Pulsar(d, 0);
  });
  Boton("cmdSelRegimenFiscal")->click();
  EXPECT_EQ(Caja("txtId_Regimen_Fiscal")->text(), regimen);
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // Joining by Id proves that the catalogue row's Id is what gets stored, not the code shown to
  // the user.
  EXPECT_EQ(Directo(QStringLiteral("SELECT r.Codigo FROM Empresa e JOIN RegimenFiscal r ON r.Id = e.Id_RegimenFiscal")),
            QStringLiteral("601"));
  // Cancelling the search empties the regime, which the check then refuses.
  Pulsar(*v, 6);
  AlMostrarModal([](QDialog& d) { Pulsar(d, 1); });
  Boton("cmdSelRegimenFiscal")->click();
  EXPECT_EQ(Caja("txtId_Regimen_Fiscal")->text(), QString());
  dialogos->Limpiar();
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El RÉGIMEN FISCAL del emisor es un dato OBLIGATORIO")});
}

TEST_F(frmABM_EmpresaTest, TheLogoIsChosenShownAndDropped) {
  Completar();
  // The blank and the ñ check that such a path survives the dialog, the database and the loading
  // of the picture.
  const QString imagen = Datos() + QStringLiteral("/logo año.jpg");
  QImage i(32, 40, QImage::Format_RGB32);
  i.fill(Qt::darkGreen);
  ASSERT_TRUE(i.save(imagen, "JPG"));
  Abrir();
  auto* logo = Control<QLabel>(*v, QStringLiteral("imgLogo"));
  Pulsar(*v, 6);
  // Queues the path that the file dialog will give back; without a queued text the dialog counts
  // as cancelled, as used further down.
  dialogos->ResponderTexto(imagen);
  Boton("cmdSelCarpeta")->click();
  EXPECT_EQ(Caja("txtPath_Logo")->text(), imagen);
  EXPECT_FALSE(logo->pixmap().isNull());
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Directo(QStringLiteral("SELECT logo FROM Empresa")), imagen);

  // Reopened: the picture is loaded from the stored path.
  delete v;
  Abrir();
  EXPECT_FALSE(Control<QLabel>(*v, QStringLiteral("imgLogo"))->pixmap().isNull());
  // Cancelling the dialog drops the chosen path; the other button drops it too.
  Pulsar(*v, 6);
  Boton("cmdSelCarpeta")->click();
  EXPECT_EQ(Caja("txtPath_Logo")->text(), QString());
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("imgLogo"))->pixmap().isNull());
  // Chosen again so that Command2 has a path to drop.
  dialogos->ResponderTexto(imagen);
  Boton("cmdSelCarpeta")->click();
  Boton("Command2")->click();
  EXPECT_EQ(Caja("txtPath_Logo")->text(), QString());

  // A path whose file is gone shows without a picture.
  QFile::remove(imagen);
  delete v;
  Abrir();
  // The path stays in the box even though its file can't be loaded, so it isn't lost on the next
  // save.
  EXPECT_EQ(Caja("txtPath_Logo")->text(), imagen);
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("imgLogo"))->pixmap().isNull());
}

TEST_F(frmABM_EmpresaTest, WithoutTheRowOnlyNewShowsAndItCreatesRowOne) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Empresa"));
  Abrir();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se han encontrado registros en el Sistema.")});
  EXPECT_FALSE(::Boton(*v, 5)->isHidden());
  EXPECT_TRUE(::Boton(*v, 6)->isHidden());
  // Pressing new swaps the two buttons: 6 comes back and 5 goes, the layout of a window that has
  // its row.
  Pulsar(*v, 5);
  EXPECT_FALSE(::Boton(*v, 6)->isHidden());
  EXPECT_TRUE(::Boton(*v, 5)->isHidden());
  Caja("txtRFC")->setText(QStringLiteral("VAL010101AB1"));
  Caja("txtNombre")->setText(QStringLiteral("VALDURA"));
  Caja("txtId_Regimen_Fiscal")->setProperty("tag", QStringLiteral("3"));
  Caja("txtCP")->setText(QStringLiteral("58000"));
  Caja("txtEmail")->setText(QStringLiteral("a@b.mx"));
  dialogos->Responder(R::Si);
  Pulsar(*v, 8);
  // group_concat would list a second row if there were one, so this proves both the single row and
  // its Id 1. The dates were never touched by the test.
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Id || ':' || RFC || ':' || InicioAnioFiscal || ':' || "
                                   "FinAnioFiscal) FROM Empresa")),
            QStringLiteral("1:VAL010101AB1:2026-01-01 00:00:00:2026-12-31 00:00:00"))
      << "the proposed calendar year is saved";
}

} // namespace
