/*
 * Drives the window that keeps the list of issuer databases and the one that creates a new issuer,
 * with real SQLite files in the test's data folder. The list file is the state they share: after
 * an operation it is compared byte for byte, and a refused or failed one must leave it as it was.
 * Answers for questions and for file or folder choosers are queued in dialogos before the button
 * is pressed; with none queued, a chooser counts as cancelled and a question as not accepted.
 * NuevoEmisorTest builds on AdministracionTest, adding a folder for the new databases.
 */
#include "../support/EntornoPrueba.h"
#include "../support/ProcesoHijo.h"
#include "../support/Ventanas.h"

#include "core/ArchivosINI.h"
#include "core/Principal.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmCrearNuevoEmisor.h"
#include "core/gui/frmMain.h"
#include "core/gui/frmMakeInicioDat.h"
#include "core/Usuarios.h"
#include "core/VersionDeBase.h"
#include "platform/Carpetas.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <sqlite3.h>

namespace {

// A file that cannot be opened gives a marker text rather than nothing, so a missing file is never
// mistaken for an empty one in a comparison.
QByteArray LeerBytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

// Replaces the whole content. The bytes are on disk when the function returns, as QFile closes in
// its destructor; callers read the file right afterwards.
void EscribirBytes(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Starts with three databases in the list, in this order: enUso, which is open, then norte and
// sur, plain copies of the template. The row numbers used by the tests follow that order, so enUso
// is row 0.
class AdministracionTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    enUso = AbrirBaseDePrueba(QStringLiteral("emisor.db"));
    norte = CopiarPlantilla(QStringLiteral("norte.db"));
    sur = CopiarPlantilla(QStringLiteral("sur.db"));
    EscribirBytes(ArchivoListaDeBases(), Lista({enUso, norte, sur}));
    // The lambda keeps a pointer to the fixture, so TearDown must take it away before the fixture
    // goes.
    EstablecerAbridor([this](const QUrl& url) {
      abiertos << url;
      return true;
    });
  }
  void TearDown() override {
    EstablecerAbridor({});
    EntornoPrueba::TearDown();
  }
  // The exact bytes expected in the list file: UTF-8 paths, each ended by CR LF, the last one
  // included. Two paths a and b give "a\r\nb\r\n".
  static QByteArray Lista(const QStringList& rutas) {
    QByteArray b;
    for (const QString& r : rutas) b += (r + QStringLiteral("\r\n")).toUtf8();
    return b;
  }
  static QTableWidget* Grilla(const QWidget& w) { return Control<QTableWidget>(w, QStringLiteral("vsGrilla")); }
  // Sends a real mouse click to the middle of the cell in column 2, as column 1 is hidden and has
  // no place on screen. The event goes to the viewport, where a table receives its clicks. The
  // window should be shown first, so that the cells are laid out.
  static void ClicEnFila(const QWidget& w, int fila) {
    QTableWidget* g = Grilla(w);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(fila, 2)).center());
  }
  // click() does nothing on a disabled button, so a test that expects an effect also proves the
  // button is enabled.
  static void Pulsar(const QWidget& w, const char* boton) { Control<QPushButton>(w, QString::fromLatin1(boton))->click(); }

  QString enUso, norte, sur;
  QList<QUrl> abiertos;
};

