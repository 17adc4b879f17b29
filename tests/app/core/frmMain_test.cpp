/*
 * Drives the main window with user 1 loaded, a list file naming the open database, and an opener
 * that records addresses in abiertos instead of launching a program. Commands enter through the
 * actions, through Elegir with an entry's name or Menu value, and through Toolbar1_ButtonClick
 * with a button's key. Activar brings the window up to date with the database, the list and the
 * skin file, so tests change those behind its back and call it again. Windows opened by entries
 * are counted in Area(), and what the user is told is read from dialogos.
 */
#include "../support/EntornoPrueba.h"

#include "core/ArchivosINI.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"
#include "platform/Carpetas.h"
#include "core/gui/GeneralVentanas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace {

class MainTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    // Opened under a name of its own because the information line shows the file name, which
    // CaptionAndInformationLines expects to be mi_emisor.db.
    ruta = AbrirBaseDePrueba(QStringLiteral("mi_emisor.db"));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    EscribirLista({ruta});
    // The lambda holds this fixture's pointer, so it must not outlive the fixture; TearDown
    // replaces it with an empty opener.
    EstablecerAbridor([this](const QUrl& url) {
      abiertos << url;
      return true;
    });
  }
  void TearDown() override {
    EstablecerAbridor({});
    EntornoPrueba::TearDown();
  }
  // Opening for writing truncates the file, so the paths given become the whole list, one per line
  // ended by CR LF. A failed ASSERT leaves this helper but not the test that called it.
  void EscribirLista(const QStringList& rutas) {
    QFile f(ArchivoListaDeBases());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& r : rutas) f.write((r + QStringLiteral("\r\n")).toUtf8());
  }
  // Finds the action by its object name, the same name Elegir takes; null when the window has
  // none.
  QAction* Accion(frmMain& w, const char* nombre) { return w.findChild<QAction*>(QString::fromLatin1(nombre)); }
  QString ruta;
  QList<QUrl> abiertos;
};

TEST_F(MainTest, CaptionAndInformationLines) {
  frmMain w;
  w.Activar();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvex CBB ® - Valdura ADMINISTRADOR Ver. " QUENTA_VERSION_TEXT));
  EXPECT_EQ(Accion(w, "bd_name")->text(), QStringLiteral("Base de datos: mi_emisor.db"));
  EXPECT_EQ(Accion(w, "usuario")->text(), QStringLiteral("Usuario actual: Administrador"));
  EXPECT_EQ(Accion(w, "cant_bd")->text(), QStringLiteral("Cantidad de bases de datos (emisores registrados): 1"));
  // This is the action's own flag, so it can be read although the window is never shown.
  EXPECT_FALSE(Accion(w, "Toolbar1_info")->isVisible()) << "one database: no information button";

  // A second database in the list shows at the next activation.
  EscribirLista({ruta, Datos() + QStringLiteral("/otro.db")});
  // otro.db is never created: the count is of the lines in the list, not of the files found. Going
  // from one line to two is also what brings up the information button.
  w.Activar();
  EXPECT_EQ(Accion(w, "cant_bd")->text(), QStringLiteral("Cantidad de bases de datos (emisores registrados): 2"));
  EXPECT_TRUE(Accion(w, "Toolbar1_info")->isVisible());
  auto* info = w.findChild<QToolButton*>(QStringLiteral("info"));
  ASSERT_TRUE(info && info->menu());
  EXPECT_EQ(info->toolTip(), QStringLiteral("Información de los emisores registrados en el sistema"));
  EXPECT_EQ(info->menu()->actions().size(), 3);
}

