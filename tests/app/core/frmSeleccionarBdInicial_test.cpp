/*
 * Drives the window where the user picks a database, through its real widgets and a list file on
 * disk. The fixture writes two template copies into that file first, because the window fills its
 * grid from the list when it is built. A click on a row puts its path in the text box, and the
 * button judges whatever the box holds. A refusal shows a message and leaves the window open with
 * RutaBD empty; an accepted choice sets RutaBD and ends the dialog with Accepted.
 */
#include "../support/EntornoPrueba.h"

#include "../support/BaseVersion1.h"
#include "core/ArchivosINI.h"
#include "core/Principal.h"
#include "core/gui/frmSeleccionarBdInicial.h"

#include <QFile>
#include <QLockFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class SeleccionTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    a = CopiarPlantilla(QStringLiteral("norte.db"));
    b = CopiarPlantilla(QStringLiteral("sur.db"));
    QFile f(ArchivoListaDeBases());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One path per line, ended by CR LF, in UTF-8. Grid rows follow this order, so norte.db is row
    // 0. The QFile closes as SetUp returns, before a window reads the list.
    f.write((a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n")).toUtf8());
  }
  QString a, b;
};

TEST_F(SeleccionTest, TheGridListsEveryDatabaseByFileName) {
  frmSeleccionarBdInicial w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Seleccionar Base de datos"));
  auto* grilla = w.findChild<QTableWidget*>(QStringLiteral("vsGrilla"));
  ASSERT_EQ(grilla->rowCount(), 2);
  // Column 1 holds the full path but is hidden; column 2 shows the bare file name.
  EXPECT_EQ(grilla->item(0, 1)->text(), a);
  EXPECT_EQ(grilla->item(0, 2)->text(), QStringLiteral("norte.db"));
  EXPECT_EQ(grilla->item(1, 2)->text(), QStringLiteral("sur.db"));
  EXPECT_TRUE(grilla->isColumnHidden(1));
  EXPECT_EQ(grilla->horizontalHeaderItem(2)->text(), QStringLiteral("Base de Datos"));
}

TEST_F(SeleccionTest, AClickChoosesAndTheButtonChecksTheChoice) {
  frmSeleccionarBdInicial w;
  w.show();
  auto* grilla = w.findChild<QTableWidget*>(QStringLiteral("vsGrilla"));
  auto* elegida = w.findChild<QLineEdit*>(QStringLiteral("txtBdElegida"));
  auto* boton = w.findChild<QPushButton*>(QStringLiteral("cmdIniciarSesion"));

  boton->click();
  elegida->setText(Datos() + QStringLiteral("/no-existe.db"));
  boton->click();
  const QString invalida = Datos() + QStringLiteral("/invalida.db");
  SqlDirecto(invalida, QStringLiteral("CREATE TABLE x (y)"));
  elegida->setText(invalida);
  boton->click();
  // Three clicks give four messages, because the invalid file is answered twice: once with its
  // path and once in general terms.
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("Debe seleccionar una base de datos para iniciar su sesión de trabajo."),
                         QStringLiteral("El archivo seleccionado no existe."),
                         QStringLiteral("El archivo %1 no es una base de datos válida para Valdura").arg(invalida),
                         QStringLiteral("El archivo seleccionado no es una base de datos válida de Korvex CFDI - Tresval.")}));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(RutaBD.isEmpty());

  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // table.
  const QRect celda = grilla->visualItemRect(grilla->item(1, 2));
  QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(elegida->text(), b);
  boton->click();
  EXPECT_EQ(RutaBD, b);
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A database of the list that cannot be used now (here another program is upgrading it) is told in
// its own one box; the window stays for another choice and the list is as it was.
TEST_F(SeleccionTest, ADatabaseRefusedForNowIsToldOnceAndTheWindowStays) {
  const QString antigua = Datos() + QStringLiteral("/antigua.db");
  ASSERT_EQ(CrearBaseVersion1(antigua), QString());
  const QByteArray lista = (a + QStringLiteral("\r\n") + antigua + QStringLiteral("\r\n")).toUtf8();
  QFile f(ArchivoListaDeBases());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(lista);
  f.close();
  // An upgrade under way is recognised by a lock on the database path plus .actualizando;
  // tryLock(0) takes it without waiting.
  QLockFile otro(antigua + QStringLiteral(".actualizando"));
  ASSERT_TRUE(otro.tryLock(0));

  frmSeleccionarBdInicial w;
  w.show();
  w.findChild<QLineEdit*>(QStringLiteral("txtBdElegida"))->setText(antigua);
  w.findChild<QPushButton*>(QStringLiteral("cmdIniciarSesion"))->click();
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("La base de datos %1 ya se está actualizando en otro programa. Espere a que "
                                       "termine y vuelva a abrirla; la base de datos no se modificó.")
                            .arg(antigua)});
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(RutaBD.isEmpty());
  QFile leida(ArchivoListaDeBases());
  ASSERT_TRUE(leida.open(QIODevice::ReadOnly));
  EXPECT_EQ(leida.readAll(), lista);
}

} // namespace
