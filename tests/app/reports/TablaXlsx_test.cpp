// The Excel table of a report, read back cell by cell from the workbook's XML.
#include "reports/TablaXlsx.h"
#include "LectorXlsx.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Reportes;


TEST(TablaXlsx, TitulosColumnasYFilasComoTexto) {
  QTemporaryDir dir;
  TablaXlsx t;
  t.titulos = {QStringLiteral("Mi Empresa"), QStringLiteral("Resúmen de ventas del 01/01/2026 Al 31/01/2026")};
  t.columnas = {QStringLiteral("Fecha"), QStringLiteral("Total")};
  t.anchos = {850, 1700};
  t.filas = {{QStringLiteral("02/01/2026"), QStringLiteral("$1,160.00")}, {QStringLiteral("03/01/2026"), QStringLiteral("($5.00)")}};
  const QString ruta = dir.filePath(QStringLiteral("ventas.xlsx"));
  QString error;
  ASSERT_TRUE(EscribirXlsx(t, ruta, &error)) << error.toStdString();
  EXPECT_EQ(LeerHoja(ruta), QStringLiteral("Mi Empresa\nResúmen de ventas del 01/01/2026 Al 31/01/2026\nFecha\tTotal\n"
                                           "02/01/2026\t$1,160.00\n03/01/2026\t($5.00)\n"));
}

TEST(TablaXlsx, UnaCarpetaQueNoExisteEsUnFallo) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(EscribirXlsx({}, dir.filePath(QStringLiteral("no/existe/x.xlsx")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(TablaXlsx, UnValorVacioNoCorreLasColumnasSiguientes) {
  QTemporaryDir dir;
  TablaXlsx t;
  t.columnas = {QStringLiteral("Fecha"), QStringLiteral("Serie"), QStringLiteral("Total")};
  t.filas = {{QStringLiteral("04/01/2026"), QString(), QStringLiteral("$1.00")}};
  const QString ruta = dir.filePath(QStringLiteral("vacio.xlsx"));
  ASSERT_TRUE(EscribirXlsx(t, ruta));
  EXPECT_EQ(LeerHoja(ruta), QStringLiteral("Fecha\tSerie\tTotal\n04/01/2026\t\t$1.00\n"));
}