TEST_F(AdministracionTest, ControlsAndTheGrid) {
  frmMakeInicioDat w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Generar Archivo Inicio"));
  EXPECT_EQ(w.size(), QSize(Twips(7935), Twips(4080)));
  const struct {
    const char* nombre;
    const char* texto;
    const char* ayuda;
  } botones[] = {
      {"cmdCrearNuevoEmisor", "Nuevo Emisor", "Crear BD para nuevo emisor"},
      {"cmdQuitarBdDeLaLista", "Quitar BD", "Quitar base de datos de la lista"},
      {"cmdBuscarBD", "Buscar BD", "Buscar base de datos de Tresval para agregar a la lista"},
      {"cmdImportarBD", "Importar", "Importar datos de Korvex CFDI - Tresval"},
      {"cmdAbrirCarpeta", "Abrir Carpeta", "Abrir la carpeta donde esta la base de datos"},
      {"cmdSalir", "&Salir", "Salir"},
  };
  for (const auto& b : botones) {
    auto* boton = Control<QPushButton>(w, QString::fromLatin1(b.nombre));
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->text(), QString::fromUtf8(b.texto));
    EXPECT_EQ(boton->toolTip(), QString::fromUtf8(b.ayuda));
  }
  EXPECT_TRUE(Control<QPushButton>(w, QStringLiteral("cmdImportarBD"))->isEnabled());

  QTableWidget* g = Grilla(w);
  ASSERT_EQ(g->rowCount(), 3);
  // Column 1 is hidden but holds the full path, which the operations need; column 2 shows the bare
  // file name. Two databases with the same file name would look alike, which is why adding one is
  // refused.
  EXPECT_TRUE(g->isColumnHidden(1));
  EXPECT_EQ(g->item(1, 1)->text(), norte);
  EXPECT_EQ(g->item(2, 2)->text(), QStringLiteral("sur.db"));
  EXPECT_TRUE(g->horizontalHeaderItem(2)->font().bold());
}

TEST_F(AdministracionTest, RemovingKeepsTheOtherLinesInOrder) {
  frmMakeInicioDat w;
  w.show();
  // Pressed before any row is chosen: this gives the first of the three messages checked below.
  Pulsar(w, "cmdQuitarBdDeLaLista");
  ClicEnFila(w, 0); // the working database
  Pulsar(w, "cmdQuitarBdDeLaLista");
  ClicEnFila(w, 1);
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtBdElegida"))->text(), norte);
  // No answer was queued, so the question is not accepted and the list must keep its three lines.
  Pulsar(w, "cmdQuitarBdDeLaLista"); // answered No
  ASSERT_EQ(dialogos->Mostrados().size(), 3u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Debe seleccionar una base de datos de la lista"));
  EXPECT_EQ(dialogos->Mostrados()[1].texto, QStringLiteral("La base de datos elegida es la que esta actualmente en uso."));
  EXPECT_EQ(dialogos->Mostrados()[1].titulo, QStringLiteral("No puede quitarse la base de datos seleccionada"));
  EXPECT_EQ(dialogos->Mostrados()[2].texto, QStringLiteral("¿Confirma quitar la lista la base de datos norte.db?"));
  EXPECT_EQ(dialogos->Mostrados()[2].titulo, QStringLiteral("Confirmar operación"));
  EXPECT_EQ(dialogos->Mostrados()[2].icono, Mensajes::Icono::Pregunta);
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, norte, sur}));

  // The working database in other letter case is still refused.
  RutaBD = enUso.toUpper();
  ClicEnFila(w, 0);
  dialogos->Limpiar();
  Pulsar(w, "cmdQuitarBdDeLaLista");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La base de datos elegida es la que esta actualmente en uso.")});

  // One queued answer serves one question, so each of the two removals queues its own.
  dialogos->Responder(Mensajes::Respuesta::Si);
  ClicEnFila(w, 1);
  Pulsar(w, "cmdQuitarBdDeLaLista");
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, sur}));
  EXPECT_EQ(Grilla(w)->rowCount(), 2);
  dialogos->Responder(Mensajes::Respuesta::Si);
  // The rows have moved up: after norte is gone, row 1 is sur. Removing row 1 twice therefore
  // leaves enUso alone.
  ClicEnFila(w, 1);
  Pulsar(w, "cmdQuitarBdDeLaLista");
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso}));
}

