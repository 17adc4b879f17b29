// A desktop without a program to open folders: every button that opens the documents folder tells
// the user so, in one box that names the folder's full path.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "collections/gui/frmVerNotaDeCredito.h"
#include "collections/gui/frmVerReciboDePago.h"
#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmMain.h"
#include "sales/AccionesVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <functional>

namespace {

// Fixture holding the process-wide state that decides whether a folder can be opened: the opener,
// PATH, the current directory and CarpetaComprobantes. The old PATH and directory are kept in
// path_ and cwd_ so that TearDown can put them back.
class CarpetaSinPrograma : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    const QString ruta = AbrirBaseDePrueba();
    // A sales note for the sale window to show.
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'CLIENTE UNO', 'XAXX010101000');"
                         "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, "
                         "SubTotalFinal, Iva, Total, Status, Moneda, Cotizacion) VALUES (1, 1, '2026-12-01 10:00:00', "
                         "'NOTA DE VENTA', '', 1, 1000000, 0, 1000000, 160000, 1160000, 'ACTIVO', 'MN', 10000);"));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    // The program's own opener, as it runs: the test platform opens nothing, and no opener
    // program is found on the path either.
    EstablecerAbridor({});
    path_ = qgetenv("PATH");
    // sinProgramas_ is an empty temporary directory and becomes the whole of PATH, so a program
    // looked up by name is not found, whatever the machine has installed.
    qputenv("PATH", sinProgramas_.path().toLocal8Bit());
    carpeta_ = Datos() + QStringLiteral("/Comprobantes PDF");
    // The folder really exists, so the box under test cannot come from a missing folder.
    ASSERT_TRUE(QDir().mkpath(carpeta_));
    // Given relative, as a configuration may hold it: the box names it whole.
    cwd_ = QDir::currentPath();
    // The relative name below resolves against Datos(), which makes it the same folder as
    // carpeta_.
    QDir::setCurrent(Datos());
    CarpetaComprobantes = QStringLiteral("Comprobantes PDF");
  }
  // The environment, the current directory and these globals outlive the fixture; left changed,
  // they would reach the next test in the same process.
  void TearDown() override {
    qputenv("PATH", path_);
    QDir::setCurrent(cwd_);
    CarpetaComprobantes.clear();
    AccionesVenta::Registradas() = {};
    EntornoPrueba::TearDown();
  }
  QTemporaryDir sinProgramas_;
  QByteArray path_;
  QString cwd_;
  QString carpeta_;
};

TEST_F(CarpetaSinPrograma, CadaBotonDiceQueNoPudoAbrirlaYDondeEsta) {
  struct Caso {
    const char* boton;
    // Each window lives inside its function and is destroyed on return, before the loop looks at
    // the boxes.
    std::function<void()> pulsar;
  };
  const Caso casos[] = {
      {"Archivo > Ver Carpeta de comprobantes PDFs",
       [] {
         frmMain w;
         w.Elegir(QStringLiteral("VerCarpetaPDFs"));
       }},
      {"Ventas: Pdf - Xml",
       [] {
         frmABM_Ventas v;
         v.setId_Factura(1);
         v.show();
         QApplication::setActiveWindow(&v);
         QApplication::processEvents();
         // A failed ASSERT here leaves only the lambda; the loop still goes on to its count of
         // boxes.
         ASSERT_TRUE(Boton(v, 13)->isEnabled());
         ASSERT_EQ(Boton(v, 13)->text(), QStringLiteral("Pdf - Xml"));
         Pulsar(v, 13);
       }},
      {"Recibo de pago: Pdf - Xml",
       [] {
         frmVerReciboDePago v;
         v.show();
         QApplication::processEvents();
         Control<QPushButton>(v, QStringLiteral("cmdPathPDF"))->click();
       }},
      {"Nota de crédito: Pdf - Xml",
       [] {
         frmVerNotaDeCredito v;
         v.show();
         QApplication::processEvents();
         Control<QPushButton>(v, QStringLiteral("cmdPathPDF"))->click();
       }},
  };
  // Built from the absolute carpeta_, so a box that repeated the relative setting would fail.
  const QString esperado = QStringLiteral("No se pudo abrir la carpeta ") + QDir::toNativeSeparators(carpeta_) +
                           QStringLiteral(": no hay un programa para ver carpetas en este equipo. Ábrala con el "
                                          "administrador de archivos que use.");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.boton);
    dialogos->Limpiar();
    c.pulsar();
    // Must hold before Mostrados()[0] is read. Limpiar at the start of the round makes the count
    // belong to this button alone.
    ASSERT_EQ(dialogos->Mostrados().size(), 1u) << dialogos->Textos().join(u'|').toStdString();
    EXPECT_EQ(dialogos->Mostrados()[0].texto, esperado);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Exclamacion);
  }
}

} // namespace
