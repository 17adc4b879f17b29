/*
 * Checks the helpers that need no window: key filters, code and file name parsing, coded messages,
 * and the temporary folder with its cleanup. The first two tests call plain functions and need no
 * fixture. The others use the fixture for its recorded dialogs and its private runtime folder,
 * under which they build real files, links and permissions. Folder tests compare the mode bits on
 * disk as well as the returned path, and a refusal is seen as an empty path plus a reason written
 * through the optional pointer.
 */
#include "../support/EntornoPrueba.h"

#include "core/General.h"
#include "platform/Carpetas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A filter takes a key code and returns the code to use in its place, or 0 to discard the key.
// SoloDecimales turns ',' into '.', while control codes such as 8 and 13 pass through unchanged
// where tested.
TEST(General, KeyFilters) {
  struct Caso {
    int (*filtro)(int);
    int entra, sale;
  } casos[] = {
      {SoloNumeros, '7', '7'},   {SoloNumeros, '-', 0},     {SoloNumeros, '.', 0},   {SoloNumeros, 'a', 0},
      {SoloNumeros, 13, 13},     {SoloNumeros, 8, 8},       {SoloDecimales, ',', '.'}, {SoloDecimales, '.', '.'},
      {SoloDecimales, '5', '5'}, {SoloDecimales, 'x', 0},   {SoloDecimales, 8, 8},   {SinComillas, '\'', 0},
      {SinComillas, '"', '"'},   {SinComillas, 'a', 'a'},   {TeclaMayuscula, 0xF1, 0xD1}, // ñ
      {TeclaMayuscula, 0xE9, 0xC9}, // é
      {TeclaMayuscula, '5', '5'}, {TeclaMayuscula, 'q', 'Q'}, {TeclaMayuscula, 13, 13},
  };
  for (const auto& c : casos) EXPECT_EQ(c.filtro(c.entra), c.sale) << c.entra;
}

TEST(General, CodesAndFileNames) {
  EXPECT_EQ(CodigoDeCombo(QStringLiteral("G03 - Gastos en general")), QStringLiteral("G03"));
  EXPECT_EQ(CodigoDeCombo(QStringLiteral(" 01 - Efectivo")), QStringLiteral("01"));
  // The cut is at the first hyphen, not at the " - " separator, so a code that itself holds a
  // hyphen is shortened: "P-01 - X" gives "P". Without a hyphen, as in "ABC", there is no code at
  // all.
  EXPECT_EQ(CodigoDeCombo(QStringLiteral("P-01 - X")), QStringLiteral("P"));
  EXPECT_EQ(CodigoDeCombo(QStringLiteral("ABC")), QString());
  EXPECT_EQ(CodigoDeCombo(QString()), QString());
  EXPECT_EQ(NombreDeArchivo(QStringLiteral("/datos/emisor.db")), QStringLiteral("emisor.db"));
  EXPECT_EQ(NombreDeArchivo(QStringLiteral("emisor.db")), QStringLiteral("emisor.db"));
  // The name is what follows the last slash, so a path ending in one has an empty name.
  EXPECT_EQ(NombreDeArchivo(QStringLiteral("/datos/")), QString());
  EXPECT_FALSE(ExisteArchivo(QString()));
  // A folder counts as existing too, not just a regular file.
  EXPECT_TRUE(ExisteArchivo(QDir::tempPath()));
  EXPECT_EQ(ConsultarStatusSat(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("U")),
            QString());
}

class GeneralTest : public EntornoPrueba {};

TEST_F(GeneralTest, CodedMessagesCarryTheProgramTitle) {
  // One entry per call below, in order: codes 0 to 8, then -1. Codes 0 and 1 share a text, 7 shows
  // the caller's own, and 8 and -1 still open a dialog, with an empty text.
  const QStringList esperados = {
      QStringLiteral("No se han encontrado registros en el Sistema."),
      QStringLiteral("No se han encontrado registros en el Sistema."),
      QStringLiteral("Este es el primer registro del Sistema."),
      QStringLiteral("Este es el último registro del Sistema."),
      QStringLiteral("No se han encontrado registros para buscar en el Sistema."),
      QStringLiteral("Ha ocurrido un error al mostrar los datos."),
      QStringLiteral("Debe ingresar todos los datos requeridos antes de continuar."),
      QStringLiteral("texto propio"),
      QString(),
      QString(),
  };
  for (int codigo = 0; codigo <= 8; ++codigo)
    MostrarMensaje(codigo, Mensajes::Icono::Informacion, QStringLiteral("texto propio"));
  MostrarMensaje(-1, Mensajes::Icono::Exclamacion);
  EXPECT_EQ(dialogos->Textos(), esperados);
  // Guards the indexing below: entry 9 is the call with code -1, the only one made with the
  // exclamation icon.
  ASSERT_GE(dialogos->Mostrados().size(), 10u);
  // The program has one name in every dialog title, the one TituloSistema holds.
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Korvex CBB ® - Valdura"));
  EXPECT_EQ(dialogos->Mostrados()[9].icono, Mensajes::Icono::Exclamacion);
}

