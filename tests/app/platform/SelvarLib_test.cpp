#include "platform/SelvarLib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileInfo>
#include <QStringList>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CarpetaDePrueba.h"

namespace {

class SelvarLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registro_ = dir_ / "registro.txt";
    qputenv("SELVAR_FALSA_REGISTRO", QByteArray::fromStdString(registro_));
    qputenv("QUENTA_TEMP", QByteArray::fromStdString(dir_ / "tmp"));
    Selvar::EstablecerBiblioteca(QStringLiteral(SELVAR_FALSA));
  }
  void TearDown() override {
    for (const char* v : {"SELVAR_FALSA_REGISTRO", "SELVAR_FALSA_CODIGO", "SELVAR_FALSA_ERROR",
                          "SELVAR_FALSA_ERROREXT", "SELVAR_FALSA_CADENA", "SELVAR_FALSA_SELLO",
                          "SELVAR_FALSA_AVISO", "SELVAR_FALSA_ESPERA", "QUENTA_TEMP"}) {
      qunsetenv(v);
    }
    Selvar::EstablecerBiblioteca(QString());
  }
  QStringList Registro() const {
    return QString::fromStdString(CarpetaDePrueba::Leer(registro_)).split(u'\n', Qt::SkipEmptyParts);
  }

  CarpetaDePrueba dir_;
  std::string registro_;
};

std::vector<std::pair<int, std::string>> g_avisos;
void Aviso(int mostrar, const char* texto, void* datos) {
  g_avisos.emplace_back(mostrar, texto);
  *static_cast<int*>(datos) += 1;
}

}  // namespace

TEST_F(SelvarLibTest, BindsEachExportByNameAtItsFirstCall) {
  EXPECT_TRUE(Registro().isEmpty());  // nothing loaded before the first call
  const QString job = QString::fromStdString(dir_ / "fact_temp ñ.ini");
  Selvar::TextosExt textos;
  int avisos = 0;
  EXPECT_EQ(Selvar::GeneraCFD(job, QStringLiteral("clave")), 0);
  EXPECT_EQ(Selvar::GeneraCFDExt(job, QStringLiteral("clave ñ"), textos), 0);
  EXPECT_EQ(Selvar::TimbrarCFD(job), 0);
  EXPECT_EQ(Selvar::TimbrarCFDExt(job, textos), 0);
  EXPECT_EQ(Selvar::CancelarCFD(job), 0);
  EXPECT_EQ(Selvar::CancelarCFDExt(job, textos), 0);
  EXPECT_EQ(Selvar::RecuperaAcuseCancelacion(job), 0);
  EXPECT_EQ(Selvar::ConsultaSaldo(job), 0);
  EXPECT_EQ(Selvar::RecuperarCFD(job), 0);
  EXPECT_EQ(Selvar::SelvarVersion(), QStringLiteral("Selvar falsa"));
  EXPECT_FALSE(Selvar::PruebaClaveDeLlavePrivada(QStringLiteral("/k.key"), QStringLiteral("x")));
  EXPECT_TRUE(Selvar::RegistrarAviso(Aviso, &avisos));
  EXPECT_TRUE(Selvar::FallaDeCarga().isEmpty());
  const QString j = job;
  EXPECT_EQ(Registro(), (QStringList{
                            QStringLiteral("cargada"), "GeneraCFD|" + j + "|clave",
                            "GeneraCFDExt|" + j + "|clave ñ", "TimbrarCFD|" + j,
                            "TimbrarCFDExt|" + j, "CancelarCFD|" + j, "CancelarCFDExt|" + j,
                            "RecuperaAcuseCancelacion|" + j, "ConsultaSaldo|" + j,
                            "RecuperarCFD|" + j, QStringLiteral("SelvarVersion"),
                            QStringLiteral("PruebaClaveDeLlavePrivada|/k.key|x"),
                            QStringLiteral("SelvarRegistrarAviso")}));
}