TEST_F(AdministracionTest, AddingAnExistingDatabase) {
  frmMakeInicioDat w;
  const QString este = CopiarPlantilla(QStringLiteral("este.db"));
  QDir().mkpath(Datos() + QStringLiteral("/otra"));
  // Same file name as norte.db but in another folder and in capitals: it is the name that clashes,
  // not the path, and letter case makes no difference.
  const QString mismoNombre = Datos() + QStringLiteral("/otra/NORTE.db");
  QFile::copy(norte, mismoNombre);
  const QString invalida = Datos() + QStringLiteral("/invalida.db");
  EscribirBytes(invalida, "no es una base");
  // A database of a newer program is refused in its own one box, not called invalid.
  const QString nueva = CopiarPlantilla(QStringLiteral("nueva.db"));
  // One version above the program's own, the smallest step that must be refused.
  SqlDirecto(nueva, QStringLiteral("PRAGMA user_version = %1").arg(VersionDelPrograma() + 1));

  Pulsar(w, "cmdBuscarBD"); // cancelled: nothing happens
  // The good database goes last, so its success message also shows that the three refusals did not
  // spoil the window for the next try.
  for (const QString& r : {mismoNombre, invalida, nueva, este}) {
    dialogos->ResponderTexto(r);
    Pulsar(w, "cmdBuscarBD");
  }
  // Five messages for four files: the invalid file gives two, one naming the file and a general
  // one, and the others give one each.
  QStringList esperados{QStringLiteral("Ya existe un archivo de base de datos en operaciones con el nombre NORTE.db"),
                        QStringLiteral("El archivo %1 no es una base de datos válida para Valdura").arg(invalida),
                        QStringLiteral("El archivo seleccionado no es una base de datos válida de Korvex CBB Valdura."),
                        QStringLiteral("La base de datos %1 es de una versión más reciente del programa (versión %2; "
                                       "este programa llega a la versión %3). Actualice el programa para trabajar con "
                                       "ella; la base de datos no se modificó.")
                            .arg(nueva)
                            .arg(VersionDelPrograma() + 1)
                            .arg(VersionDelPrograma()),
                        QStringLiteral("Archivo Valdura.Ini actualizado con éxito.")};
  // File choosers are recorded in the same list as the message boxes, so they are left out by
  // their type before comparing.
  QStringList textos;
  for (const auto& d : dialogos->Mostrados())
    if (d.tipo == MensajesGuion::Tipo::Mensaje) textos << d.texto;
  EXPECT_EQ(textos, esperados);
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, norte, sur, este}));
  EXPECT_EQ(Grilla(w)->rowCount(), 4);
  EXPECT_EQ(Grilla(w)->item(3, 1)->text(), este);
}

// A database whose writer was killed in the middle of a transaction (its journal left beside it)
// is a good database: it is added as any other, rolled back to its last commit.
TEST_F(AdministracionTest, AddingADatabaseThatAKilledWriterLeftWithItsJournal) {
  const QString este = CopiarPlantilla(QStringLiteral("este.db"));
  // Some 3000 rows of 200 characters make the table far larger than the five-page cache used
  // below, so the unfinished UPDATE has to write changed pages into the file.
  SqlDirecto(este, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "INSERT INTO Config (Clave, Valor) SELECT 'RELLENO_' || i, hex(zeroblob(100)) FROM n"));
  const QByteArray antes = LeerBytes(este);
  // A small cache: the changed pages reach the file itself before the commit.
  ASSERT_EQ(EscritorMatadoEnSuTransaccion(este, "PRAGMA cache_size = 5; BEGIN; UPDATE Config SET Valor = 'cambiado';"),
            QString());
  // These two checks prove the starting point: a journal is left and the file does hold
  // uncommitted pages. Without them the rest could pass with nothing to recover.
  ASSERT_TRUE(QFile::exists(este + QStringLiteral("-journal")));
  ASSERT_NE(LeerBytes(este), antes);

  frmMakeInicioDat w;
  dialogos->ResponderTexto(este);
  Pulsar(w, "cmdBuscarBD");
  QStringList textos;
  for (const auto& d : dialogos->Mostrados())
    if (d.tipo == MensajesGuion::Tipo::Mensaje) textos << d.texto;
  EXPECT_EQ(textos, QStringList{QStringLiteral("Archivo Valdura.Ini actualizado con éxito.")});
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, norte, sur, este}));
  // SQLite finds the leftover journal when the database is opened and undoes the unfinished
  // transaction, so the old bytes come back and the journal disappears.
  EXPECT_EQ(LeerBytes(este), antes) << "rolled back to its last commit";
  EXPECT_FALSE(QFile::exists(este + QStringLiteral("-journal")));
}