// An issuer in test mode says so in the caption and on the status line, which stays while the
// status line shows the progress of a piece of work; back in production both go.
TEST_F(MainTest, TestModeShowsInTheCaptionAndTheStatusLine) {
  // The shared instance is used instead of a local window because EsperaConAviso is given only a
  // message and finds the status bar by itself. Being shared, it must be unloaded at the end of
  // the test.
  frmMain& w = frmMain::Instancia();
  w.resize(1024, 768);
  w.show();
  const QString titulo = QStringLiteral("Korvex CBB ® - Valdura ADMINISTRADOR Ver. " QUENTA_VERSION_TEXT);
  auto* aviso = w.findChild<QLabel*>(QStringLiteral("lblModoDePrueba"));
  ASSERT_NE(aviso, nullptr);
  // Writes the setting straight into the database and activates the window, which is when the
  // change is noticed; -1 turns the test mode on and 0 turns it off.
  const auto Modo = [&](const char* valor) {
    SqlDirecto(ruta, QStringLiteral("UPDATE Config SET Valor = '%1' WHERE Clave = 'TIMBRADO_DE_PRUEBA'")
                         .arg(QString::fromLatin1(valor)));
    w.Activar();
  };
  Modo("0");
  EXPECT_EQ(w.windowTitle(), titulo);
  EXPECT_FALSE(aviso->isVisible());

  Modo("-1");
  EXPECT_EQ(w.windowTitle(), titulo + QStringLiteral(" - MODO DE PRUEBA (sin validez fiscal)"));
  EXPECT_TRUE(aviso->isVisible());
  EXPECT_EQ(aviso->text(), QStringLiteral("MODO DE PRUEBA (sin validez fiscal)"));
  EXPECT_EQ(aviso->toolTip(), QStringLiteral("MODO DE PRUEBA: se timbra con los servicios de prueba de los proveedores; "
                                             "los comprobantes no tienen validez fiscal"));
  {
    // The longest progress message (the sale's stamping) is drawn left of the notice, not under it.
    const QString mensaje =
        QStringLiteral("Timbrando el comprobante con el proveedor de certificación, espere por favor...");
    // The inner block ends the wait before the mode is switched back, so the notice is checked
    // both during a message and after it.
    EsperaConAviso espera(mensaje);
    // Lets the pending layout and paint events run; before them the notice's geometry could still
    // be the old one.
    QApplication::processEvents();
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_EQ(w.statusBar()->currentMessage(), mensaje);
    // The notice must start at or after the end of the message, with 6 pixels to spare: a message
    // 500 pixels wide needs the notice at 506 or further right. Measuring with the bar's own font
    // keeps this true on machines with other fonts.
    EXPECT_GE(aviso->geometry().left(), w.statusBar()->fontMetrics().horizontalAdvance(mensaje) + 6);
    // A picture is saved only when the environment names a folder for it; an ordinary run writes
    // nothing.
    if (const QByteArray carpeta = qgetenv("QUENTA_CAPTURAS"); !carpeta.isEmpty())
      w.grab().save(QString::fromLocal8Bit(carpeta) + QStringLiteral("/principal_modo_de_prueba.png"));
  }

  Modo("0");
  EXPECT_EQ(w.windowTitle(), titulo);
  EXPECT_FALSE(aviso->isVisible());
  frmMain::Descargar();
}

