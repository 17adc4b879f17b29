// The real program, started as a child process and closed each way a user can, ends with 0.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SalidaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SalidaTest, TheProgramEndsWithZero) {
  QTemporaryDir datos, runtime;
  ASSERT_TRUE(datos.isValid() && runtime.isValid());
  // One issuer database, its administrator still on the built-in password: no login window.
  const QString base = datos.filePath(QStringLiteral("emisor.db"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), base));
  QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
  QFile lista(datos.filePath(QStringLiteral("Valdura.Ini")));
  ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
  lista.write((base + QStringLiteral("\r\n")).toUtf8());
  lista.close();

  QProcess programa;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  entorno.insert(QStringLiteral("QUENTA_HOME"), datos.path());
  entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  entorno.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CONDUCTOR_SALIDA));
  entorno.insert(QStringLiteral("QUENTA_SALIDA"), QString::fromLatin1(GetParam()));
  programa.setProcessEnvironment(entorno);
  programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  programa.start(QStringLiteral(QUENTA_PROGRAMA), {});
  ASSERT_TRUE(programa.waitForStarted(10000));
  if (!programa.waitForFinished(240000)) {
    programa.kill();
    programa.waitForFinished();
    FAIL() << "the program did not end";
  }
  EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << "it crashed";
  // The conductor's own codes: 97, the program ran on into its event loop with its main window
  // closed; 98, that window was closed only once the start was over; 99, it never showed.
  EXPECT_EQ(programa.exitCode(), 0);
}

// Archivo > Salir, the toolbar's Salir, the window's close button; and that button pressed while
// the start still reads (the program must end then, not run on with no window).
INSTANTIATE_TEST_SUITE_P(CadaManera, SalidaTest, ::testing::Values("menu", "barra", "cierre", "durante"));

} // namespace