TEST_F(AdministracionTest, AddingAfterALastLineWithoutItsEnding) {
  // The last line lacks its CR LF, as after editing by hand. Appending blindly would join the
  // paths of norte and sur into one line; the result must have three complete lines.
  EscribirBytes(ArchivoListaDeBases(), (enUso + QStringLiteral("\r\n") + norte).toUtf8());
  frmMakeInicioDat w;
  dialogos->ResponderTexto(sur);
  Pulsar(w, "cmdBuscarBD");
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, norte, sur}));
}

TEST_F(AdministracionTest, OpeningTheFolderOfTheChosenDatabase) {
  // The folder's name contains the file's name. Cutting the path at the first "sur.db" would give
  // the wrong folder, so only the last part of the path may be taken off.
  QDir().mkpath(Datos() + QStringLiteral("/sur.db-copias"));
  const QString enCarpeta = Datos() + QStringLiteral("/sur.db-copias/sur.db");
  QFile::copy(sur, enCarpeta);
  EscribirBytes(ArchivoListaDeBases(), Lista({enUso, enCarpeta}));
  frmMakeInicioDat w;
  w.show();
  // With no row chosen there is a message and the opener is not called; the single address
  // expected at the end confirms it.
  Pulsar(w, "cmdAbrirCarpeta");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe seleccionar una base de datos de la lista.")});
  ClicEnFila(w, 1);
  Pulsar(w, "cmdAbrirCarpeta");
  EXPECT_EQ(abiertos, QList<QUrl>{QUrl::fromLocalFile(Datos() + QStringLiteral("/sur.db-copias/"))});
}

TEST_F(AdministracionTest, NewIssuerFromTheAdministrationWindow) {
  frmMakeInicioDat w;
  w.show();
  const QString carpeta = Datos() + QStringLiteral("/emisores");
  QDir().mkpath(carpeta);
  // Must be set up before the button is pressed: the press does not return until the modal window
  // closes, so what happens inside has to be waiting already.
  AlMostrarModal([&](QDialog& d) {
    dialogos->ResponderTexto(carpeta);
    Control<QPushButton>(d, QStringLiteral("cmdSelCarpeta"))->click();
    auto* nombre = Control<QLineEdit>(d, QStringLiteral("txtNombreArchivo"));
    nombre->setFocus();
    // The name is filtered as it is typed: the space becomes an underscore, the dot is dropped and
    // ñ is kept, so the file is Nuevo_emisorñ.db.
    Teclear(nombre, QStringLiteral("Nuevo emisor.ñ"));
    Control<QPushButton>(d, QStringLiteral("cmdCrearEmisor"))->click();
  });
  Pulsar(w, "cmdCrearNuevoEmisor");
  const QString nueva = carpeta + QStringLiteral("/Nuevo_emisorñ.db");
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("Base de datos de nuevo emisor generada con éxito."));
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, norte, sur, nueva}));
  // The new database is a byte-for-byte copy of the template; anything written to it while
  // creating it would show here.
  EXPECT_EQ(LeerBytes(nueva), LeerBytes(PlantillaDeBase()));
  // Neither the group nor other users may read the new file, whatever the permissions of the
  // template it was copied from.
  EXPECT_EQ(QFile::permissions(nueva) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  ASSERT_EQ(Grilla(w)->rowCount(), 4);
  EXPECT_EQ(Grilla(w)->item(3, 2)->text(), QStringLiteral("Nuevo_emisorñ.db"));
}

// The list belongs to the setup: shown modally only to a user with Admin_Setup; anyone else is
// told so and nothing shows. The main menu has no entry of its own for it.
TEST_F(AdministracionTest, OnlyAUserWithTheSetupRightOpensTheList) {
  // The user has to be in place before the main window is built and the rights are looked at.
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain principal;
  for (QAction* a : principal.findChildren<QAction*>())
    EXPECT_NE(a->text(), QStringLiteral("Bases de Datos de Emisores")) << a->objectName().toStdString();

  for (const bool derecho : {false, true}) {
    SCOPED_TRACE(derecho ? "Admin_Setup" : "sin Admin_Setup");
    UsuarioActual->setAdmin_Setup(derecho ? -1 : 0);
    dialogos->Limpiar();
    // Stays empty unless the modal window really appears, because only the function given to
    // ConModal fills it; that is how the refused round proves that nothing was shown.
    QString titulo;
    ConModal([&] { frmMakeInicioDat(&principal).exec(); }, [&](QDialog& d) { titulo = d.windowTitle(); });
    EXPECT_EQ(titulo, derecho ? QStringLiteral("Generar Archivo Inicio") : QString());
    EXPECT_EQ(dialogos->Textos(), derecho ? QStringList()
                                          : QStringList{QStringLiteral("No tiene privilegios de usuario para realizar esta operación")});
    // The round with the right has no message, so there is nothing to index in it.
    if (!dialogos->Mostrados().empty()) {
      EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
      EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
    }
  }
}

