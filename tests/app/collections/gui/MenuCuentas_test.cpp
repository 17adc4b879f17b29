// The main window's "Cuentas por Cobrar" entry and its "CxC" toolbar button open the receivables
// control once.
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "support/EntornoPrueba.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class MenuCuentasTest : public EntornoPrueba {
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
};

TEST_F(MenuCuentasTest, LaEntradaYElBotonAbrenUnaVezElControlDeCuentas) {
  frmMain& m = frmMain::Instancia();
  m.show();
  auto* accion = m.findChild<QAction*>(QStringLiteral("CuentasPorCobrar"));
  ASSERT_NE(accion, nullptr);
  EXPECT_TRUE(accion->isEnabled());
  accion->trigger();
  QApplication::processEvents();
  ASSERT_EQ(m.Area()->subWindowList().size(), 1);
  EXPECT_EQ(m.Area()->subWindowList()[0]->widget()->objectName(), QStringLiteral("frmCtrlCxC"));
  // The toolbar button brings the open window forward rather than a second one.
  m.Area()->subWindowList()[0]->close();
  QApplication::processEvents();
  auto* boton = m.findChild<QAction*>(QStringLiteral("Toolbar1_CxC"));
  ASSERT_NE(boton, nullptr);
  EXPECT_EQ(boton->toolTip(), QStringLiteral("Cuenta por Cobrar"));
  boton->trigger();
  boton->trigger();
  QApplication::processEvents();
  ASSERT_EQ(m.Area()->subWindowList().size(), 1);
  EXPECT_EQ(m.Area()->subWindowList()[0]->widget()->objectName(), QStringLiteral("frmCtrlCxC"));
}

} // namespace
