// The balance window is reached from the Archivo menu like the other windows; without the
// library the answer names what is missing.
#include "../support/EntornoPrueba.h"

#include "core/Usuarios.h"
#include "issuing/SaldoTimbres.h"
#include "platform/SelvarLib.h"
#include "core/gui/frmMain.h"
#include "masterdata/Empresa.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The current user is loaded here, before a test builds the main window.
class MenuSaldoTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
};

TEST_F(MenuSaldoTest, ArchivoMenuOpensTheBalanceWindow) {
  Empresa e;
  ASSERT_TRUE(e.Cargar(1));
  // The blanks around the RFC are deliberate: the label must show it without them.
  e.setRFC(QStringLiteral(" EKU9003173C9 "));
  ASSERT_TRUE(e.Grabar());
  frmMain w;
  QAction* entrada = w.findChild<QAction*>(QStringLiteral("SaldoTimbres"));
  ASSERT_NE(entrada, nullptr);
  EXPECT_EQ(entrada->text(), QStringLiteral("Timbres Disponibles"));
  EXPECT_TRUE(entrada->isEnabled());
  // The entry is chosen by its object name, the same one used above to find the action, and not by
  // its visible text.
  w.Elegir(QStringLiteral("SaldoTimbres"));
  QWidget* ventana = nullptr;
  // The name is looked for on the inner widget, since the list holds the frames that the MDI area
  // puts around each window.
  for (QMdiSubWindow* s : w.Area()->subWindowList())
    if (s->widget() && s->widget()->objectName() == QLatin1String("frmSaldoTimbres")) ventana = s->widget();
  ASSERT_NE(ventana, nullptr);
  EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Timbres Disponibles"));
  auto* rfc = ventana->findChild<QLabel*>(QStringLiteral("lblRFC"));
  ASSERT_NE(rfc, nullptr);
  EXPECT_EQ(rfc->text(), QStringLiteral("RFC: EKU9003173C9"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(MenuSaldoTest, WithoutTheLibraryTheAnswerSaysSo) {
  Selvar::EstablecerBiblioteca(Datos() + QStringLiteral("/no-existe.so"));
  const QString texto = ConsultarSaldoTimbres();
  // The path belongs to the class and not to an object, so it is changed back before the check and
  // does not reach later tests.
  Selvar::EstablecerBiblioteca({});
  EXPECT_TRUE(texto.contains(QStringLiteral("no-existe.so"))) << texto.toStdString();
}

} // namespace
