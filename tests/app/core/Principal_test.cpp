/*
 * Exercises the program's start, from the list of databases to a loaded working database, on files
 * in a test folder. SeleccionarBaseInicial leaves its choice in the global RutaBD: a missing,
 * empty or unusable list falls back to the default path, a single entry is checked, and several
 * lines hand over to a callback. PrepararInicio goes further and opens the database. The tests
 * judge the outcome by RutaBD, the raw bytes of the list and the recorded dialogs, whose texts and
 * order matter.
 */
#include "../support/EntornoPrueba.h"

#include "core/ArchivosINI.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/VersionDeBase.h"

#include <QFile>

namespace {

class InicioTest : public EntornoPrueba {
protected:
  // Opening for writing truncates, so each call replaces the whole list. A failed ASSERT leaves
  // only this helper, not the calling test.
  void EscribirLista(const QByteArray& contenido) {
    QFile f(ArchivoListaDeBases());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
  }
  // Returns raw bytes, so line ends are compared too; the marker keeps a missing file apart from
  // an empty one.
  QByteArray Lista() {
    QFile f(ArchivoListaDeBases());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
  }
  QByteArray ListaPorDefecto() { return (BaseDeDatosPorDefecto() + QStringLiteral("\r\n")).toUtf8(); }
  // The choice window, as a test: records that it was shown and picks `eleccion`.
  std::function<void()> Seleccion(const QString& eleccion) {
    // The path is copied but the fixture is captured by pointer, so the callback must not outlive
    // the test.
    return [this, eleccion] {
      ++selecciones;
      RutaBD = eleccion;
    };
  }
  int selecciones = 0;
};

TEST_F(InicioTest, NoListCreatesTheDefaultListSilently) {
  ASSERT_TRUE(SeleccionarBaseInicial(Seleccion({})));
  EXPECT_EQ(RutaBD, BaseDeDatosPorDefecto());
  EXPECT_EQ(Lista(), ListaPorDefecto());
  EXPECT_TRUE(dialogos->Mostrados().empty());
  EXPECT_EQ(selecciones, 0);
}

TEST_F(InicioTest, AnEmptyListIsReset) {
  for (const QByteArray& contenido : {QByteArray(), QByteArray("    ")}) {
    // Clearing on each pass lets the exact comparison below see a single message.
    dialogos->Limpiar();
    EscribirLista(contenido);
    ASSERT_TRUE(SeleccionarBaseInicial(Seleccion({})));
    ASSERT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Archivo Valdura.Ini sin datos.")});
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, QString());
    EXPECT_EQ(Lista(), ListaPorDefecto());
    EXPECT_EQ(RutaBD, BaseDeDatosPorDefecto());
  }
}

TEST_F(InicioTest, OneValidEntryWithOrWithoutLineEnd) {
  const QString base = CopiarPlantilla(QStringLiteral("uno.db"));
  for (const QByteArray& fin : {QByteArray("\r\n"), QByteArray(), QByteArray("\n")}) {
    EscribirLista(base.toUtf8() + fin);
    // Without this, a later pass could succeed on the path left by the one before.
    RutaBD.clear();
    ASSERT_TRUE(SeleccionarBaseInicial(Seleccion({})));
    EXPECT_EQ(RutaBD, base);
  }
  EXPECT_TRUE(dialogos->Mostrados().empty());
  EXPECT_EQ(selecciones, 0);
}

TEST_F(InicioTest, AMissingSingleEntryResetsTheList) {
  const QString perdida = Datos() + QStringLiteral("/una/carpeta/muy/larga/que/no/existe/emisor_perdido.db");
  EscribirLista(perdida.toUtf8() + "\r\n");
  ASSERT_TRUE(SeleccionarBaseInicial(Seleccion({})));
  ASSERT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No existe el archivo %1.").arg(perdida)});
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_EQ(Lista(), ListaPorDefecto()) << "exactly the default line, nothing of the longer old entry";
  EXPECT_EQ(RutaBD, BaseDeDatosPorDefecto());
}

TEST_F(InicioTest, AnInvalidSingleEntryShowsTwoMessages) {
  const QString otra = Datos() + QStringLiteral("/otra.db");
  // This makes a real SQLite file that lacks the program's tables, so it exists and opens but
  // fails as a Valdura database.
  SqlDirecto(otra, QStringLiteral("CREATE TABLE Cosas (Id INTEGER)"));
  EscribirLista(otra.toUtf8() + "\r\n");
  ASSERT_TRUE(SeleccionarBaseInicial(Seleccion({})));
  ASSERT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("El archivo %1 no es una base de datos válida para Valdura").arg(otra),
                         QStringLiteral("El archivo %1 no es una base de datos válida de Korvex CFDI - Tresval").arg(otra)}));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_EQ(dialogos->Mostrados()[1].icono, Mensajes::Icono::Critico);
  EXPECT_EQ(Lista(), ListaPorDefecto());
}

// A good database that cannot be used now is no unusable entry: its one box says why, the list
// stays as it was for the next start, and this start ends.
TEST_F(InicioTest, ARefusedSingleEntryKeepsTheListAndEndsAfterOneBox) {
  const QString nueva = CopiarPlantilla(QStringLiteral("nueva.db"));
  // One above the program's own version makes an otherwise good copy count as newer.
  SqlDirecto(nueva, QStringLiteral("PRAGMA user_version = %1").arg(VersionDelPrograma() + 1));
  EscribirLista(nueva.toUtf8() + "\r\n");
  EXPECT_FALSE(SeleccionarBaseInicial(Seleccion({})));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("La base de datos %1 es de una versión más "
                                                                       "reciente del programa")
                                                            .arg(nueva)));
  EXPECT_EQ(Lista(), nueva.toUtf8() + "\r\n");
  // RutaBD stays empty here, whereas after a missing entry the default path takes over.
  EXPECT_TRUE(RutaBD.isEmpty());
  EXPECT_EQ(selecciones, 0);
}