TEST_F(MainTest, MenusAndToolbarComeFromOneTable) {
  frmMain w;
  // Pairs of object name and visible text. The name is what the rest of the program uses to choose
  // the entry, so it must stay the same even if the text is reworded.
  const std::pair<const char*, const char*> entradas[] = {
      {"Clientes", "Clientes"},
      {"Empresa", "Datos Fiscales"},
      {"TiposRelaciones", "Notas de Créditos: Tipos de Relaciones"},
      {"VerCarpetaPDFs", "Ver Carpeta de comprobantes PDFs"},
      {"GenerarVentas", "Notas de Ventas y Facturas CFDI"},
      {"Cuentas", "Bitácora de Comprobantes"},
      {"ListasDePreciosPresupuestos", "Listas de Precios y Presupuestos"},
      {"PAC", "Información del PAC"},
      {"Salir", "Salir"},
  };
  for (const auto& [nombre, texto] : entradas) {
    QAction* a = Accion(w, nombre);
    ASSERT_TRUE(a) << nombre;
    EXPECT_EQ(a->text(), QString::fromUtf8(texto)) << nombre;
  }
  // Every entry's window exists: the documents tree's entry and its toolbar button are on too.
  EXPECT_TRUE(Accion(w, "Cuentas")->isEnabled());
  // Toolbar actions are named Toolbar1_ followed by the button's key: Toolbar1_CxC here is the
  // button that Toolbar1_ButtonClick knows as CxC.
  EXPECT_TRUE(Accion(w, "Toolbar1_treeview")->isEnabled());
  EXPECT_TRUE(Accion(w, "CuentasPorCobrar")->isEnabled());
  EXPECT_TRUE(Accion(w, "Toolbar1_CxC")->isEnabled());
  EXPECT_TRUE(Accion(w, "Cobros")->isEnabled());
  EXPECT_TRUE(Accion(w, "Toolbar1_recibos")->isEnabled());
  EXPECT_TRUE(Accion(w, "GenerarVentas")->isEnabled());
  EXPECT_TRUE(Accion(w, "Toolbar1_Ventas")->isEnabled());
  EXPECT_TRUE(Accion(w, "Clientes")->isEnabled());
  EXPECT_TRUE(Accion(w, "Toolbar1_Clientes")->isEnabled());
  // These two entries are shown but switched off; SwitchedOffEntriesDoNothingEvenWhenChosen checks
  // that choosing them by name does nothing either.
  EXPECT_FALSE(Accion(w, "HelpDesk")->isEnabled());
  EXPECT_FALSE(Accion(w, "Comunidadonline")->isEnabled());
  EXPECT_TRUE(Accion(w, "VerCarpetaPDFs")->isEnabled());
  EXPECT_TRUE(Accion(w, "Manual")->isEnabled());
  EXPECT_TRUE(Accion(w, "Toolbar1_Salir")->isEnabled());
  // The credit-note issue window, from the menu entry and from the toolbar button "NC".
  EXPECT_EQ(Accion(w, "NotasCreditos")->text(), QStringLiteral("Notas de Créditos CFDI"));
  EXPECT_TRUE(Accion(w, "NotasCreditos")->isEnabled());
  EXPECT_TRUE(Accion(w, "Toolbar1_NC")->isEnabled());
  // trigger() runs the handler before returning, so the window can be looked for at once among the
  // children of w.
  Accion(w, "Toolbar1_NC")->trigger();
  EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("frmNotasDeCreditos")), nullptr);
  EXPECT_EQ(Accion(w, "Toolbar1_recibos")->toolTip(), QStringLiteral("Registrar cobro y emitir Comprobante de Pago"));
  EXPECT_EQ(Accion(w, "Toolbar1_Salir")->toolTip(), QStringLiteral("Salir Korvex CFDI - Tresval"));
  QStringList menus;
  for (QAction* a : w.findChild<QMenuBar*>()->actions()) menus << a->text();
  // The double ampersand is how Qt writes a plain one in a menu title; text() returns it
  // undecoded.
  EXPECT_EQ(menus, (QStringList{QStringLiteral("Archivo"), QStringLiteral("Facturación"), QStringLiteral("Cuentas && Clientes"),
                                QStringLiteral("Reportes"), QStringLiteral("Ayuda")}));
}