TEST_F(GeneralTest, TheTemporaryFolderIsPrivate) {
  const QString carpeta = ObtenerCarpetaTemporal();
  ASSERT_FALSE(carpeta.isEmpty());
  EXPECT_TRUE(carpeta.startsWith(runtime_->path()));
  struct stat st{};
  ASSERT_EQ(stat(QFile::encodeName(carpeta).constData(), &st), 0);
  // st_mode also carries the file type, so the mask leaves just the permission bits: full access
  // for the owner and none for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A symbolic link planted where the folder goes is refused.
  const QString otra = runtime_->path() + QStringLiteral("/otra");
  QDir().mkpath(otra);
  // The real folder has to go first, because a link cannot be created over an existing name. The
  // link leads to a usable folder, so the refusal must come from noticing the link itself.
  QDir(carpeta).removeRecursively();
  ASSERT_TRUE(QFile::link(otra, carpeta));
  QString motivo;
  EXPECT_EQ(ObtenerCarpetaTemporal(&motivo), QString());
  EXPECT_TRUE(motivo.startsWith(QStringLiteral("No se puede usar la carpeta temporal ") + carpeta)) << motivo.toStdString();
}

TEST_F(GeneralTest, ANamedTemporaryFolderIsNeverChanged) {
  // QUENTA_TEMP naming a folder that others can read: left as it is, its private subfolder used,
  // the same one the library uses.
  struct SinVariable {
    // Runs even when an ASSERT leaves the test early, so the variable cannot leak into later
    // tests.
    ~SinVariable() { qunsetenv("QUENTA_TEMP"); }
  } sinVariable;
  const QString nombrada = runtime_->path() + QStringLiteral("/compartida");
  ASSERT_TRUE(QDir().mkpath(nombrada));
  // Set explicitly, since the mode mkpath gives depends on the process's umask.
  ASSERT_EQ(::chmod(QFile::encodeName(nombrada).constData(), 0755), 0);
  qputenv("QUENTA_TEMP", QFile::encodeName(nombrada));
  const QString carpeta = ObtenerCarpetaTemporal();
  // The subfolder is named after the effective user id: for user 1000 it would be "quenta-1000".
  EXPECT_EQ(carpeta, nombrada + QStringLiteral("/quenta-") + QString::number(::geteuid()));
  struct stat st{};
  ASSERT_EQ(stat(QFile::encodeName(nombrada).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(stat(QFile::encodeName(carpeta).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // One that cannot be used: the program has the library's reason word for word.
  const QString archivo = runtime_->path() + QStringLiteral("/archivo");
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The second call must notice the new value, so the folder found earlier cannot simply be
  // reused.
  qputenv("QUENTA_TEMP", QFile::encodeName(archivo));
  QString motivo;
  EXPECT_EQ(ObtenerCarpetaTemporal(&motivo), QString());
  EXPECT_EQ(motivo, QStringLiteral("No se puede usar la carpeta temporal ") + archivo + QStringLiteral(": no es una carpeta"));
}

TEST_F(GeneralTest, BorrarArchivosTemporalesDeletesOnlyItsOwnFiles) {
  // Set before anything is created: the test puts its files under this path, and the cleanup is
  // expected to find them there.
  CarpetaTemporal = ObtenerCarpetaTemporal();
  const QStringList propios = {QStringLiteral("temp.txt"), QStringLiteral("qrcode_temporal.bmp"),
                               QStringLiteral("qr_temp.bmp"), QStringLiteral("fact_temp.ini"),
                               QStringLiteral("cancela.ini"), QStringLiteral("temp_fact.xml"),
                               QStringLiteral("recibo.ini"), QStringLiteral("RecuperarAcuseCancelacion.ini"),
                               QStringLiteral("Recupera.ini")};
  // Names close to the deleted ones, such as "cancelaRecibo.ini" beside "cancela.ini": matching by
  // prefix or extension would remove them too.
  const QStringList ajenos = {QStringLiteral("nota_credito_temp.ini"), QStringLiteral("cancelaRecibo.ini"),
                              QStringLiteral("cancela_NC.ini"), QStringLiteral("saldo.ini")};
  auto crear = [](const QString& ruta) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  for (const QString& n : propios + ajenos) crear(CarpetaTemporal + u'/' + n);
  // This one file is also removed from the data folder, not just from the temporary one.
  crear(Carpetas::Datos() + QStringLiteral("/qr_temp.bmp"));
  BorrarArchivosTemporales();
  for (const QString& n : propios) EXPECT_FALSE(QFile::exists(CarpetaTemporal + u'/' + n)) << n.toStdString();
  for (const QString& n : ajenos) EXPECT_TRUE(QFile::exists(CarpetaTemporal + u'/' + n)) << n.toStdString();
  EXPECT_FALSE(QFile::exists(Carpetas::Datos() + QStringLiteral("/qr_temp.bmp")));
  BorrarArchivosTemporales(); // none present: nothing to do, no failure
}

} // namespace