TEST_F(InicioTest, SeveralLinesOpenTheChoiceWindow) {
  const QString a = CopiarPlantilla(QStringLiteral("a.db"));
  const QString b = CopiarPlantilla(QStringLiteral("b.db"));
  EscribirLista((a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n")).toUtf8());
  ASSERT_TRUE(SeleccionarBaseInicial(Seleccion(b)));
  EXPECT_EQ(selecciones, 1);
  EXPECT_EQ(RutaBD, b);
  EXPECT_TRUE(dialogos->Mostrados().empty());

  // A blank line makes two lines as well; closing the window without a choice ends the start.
  EscribirLista((a + QStringLiteral("\r\n\r\n")).toUtf8());
  // The callback does run, but a path of spaces counts as no choice. The counter carries over from
  // the first half, hence 2 below.
  EXPECT_FALSE(SeleccionarBaseInicial(Seleccion(QStringLiteral("   "))));
  EXPECT_EQ(selecciones, 2);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Debe seleccionar una base de datos para iniciar su sesión de trabajo")});
}

TEST_F(InicioTest, AFreshDefaultListWithoutItsDatabaseEndsAtTheFirstAccess) {
  // Choosing the default path does not require its file, so the absence shows only at the first
  // access; the program's end reaches the test as an exception.
  EXPECT_THROW(PrepararInicio(Seleccion({})), ProgramaTerminado);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se encuentra la base de datos %1/valdura.db, que figura en la lista de bases "
                                       "de datos %1/Valdura.Ini. Restaure el archivo o quítelo de la lista, y vuelva a "
                                       "iniciar el programa.")
                            .arg(Datos())});
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloDelSistema());
}

TEST_F(InicioTest, PrepararInicioLoadsTheWorkingDatabase) {
  QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), BaseDeDatosPorDefecto());
  // A different value beforehand, so that the 2 below proves PrepararInicio set it.
  CantidadDecimales = 0;
  ASSERT_TRUE(PrepararInicio(Seleccion({})));
  EXPECT_EQ(TituloSistema, QStringLiteral("Korvex CBB ® - Valdura"));
  EXPECT_EQ(GestorBD->Ruta(), BaseDeDatosPorDefecto());
  EXPECT_EQ(CantidadDecimales, 2);
  EXPECT_FALSE(CarpetaTemporal.isEmpty());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(InicioTest, ValidityIsARealSchemaCheck) {
  EXPECT_TRUE(EsBaseValida(CopiarPlantilla()));
  const QString sinColumna = CopiarPlantilla(QStringLiteral("sin_columna.db"));
  // Only one column is gone, so a check of table names alone would not reject this copy.
  SqlDirecto(sinColumna, QStringLiteral("ALTER TABLE Usuarios DROP COLUMN FacturaFinalDelDia"));
  const QString texto = Datos() + QStringLiteral("/texto.db");
  QFile f(texto);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no soy una base de datos");
  f.close();
  const QString vacio = Datos() + QStringLiteral("/vacio.db");
  QFile(vacio).open(QIODevice::WriteOnly);
  for (const QString& malo : {sinColumna, texto, vacio, Datos() + QStringLiteral("/no-existe.db")})
    EXPECT_FALSE(EsBaseValida(malo)) << malo.toStdString();
  EXPECT_EQ(dialogos->Mostrados().size(), 4u);
  // SQLite takes a zero-byte file as a new database and by default creates a missing one, so a
  // check that opened these paths for writing could change both.
  EXPECT_EQ(QFile(vacio).size(), 0) << "the test must not turn a file into a database";
  EXPECT_FALSE(QFile::exists(Datos() + QStringLiteral("/no-existe.db")));
}

TEST_F(InicioTest, ListLinesAndNames) {
  EscribirLista("/datos/emisor.db\r\n/otra/b.db");
  // An unfinished last line counts, an empty file has no lines, and a lone line end makes one.
  EXPECT_EQ(ContarLineas(ArchivoListaDeBases()), 2);
  // Only the file name is compared, ignoring case and folder; emisor2.db shows that a similar name
  // is not enough.
  EXPECT_TRUE(EstaEnListaDeBases(QStringLiteral("/otro/EMISOR.DB")));
  EXPECT_FALSE(EstaEnListaDeBases(QStringLiteral("/datos/emisor2.db")));
  EscribirLista("");
  EXPECT_EQ(ContarLineas(ArchivoListaDeBases()), 0);
  EscribirLista("\r\n");
  EXPECT_EQ(ContarLineas(ArchivoListaDeBases()), 1);
}

TEST_F(InicioTest, OnlyOneInstanceRuns) {
  auto primera = ObtenerInstanciaUnica();
  ASSERT_TRUE(primera);
  // The returned object holds the claim: while primera lives a second request gets nothing, and
  // resetting it frees the claim for the next.
  EXPECT_FALSE(ObtenerInstanciaUnica());
  primera.reset();
  EXPECT_TRUE(ObtenerInstanciaUnica());
}

} // namespace