class NuevoEmisorTest : public AdministracionTest {
protected:
  void SetUp() override {
    // The base goes first: it prepares the data folder in which the new one is made.
    AdministracionTest::SetUp();
    carpeta = Datos() + QStringLiteral("/emisores");
    QDir().mkpath(carpeta);
  }
  // Fills the two steps and presses "Crear Emisor".
  void Crear(frmCrearNuevoEmisor& w, const QString& ruta, const QString& nombre) {
    // Puts the texts in without key presses, so a test can hand over blanks or a folder that does
    // not exist and reach the checks behind the button.
    Control<QLineEdit>(w, QStringLiteral("txtPath"))->setText(ruta);
    Control<QLineEdit>(w, QStringLiteral("txtNombreArchivo"))->setText(nombre);
    Control<QPushButton>(w, QStringLiteral("cmdCrearEmisor"))->click();
  }
  QString carpeta;
};

TEST_F(NuevoEmisorTest, ChecksBeforeTheCopy) {
  QFile::copy(norte, carpeta + QStringLiteral("/existente.db"));
  frmCrearNuevoEmisor w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Crear Base de Datos para Nuevo Emisor"));
  EXPECT_EQ(Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->toolTip(), QStringLiteral("Carpeta del archivo korvex.mdb"));
  Crear(w, QStringLiteral("  "), QStringLiteral("a"));
  Crear(w, carpeta, QStringLiteral(" "));
  // SUR clashes with sur.db of the list although it would go in another folder and is written in
  // capitals.
  Crear(w, carpeta, QStringLiteral("SUR"));
  // This name is not in the list, but the file is already on disk, and an existing file must not
  // be overwritten.
  Crear(w, carpeta, QStringLiteral("existente"));
  ASSERT_EQ(dialogos->Mostrados().size(), 4u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("Debe seleccionar la carpeta donde alojará la base de datos del nuevo emisor."));
  EXPECT_EQ(dialogos->Mostrados()[1].texto, QStringLiteral("Debe ingresar el nombre de la base de datos del nuevo emisor."));
  EXPECT_EQ(dialogos->Mostrados()[2].texto, QStringLiteral("El nombre xx esta siendo usado por otra base de datos del sistema."));
  EXPECT_EQ(dialogos->Mostrados()[2].titulo, QStringLiteral("Cambiar nombre de base de datos"));
  EXPECT_EQ(dialogos->Mostrados()[3].texto, QStringLiteral("Ya existe el archivo ") + carpeta + QStringLiteral("/existente.db"));
  EXPECT_EQ(dialogos->Mostrados()[3].titulo, QStringLiteral("Ingrese otro nombre de archivo"));
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), Lista({enUso, norte, sur}));
}

TEST_F(NuevoEmisorTest, NameKeysAndPastedText) {
  frmCrearNuevoEmisor w;
  w.show();
  auto* nombre = Control<QLineEdit>(w, QStringLiteral("txtNombreArchivo"));
  nombre->setFocus();
  // Traced key by key: the space turns into an underscore, while the hyphen, the dot and é are
  // dropped; Ñ passes, so "Mi emisor-2.é_Ñx" ends as "Mi_emisor2_Ñx".
  Teclear(nombre, QStringLiteral("Mi emisor-2.é_Ñx"));
  EXPECT_EQ(nombre->text(), QStringLiteral("Mi_emisor2_Ñx"));
  Tecla(nombre, Qt::Key_Backspace);
  EXPECT_EQ(nombre->text(), QStringLiteral("Mi_emisor2_Ñ"));
  nombre->clear();
  // Pasted text goes through the same filter as typed keys. Losing its dots and slashes, it cannot
  // point to another folder.
  QApplication::clipboard()->setText(QStringLiteral("../otra carpeta/x"));
  nombre->paste();
  EXPECT_EQ(nombre->text(), QStringLiteral("otra_carpetax"));

  dialogos->ResponderTexto(carpeta);
  Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtPath"))->text(), carpeta);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Selecciona la carpeta de la nueva base de datos"));
  Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click(); // cancelled: the choice is dropped
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtPath"))->text(), QString());
}