TEST_F(SelvarLibTest, CopiesTextsCutToTheProgramsBufferSizes) {
  qputenv("SELVAR_FALSA_CODIGO", "3");
  qputenv("SELVAR_FALSA_CADENA", QByteArray(20000, 'c'));
  qputenv("SELVAR_FALSA_SELLO", QByteArray(2000, 's'));
  qputenv("SELVAR_FALSA_ERROR", "Problemas al leer el Certificado" + QByteArray(300, '.'));
  qputenv("SELVAR_FALSA_ERROREXT", "Ecodex: ñ\r\n" + QByteArray(6000, 'x'));
  Selvar::TextosExt textos;
  EXPECT_EQ(Selvar::GeneraCFDExt(QStringLiteral("/j.ini"), QStringLiteral("c"), textos), 3);
  EXPECT_EQ(textos.cadenaOriginal, QString(15999, u'c'));
  EXPECT_EQ(textos.sello, QString(1023, u's'));
  EXPECT_EQ(textos.error.size(), 199);
  EXPECT_TRUE(textos.error.startsWith(QStringLiteral("Problemas al leer el Certificado")));
  EXPECT_EQ(textos.errorExt.toUtf8().size(), 4999);
  EXPECT_TRUE(textos.errorExt.startsWith(QStringLiteral("Ecodex: ñ\r\nxxx")));
  // Texts returned by pointer come whole.
  EXPECT_EQ(Selvar::CadenaOriginal().size(), 20000);
  EXPECT_EQ(Selvar::GetErrorExt().toUtf8().size(), 6000 + 12);

  Selvar::TextosExt cancelacion{QStringLiteral("viejo"), QStringLiteral("viejo"), {}, {}};
  EXPECT_EQ(Selvar::CancelarCFDExt(QStringLiteral("/c.ini"), cancelacion), 3);
  EXPECT_TRUE(cancelacion.cadenaOriginal.isEmpty());
  EXPECT_EQ(cancelacion.error.size(), 199);
}

TEST_F(SelvarLibTest, AMissingFunctionIsNamedAndTheOthersStillWork) {
  Selvar::EstablecerBiblioteca(QStringLiteral(SELVAR_INCOMPLETA));
  qputenv("SELVAR_FALSA_SELLO", "sello");
  qputenv("SELVAR_FALSA_CADENA", "||cadena||");
  EXPECT_EQ(Selvar::GeneraCFD(QStringLiteral("/j.ini"), QString()), 0);
  EXPECT_EQ(Selvar::SelloDigital(), QString());
  const QString falla = Selvar::FallaDeCarga();
  EXPECT_TRUE(falla.contains(QStringLiteral("SelloDigital"))) << falla.toStdString();
  EXPECT_TRUE(falla.contains(QStringLiteral(SELVAR_INCOMPLETA))) << falla.toStdString();
  EXPECT_EQ(Selvar::GetError(), QStringLiteral("Error General"));
  EXPECT_EQ(Selvar::GetErrorExt(), falla);
  EXPECT_EQ(Selvar::CadenaOriginal(), QStringLiteral("||cadena||"));
  EXPECT_TRUE(Selvar::FallaDeCarga().isEmpty());
}

TEST_F(SelvarLibTest, AMissingLibraryIsNamedInTheErrorTexts) {
  const QString ruta = QString::fromStdString(dir_ / "no-existe/libselvar.so");
  Selvar::EstablecerBiblioteca(ruta);
  Selvar::TextosExt textos;
  EXPECT_EQ(Selvar::GeneraCFDExt(QStringLiteral("/j.ini"), QStringLiteral("c"), textos), 7);
  EXPECT_EQ(textos.error, QStringLiteral("Error General"));
  EXPECT_TRUE(textos.errorExt.startsWith(QStringLiteral("No se pudo cargar la biblioteca Selvar (") + ruta))
      << textos.errorExt.toStdString();
  EXPECT_EQ(Selvar::TimbrarCFD(QStringLiteral("/j.ini")), 7);
  EXPECT_TRUE(Selvar::GetErrorExt().contains(ruta));
  EXPECT_FALSE(Selvar::PruebaClaveDeLlavePrivada(QStringLiteral("/k.key"), QStringLiteral("x")));
  EXPECT_FALSE(Selvar::FallaDeCarga().isEmpty());
  EXPECT_EQ(Selvar::SelvarVersion(), QString());
  EXPECT_FALSE(Selvar::RegistrarAviso(Aviso, nullptr));
}

