/*
 * Checks the information windows and the help menu that opens them without launching a browser:
 * EstablecerAbridor replaces the function that opens addresses with one that records them in a
 * list. The distributor's address lives in the Config table, and the tests rewrite it by SQL
 * before building the window that shows it. Controls are found by object name and clicked as a
 * user would. The replacement opener outlives the test that sets it, so it must be removed before
 * the list it writes to is destroyed.
 */
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/Usuarios.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmExplicacion.h"
#include "core/gui/frmHelpDesck.h"
#include "core/gui/frmMain.h"
#include "core/gui/frmPac.h"
#include "core/gui/frmPromocion.h"
#include "core/gui/frmSplash.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class InformacionTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    // Qt needs an application object before the first widget is built.
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    EstablecerAbridor([this](const QUrl& url) {
      abiertos << url;
      return true;
    });
  }
  void TearDown() override {
    // The opener captured this fixture, so it is removed while the fixture still exists. The
    // explanation window is one shared instance; unloading it keeps its texts from reaching the
    // next test.
    EstablecerAbridor({});
    frmExplicacion::Descargar();
    EntornoPrueba::TearDown();
  }
  // Only changes an existing WEB_DISTRIBUIDOR row; it adds none. The value goes between
  // apostrophes as it is, so it must not contain one.
  void Web(const QString& valor) {
    SqlDirecto(ruta, QStringLiteral("UPDATE Config SET Valor = '%1' WHERE Clave = 'WEB_DISTRIBUIDOR'").arg(valor));
  }
  QString ruta;
  QList<QUrl> abiertos;
};

TEST(AbrirDireccionWeb, OnlyHttpAndHttpsAddresses) {
  QList<QUrl> abiertos;
  EstablecerAbridor([&](const QUrl& url) {
      abiertos << url;
      return true;
    });
  const struct {
    const char* direccion;
    const char* abre; // nullptr: not opened
  } casos[] = {
      {"https://distribuidor.example.mx/soporte", "https://distribuidor.example.mx/soporte"},
      {" http://distribuidor.example.mx ", "http://distribuidor.example.mx"},
      {"www.distribuidor.example.mx", "http://www.distribuidor.example.mx"},
      {"file:///etc/passwd", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"ftp://distribuidor.example.mx", nullptr},
      {"javascript:alert(1)", nullptr},
      {"", nullptr},
  };
  for (const auto& c : casos) {
    abiertos.clear();
    EXPECT_EQ(AbrirDireccionWeb(QString::fromLatin1(c.direccion)), c.abre != nullptr) << c.direccion;
    EXPECT_EQ(abiertos, c.abre ? QList<QUrl>{QUrl(QString::fromLatin1(c.abre))} : QList<QUrl>{}) << c.direccion;
  }
  EstablecerAbridor({});
}

TEST_F(InformacionTest, AboutCaptionCarriesTheVersion) {
  EXPECT_EQ(frmSplash::Titulo(2, 3, 105), QStringLiteral("KORVEX CFDI CxC - Ver.2.3.105"));
  EXPECT_EQ(frmSplash::Titulo(1, 0, 42), QStringLiteral("KORVEX CFDI CxC - Ver.1.0.42"));
  frmSplash w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("KORVEX CFDI CxC - Ver." QUENTA_VERSION_TEXT));
  EXPECT_EQ(w.size(), QSize(Twips(11190), Twips(4995)));
}