// Whatever fails on the way, the list keeps its bytes and no database is left behind.
TEST_F(NuevoEmisorTest, AFailedCopyLeavesTheListUnchanged) {
  const QByteArray lista = LeerBytes(ArchivoListaDeBases());
  {
    frmCrearNuevoEmisor w;
    // First failure: the target folder does not exist, and it must not be created on the way.
    Crear(w, Datos() + QStringLiteral("/no/existe"), QStringLiteral("uno"));
    EXPECT_FALSE(QFile::exists(Datos() + QStringLiteral("/no/existe/uno.db")));
  }
  QTemporaryDir sinPlantilla;
  // Second failure: the program folder has no template to copy.
  Carpetas::EstablecerPrograma(sinPlantilla.path());
  {
    frmCrearNuevoEmisor w;
    Crear(w, carpeta, QStringLiteral("dos"));
    EXPECT_FALSE(QFile::exists(carpeta + QStringLiteral("/dos.db")));
  }
  // Third failure: the template is there and can be copied, but the copy is no database, so it has
  // to be deleted after the check refuses it.
  EscribirBytes(sinPlantilla.filePath(QStringLiteral("Template_BD.db")), "plantilla dañada");
  {
    frmCrearNuevoEmisor w;
    Crear(w, carpeta, QStringLiteral("tres"));
    EXPECT_FALSE(QFile::exists(carpeta + QStringLiteral("/tres.db")));
    EXPECT_TRUE(w.isVisible() || w.result() != QDialog::Accepted);
  }
  EXPECT_EQ(LeerBytes(ArchivoListaDeBases()), lista);
  // Hidden files are included, so a half-written or temporary copy would be noticed too.
  EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList());
  const auto& d = dialogos->Mostrados();
  // Three tries give four boxes: the damaged template first gets the message about the invalid
  // file, at index 2, and then the general one, at index 3.
  ASSERT_EQ(d.size(), 4u);
  for (size_t i : {0u, 1u, 3u}) {
    EXPECT_EQ(d[i].icono, Mensajes::Icono::Critico);
    EXPECT_TRUE(d[i].texto.startsWith(QStringLiteral("No se pudo generar la base de datos del nuevo emisor.\n")))
        << d[i].texto.toStdString();
  }
  EXPECT_EQ(d[2].texto, QStringLiteral("El archivo %1 no es una base de datos válida para Valdura").arg(carpeta + QStringLiteral("/tres.db")));
}

// When the list cannot be updated, the new database it would have named is removed again, so
// a second try with the same name is not refused.
TEST_F(NuevoEmisorTest, AListThatCannotBeUpdatedLeavesNoDatabase) {
  const QByteArray lista = LeerBytes(ArchivoListaDeBases());
  const QString archivo = ArchivoListaDeBases();
  QFile::remove(archivo);
  // A folder cannot be opened for writing as a file, so the update is certain to fail, even for a
  // user whom file permissions would not stop.
  QDir().mkpath(archivo); // a folder where the list should be
  frmCrearNuevoEmisor w;
  Crear(w, carpeta, QStringLiteral("cuatro"));
  EXPECT_FALSE(QFile::exists(carpeta + QStringLiteral("/cuatro.db")));
  ASSERT_FALSE(dialogos->Mostrados().empty());
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Critico);
  // The message has to name the list file, as that is what the user must put right, not the new
  // database.
  EXPECT_TRUE(dialogos->Mostrados().back().texto.contains(archivo)) << dialogos->Mostrados().back().texto.toStdString();
  // Puts the list back as it was; rmdir succeeds only on an empty folder, so it also relies on
  // nothing having been written inside.
  QDir().rmdir(archivo);
  EscribirBytes(archivo, lista);
}

} // namespace
