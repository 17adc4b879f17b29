// The main window's "Reportes" menu opens each report window once.
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "support/EntornoPrueba.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// Triggers each report entry of the main window's menu twice and checks, by object name and in
// opening order, which subwindows are then open; the fixture loads user 1 beforehand and unloads
// the main window after each test.
class MenuReportesTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>();
    // A fatal failure here keeps the test body from running without a loaded user.
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
};

TEST_F(MenuReportesTest, CadaEntradaAbreUnaSolaVezSuVentana) {
  frmMain& m = frmMain::Instancia();
  m.show();
  const std::pair<const char*, const char*> entradas[] = {
      {"ResumenDeVentas", "frmRptResumenDeVentas"},
      {"ArticulosVendidos", "frmRptArticulosVendidos"},
      {"VentasMensuales", "frmRptVentasMensuales"},
      {"VentasPorClientes", "frmRptVentasPorClientes"},
      {"ListasDePreciosPresupuestos", "frmRptListasDePrecios"},
  };
  // Grows by one name per entry while the windows stay open, so each pass also checks that the
  // earlier ones remain.
  QStringList esperadas;
  for (const auto& [entrada, ventana] : entradas) {
    auto* accion = m.findChild<QAction*>(QString::fromLatin1(entrada));
    ASSERT_NE(accion, nullptr) << entrada;
    EXPECT_TRUE(accion->isEnabled()) << entrada;
    accion->trigger();
    // The second trigger must add nothing: after two entries the list holds two names, not four.
    accion->trigger();
    esperadas << QString::fromLatin1(ventana);
    QApplication::processEvents();
    QStringList abiertas;
    for (QMdiSubWindow* s : m.Area()->subWindowList()) abiertas << s->widget()->objectName();
    EXPECT_EQ(abiertas, esperadas) << entrada;
  }
  // Salir closes the window with its frame.
  QWidget* ultima = m.Area()->activeSubWindow()->widget();
  ultima->findChild<QPushButton*>(QStringLiteral("cmdSalir"))->click();
  QApplication::processEvents();
  // Five entries less the one just closed.
  EXPECT_EQ(m.Area()->subWindowList().size(), 4);
}

} // namespace
