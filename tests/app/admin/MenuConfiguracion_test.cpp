// The main window's "Set Up" and "Certificados y Folios" entries open the setup windows; the
// setup window's logo button brings the issuer window up on its logo tab; the balance query
// without the library says what is missing.
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "issuing/SaldoTimbres.h"
#include "platform/SelvarLib.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace {

// Runs the real main window with user 1 logged in. That window is reached through a static
// accessor and would outlive a test, so TearDown unloads it before the base class clears up.
class MenuConfiguracionTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
  // Finds an open child window by the object name of the widget inside its MDI frame; a frame may
  // have no widget yet. Returns nullptr when the window is not open, so check that before
  // dereferencing the result.
  static QWidget* Abierta(frmMain& w, const QString& nombre) {
    for (QMdiSubWindow* s : w.Area()->subWindowList())
      if (s->widget() && s->widget()->objectName() == nombre) return s->widget();
    return nullptr;
  }
};

TEST_F(MenuConfiguracionTest, TheArchivoEntriesOpenTheSetupWindows) {
  frmMain& w = frmMain::Instancia();
  // The balance query has no menu action of its own in this window.
  EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("SaldoTimbres")), nullptr);
  const std::tuple<const char*, const char*, const char*, const char*> entradas[] = {
      {"SetUp", "Set Up", "frmSetUp", "Set Up"},
      {"Acuses", "Certificados y Folios", "frmConfiguracionFolios", "Configuración de Folios y Certificados"}};
  for (const auto& [accion, texto, ventana, titulo] : entradas) {
    SCOPED_TRACE(accion);
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(accion));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromUtf8(texto));
    EXPECT_TRUE(a->isEnabled());
    w.Elegir(QString::fromLatin1(accion));
    QWidget* v = Abierta(w, QString::fromLatin1(ventana));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QString::fromUtf8(titulo));
  }
  // Neither window may greet the user with a message box on opening.
  EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();

  // "Imágen del Logo": the issuer window on its "Logo" tab.
  Control<QPushButton>(*Abierta(w, QStringLiteral("frmSetUp")), QStringLiteral("Command1"))->click();
  QWidget* empresa = Abierta(w, QStringLiteral("frmABM_Empresa"));
  ASSERT_NE(empresa, nullptr);
  // Tabs count from 0, so the logo is on the third one. The setup window must stay open behind the
  // issuer's.
  EXPECT_EQ(Control<QTabWidget>(*empresa, QStringLiteral("SSTab1"))->currentIndex(), 2);
  EXPECT_NE(Abierta(w, QStringLiteral("frmSetUp")), nullptr);
}

TEST_F(MenuConfiguracionTest, WithoutTheLibraryTheBalanceSaysSo) {
  // Points the library at a path that does not exist; the setting is global, so it is put back
  // right after the query, before anything is checked.
  Selvar::EstablecerBiblioteca(Datos() + QStringLiteral("/no-existe.so"));
  const QString texto = ConsultarSaldoTimbres();
  Selvar::EstablecerBiblioteca({});
  EXPECT_TRUE(texto.contains(QStringLiteral("no-existe.so"))) << texto.toStdString();
}

} // namespace