TEST_F(MainTest, DocumentsFolderMustExist) {
  frmMain w;
  // The folder is a global that outlives the window, so it is emptied both before the first check
  // and at the end of the test.
  CarpetaComprobantes.clear();
  w.Elegir(QStringLiteral("VerCarpetaPDFs"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("No existe la carpeta \nDebe configurar la carpeta de almacenamiento de comprobantes PDFs "
                           "desde Archivo/Setup"));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Error de Configuración"));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_TRUE(abiertos.isEmpty());

  CarpetaComprobantes = Datos();
  w.Elegir(QStringLiteral("VerCarpetaPDFs"));
  EXPECT_EQ(abiertos, QList<QUrl>{QUrl::fromLocalFile(Datos())});
  // The boxes were not cleared in between, so a count still at 1 shows that the second choice
  // opened the folder without saying anything.
  EXPECT_EQ(dialogos->Mostrados().size(), 1u);
  CarpetaComprobantes.clear();
}

TEST_F(MainTest, WebAddressFromConfigurationOrBuiltIn) {
  frmMain w;
  // A value made of blanks counts as not set, and the built-in address is used instead.
  SqlDirecto(ruta, QStringLiteral("UPDATE Config SET Valor = '   ' WHERE Clave = 'WEB_DISTRIBUIDOR'"));
  w.Activar();
  const QString integrada = w.DireccionWeb();
  EXPECT_FALSE(integrada.trimmed().isEmpty());
  // The blanks around the address are removed before it is shown or opened; left in, the URL
  // compared below would differ.
  SqlDirecto(ruta, QStringLiteral("UPDATE Config SET Valor = ' https://distribuidor.example.mx ' WHERE Clave = 'WEB_DISTRIBUIDOR'"));
  w.Activar();
  EXPECT_EQ(w.DireccionWeb(), QStringLiteral("https://distribuidor.example.mx"));
  w.Elegir(QStringLiteral("PaginaWeb"));
  ASSERT_EQ(abiertos.size(), 1);
  EXPECT_EQ(abiertos[0], QUrl(QStringLiteral("https://distribuidor.example.mx")));
}

TEST_F(MainTest, TheManualOpensOrTheUserIsToldWhyNot) {
  QTemporaryDir programa;
  ASSERT_TRUE(programa.isValid());
  Carpetas::EstablecerPrograma(programa.path());
  const QString manual = programa.filePath(QStringLiteral("Manual-KorvexCFDI.pdf"));
  frmMain w;
  w.Activar();
  // hayManual decides whether the file is there, hayVisor what the opener answers. The three cases
  // are the missing file, the opener's refusal and success; the first must be noticed before the
  // opener is asked at all.
  struct Caso {
    const char* que;
    bool hayManual, hayVisor;
    QString mensaje;  // empty: nothing said
  } casos[] = {
      {"no manual beside the program", false, true, QStringLiteral("No se encuentra el manual de usuario ") + manual + u'.'},
      {"no PDF viewer", true, false,
       QStringLiteral("No se pudo abrir el manual de usuario: no hay un programa para ver archivos PDF en este equipo. "
                      "Instale un visor de PDF, o abra el archivo ") + manual + QStringLiteral(" con otro programa.")},
      {"a viewer opens it", true, true, QString()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    if (c.hayManual) {
      QFile f(manual);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("%PDF-1.4\n");
    } else {
      QFile::remove(manual);
    }
    abiertos.clear();
    // Takes the place of the fixture's opener. The address is recorded even when the answer is
    // false, so the case without a viewer still expects one address in abiertos.
    EstablecerAbridor([this, &c](const QUrl& url) {
      abiertos << url;
      return c.hayVisor;
    });
    dialogos->Limpiar();
    w.Elegir(QStringLiteral("Manual"));
    EXPECT_EQ(abiertos, c.hayManual ? QList<QUrl>{QUrl::fromLocalFile(manual)} : QList<QUrl>{});
    EXPECT_EQ(dialogos->Textos(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
    // The title is checked only when a message was due and did appear, since indexing an empty
    // list would crash instead of failing the test.
    if (!c.mensaje.isEmpty() && !dialogos->Mostrados().empty()) EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
  }
  // The program folder is a global too, and the temporary one is deleted when this test ends.
  Carpetas::EstablecerPrograma({});
}

TEST_F(MainTest, SwitchedOffEntriesDoNothingEvenWhenChosen) {
  frmMain w;
  w.Activar();
  // What counts here is that no address is opened and no message shown, for a name that does not
  // exist as well; windows are not looked at, and CuentasPorCobrar is an enabled entry.
  for (const char* entrada : {"Comunidadonline", "HelpDesk", "CuentasPorCobrar", "asdf", "NoExiste"})
    w.Elegir(QString::fromLatin1(entrada));
  w.Elegir(frmMain::Menu::Comunidadonline);
  w.Toolbar1_ButtonClick(QStringLiteral("CxC"));
  EXPECT_TRUE(abiertos.isEmpty());
  EXPECT_TRUE(dialogos->Mostrados().empty());
  // The counter-check: an entry that is on does reach the opener, so the empty list above was not
  // due to a dead opener.
  w.Elegir(frmMain::Menu::PaginaWeb);
  EXPECT_EQ(abiertos, QList<QUrl>{QUrl(w.DireccionWeb())});
}

TEST_F(MainTest, ClosingDeletesTemporaryFilesAndSalirEndsAtOnce) {
  CarpetaTemporal = ObtenerCarpetaTemporal();
  const QString trabajo = CarpetaTemporal + QStringLiteral("/fact_temp.ini");
  auto crear = [&] {
    QFile f(trabajo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  frmMain w;
  w.show();
  crear();
  // In the tests, ending the program arrives as this exception, so the menu's Salir can be checked
  // without ending the test process.
  EXPECT_THROW(w.Elegir(QStringLiteral("Salir")), ProgramaTerminado);
  EXPECT_TRUE(QFile::exists(trabajo)) << "the menu's Salir runs no closing handler";
  w.Toolbar1_ButtonClick(QStringLiteral("salir"));
  EXPECT_TRUE(w.isVisible()) << "keys compare with letter case";
  // The toolbar's Salir closes the window instead, and closing is what deletes the working file,
  // unlike the menu entry above, which left it in place.
  w.Toolbar1_ButtonClick(QStringLiteral("Salir"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(QFile::exists(trabajo));
}

TEST_F(MainTest, TheSkinIsAStyleSheetBesideTheProgram) {
  QTemporaryDir programa;
  Carpetas::EstablecerPrograma(programa.path());
  frmMain w;
  w.Activar();
  EXPECT_EQ(w.styleSheet(), QString()) << "no skin file: no skin, no message";
  QFile f(programa.filePath(QStringLiteral("Skin.skn")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("QMainWindow { background: #203040; }");
  // Closing writes out the buffered text; without it Activar could read an empty skin.
  f.close();
  w.Activar();
  EXPECT_EQ(w.styleSheet(), QStringLiteral("QMainWindow { background: #203040; }"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace

namespace {

// Another window opens an entry's window told what to show: only a window built now is told;
// an open one comes forward as it is.
TEST_F(MainTest, AnotherWindowOpensAnEntrysWindowConfiguredOnlyWhenBuilt) {
  frmMain w;
  int configuradas = 0;
  QWidget* primera = nullptr;
  // Counts the calls and keeps the window it was given. It must run once for the two openings, as
  // the second finds the window already there.
  const auto contar = [&](QWidget* v) {
    ++configuradas;
    primera = v;
  };
  ASSERT_TRUE(w.AbrirVentana(frmMain::Menu::FacturaMostrador, contar));
  ASSERT_TRUE(w.AbrirVentana(frmMain::Menu::FacturaMostrador, contar));
  EXPECT_EQ(configuradas, 1);
  ASSERT_NE(primera, nullptr);
  EXPECT_EQ(primera->objectName(), QStringLiteral("frmFacturaMostrador"));
  EXPECT_EQ(w.Area()->subWindowList().size(), 1);
  // An entry without a window answers false, and the caller's function is not needed for it.
  EXPECT_FALSE(w.AbrirVentana(frmMain::Menu::Comunidadonline, contar)) << "not a window";
}

} // namespace

namespace {

// The collections entry and its toolbar button open the payment window, once.
TEST_F(MainTest, CobranzasOpensThePaymentWindow) {
  frmMain w;
  w.Toolbar1_ButtonClick(QStringLiteral("recibos"));
  w.Elegir(QStringLiteral("Cobros"));
  // The button and then the menu entry lead to the same window, so the area holds one. The ASSERT
  // also keeps front() from being called on an empty list.
  ASSERT_EQ(w.Area()->subWindowList().size(), 1);
  QWidget* v = w.Area()->subWindowList().front()->widget();
  EXPECT_EQ(v->objectName(), QStringLiteral("frmRegistrarCobros"));
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Registrar Cobros y Emitir Recibos de pagos"));
}

} // namespace
