/*
 * Gives each test its own surroundings by replacing process-wide state (clock, environment
 * variables, termination handler, globals) before the test and releasing or restoring most of it
 * afterwards. A test copies the template into the temporary folder and may open GestorBD on that
 * copy. The two direct SQL helpers use short-lived connections of their own, so they work with or
 * without GestorBD.
 */
#include "EntornoPrueba.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "platform/Carpetas.h"

#include <QApplication>
#include <QFile>
#include <sqlite3.h>

// QApplication keeps references to argc and argv, so both are static and outlive this call. An
// existing instance is left in place, which makes repeated calls harmless.
void AsegurarAplicacion() {
  static int argc = 1;
  static char nombre[] = "quenta-test";
  static char* argv[] = {nombre, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

void EntornoPrueba::SetUp() {
  FijarReloj([] { return kAhoraDePrueba; });
  datos_ = std::make_unique<QTemporaryDir>();
  runtime_ = std::make_unique<QTemporaryDir>();
  // A fatal failure here makes gtest skip the test body, but TearDown still runs.
  ASSERT_TRUE(datos_->isValid() && runtime_->isValid());
  qputenv("QUENTA_HOME", QFile::encodeName(datos_->path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  dialogos = std::make_unique<MensajesGuion>();
  // Throwing leaves the calling code at once, as a real ending would, while the test process lives
  // on.
  EstablecerTerminacion([](int codigo) { throw ProgramaTerminado{codigo}; });
  RutaBD.clear();
  TituloSistema.clear();
  CarpetaTemporal.clear();
  CantidadDecimales = 2;
}

void EntornoPrueba::TearDown() {
  FijarReloj({});
  GestorBD.reset();
  UsuarioActual.reset();
  EstablecerTerminacion({});
  dialogos.reset();
  Carpetas::EstablecerPrograma({});
  qunsetenv("QUENTA_HOME");
  qunsetenv("XDG_RUNTIME_DIR");
}

QString EntornoPrueba::CopiarPlantilla(const QString& nombre) {
  const QString destino = datos_->filePath(nombre);
  // QFile::copy refuses to overwrite, so an earlier copy of the same name must go first.
  QFile::remove(destino);
  EXPECT_TRUE(QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), destino));
  // The copy inherits the template's permissions; a read-only template would otherwise give a
  // database that cannot be written.
  QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
  return destino;
}

QString EntornoPrueba::AbrirBaseDePrueba(const QString& nombre) {
  RutaBD = CopiarPlantilla(nombre);
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  return RutaBD;
}

void EntornoPrueba::SqlDirecto(const QString& ruta, const QString& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
  const QString texto = QString::fromUtf8(error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  // Checked only after the message is copied and the connection closed, because ASSERT_EQ returns
  // from the function.
  ASSERT_EQ(rc, SQLITE_OK) << texto.toStdString();
}

QString EntornoPrueba::ConsultaDirecta(const QString& ruta, const QString& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return QStringLiteral("<error>");
  }
  sqlite3_stmt* st = nullptr;
  QString r = QStringLiteral("<sin filas>");
  // SQL that fails to prepare or step also yields "<sin filas>"; only a failed open gives
  // "<error>".
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    r = sqlite3_column_type(st, 0) == SQLITE_NULL ? QStringLiteral("<null>")
                                                  : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return r;
}
