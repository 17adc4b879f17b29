// The main window reaches every master-data window from its menu, and customers from its toolbar.
#include "../support/EntornoPrueba.h"

#include "core/Usuarios.h"
#include "core/gui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Clicks the main window's master-data entries and compares the windows open in its MDI area with
// the list that should be there. The fixture prepares the application, a test database and user 1
// as the current user before a test asks for the main window. Abiertas turns the area's subwindows
// into object names, so a test can compare names and their order in one step.
class MenuMaestrosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    // The main window is dealt with before the base tear-down, while the environment it was built
    // on still stands.
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
  QStringList Abiertas(frmMain& m) {
    // Events still queued by a click are handled first, so the list shows the settled state.
    QApplication::processEvents();
    QStringList r;
    for (QMdiSubWindow* s : m.Area()->subWindowList()) r << s->widget()->objectName();
    return r;
  }
};

TEST_F(MenuMaestrosTest, EveryEntryOpensOneInstanceOfItsWindow) {
  frmMain& m = frmMain::Instancia();
  m.show();
  const std::pair<const char*, const char*> entradas[] = {
      {"Clientes", "frmABM_Clientes"},
      {"Empresa", "frmABM_Empresa"},
      {"FormasDePago", "frmABM_FormasDePago"},
      {"CondicionesDePago", "frmABM_CondicionesDePago"},
      {"Articulos", "frmABM_Articulos"},
  };
  QStringList esperadas;
  for (const auto& [entrada, ventana] : entradas) {
    auto* accion = m.findChild<QAction*>(QString::fromLatin1(entrada));
    ASSERT_NE(accion, nullptr) << entrada;
    EXPECT_TRUE(accion->isEnabled()) << entrada;
    accion->trigger();
    // The second click must find the window already open. esperadas grows by one name per entry,
    // so after both clicks on Empresa the list has two names, and a duplicate window would make it
    // three.
    accion->trigger();
    esperadas << QString::fromLatin1(ventana);
    EXPECT_EQ(Abiertas(m), esperadas) << entrada;
    EXPECT_EQ(m.Area()->activeSubWindow()->widget()->objectName(), QString::fromLatin1(ventana));
  }
  // The toolbar's customers button brings the open window forward.
  m.Toolbar1_ButtonClick(QStringLiteral("Clientes"));
  EXPECT_EQ(Abiertas(m), esperadas);
  EXPECT_EQ(m.Area()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmABM_Clientes"));
}

} // namespace