TEST_F(InformacionTest, HelpDeskShowsAndOpensTheDistributorsAddress) {
  // A value of spaces alone counts as not set, so the window falls back to its default address.
  Web(QStringLiteral("  "));
  {
    frmHelpDesck w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Distribuidor autorizado Korvex CFDI"));
    auto* url = Control<QPushButton>(w, QStringLiteral("lblUrl"));
    EXPECT_EQ(url->text(), QStringLiteral("https://www.example.com/"));
    url->click();
    EXPECT_EQ(abiertos, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/"))});
  }
  Web(QStringLiteral(" https://distribuidor.example.mx "));
  {
    frmHelpDesck w; // read again at each load
    abiertos.clear();
    Control<QPushButton>(w, QStringLiteral("lblUrl"))->click();
    EXPECT_EQ(Control<QPushButton>(w, QStringLiteral("lblUrl"))->text(), QStringLiteral("https://distribuidor.example.mx"));
    EXPECT_EQ(abiertos, QList<QUrl>{QUrl(QStringLiteral("https://distribuidor.example.mx"))});
    // Shown first, because a window never shown is already invisible and the check on the closing
    // button would prove nothing.
    w.show();
    Control<QPushButton>(w, QStringLiteral("Command1"))->click();
    EXPECT_FALSE(w.isVisible());
  }
  // A configured local path is shown but never handed to the desktop.
  Web(QStringLiteral("/usr/bin/xterm"));
  frmHelpDesck w;
  abiertos.clear();
  // The refusal is silent: nothing is opened and no message appears.
  Control<QPushButton>(w, QStringLiteral("lblUrl"))->click();
  EXPECT_TRUE(abiertos.isEmpty());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(InformacionTest, ProviderWindow) {
  frmPac w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("PAC ECODEX"));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtPac"))->text(), QStringLiteral("ECODEX ®"));
  // Only the lengths of these two numbers are checked, so another value of the same length passes.
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtAutorizacion"))->text().size(), 5);
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCsd"))->text().size(), 20);
  // Read through the text property, which leaves the test independent of the label's widget class.
  EXPECT_EQ(Control<QWidget>(w, QStringLiteral("lblNota"))->property("text").toString(),
            QStringLiteral("Korvex CFDI integra los servicios del PAC autorizado SAT \" ECODEX\" para el timbrado de "
                           "comprobantes CFDI"));
  auto* ir = Control<QPushButton>(w, QStringLiteral("Command1"));
  EXPECT_EQ(ir->text(), QStringLiteral("Ir a Ecodex"));
  ir->click();
  EXPECT_EQ(abiertos, QList<QUrl>{QUrl(Control<QLineEdit>(w, QStringLiteral("txtUrl"))->text())});
}

TEST_F(InformacionTest, ExplanationKeepsItsLastTexts) {
  frmExplicacion& w = frmExplicacion::Instancia();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Explicacion"));
  w.setTitulo(QStringLiteral("Banco Ordenante Extranjero"));
  w.setExplicacion(QStringLiteral("Primera línea\r\nSegunda línea"));
  // Every call gives the same window, which is why texts set through one reference are still there
  // for the next caller.
  EXPECT_EQ(&frmExplicacion::Instancia(), &w);
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTitulo"))->text(), QStringLiteral("Banco Ordenante Extranjero"));
  // The text box turns the \r\n pair into a single \n.
  EXPECT_EQ(Control<QPlainTextEdit>(w, QStringLiteral("txtExplicacion"))->toPlainText(),
            QStringLiteral("Primera línea\nSegunda línea"));
}

TEST_F(InformacionTest, PromotionIsOnePicture) {
  frmPromocion w;
  // A picture that failed to load would leave a null pixmap.
  EXPECT_FALSE(Control<QLabel>(w, QStringLiteral("Image1"))->pixmap().isNull());
}

TEST_F(InformacionTest, HelpMenuOpensTheWindows) {
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain w;
  w.Elegir(QStringLiteral("About"));
  // The About window is a child of the main window and not modal, so Elegir returns while it is
  // still open. Choosing the entry again must reuse it, hence exactly one child afterwards.
  auto* acerca = w.findChild<frmSplash*>();
  ASSERT_NE(acerca, nullptr);
  EXPECT_TRUE(acerca->isVisible());
  EXPECT_FALSE(acerca->isModal());
  w.Elegir(QStringLiteral("About"));
  EXPECT_EQ(w.findChildren<frmSplash*>().size(), 1);

  QString titulo;
  // The PAC window is modal and is gone once Elegir returns, so its title has to be taken by a
  // callback while it is showing.
  AlMostrarModal([&](QDialog& d) { titulo = d.windowTitle(); });
  w.Elegir(QStringLiteral("PAC"));
  EXPECT_EQ(titulo, QStringLiteral("PAC ECODEX"));
  EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("PAC"))->isEnabled());
  EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("About"))->isEnabled());
  EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("HelpDesk"))->isEnabled());

  // The web entry opens only an http(s) address from the configuration.
  Web(QStringLiteral("file:///etc/passwd"));
  w.Activar();
  w.Elegir(QStringLiteral("PaginaWeb"));
  // The list is not cleared during this test, so the check also covers the About and PAC entries:
  // neither opened an address.
  EXPECT_TRUE(abiertos.isEmpty());
}

} // namespace
