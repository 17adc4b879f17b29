/*
 * Checks the window helpers on real widgets: clearing controls, filtering typed keys, selecting
 * text on focus, and loading Qt's Spanish texts. Each test builds its own widgets, calls a helper
 * on a whole window or on one control, then reads the widgets back. The fixture sets up the base
 * environment and then the Qt application, since no widget can be built without one. Messages
 * raised while clearing are read from the shared dialogos recorder, which shows whether a control
 * was rejected. The last test uses the real dialog layer instead and drives its modal dialog from
 * a timer.
 */
#include "../support/EntornoPrueba.h"

#include "core/General.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/MensajesQt.h"
#include "support/Pantalla.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

// Types each character as a key press carrying it (non-ASCII included), as a keyboard does.
void Teclear(QWidget* w, const QString& texto) {
  // The key code is 0, so the character travels only in the event's text. sendEvent delivers at
  // once, so one character is fully handled before the next is sent.
  for (const QChar c : texto) {
    QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &pulsa);
    QKeyEvent suelta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &suelta);
  }
}

class VentanasTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
  }
};

TEST_F(VentanasTest, LimpiarControlResetsEachKind) {
  QWidget ventana;
  auto* texto = new QLineEdit(QStringLiteral("algo"), &ventana);
  texto->setObjectName(QStringLiteral("txtAlgo"));
  auto* etiqueta = new QLabel(QStringLiteral("borrar"), &ventana);
  etiqueta->setObjectName(QStringLiteral("lblDato"));
  auto* fija = new QLabel(QStringLiteral("Código:"), &ventana);
  fija->setObjectName(QStringLiteral("lblFija"));
  // Same kind of control as lblDato, which must end up empty: the tag property is what keeps this
  // text.
  fija->setProperty("tag", QStringLiteral("NoBorrar"));
  auto* casilla = new QCheckBox(&ventana);
  casilla->setObjectName(QStringLiteral("chkCasilla"));
  casilla->setChecked(true);
  auto* lista = new QComboBox(&ventana);
  lista->setObjectName(QStringLiteral("cboLista"));
  lista->addItems({QStringLiteral("01 - Uno"), QStringLiteral("02 - Dos")});
  // Selects the second item, so that ending at -1 proves the selection was dropped and not just
  // moved to the first item.
  lista->setCurrentIndex(1);
  auto* editable = new QComboBox(&ventana);
  editable->setObjectName(QStringLiteral("cboEditable"));
  editable->setEditable(true);
  // This combo has no items and its index is already -1, so only the typed text can show that it
  // was cleared.
  editable->setEditText(QStringLiteral("escrito"));
  auto* grilla = new QTableWidget(3, 2, &ventana);
  grilla->setObjectName(QStringLiteral("vsGrilla"));
  grilla->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
  auto* fecha = new QDateEdit(QDate(2001, 1, 1), &ventana);
  fecha->setObjectName(QStringLiteral("dtpFecha"));
  auto* pestanas = new QTabWidget(&ventana);
  pestanas->setObjectName(QStringLiteral("SSTab1"));
  pestanas->addTab(new QWidget, QStringLiteral("uno"));
  pestanas->addTab(new QWidget, QStringLiteral("dos"));
  pestanas->setCurrentIndex(1);

  LimpiarControles(&ventana);
  EXPECT_EQ(texto->text(), QString());
  EXPECT_EQ(etiqueta->text(), QString());
  EXPECT_EQ(fija->text(), QStringLiteral("Código:"));
  EXPECT_FALSE(casilla->isChecked());
  EXPECT_EQ(lista->currentIndex(), -1);
  EXPECT_EQ(lista->count(), 2) << "the items stay";
  EXPECT_EQ(editable->currentText(), QString());
  EXPECT_EQ(grilla->rowCount(), 0);
  EXPECT_EQ(grilla->horizontalHeaderItem(1)->text(), QStringLiteral("B")) << "the header stays";
  // A date is not emptied: 2001-01-01 gives way to the day of kAhoraDePrueba.
  EXPECT_EQ(fecha->date(), kAhoraDePrueba.date());
  EXPECT_EQ(pestanas->currentIndex(), 0);
  // Must come before the spin box below, whose message would be counted here.
  EXPECT_TRUE(dialogos->Mostrados().empty());

  QSpinBox numero;
  // A spin box is a kind the helper does not support, so it is reported in a message ending with
  // the control's Qt class name.
  LimpiarControl(&numero);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Falta definir compatibilidad"));
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("Este procedimiento no soporta el tipo de control indicado.\rSu código de identificación es:QSpinBox"));
}