TEST_F(SelvarLibTest, RelaysTheWaitNoticeToTheHost) {
  int avisos = 0;
  g_avisos.clear();
  ASSERT_TRUE(Selvar::RegistrarAviso(Aviso, &avisos));
  qputenv("SELVAR_FALSA_AVISO", "Porfavor espere");
  Selvar::TimbrarCFD(QStringLiteral("/j.ini"));
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(g_avisos, (std::vector<std::pair<int, std::string>>{{1, "Porfavor espere"}, {0, ""}}));
}

TEST_F(SelvarLibTest, DrivesTheRealLibrary) {
  Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_BIN_DIR "/libselvar.so"));
  EXPECT_EQ(Selvar::SelvarVersion(), QStringLiteral("Selvar V3.3.180116"));
  Selvar::TextosExt textos;
  const QString job = QString::fromStdString(dir_ / "fact_temp.ini");
  EXPECT_EQ(Selvar::GeneraCFDExt(job, QStringLiteral("12345678a"), textos), 2);
  EXPECT_EQ(textos.error, QStringLiteral("En el archivo ini faltan datos obligatorios"));
  EXPECT_EQ(textos.errorExt, QStringLiteral("\r\n[Parametros]\r\nCertificado= ?"));
  EXPECT_TRUE(textos.cadenaOriginal.isEmpty());
  EXPECT_EQ(Selvar::GetErrorExt(), textos.errorExt);
  EXPECT_TRUE(QFileInfo::exists(job));
  const QString llave = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000400002434.key");
  EXPECT_TRUE(Selvar::PruebaClaveDeLlavePrivada(llave, QStringLiteral("12345678a")));
  EXPECT_FALSE(Selvar::PruebaClaveDeLlavePrivada(llave, QStringLiteral("otra")));
}

TEST(SelvarLib, LooksBesideTheProgramFirst) {
  char exe[4096] = {0};
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(Selvar::RutaJuntoAlPrograma(),
            QFileInfo(QString::fromUtf8(exe)).absolutePath() + QStringLiteral("/libselvar.so"));
}

TEST_F(SelvarLibTest, CallsFromSeveralThreadsReachTheLibraryOneAtATime) {
  // The library is not reentrant; the fake notes a job that starts while another runs.
  qputenv("SELVAR_FALSA_ESPERA", "5");
  qputenv("SELVAR_FALSA_CADENA", "||cadena||");
  const QString job = QString::fromStdString(dir_ / "fact_temp.ini");
  std::vector<std::thread> hilos;
  for (int i = 0; i < 4; ++i) {
    hilos.emplace_back([&job] {
      for (int j = 0; j < 5; ++j) {
        Selvar::TextosExt textos;
        Selvar::GeneraCFDExt(job, QStringLiteral("c"), textos);
        Selvar::TimbrarCFD(job);
        Selvar::CadenaOriginal();
      }
    });
  }
  for (auto& h : hilos) h.join();
  const QStringList registro = Registro();
  EXPECT_FALSE(registro.contains(QStringLiteral("concurrente")));
  EXPECT_EQ(registro.filter(QStringLiteral("GeneraCFDExt|")).size(), 20);
  EXPECT_EQ(registro.filter(QStringLiteral("TimbrarCFD|")).size(), 20);
}
