// The upgrade of an older database as the program opens it: a window is on screen from before the
// backup starts until the upgrade ends, saying the file, the versions and the stage; the result is
// said once it has gone. Real SQLite files, the window offscreen.
#include "../support/BaseVersion1.h"
#include "../support/EntornoPrueba.h"

#include "core/ArchivosINI.h"
#include "core/gui/frmActualizacionDeBase.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

class ActualizacionVisibleTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    // As the program's start registers it.
    EstablecerActualizacionVisible(frmActualizacionDeBase::Actualizar);
  }
  void TearDown() override {
    EstablecerActualizacionVisible({});
    EntornoPrueba::TearDown();
  }
  static QWidget* Ventana() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == u"frmActualizacionDeBase" && w->isVisible()) return w;
    return nullptr;
  }
};

TEST_F(ActualizacionVisibleTest, TheWindowIsShownWhileItWorksAndTheResultSaidAfter) {
  const QString ruta = Datos() + QStringLiteral("/antigua.db");
  ASSERT_EQ(CrearBaseVersion1(ruta), QString());
  // Enough stored files for the work to take a while.
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
                                  "INSERT INTO Ventas (Id, Comprobante, Status, Archivo_XML) SELECT i, 'FACTURA', 'ACTIVO', "
                                  "randomblob(100000) FROM n;"));
  // What the user sees, looked at as the event loop turns during the upgrade.
  QStringList titulos, bases, etapas;
  int vistas = 0, modal = 0;
  QTimer mirada;
  QObject::connect(&mirada, &QTimer::timeout, [&] {
    if (QWidget* w = Ventana()) {
      ++vistas;
      modal += QApplication::activeModalWidget() == w || w->windowModality() == Qt::ApplicationModal;
      titulos << w->windowTitle();
      bases << w->findChild<QLabel*>(QStringLiteral("lblBase"))->text();
      etapas << w->findChild<QLabel*>(QStringLiteral("lblEtapa"))->text();
    }
  });
  mirada.start(1);
  dialogos->Limpiar();
  EXPECT_TRUE(EsBaseValida(ruta));
  mirada.stop();
  ASSERT_GT(vistas, 0);
  titulos.removeDuplicates();
  bases.removeDuplicates();
  EXPECT_EQ(titulos, QStringList{QStringLiteral("Actualización de la base de datos")});
  EXPECT_EQ(modal, vistas) << "nothing else of the program can be used meanwhile";
  EXPECT_EQ(bases, QStringList{QStringLiteral("Actualizando la base de datos %1 de la versión 1 a la %2 de este programa. "
                                              "Con muchos datos puede tardar varios minutos: no apague el equipo.")
                                   .arg(ruta)
                                   .arg(VersionDelPrograma())});
  EXPECT_TRUE(etapas.filter(QStringLiteral("Haciendo el respaldo de la base de datos en ")).size() +
                  etapas.filter(QStringLiteral("Actualizando la estructura")).size() >
              0)
      << etapas.join(u'\n').toStdString();
  // Gone before the result is said, which names the backup.
  EXPECT_EQ(Ventana(), nullptr);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("La base de datos %1 se actualizó de la versión 1 a la %2. La copia anterior quedó en %1.v1.respaldo.")
                .arg(ruta)
                .arg(VersionDelPrograma()));
}

TEST_F(ActualizacionVisibleTest, ADatabaseAlreadyCurrentOpensWithoutAWindow) {
  const QString ruta = CopiarPlantilla(QStringLiteral("al_dia.db"));
  bool vista = false;
  QTimer mirada;
  QObject::connect(&mirada, &QTimer::timeout, [&] { vista = vista || Ventana(); });
  mirada.start(0);
  dialogos->Limpiar();
  EXPECT_TRUE(EsBaseValida(ruta));
  EXPECT_FALSE(vista);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// The window cannot be closed while the upgrade runs: closing it would not stop the work.
TEST_F(ActualizacionVisibleTest, TheWindowIgnoresClosingWhileTheUpgradeRuns) {
  frmActualizacionDeBase w(QStringLiteral("/datos/emisor.db"), 15, 17);
  w.show();
  w.MostrarEtapa(QStringLiteral("Haciendo el respaldo"), 250, 1000);
  EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("pbAvance"))->value(), 250);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  w.MostrarEtapa(QStringLiteral("Revisando la base de datos actualizada"), 0, 0);
  EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("pbAvance"))->maximum(), 0);
}

}  // namespace