TEST_F(VentanasTest, KeyFiltersWorkOnTypedText) {
  QWidget ventana;
  auto* importe = new QLineEdit(&ventana);
  auto* codigo = new QLineEdit(&ventana);
  // The window's filter has to reach the controls inside it. In importe, "12,5a'0" gets a point
  // for the comma and loses the letter and the apostrophe, giving "12.50"; in codigo, "o'ñé-1"
  // loses the apostrophe and turns to capitals.
  AplicarFiltroVentana(&ventana, SinComillas);
  AplicarFiltroTeclas(importe, SoloDecimales);
  AplicarFiltroTeclas(codigo, TeclaMayuscula);
  Teclear(importe, QStringLiteral("12,5a'0"));
  Teclear(codigo, QStringLiteral("o'ñé-1"));
  EXPECT_EQ(importe->text(), QStringLiteral("12.50"));
  EXPECT_EQ(codigo->text(), QStringLiteral("OÑÉ-1"));
}

TEST_F(VentanasTest, TextIsSelectedOnFocus) {
  QWidget ventana;
  auto* a = new QLineEdit(QStringLiteral("uno"), &ventana);
  auto* b = new QLineEdit(QStringLiteral("dos"), &ventana);
  SeleccionarTextoAlEntrar(&ventana);
  ventana.show();
  // Keyboard focus is only given inside the active window, so this comes before focus moves from a
  // to b.
  QApplication::setActiveWindow(&ventana);
  a->setFocus();
  b->setFocus();
  // The selection comes from the event loop: turned until it shows, bounded.
  (void)QTest::qWaitFor([&] { return !b->selectedText().isEmpty(); }, 10000);
  EXPECT_EQ(b->selectedText(), QStringLiteral("dos"));
}

// Qt's own dialogs speak Spanish once the program has loaded Qt's translations: the folder dialog
// that the real dialog layer opens, and the standard buttons. The Spanish texts are those of
// Qt's qtbase_es catalogue (qt6-translations-l10n).
TEST_F(VentanasTest, QtsOwnDialogsAndButtonsAreInSpanish) {
  ASSERT_TRUE(CargarTraduccionesDeQt()) << "Qt's Spanish translations (qt6-translations-l10n) are not installed";
  MensajesQt reales;
  QString verEn, elegir, cancelar, titulo;
  // Read and closed as soon as it is shown.
  QTimer reloj;
  // SeleccionarCarpeta blocks in the dialog's own event loop, so the test can only reach the open
  // dialog from a timer firing inside that loop. Ticks that come before the dialog is visible do
  // nothing and leave it to the next one.
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    auto* archivos = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!archivos || !archivos->isVisible()) return;
    // Stopped first, so that no further tick can enter here while the dialog is being captured and
    // closed.
    reloj.stop();
    titulo = archivos->windowTitle();
    verEn = archivos->labelText(QFileDialog::LookIn);
    elegir = archivos->labelText(QFileDialog::Accept);
    cancelar = archivos->labelText(QFileDialog::Reject);
    CapturarVentana(*archivos, QStringLiteral("dialogo_de_carpeta"));
    // Rejecting ends the blocked call, which then returns the empty string expected below.
    archivos->reject();
  });
  reloj.start(5);
  EXPECT_EQ(reales.SeleccionarCarpeta(QStringLiteral("Carpeta de comprobantes"), Datos()), QString());
  EXPECT_EQ(titulo, QStringLiteral("Carpeta de comprobantes"));
  EXPECT_EQ(verEn, QStringLiteral("Ver en:"));
  EXPECT_EQ(elegir, QStringLiteral("&Seleccionar"));
  EXPECT_EQ(cancelar, QStringLiteral("Cancelar"));

  QDialogButtonBox botones(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  const std::pair<QDialogButtonBox::StandardButton, const char*> casos[] = {
      {QDialogButtonBox::Ok, "Aceptar"}, {QDialogButtonBox::Cancel, "Cancelar"}, {QDialogButtonBox::Open, "Abrir"}};
  // button() finds only buttons the box was built with, so a new case also needs its flag in the
  // constructor above.
  for (const auto& [boton, texto] : casos) EXPECT_EQ(botones.button(boton)->text(), QString::fromUtf8(texto)) << texto;
  // The file dialog's refusal of a folder that is not there.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog",
                                        "%1\nDirectory not found.\nPlease verify the correct directory name was given."),
            QStringLiteral("%1\nDirectorio no encontrado.\nVerifique que el nombre del directorio es correcto."));
}

} // namespace
